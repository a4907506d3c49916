/*
 * Exercises the MIDI output panel, the controller list of the settings and the editor's learn
 * overlay against a real KWProcessor and its KWManager. Each fixture test builds a processor and
 * takes references to the manager's midiOut and midiLearnManager. It then drives either the UI,
 * through clicks, item IDs and slider values, or the model setters, and checks the other side.
 * Changes that travel through the message loop are waited for with runUntil or runUntilDelivered,
 * so checks that follow a click come after such a wait. The overlay tests work out where each
 * mapping box belongs from the control it covers, which they find by component ID.
 */
#include <gtest/gtest.h>

#include "KWEditor.h"
#include "KWMidiCCMappingList.h"
#include "KWProcessor.h"
#include "KWRangeSliderBox.h"
#include "TestMessageLoop.h"

// The MIDI overlays: the output settings, the controller list of the settings and the learn
// overlay laid over the editor's controls.

namespace
{
// Members initialise in declaration order. gui comes first, so the GUI layer is up before the
// processor is built and is torn down after it. Each reference binds to a part of processor, which
// is declared above it.
struct MidiOverlayTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    KWProcessor processor;
    KWManager& manager = processor.manager;
    KWMidiOut& midiOut = manager.midiOut;
    KWMidiLearnManager& learn = manager.midiLearnManager;
};

// Forwards to the shared message-loop helper and returns its result, which callers wrap in
// ASSERT_TRUE.
bool runUntil (const std::function<bool()>& done) { return testing_support::runMessageLoopUntil (done); }

// Returns the index of the learnable function with this name, or -1 when no entry matches. Callers
// assert the result is not negative before using it as a slot.
int slotOf (const char* name)
{
    for (const auto& target : midiLearnTargets)
        if (target.name == name)
            return target.index;

    return -1;
}
} // namespace

//==============================================================================
TEST (RangeSliderBox, PlacesTheValueBetweenItsArrowsAndKeepsToAMidiByte)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KWRangeSliderBox box;
    // On a 200 by 40 box the expected bounds put the 40-wide slider in the middle, x 80 to 120.
    // The 32-pixel arrows sit on either side of it, at 48 and 120, each inset 4 pixels from the
    // top.
    box.setBounds (0, 0, 200, 40);

    EXPECT_EQ (box.slider->getBounds(), juce::Rectangle<int> (80, 0, 40, 40));
    EXPECT_EQ (box.decButton->getBounds(), juce::Rectangle<int> (48, 4, 32, 32));
    EXPECT_EQ (box.incButton->getBounds(), juce::Rectangle<int> (120, 4, 32, 32));
    EXPECT_EQ (box.incButton->getEdgeIndent(), 34);

    // Even without a notification the slider clamps to 0..127: 500 reads back as 127 and -3 as 0.
    box.slider->setValue (500.0, juce::dontSendNotification);
    EXPECT_EQ (box.slider->getValue(), 127.0);
    box.slider->setValue (-3.0, juce::dontSendNotification);
    EXPECT_EQ (box.slider->getValue(), 0.0);
}

//==============================================================================
TEST_F (MidiOverlayTest, AnOutputThatIsOffGreysItsBoxesUntilItIsSwitchedOn)
{
    KWMidiOutPanel panel (manager);
    panel.setSize (990, 420);
    // Called by hand with the model's current flag, so the panel starts from the state the model
    // holds.
    panel.outActive1Changed (midiOut.outActive1.load());

    // The strongest green of a value box's number: full when its output is on.
    const auto numberAlpha = [] (KWRangeSliderBox& box)
    {
        // Snapshots only the slider and keeps the highest alpha over every pixel. A greyed number
        // then shows as a cap on alpha, at most 0x66, rather than as a colour.
        const auto image = box.slider->createComponentSnapshot (box.slider->getLocalBounds());
        juce::uint8 strongest = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                strongest = juce::jmax (strongest, image.getPixelAt (x, y).getAlpha());

        return strongest;
    };

    // Output 1 is off here, so both of its boxes are disabled and the on and off labels take
    // opposite colours.
    EXPECT_FALSE (panel.channelBox1.isEnabled());
    EXPECT_FALSE (panel.ccBox1.isEnabled());
    EXPECT_EQ (panel.onLabel1.findColour (juce::Label::textColourId), juce::Colour (0xff32373d));
    EXPECT_EQ (panel.offLabel1.findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    EXPECT_LE (numberAlpha (panel.minBox1), 0x66);
    EXPECT_LE (numberAlpha (panel.maxBox1), 0x66);

    // From anywhere (here the model, as MIDI learn would), not only from the switch.
    midiOut.setOutActive1 (true);
    EXPECT_TRUE (panel.outSwitch1.getToggleState());
    EXPECT_TRUE (panel.channelBox1.isEnabled());
    EXPECT_TRUE (panel.ccBox1.isEnabled());
    EXPECT_EQ (panel.onLabel1.findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (panel.minLabel1.findColour (juce::Label::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (numberAlpha (panel.minBox1), 0xff);
    EXPECT_EQ (numberAlpha (panel.maxBox1), 0xff);
    // Each output is tracked apart: turning output 1 on leaves output 2's channel box disabled.
    EXPECT_FALSE (panel.channelBox2.isEnabled());

    // The click reaches the model through the message loop, so outActive2 is polled before the CC
    // box is checked.
    panel.outSwitch2.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return midiOut.outActive2.load(); }));
    EXPECT_TRUE (panel.ccBox2.isEnabled());
}

TEST_F (MidiOverlayTest, ChannelsAndControllersShowAsTheirItems)
{
    KWMidiOutPanel panel (manager);

    // Controllers show as "CC" plus their number, and channel 0 shows as "OMNI".
    EXPECT_EQ (panel.ccBox1.getText(), "CC2");
    EXPECT_EQ (panel.ccBox2.getText(), "CC3");
    EXPECT_EQ (panel.channelBox1.getText(), "OMNI");

    // From model to box, channel 16 shows as its bare number.
    midiOut.setMidiChannelOut1 (16);
    EXPECT_EQ (panel.channelBox1.getText(), "16");

    // "OMNI" is channel 0: every channel.
    panel.channelBox1.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (midiOut.midiChannelOut1.load(), 0);

    // Setting the box's text instead of an ID also reaches the model: "CC74" ends up as 74 in
    // ccOut2.
    panel.ccBox2.setText ("CC74", juce::sendNotificationSync);
    EXPECT_EQ (midiOut.ccOut2.load(), 74);
}

TEST_F (MidiOverlayTest, RangeBoxesPushTheOtherBoundButNeverLeaveAMidiByte)
{
    KWMidiOutPanel panel (manager);

    // Each case starts one output at before, moves one box to value, and expects the model and
    // both boxes at after. For example, min 50 against max 10 gives {50, 51}, because the raised
    // minimum pushes the maximum one above it. Max 10 under min 50 gives {9, 10}. At the ends, the
    // pushed bound stops at 127 or 0 instead of 128 or -1.
    const struct
    {
        bool first, minimum;
        int before[2], value, after[2]; // { min, max }
    } cases[] = {
        { true, true, { 0, 100 }, 127, { 127, 127 } },  // the model alone would push the maximum to 128
        { true, true, { 0, 10 }, 50, { 50, 51 } },
        { true, false, { 50, 127 }, 0, { 0, 0 } },      // and the minimum to -1
        { false, false, { 50, 127 }, 10, { 9, 10 } },
        { false, true, { 0, 127 }, 127, { 127, 127 } },
    };

    for (const auto& c : cases)
    {
        // Labels any failure with the output, the box and the value, since all cases share one
        // test.
        SCOPED_TRACE (juce::String (c.first ? "output 1 " : "output 2 ") + (c.minimum ? "min " : "max ") + juce::String (c.value));

        if (c.first)
        {
            // Reset first, so each case starts from the reset range rather than from the previous
            // case's bounds.
            midiOut.setResetRange1();
            midiOut.setMinRange1 (c.before[0]);
            midiOut.setMaxRange1 (c.before[1]);
        }
        else
        {
            midiOut.setResetRange2();
            midiOut.setMinRange2 (c.before[0]);
            midiOut.setMaxRange2 (c.before[1]);
        }

        // Both ternary branches are lvalues of the same type, so these are references to the
        // panel's own boxes.
        auto& minBox = c.first ? panel.minBox1 : panel.minBox2;
        auto& maxBox = c.first ? panel.maxBox1 : panel.maxBox2;
        (c.minimum ? minBox : maxBox).slider->setValue ((double) c.value, juce::sendNotificationSync);

        // Model and boxes must agree, which also proves the pushed bound is shown in the other
        // box.
        EXPECT_EQ ((c.first ? midiOut.minRange1 : midiOut.minRange2).load(), c.after[0]);
        EXPECT_EQ ((c.first ? midiOut.maxRange1 : midiOut.maxRange2).load(), c.after[1]);
        EXPECT_EQ (minBox.slider->getValue(), (double) c.after[0]);
        EXPECT_EQ (maxBox.slider->getValue(), (double) c.after[1]);
    }

    // A bound pushed past the scale elsewhere (an older state) shows as the end of it.
    midiOut.setMaxRange1 (100);
    // Min 127 over max 100 pushes the maximum to what the first case notes would be 128 in the
    // model alone, and the max box shows it clamped to 127.
    midiOut.setMinRange1 (127);
    EXPECT_EQ (panel.maxBox1.slider->getValue(), 127.0);
}

TEST_F (MidiOverlayTest, ArrowsStepTheValueAndStopAtTheEnds)
{
    KWMidiOutPanel panel (manager);
    EXPECT_TRUE (testing_support::runUntilDelivered (manager.messageQueue)); // the values set at construction come back once

    // The expected 127 and 0 below show these two arrows pressing against the ends. Only minBox2's
    // increment can change a value, and it is polled last, then the queue is drained.
    panel.maxBox1.incButton->triggerClick();
    panel.minBox1.decButton->triggerClick();
    panel.minBox2.incButton->triggerClick();
    ASSERT_TRUE (runUntil ([&] { return midiOut.minRange2.load() == 1; }));
    EXPECT_TRUE (testing_support::runUntilDelivered (manager.messageQueue));

    EXPECT_EQ (midiOut.maxRange1.load(), 127);
    EXPECT_EQ (midiOut.minRange1.load(), 0);
    EXPECT_EQ (panel.maxBox1.slider->getValue(), 127.0);
    EXPECT_EQ (panel.minBox1.slider->getValue(), 0.0);

    // Reset sets output 2's minimum back to 0 in the model, and the box follows.
    panel.resetButton2.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return midiOut.minRange2.load() == 0; }));
    EXPECT_EQ (panel.minBox2.slider->getValue(), 0.0);
}

//==============================================================================
TEST_F (MidiOverlayTest, CCListShowsEveryFunctionInOrderWithItsController)
{
    // Mappings are indexed by function slot. 255 is the value the list shows as "-", set on slot
    // 11 to check that display.
    learn.mappings[3] = 7;
    learn.mappings[11] = 255;
    learn.midiInputChannel = 16;

    // Built after the model writes, so its first content reflects them.
    KWMidiCCMappingList list (manager);
    list.setBounds (0, 0, 400, 4000); // tall enough to show every row
    auto& listBox = *list.ccListBox->listBox;

    EXPECT_EQ (list.channelBox->getText(), "16");
    // ASSERT stops the test on a different row count, since row (46) below would otherwise be out
    // of range.
    ASSERT_EQ (listBox.getModel()->getNumRows(), 47);

    // dynamic_cast yields nullptr for a row without a ccItem. Row 46 being non-null confirms the
    // 4000-pixel height laid out the last row.
    const auto row = [&] (int r) { return dynamic_cast<ccItem*> (listBox.getComponentForRowNumber (r)); };
    ASSERT_NE (row (46), nullptr);
    EXPECT_EQ (row (0)->label.getText(), "Global_Dice");
    EXPECT_EQ (row (46)->label.getText(), "Quick_Preset_16");
    // Slot 3's 7 shows as CC7. Both the 255 in slot 11 and the untouched slot 12 show "-".
    EXPECT_EQ (row (3)->box->getText(), "CC7");
    EXPECT_EQ (row (11)->box->getText(), "-");
    EXPECT_EQ (row (12)->box->getText(), "-");

    // Choosing a controller in a row takes it from the row that held it; the handler's own row
    // is refreshed only after the handler has returned.
    learn.mappings[11] = 9;
    // Item IDs run one above the controller, so ID 10 is CC9. Slot 3 takes controller 9, and slot
    // 11, which held it, drops to 255.
    row (3)->box->setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (learn.getMapping (3), 9);
    EXPECT_EQ (learn.getMapping (11), 255);
    // Row 11's text changes only later, so it is polled. Row 3 already shows CC9 by then.
    ASSERT_TRUE (runUntil ([&] { return row (11)->box->getText() == "-"; }));
    EXPECT_EQ (row (3)->box->getText(), "CC9");

    // By the same offset, ID 1 stores controller 0.
    row (3)->box->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (learn.getMapping (3), 0);

    // The channel box uses the same offset: ID 1 stores channel 0.
    list.channelBox->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (learn.midiInputChannel.load(), 0);
}

TEST_F (MidiOverlayTest, CCListFollowsBindingsLearnedOrRestoredWhileItWasClosed)
{
    KWMidiCCMappingList list (manager);
    list.setBounds (0, 0, 400, 4000);
    // Reads row r's box text and relies on the row existing, which the 4000-pixel height provides.
    const auto text = [&] (int r) { return dynamic_cast<ccItem*> (list.ccListBox->listBox->getComponentForRowNumber (r))->box->getText(); };

    // Learned: announced by the learn manager.
    learn.setMidiLearnActive (true);
    // With learn active and slot 5 selected, a controller 21 message on channel 1 binds to slot 5.
    // The list hears of it through the message loop, so it is polled.
    learn.setSelectedMapping (5);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 64), 0);
    learn.processMidi (midi);
    ASSERT_TRUE (runUntil ([&] { return text (5) == "CC21"; }));

    // Removing all mappings is also announced, and slot 5 goes back to "-".
    learn.removeAllMappings();
    ASSERT_TRUE (runUntil ([&] { return text (5) == "-"; }));

    // Restored: announced by nobody, shown when the settings open.
    learn.mappings[20] = 33;
    learn.midiInputChannel = 4;
    // The direct writes above send nothing. Opening the settings panel is what makes the list
    // reread them, so these checks need no polling.
    manager.setCurrenExtraPanel (KWExtraPanel::settingsPanel);
    EXPECT_EQ (text (20), "CC33");
    EXPECT_EQ (list.channelBox->getText(), "4");
}

//==============================================================================
namespace
{
/** The box the overlay should lay over a control, in the overlay's coordinates. */
juce::Rectangle<int> expectedBox (KWMidiMappingPanel& overlay, int slot, juce::Component& target)
{
    // Maps the control's bounds into overlay coordinates, then adjusts them per slot. For example,
    // a 100 by 40 control in slot 0 grows by (int) (0.21 * 40) = 8 on every side, to 116 by 56.
    auto r = overlay.getLocalArea (&target, target.getLocalBounds());
    const auto w = (float) r.getWidth(), h = (float) r.getHeight();

    // Worked numbers for a 100-wide control: slot 7 keeps 100 - 60 = 40 pixels of width, and slot
    // 8 widens by 100 on each side to 300. Slots 17 and 18 shift right by 16 and 19. Slots 22 and
    // 23 shift up by 26.2% of the height. Every other slot covers the control as is.
    switch (slot)
    {
        case 0: return r.expanded ((int) (0.21f * h));
        case 7: return r.withWidth (r.getWidth() - (int) (0.6f * w));
        case 8: return r.expanded ((int) w, 0);
        case 17: return r.translated ((int) (0.16f * w), 0);
        case 18: return r.translated ((int) (0.19f * w), 0);
        case 22: case 23: return r.translated (0, -(int) (0.262f * h));
        default: return r;
    }
}

// Slots up to 8 live in the control panel, and 9 to 30 in the sequencer panel, where
// findChildWithID searches direct children only. Higher slots are searched one level deeper,
// inside each child of the quick-presets bar. Returns nullptr when nothing carries the name.
juce::Component* findTarget (KWEditor& editor, int slot)
{
    const auto& name = midiLearnTargets[(size_t) slot].name;

    if (slot <= 8)
        return editor.controlPanel.findChildWithID (name);
    if (slot <= 30)
        return editor.sequencerPanel.findChildWithID (name);

    for (auto* selector : editor.quickPresetsPanel.getChildren())
        if (auto* c = selector->findChildWithID (name))
            return c;

    return nullptr;
}
} // namespace

TEST_F (MidiOverlayTest, LearnOverlayLaysOneBoxOverEachControlAtEverySize)
{
    // createEditor returns the base editor type. The cast checks it is a KWEditor, and the
    // unique_ptr owns it for the test.
    auto editor = std::unique_ptr<KWEditor> (dynamic_cast<KWEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);
    auto& overlay = editor->midiMappingPanel;

    // One size smaller and one larger than 1024 by 768, so the boxes are checked after each
    // relayout.
    for (const auto size : { juce::Point<int> (1024, 768), juce::Point<int> (820, 615), juce::Point<int> (1600, 1200) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y); // closes the overlay
        // Learn mode is switched on after the resize, so the overlay opens and lays out at the new
        // size.
        manager.setMidiLearnActive (true, true);
        ASSERT_TRUE (overlay.isVisible());

        // shown counts visible boxes, and found counts slots whose control exists.
        int shown = 0, found = 0;

        for (int slot = 0; slot < numMidiLearnTargets; ++slot)
        {
            auto& box = *overlay.mappingBoxes[(size_t) slot];
            auto* target = findTarget (*editor, slot);

            // The panels and the quick-presets bar carry every learnable function.
            EXPECT_NE (target, nullptr) << midiLearnTargets[(size_t) slot].name;
            found += target != nullptr ? 1 : 0;
            shown += box.isVisible() ? 1 : 0;

            // slotWithoutBox never gets a box, and a slot whose control is missing stays hidden
            // too.
            if (slot == KWMidiMappingPanel::slotWithoutBox || target == nullptr)
            {
                EXPECT_FALSE (box.isVisible()) << midiLearnTargets[(size_t) slot].name;
                continue;
            }

            EXPECT_TRUE (box.isVisible()) << midiLearnTargets[(size_t) slot].name;
            // Each box must match its adjusted control area and carry the function's name as its
            // tooltip.
            EXPECT_EQ (box.getBounds(), expectedBox (overlay, slot, *target)) << midiLearnTargets[(size_t) slot].name;
            EXPECT_EQ (box.getTooltip(), midiLearnTargets[(size_t) slot].name);
        }

        // Every slot has a control, and all but slotWithoutBox show a box.
        EXPECT_EQ (found, numMidiLearnTargets);
        EXPECT_EQ (shown, numMidiLearnTargets - 1);
        // Switched off so the next size starts from a closed overlay.
        manager.setMidiLearnActive (false, true);
    }
}

TEST_F (MidiOverlayTest, LearnOverlaySelectsLearnsRemovesAndClears)
{
    auto editor = std::unique_ptr<KWEditor> (dynamic_cast<KWEditor*> (processor.createEditor()));
    auto& overlay = editor->midiMappingPanel;
    // Set before learn mode opens, and still shown on slot 0's box: the label reads the plain
    // "12", without the CC prefix the lists use.
    learn.mappings[0] = 12;
    manager.setMidiLearnActive (true, true);

    EXPECT_EQ (overlay.instructionLabel->getText(), "Click a control to activate it for midi learn mode.");
    EXPECT_TRUE (overlay.mappingBoxes[0]->hasMapping);
    EXPECT_EQ (overlay.mappingBoxes[0]->ccLabel->getText(), "12");

    const int dryWet = slotOf ("Dry_Wet");
    ASSERT_GE (dryWet, 0);
    auto& box = *overlay.mappingBoxes[(size_t) dryWet];
    // Clicking selects the function for learning. The toggle arrives through the message loop, and
    // the instruction switches to the move-a-control text.
    box.triggerClick();
    ASSERT_TRUE (runUntil ([&] { return box.getToggleState(); }));
    EXPECT_EQ (learn.selectedMapping.load(), dryWet);
    EXPECT_TRUE (overlay.instructionLabel->getText().startsWith ("Move a slider/knob on your \r midi controller"));

    // Clicking the selected box keeps it selected.
    box.triggerClick();
    // Drained before the toggle is read, so anything the second click posted has already run.
    EXPECT_TRUE (testing_support::runUntilDelivered (manager.messageQueue));
    EXPECT_TRUE (box.getToggleState());

    // A controller learned on the audio thread shows once the notification arrives.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 64), 0);
    // Joined before polling, so the mapping is stored and hasMapping then waits only on the posted
    // notification.
    std::thread audio ([&] { learn.processMidi (midi); });
    audio.join();
    ASSERT_TRUE (runUntil ([&] { return box.hasMapping; }));
    EXPECT_EQ (box.ccLabel->getText(), "21");
    EXPECT_TRUE (box.removeButton->isVisible());

    // Unbinds the slot: its mapping returns to 255, the remove button hides and the instruction
    // reverts.
    box.removeButton->triggerClick();
    ASSERT_TRUE (runUntil ([&] { return ! box.hasMapping; }));
    EXPECT_EQ (learn.getMapping (dryWet), 255);
    EXPECT_FALSE (box.removeButton->isVisible());
    EXPECT_EQ (overlay.instructionLabel->getText(), "Click a control to activate it for midi learn mode.");

    // Slot 30 is written straight into the model, and the clear still resets it, along with every
    // slot checked below.
    learn.mappings[30] = 40;
    overlay.clearButton->triggerClick();
    ASSERT_TRUE (runUntil ([&] { return learn.getMapping (30) == 255; }));

    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
    {
        EXPECT_EQ (learn.getMapping (slot), 255);
        EXPECT_FALSE (overlay.mappingBoxes[(size_t) slot]->hasMapping);
    }
}

TEST_F (MidiOverlayTest, ABoxWhoseControlIsMissingStaysHidden)
{
    auto editor = std::unique_ptr<KWEditor> (dynamic_cast<KWEditor*> (processor.createEditor()));
    const int dryWet = slotOf ("Dry_Wet");
    // Renaming the control's ID makes any lookup by "Dry_Wet" fail.
    auto* control = editor->sequencerPanel.findChildWithID ("Dry_Wet");
    ASSERT_NE (control, nullptr);
    control->setComponentID ("renamed");

    // A second overlay is built after the rename, so its boxes search against the renamed control.
    // It takes the editor overlay's bounds and is removed from the editor before it is destroyed.
    KWMidiMappingPanel overlay (manager, *editor);
    editor->addChildComponent (overlay);
    overlay.setBounds (editor->midiMappingPanel.getBounds());
    learn.mappings[(size_t) dryWet] = 5;

    // Makes directly the calls a live overlay receives: shown, learn mode on, a mapping change of
    // 9 for the Dry_Wet slot, then a layout pass.
    overlay.setVisible (true);
    overlay.midiLearnActiveChanged (true);
    overlay.mappingChanged (9, (std::uint8_t) dryWet);
    overlay.resized();

    // Without a target the box stays hidden, while the neighbouring slot's box still shows.
    EXPECT_EQ (overlay.mappingBoxes[(size_t) dryWet]->getTarget(), nullptr);
    EXPECT_FALSE (overlay.mappingBoxes[(size_t) dryWet]->isVisible());
    EXPECT_TRUE (overlay.mappingBoxes[(size_t) dryWet + 1]->isVisible());

    editor->removeChildComponent (&overlay);
}

TEST_F (MidiOverlayTest, QuickPresetBoxesAreFoundInsideTheSelectorOfTheQuickPresetsBar)
{
    auto editor = std::unique_ptr<KWEditor> (dynamic_cast<KWEditor*> (processor.createEditor()));
    const int slot = slotOf ("Quick_Preset_3");

    // A stand-in for the selector, should the bar not carry it.
    juce::Component selector, button;
    // The selector sits at (10, 5) in the bar and the button at (40, 2) inside it. The expected
    // box is the button's 20 by 20 area mapped through both offsets.
    button.setComponentID ("Quick_Preset_3");
    selector.addAndMakeVisible (button);
    editor->quickPresetsPanel.addAndMakeVisible (selector);
    selector.setBounds (10, 5, 200, 30);
    button.setBounds (40, 2, 20, 20);

    // Learn mode opens after the selector is added, so the overlay's search sees it.
    manager.setMidiLearnActive (true, true);
    auto& overlay = editor->midiMappingPanel;
    auto* target = findTarget (*editor, slot);
    ASSERT_NE (target, nullptr);

    auto& box = *overlay.mappingBoxes[(size_t) slot];
    EXPECT_TRUE (box.isVisible());
    // This slot takes no per-slot adjustment, so the box covers the control exactly.
    EXPECT_EQ (box.getBounds(), overlay.getLocalArea (target, target->getLocalBounds()));

    // Learn mode is closed and the selector removed before the locals die, since the bar still
    // lists it as a child.
    manager.setMidiLearnActive (false, true);
    editor->quickPresetsPanel.removeChildComponent (&selector);
}
