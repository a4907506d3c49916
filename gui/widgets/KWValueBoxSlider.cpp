#include "KWValueBoxSlider.h"

#include <cmath>

KWValueBoxSlider::KWValueBoxSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition)
    : juce::Slider (style, textBoxPosition)
{
}

// Checks for a digit after leading spaces and an optional sign. "abc" or "-" keeps the current
// value. With range 2 … 64, " 70x" gives 64, "12.7" gives 12 and "-5" gives 2.
double KWValueBoxSlider::getValueFromText (const juce::String& text)
{
    auto t = text.trimStart();

    if (t.startsWithChar ('+') || t.startsWithChar ('-'))
        t = t.substring (1);

    if (! t.initialSectionContainingOnly ("0123456789.").containsAnyOf ("0123456789"))
        return getValue();

    const auto typed = text.trimStart().getDoubleValue();
    return juce::jlimit (getMinimum(), getMaximum(), std::trunc (typed));
}
