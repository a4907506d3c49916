#pragma once

#include "KWLookAndFeel.h"

/** Draws a bar slider as the sequence-length box: a dark pill with the value in green. The
    slider's own label is hidden except while it is edited, when its editor shows green text on
    an elliptic background.

    One instance serves one slider (or sliders of one size): the label and the editor are
    placed from the bounds of the slider drawn last. */
class KWBoxSliderLAF : public juce::LookAndFeel_V2
{
public:
    KWBoxSliderLAF() = default;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** The bounds (0, 0, W, H) of the slider drawn last. */
    juce::Rectangle<float> lastBounds;

private:
    JUCE_DECLARE_NON_COPYABLE (KWBoxSliderLAF)
};
