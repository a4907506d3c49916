#pragma once

#include "KWLookAndFeel.h"

/** The header's tempo slider: a thin rounded track, green up to the tempo and dark beyond,
    with no thumb, so the track spans the whole width. */
class KWTempoSliderLAF : public juce::LookAndFeel_V4
{
public:
    KWTempoSliderLAF() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KWTempoSliderLAF)
};
