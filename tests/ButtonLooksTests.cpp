/*
 * Checks, by reading pixels, how each KW button look paints a juce::TextButton or
 * juce::DrawableButton in its states. Each test builds a fresh look and button and sets the toggle
 * and down state, mostly through setState. It then renders with snapshot on a known stage colour
 * and counts or samples pixels of the accent green, secondary grey and panel dark colours fixed
 * once at the top. Table-driven tests wrap each row in SCOPED_TRACE so that a failing expectation
 * names its case. Every region and sample point below is worked out from the size the test gives
 * the button.
 */
#include <gtest/gtest.h>

#include "KWButtonMonoButtonLAF.h"
#include "KWControlButtonLAF.h"
#include "KWDiceButtonLAF.h"
#include "KWHeaderButtonLAF.h"
#include "KWIncDecButtonsLAF.h"
#include "KWMidiSwitchButtonLAF.h"
#include "KWMoveSequenceButtonLAF.h"
#include "KWPageButtonLAF.h"
#include "KWPanelButtonLAF.h"
#include "KWSplitButtonLAF.h"
#include "KWTempoLabelLAF.h"
#include "LookTestSupport.h"

using namespace looktest;

namespace
{
    const juce::Colour green (KWColours::accent), grey (KWColours::secondary), dark (KWColours::panelBackground);
    const juce::Colour white (KWColours::white);

    /** Sets a button's on state and whether it is held down (or hovered). */
    void setState (juce::Button& b, bool on, juce::Button::ButtonState state)
    {
        // dontSendNotification keeps listeners and click handling out of it: only the state the
        // look paints from changes.
        b.setToggleState (on, juce::dontSendNotification);
        b.setState (state);
    }
}

TEST (TextButtonLooks, HeaderTextColourFollowsStateStyleAndText)
{
    // On a light stage, so that the dark and the grey text both show.
    const juce::Colour stage (0xfff0f0f0);

    // Each row pairs the look's pressedStyle flag, the text and the on and down states with the
    // one colour the text must show, e.g. LEARN held down turns green while MONO held down stays
    // dark.
    struct Case { const char* name; bool pressedStyle; const char* text; bool on, down; juce::Colour expected; };

    const Case cases[] = {
        { "idle",                                false, "LEARN",  false, false, dark },
        { "held down",                           false, "LEARN",  false, true,  green },
        { "on",                                  false, "LEARN",  true,  false, green },
        { "mode button held down stays dark",    false, "MONO",   false, true,  dark },
        { "mode button shows its on state",      false, "STEREO", true,  false, green },
        { "pressed style, on but not held",      true,  "LEARN",  true,  false, grey },
        { "pressed style, held down",            true,  "LEARN",  false, true,  green },
        { "pressed style ignores the mode text", true,  "MONO",   false, true,  green },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new look for each row, so a pressedStyle set for one case never carries into the next.
        KWHeaderButtonLAF laf;
        laf.pressedStyle = c.pressedStyle;
        juce::TextButton button;
        button.setButtonText (c.text);
        button.setSize (120, 40);
        setState (button, c.on, c.down ? juce::Button::buttonDown : juce::Button::buttonNormal);

        const auto image = snapshot (button, laf, stage);
        // The expected colour must cover more than 20 pixels, and the loop below demands zero
        // pixels of the other two palette colours, so the text uses exactly one of them.
        EXPECT_GT (countColour (image, image.getBounds(), c.expected), 20);

        for (auto other : { dark, green, grey })
            if (other != c.expected)
            {
                EXPECT_EQ (countColour (image, image.getBounds(), other), 0) << other.toDisplayString (true);
            }

        // No background at all: the stage shows around the text.
        EXPECT_TRUE (near (image.getPixelAt (2, 2), stage, 0));
    }
}

TEST (TextButtonLooks, ButtonFontsFollowTheButtonsOwnHeight)
{
    KWHeaderButtonLAF header;
    KWTempoLabelLAF tempo;
    KWButtonMonoButtonLAF mono;
    juce::TextButton button ("X");
    button.setSize (200, 45);

    // The 999 passed as the height plays no part: all three looks give 18 px for the 45 px tall
    // button, 0.4 of its own height.
    for (juce::LookAndFeel* laf : std::initializer_list<juce::LookAndFeel*> { &header, &tempo, &mono })
        EXPECT_FLOAT_EQ (laf->getTextButtonFont (button, 999).getHeight(), 18.0f);
}

TEST (TextButtonLooks, PanelButtonIsAnOutlineUntilPressed)
{
    KWPanelButtonLAF laf;
    juce::TextButton button;
    button.setButtonText ("SET");
    button.setSize (160, 40);
    const juce::Colour stage (0xff404040);

    setState (button, false, juce::Button::buttonNormal);
    auto up = snapshot (button, laf, stage);
    // 1.6 px thick, of which the inner 0.8 px shows on the top row.
    EXPECT_GT (up.getPixelAt (80, 0).getGreen(), 0xa0) << "green outline along the top";
    // Row 1 already shows the stage exactly, so the outline covers no more than the top row there.
    EXPECT_TRUE (near (up.getPixelAt (80, 1), stage, 0));
    EXPECT_TRUE (near (up.getPixelAt (30, 20), stage, 0)) << "hollow inside";
    EXPECT_GT (countColour (up, up.getBounds(), white, 8), 20) << "white text";
    EXPECT_TRUE (near (up.getPixelAt (0, 0), stage, 0)) << "pill corners";

    setState (button, false, juce::Button::buttonDown);
    auto down = snapshot (button, laf, stage);
    // Held down, the point (30, 20) that was hollow when up must be the accent green.
    EXPECT_TRUE (near (down.getPixelAt (30, 20), green)) << "filled green while pressed";
}

TEST (TextButtonLooks, SwitchKnobSitsLeftWhenOnAndRightWhenOff)
{
    KWMidiSwitchButtonLAF laf;
    juce::TextButton button;
    button.setSize (80, 36);
    const juce::Colour stage (0xff000000);
    // The 80 × 36 switch is cut into two 40 px halves for the counts.
    const juce::Rectangle<int> leftHalf (0, 0, 40, 36), rightHalf (40, 0, 40, 36);

    setState (button, true, juce::Button::buttonNormal);
    auto on = snapshot (button, laf, stage);
    EXPECT_GT (countColour (on, leftHalf, green), 50);
    EXPECT_EQ (countColour (on, rightHalf, green), 0);

    setState (button, false, juce::Button::buttonNormal);
    auto off = snapshot (button, laf, stage);
    EXPECT_EQ (countColour (off, off.getBounds(), green), 0);
    // 80 - 18 = 62 is half the 36 px height in from the right end, where the off knob's centre is
    // sampled; (18, 18) is the matching point at the left end.
    EXPECT_TRUE (near (off.getPixelAt (80 - 18, 18), grey)) << "grey knob at the right end";
    EXPECT_TRUE (near (off.getPixelAt (18, 18), stage, 0)) << "nothing at the left end";
}

TEST (TextButtonLooks, SplitButtonLightsTheActiveMode)
{
    const juce::Colour stage (0xff000000);

    for (const bool stereo : { false, true })
    {
        SCOPED_TRACE (stereo ? "stereo" : "mono");
        KWSplitButtonLAF laf;
        juce::TextButton button;
        button.setSize (200, 30);
        setState (button, stereo, juce::Button::buttonNormal);
        const auto image = snapshot (button, laf, stage);
        // Each word gets its own 100 px half of the 200 × 30 button.
        const juce::Rectangle<int> monoWord (0, 0, 100, 30), stereoWord (100, 0, 100, 30);

        EXPECT_GT (countColour (image, stereo ? stereoWord : monoWord, green), 10);
        EXPECT_EQ (countColour (image, stereo ? monoWord : stereoWord, green), 0);
        // The inactive word must show more than 10 grey pixels, so it stays visible while only the
        // active one is green.
        EXPECT_GT (countColour (image, stereo ? monoWord : stereoWord, grey), 10);
    }

    KWSplitButtonLAF link;
    // With link set, the green in the 30 × 30 button follows the toggle state alone: more than 10
    // pixels while on, none while off.
    link.link = true;
    juce::TextButton button;
    button.setSize (30, 30);

    setState (button, true, juce::Button::buttonNormal);
    EXPECT_GT (countColour (snapshot (button, link, stage), { 0, 0, 30, 30 }, green), 10);
    setState (button, false, juce::Button::buttonNormal);
    EXPECT_EQ (countColour (snapshot (button, link, stage), { 0, 0, 30, 30 }, green), 0);
}

TEST (TextButtonLooks, IncDecChevronPointsByName)
{
    struct Case { const char* name; bool pointsLeft; };

    // The two names containing dec expect a chevron pointing left; inc and the empty name expect
    // one pointing right, so an unnamed button is checked as the right-pointing case.
    for (const auto& c : { Case { "dec", true }, Case { "lengthdec", true }, Case { "inc", false }, Case { "", false } })
    {
        SCOPED_TRACE (c.name);
        KWIncDecButtonsLAF laf;
        juce::TextButton button;
        button.setName (c.name);
        button.setSize (60, 60);
        // Drawn held down on black; a pixel counts as lit when its green channel exceeds 0x40.
        setState (button, false, juce::Button::buttonDown);
        const auto image = snapshot (button, laf, juce::Colours::black);

        // The tip is at the centre; the arms reach 12 px towards the side it points away from.
        const auto lit = [] (juce::Colour p) { return p.getGreen() > 0x40; };
        // The strip from x = 28 to 31 around the tip belongs to neither count, so only the arms
        // decide which side is lit.
        const auto left = countPixels (image, { 0, 0, 28, 60 }, lit);
        const auto right = countPixels (image, { 32, 0, 28, 60 }, lit);
        EXPECT_GT (c.pointsLeft ? right : left, 10);
        EXPECT_EQ (c.pointsLeft ? left : right, 0);
    }
}

TEST (TextButtonLooks, DiceBrightensWhileHeldDown)
{
    KWDiceButtonLAF laf;
    juce::TextButton button;
    button.setSize (80, 60);
    const juce::Colour stage (0xff000000);

    setState (button, false, juce::Button::buttonNormal);
    const auto up = snapshot (button, laf, stage);
    setState (button, false, juce::Button::buttonDown);
    const auto down = snapshot (button, laf, stage);

    // A disc centred in the button: its centre is the mint gradient centre, the corners of
    // the button stay empty.
    EXPECT_TRUE (near (up.getPixelAt (40, 30), juce::Colour (KWColours::mint), 6)) << up.getPixelAt (40, 30).toDisplayString (true);
    EXPECT_TRUE (near (down.getPixelAt (40, 30), juce::Colour (KWColours::mint).brighter (0.5f), 6));
    // The red channel must also rise by more than 40, which checks the brightening by number and
    // not just by closeness.
    EXPECT_GT (down.getPixelAt (40, 30).getRed(), up.getPixelAt (40, 30).getRed() + 40);
    // (5, 30) lies left of the disc, so the stage must show there unchanged.
    EXPECT_TRUE (near (up.getPixelAt (5, 30), stage, 0));
}

TEST (ImageButtonLooks, ControlBoxFillAndOutlineFollowFlagsAndState)
{
    const juce::Colour stage (0xffffffff);

    // edge is sampled at (100, 1), just inside the top, and fill at the centre; the highlighted
    // edge is the white stage under grey at alpha 0x80.
    struct Case { const char* name; bool highlighted, outlineWhenOn, on; juce::Colour edge, fill; };

    const Case cases[] = {
        { "plain, on",                   false, false, true,  grey,  juce::Colour (KWColours::darkest) },
        { "outline when on, off",        false, true,  false, grey,  juce::Colour (KWColours::darkest) },
        { "outline when on, on",         false, true,  true,  green, juce::Colour (KWColours::darkest) },
        { "highlighted",                 true,  false, false, stage.overlaidWith (grey.withAlpha ((juce::uint8) 0x80)),
                                                              juce::Colour (KWColours::darkFill) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KWControlButtonLAF laf;
        laf.highlighted = c.highlighted;
        laf.outlineWhenOn = c.outlineWhenOn;
        juce::DrawableButton button ("b", juce::DrawableButton::ImageFitted);
        button.setSize (200, 100);
        button.setToggleState (c.on, juce::dontSendNotification);

        const auto image = snapshot (button, laf, stage);
        EXPECT_TRUE (near (image.getPixelAt (100, 1), c.edge)) << image.getPixelAt (100, 1).toDisplayString (true);
        EXPECT_TRUE (near (image.getPixelAt (100, 50), c.fill));
    }
}

TEST (ImageButtonLooks, MoveArrowSitsAtItsOwnEnd)
{
    for (const bool left : { true, false })
    {
        SCOPED_TRACE (left ? "left" : "right");
        // The constructor flag picks the end; held down, the green within 40 must fall only in
        // that end's 80 px half.
        KWMoveSequenceButtonLAF laf (left);
        juce::TextButton button;
        button.setSize (160, 40);
        setState (button, false, juce::Button::buttonDown);
        const auto image = snapshot (button, laf, juce::Colours::white);

        // The pressed arrow is green; the box itself has none.
        const auto inLeftHalf = countColour (image, { 0, 0, 80, 40 }, green, 40);
        const auto inRightHalf = countColour (image, { 80, 0, 80, 40 }, green, 40);
        EXPECT_GT (left ? inLeftHalf : inRightHalf, 5);
        EXPECT_EQ (left ? inRightHalf : inLeftHalf, 0);
    }
}

TEST (ImageButtonLooks, PageIndicatorLightsThePageDot)
{
    const juce::Colour stage (0xffffffff);
    // A dot is a pixel close to the secondary grey on the white stage.
    const auto isDot = [] (const juce::Image& image, int x, int y) { return near (image.getPixelAt (x, y), grey); };

    KWPageButtonLAF laf;
    laf.pageIndicator = true;
    juce::TextButton button;
    button.setSize (100, 40);

    // Two circles of 40 px; the dot fills the middle of the first when off, the second when on.
    setState (button, false, juce::Button::buttonNormal);
    auto off = snapshot (button, laf, stage);
    // x = 20 and x = 80 are the middles of the two 40 px circles at either end of the 100 px
    // button.
    EXPECT_TRUE (isDot (off, 20, 20));
    EXPECT_FALSE (isDot (off, 80, 20));

    setState (button, true, juce::Button::buttonNormal);
    auto on = snapshot (button, laf, stage);
    EXPECT_FALSE (isDot (on, 20, 20));
    EXPECT_TRUE (isDot (on, 80, 20));

    // No wider than high: the second circle has no width, so a lit second page shows no dot.
    button.setSize (40, 40);
    auto narrow = snapshot (button, laf, stage);
    // In the 20 × 20 square at the centre of the 40 × 40 button, no pixel may have a red channel
    // below 0xf0, so nothing darker than near-white is drawn there.
    EXPECT_EQ (countPixels (narrow, { 10, 10, 20, 20 }, [] (auto p) { return p.getRed() < 0xf0; }), 0);
}

TEST (ImageButtonLooks, PageArrowFrameDarkensWhilePressed)
{
    KWPageButtonLAF laf;
    juce::TextButton button;
    button.setSize (60, 60);
    const juce::Colour stage (0xffffffff);

    setState (button, false, juce::Button::buttonNormal);
    // (30, 0) is the middle of the top edge, on the frame: grey when up, midGrey while held down.
    EXPECT_TRUE (near (snapshot (button, laf, stage).getPixelAt (30, 0), grey));
    setState (button, false, juce::Button::buttonDown);
    EXPECT_TRUE (near (snapshot (button, laf, stage).getPixelAt (30, 0), juce::Colour (KWColours::midGrey)));
}
