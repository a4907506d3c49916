/*
 * Draws text buttons as coloured text only, and both background hooks draw nothing. The lit test
 * for the text depends on pressedStyle, the toggle state and the button's own text.
 */
#include "KWHeaderButtonLAF.h"

void KWHeaderButtonLAF::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

juce::Font KWHeaderButtonLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return textButtonFont (button);
}

void KWHeaderButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    const auto text = button.getButtonText();
    bool lit;

    // The order of the tests matters. pressedStyle overrides the toggle state, and the toggle
    // state is checked before the MONO/STEREO text, so a MONO or STEREO button that is on still
    // lights.
    if (pressedStyle)
        lit = shouldDrawButtonAsDown;
    else if (button.getToggleState())
        lit = true;
    else if (text == "MONO" || text == "STEREO")
        lit = false;   // a mode switch shows its state, never the press
    else
        lit = shouldDrawButtonAsDown;

    // Unlit text is secondary with the pressed style and panelBackground without it.
    const auto unlit = pressedStyle ? KWColours::secondary : KWColours::panelBackground;

    g.setFont (fontFittingWidth (getTextButtonFont (button, button.getHeight()), text, (float) button.getWidth()));
    g.setColour (juce::Colour (lit ? KWColours::accent : unlit));
    g.drawFittedText (text, button.getLocalBounds(), juce::Justification::centred, 1);
}

void KWHeaderButtonLAF::drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool, bool)
{
}
