#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The column a step takes in a row of steps that share the row's width: from x, width wide,
    both rounded the same way, so that neighbouring columns meet without gaps or overlaps
    however the width divides. */
inline juce::Rectangle<int> stepColumn (float x, float width, int height)
{
    const int left = juce::roundToInt (x);
    return { left, 0, juce::roundToInt (x + width) - left, height };
}
