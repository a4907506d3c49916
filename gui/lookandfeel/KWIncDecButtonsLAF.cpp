#include "KWIncDecButtonsLAF.h"

void KWIncDecButtonsLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto cx = 0.5f * w, cy = 0.5f * h;
    const auto dx = 0.2f * w, dy = 0.15f * h;

    // The arms run from the tip at the centre back to the side the chevron points away from.
    const auto armX = button.getName().contains ("dec") ? cx + dx : cx - dx;

    g.setColour (juce::Colour (shouldDrawButtonAsDown ? KWColours::accent : KWColours::secondary));
    g.drawLine (cx, cy, armX, cy - dy, 1.0f);
    g.drawLine (cx, cy, armX, cy + dy, 1.0f);
}
