#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A slider that shows a whole-number value in a box the user can type into.

    Typed text is read as the number it starts with (leading spaces and a sign allowed), cut
    to a whole number and kept inside the slider's range. Text that does not start with a
    number leaves the value as it was, instead of jumping to the minimum. This holds whatever
    parameter attachment the slider carries. */
class KWValueBoxSlider : public juce::Slider
{
public:
    KWValueBoxSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition);

    double getValueFromText (const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWValueBoxSlider)
};
