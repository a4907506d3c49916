/*
 * Draws a bar slider as a box holding its whole-number value and stores the slider's size in
 * lastBounds, so the label and the text editor, drawn later through the same look, are placed and
 * sized from it. drawLinearSlider therefore has to run before drawLabel or
 * fillTextEditorBackground. Until then lastBounds is an empty rectangle.
 */
#include "KWBoxSliderLAF.h"

void KWBoxSliderLAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    const auto w = slider.getWidth();
    const auto h = slider.getHeight();

    drawBox (g, { 0, 0, w, h }, false, false);

    g.setFont (getCustomFont (0.41f * (float) h, 0.1f));
    g.setColour (juce::Colour (KWColours::accent));
    // The value is truncated, so 12.9 shows as 12. The text is pushed down by 4.8% of the height:
    // on a 42-pixel slider that is (int) 2.016 = 2 pixels.
    g.drawFittedText (juce::String ((int) slider.getValue()), 0, (int) (0.048f * (float) h), w, h,
                      juce::Justification::centred, 1);

    lastBounds = { 0.0f, 0.0f, (float) w, (float) h };
}

void KWBoxSliderLAF::drawLabel (juce::Graphics&, juce::Label& label)
{
    placeValueBoxLabel (label, lastBounds);
}

void KWBoxSliderLAF::fillTextEditorBackground (juce::Graphics& g, int, int height, juce::TextEditor& editor)
{
    styleValueBoxEditor (editor, getCustomFont (0.41f * lastBounds.getHeight(), 0.1f), juce::Colour (KWColours::accent));
    fillValueBoxEditorEllipse (g, height, lastBounds, juce::Colour (KWColours::darkest));
}
