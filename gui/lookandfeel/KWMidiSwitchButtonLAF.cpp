/*
 * Draws an on/off switch from the button's toggle state alone: a thin pill ring inset in the
 * button, and a round knob at the left end when on or the right end when off.
 */
#include "KWMidiSwitchButtonLAF.h"

void KWMidiSwitchButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto on = button.getToggleState();

    const auto e = 0.04f * h;
    const auto d = juce::jmax (0.0f, h - 2.0f * e);
    const auto iw = juce::jmax (0.0f, w - 2.0f * e);
    const auto thickness = 0.04f * d;

    g.setColour (juce::Colour (KWColours::secondary));
    g.drawRoundedRectangle (e + thickness, e + thickness,
                            juce::jmax (0.0f, iw - 2.0f * thickness), juce::jmax (0.0f, d - 2.0f * thickness),
                            0.5f * d, thickness);

    // Trace for a 40 × 20 button: e = 0.8, d = iw… d = 18.4, iw = 38.4, k = 18.4. The knob square
    // sits at x 0.8 when on or 20.8 when off, shrunk by about 2.67 per side.
    const auto k = juce::jmin (iw, d);
    const auto shrink = 0.145f * d;
    const juce::Rectangle<float> knobSquare (on ? e : e + iw - k, e, k, k);
    const auto knob = knobSquare.reduced (shrink);

    g.setColour (juce::Colour (on ? KWColours::accent : KWColours::secondary));
    g.fillEllipse (knob);
}
