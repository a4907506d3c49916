/*
 * Paints sliders through the custom look-and-feel classes and checks the resulting pixels, editor
 * fonts, editor text and repaint behaviour. setUpValueBox builds a bar slider that an editable
 * value label covers, the way the value boxes are set up. paintOnBlack renders a component,
 * children included, onto an opaque black image so that any drawn colour stands out. The value-box
 * tests cover the infinity look and the length-box look, and the track tests cover the panel
 * slider and the tempo slider.
 */
#include <gtest/gtest.h>

#include "KWBoxSliderLAF.h"
#include "KWInfinitySliderLAF.h"
#include "KWSliderControlLAF.h"
#include "KWTempoSliderLAF.h"
#include "LookTestSupport.h"

using namespace looktest;

namespace
{
    // The accent and panel colours the looks are expected to draw, and the black that the tests
    // paint onto.
    const juce::Colour green (KWColours::accent), dark (KWColours::panelBackground);
    const juce::Colour black (0xff000000);

    /** A bar slider set up as the value boxes are: its editable value label covers it. */
    void setUpValueBox (juce::Slider& s, int w, int h)
    {
        // The text box takes the whole w × h so the label covers the bar. The range of 0 to 999 in
        // steps of 1 holds every value the tests set.
        s.setSliderStyle (juce::Slider::LinearBarVertical);
        s.setTextBoxStyle (juce::Slider::TextBoxLeft, false, w, h);
        s.setTextBoxIsEditable (true);
        s.setRange (0.0, 999.0, 1.0);
        s.setSize (w, h);
    }

    // Returns the slider's first Label child, its value box, or null when there is none. Callers
    // check the result with ASSERT_NE.
    juce::Label* valueLabel (juce::Slider& s)
    {
        for (auto* child : s.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;

        return nullptr;
    }

    juce::Image paintOnBlack (juce::Component& c)
    {
        // The image is not cleared on creation (last argument false), so filling it with black
        // first gives every pixel a known starting colour.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), false);
        juce::Graphics g (image);
        g.fillAll (black);
        c.paintEntireComponent (g, true);
        return image;
    }
}

TEST (ValueBoxLooks, DensityStepShowsItsSymbol)
{
    // Each case gives a density value, whether it lies in the loop range (passed to the look as
    // bright) and whether anything beyond the dot is drawn.
    struct Case { int density; bool inRange; bool showsText; };

    // Value 1 draws only a dark dot. Values 2 to 4 draw a symbol, at full brightness in range and
    // at 40 % opacity out of range.
    for (const auto& c : { Case { 1, true, false }, Case { 2, true, true }, Case { 3, true, true },
                           Case { 4, true, true }, Case { 3, false, true }, Case { 1, false, false } })
    {
        SCOPED_TRACE (juce::String (c.density) + (c.inRange ? " in range" : " out of range"));
        KWInfinitySliderLAF laf;
        laf.compact = false;
        laf.symbolMode = true;
        laf.bright = c.inRange;
        juce::Slider step;
        setUpValueBox (step, 20, 40);
        step.setRange (1.0, 4.0, 1.0);
        step.setValue (c.density, juce::dontSendNotification);
        step.setLookAndFeel (&laf);
        const auto image = paintOnBlack (step);
        step.setLookAndFeel (nullptr);

        // The highest green channel anywhere in the image measures how brightly the symbol was
        // drawn on black.
        int brightest = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getGreen());

        if (! c.showsText)
        {
            // Density 1: only the small dark dot in the middle, no text.
            EXPECT_TRUE (near (image.getPixelAt (10, 20), juce::Colour (KWColours::darkBlueGrey), 4));
            // Below 0x20 means nothing but the dark dot was drawn.
            EXPECT_LT (brightest, 0x20);
        }
        else if (c.inRange)
        {
            // A symbol at full brightness pushes the green channel close to its maximum.
            EXPECT_GT (brightest, 0xf0);
        }
        else
        {
            // Outside the loop range the symbol is drawn at 40 % opacity.
            EXPECT_NEAR (brightest, 0x66, 4);
        }
    }
}

TEST (ValueBoxLooks, EditorFontFollowsTheBoxHeight)
{
    // Each case makes its own look, because the expected font depends on the look and on the box
    // height.
    struct Case { const char* name; std::function<std::unique_ptr<juce::LookAndFeel>()> make; int height; float font; };

    const Case cases[] = {
        { "infinity, compact", [] { return std::make_unique<KWInfinitySliderLAF>(); }, 40, 14.0f },
        { "infinity, not compact", []
          {
              auto laf = std::make_unique<KWInfinitySliderLAF>();
              laf->compact = false;
              return std::unique_ptr<juce::LookAndFeel> (std::move (laf));
          }, 50, 21.0f },
        { "length box", [] { return std::make_unique<KWBoxSliderLAF>(); }, 30, 12.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto laf = c.make();
        juce::Slider box;
        setUpValueBox (box, 80, c.height);
        box.setLookAndFeel (laf.get());
        // The only link between the box and the standalone editor below is this paint with the
        // same look. The font checked afterwards follows c.height: 40 px gives 14, 50 px gives 21
        // when not compact, and the 30 px length box gives 12.3.
        paintOnBlack (box);

        juce::TextEditor editor;
        editor.setSize (80, 20);
        juce::Image image (juce::Image::ARGB, 80, c.height, true);
        juce::Graphics g (image);
        // Filling the editor background is where the look restyles the editor, so its font and
        // justification are read straight afterwards.
        laf->fillTextEditorBackground (g, 80, 20, editor);

        EXPECT_NEAR (editor.getFont().getHeight(), c.font, 0.01f);
        EXPECT_EQ (editor.getJustificationType(), juce::Justification::centredTop);
        box.setLookAndFeel (nullptr);
    }
}

TEST (ValueBoxLooks, InfinityEditorKeepsOnlyTheLeadingInteger)
{
    struct Case { const char* typed; const char* kept; };

    // Traces: a leading minus is kept ("-12") but a plus is dropped ("+7" gives "7"). Text that
    // does not start with a number, a lone sign, two signs or a sign followed by a space all give
    // "0". Leading spaces are skipped. A value too large for int becomes 2147483647, the int
    // maximum.
    for (const auto& c : { Case { "7a", "7" }, Case { "a7", "0" }, Case { " -12x", "-12" }, Case { "", "0" }, Case { "42", "42" },
                           Case { "+7", "7" }, Case { " +12x", "12" }, Case { "+", "0" }, Case { "+-3", "0" }, Case { "- 3", "0" },
                           Case { "99999999999", "2147483647" } })
    {
        SCOPED_TRACE (c.typed);
        KWInfinitySliderLAF laf;
        juce::TextEditor editor;
        editor.setSize (60, 20);
        editor.setText (c.typed, false);
        juce::Image image (juce::Image::ARGB, 60, 20, true);
        juce::Graphics g (image);
        // Painting the editor background is what rewrites its text.
        laf.fillTextEditorBackground (g, 60, 20, editor);
        EXPECT_EQ (editor.getText(), juce::String (c.kept));
    }

    // The length box leaves the typed text alone.
    KWBoxSliderLAF box;
    juce::TextEditor editor;
    editor.setText ("7a", false);
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (image);
    box.fillTextEditorBackground (g, 60, 20, editor);
    EXPECT_EQ (editor.getText(), juce::String ("7a"));
}

TEST (ValueBoxLooks, EditedValueShowsInTheLooksColour)
{
    struct Case { const char* name; std::function<std::unique_ptr<juce::LookAndFeel>()> make; juce::Colour text; };

    const Case cases[] = {
        { "infinity", [] { return std::make_unique<KWInfinitySliderLAF>(); }, juce::Colour (KWColours::white) },
        { "length box", [] { return std::make_unique<KWBoxSliderLAF>(); }, green },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto laf = c.make();
        juce::Slider box;
        setUpValueBox (box, 90, 40);
        // 48 is the value the editor must already show when it opens.
        box.setValue (48, juce::dontSendNotification);
        box.setLookAndFeel (laf.get());
        paintOnBlack (box);

        auto* label = valueLabel (box);
        ASSERT_NE (label, nullptr);
        // Opening the editor loads the current value into it. Clearing the selection keeps a
        // highlight from drawing over the text colour.
        label->showEditor();
        ASSERT_NE (label->getCurrentTextEditor(), nullptr);
        label->getCurrentTextEditor()->setHighlightedRegion ({});

        // The value already in the editor when it opens, not only what is typed afterwards,
        // shows in the look's colour; the label's own (black) text colour never does.
        paintOnBlack (box);
        // The second paint is the one checked, after any restyling the first paint applied.
        const auto image = paintOnBlack (box);
        // More than ten pixels must lie within tolerance 10 of the look's text colour.
        EXPECT_GT (countColour (image, image.getBounds(), c.text, 10), 10);
        // The editor is closed before the look is detached.
        label->hideEditor (true);
        box.setLookAndFeel (nullptr);
    }
}

TEST (ValueBoxLooks, PaintingSettlesWithoutRepaintLoops)
{
    struct Case { const char* name; std::function<std::unique_ptr<juce::LookAndFeel>()> make; bool editing; };

    const Case cases[] = {
        { "infinity box",            [] { return std::make_unique<KWInfinitySliderLAF>(); }, false },
        { "infinity box, editing",   [] { return std::make_unique<KWInfinitySliderLAF>(); }, true },
        { "length box",              [] { return std::make_unique<KWBoxSliderLAF>(); },      false },
        { "length box, editing",     [] { return std::make_unique<KWBoxSliderLAF>(); },      true },
        { "panel slider",            [] { return std::make_unique<KWSliderControlLAF>(); },  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto laf = c.make();
        juce::Slider box;
        setUpValueBox (box, 90, 40);
        box.setValue (12, juce::dontSendNotification);
        box.setLookAndFeel (laf.get());
        RepaintCounter window (box);

        // The first paints may settle the label's place and the editor's style once.
        window.paintWatched();

        if (c.editing)
        {
            auto* label = valueLabel (box);
            ASSERT_NE (label, nullptr);
            label->showEditor();
            ASSERT_NE (label->getCurrentTextEditor(), nullptr);
        }

        // Two more paints after the editor opens give any one-off restyling time to settle.
        window.paintWatched();
        window.paintWatched();

        // The count is reset here, so only repaints triggered by the last two paints are counted.
        // A look that changes the label or editor on every paint would show up as a nonzero count.
        window.repaints = 0;
        window.paintWatched();
        window.paintWatched();
        EXPECT_EQ (window.repaints, 0);

        if (auto* label = valueLabel (box))
            label->hideEditor (true);

        box.setLookAndFeel (nullptr);
    }
}

TEST (TrackSliderLooks, PanelSliderLightsUpToTheValue)
{
    struct Case { double value; int litUpTo; };   // -1: no green at all

    // The green part of the row scales with the value across the 200 px width: 0.5 lights about
    // 100 px, 1.0 about 200 px, and 0 lights none.
    for (const auto& c : { Case { 0.0, -1 }, Case { 0.5, 100 }, Case { 1.0, 200 } })
    {
        SCOPED_TRACE (c.value);
        KWSliderControlLAF laf;
        juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0, 0.001);
        slider.setValue (c.value, juce::dontSendNotification);
        slider.setSize (200, 40);
        const auto image = snapshot (slider, laf, black);

        // The track is 10 px thick (0.25 H), centred; at the maximum the green reaches one
        // pixel past the end, so the rounded end is green too.
        const auto row = countColour (image, { 0, 20, 200, 1 }, green);

        if (c.litUpTo < 0)
            EXPECT_EQ (countColour (image, image.getBounds(), green), 0);
        else
            EXPECT_NEAR (row, c.litUpTo, 2);

        EXPECT_TRUE (near (image.getPixelAt (100, 10), black, 0)) << "nothing above the track";
    }
}

TEST (TrackSliderLooks, TempoSliderSplitsItsTrackAtTheValue)
{
    KWTempoSliderLAF laf;
    juce::Slider tempo (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    tempo.setRange (0.0, 100.0, 1.0);
    tempo.setValue (50.0, juce::dontSendNotification);
    tempo.setSize (200, 40);
    // A thumb radius of zero lets the track span the full width, so value 50 of 100 splits it at x
    // 100.
    EXPECT_EQ (laf.getSliderThumbRadius (tempo), 0);

    tempo.setLookAndFeel (&laf);
    // Calling resized after setting the look lets the slider lay itself out again with that look's
    // thumb radius.
    tempo.resized();
    const auto image = paintOnBlack (tempo);
    tempo.setLookAndFeel (nullptr);

    // The track runs from 0.44 H to 0.56 H: green up to the middle, dark after it.
    EXPECT_TRUE (near (image.getPixelAt (50, 20), green));
    // x 98 and x 102 sit two pixels either side of the split, so a boundary that is off by a few
    // pixels fails.
    EXPECT_TRUE (near (image.getPixelAt (98, 20), green));
    EXPECT_TRUE (near (image.getPixelAt (102, 20), dark));
    EXPECT_TRUE (near (image.getPixelAt (150, 20), dark));
    // y 10 lies above the top of the track at 0.44 × 40 = 17.6 px, so it stays black.
    EXPECT_TRUE (near (image.getPixelAt (100, 10), black, 0));
    EXPECT_TRUE (near (image.getPixelAt (0, 17), black, 8)) << "rounded track ends";
}
