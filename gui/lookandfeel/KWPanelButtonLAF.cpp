/*
 * Draws a text button as a green pill outline that fills green while pressed. The text is white,
 * sized from the button's height and shrunk where needed to fit its width on one line.
 */
#include "KWPanelButtonLAF.h"

void KWPanelButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, w, h, 0.5f * h);
    g.reduceClipRegion (pill);

    // When not pressed the fill is transparent, so only the outline shows.
    g.setColour (shouldDrawButtonAsDown ? juce::Colour (KWColours::accent) : juce::Colours::transparentBlack);
    g.fillPath (pill);

    // Stroked on the pill's edge: the clip keeps only its inner half.
    g.setColour (juce::Colour (KWColours::accent));
    g.strokePath (pill, juce::PathStrokeType (0.04f * h));
}

void KWPanelButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // A 30 px-high button starts at 12 px text, which shrinks only if the label is wider than the
    // button.
    g.setFont (fontFittingWidth (getCustomFont (0.40f * (float) button.getHeight(), 0.1f), button.getButtonText(),
                                 (float) button.getWidth()));
    g.setColour (juce::Colour (KWColours::white));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}
