/*
 * Checks the KWDefaultLAF look on JUCE's stock components: text button, progress bar, tabbed
 * button bar, text editor and the document window title bar. Most tests paint through the local
 * snapshot wrapper, which fixes a mid-grey stage so that corners the look leaves unpainted stand
 * out from its own colours. Expected colours come from the KWColours palette, sometimes blended
 * over the stage to match a half-transparent fill.
 */
#include <gtest/gtest.h>

#include "KWDefaultLAF.h"
#include "LookTestSupport.h"

using namespace looktest;

namespace
{
    const juce::Colour stage (0xff808080);

    juce::Image snapshot (juce::Component& c, KWDefaultLAF& laf)
    {
        // Qualified with looktest:: so that the three-argument helper is called, not this
        // two-argument wrapper, which hides that name here.
        return looktest::snapshot (c, laf, stage);
    }

    const juce::Colour green (KWColours::accent);
}

TEST (KWDefaultLAF, TextButtonLitWhenOnOrDown)
{
    KWDefaultLAF laf;
    juce::TextButton button ("SAVE");
    button.setBounds (0, 0, 160, 50);

    button.setToggleState (true, juce::dontSendNotification);
    auto on = snapshot (button, laf);
    // (8, 25) is just inside the left end of the 160 × 50 body, clear of the centred text.
    EXPECT_TRUE (near (on.getPixelAt (8, 25), green)) << on.getPixelAt (8, 25).toDisplayString (true);
    EXPECT_GT (countPixels (on, on.getBounds(), [] (auto c) { return near (c, juce::Colours::white, 8); }), 20)
        << "white text on the lit body";

    // Rounded corners (radius 0.2 H) leave the stage in the very corner.
    EXPECT_TRUE (near (on.getPixelAt (0, 0), stage, 30));

    button.setToggleState (false, juce::dontSendNotification);
    auto off = snapshot (button, laf);
    // The unlit body is darkest at alpha 0x80 over the grey stage.
    const auto body = stage.overlaidWith (juce::Colour (KWColours::darkest).withAlpha ((juce::uint8) 0x80));
    EXPECT_TRUE (near (off.getPixelAt (8, 25), body)) << off.getPixelAt (8, 25).toDisplayString (true);
    EXPECT_GT (countPixels (off, off.getBounds(), [] (auto c) { return near (c, juce::Colour (KWColours::panelBackground), 6); }), 20)
        << "dark text on the unlit body";
    // No pixel may come within 40 of green, so an unlit button carries no accent at all.
    EXPECT_EQ (countPixels (off, off.getBounds(), [] (auto c) { return near (c, green, 40); }), 0);
}

TEST (KWDefaultLAF, ButtonFontFollowsTheButtonsOwnHeight)
{
    KWDefaultLAF laf;
    juce::TextButton button ("X");
    button.setBounds (0, 0, 100, 40);
    // 12 px is 0.3 of the button's 40 px height; the 999 passed in plays no part.
    EXPECT_FLOAT_EQ (laf.getTextButtonFont (button, 999).getHeight(), 12.0f);
}

TEST (KWDefaultLAF, ProgressBarIsAPillThatNeverShowsText)
{
    struct Case { double progress; float greenShareMin, greenShareMax; };

    for (const auto& c : { Case { 0.0, 0.0f, 0.0f }, Case { 0.5, 0.45f, 0.55f }, Case { 1.0, 0.99f, 1.0f } })
    {
        SCOPED_TRACE (c.progress);
        KWDefaultLAF laf;
        double value = c.progress;
        juce::ProgressBar bar (value);
        bar.setPercentageDisplay (true);
        bar.setTextToDisplay ("WORKING");
        bar.setBounds (0, 0, 200, 20);
        const auto image = snapshot (bar, laf);

        // Inside the pill's straight part every pixel is either the track or the green fill:
        // no text is ever drawn over it.
        const juce::Rectangle<int> inner (10, 0, 180, 20);
        // The 10 px cut from each end is half the 20 px height, which the round ends take up.
        const auto track = countPixels (image, inner, [] (auto p) { return near (p, juce::Colour (KWColours::panelBackground)); });
        const auto filled = countPixels (image, inner, [] (auto p) { return near (p, green); });
        EXPECT_EQ (track + filled, inner.getWidth() * inner.getHeight());

        // The green share of row 10 must land in the range for each case; at 0.5 it may lie
        // between 0.45 and 0.55.
        const auto share = (float) countPixels (image, { 0, 10, 200, 1 }, [] (auto p) { return near (p, green); }) / 200.0f;
        EXPECT_GE (share, c.greenShareMin);
        EXPECT_LE (share, c.greenShareMax);

        // Round ends: the corners show the stage.
        EXPECT_TRUE (near (image.getPixelAt (0, 0), stage, 10));
        EXPECT_TRUE (near (image.getPixelAt (199, 19), stage, 10));
    }
}

TEST (KWDefaultLAF, TabsHaveRoundedTopsAndTheFrontTabIsLighter)
{
    KWDefaultLAF laf;
    // Depths of 30 and 32 both give an overlap of -6.
    EXPECT_EQ (laf.getTabButtonOverlap (30), -6);
    EXPECT_EQ (laf.getTabButtonOverlap (32), -6);

    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&laf);
    bar.addTab ("ONE", juce::Colours::transparentBlack, -1);
    bar.addTab ("TWO", juce::Colours::transparentBlack, -1);
    bar.setCurrentTabIndex (1, false);
    bar.setBounds (0, 0, 400, 30);
    bar.resized();

    auto* first = bar.getTabButton (0);
    auto* second = bar.getTabButton (1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // For a depth of 30 the best tab width is 90, three times the depth.
    EXPECT_EQ (laf.getTabButtonBestWidth (*first, 30), 90);

    // Taken before the snapshot, which detaches the look again and so re-lays the tabs.
    const auto firstBounds = first->getBounds(), secondBounds = second->getBounds();
    auto image = snapshot (bar, laf);
    const auto leftMiddleOf = [&] (juce::Rectangle<int> tab) { return image.getPixelAt (tab.getX() + 3, tab.getCentreY()); };
    // The second tab is current and shows secondary, while the first shows darkest.
    EXPECT_TRUE (near (leftMiddleOf (firstBounds), juce::Colour (KWColours::darkest)));
    EXPECT_TRUE (near (leftMiddleOf (secondBounds), juce::Colour (KWColours::secondary)));

    // Rounded top corners, square bottom ones.
    EXPECT_TRUE (near (image.getPixelAt (firstBounds.getX(), firstBounds.getY()), stage, 10));
    // The bottom-left pixel of the second tab is the tab's own colour, not the stage.
    EXPECT_TRUE (near (image.getPixelAt (secondBounds.getX(), secondBounds.getBottom() - 1), juce::Colour (KWColours::secondary), 10));
    bar.setLookAndFeel (nullptr);
}

TEST (KWDefaultLAF, TextEditorFillsItsOwnBackgroundColour)
{
    KWDefaultLAF laf;
    juce::TextEditor editor;
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff123456));
    // Both outlines are transparent, so the centre can only show the background colour.
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setBounds (0, 0, 300, 40);
    const auto image = snapshot (editor, laf);
    EXPECT_TRUE (near (image.getPixelAt (150, 20), juce::Colour (0xff123456)));
}

TEST (KWDefaultLAF, LongWindowTitleIsCutToTheTitleSpace)
{
    KWDefaultLAF laf;
    juce::DocumentWindow window ("A window name far too long to fit into the little title space it is given",
                                 juce::Colours::black, juce::DocumentWindow::allButtons, false);

    const int w = 400, h = 24, titleX = 40, titleW = 200;
    juce::Image image (juce::Image::ARGB, w, h, false);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);
        // The image starts red. isText counts any pixel more than 6 away from the bar colour, so
        // red left uncovered would count too, and the zero counts also show that the bar covers
        // both sides of the title space.
        laf.drawDocumentWindowTitleBar (window, g, w, h, titleX, titleW, nullptr, false);
    }

    const juce::Colour bar (KWColours::secondary);
    const auto isText = [bar] (juce::Colour c) { return ! near (c, bar, 6); };

    EXPECT_EQ (countPixels (image, { 0, 0, titleX, h }, isText), 0) << "text left of the title space";
    EXPECT_EQ (countPixels (image, { titleX + titleW, 0, w - titleX - titleW, h }, isText), 0) << "text right of it";
    EXPECT_GT (countPixels (image, { titleX, 0, 20, h }, isText), 0) << "the cut name starts at the left of the space";

    // An empty window draws nothing at all.
    juce::Image untouched (juce::Image::ARGB, 10, 10, false);
    {
        juce::Graphics g (untouched);
        g.fillAll (juce::Colours::red);
        // With a width of 0 nothing is drawn, and the red fill stays exactly as it was.
        laf.drawDocumentWindowTitleBar (window, g, 0, 10, 0, 10, nullptr, true);
    }
    EXPECT_EQ (untouched.getPixelAt (5, 5), juce::Colours::red);
}
