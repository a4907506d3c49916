#include "AllocationCounter.h"
#include "GateRig.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
/** A stereo block of a constant signal. */
juce::AudioBuffer<float> constantBlock (int numSamples, float value = 0.5f)
{
    juce::AudioBuffer<float> audio (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (audio.getWritePointer (ch), value, numSamples);

    return audio;
}

/** Every step of both sequences fully open. */
GatePattern openPattern()
{
    GatePattern p;

    for (auto& sequence : p.levels)
        sequence.fill (1.0f);

    return p;
}

void learnFromState (KWMidiLearnManager& learn, std::initializer_list<std::pair<const char*, int>> functionController)
{
    juce::ValueTree tree ("gateNonAutoParent");

    for (const auto& [name, controller] : functionController)
        tree.setProperty (name, controller, nullptr);

    learn.loadState (tree);
}
} // namespace

TEST (MidiAudioCallback, TheBlocksMidiOutIsOnlyTheGatesControllers)
{
    GateRig rig (2, 44100.0, 512);
    rig.apply (openPattern());
    auto& midiOut = rig.processor->manager.midiOut;

    auto audio = constantBlock (512);
    rig.midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    rig.process (audio, 0, true);
    EXPECT_TRUE (rig.midi.isEmpty()); // both outputs off: nothing, the note is not passed through

    midiOut.setOutActive1 (true);
    midiOut.setMidiChannelOut1 (3);
    midiOut.setOutActive2 (true);
    midiOut.setMidiChannelOut2 (4);

    // The gates open towards the steps' level while the transport plays...
    std::int64_t position = 512;
    int last1 = -1;

    for (int block = 0; block < 20; ++block, position += 512)
    {
        rig.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 1), 5);
        rig.process (audio, position, true);

        ASSERT_EQ (rig.midi.getNumEvents(), 2);
        const auto first = (*rig.midi.begin()).getMessage();
        const auto second = (*std::next (rig.midi.begin())).getMessage();
        EXPECT_EQ (first.getChannel(), 3);
        EXPECT_EQ (first.getControllerNumber(), 2);
        EXPECT_EQ (second.getChannel(), 4);
        EXPECT_EQ (second.getControllerNumber(), 3);
        EXPECT_GE (first.getControllerValue(), last1);
        EXPECT_EQ (first.getControllerValue(), (int) (127.0f * (float) rig.processor->gateEngine.gate1));
        last1 = first.getControllerValue();
    }

    EXPECT_GT (last1, 100);

    // ... and hold their value while it stands, which is still sent.
    rig.process (audio, position, false);
    ASSERT_EQ (rig.midi.getNumEvents(), 2);
    EXPECT_EQ ((*rig.midi.begin()).getMessage().getControllerValue(), last1);
}

TEST (MidiAudioCallback, ALearnedControllerActsBeforeTheBlockIsMixed)
{
    GateRig rig (2, 44100.0, 256);
    rig.apply (openPattern());
    learnFromState (rig.processor->manager.midiLearnManager, { { "Dry_Wet", 7 } });

    auto audio = constantBlock (256);
    rig.process (audio, 0, false); // stopped and fully wet: silence
    EXPECT_EQ (audio.getMagnitude (0, 256), 0.0f);

    // Dry/wet to 0 in this block: the mix ramps from the old amount to the new one at once.
    audio = constantBlock (256);
    rig.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 100);
    rig.process (audio, 256, false);
    EXPECT_EQ (rig.processor->volume->dryWet, 0.0f);
    EXPECT_NEAR (audio.getSample (0, 255), 0.5f * 255.0f / 256.0f, 1e-6f);

    audio = constantBlock (256);
    rig.process (audio, 512, false);
    EXPECT_EQ (audio.getSample (0, 0), 0.5f);
    EXPECT_EQ (audio.getSample (1, 255), 0.5f);
}

TEST (MidiAudioCallback, AnEmptyBlockLeavesTheMidiAlone)
{
    GateRig rig (2, 44100.0, 256);
    learnFromState (rig.processor->manager.midiLearnManager, { { "Dry_Wet", 7 } });
    rig.processor->manager.midiOut.setOutActive1 (true);

    juce::AudioBuffer<float> empty (2, 0);
    rig.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 0);
    rig.process (empty, 0, true);

    EXPECT_EQ (rig.midi.getNumEvents(), 1);
    EXPECT_EQ (rig.processor->volume->dryWet, 1.0f);
}

TEST (MidiAudioCallback, ADenseControllerStreamMakesNoHeapAllocation)
{
    GateRig rig (2, 48000.0, 512);
    GatePattern pattern;
    juce::Random random (3);

    for (int seq = 0; seq < 2; ++seq)
        for (int step = 0; step < 64; ++step)
        {
            pattern.levels[(size_t) seq][(size_t) step] = random.nextFloat();
            pattern.densities[(size_t) seq][(size_t) step] = 1 + random.nextInt (4);
        }

    rig.apply (pattern);

    auto& manager = rig.processor->manager;
    learnFromState (manager.midiLearnManager, { { "Dry_Wet", 20 }, { "Smoother", 21 }, { "Shuffle", 22 },
                                                 { "Motion", 23 }, { "Infinity_Counter", 24 }, { "ByPass_Across", 25 },
                                                 { "Density_Counter", 26 }, { "Range_Loop_Right", 27 },
                                                 { "Complexity", 28 }, { "ByPass_Toggle", 29 }, { "Stereo_Mono", 30 } });
    manager.midiOut.setOutActive1 (true);
    manager.midiOut.setOutActive2 (true);

    // Sixteen controllers in every block, on every channel, each mapped function among them:
    // automation of every learned function at once, more than a MIDI cable carries. The values
    // move from block to block.
    juce::MidiBuffer streams[7];

    for (int b = 0; b < 7; ++b)
        for (int i = 0; i < 16; ++i)
            streams[b].addEvent (juce::MidiMessage::controllerEvent (1 + i, 20 + i, (i * 37 + b * 19) % 128), i * 32);

    std::atomic<std::uint64_t> allocations { 0 };
    std::atomic<bool> keptUp { true };
    std::atomic<bool> done { false };

    std::thread audioThread ([&]
    {
        auto audio = constantBlock (512);
        std::int64_t position = 0;

        for (int block = 0; block < 100; ++block, position += 512)
        {
            // The wrapper's buffer, emptied and filled with the block's input.
            rig.midi.clear();
            rig.midi.addEvents (streams[block % 7], 0, -1, 0);

            {
                const ScopedAllocationCounter counter;
                rig.process (audio, position, true);

                if (block >= 2) // the first blocks grow the MIDI buffers once
                    allocations += counter.getCount();
            }

            // The message thread keeps up with the announcements, as in a host: the next block
            // comes once it has delivered this one's, however the two threads are scheduled.
            // (A real audio thread never waits for it; this one stands for a host that is not
            // overloaded.)
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);

            while (manager.messageQueue.getNumPending() > 0)
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    keptUp = false;
                    break;
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            if (! keptUp)
                break;
        }

        done = true;
    });

    testing_support::runMessageLoopUntil ([&] { return done.load(); }, 60000);
    audioThread.join();

    ASSERT_TRUE (keptUp) << "the message thread did not deliver a block's announcements in time";
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (manager.messageQueue.getNumDropped(), 0u);
}
