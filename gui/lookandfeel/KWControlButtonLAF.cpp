/*
 * Draws only the drawable button's box, styled by the owner's two flags.
 */
#include "KWControlButtonLAF.h"

void KWControlButtonLAF::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    drawBox (g, button.getLocalBounds(), highlighted, outlineWhenOn && button.getToggleState());
}
