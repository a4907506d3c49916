/*
 * Draws the whole button from its toggle state and the link flag, using no background and none of
 * the button's text. The link form shows one "L"; the other form shows "MONO" on the left half and
 * "STEREO" on the right.
 */
#include "KWSplitButtonLAF.h"

void KWSplitButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto on = button.getToggleState();
    const juce::Colour green (KWColours::accent), grey (KWColours::secondary);

    // The link "L" uses 0.446 of the height and the word pair 0.46.
    const auto font = getCustomFont ((link ? 0.446f : 0.46f) * (float) h, 0.1f);

    if (link)
    {
        g.setFont (fontFittingWidth (font, "L", (float) w));
        g.setColour (on ? green : grey);
        g.drawFittedText ("L", 0, 0, w, h, juce::Justification::centred, 1);
        return;
    }

    // The split is at half the width; "MONO" takes the left d pixels.
    const auto d = juce::jmin (w, (int) (0.5f * (float) w));

    // Both words at one size, each inside its half, so that they never run into each other.
    g.setFont (fontFittingWidth (fontFittingWidth (font, "STEREO", (float) (w - d)), "MONO", (float) d));

    // Each word is green when its mode is active, so toggle off greens "MONO".
    g.setColour (on ? grey : green);
    g.drawFittedText ("MONO", 0, 0, d, h, juce::Justification::centredLeft, 1);

    g.setColour (on ? green : grey);
    g.drawFittedText ("STEREO", d, 0, w - d, h, juce::Justification::centred, 1);
}
