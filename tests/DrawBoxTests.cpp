#include <gtest/gtest.h>

#include "KWLookAndFeel.h"

namespace
{
    const juce::Colour background (0xffffffff);

    juce::Image renderBox (int width, int height, juce::Rectangle<int> box, bool highlighted, bool outlined)
    {
        juce::Image image (juce::Image::ARGB, width, height, false);
        juce::Graphics g (image);
        g.fillAll (background);
        drawBox (g, box, highlighted, outlined);
        return image;
    }

    ::testing::AssertionResult isColour (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
    {
        const auto actual = image.getPixelAt (x, y);
        const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

        if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
             && close (actual.getBlue(), expected.getBlue()))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                             << ", expected " << expected.toDisplayString (true);
    }

    const juce::Colour darkest (KWColours::darkest), darkFill (KWColours::darkFill);
    const juce::Colour grey (KWColours::secondary), green (KWColours::accent);
}

// On a 200 by 100 box the parts are wide enough to see one by one: the outline's visible inner
// half (3 px, or 5 px when highlighted), then the background through the gap up to the fill's
// 5 px inset, then the fill.
TEST (DrawBox, PaintsOutlineGapAndFillAtTheirWidths)
{
    struct Case
    {
        const char* name;
        bool highlighted, outlined;
        juce::Colour edge, gapPixel4, fill;
    };

    const Case cases[] = {
        { "plain",                 false, false, grey,                                   background, darkest },
        { "highlighted",           true,  false, background.overlaidWith (grey.withAlpha ((juce::uint8) 0x80)),
                                                 background.overlaidWith (grey.withAlpha ((juce::uint8) 0x80)), darkFill },
        { "outlined",              false, true,  green,                                  background, darkest },
        { "highlighted, outlined", true,  true,  green,                                  green,      darkFill },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = renderBox (220, 120, { 10, 10, 200, 100 }, c.highlighted, c.outlined);

        // Left end, on the centre line: outline from x = 10, fill from x = 15.
        EXPECT_TRUE (isColour (image, 11, 60, c.edge));
        EXPECT_TRUE (isColour (image, 14, 60, c.gapPixel4));
        EXPECT_TRUE (isColour (image, 16, 60, c.fill));

        // Top edge in the straight part, and the middle.
        EXPECT_TRUE (isColour (image, 110, 11, c.edge));
        EXPECT_TRUE (isColour (image, 110, 60, c.fill));

        // Nothing outside the pill: left of it, and in its rounded-off corners.
        EXPECT_TRUE (isColour (image, 5, 60, background, 0));
        EXPECT_TRUE (isColour (image, 12, 12, background, 0));
        EXPECT_TRUE (isColour (image, 207, 107, background, 0));
    }
}

TEST (DrawBox, SmallBoxFromTheExample)
{
    // 40 by 20 at the origin: radius 10, fill over (1, 1, 38, 18), outline 1.2 px of which the
    // inner 0.6 px shows, half-covering the first row and column.
    const auto image = renderBox (40, 20, { 0, 0, 40, 20 }, false, false);

    EXPECT_TRUE (isColour (image, 20, 10, darkest));
    EXPECT_TRUE (isColour (image, 20, 1, darkest));
    EXPECT_TRUE (isColour (image, 2, 10, darkest));

    const auto edge = image.getPixelAt (20, 0);
    EXPECT_LT (edge.getRed(), 0xf0) << "the outline must show on the top row";
    EXPECT_GT (edge.getRed(), grey.getRed() + 0x20) << "only part of the top row may be covered";

    EXPECT_TRUE (isColour (image, 0, 0, background, 0));
    EXPECT_TRUE (isColour (image, 39, 19, background, 0));
}

TEST (DrawBox, HighlightedSmallBoxFromTheExample)
{
    // Highlighted, not outlined: fill 0xff131314, outline 2 px at half alpha, 1 px visible.
    const auto image = renderBox (40, 20, { 0, 0, 40, 20 }, true, false);

    EXPECT_TRUE (isColour (image, 20, 10, darkFill));
    EXPECT_TRUE (isColour (image, 20, 0, background.overlaidWith (grey.withAlpha ((juce::uint8) 0x80))));
    EXPECT_TRUE (isColour (image, 20, 1, darkFill));
}

TEST (DrawBox, BelowTwentyPixelsTheFillCoversTheWholePill)
{
    // The inset truncates to 0, so even the outermost row is fill under the outline; at 20 px
    // the row is half background (previous test).
    const auto image = renderBox (60, 19, { 0, 0, 60, 19 }, false, false);
    const auto edge = image.getPixelAt (30, 0);

    EXPECT_LT (edge.getRed(), grey.getRed() + 4) << edge.toDisplayString (true);
    EXPECT_TRUE (isColour (image, 30, 9, darkest));
}

TEST (DrawBox, EmptyBoundsDrawNothing)
{
    for (auto box : { juce::Rectangle<int> (5, 5, 0, 20), juce::Rectangle<int> (5, 5, 40, 0) })
    {
        const auto image = renderBox (50, 30, box, true, true);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_TRUE (isColour (image, x, y, background, 0)) << box.toString();
    }
}

TEST (DrawBox, LeavesTheClipOnThePill)
{
    juce::Image image (juce::Image::ARGB, 120, 60, false);

    {
        juce::Graphics g (image);
        g.fillAll (background);
        drawBox (g, { 10, 10, 100, 40 }, false, false);
        g.fillAll (juce::Colours::red);
    }

    EXPECT_TRUE (isColour (image, 60, 30, juce::Colours::red, 0));
    EXPECT_TRUE (isColour (image, 11, 11, background, 0));
    EXPECT_TRUE (isColour (image, 5, 30, background, 0));
}
