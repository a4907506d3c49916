/*
 * Shows the tempo button as text alone, both overrides taking the font from the same
 * textButtonFont call.
 */
#include "KWTempoLabelLAF.h"

// Left empty so that no background is painted behind the text.
void KWTempoLabelLAF::drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool)
{
}

juce::Font KWTempoLabelLAF::getTextButtonFont (juce::TextButton& button, int)
{
    return textButtonFont (button);
}

void KWTempoLabelLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool shouldDrawButtonAsDown)
{
    g.setFont (fontFittingWidth (getTextButtonFont (button, button.getHeight()), button.getButtonText(),
                                 (float) button.getWidth()));
    g.setColour (juce::Colour (shouldDrawButtonAsDown ? KWColours::accent : KWColours::white));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}
