#pragma once

#include "KWLookAndFeel.h"

/** The sequencer panel's horizontal sliders (shuffle, smoothing, dry/wet): a dark rounded
    track, lit green from the left up to the value. */
class KWSliderControlLAF : public juce::LookAndFeel_V4
{
public:
    KWSliderControlLAF() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KWSliderControlLAF)
};
