/*
 * Draws one move-sequence button. The shared box comes first, then an arrow picture chosen by
 * direction and pressed state, fitted into an area inset by 30 % of the height and aligned to that
 * direction's end.
 */
#include "KWMoveSequenceButtonLAF.h"
#include "KWResources.h"

KWMoveSequenceButtonLAF::KWMoveSequenceButtonLAF (bool isLeft)
    : left (isLeft)
{
}

void KWMoveSequenceButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                    bool, bool shouldDrawButtonAsDown)
{
    // drawBox leaves the clip reduced to the pill, so the arrow is clipped to it as well.
    drawBox (g, button.getLocalBounds(), false, false);

    auto& r = KWResources::getInstance();
    auto& image = shouldDrawButtonAsDown ? (left ? r.SEQLEFTON_svg : r.SEQRIGHTON_svg)
                                         : (left ? r.SEQLEFTOFF_svg : r.SEQRIGHTOFF_svg);

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // A 100 × 30 button gets an arrow area of (9, 9, 82, 12).
    const juce::Rectangle<float> area (0.3f * h, 0.3f * h, juce::jmax (0.0f, w - 0.6f * h), juce::jmax (0.0f, h - 0.6f * h));

    image->drawWithin (g, area,
                       juce::RectanglePlacement ((left ? juce::RectanglePlacement::xLeft : juce::RectanglePlacement::xRight)
                                                 | juce::RectanglePlacement::yMid),
                       1.0f);
}
