#pragma once

#include "KWInfinitySliderLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The infinity section of the control panel: automatic renewal on or off, and its counter
    (the passes between two dice, or the length of a disintegrate or grow cycle) with its
    increment and decrement buttons. */
class KWInfinityComponent : public juce::Component
{
public:
    KWInfinityComponent();
    ~KWInfinityComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KWInfinitySliderLAF sliderLAF;

public:
    /** Carries the "InfinityButtonAtt" parameter. */
    juce::DrawableButton toggleButton { "infinty Button", juce::DrawableButton::ImageFitted };
    /** 1 to 64 passes. */
    juce::Slider counterSlider;
    /** Raise and lower the counter by one, within 1 to 64, with notification. */
    juce::DrawableButton incButton { "IncButton", juce::DrawableButton::ImageFitted };
    juce::DrawableButton decButton { "DecButton", juce::DrawableButton::ImageFitted };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWInfinityComponent)
};
