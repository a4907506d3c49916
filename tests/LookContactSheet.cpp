/*
 * Draws the resource drawables and each custom look's controls into two tall ARGB images, crops
 * each image to the height used and writes it as a PNG beside the test executable. Every section
 * helper takes the y to start at and returns the y below what it drew, so the tests chain the
 * helpers top to bottom. Shelf places captioned cells left to right on coloured plates and wraps
 * at the right margin. putButtonStates and putComboStates take one component through several
 * states, then reset it and clear its look so it can be reused with another look. The second test
 * builds a processor so the sequencer widgets have a model to draw from.
 */
#include <gtest/gtest.h>

#include "KWBoxSliderLAF.h"
#include "KWButtonMonoButtonLAF.h"
#include "KWControlButtonLAF.h"
#include "KWDensityControlComponent.h"
#include "KWDensitySequencerComponent.h"
#include "KWDefaultLAF.h"
#include "KWDiceButtonLAF.h"
#include "KWDisintegrationComponent.h"
#include "KWHeaderButtonLAF.h"
#include "KWIncDecButtonsLAF.h"
#include "KWInfinitySliderLAF.h"
#include "KWListItemComboBoxLAF.h"
#include "KWLockAndResetStepsButtons.h"
#include "KWLookAndFeel.h"
#include "KWMidiSwitchButtonLAF.h"
#include "KWMoveSequenceButtonLAF.h"
#include "KWPageButtonLAF.h"
#include "KWPanelButtonLAF.h"
#include "KWProcessor.h"
#include "KWQuantizationComboLAF.h"
#include "KWRangeBar.h"
#include "KWResources.h"
#include "KWSequencerMarkers.h"
#include "KWSequencerSliders.h"
#include "KWSettingsPanelLAF.h"
#include "KWSliderBox.h"
#include "TestMessageLoop.h"
#include "KWSliderControlLAF.h"
#include "KWSplitButtonLAF.h"
#include "KWTempoLabelLAF.h"
#include "KWTempoSliderLAF.h"
#include "LookTestSupport.h"

// Renders every drawable, named, on the panel background, plus every look's controls in each
// state they draw differently (on the background they sit on in the editor), into one picture next to the test program (look-contact-sheet.png) for a person to look at.
// It checks only that the sheet was written; the eye does the rest.

namespace
{
    // This is the width of both images; sections lay out within the 1360 px left between the two
    // margins.
    constexpr int sheetWidth = 1400;
    constexpr int margin = 20;

    // Centres the caption at the top of its area on one line, squeezed to no less than 0.7 of its
    // natural width before it is cut short.
    void drawName (juce::Graphics& g, const juce::String& name, juce::Rectangle<int> area)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (juce::Font (11.0f));
        g.drawFittedText (name, area, juce::Justification::centredTop, 1, 0.7f);
    }

    // Draws the heading at y and moves the caller's y down 40 px: a 30 px text row plus 10 px of
    // space.
    void drawHeading (juce::Graphics& g, const juce::String& text, int& y)
    {
        g.setColour (juce::Colour (KWColours::accent));
        g.setFont (getCustomFont (22.0f, 0.1f));
        g.drawText (text, margin, y, sheetWidth - 2 * margin, 30, juce::Justification::centredLeft);
        y += 40;
    }

    // These drawables are bigger than an icon cell. drawIcons skips them, and the artwork and
    // factory-preset sections show them at their own sizes.
    bool isWide (const juce::String& name)
    {
        return name.startsWith ("preset_") || name == "DotsPattern_svg" || name == "logo_svg"
            || name == "glassReflectionM_svg" || name == "KestrelwaveLogo_svg";
    }

    // Paints the component with its top-left at (x, y), at full opacity whatever its alpha. The
    // saved state keeps the moved origin from reaching later drawing.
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

        // (1400 − 2·20) / 112 gives 12 columns per row. Each icon is centred 36 px below the row
        // top, with its name in the 28 px under it.
        const int cellW = 112, cellH = 100;
        int column = 0;

        for (int i = 0; i < KWResources::getNumDrawables(); ++i)
        {
            const juce::String name (resources.getDrawableName (i));

            if (isWide (name))
                continue;

            const juce::Rectangle<int> cell (margin + column * cellW, y, cellW, cellH);
            const auto bounds = resources.getDrawable (i)->getDrawableBounds();
            // Landscape drawables get an 80 × 40 box and the rest a 52 × 52 square, so wide icons
            // are not squeezed into a square.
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

        // A part-filled last row has not yet moved y down, so its height is added here. After a
        // full row, column is 0 and y already sits below that row.
        return y + (column > 0 ? cellH : 0);
    }

    int drawArtwork (juce::Graphics& g, int y)
    {
        auto& r = KWResources::getInstance();
        drawHeading (g, "ARTWORK", y);

        // The pattern fills the full inner width, with its height scaled by 231/2003: 1360 px wide
        // gives 156 px tall.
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

        // The 300 px glass panel is the tallest item in its row, so the next section starts 30 px
        // below it.
        return glass.getBottom() + 30;
    }

    int drawFactoryPresets (juce::Graphics& g, int y)
    {
        auto& r = KWResources::getInstance();
        drawHeading (g, "FACTORY PRESETS", y);

        // 1360 / 8 gives 170 px cells. The 40 presets fill exactly five rows, and that height is
        // what the section returns.
        const int columns = 8, cellW = (sheetWidth - 2 * margin) / columns, cellH = 90;

        for (int i = 0; i < 40; ++i)
        {
            const juce::Rectangle<int> cell (margin + (i % columns) * cellW, y + (i / columns) * cellH, cellW, cellH);
            r.getFactoryPresetImage (i)->drawWithin (g, cell.withHeight (62).reduced (4, 0).toFloat(),
                                                     juce::RectanglePlacement::centred, 1.0f);
            // Captions count from 1 with two digits, so image 0 is labelled preset_01_svg.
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
        // The stage starts 10 px above and to the left of the row and is 84 px tall. It covers the
        // 44 px controls and their captions at y + 48.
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
        // The second tab, MIDI, is made current without a notification, so it is drawn as the
        // front tab.
        tabs.setCurrentTabIndex (1, false);
        tabs.setBounds (0, 0, 380, 36);
        paintComponentAt (g, tabs, x, y + 4);
        drawName (g, "tab bar (MIDI in front)", { x, y + 48, 380, 16 });
        x += 400;

        // Bars at empty, part-filled and full, each showing its percentage.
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

        // Bit 0 of the variant sets highlighted and bit 1 sets outlined, so 0 to 3 cover plain,
        // highlighted, outlined and both.
        for (int variant = 0; variant < 4; ++variant)
        {
            const bool highlighted = (variant & 1) != 0, outlined = (variant & 2) != 0;
            const juce::Rectangle<int> box (x, y, 150, 40);

            {
                juce::Graphics::ScopedSaveState save (g);
                drawBox (g, box, highlighted, outlined);
                g.setColour (juce::Colour (outlined ? KWColours::accent : KWColours::white));
                // 0.45 of the 40 px box height gives an 18 px font.
                g.setFont (getCustomFont (0.45f * 40.0f, 0.1f));
                g.drawText ("1/16", box, juce::Justification::centred);
            }

            drawName (g, juce::String ("drawBox") + (highlighted ? " highlighted" : "") + (outlined ? " outlined" : ""),
                      { x, y + 44, 150, 16 });
            x += 170;
        }

        {
            // The window is built without being added to the desktop, so nothing appears on
            // screen. Only its title bar is drawn, by calling the look directly into a 420 × 28
            // clip.
            juce::DocumentWindow window ("Morvane - a window title", juce::Colour (KWColours::panelBackground),
                                         juce::DocumentWindow::allButtons, false);
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (x, y + 4);
            g.reduceClipRegion (0, 0, 420, 28);
            laf.drawDocumentWindowTitleBar (window, g, 420, 28, 0, 420, nullptr, true);
            drawName (g, "window title bar (inactive)", { 0, 40, 420, 16 });
        }

        // Font samples go below the row of boxes: one line at 34 px and one at 16 px. The section
        // ends 100 px further down.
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

namespace
{
    // Where the controls live in the editor, so that each is judged on its real background.
    const juce::Colour headerStage (KWColours::secondary);       // the top of the editor's gradient
    const juce::Colour plateStage (KWColours::darkest);          // the sequencer plate, overlays
    const juce::Colour panelStage (KWColours::panelBackground);  // the lower panels
    const juce::Colour settingsStage (0xff2a2e33);               // the middle of the settings pages' gradient

    /** Lays out captioned cells left to right, wrapping to a new line at the sheet's edge.
        Every cell sits on a small plate of the colour its control is seen on. */
    struct Shelf
    {
        juce::Graphics& g;
        // Top of the current line; it moves down only in newLine.
        int y;
        // Left edge of the next cell on the current line.
        int x = margin;
        // Height of the tallest cell on the line including its caption, or 0 while the line is
        // empty.
        int lineHeight = 0;

        // Moves down past the current line plus a 14 px gap. An empty line adds nothing, so two
        // calls in a row leave no blank line.
        void newLine()
        {
            if (lineHeight > 0)
                y += lineHeight + 14;

            x = margin;
            lineHeight = 0;
        }

        juce::Rectangle<int> place (int w, int h, const juce::String& caption, juce::Colour stage)
        {
            // A caption wider than its control widens the cell. A 110 px button with a 200 px
            // caption takes 208 px, with the control centred 49 px in.
            const auto captionWidth = juce::jmax (w, juce::Font (11.0f).getStringWidth (caption) + 8);

            // Wraps when the cell would pass the right margin.
            if (x + captionWidth > sheetWidth - margin)
                newLine();

            const juce::Rectangle<int> cell (x + (captionWidth - w) / 2, y, w, h);
            g.setColour (stage);
            // The plate reaches 6 px beyond the control on every side, so its edges show around
            // the control.
            g.fillRoundedRectangle (cell.expanded (6).toFloat(), 4.0f);
            drawName (g, caption, { x, y + h + 8, captionWidth, 14 });

            x += captionWidth + 22;
            // h + 24 covers the caption, which starts 8 px below the control and is 14 px tall.
            lineHeight = juce::jmax (lineHeight, h + 24);
            return cell;
        }

        void put (juce::Component& c, const juce::String& caption, juce::Colour stage)
        {
            // Uses the component's current size, so callers size it before putting it.
            const auto cell = place (c.getWidth(), c.getHeight(), caption, stage);
            paintComponentAt (g, c, cell.getX(), cell.getY());
        }

        int finish()
        {
            // Closes the last line and leaves 10 px before the next section.
            newLine();
            return y + 10;
        }
    };

    // The states a control can be shown in. onDown is toggled on and held down at the same time.
    enum class State { normal, over, down, on, onDown, disabled };

    const char* stateName (State s)
    {
        switch (s)
        {
            case State::normal:   return "normal";
            case State::over:     return "over";
            case State::down:     return "down";
            case State::on:       return "on";
            case State::onDown:   return "on, down";
            case State::disabled: return "disabled";
        }

        // Reached only for a value outside the enum.
        return "";
    }

    // Maps a State onto three separate button settings. Disabled turns off only the enabled flag;
    // on and onDown set the toggle; over shows hover; down and onDown show pressed. For example,
    // onDown gives enabled, toggled on and buttonDown.
    void setButtonState (juce::Button& b, State s)
    {
        b.setEnabled (s != State::disabled);
        b.setToggleState (s == State::on || s == State::onDown, juce::dontSendNotification);
        b.setState (s == State::over ? juce::Button::buttonOver
                  : (s == State::down || s == State::onDown) ? juce::Button::buttonDown
                                                              : juce::Button::buttonNormal);
    }

    /** Paints one button with a look in every state. */
    void putButtonStates (Shelf& shelf, juce::Button& b, juce::LookAndFeel& laf, const juce::String& name,
                          juce::Colour stage,
                          std::vector<State> states = { State::normal, State::over, State::down,
                                                        State::on, State::onDown, State::disabled })
    {
        b.setLookAndFeel (&laf);

        for (auto s : states)
        {
            setButtonState (b, s);
            shelf.put (b, name + ", " + stateName (s), stage);
        }

        // Going back to normal and clearing the look lets the same button go through another look
        // next, as the direction button does with three looks.
        setButtonState (b, State::normal);
        b.setLookAndFeel (nullptr);
    }

    int drawButtonLooks (juce::Graphics& g, int y)
    {
        drawHeading (g, "TEXT BUTTONS AND SWITCHES", y);
        Shelf shelf { g, y };

        KWPanelButtonLAF panelLaf;
        juce::TextButton set ("SET");
        set.setButtonText ("SET");
        set.setSize (110, 36);
        // The panel look is shown without the toggled states.
        putButtonStates (shelf, set, panelLaf, "KWPanelButtonLAF", plateStage,
                         { State::normal, State::over, State::down, State::disabled });

        // pressedLaf differs from headerLaf only by its pressedStyle flag. The plain header look
        // also draws the MONO button below.
        KWHeaderButtonLAF headerLaf, pressedLaf;
        pressedLaf.pressedStyle = true;
        juce::TextButton learn ("learn");
        learn.setButtonText ("MIDI LEARN");
        learn.setSize (130, 32);
        putButtonStates (shelf, learn, headerLaf, "KWHeaderButtonLAF", headerStage);

        juce::TextButton mono ("mono");
        mono.setButtonText ("MONO");
        mono.setSize (90, 32);
        putButtonStates (shelf, mono, headerLaf, "KWHeaderButtonLAF MONO", headerStage,
                         { State::normal, State::down, State::on });

        juce::TextButton cc ("cc");
        cc.setButtonText ("LEARN CC");
        cc.setSize (110, 32);
        putButtonStates (shelf, cc, pressedLaf, "KWHeaderButtonLAF pressed style", plateStage,
                         { State::normal, State::down, State::on });

        KWTempoLabelLAF tempoLaf;
        juce::TextButton tempo ("tempo");
        tempo.setButtonText ("120");
        tempo.setSize (70, 30);
        putButtonStates (shelf, tempo, tempoLaf, "KWTempoLabelLAF", headerStage,
                         { State::normal, State::over, State::down });

        // The same look type twice, the second with its link flag set, shown on a 30 px button
        // beside the 150 px one.
        KWSplitButtonLAF splitLaf, linkLaf;
        linkLaf.link = true;
        juce::TextButton split, link;
        split.setSize (150, 26);
        link.setSize (30, 26);
        putButtonStates (shelf, split, splitLaf, "KWSplitButtonLAF", plateStage, { State::normal, State::on });
        putButtonStates (shelf, link, linkLaf, "link", plateStage, { State::normal, State::on });

        KWButtonMonoButtonLAF monoLaf;
        juce::TextButton inputMode;
        inputMode.setSize (120, 34);
        putButtonStates (shelf, inputMode, monoLaf, "KWButtonMonoButtonLAF", settingsStage,
                         { State::normal, State::on, State::down });

        KWMidiSwitchButtonLAF switchLaf;
        juce::TextButton midiSwitch;
        midiSwitch.setSize (64, 30);
        putButtonStates (shelf, midiSwitch, switchLaf, "KWMidiSwitchButtonLAF", plateStage,
                         { State::normal, State::on, State::down });

        KWDiceButtonLAF diceLaf;
        juce::TextButton dice;
        dice.setSize (70, 70);
        putButtonStates (shelf, dice, diceLaf, "KWDiceButtonLAF", panelStage,
                         { State::normal, State::over, State::down });

        KWIncDecButtonsLAF incDecLaf;
        // The two buttons share a look and a size and differ only in their component names.
        juce::TextButton dec, inc;
        dec.setName ("dec");
        inc.setName ("inc");
        dec.setSize (28, 34);
        inc.setSize (28, 34);
        putButtonStates (shelf, dec, incDecLaf, "dec", plateStage, { State::normal, State::down });
        putButtonStates (shelf, inc, incDecLaf, "inc", plateStage, { State::normal, State::down });

        return shelf.finish();
    }

    int drawImageButtonLooks (juce::Graphics& g, int y)
    {
        drawHeading (g, "IMAGE BUTTONS", y);
        Shelf shelf { g, y };
        auto& r = KWResources::getInstance();

        // Three copies of one look type: plain, with highlighted set, and with outlineWhenOn set.
        KWControlButtonLAF plainLaf, highlightedLaf, outlineLaf;
        highlightedLaf.highlighted = true;
        outlineLaf.outlineWhenOn = true;

        juce::DrawableButton direction ("direction", juce::DrawableButton::ImageFitted);
        // The fifth image is the one shown when toggled on. The transparent on-background keeps
        // the button's own fill behind the image invisible in that state.
        direction.setImages (r.forward_Arrow_off_svg.get(), nullptr, nullptr, nullptr, r.forward_Arrow_on_svg.get());
        direction.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        direction.setSize (76, 40);
        putButtonStates (shelf, direction, plainLaf, "KWControlButtonLAF", plateStage, { State::normal, State::on });
        putButtonStates (shelf, direction, highlightedLaf, "highlighted", panelStage, { State::normal, State::on });
        putButtonStates (shelf, direction, outlineLaf, "outline when on", plateStage, { State::normal, State::on });

        KWHeaderButtonLAF headerLaf;
        juce::DrawableButton settings ("settings", juce::DrawableButton::ImageFitted);
        // Only a normal and a down image are given, so this button is shown in those two states.
        settings.setImages (r.settings_svg.get(), nullptr, r.settingsdown_svg.get());
        settings.setSize (40, 40);
        putButtonStates (shelf, settings, headerLaf, "KWHeaderButtonLAF images only", plateStage,
                         { State::normal, State::down });

        // Constructed with true for the left-hand button and false for the right, as the captions
        // name them.
        KWMoveSequenceButtonLAF leftLaf (true), rightLaf (false);
        juce::TextButton moveLeft, moveRight;
        moveLeft.setSize (96, 32);
        moveRight.setSize (96, 32);
        putButtonStates (shelf, moveLeft, leftLaf, "KWMoveSequenceButtonLAF left", plateStage, { State::normal, State::down });
        putButtonStates (shelf, moveRight, rightLaf, "right", plateStage, { State::normal, State::down });

        // One look type with three flag settings. The indicator look is shown at two widths, 60
        // and 34 px.
        KWPageButtonLAF leftPage, rightPage, indicator;
        rightPage.rightArrow = true;
        indicator.pageIndicator = true;
        juce::TextButton previous, next, page, squarePage;
        previous.setSize (56, 56);
        next.setSize (56, 56);
        page.setSize (60, 26);
        squarePage.setSize (34, 26);
        putButtonStates (shelf, previous, leftPage, "KWPageButtonLAF", plateStage, { State::normal, State::down });
        putButtonStates (shelf, next, rightPage, "right arrow", plateStage, { State::normal, State::down });
        putButtonStates (shelf, page, indicator, "page indicator", plateStage, { State::normal, State::on });
        putButtonStates (shelf, squarePage, indicator, "narrow indicator", plateStage, { State::normal, State::on });

        return shelf.finish();
    }

    /** A bar slider set up the way the value boxes are: its value label covers it. */
    void setUpValueBox (juce::Slider& s, double minimum, double maximum, int w, int h)
    {
        // A vertical bar with its text box on the left at the full w × h, so the value label
        // covers the bar. A step of 1 keeps values whole.
        s.setSliderStyle (juce::Slider::LinearBarVertical);
        s.setTextBoxStyle (juce::Slider::TextBoxLeft, false, w, h);
        s.setRange (minimum, maximum, 1.0);
        s.setSize (w, h);
    }

    /** Draws a combo box's menu with the box's look, laid out as the framework lays out the
        menu of a box: items of the box's height, at least as wide as the box. */
    void drawMenu (juce::Graphics& g, juce::LookAndFeel& laf, juce::Rectangle<int> under, const juce::ComboBox& box,
                   int highlighted, const juce::String& sectionHeader = {})
    {
        // Items take the box's height. The menu is at least as wide as the box and widens to the
        // widest item's ideal width.
        const auto itemHeight = box.getHeight();
        auto width = box.getWidth();

        for (int i = 0; i < box.getNumItems(); ++i)
        {
            int w = 0, h = 0;
            laf.getIdealPopupMenuItemSize (box.getItemText (i), false, itemHeight, w, h);
            width = juce::jmax (width, w);
        }

        const auto headerRows = sectionHeader.isNotEmpty() ? 1 : 0;
        const auto border = 2;
        // Two border pixels top and bottom: 12 items at 34 px make a 412 px menu.
        const juce::Rectangle<int> menu (under.getX(), under.getBottom(), width,
                                         (box.getNumItems() + headerRows) * itemHeight + 2 * border);

        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (menu.getPosition());
        g.reduceClipRegion (0, 0, menu.getWidth(), menu.getHeight());
        laf.drawPopupMenuBackground (g, menu.getWidth(), menu.getHeight());

        int y = border;

        if (headerRows > 0)
        {
            laf.drawPopupMenuSectionHeader (g, { 0, y, width, itemHeight }, sectionHeader);
            y += itemHeight;
        }

        // Only the item at the given index is highlighted, and only the one whose id is selected
        // is ticked. Every item is active, and none is a separator or has a submenu.
        for (int i = 0; i < box.getNumItems(); ++i, y += itemHeight)
            laf.drawPopupMenuItem (g, { 0, y, width, itemHeight }, false, true, i == highlighted,
                                   box.getItemId (i) == box.getSelectedId(), false, box.getItemText (i), {},
                                   nullptr, nullptr);
    }

    /** Puts a combo box closed, then open with its menu below it. */
    void putComboStates (Shelf& shelf, juce::ComboBox& box, juce::LookAndFeel& laf, const juce::String& name,
                         juce::Colour stage, int highlighted, const juce::String& sectionHeader = {})
    {
        box.setLookAndFeel (&laf);
        shelf.put (box, name + ", closed", stage);

        looktest::openCombo (box);
        // One tall cell: the open box with its menu below it, the caption under the menu.
        const auto menuHeight = (box.getNumItems() + (sectionHeader.isNotEmpty() ? 1 : 0)) * box.getHeight() + 4;
        const auto cell = shelf.place (box.getWidth(), box.getHeight() + menuHeight, name + ", open", stage);
        paintComponentAt (shelf.g, box, cell.getX(), cell.getY());
        // The menu is anchored to the box's own area in the cell, so it starts at the box's bottom
        // edge.
        drawMenu (shelf.g, laf, cell.withHeight (box.getHeight()), box, highlighted, sectionHeader);
        box.hidePopup();

        // The disabled cell comes last. The box is then re-enabled and its look cleared so it can
        // be reused.
        box.setEnabled (false);
        shelf.put (box, name + ", disabled", stage);
        box.setEnabled (true);
        box.setLookAndFeel (nullptr);
    }

    int drawComboLooks (juce::Graphics& g, int y)
    {
        drawHeading (g, "COMBO BOXES, MENUS AND SETTINGS", y);
        Shelf shelf { g, y };

        KWQuantizationComboLAF quantizationLaf;
        juce::ComboBox quantization;
        quantization.addItemList ({ "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64",
                                    "1/2T", "1/4T", "1/8T", "1/16T", "1/32T" }, 1);
        // Ids start at 1, so id 5 is "1/16"; the open menu highlights index 2, which is "1/4".
        quantization.setSelectedId (5, juce::dontSendNotification);
        quantization.setSize (130, 34);
        putComboStates (shelf, quantization, quantizationLaf, "KWQuantizationComboLAF", plateStage, 2);

        KWListItemComboBoxLAF plainLaf, darkLaf, outlineLaf;
        darkLaf.darkFill = true;
        outlineLaf.outlineOnly = true;

        juce::ComboBox slot;
        for (int i = 1; i <= 8; ++i)
            slot.addItem (juce::String (i), i);
        // Ids equal the shown numbers: 3 is selected and index 5, "6", is highlighted.
        slot.setSelectedId (3, juce::dontSendNotification);
        slot.setSize (44, 22);
        putComboStates (shelf, slot, plainLaf, "KWListItemComboBoxLAF", plateStage, 5);

        juce::ComboBox channel;
        for (int i = 1; i <= 6; ++i)
            channel.addItem (juce::String (i), i);
        channel.setSelectedId (1, juce::dontSendNotification);
        channel.setSize (44, 22);
        putComboStates (shelf, channel, darkLaf, "dark fill", settingsStage, 3);

        juce::ComboBox cc;
        cc.addItemList ({ "ALL", "1", "2", "3", "4" }, 1);
        cc.setSelectedId (1, juce::dontSendNotification);
        cc.setSize (70, 30);
        putComboStates (shelf, cc, outlineLaf, "outline only", plateStage, 2);

        KWSettingsPanelLAF settingsLaf;
        juce::ComboBox device;
        device.addItemList ({ "ALSA", "JACK" }, 1);
        device.setSelectedId (1, juce::dontSendNotification);
        device.setSize (300, 28);
        // Of the boxes on this sheet, only this settings box has its menu drawn with a section
        // header row.
        putComboStates (shelf, device, settingsLaf, "KWSettingsPanelLAF", settingsStage, 1, "AUDIO DEVICE TYPE");

        shelf.newLine();

        juce::TextButton clear ("clear");
        clear.setButtonText ("CLEAR ALL");
        clear.setSize (130, 32);
        putButtonStates (shelf, clear, settingsLaf, "KWSettingsPanelLAF", settingsStage,
                         { State::normal, State::over, State::down, State::disabled });

        shelf.newLine();

        // Tick boxes as the MIDI input list draws them: a square of 0.75 of the row height
        // ending at x = the row height, then the device name.
        for (const auto& [ticked, enabled, caption] : { std::tuple<bool, bool, const char*> { true, true, "tick box, ticked" },
                                                        { false, true, "tick box, not ticked" },
                                                        { true, false, "tick box, ticked, disabled" } })
        {
            juce::Component row;
            row.setSize (220, 22);
            const auto cell = shelf.place (row.getWidth(), row.getHeight(), caption, settingsStage);
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (cell.getPosition());
            // For a 22 px row this is a 16.5 px square at x 5.5, y 2.75; the device name starts at
            // x 27.
            const auto tick = 0.75f * 22.0f;
            settingsLaf.drawTickBox (g, row, 22.0f - tick, (22.0f - tick) / 2.0f, tick, tick, ticked, enabled, false, false);
            g.setColour (juce::Colours::white.withAlpha (enabled ? 1.0f : 0.6f));
            g.setFont (juce::Font (0.6f * 22.0f));
            g.drawText ("Midi Through Port-0", 27, 0, 190, 22, juce::Justification::centredLeft, true);
        }

        shelf.newLine();

        // At the sizes the device selector gives them: the type label beside its box, the
        // MIDI label as tall as the input list it stands beside.
        struct LabelCase { const char* text; int w, h; };

        for (const auto& c : { LabelCase { "Audio device type:", 200, 24 }, LabelCase { "MIDI inputs:", 200, 180 } })
        {
            juce::Label label ({}, c.text);
            label.setLookAndFeel (&settingsLaf);
            label.setColour (juce::Label::textColourId, juce::Colours::white);
            label.setJustificationType (juce::Justification::centredLeft);
            label.setSize (c.w, c.h);
            shelf.put (label, juce::String ("label \"") + c.text + "\"", settingsStage);
            label.setLookAndFeel (nullptr);
        }

        // Meters at empty, low, half and full level, each clipped to its own cell.
        for (const float level : { 0.0f, 0.3f, 0.5f, 1.0f })
        {
            const auto cell = shelf.place (140, 18, "level meter " + juce::String (level, 1), settingsStage);
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (cell.getPosition());
            g.reduceClipRegion (0, 0, cell.getWidth(), cell.getHeight());
            settingsLaf.drawLevelMeter (g, cell.getWidth(), cell.getHeight(), level);
        }

        return shelf.finish();
    }

    int drawSliderLooks (juce::Graphics& g, int y)
    {
        drawHeading (g, "SLIDERS AND VALUE BOXES", y);
        Shelf shelf { g, y };

        // Density steps: the symbols 1..4, inside and outside the loop range.
        for (const bool inRange : { true, false })
        {
            // A fresh look for each pass, bright only for the in-range row. Each pass shows all
            // four densities.
            KWInfinitySliderLAF stepLaf;
            stepLaf.compact = false;
            stepLaf.symbolMode = true;
            stepLaf.bright = inRange;
            juce::Slider step;
            setUpValueBox (step, 1.0, 4.0, 16, 34);
            step.setLookAndFeel (&stepLaf);

            for (int density = 1; density <= 4; ++density)
            {
                step.setValue (density, juce::dontSendNotification);
                shelf.put (step, juce::String (density) + (inRange ? "" : " out"), plateStage);
            }

            step.setLookAndFeel (nullptr);
        }

        struct ValueBox { const char* name; bool compact; int value; juce::Colour stage; };

        for (const auto& v : { ValueBox { "KWInfinitySliderLAF compact", true, 12, panelStage },
                               ValueBox { "not compact", false, 64, plateStage } })
        {
            KWInfinitySliderLAF laf;
            laf.compact = v.compact;
            juce::Slider box;
            setUpValueBox (box, 0.0, 99.0, 64, 34);
            // The label is made editable so that showEditor below can open it.
            box.setTextBoxIsEditable (true);
            box.setLookAndFeel (&laf);
            box.setValue (v.value, juce::dontSendNotification);
            shelf.put (box, v.name, v.stage);

            // The same box while its value is typed in.
            paintComponentAt (g, box, -1000, -1000);   // stores the bounds its editor is placed from

            // The slider's first child is taken as its value label. If it is not a Label, the
            // editing cell is left out.
            if (auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0)))
            {
                label->showEditor();
                shelf.put (box, juce::String (v.name) + ", editing", v.stage);
                // true discards what the editor holds, so the value stays the same for the next
                // use.
                label->hideEditor (true);
            }

            box.setLookAndFeel (nullptr);
        }

        {
            KWBoxSliderLAF laf;
            juce::Slider length;
            // The same value-box setup over 2..64, shown at 16 and then while being edited.
            setUpValueBox (length, 2.0, 64.0, 70, 34);
            length.setTextBoxIsEditable (true);
            length.setLookAndFeel (&laf);
            length.setValue (16, juce::dontSendNotification);
            shelf.put (length, "KWBoxSliderLAF", plateStage);
            paintComponentAt (g, length, -1000, -1000);

            if (auto* label = dynamic_cast<juce::Label*> (length.getChildComponent (0)))
            {
                label->showEditor();
                shelf.put (length, "KWBoxSliderLAF, editing", plateStage);
                label->hideEditor (true);
            }

            length.setLookAndFeel (nullptr);
        }

        shelf.newLine();

        {
            KWSliderControlLAF laf;
            juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
            slider.setRange (0.0, 1.0, 0.001);
            slider.setSize (200, 28);
            slider.setLookAndFeel (&laf);

            // Empty, part and full positions.
            for (const double value : { 0.0, 0.3, 1.0 })
            {
                slider.setValue (value, juce::dontSendNotification);
                shelf.put (slider, "KWSliderControlLAF " + juce::String (value, 1), plateStage);
            }

            slider.setLookAndFeel (nullptr);
        }

        {
            KWTempoSliderLAF laf;
            juce::Slider tempo (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            tempo.setRange (10.0, 900.0, 1.0);
            tempo.setSize (150, 30);
            tempo.setLookAndFeel (&laf);

            // The two ends of the 10..900 range and its midpoint, 455.
            for (const double bpm : { 10.0, 120.0, 455.0, 900.0 })
            {
                tempo.setValue (bpm, juce::dontSendNotification);
                shelf.put (tempo, "KWTempoSliderLAF " + juce::String ((int) bpm), headerStage);
            }

            tempo.setLookAndFeel (nullptr);
        }

        return shelf.finish();
    }
}

TEST (LookContactSheet, IsWrittenNextToTheTests)
{
    KWDefaultLAF laf;
    // 6000 px leaves room for every section; the image is cropped afterwards to the height
    // actually used.
    juce::Image sheet (juce::Image::ARGB, sheetWidth, 6000, true);
    int height = 0;

    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (KWColours::panelBackground));
        int y = margin;
        y = drawIcons (g, y);
        // 10 extra px between the icon grid and the artwork heading.
        y = drawArtwork (g, y + 10);
        y = drawFactoryPresets (g, y);
        y = drawDefaultLook (g, laf, y);
        y = drawButtonLooks (g, y);
        y = drawImageButtonLooks (g, y);
        y = drawSliderLooks (g, y);
        y = drawComboLooks (g, y);
        height = y + margin;
    }

    // Anything drawn below 6000 px is cut off; the image does not grow.
    const auto cropped = sheet.getClippedImage ({ 0, 0, sheetWidth, juce::jmin (height, sheet.getHeight()) });
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile ("look-contact-sheet.png");
    // Deleting the old sheet first means the size check below cannot pass on a file left by an
    // earlier run.
    file.deleteFile();

    {
        // The stream closes at the end of this scope, so its buffered bytes are in the file before
        // its size is read.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (cropped, out));
    }

    EXPECT_GT (file.getSize(), 0);
    std::cout << "Contact sheet: " << file.getFullPathName() << std::endl;
}

namespace
{
    /** The widgets of the sequencer panel beside the step grid, on the plate they sit on, at the
        sizes they take in a 1024 × 768 editor; above them a grid, its density lane, the beat
        markers and the range bar stacked as in the panel, to judge how they line up. */
    int drawSequencerWidgets (juce::Graphics& g, KWProcessor& processor, int y)
    {
        auto& manager = processor.manager;
        auto& first = processor.firstSequencer;
        drawHeading (g, "SEQUENCER WIDGETS", y);
        Shelf shelf { g, y };

        // Two layouts: 32 steps of sixteenths and 24 steps of eighth triplets.
        for (const auto& setting : { std::make_pair (32, KWNoteLength::sixteenth), std::make_pair (24, KWNoteLength::eighthTriplet) })
        {
            first.setSequencerLength (setting.first);
            first.setQuantization (setting.second);

            // Every step is filled, including those beyond the chosen length.
            for (int i = 0; i < KWSequencer::numSteps; ++i)
            {
                // Densities vary but repeat in 1..4: steps 0 to 3 get 1, 3, 1, 4. Values step by
                // 0.37 modulo 1, so step 1 is 0.37, step 2 is 0.74 and step 3 is 0.11.
                const int density = 1 + (i * 7 / 3) % 4;
                first.densitySteps[(size_t) i]->setDensity (density);
                first.steps[(size_t) i]->setDensity (density);
                first.steps[(size_t) i]->setValue ((float) ((i * 37) % 100) / 100.0f);
            }

            // Step 5 shows the locked and the disabled looks.
            first.steps[5]->setLocked (true);
            first.densitySteps[5]->setDisabled (true);
            // The range ends 5 steps short of the length: 2..27 for 32 steps and 2..19 for 24.
            first.setRange (2, setting.first - 5);
            testing_support::runUntilDelivered (manager.messageQueue);

            // Widths and heights as the sequencer panel lays them out in a 1024 x 768 editor.
            KWSequencerMarkers markers (&manager);
            KWRangeBar bar;
            KWSequencerSliders grid (&manager, false);
            KWDensitySequencerComponent lane (&manager, &first, false);
            // The bar is given the same count and range directly, without a notification.
            bar.setStepsCount (setting.first, juce::dontSendNotification);
            bar.setRange (2, setting.first - 5);
            // Stacked top to bottom with an 11 px gap after the markers and 10 px after the bar.
            // The lane sits flush under the grid, ending at 467.
            markers.setBounds (0, 0, 901, 33);
            bar.setBounds (0, 44, 901, 30);
            grid.numSteps = (std::uint8_t) setting.first;
            grid.setBounds (0, 84, 901, 330);
            lane.setBounds (0, 414, 901, 53);

            // A parent sized to the stack, so one put paints all four children at their offsets.
            juce::Component stack;
            stack.setSize (901, 467);

            for (auto* c : std::initializer_list<juce::Component*> { &markers, &bar, &grid, &lane })
                stack.addAndMakeVisible (c);

            shelf.put (stack, "markers, range bar 2.." + juce::String (setting.first - 5) + ", grid and density lane: "
                                  + juce::String (setting.first) + " steps of " + quantizationNames[(int) setting.second],
                       plateStage);
            shelf.newLine();
        }

        // A full range, a partial range and a one-step range, each out of 32 steps.
        for (const auto& range : { std::make_pair (0, 31), std::make_pair (4, 9), std::make_pair (20, 20) })
        {
            KWRangeBar bar;
            bar.setStepsCount (32, juce::dontSendNotification);
            bar.setRange (range.first, range.second);
            bar.setSize (300, 30);
            shelf.put (bar, "KWRangeBar " + juce::String (range.first) + ".." + juce::String (range.second) + " of 32", plateStage);
        }

        shelf.newLine();

        {
            KWSliderBox box (&first);
            box.setSize (97, 46);

            // Lengths 2, 32 and 64. The box keeps 64 for the following cell, where dec is held
            // down.
            for (const int length : { 2, 32, 64 })
            {
                box.lengthSlider->setValue (length, juce::dontSendNotification);
                shelf.put (box, "KWSliderBox " + juce::String (length), plateStage);
            }

            box.decButton->setState (juce::Button::buttonDown);
            shelf.put (box, "KWSliderBox, dec down", plateStage);
        }

        {
            KWDensityControlComponent density;
            density.setSize (150, 46);

            // The box keeps the last amount, 32, for the cell with both buttons down.
            for (const int amount : { 0, 12, 32 })
            {
                density.densitySlider->setValue (amount, juce::dontSendNotification);
                shelf.put (density, "KWDensityControlComponent " + juce::String (amount), plateStage);
            }

            density.resetButton->setState (juce::Button::buttonDown);
            density.randomDensityButton->setState (juce::Button::buttonDown);
            shelf.put (density, "both buttons down", plateStage);
        }

        shelf.newLine();

        {
            KWLockAndResetStepsButtons lockAndReset;
            lockAndReset.setSize (97, 46);
            shelf.put (lockAndReset, "KWLockAndResetStepsButtons", plateStage);
            lockAndReset.lockStepsButton->setToggleState (true, juce::dontSendNotification);
            lockAndReset.resetStepsButton->setState (juce::Button::buttonDown);
            shelf.put (lockAndReset, "lock on, reset down", plateStage);
        }

        {
            KWDisintegrationComponent disintegration;
            disintegration.setSize (110, 46);
            shelf.put (disintegration, "KWDisintegrationComponent", plateStage);
            // Disintegrate is toggled back off before grow is set, so the last cell shows grow
            // alone.
            disintegration.disintegrationButton->setToggleState (true, juce::dontSendNotification);
            shelf.put (disintegration, "disintegrate on", plateStage);
            disintegration.disintegrationButton->setToggleState (false, juce::dontSendNotification);
            disintegration.growButton->setToggleState (true, juce::dontSendNotification);
            shelf.put (disintegration, "grow on", plateStage);
        }

        {
            // Only the major flag differs between the two beat dots.
            MarkPoint major, minor;
            major.major = true;

            for (auto* dot : { &major, &minor })
            {
                dot->setSize (28, 33);
                shelf.put (*dot, dot->major ? "major beat" : "minor beat", plateStage);
            }
        }

        return shelf.finish();
    }
}

TEST (LookContactSheet, SequencerWidgetsAreWrittenNextToTheTests)
{
    KWProcessor processor;
    // The processor gives the widgets a manager and a sequencer. The 2400 px image is cropped to
    // the height used, as in the first test.
    juce::Image sheet (juce::Image::ARGB, sheetWidth, 2400, true);
    int height = 0;

    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (KWColours::panelBackground));
        height = drawSequencerWidgets (g, processor, margin) + margin;
    }

    const auto cropped = sheet.getClippedImage ({ 0, 0, sheetWidth, juce::jmin (height, sheet.getHeight()) });
    const auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile ("look-contact-sheet-sequencer-widgets.png");
    file.deleteFile();

    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (cropped, out));
    }

    EXPECT_GT (file.getSize(), 0);
}
