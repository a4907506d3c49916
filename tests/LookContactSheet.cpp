#include <gtest/gtest.h>

#include "KWDefaultLAF.h"
#include "KWLookAndFeel.h"
#include "KWResources.h"

// Renders every drawable, named, on the panel background, plus the default look's controls,
// into one picture next to the test program (look-contact-sheet.png) for a person to look at.
// It checks only that the sheet was written; the eye does the rest.

namespace
{
    constexpr int sheetWidth = 1400;
    constexpr int margin = 20;

    void drawName (juce::Graphics& g, const juce::String& name, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (juce::Font (11.0f));
        g.drawFittedText (name, area, juce::Justification::centredTop, 1, 0.7f);
    }

    void drawHeading (juce::Graphics& g, const juce::String& text, int& y)
    {
        g.setColour (juce::Colour (KWColours::accent));
        g.setFont (getCustomFont (22.0f, 0.1f));
        g.drawText (text, margin, y, sheetWidth - 2 * margin, 30, juce::Justification::centredLeft);
        y += 40;
    }

    bool isWide (const juce::String& name)
    {
        return name.startsWith ("preset_") || name == "DotsPattern_svg" || name == "logo_svg"
            || name == "glassReflectionM_svg" || name == "KestrelwaveLogo_svg";
    }

    void paintComponentAt (juce::Graphics& g, juce::Component& c, int x, int y)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (x, y);
        c.paintEntireComponent (g, true);
    }

    int drawIcons (juce::Graphics& g, int y)
    {
        auto& resources = KWResources::getInstance();
        drawHeading (g, "ICONS", y);

        const int cellW = 112, cellH = 100;
        int column = 0;

        for (int i = 0; i < KWResources::getNumDrawables(); ++i)
        {
            const juce::String name (resources.getDrawableName (i));

            if (isWide (name))
                continue;

            const juce::Rectangle<int> cell (margin + column * cellW, y, cellW, cellH);
            const auto bounds = resources.getDrawable (i)->getDrawableBounds();
            const auto box = bounds.getWidth() > bounds.getHeight() ? juce::Rectangle<int> (0, 0, 80, 40)
                                                                   : juce::Rectangle<int> (0, 0, 52, 52);
            resources.getDrawable (i)->drawWithin (g, box.withCentre ({ cell.getCentreX(), y + 36 }).toFloat(),
                                                   juce::RectanglePlacement::centred, 1.0f);
            drawName (g, name, cell.withTrimmedTop (72).reduced (2, 0));

            if (++column == (sheetWidth - 2 * margin) / cellW)
            {
                column = 0;
                y += cellH;
            }
        }

        return y + (column > 0 ? cellH : 0);
    }

    int drawArtwork (juce::Graphics& g, int y)
    {
        auto& r = KWResources::getInstance();
        drawHeading (g, "ARTWORK", y);

        const juce::Rectangle<int> dots (margin, y, sheetWidth - 2 * margin, (sheetWidth - 2 * margin) * 231 / 2003);
        r.DotsPattern_svg->drawWithin (g, dots.toFloat(), juce::RectanglePlacement::fillDestination, 1.0f);
        drawName (g, "DotsPattern_svg", dots.withY (dots.getBottom() + 4).withHeight (16));
        y = dots.getBottom() + 30;

        const juce::Rectangle<int> logo (margin, y, 406, 98);
        r.logo_svg->drawWithin (g, logo.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        drawName (g, "logo_svg", logo.withY (logo.getBottom() + 4).withHeight (16));

        const juce::Rectangle<int> maker (logo.getRight() + 60, y, 200, 100);
        r.KestrelwaveLogo_svg->drawWithin (g, maker.toFloat(), juce::RectanglePlacement::centred, 1.0f);
        drawName (g, "KestrelwaveLogo_svg", maker.withY (maker.getBottom() + 4).withHeight (16));

        // The reflection is only ever seen over the editor at half opacity: show it that way,
        // over a stand-in of the sequencer area.
        const juce::Rectangle<int> glass (maker.getRight() + 60, y, 400, 300);
        g.setColour (juce::Colour (KWColours::darkest));
        g.fillRect (glass);
        r.glassReflectionM_svg->drawWithin (g, glass.toFloat(), juce::RectanglePlacement::stretchToFit, 0.5f);
        g.setColour (juce::Colour (KWColours::secondary));
        g.drawRect (glass);
        drawName (g, "glassReflectionM_svg (at 0.5 over a dark area)", glass.withY (glass.getBottom() + 4).withHeight (16));

        return glass.getBottom() + 30;
    }

    int drawFactoryPresets (juce::Graphics& g, int y)
    {
        auto& r = KWResources::getInstance();
        drawHeading (g, "FACTORY PRESETS", y);

        const int columns = 8, cellW = (sheetWidth - 2 * margin) / columns, cellH = 90;

        for (int i = 0; i < 40; ++i)
        {
            const juce::Rectangle<int> cell (margin + (i % columns) * cellW, y + (i / columns) * cellH, cellW, cellH);
            r.getFactoryPresetImage (i)->drawWithin (g, cell.withHeight (62).reduced (4, 0).toFloat(),
                                                     juce::RectanglePlacement::centred, 1.0f);
            drawName (g, juce::String::formatted ("preset_%02d_svg", i + 1), cell.withTrimmedTop (66));
        }

        return y + 5 * cellH + 10;
    }

    int drawDefaultLook (juce::Graphics& g, KWDefaultLAF& laf, int y)
    {
        drawHeading (g, "DEFAULT LOOK, DRAWBOX AND FONT", y);
        int x = margin;

        // A lighter stage, so that the dark parts of these controls show.
        g.setColour (juce::Colour (0xff2a2e33));
        g.fillRoundedRectangle (juce::Rectangle<int> (margin - 10, y - 10, sheetWidth - 2 * margin + 20, 84).toFloat(), 8.0f);

        juce::TextButton off ("SAVE"), on ("LOAD");
        on.setToggleState (true, juce::dontSendNotification);

        for (auto* b : { &off, &on })
        {
            b->setLookAndFeel (&laf);
            b->setBounds (0, 0, 140, 44);
            paintComponentAt (g, *b, x, y);
            drawName (g, b == &off ? "text button" : "text button, on", { x, y + 48, 140, 16 });
            x += 160;
        }

        juce::TextEditor editor;
        editor.setLookAndFeel (&laf);
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (KWColours::darkest));
        editor.setColour (juce::TextEditor::textColourId, juce::Colours::white);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (KWColours::secondary));
        editor.setFont (getCustomFont (18.0f, 0.1f));
        editor.setText ("My preset");
        editor.setBounds (0, 0, 220, 44);
        paintComponentAt (g, editor, x, y);
        drawName (g, "text editor", { x, y + 48, 220, 16 });
        x += 240;

        juce::TabbedButtonBar tabs (juce::TabbedButtonBar::TabsAtTop);
        tabs.setLookAndFeel (&laf);
        tabs.addTab ("AUDIO", juce::Colours::transparentBlack, -1);
        tabs.addTab ("MIDI", juce::Colours::transparentBlack, -1);
        tabs.addTab ("ABOUT", juce::Colours::transparentBlack, -1);
        tabs.setCurrentTabIndex (1, false);
        tabs.setBounds (0, 0, 380, 36);
        paintComponentAt (g, tabs, x, y + 4);
        drawName (g, "tab bar (MIDI in front)", { x, y + 48, 380, 16 });
        x += 400;

        double progressValues[] = { 0.0, 0.4, 1.0 };

        for (auto& value : progressValues)
        {
            juce::ProgressBar bar (value);
            bar.setLookAndFeel (&laf);
            bar.setPercentageDisplay (true);
            bar.setBounds (0, 0, 110, 16);
            paintComponentAt (g, bar, x, y + 14);
            drawName (g, "progress " + juce::String (value, 1), { x, y + 48, 110, 16 });
            x += 125;
            bar.setLookAndFeel (nullptr);
        }

        for (auto* c : std::initializer_list<juce::Component*> { &off, &on, &editor, &tabs })
            c->setLookAndFeel (nullptr);

        y += 90;
        x = margin;

        for (int variant = 0; variant < 4; ++variant)
        {
            const bool highlighted = (variant & 1) != 0, outlined = (variant & 2) != 0;
            const juce::Rectangle<int> box (x, y, 150, 40);

            {
                juce::Graphics::ScopedSaveState save (g);
                drawBox (g, box, highlighted, outlined);
                g.setColour (juce::Colour (outlined ? KWColours::accent : KWColours::white));
                g.setFont (getCustomFont (0.45f * 40.0f, 0.1f));
                g.drawText ("1/16", box, juce::Justification::centred);
            }

            drawName (g, juce::String ("drawBox") + (highlighted ? " highlighted" : "") + (outlined ? " outlined" : ""),
                      { x, y + 44, 150, 16 });
            x += 170;
        }

        {
            juce::DocumentWindow window ("Morvane - a window title", juce::Colour (KWColours::panelBackground),
                                         juce::DocumentWindow::allButtons, false);
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (x, y + 4);
            g.reduceClipRegion (0, 0, 420, 28);
            laf.drawDocumentWindowTitleBar (window, g, 420, 28, 0, 420, nullptr, true);
            drawName (g, "window title bar (inactive)", { 0, 40, 420, 16 });
        }

        y += 80;
        g.setColour (juce::Colours::white);
        g.setFont (getCustomFont (34.0f, 0.1f));
        g.drawText ("MORVANE 120.00 BPM  1/16  ABCDEFGHIJKLMNOPQRSTUVWXYZ", margin, y, sheetWidth - 2 * margin, 50,
                    juce::Justification::centredLeft);
        g.setFont (getCustomFont (16.0f, 0.1f));
        g.drawText ("Display font at 16 px: Quick presets, Factory presets, MIDI learn, Dry/Wet, Smooth, Density",
                    margin, y + 52, sheetWidth - 2 * margin, 24, juce::Justification::centredLeft);
        return y + 100;
    }
}

TEST (LookContactSheet, IsWrittenNextToTheTests)
{
    KWDefaultLAF laf;
    juce::Image sheet (juce::Image::ARGB, sheetWidth, 2200, true);
    int height = 0;

    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (KWColours::panelBackground));
        int y = margin;
        y = drawIcons (g, y);
        y = drawArtwork (g, y + 10);
        y = drawFactoryPresets (g, y);
        y = drawDefaultLook (g, laf, y);
        height = y + margin;
    }

    const auto cropped = sheet.getClippedImage ({ 0, 0, sheetWidth, juce::jmin (height, sheet.getHeight()) });
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile ("look-contact-sheet.png");
    file.deleteFile();

    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (cropped, out));
    }

    EXPECT_GT (file.getSize(), 0);
    std::cout << "Contact sheet: " << file.getFullPathName() << std::endl;
}
