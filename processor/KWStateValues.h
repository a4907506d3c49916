#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** Reading numbers that come from outside the model: a host's state chunk, the shared presets
    file, a factory preset. Such a value may be anything the text held ("40", "-1e300", "nan"),
    and the model's members and the arithmetic done on them assume their ranges, so every
    value is limited where it enters. A value that is not a finite number reads like a missing
    key. */
namespace KWStateValues
{
    /** The value limited to minimum..maximum; one that is not a finite number gives fallback. */
    inline double readNumber (const juce::var& value, double minimum, double maximum, double fallback) noexcept
    {
        const auto number = (double) value;

        if (! std::isfinite (number))
            return fallback;

        return juce::jlimit (minimum, maximum, number);
    }

    /** The value truncated and limited to minimum..maximum; one that is not a finite number
        gives fallback. Never converts an out-of-range double to int. */
    inline int readInt (const juce::var& value, int minimum, int maximum, int fallback) noexcept
    {
        return (int) readNumber (value, (double) minimum, (double) maximum, (double) fallback);
    }
}
