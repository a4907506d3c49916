/*
 * Tests the shared resource holder and the custom font helper. The resource tests reach the holder
 * through its single instance and walk its drawables by index or name. They check that each
 * drawable parses from SVG and puts ink on a blank image, that sample images keep their expected
 * bounds, and that the instance is the same on every call and thread. They also check that preset
 * pictures are found by position and that every SVG embedded in BinaryData is held. The font test
 * checks size, kerning, typeface name and that all fonts share one typeface.
 */
#include <gtest/gtest.h>

#include "KWLookAndFeel.h"
#include "KWResources.h"

#include <BinaryData.h>

namespace
{
    /** Number of pixels that differ from a fully transparent image after drawing. */
    int countInkedPixels (const juce::Drawable& drawable, int width, int height)
    {
        // The final true clears the image to transparent, so any pixel with nonzero alpha
        // afterwards came from the drawable.
        juce::Image image (juce::Image::ARGB, width, height, true);

        {
            // The Graphics lives in its own scope so it is destroyed, and its drawing finished,
            // before the pixels are read back.
            juce::Graphics g (image);
            // Centred placement scales the drawable to fit the whole image while keeping its
            // aspect ratio, so a small or very wide picture still reaches some pixels.
            drawable.drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }

        // Any alpha above zero counts, so faint antialiased edges count as ink too.
        int inked = 0;

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++inked;

        return inked;
    }
}

TEST (KWResources, EveryDrawableParsesAndDrawsSomething)
{
    auto& resources = KWResources::getInstance();
    // The expected count is fixed here, so adding or removing an image in the holder means
    // updating this number.
    ASSERT_EQ (KWResources::getNumDrawables(), 124);

    for (int i = 0; i < KWResources::getNumDrawables(); ++i)
    {
        const juce::String name (resources.getDrawableName (i));
        auto* drawable = resources.getDrawable (i);
        ASSERT_NE (drawable, nullptr) << name;

        // A failed cast means the drawable is not the composite that SVG parsing yields.
        auto* composite = dynamic_cast<juce::DrawableComposite*> (drawable);
        ASSERT_NE (composite, nullptr) << name << " did not come from an SVG document";
        EXPECT_GT (composite->getNumChildComponents(), 0) << name;
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty()) << name;

        const auto inked = countInkedPixels (*drawable, 96, 96);
        EXPECT_GT (inked, 0) << name << " draws nothing";
    }
}

TEST (KWResources, EachImageFillsItsViewBox)
{
    // Users fit the images into boxes of their own, so the ratio that counts is that of the
    // drawable's bounds; every image spans its whole view box.
    struct Case { const char* name; float width, height; };
    const Case cases[] = {
        { "DotsPattern_svg", 2003, 231 }, { "logo_svg", 812, 195 }, { "glassReflectionM_svg", 2048, 1536 },
        { "KestrelwaveLogo_svg", 400, 200 }, { "preset_01_svg", 457, 177 }, { "preset_40_svg", 457, 177 },
        { "Key_on_svg", 24, 24 }, { "byPassSwitchON_svg", 48, 24 }, { "flowSwitchOFF_svg", 48, 24 },
    };

    auto& resources = KWResources::getInstance();

    for (const auto& c : cases)
    {
        juce::Drawable* drawable = nullptr;

        // The scan keeps going after a match, so if two entries shared a name the later one would
        // be used.
        for (int i = 0; i < KWResources::getNumDrawables(); ++i)
            if (juce::String (resources.getDrawableName (i)) == c.name)
                drawable = resources.getDrawable (i);

        ASSERT_NE (drawable, nullptr) << c.name;
        const auto bounds = drawable->getDrawableBounds();
        // Together with the size checks, an origin within 0.01 of zero means the bounds exactly
        // cover the listed width and height.
        EXPECT_NEAR (bounds.getX(), 0.0f, 0.01f) << c.name;
        EXPECT_NEAR (bounds.getY(), 0.0f, 0.01f) << c.name;
        EXPECT_NEAR (bounds.getWidth(), c.width, 0.01f) << c.name;
        EXPECT_NEAR (bounds.getHeight(), c.height, 0.01f) << c.name;
    }
}

TEST (KWResources, IsBuiltOnceAndSharedByEveryCaller)
{
    auto& first = KWResources::getInstance();
    auto& second = KWResources::getInstance();
    EXPECT_EQ (&first, &second);
    EXPECT_EQ (first.DotsPattern_svg.get(), second.DotsPattern_svg.get());
    EXPECT_EQ (first.preset_12_svg.get(), second.preset_12_svg.get());

    // The first call may come from any thread; it must still yield the same object.
    KWResources* fromThread = nullptr;
    // Joining before the check makes the thread's write to fromThread visible here.
    std::thread ([&] { fromThread = &KWResources::getInstance(); }).join();
    EXPECT_EQ (fromThread, &first);
}

TEST (KWResources, FactoryPresetPicturesAreReachedByPosition)
{
    auto& resources = KWResources::getInstance();
    // Positions start at zero, so position 11 gives preset_12, and 40 or -1 fall outside the range
    // and give nullptr.
    EXPECT_EQ (resources.getFactoryPresetImage (0), resources.preset_01_svg.get());
    EXPECT_EQ (resources.getFactoryPresetImage (11), resources.preset_12_svg.get());
    EXPECT_EQ (resources.getFactoryPresetImage (39), resources.preset_40_svg.get());
    EXPECT_EQ (resources.getFactoryPresetImage (40), nullptr);
    EXPECT_EQ (resources.getFactoryPresetImage (-1), nullptr);
}

TEST (KWResources, EveryEmbeddedImageIsInTheHolder)
{
    // A new image in resources/ that nobody added to the holder would ship unused.
    juce::StringArray held;

    for (int i = 0; i < KWResources::getNumDrawables(); ++i)
        held.add (KWResources::getInstance().getDrawableName (i));

    // Only resources whose names end in _svg are checked; other embedded data is ignored.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name (BinaryData::namedResourceList[i]);

        if (name.endsWith ("_svg"))
        {
            EXPECT_TRUE (held.contains (name)) << name;
        }
    }
}

TEST (KWCustomFont, IsTheEmbeddedTypefaceAtTheAskedSizeAndKerning)
{
    // The arguments are the height and the extra kerning factor, as the next two checks show.
    const auto font = getCustomFont (24.0f, 0.1f);
    EXPECT_FLOAT_EQ (font.getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.1f);
    EXPECT_TRUE (font.getTypefaceName().containsIgnoreCase ("League Spartan")) << font.getTypefaceName();
    // A positive width shows the typeface actually lays out these letters.
    EXPECT_GT (font.getStringWidthFloat ("MORVANE"), 0.0f);

    // Every call shares one typeface.
    EXPECT_EQ (getCustomFont (10.0f, 0.1f).getTypefacePtr().get(), font.getTypefacePtr().get());
}
