/*
 * Tests the combo box and popup-menu looks, plus the settings panel's level meter, tick box,
 * labels, lists and buttons, through layout values and painted pixels. The Box helper owns a
 * ComboBox with three items and the second selected. It attaches the look for the helper's
 * lifetime and paints the box onto a stage-filled image. drawItem renders a single popup item
 * through drawPopupMenuItem with no menu open. Values such as the look's lastBox and popup menu
 * font are read only after a box has been set up with that look.
 */
#include <gtest/gtest.h>

#include "KWListItemComboBoxLAF.h"
#include "KWQuantizationComboLAF.h"
#include "KWSettingsPanelLAF.h"
#include "LookTestSupport.h"

using namespace looktest;

namespace
{
    const juce::Colour green (KWColours::accent), grey (KWColours::secondary), dark (KWColours::panelBackground);
    const juce::Colour white (KWColours::white), black (0xff000000);

    /** A combo box with a few items, laid out and painted once with the look. */
    struct Box
    {
        // Item ids start at 1, so id 2 selects "1/8"; the look is attached before setSize, so the
        // box's first layout already uses it.
        Box (juce::LookAndFeel& laf, int w, int h)
        {
            box.addItemList ({ "1/4", "1/8", "1/16" }, 1);
            box.setSelectedId (2, juce::dontSendNotification);
            box.setLookAndFeel (&laf);
            box.setSize (w, h);
        }

        // Detaches the look before the box goes, so the box never points at a look past its use.
        ~Box() { box.setLookAndFeel (nullptr); }

        // Relies on the combo box keeping its text label as child 0.
        juce::Label& label() { return *dynamic_cast<juce::Label*> (box.getChildComponent (0)); }

        juce::Image paint (juce::Colour stage = black)
        {
            // The image is created uncleared; filling it with the stage first gives every pixel a
            // known value before the box paints over it.
            juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), false);
            juce::Graphics g (image);
            g.fillAll (stage);
            box.paintEntireComponent (g, true);
            return image;
        }

        juce::ComboBox box;
    };

    /** One popup-menu item drawn on an image of the item's size. */
    juce::Image drawItem (juce::LookAndFeel& laf, int w, int h, const juce::String& text,
                          bool active, bool highlighted, bool ticked)
    {
        // The fixed false values are isSeparator and hasSubMenu; no shortcut text, icon or text
        // colour is passed.
        return render (w, h, black, [&] (juce::Graphics& g)
        {
            laf.drawPopupMenuItem (g, { 0, 0, w, h }, false, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
        });
    }

    // Any pixel more than 8 away from black counts as drawn.
    const auto notBlack = [] (juce::Colour c) { return ! near (c, black, 8); };
}

TEST (ComboLooks, QuantizationBoxGeometryAndMenuFont)
{
    KWQuantizationComboLAF laf;
    Box b (laf, 120, 30);
    b.paint();

    // The text sits right of a quarter of the width and stops short of the chevron's part.
    EXPECT_EQ (b.label().getBounds(), juce::Rectangle<int> (30, 1, 54, 30));
    EXPECT_NEAR (b.label().getFont().getHeight(), 11.7f, 0.01f);
    EXPECT_EQ (b.label().findColour (juce::Label::textColourId), green);

    // After the paint above, lastBox holds a 72 × 30 box, and the popup menu font matches the
    // label's 11.7 px.
    EXPECT_EQ (laf.lastBox, juce::Rectangle<float> (0.0f, 0.0f, 72.0f, 30.0f));
    EXPECT_NEAR (laf.getPopupMenuFont().getHeight(), 11.7f, 0.01f);

    // The chevron around (96, 15): grey while closed, green while the menu is open.
    const juce::Rectangle<int> chevron (90, 12, 13, 6);
    auto closed = b.paint();
    EXPECT_GT (countColour (closed, chevron, grey, 30), 0);
    EXPECT_EQ (countColour (closed, chevron, green, 60), 0);

    // ASSERT so that the open-state checks never run against a box whose menu did not open.
    openCombo (b.box);
    ASSERT_TRUE (b.box.isPopupActive());
    auto open = b.paint();
    EXPECT_GT (countColour (open, chevron, green, 60), 0);
    // Closes the menu before the box is destroyed at the end of the test.
    b.box.hidePopup();
}

TEST (ComboLooks, IdealMenuItemSize)
{
    // A settings box 20 high gives a menu font of trunc(10) = 10.
    KWSettingsPanelLAF laf;
    Box b (laf, 200, 20);
    ASSERT_FLOAT_EQ (laf.getPopupMenuFont().getHeight(), 10.0f);

    const juce::String text ("Built-in Audio Analog Stereo");
    const auto widthAt = [&] (float height) { return (int) std::ceil (laf.getPopupMenuFont().withHeight (height).getStringWidthFloat (text)); };

    struct Case { int standard; int height; float fontHeight; };

    // No standard height: 1.3 font heights. A standard height the font fits: kept. One it
    // does not fit: the font shrinks to the height / 1.3.
    for (const auto& c : { Case { 0, 13, 10.0f }, Case { 30, 30, 10.0f }, Case { 10, 10, 10.0f / 1.3f } })
    {
        SCOPED_TRACE (c.standard);
        int w = 0, h = 0;
        // With a 10 px font: standard 0 gives h = 13 (1.3 × 10), standard 30 keeps 30, standard 10
        // gives 10 and a font of 10 / 1.3 ≈ 7.69 px. In each case w is the text width at that font
        // plus the item height.
        laf.getIdealPopupMenuItemSize (text, false, c.standard, w, h);
        EXPECT_EQ (h, c.height);
        EXPECT_EQ (w, widthAt (c.fontHeight) + c.height);
    }

    // Separators are measured like any item.
    int w = 0, h = 0;
    // An empty separator with no standard height still gets 13, the same 1.3 × 10 as text.
    laf.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (h, 13);
}

TEST (ComboLooks, ListItemBoxStyles)
{
    struct Case
    {
        const char* name;
        bool darkFill, outlineOnly;
        juce::Colour centre, text;
        float fontShare;
    };

    // fontShare times the 30 px height gives the label font: 0.67 × 30 = 20.1 px, 0.42 × 30 = 12.6
    // px.
    const Case cases[] = {
        { "plain",        false, false, grey,  green, 0.67f },
        { "dark fill",    true,  false, dark,  green, 0.67f },
        { "outline only", false, true,  black, white, 0.42f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KWListItemComboBoxLAF laf;
        laf.darkFill = c.darkFill;
        laf.outlineOnly = c.outlineOnly;
        Box b (laf, 60, 30);
        b.box.setSelectedId (0, juce::dontSendNotification);   // no text over the pixels read below
        const auto image = b.paint();

        // The centre shows grey for plain, dark for the dark fill, and the black stage itself when
        // only an outline is drawn.
        EXPECT_TRUE (near (image.getPixelAt (30, 15), c.centre)) << image.getPixelAt (30, 15).toDisplayString (true);
        EXPECT_TRUE (near (image.getPixelAt (0, 0), black, 0)) << "pill corners";

        if (c.outlineOnly)
        {
            EXPECT_TRUE (near (image.getPixelAt (30, 1), grey, 20)) << "the grey ring";
        }

        // The label fills the whole box with centred text, so the box leaves no room to a chevron.
        EXPECT_EQ (b.label().getBounds(), b.box.getLocalBounds());
        EXPECT_EQ (b.label().getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (b.label().findColour (juce::Label::textColourId), c.text);
        EXPECT_NEAR (b.label().getFont().getHeight(), c.fontShare * 30.0f, 0.01f);

        // Its menu writes at the box's text size, whatever the item height.
        EXPECT_NEAR (laf.getPopupMenuFont().getHeight(), 0.67f * 30.0f, 0.01f);
    }
}

TEST (ComboLooks, SettingsBoxJoinsItsOpenMenu)
{
    KWSettingsPanelLAF laf;
    Box b (laf, 200, 30);
    const juce::Colour stage (0xffffffff);

    auto closed = b.paint (stage);
    // (0, 29) is the bottom-left corner, which must still show the white stage.
    EXPECT_TRUE (near (closed.getPixelAt (0, 29), stage, 0)) << "round bottom corners while closed";
    EXPECT_TRUE (near (closed.getPixelAt (100, 15), dark));
    EXPECT_EQ (b.box.findColour (juce::ComboBox::textColourId), green);

    // The chevron at 0.95 W - 10 = 180: green while closed.
    const juce::Rectangle<int> chevron (174, 12, 13, 6);
    EXPECT_GT (countColour (closed, chevron, green, 60), 0);

    openCombo (b.box);
    auto open = b.paint (stage);
    // Open, both bottom corners, (0, 29) and (199, 29), turn grey and square.
    EXPECT_TRUE (near (open.getPixelAt (0, 29), grey)) << "square grey bottom corners join the menu";
    EXPECT_TRUE (near (open.getPixelAt (199, 29), grey));
    EXPECT_TRUE (near (open.getPixelAt (0, 0), stage, 0)) << "top corners stay round";
    EXPECT_EQ (countColour (open, chevron, green, 60), 0) << "the chevron turns dark";
    b.box.hidePopup();

    // Text box and menu font come from the layout.
    EXPECT_EQ (b.label().getBounds(), juce::Rectangle<int> (20, 0, 162, 30));
    EXPECT_EQ (laf.lastBox, juce::Rectangle<int> (0, 0, 200, 30));
    // 15 px is half the 30 px box height.
    EXPECT_FLOAT_EQ (laf.getPopupMenuFont().getHeight(), 15.0f);
}

TEST (ComboLooks, PaintingSettlesWithoutRepaintLoops)
{
    KWQuantizationComboLAF quantization;
    KWListItemComboBoxLAF listItem;
    KWSettingsPanelLAF settings;

    for (juce::LookAndFeel* laf : std::initializer_list<juce::LookAndFeel*> { &quantization, &listItem, &settings })
    {
        Box b (*laf, 150, 30);
        RepaintCounter window (b.box);
        // The first two paints may request repaints while the box settles; zeroing repaints drops
        // them, and the next two paints must request none, so painting never keeps scheduling more
        // painting.
        window.paintWatched();
        window.paintWatched();

        window.repaints = 0;
        window.paintWatched();
        window.paintWatched();
        EXPECT_EQ (window.repaints, 0);
    }
}

TEST (PopupMenuLooks, ItemsShowTickedHighlightedAndCutText)
{
    KWQuantizationComboLAF quantization;
    KWListItemComboBoxLAF listItem;
    KWSettingsPanelLAF settings;

    struct Case { const char* name; juce::LookAndFeel* laf; juce::Colour highlight; };

    // The expected highlight is dark for the first two looks and darkest for the settings look.
    for (const auto& c : { Case { "quantization", &quantization, dark },
                           Case { "list item", &listItem, dark },
                           Case { "settings", &settings, juce::Colour (KWColours::darkest) } })
    {
        SCOPED_TRACE (c.name);
        // Menu font from a 30-pixel box.
        {
            // A throwaway 30 px box painted once with the look before the items are drawn,
            // detached again at the end of the block.
            juce::ComboBox box;
            box.setLookAndFeel (c.laf);
            box.setSize (120, 30);
            juce::Image image (juce::Image::ARGB, 120, 30, true);
            juce::Graphics g (image);
            box.paintEntireComponent (g, true);
            box.setLookAndFeel (nullptr);
        }

        const auto ticked = drawItem (*c.laf, 200, 30, "1/16", true, false, true);
        // A ticked item shows green and no white; the unticked item below shows white.
        EXPECT_GT (countColour (ticked, ticked.getBounds(), green, 10), 10);
        EXPECT_EQ (countColour (ticked, ticked.getBounds(), white, 10), 0);

        const auto plain = drawItem (*c.laf, 200, 30, "1/16", true, false, false);
        EXPECT_GT (countColour (plain, plain.getBounds(), white, 10), 10);
        EXPECT_TRUE (near (plain.getPixelAt (2, 2), black, 0)) << "no highlight";

        const auto highlighted = drawItem (*c.laf, 200, 30, "1/16", true, true, false);
        // (2, 2) takes the highlight colour while (0, 0) stays black, so the highlight is inset by
        // one pixel.
        EXPECT_TRUE (near (highlighted.getPixelAt (2, 2), c.highlight, 0)) << "highlighted inside the 1-pixel border";
        EXPECT_TRUE (near (highlighted.getPixelAt (0, 0), black, 0));

        const auto inactive = drawItem (*c.laf, 200, 30, "1/16", false, true, false);
        EXPECT_TRUE (near (inactive.getPixelAt (2, 2), black, 0)) << "an inactive item never highlights";

        // A text far too long for a narrow item stays inside its text box.
        const auto cut = drawItem (*c.laf, 60, 30, "Built-in Audio Analog Stereo Duplex", true, false, false);
        // In the 60 px item, the 3 px strips at each end must stay black while more than 10 drawn
        // pixels remain in between.
        EXPECT_EQ (countPixels (cut, { 0, 0, 3, 30 }, notBlack), 0);
        EXPECT_EQ (countPixels (cut, { 57, 0, 3, 30 }, notBlack), 0);
        EXPECT_GT (countPixels (cut, cut.getBounds(), notBlack), 10);
    }

    // The settings menu writes its items from the left, after a margin of 10 % (at least 5 px).
    const auto left = drawItem (settings, 300, 30, "ALSA", true, false, false);
    // 10 % of 300 is 30, so x 0 to 29 stays empty, the text starts in 30 to 89 and nothing reaches
    // the right half.
    EXPECT_EQ (countPixels (left, { 0, 0, 30, 30 }, notBlack), 0);
    EXPECT_GT (countPixels (left, { 30, 0, 60, 30 }, notBlack), 10);
    EXPECT_EQ (countPixels (left, { 150, 0, 150, 30 }, notBlack), 0);
}

TEST (PopupMenuLooks, BackgroundAndSectionHeader)
{
    KWSettingsPanelLAF laf;
    const auto background = render (50, 20, black, [&] (juce::Graphics& g) { laf.drawPopupMenuBackground (g, 50, 20); });
    // All 50 × 20 = 1000 pixels must be exactly grey: the background covers the whole area.
    EXPECT_EQ (countColour (background, background.getBounds(), grey, 0), 50 * 20);

    const auto header = render (200, 30, grey, [&] (juce::Graphics& g) { laf.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "OUTPUT"); });
    // The header text is drawn in dark on a grey stage.
    EXPECT_GT (countColour (header, header.getBounds(), dark, 10), 10);
}

TEST (SettingsLooks, LevelMeterLightsBlocksAndWarnsInRed)
{
    struct Case { float level; int lit; bool red; };

    // 3.5 rounds to 4; the seventh block is red instead of green.
    for (const auto& c : { Case { 0.0f, 0, false }, Case { 0.5f, 4, false }, Case { 0.9f, 6, false }, Case { 1.0f, 6, true } })
    {
        SCOPED_TRACE (c.level);
        KWSettingsPanelLAF laf;
        const int w = 146, h = 20;
        const auto image = render (w, h, black, [&] (juce::Graphics& g) { laf.drawLevelMeter (g, w, h, c.level); });

        // slot = (146 - 6) / 7 = 20, so the seven blocks are sampled along row 10 at x = 13, 33, …
        // 133, 3 px in from each side.
        const auto slot = (float) (w - 6) / 7.0f;
        int lit = 0;

        for (int i = 0; i < 7; ++i)
        {
            const auto p = image.getPixelAt ((int) (3.0f + ((float) i + 0.5f) * slot), h / 2);

            // Worked: 0.9 × 7 = 6.3 gives 6 lit; 1.0 gives 7, but the seventh block is red, so 6
            // count as green. Unlit blocks show black under green at alpha 0x66.
            if (near (p, green))
                ++lit;
            else if (i == 6 && c.red)
                EXPECT_TRUE (near (p, juce::Colour (KWColours::red)));
            else
                EXPECT_TRUE (near (p, black.overlaidWith (green.withAlpha ((juce::uint8) 0x66)))) << i;
        }

        EXPECT_EQ (lit, c.lit);
        // Row 1 at mid-width lies on the frame, whose green channel must reach 0x70.
        EXPECT_GE (image.getPixelAt (w / 2, 1).getGreen(), 0x70) << "green frame";
    }
}

TEST (SettingsLooks, TickBoxIsADotOnlyWhenTicked)
{
    struct Case { bool ticked, enabled; int dotPixelsMin; juce::Colour dot; };

    for (const auto& c : { Case { false, true, 0, green }, Case { true, true, 20, green },
                           Case { true, false, 20, juce::Colour (KWColours::lightGrey) } })
    {
        SCOPED_TRACE (juce::String (c.ticked ? "ticked" : "not ticked") + (c.enabled ? "" : ", disabled"));
        KWSettingsPanelLAF laf;
        juce::Component row;
        const auto image = render (40, 40, black, [&] (juce::Graphics& g)
        {
            // The tick box sits at (4, 10), 16 × 16, on a 40 × 40 black image.
            laf.drawTickBox (g, row, 4.0f, 10.0f, 16.0f, 16.0f, c.ticked, c.enabled, false, false);
        });

        // Unticked, no pixel may differ from black by more than 8; ticked, more than 20 pixels
        // must be the dot colour, green when enabled and lightGrey when disabled.
        if (! c.ticked)
            EXPECT_EQ (countPixels (image, image.getBounds(), notBlack), 0);
        else
            EXPECT_GT (countColour (image, image.getBounds(), c.dot), c.dotPixelsMin);
    }
}

TEST (SettingsLooks, LabelsButtonsAndLists)
{
    KWSettingsPanelLAF laf;

    struct Case { const char* text; float share; };

    // The font share depends on the label's text: 0.45 × 40 = 18 px for two of them, 0.10 × 40 = 4
    // px for the MIDI inputs label.
    for (const auto& c : { Case { "Audio device type:", 0.45f }, Case { "MIDI inputs:", 0.10f }, Case { "Sample rate:", 0.45f } })
    {
        juce::Label label ({}, c.text);
        label.setSize (200, 40);
        EXPECT_NEAR (laf.getLabelFont (label).getHeight(), c.share * 40.0f, 0.01f) << c.text;
    }

    // Lists sit on the page with neither background nor outline.
    juce::ListBox list;
    // Attached only for findColour to see the look's list colours, then detached.
    list.setLookAndFeel (&laf);
    EXPECT_EQ (list.findColour (juce::ListBox::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (list.findColour (juce::ListBox::outlineColourId), juce::Colours::transparentBlack);
    list.setLookAndFeel (nullptr);

    // Buttons: a green outline, filled green while held down.
    juce::TextButton button;
    button.setSize (160, 40);
    // The button has no text, so the centre (80, 20) must stay black while (80, 2) lies on the
    // outline.
    const auto up = snapshot (button, laf, black);
    EXPECT_TRUE (near (up.getPixelAt (80, 20), black, 0));
    EXPECT_GT (up.getPixelAt (80, 2).getGreen(), 0x60);

    button.setState (juce::Button::buttonDown);
    const auto down = snapshot (button, laf, black);
    EXPECT_TRUE (near (down.getPixelAt (80, 20), green));
}
