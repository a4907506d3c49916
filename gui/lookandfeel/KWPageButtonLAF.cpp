/*
 * Draws the factory presets page controls. drawButtonBackground picks the page indicator or the
 * framed arrow from pageIndicator and ignores the highlight and down flags passed in. The
 * indicator lights a circle from the toggle state, while the arrow reads the button's own state to
 * pick the pressed look.
 */
#include "KWPageButtonLAF.h"
#include "KWResources.h"

void KWPageButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    if (pageIndicator)
        drawPageIndicator (g, button);
    else
        drawArrow (g, button);
}

void KWPageButtonLAF::drawPageIndicator (juce::Graphics& g, juce::Button& button)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto fh = (float) h;

    // The first circle sits in a square of the smaller side, and the second in whatever width is
    // left. A 60 × 30 button gives d = 3 and two 24 px-wide ellipses at x 3 and x 33.
    const auto d = (int) (0.11f * fh);
    const auto q1 = juce::jmin (w, h);
    const auto q2 = juce::jmin (w - q1, h);
    const auto circleHeight = (float) juce::jmax (0, h - 2 * d);

    const juce::Rectangle<float> first ((float) d, (float) d, (float) juce::jmax (0, q1 - 2 * d), circleHeight);
    const juce::Rectangle<float> second ((float) (d + w - q2), (float) d, (float) juce::jmax (0, q2 - 2 * d), circleHeight);

    g.setColour (juce::Colour (KWColours::secondary));
    g.drawEllipse (first, 0.045f * fh);
    g.drawEllipse (second, 0.045f * fh);

    // The lit disc is inset a further 12 % of the height; in the 60 × 30 example it is 16.8 px
    // wide at x 6.6 or 36.6.
    const auto u = 0.12f * fh;
    const auto& lit = button.getToggleState() ? second : first;
    g.fillEllipse (u + lit.getX(), u + (float) d,
                   juce::jmax (0.0f, lit.getWidth() - 2.0f * u),
                   juce::jmax (0.0f, fh - 2.0f * (float) d - 2.0f * u));
}

void KWPageButtonLAF::drawArrow (juce::Graphics& g, juce::Button& button)
{
    const auto w = button.getWidth();
    const auto h = button.getHeight();
    const auto isDown = button.getState() == juce::Button::buttonDown;

    juce::Path frame;
    frame.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 0.028f * (float) h);
    // The clip keeps only the inner half of the frame's stroke.
    g.reduceClipRegion (frame);

    g.setColour (juce::Colour (isDown ? KWColours::midGrey : KWColours::secondary));
    g.strokePath (frame, juce::PathStrokeType (0.05f * (float) w));

    auto& r = KWResources::getInstance();
    auto& image = isDown ? (rightArrow ? r.RightArrowPage_ON_svg : r.LeftArrowPage_ON_svg)
                         : (rightArrow ? r.RightArrowPage_OFF_svg : r.LeftArrowPage_OFF_svg);

    // The right arrow sits a little right of centre, so both arrows look centred by eye.
    const auto m = (int) (0.32f * (float) w);
    // A 100 px-wide button gets a 32 px arrow square at x 34, or 37 for the right arrow.
    const auto x = (w - m) / 2 + (rightArrow ? (int) (0.03f * (float) w) : 0);
    const auto y = (h - m) / 2;

    image->drawWithin (g, juce::Rectangle<int> (x, y, m, m).toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
