#pragma once

#include "KWInfinitySliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A controller value of a MIDI output, 0 to 127: a number dragged up and down, with a
    decrement arrow on its left and an increment arrow on its right.

    The box only builds and places its children. Its owner listens to the slider and to both
    arrows and makes every change, so an arrow on its own changes nothing. */
class KWRangeSliderBox : public juce::Component
{
public:
    KWRangeSliderBox();
    ~KWRangeSliderBox() override;

    /** The slider is the square of the box's height in its middle; the arrows sit just
        outside it and may reach past the box when it is less than three heights wide. */
    void resized() override;

    KWInfinitySliderLAF valueLaf;
    std::unique_ptr<juce::Slider> slider;
    std::unique_ptr<juce::DrawableButton> incButton;
    std::unique_ptr<juce::DrawableButton> decButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWRangeSliderBox)
};
