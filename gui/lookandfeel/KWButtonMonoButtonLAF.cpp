/*
 * Paints the input-mode button as a pill inset by 5% of its height and clipped to the button's
 * rounded outline. The label comes from the toggle state, not from the button's text.
 */
#include "KWButtonMonoButtonLAF.h"

void KWButtonMonoButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto radius = 0.5f * h;
    const auto inset = 0.05f * h;

    juce::Path pill;
    pill.addRoundedRectangle (0.0f, 0.0f, w, h, radius);
    g.reduceClipRegion (pill);

    g.setColour (juce::Colour (KWColours::panelBackground));
    // jmax stops a negative size when the button is narrower than a tenth of its height. For
    // example, w = 3 and h = 40 give an inset of 2 and a width of 0.
    g.fillRoundedRectangle (inset, inset, juce::jmax (0.0f, w - 2.0f * inset), juce::jmax (0.0f, h - 2.0f * inset), radius);
}

juce::Font KWButtonMonoButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return textButtonFont (button);
}

void KWButtonMonoButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (juce::Colour (KWColours::accent));
    // On reads MONO, off reads STEREO, fitted onto one line.
    g.drawFittedText (button.getToggleState() ? "MONO" : "STEREO", button.getLocalBounds(), juce::Justification::centred, 1);
}
