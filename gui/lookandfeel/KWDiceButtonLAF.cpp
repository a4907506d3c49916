/*
 * Draws the dice inside the largest square that fits the button: a dark disc with a smaller disc
 * on top. The smaller disc has a radial gradient from mint at its centre to accent near its edge.
 */
#include "KWDiceButtonLAF.h"

void KWDiceButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    // m is that square's side. A 60×40 button gives m = 40, cx = 10 and cy = 0.
    const auto m = juce::jmin (w, h);
    const auto cx = (w - m) / 2;
    const auto cy = (h - m) / 2;

    g.setColour (juce::Colour (KWColours::darkFill));
    g.fillRoundedRectangle ((float) cx, (float) cy, (float) m, (float) m, 0.5f * (float) m);

    // The ring width follows the height, not m. At h = 40, p = 2.16 and the inner side s = 35.68;
    // jmax keeps s from going negative.
    const auto p = 0.054f * (float) h;
    const auto s = juce::jmax (0.0f, (float) m - 2.0f * p);
    const juce::Rectangle<float> inner ((float) cx + p, (float) cy + p, s, s);

    // Brightened by 0.5: each channel moves a third of the way towards white.
    const auto isDown = button.getState() == juce::Button::buttonDown;
    const auto centre = juce::Colour (KWColours::mint).brighter (isDown ? 0.5f : 0.0f);

    // The gradient is radial. Its radius is the distance from the centre to a point just inside
    // the inner square's top-left corner.
    g.setGradientFill (juce::ColourGradient (centre, inner.getCentre(),
                                             juce::Colour (KWColours::accent),
                                             { inner.getX() + 0.01f * (float) m, inner.getY() + 0.01f * (float) m },
                                             true));
    g.fillRoundedRectangle (inner, 0.5f * s);
}
