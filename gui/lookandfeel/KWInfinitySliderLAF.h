#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws a bar slider as a value box: the value as a number (or, in symbol mode, the density
    symbols of a density step) in the display font, with no bar or track. The slider's own
    label is hidden except while it is edited; its editor gets an elliptic background and only
    ever holds an integer.

    One instance serves one slider (or sliders of one size): the label and the editor are
    placed from the bounds of the slider drawn last. */
class KWInfinitySliderLAF : public juce::LookAndFeel_V2
{
public:
    KWInfinitySliderLAF();
    ~KWInfinitySliderLAF() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    /** Smaller text (0.35 instead of 0.42 of the height) and a lighter editor fill. */
    bool compact = true;

    /** Density symbols instead of the number: 1 a dark dot, 2 "H", 3 and 4 the digits 2 and 3. */
    bool symbolMode = false;

    /** When false the text is drawn at 40 % opacity (a step outside the loop range). */
    bool bright = true;

    /** The bounds (0, 0, W, H) of the slider drawn last. */
    juce::Rectangle<float> lastBounds;

private:
    JUCE_DECLARE_NON_COPYABLE (KWInfinitySliderLAF)
};
