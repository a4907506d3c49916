/*
 * Drives KWMidiLearnManager inside a full KWProcessor. Controllers are bound to slots, either
 * restored from a ValueTree or learned from incoming messages. processMidi then turns controller
 * messages into actions on KWVolume, KWManager and both sequencers, or into changes to the map
 * while learn mode is on. LearnRecorder turns every listener callback into a string, so the order
 * and number of announcements can be compared. A spawned thread stands for the audio thread:
 * there, mix values change at once, while other actions and announcements go through
 * manager.messageQueue and appear only after runMessageLoopUntil delivers them.
 */
#include "AllocationCounter.h"
#include "KWProcessor.h"
#include "PresetsTestFolder.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using testing_support::runMessageLoopUntil;

namespace
{
using Log = std::vector<std::string>;

// Slots of the functions the cases below use.
constexpr int flowModeSlot = 2;
// These indices select entries in midiLearnTargets. The save test shows that an entry's name is
// its state key; for example, slot 11 is saved as "Dry_Wet".
constexpr int byPassToggleSlot = 5;
constexpr int byPassAcrossSlot = 6;
constexpr int stereoMonoSlot = 9;
constexpr int dryWetSlot = 11;
constexpr int smootherSlot = 12;
constexpr int sequencerLengthSlot = 14;
constexpr int factoryPresetsSlot = 26;
constexpr int midiOutPanelSlot = 27;

// One recorder implements all three listener interfaces and appends to a single log, so
// announcements from different sources appear interleaved in the order they arrived.
struct LearnRecorder : KWMidiLearnManager::Listener, KWVolume::Listener, KWManager::Listener
{
    void midiLearnActiveChanged (bool v) override { log.push_back (std::string ("learn ") + (v ? "1" : "0")); }
    // The controller is logged before the slot, so "changed 7 11" means controller 7 is now bound
    // to slot 11.
    void mappingChanged (std::uint8_t c, std::uint8_t s) override { log.push_back ("changed " + std::to_string (c) + " " + std::to_string (s)); }
    void mappingRemoved (std::uint8_t s) override { log.push_back ("removed " + std::to_string (s)); }

    void dryWetChanged (float v) override { log.push_back ("dryWet " + juce::String (v).toStdString()); }
    void smootherChanged (float v) override { log.push_back ("smoother " + juce::String (v).toStdString()); }
    void byPassActiveChanged (bool v) override { log.push_back (std::string ("byPass ") + (v ? "1" : "0")); }
    void stereoModeChanged (bool v) override { log.push_back (std::string ("stereo ") + (v ? "1" : "0")); }
    // The panel is logged as its integer enum value, so the numbers after "panel" in the expected
    // logs are KWExtraPanel values.
    void extraPanelChanged (KWExtraPanel p) override { log.push_back ("panel " + std::to_string ((int) p)); }

    Log log;
};

// Each message goes at the next sample position (0, 1, 2, and so on), so the buffer keeps them in
// the order given.
juce::MidiBuffer controllers (std::initializer_list<std::array<int, 3>> channelControllerValue)
{
    juce::MidiBuffer b;
    int position = 0;

    for (const auto& m : channelControllerValue)
        b.addEvent (juce::MidiMessage::controllerEvent (m[0], m[1], m[2]), position++);

    return b;
}

class MidiLearnTest : public ::testing::Test
{
protected:
    // Every test gets a fresh processor. The recorder is attached to the learn manager, the volume
    // and the manager before any test body runs.
    MidiLearnTest()
    {
        learn.addListener (&recorder);
        volume.addListener (&recorder);
        manager.addListener (&recorder);
    }

    // The listeners are removed in the destructor body, which runs before the members are
    // destroyed. The recorder is declared last, so it is destroyed first and must already be
    // detached.
    ~MidiLearnTest() override
    {
        learn.removeListener (&recorder);
        volume.removeListener (&recorder);
        manager.removeListener (&recorder);
    }

    /** Binds slots to controllers as a restored state does. */
    void map (std::initializer_list<std::pair<int, int>> slotController)
    {
        auto tree = juce::ValueTree ("gateNonAutoParent");
        // Saving first keeps every slot that is not named at its current value. Only the named
        // slots are overwritten before the tree is loaded back, through the same path a restored
        // session takes.
        learn.saveState (tree);

        for (const auto& [slot, controller] : slotController)
            tree.setProperty (midiLearnTargets[(size_t) slot].name, controller, nullptr);

        learn.loadState (tree);
    }

    void send (int controller, int value, int channel = 1)
    {
        // The message is processed on whichever thread calls send. From the test thread its action
        // is visible as soon as send returns, which many cases rely on without running the loop.
        learn.processMidi (controllers ({ { channel, controller, value } }));
    }

    KWProcessor processor;
    KWManager& manager = processor.manager;
    KWMidiLearnManager& learn = processor.manager.midiLearnManager;
    KWVolume& volume = *processor.manager.volume;
    LearnRecorder recorder;
};
} // namespace

TEST_F (MidiLearnTest, StartsEmptyWithNothingSelectedAndLearnOff)
{
    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
    {
        // A value of 0 means the slot is unmapped. A selectedMapping of 255 means no slot is
        // selected, and a lastClearedMapping of -1 means nothing has been cleared during learning.
        EXPECT_EQ (learn.getMapping (slot), 0) << slot;
        EXPECT_FALSE (learn.isMapped (slot));
    }

    EXPECT_EQ (learn.manager, &manager);
    EXPECT_EQ (learn.selectedMapping, 255);
    EXPECT_FALSE (learn.learnActive);
    EXPECT_EQ (learn.midiInputChannel, 0);
    EXPECT_EQ (learn.lastClearedMapping, -1);
}

TEST_F (MidiLearnTest, ControllerZeroDrivesNothing)
{
    volume.setDryWet (0.5f);
    recorder.log.clear();

    // A fresh map holds zeros everywhere; so does a slot learned with controller 0.
    for (int v : { 0, 64, 127 })
        send (0, v);

    // Binding slots to controller 0 through the state does not make controller 0 act, so dry/wet
    // stays 0.5, the bypass stays on and nothing is announced.
    map ({ { dryWetSlot, 0 }, { byPassToggleSlot, 0 } });
    send (0, 127);

    EXPECT_EQ (volume.dryWet, 0.5f);
    EXPECT_TRUE (volume.byPassActive);
    EXPECT_TRUE (recorder.log.empty());
}

TEST_F (MidiLearnTest, LearningAStreamMovesTheControllerToTheSelectedSlot)
{
    // Slots 3 and 20 share controller 7 and slot 30 uses controller 8. Learning controller 7 for
    // slot 11 takes it away from 3 and 20, which are set to 255, while slot 30 is untouched.
    map ({ { 3, 7 }, { 20, 7 }, { 30, 8 } });
    learn.setSelectedMapping (dryWetSlot);
    manager.setMidiLearnActive (true, false);
    recorder.log.clear();

    learn.processMidi (controllers ({ { 1, 7, 10 }, { 1, 7, 11 }, { 1, 7, 12 } }));

    EXPECT_EQ (learn.getMapping (dryWetSlot), 7);
    EXPECT_EQ (learn.getMapping (3), 255);
    EXPECT_EQ (learn.getMapping (20), 255);
    EXPECT_EQ (learn.getMapping (30), 8);
    // lastClearedMapping records that the selected slot has already been cleared once during this
    // learning pass.
    EXPECT_EQ (learn.lastClearedMapping, dryWetSlot);

    // The selected slot is announced as removed once, at the second message, then settles.
    EXPECT_EQ (recorder.log, (Log { "removed 3", "removed 20", "changed 7 11",
                                    "removed 11", "changed 7 11",
                                    "changed 7 11" }));

    // Learning does not act on the model.
    EXPECT_EQ (volume.dryWet, 1.0f);
}

// Over 20 messages in 10 blocks, the audio thread produces only the five announcements of the
// first two messages. Repeats that leave the map unchanged post nothing.
TEST_F (MidiLearnTest, OnTheAudioThreadAStreamAnnouncesOnlyWhatChangesTheMap)
{
    map ({ { 3, 7 }, { 20, 7 } });
    learn.setSelectedMapping (dryWetSlot);
    learn.setMidiLearnActive (true);
    recorder.log.clear();

    std::thread audio ([&]
    {
        for (int block = 0; block < 10; ++block)
            learn.processMidi (controllers ({ { 1, 7, block }, { 1, 7, block + 1 } }));
    });
    audio.join();

    // Until the loop delivers, the announcements wait in the queue, so the log is checked only
    // after the queue is empty.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager.messageQueue.getNumPending() == 0; }));
    EXPECT_EQ (learn.getMapping (dryWetSlot), 7);
    EXPECT_EQ (recorder.log, (Log { "removed 3", "removed 20", "changed 7 11", "removed 11", "changed 7 11" }));
}

TEST_F (MidiLearnTest, SelectingAnotherSlotOrSwitchingLearnModeStartsTheSweepAfresh)
{
    learn.setSelectedMapping (dryWetSlot);
    learn.setMidiLearnActive (true);
    send (7, 1);
    send (7, 2);
    ASSERT_EQ (learn.lastClearedMapping, dryWetSlot);

    // Changing the selection resets lastClearedMapping to -1. Controller 7 then moves from
    // dry/wet, which becomes 255, to the smoother.
    learn.setSelectedMapping (smootherSlot);
    EXPECT_EQ (learn.lastClearedMapping, -1);
    send (7, 3);
    EXPECT_EQ (learn.getMapping (dryWetSlot), 255);
    EXPECT_EQ (learn.getMapping (smootherSlot), 7);

    learn.setMidiLearnActive (false);
    EXPECT_EQ (learn.lastClearedMapping, -1);
    EXPECT_EQ (learn.selectedMapping, smootherSlot); // the selection survives learn mode switching
}

// With learn mode on but no slot selected (255), both processMidi and setMappingComponent change
// nothing. The controller also does not trigger its mapped action, so dry/wet stays at 1.
TEST_F (MidiLearnTest, LearnModeWithoutASelectedSlotIgnoresControllers)
{
    map ({ { dryWetSlot, 7 } });
    learn.setMidiLearnActive (true);
    recorder.log.clear();

    send (7, 64);
    learn.setMappingComponent (9); // also when asked directly

    EXPECT_EQ (learn.getMapping (dryWetSlot), 7);
    EXPECT_EQ (volume.dryWet, 1.0f);
    EXPECT_TRUE (recorder.log.empty());
}

TEST_F (MidiLearnTest, LearningControllerZeroLeavesTheSlotUnmapped)
{
    map ({ { dryWetSlot, 7 } });
    learn.setSelectedMapping (dryWetSlot);
    // setMappingComponent works here even though learn mode was never switched on, because a slot
    // is selected. Controller 0 is stored as 0, which reads as unmapped.
    learn.setMappingComponent (0);

    EXPECT_EQ (learn.getMapping (dryWetSlot), 0);
    EXPECT_FALSE (learn.isMapped (dryWetSlot));
}

TEST_F (MidiLearnTest, RemovingMappingsAnnouncesEachSlot)
{
    map ({ { 2, 20 }, { 40, 21 } });
    // A removed slot holds 255, which differs from the 0 of a slot that was never mapped.
    learn.removeMapping (2);
    EXPECT_EQ (learn.getMapping (2), 255);
    EXPECT_EQ (recorder.log, (Log { "removed 2" }));

    recorder.log.clear();
    // Every slot is announced in index order, including slots that were never mapped.
    learn.removeAllMappings();

    Log expected;

    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
    {
        EXPECT_EQ (learn.getMapping (slot), 255);
        expected.push_back ("removed " + std::to_string (slot));
    }

    EXPECT_EQ (recorder.log, expected);
}

TEST_F (MidiLearnTest, LearnModeIsSwitchedThroughTheManager)
{
    // The learn listener hears the switch twice, with a panel change in between, when the second
    // argument is true. With both arguments false, only a single "learn 0" follows.
    manager.setMidiLearnActive (true, true);
    EXPECT_TRUE (learn.learnActive);
    EXPECT_EQ (recorder.log, (Log { "learn 1", "panel 6", "learn 1" }));

    recorder.log.clear();
    manager.setMidiLearnActive (false, false);
    EXPECT_FALSE (learn.learnActive);
    EXPECT_EQ (recorder.log, (Log { "learn 0" }));
}

//==============================================================================
TEST_F (MidiLearnTest, TheInputChannelFiltersMessages)
{
    map ({ { dryWetSlot, 7 } });

    // With channel 2 set, a message on channel 3 is ignored and one on channel 2 sets dry/wet to
    // 20/127. Channel 0 accepts every channel from 1 to 16.
    learn.setMidiInputChannel (2);
    send (7, 10, 3);
    EXPECT_EQ (volume.dryWet, 1.0f);

    send (7, 20, 2);
    EXPECT_EQ (volume.dryWet, 20.0f / 127.0f);

    learn.setMidiInputChannel (0);

    for (int channel = 1; channel <= 16; ++channel)
    {
        send (7, channel, channel);
        EXPECT_EQ (volume.dryWet, (float) channel / 127.0f) << channel;
    }
}

TEST_F (MidiLearnTest, OnlyControllerMessagesAct)
{
    map ({ { dryWetSlot, 7 } });

    // Each of these messages carries the number 7 where a controller number could sit. None of
    // them is a controller message, so none may act, whether the input channel is 0 or 1.
    juce::MidiBuffer others;
    others.addEvent (juce::MidiMessage::noteOn (1, 7, (juce::uint8) 100), 0);
    others.addEvent (juce::MidiMessage::aftertouchChange (1, 7, 100), 1);
    others.addEvent (juce::MidiMessage::programChange (1, 7), 2);
    others.addEvent (juce::MidiMessage::pitchWheel (1, 7), 3);
    others.addEvent (juce::MidiMessage::midiClock(), 4);
    const std::uint8_t sysex[] { 0xf0, 0x7d, 0x07, 0x10, 0xf7 };
    others.addEvent (sysex, 5, 5);

    for (int channel : { 0, 1 })
    {
        learn.setMidiInputChannel (channel);
        learn.processMidi (others);
        EXPECT_EQ (volume.dryWet, 1.0f);
    }
}

//==============================================================================
TEST_F (MidiLearnTest, MixActionsTakeTheirValueAtOnce)
{
    map ({ { dryWetSlot, 20 }, { smootherSlot, 21 } });

    // Dry/wet and smoother take value/127 straight away: 0 gives 0.0 and 127 gives 1.0.
    learn.processMidi (controllers ({ { 1, 20, 0 }, { 1, 21, 127 } }));
    EXPECT_EQ (volume.dryWet, 0.0f);
    EXPECT_EQ (volume.smoother, 1.0f);

    send (20, 127);
    send (21, 0);
    EXPECT_EQ (volume.dryWet, 1.0f);
    EXPECT_EQ (volume.smoother, 0.0f);
}

TEST_F (MidiLearnTest, ByPassAcrossIsOnBelowSixtyAndSilent)
{
    map ({ { byPassAcrossSlot, 30 } });
    recorder.log.clear();

    // The pairs include a return to 59, which shows that the value sets the state directly rather
    // than toggling it. 59 and below switch bypass-across on; 60 and above switch it off. Nothing
    // is announced.
    for (const auto& [value, across] : { std::pair { 0, true }, { 59, true }, { 60, false }, { 127, false }, { 59, true } })
    {
        send (30, value);
        EXPECT_EQ (volume.byPassAcross, across) << value;
    }

    EXPECT_TRUE (recorder.log.empty());
}

TEST_F (MidiLearnTest, TogglesActOncePerMessageOfValue127)
{
    map ({ { byPassToggleSlot, 40 }, { stereoMonoSlot, 41 } });

    // Values 0 to 126 leave both toggles alone. Each 127 flips the toggle once, so three in one
    // buffer flip stereo three times and produce one announcement per flip.
    for (int v : { 0, 1, 64, 126 })
    {
        send (40, v);
        send (41, v);
    }

    EXPECT_TRUE (volume.byPassActive);
    EXPECT_TRUE (volume.stereoMode);

    send (40, 127);
    EXPECT_FALSE (volume.byPassActive);
    send (40, 127);
    EXPECT_TRUE (volume.byPassActive);

    learn.processMidi (controllers ({ { 1, 41, 127 }, { 1, 41, 127 }, { 1, 41, 127 } }));
    EXPECT_FALSE (volume.stereoMode);
    EXPECT_EQ (recorder.log, (Log { "byPass 0", "byPass 1", "stereo 0", "stereo 1", "stereo 0" }));
}

TEST_F (MidiLearnTest, SlotsOfDifferentGroupsOnOneControllerAllAct)
{
    // ByPass_Toggle (first group) and Dry_Wet (second group) restored onto one controller.
    map ({ { byPassToggleSlot, 50 }, { dryWetSlot, 50 } });
    // One controller drives slots from both groups. A value of 127 flips the bypass and sets
    // dry/wet to 1; a value of 64 sets only dry/wet, to 64/127, since toggles need 127.
    volume.setDryWet (0.5f);

    send (50, 127);
    EXPECT_FALSE (volume.byPassActive);
    EXPECT_EQ (volume.dryWet, 1.0f);

    send (50, 64);
    EXPECT_FALSE (volume.byPassActive);
    EXPECT_EQ (volume.dryWet, 64.0f / 127.0f);
}

TEST_F (MidiLearnTest, WithinOneGroupOnlyTheFirstListedSlotActs)
{
    // The order of the arguments to map does not decide which slot acts. Slot 5 acts rather than
    // slot 9, and slot 11 rather than slot 12, so the smoother keeps its 0.5.
    map ({ { stereoMonoSlot, 50 }, { byPassToggleSlot, 50 }, { smootherSlot, 51 }, { dryWetSlot, 51 } });

    send (50, 127);
    EXPECT_FALSE (volume.byPassActive);
    EXPECT_TRUE (volume.stereoMode);

    send (51, 0);
    EXPECT_EQ (volume.dryWet, 0.0f);
    EXPECT_EQ (volume.smoother, 0.5f);
}

TEST_F (MidiLearnTest, TheSequenceLengthSlotDoesNothing)
{
    // The sequence-length slot neither announces anything nor queues anything, for any value.
    map ({ { sequencerLengthSlot, 60 } });
    recorder.log.clear();

    for (int v : { 0, 64, 127 })
        send (60, v);

    EXPECT_TRUE (recorder.log.empty());
    EXPECT_EQ (manager.messageQueue.getNumPending(), 0);
}

TEST_F (MidiLearnTest, PanelTogglesShowAndHideTheirOverlay)
{
    // With 127, a panel toggle shows its panel and replaces another panel that is open; 127 on the
    // panel already shown closes it. A value of 100 does nothing.
    map ({ { factoryPresetsSlot, 70 }, { midiOutPanelSlot, 71 } });

    send (70, 127);
    EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::factoryPresetsPanel);
    send (71, 127);
    EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::midiOutPanel);
    send (71, 127);
    EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::noPanel);
    send (70, 100);
    EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::noPanel);
}

//==============================================================================
TEST_F (MidiLearnTest, SavesOneKeyPerSlotByNameAndTheInputChannel)
{
    // Slot 2 is removed (255) and slot 12 is left at 0, so the saved tree holds both kinds of
    // empty value.
    map ({ { 0, 10 }, { dryWetSlot, 11 }, { 46, 12 } });
    learn.removeMapping (2);
    learn.setMidiInputChannel (9);

    juce::ValueTree tree ("gateNonAutoParent");
    learn.saveState (tree);

    // The tree holds one int property per slot, in slot order under its target name, with
    // midiInputChannel last.
    ASSERT_EQ (tree.getNumProperties(), numMidiLearnTargets + 1);

    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
    {
        EXPECT_EQ (tree.getPropertyName (slot).toString(), midiLearnTargets[(size_t) slot].name);
        EXPECT_TRUE (tree.getProperty (tree.getPropertyName (slot)).isInt());
    }

    EXPECT_EQ (tree.getPropertyName (0).toString(), "Global_Dice");
    EXPECT_EQ (tree.getPropertyName (46).toString(), "Quick_Preset_16");
    EXPECT_EQ (tree.getPropertyName (numMidiLearnTargets).toString(), "midiInputChannel");
    EXPECT_EQ ((int) tree["Global_Dice"], 10);
    EXPECT_EQ ((int) tree["Dry_Wet"], 11);
    EXPECT_EQ ((int) tree["FlowMode"], 255);
    EXPECT_EQ ((int) tree["Quick_Preset_16"], 12);
    EXPECT_EQ ((int) tree["Smoother"], 0);
    EXPECT_EQ ((int) tree["midiInputChannel"], 9);

    KWProcessor other;
    auto& restored = other.manager.midiLearnManager;
    LearnRecorder otherRecorder;
    restored.addListener (&otherRecorder);
    // Loading into a second processor reproduces every slot and the channel without announcing
    // anything.
    restored.loadState (tree);
    restored.removeListener (&otherRecorder);

    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
        EXPECT_EQ (restored.getMapping (slot), learn.getMapping (slot)) << slot;

    EXPECT_EQ (restored.midiInputChannel, 9);
    EXPECT_TRUE (otherRecorder.log.empty());

    // Missing keys read as 0.
    tree.removeProperty ("Dry_Wet", nullptr);
    tree.removeProperty ("midiInputChannel", nullptr);
    restored.loadState (tree);
    EXPECT_EQ (restored.getMapping (dryWetSlot), 0);
    EXPECT_EQ (restored.midiInputChannel, 0);
}

//==============================================================================
TEST_F (MidiLearnTest, OnTheAudioThreadMixActionsActAtOnceAndOverlaysFollowInOrder)
{
    // From the audio thread, dry/wet is applied inside processMidi while the panel stays
    // unchanged. After delivery, the log follows message order, so the dry/wet announcement also
    // went through the queue in turn.
    map ({ { dryWetSlot, 20 }, { factoryPresetsSlot, 21 }, { midiOutPanelSlot, 22 } });
    recorder.log.clear();

    std::thread audio ([&]
    {
        learn.processMidi (controllers ({ { 1, 21, 127 }, { 1, 20, 0 }, { 1, 22, 127 }, { 1, 21, 127 } }));
        EXPECT_EQ (volume.dryWet, 0.0f); // at once, not waiting for the message thread
        EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::noPanel);
    });
    audio.join();

    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager.messageQueue.getNumPending() == 0; }));

    // Each toggle looks at the overlay when it runs: factory presets, MIDI out, factory presets.
    EXPECT_EQ (manager.currentExtraPanel, KWExtraPanel::factoryPresetsPanel);
    EXPECT_EQ (recorder.log, (Log { "panel 5", "dryWet 0", "panel 7", "panel 5" }));
}

// The posted change carries controller 7, but the slot is read when it is delivered. The selection
// moved to the smoother before the loop ran, so the log says slot 12 even though the map changed
// slot 11.
TEST_F (MidiLearnTest, APostedMappingChangeCarriesTheControllerAndReadsTheSlotAtDelivery)
{
    learn.setSelectedMapping (dryWetSlot);
    learn.setMidiLearnActive (true);
    recorder.log.clear();

    std::thread audio ([&] { send (7, 1); });
    audio.join();
    learn.setSelectedMapping (smootherSlot);

    ASSERT_TRUE (runMessageLoopUntil ([&] { return recorder.log.size() == 1; }));
    EXPECT_EQ (recorder.log, (Log { "changed 7 12" }));
    EXPECT_EQ (learn.getMapping (dryWetSlot), 7);
}

TEST_F (MidiLearnTest, ADenseControllerStreamAllocatesNothingOnTheAudioThread)
{
    // Slot 2 is mapped to 61, a controller outside the 20 to 59 range that the block's generated
    // messages use.
    map ({ { dryWetSlot, 20 }, { smootherSlot, 21 }, { byPassAcrossSlot, 22 }, { byPassToggleSlot, 23 }, { stereoMonoSlot, 24 },
           { flowModeSlot, 61 } });
    const bool flowBefore = manager.firstSequencer->flowModeActive.load();

    // Every block carries 64 messages on all channels, mapped controllers and unmapped ones:
    // more than a MIDI cable carries, as a host's automation lanes may send.
    juce::MidiBuffer block;

    // The 62 messages use controllers 20 to 59 on channels 1 to 16, some mapped and some not, each
    // at its own sample position.
    for (int i = 0; i < 62; ++i)
        block.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, 20 + i % 40, (i * 37) % 128), i);

    // One action that the message thread carries out: the flow switch, once per block.
    block.addEvent (juce::MidiMessage::controllerEvent (1, 61, 127), 299);
    block.addEvent (juce::MidiMessage::controllerEvent (1, 23, 127), 300);
    block.addEvent (juce::MidiMessage::controllerEvent (1, 24, 127), 301);

    std::atomic<std::uint64_t> allocations { 0 };
    std::atomic<bool> done { false };
    juce::WaitableEvent firstHalfPlayed;

    std::thread audio ([&]
    {
        // From block 100 on, after that block has been processed, learn mode is on with the
        // smoother selected. Every later message therefore relearns the slot instead of acting.
        for (int n = 0; n < 200; ++n)
        {
            {
                const ScopedAllocationCounter counter;
                learn.processMidi (block);
                allocations += counter.getCount();
            }

            // Then learn mode for a while: the selected slot is learned again at every message.
            if (n == 100)
            {
                learn.setSelectedMapping (smootherSlot);
                learn.setMidiLearnActive (true);
                firstHalfPlayed.signal();
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        done = true;
    });

    // The message thread stalls for the first half (a host busy elsewhere), so what a hundred
    // blocks hand over piles up in the ring; then it delivers meanwhile, as in a host.
    EXPECT_TRUE (firstHalfPlayed.wait (30000));
    runMessageLoopUntil ([&] { return done.load(); }, 30000);
    audio.join();
    runMessageLoopUntil ([&] { return manager.messageQueue.getNumPending() == 0; });

    EXPECT_EQ (allocations, 0u);
    // Learning took each message in turn, so the slot ends on controller 24, the block's last.
    EXPECT_EQ (learn.getMapping (smootherSlot), 24); // the block's last controller

    // Dropped announcements lose no action: the flow switch was pressed in blocks 0 to 100 (101
    // times, before learn mode), so it ends flipped, however many announcements the full ring
    // dropped.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return manager.firstSequencer->flowModeActive.load() != flowBefore; }));
    EXPECT_NE (manager.secondSequencer->flowModeActive.load(), flowBefore);
}

//==============================================================================
namespace
{
/** One function driven through its learned controller on the message thread, and what both
    sequences hold afterwards. */
struct SequenceActionCase
{
    // name labels the case. holds is checked on each sequencer after one message on the message
    // thread.
    const char* name;
    int slot;
    int value;
    std::function<bool (const KWSequencer&)> holds;
};

// gtest prints a case by its name instead of by its bytes.
void PrintTo (const SequenceActionCase& c, std::ostream* os) { *os << c.name; }

class MidiLearnSequenceAction : public MidiLearnTest, public ::testing::WithParamInterface<SequenceActionCase> {};
} // namespace

TEST_P (MidiLearnSequenceAction, ActsOnBothSequences)
{
    const auto& c = GetParam();
    // Controller 90 is sent from the test thread, so the action has happened when send returns.
    map ({ { c.slot, 90 } });
    send (90, c.value);

    EXPECT_TRUE (c.holds (processor.firstSequencer)) << "first";
    EXPECT_TRUE (c.holds (processor.secondSequencer)) << "second";
}

// The cases trace the value ranges. Complexity and motion change at 42 and at 80. The infinity
// count goes 0→1, 64→32 and 127→64. Density 64 gives 16, since 64 × 32 / 127 ≈ 16.1 is truncated.
// The range edges stop one step apart at 30/31 and 0/1. Switches act only on 127.
INSTANTIATE_TEST_SUITE_P (ValueMappings, MidiLearnSequenceAction, ::testing::ValuesIn (std::vector<SequenceActionCase> {
    { "complexity41",      3, 41,  [] (const KWSequencer& s) { return s.complexity == KWComplexity::subtle; } },
    { "complexity42",      3, 42,  [] (const KWSequencer& s) { return s.complexity == KWComplexity::normal; } },
    { "complexity79",      3, 79,  [] (const KWSequencer& s) { return s.complexity == KWComplexity::normal; } },
    { "complexity80",      3, 80,  [] (const KWSequencer& s) { return s.complexity == KWComplexity::complex; } },
    { "motion41",          4, 41,  [] (const KWSequencer& s) { return s.motion == KWMotion::forward; } },
    { "motion42",          4, 42,  [] (const KWSequencer& s) { return s.motion == KWMotion::backward; } },
    { "motion79",          4, 79,  [] (const KWSequencer& s) { return s.motion == KWMotion::backward; } },
    { "motion80",          4, 80,  [] (const KWSequencer& s) { return s.motion == KWMotion::pingPong; } },
    { "infinityCount0",    8, 0,   [] (const KWSequencer& s) { return s.infinityStepperCount == 1; } },
    { "infinityCount64",   8, 64,  [] (const KWSequencer& s) { return s.infinityStepperCount == 32; } },
    { "infinityCount127",  8, 127, [] (const KWSequencer& s) { return s.infinityStepperCount == 64; } },
    { "shuffle0",          10, 0,   [] (const KWSequencer& s) { return s.shuffle == 0.0f; } },
    { "shuffle127",        10, 127, [] (const KWSequencer& s) { return s.shuffle == 1.0f; } },
    { "density64",         18, 64,  [] (const KWSequencer& s) { return s.densityCounter == 16; } },  // 64 * 32 / 127
    { "density127",        18, 127, [] (const KWSequencer& s) { return s.densityCounter == 32; } },
    { "rangeLeft0",        22, 0,   [] (const KWSequencer& s) { return s.rangeStart == 0 && s.rangeEnd == 31; } },
    { "rangeLeft127",      22, 127, [] (const KWSequencer& s) { return s.rangeStart == 30 && s.rangeEnd == 31; } },
    { "rangeRight0",       23, 0,   [] (const KWSequencer& s) { return s.rangeStart == 0 && s.rangeEnd == 1; } },
    { "rangeRight127",     23, 127, [] (const KWSequencer& s) { return s.rangeStart == 0 && s.rangeEnd == 31; } },
    { "keyLockOn",         15, 127, [] (const KWSequencer& s) { return s.lockStepsActive.load(); } },
    { "keyLockIgnores126", 15, 126, [] (const KWSequencer& s) { return ! s.lockStepsActive.load(); } },
    { "flowModeOff",       2, 127,  [] (const KWSequencer& s) { return ! s.flowModeActive.load(); } },
    { "infinityOn",        7, 127,  [] (const KWSequencer& s) { return s.infinityActive.load(); } },
    { "disintegrateOn",    24, 127, [] (const KWSequencer& s) { return s.disintegrationMode == KWDisintegrationMode::disintegrationOn; } },
    { "growOn",            25, 127, [] (const KWSequencer& s) { return s.disintegrationMode == KWDisintegrationMode::growOn; } },
    { "linkOn",            28, 127, [] (const KWSequencer& s) { return s.linkSequenceActive.load(); } },
}), [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (MidiLearnTest, QuantizationSpansTheTwelveNoteValuesOnTheFirstSequence)
{
    // Slot 13 moves the first sequence and the playhead from whole at 0 to sixty-fourth at 127.
    // The second sequence keeps sixteenth.
    map ({ { 13, 91 } });

    send (91, 0);
    EXPECT_EQ (processor.firstSequencer.quantization, KWNoteLength::whole);
    EXPECT_EQ (processor.playhead.quantization, KWNoteLength::whole);

    send (91, 127);
    EXPECT_EQ (processor.firstSequencer.quantization, KWNoteLength::sixtyFourth);
    EXPECT_EQ (processor.playhead.quantization, KWNoteLength::sixtyFourth);
    EXPECT_EQ (processor.secondSequencer.quantization, KWNoteLength::sixteenth); // only the first keeps one
}

TEST_F (MidiLearnTest, TheRangeEndStopsAtTheLastStepOfTheSequence)
{
    auto& first = processor.firstSequencer;
    map ({ { 23, 92 }, { 22, 93 } });

    for (auto* s : { &processor.firstSequencer, &processor.secondSequencer })
    {
        // With a length of 16, the range end at 127 stops at step 15, not at 31, while the start
        // stays at 10.
        s->setSequencerLength (16);
        s->setRange (10, 12);
    }

    send (92, 127);
    EXPECT_EQ (first.rangeStart, 10);
    EXPECT_EQ (first.rangeEnd, 15);

    // The start never goes below 0, even for a range ending at step 0.
    for (auto* s : { &processor.firstSequencer, &processor.secondSequencer })
        s->setRange (0, 0);

    send (93, 127);
    EXPECT_EQ (first.rangeStart, 0);
    EXPECT_EQ (processor.secondSequencer.rangeStart, 0);
}

TEST_F (MidiLearnTest, TogglesReadTheFirstSequenceAndGiveBothItsNewValue)
{
    auto& first = processor.firstSequencer;
    auto& second = processor.secondSequencer;
    map ({ { 2, 94 }, { 28, 95 }, { 24, 96 }, { 25, 97 } });

    // The second sequence disagrees: it still follows the first.
    second.setFlowModeActive (false);
    send (94, 127);
    EXPECT_FALSE (first.flowModeActive);
    EXPECT_FALSE (second.flowModeActive);
    send (94, 127);
    EXPECT_TRUE (first.flowModeActive);
    EXPECT_TRUE (second.flowModeActive);

    second.setLinkSequenceActive (true);
    send (95, 127);
    EXPECT_TRUE (first.linkSequenceActive);
    EXPECT_TRUE (second.linkSequenceActive);
    send (95, 127);
    EXPECT_FALSE (first.linkSequenceActive);
    EXPECT_FALSE (second.linkSequenceActive);

    // Disintegrate and grow switch each other off.
    send (96, 127);
    EXPECT_EQ (first.disintegrationMode, KWDisintegrationMode::disintegrationOn);
    send (97, 127);
    EXPECT_EQ (first.disintegrationMode, KWDisintegrationMode::growOn);
    EXPECT_EQ (second.disintegrationMode, KWDisintegrationMode::growOn);
    send (97, 127);
    EXPECT_EQ (first.disintegrationMode, KWDisintegrationMode::growOff);
    send (96, 127);
    send (96, 127);
    EXPECT_EQ (first.disintegrationMode, KWDisintegrationMode::disintegrationOff);
    EXPECT_EQ (second.disintegrationMode, KWDisintegrationMode::disintegrationOff);
}

TEST_F (MidiLearnTest, ResetClearsTheUnlockedStepsOfBothSequences)
{
    map ({ { 1, 98 }, { 16, 99 } });

    for (auto* s : { &processor.firstSequencer, &processor.secondSequencer })
    {
        s->steps[3]->setValue (0.7f);
        s->steps[4]->setValue (0.8f);
        s->steps[4]->setLocked (true);
    }

    // 126 leaves the levels alone. 127 clears only the unlocked step 3, while the locked step 4
    // keeps 0.8; slot 16 then unlocks it.
    send (98, 126);
    EXPECT_EQ (processor.firstSequencer.steps[3]->getLevel(), 0.7f);

    send (98, 127);

    for (auto* s : { &processor.firstSequencer, &processor.secondSequencer })
    {
        EXPECT_EQ (s->steps[3]->getLevel(), 0.0f);
        EXPECT_EQ (s->steps[4]->getLevel(), 0.8f);
    }

    send (99, 127);

    for (auto* s : { &processor.firstSequencer, &processor.secondSequencer })
        EXPECT_FALSE (s->steps[4]->locked);
}

TEST_F (MidiLearnTest, FromTheAudioThreadPatternTogglesRunInTurnOnTheMessageThread)
{
    auto& first = processor.firstSequencer;
    map ({ { 2, 94 }, { 3, 95 }, { 10, 96 } });

    std::thread audio ([&]
    {
        // Flow mode toggled twice, the complexity set, the shuffle set: all in one block.
        learn.processMidi (controllers ({ { 1, 94, 127 }, { 1, 95, 0 }, { 1, 94, 127 }, { 1, 96, 127 } }));
        EXPECT_EQ (first.shuffle, 1.0f); // at once
    });
    audio.join();

    EXPECT_TRUE (first.flowModeActive);
    EXPECT_EQ (first.complexity, KWComplexity::normal);

    // Complexity 0 becomes subtle on delivery. Each flow toggle inverts what the previous one
    // left, so after two the flow mode is back on.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.complexity == KWComplexity::subtle; }));
    runMessageLoopUntil ([&] { return manager.messageQueue.getNumPending() == 0; });

    // Each toggle inverted what the one before it left.
    EXPECT_TRUE (first.flowModeActive);
    EXPECT_TRUE (processor.secondSequencer.flowModeActive);
}

//==============================================================================
TEST_F (MidiLearnTest, LearningSavesTheMapIntoTheState)
{
    learn.setSelectedMapping (dryWetSlot);
    learn.setMidiLearnActive (true);
    learn.setMidiInputChannel (4);
    // Learning on the test thread writes the mapping and the channel into the processor's
    // gateNonAutoParent child at once.
    send (7, 64, 4);

    const auto tree = processor.valueTreeState.state.getChildWithName (KWIdentifiers::gateNonAutoParent);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ ((int) tree["Dry_Wet"], 7);
    EXPECT_EQ ((int) tree["midiInputChannel"], 4);

    // From the audio thread the save waits for the message thread, once for the whole stream.
    learn.setSelectedMapping (smootherSlot);
    std::thread audio ([&]
    {
        for (int i = 0; i < 20; ++i)
            send (8, i, 4);
    });
    audio.join();

    // From the audio thread the saved value lags behind and becomes 8 only after the loop
    // delivers.
    EXPECT_NE ((int) tree["Smoother"], 8);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return (int) tree["Smoother"] == 8; }));
    EXPECT_EQ ((int) tree["Dry_Wet"], 7);
}

TEST (MidiLearnQuickPresets, AQuickPresetControllerLoadsThePresetOnItsSlot)
{
    PresetsTestFolder temp;
    // The presets file is read from the temporary folder for as long as this object lives.
    const KWPresetsFile::ScopedDefaultFolder folder (temp.folder);
    KWProcessor processor;
    auto& state = processor.manager.state;
    auto& step = *processor.firstSequencer.steps[3];

    juce::ValueTree map ("gateNonAutoParent");
    map.setProperty ("Quick_Preset_2", 40, nullptr);
    map.setProperty ("Quick_Preset_5", 41, nullptr);
    map.setProperty ("Quick_Preset_8", 42, nullptr);
    processor.manager.midiLearnManager.loadState (map);

    step.setValue (0.25f);
    // addQuickPreset(1) stores the current levels under the key Quick_Preset_2, and
    // addQuickPreset(4) under Quick_Preset_5, so the step's level shows which preset was loaded.
    state.addQuickPreset (1);   // the file's first preset, on slot 2
    step.setValue (0.75f);
    state.addQuickPreset (4);   // on slot 5
    step.setValue (0.5f);

    // Each message goes through a separate thread and the loop runs until the queue is empty, so a
    // preset load has finished when the helper returns.
    auto send = [&] (int controller, int value)
    {
        std::thread audio ([&] { processor.manager.midiLearnManager.processMidi (controllers ({ { 1, controller, value } })); });
        audio.join();
        runMessageLoopUntil ([&] { return processor.manager.messageQueue.getNumPending() == 0; });
    };

    // 126 loads nothing, so the step keeps 0.5.
    send (41, 126);
    EXPECT_EQ (step.getLevel(), 0.5f);

    send (41, 127);
    EXPECT_EQ (step.getLevel(), 0.75f);

    send (40, 127);
    EXPECT_EQ (step.getLevel(), 0.25f);

    // A slot that holds no preset loads the file's first one.
    step.setValue (0.5f);
    // Quick_Preset_8 holds no preset, so the file's first preset (0.25) is loaded.
    send (42, 127);
    EXPECT_EQ (step.getLevel(), 0.25f);
}

TEST_F (MidiLearnTest, TheDiceIsOneUndoStepForBothSequences)
{
    auto& first = processor.firstSequencer;
    auto& second = processor.secondSequencer;
    map ({ { 0, 100 } });
    // The history is cleared so that the single canUndo and undo below can only refer to the dice
    // action.
    processor.undoManager.clearUndoHistory();

    const auto firstBefore = first.getPattern();
    const auto secondBefore = second.getPattern();

    std::thread audio ([&] { send (100, 127); });
    audio.join();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return first.getPattern() != firstBefore && second.getPattern() != secondBefore; }));
    runMessageLoopUntil ([&] { return manager.messageQueue.getNumPending() == 0; });

    // Both sequences hold new levels in their loop range, and one undo takes both back.
    ASSERT_TRUE (processor.undoManager.canUndo());
    // One undo restores the levels of both sequences, so the dice recorded both sequences in one
    // undo step.
    manager.state.undo();
    EXPECT_TRUE (first.getPattern().levels == firstBefore.levels);
    EXPECT_TRUE (second.getPattern().levels == secondBefore.levels);
}

TEST_F (MidiLearnTest, MovesAndCopiesActOnTheSequencesTheyName)
{
    auto& first = processor.firstSequencer;
    auto& second = processor.secondSequencer;
    map ({ { 20, 101 }, { 21, 102 }, { 29, 103 }, { 30, 104 } });

    for (auto* s : { &first, &second })
        for (auto& step : s->steps)
            step->setValue (0.0f);

    // Each sequence gets one marked step. A move right takes 5→6 and 9→10, and two moves left then
    // take them to 4 and 8.
    first.steps[5]->setValue (1.0f);
    second.steps[9]->setValue (0.5f);

    send (102, 127); // right, both sequences
    EXPECT_EQ (first.steps[6]->getLevel(), 1.0f);
    EXPECT_EQ (second.steps[10]->getLevel(), 0.5f);

    send (101, 127); // left
    send (101, 127);
    EXPECT_EQ (first.steps[4]->getLevel(), 1.0f);
    EXPECT_EQ (second.steps[8]->getLevel(), 0.5f);

    // Copying the first sequence into the second replaces the second's levels, so its step 8
    // becomes 0 and step 4 becomes 1.
    send (103, 127); // the first sequence into the second
    EXPECT_EQ (second.steps[4]->getLevel(), 1.0f);
    EXPECT_EQ (second.steps[8]->getLevel(), 0.0f);

    first.steps[4]->setValue (0.0f);
    second.steps[20]->setValue (0.25f);
    send (104, 127); // the second into the first
    EXPECT_EQ (first.steps[4]->getLevel(), 1.0f);
    EXPECT_EQ (first.steps[20]->getLevel(), 0.25f);
}

TEST_F (MidiLearnTest, DensityRandomGivesTheSoundingStepsNewDensities)
{
    map ({ { 19, 105 } });

    for (auto* s : { &processor.firstSequencer, &processor.secondSequencer })
    {
        // With all 32 steps sounding at full level, every one of them must get a density above 1.
        s->setDensityCounter (32);

        for (int i = 0; i < 32; ++i)
            s->steps[(size_t) i]->setValue (1.0f);
    }

    send (105, 127);

    for (auto* s : { &processor.firstSequencer, &processor.secondSequencer })
    {
        int cut = 0;

        for (int i = 0; i < 32; ++i)
            cut += s->densitySteps[(size_t) i]->getDensity() > 1 ? 1 : 0;

        EXPECT_EQ (cut, 32);
    }
}
