// Threads as a host uses them: one stress test per race, each bounded in time.

#include "KWAudioThread.h"
#include "KWIdentifiers.h"
#include "KWProcessor.h"
#include "KWStateChunk.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

/** A play head that says the transport runs, fast, so that passes end often. */
struct RunningHost : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (300.0);
        return info;
    }
};

/** A processor's chunk with every attribute but the parameters' ids set to value. */
juce::MemoryBlock chunkWithEveryValue (const juce::String& value)
{
    KWProcessor source;
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    auto xml = KWStateChunk::read (chunk.getData(), (int) chunk.getSize());

    if (xml == nullptr)
        return chunk;

    std::function<void (juce::XmlElement&)> setAll = [&] (juce::XmlElement& element)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (element.getAttributeName (i) != "id")
                element.setAttribute (element.getAttributeName (i), value);

        for (auto* child : element.getChildIterator())
            setAll (*child);
    };

    setAll (*xml);
    juce::MemoryBlock out;
    KWStateChunk::write (*xml, out);
    return out;
}

/** Plays blocks on its own thread, under the callback lock as a wrapper does, until stopped. */
class AudioThread
{
public:
    AudioThread (KWProcessor& p, juce::MidiBuffer midiToSend = {}) : processor (p), midi (std::move (midiToSend))
    {
        processor.setPlayHead (&host);
        processor.prepareToPlay (48000.0, 64);
        thread = std::thread ([this]
        {
            juce::AudioBuffer<float> audio (2, 64);

            while (! stop.load())
            {
                audio.clear();
                auto blockMidi = midi;
                {
                    const juce::ScopedLock sl (processor.getCallbackLock());
                    processor.processBlock (audio, blockMidi);
                }
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (100));
            }
        });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
        processor.setPlayHead (nullptr);
    }

    std::atomic<int> blocks { 0 };

private:
    KWProcessor& processor;
    juce::MidiBuffer midi;
    RunningHost host;
    std::atomic<bool> stop { false };
    std::thread thread;
};
} // namespace

//==============================================================================
// A host thread that is not the message thread restores and saves in turn while the message
// thread runs its own work (the value tree state's timer, posted hand-overs), then tears the
// processor down: the model has one thread at a time, and the heap stays whole.
TEST (HostThreads, RestoreAndSaveInTurnOnAHostThreadThenTearDown)
{
    const auto high = chunkWithEveryValue ("1e39");
    const auto low = chunkWithEveryValue ("-1e39");
    std::atomic<bool> done { false };
    std::atomic<int> rounds { 0 };

    std::thread host ([&]
    {
        auto processor = std::make_unique<KWProcessor>();

        {
            AudioThread audio (*processor);
            const auto end = Clock::now() + std::chrono::seconds (3);

            // At least the few rounds checked below, however slowly this thread is scheduled.
            for (int round = 0; round < 3000 && (Clock::now() < end || round < 4); ++round)
            {
                const auto& chunk = (round % 2) == 0 ? high : low;
                processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
                juce::MemoryBlock saved;
                processor->getStateInformation (saved);
                ++rounds;
            }
        }

        processor.reset();
        done = true;
    });

    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return done.load(); }, 120000));
    host.join();

    // A few thousand rounds on a quiet machine; a loaded one or a sanitizer build gets through
    // fewer in the time allowed.
    EXPECT_GE (rounds.load(), 4);
    RecordProperty ("rounds", rounds.load());
}

namespace
{
/** A message thread that runs its loop until a host thread asks it to stall, as a host's UI
    thread does while it waits for its worker: the request is granted only once the message
    thread has stopped serving messages, and it stays stopped until the request ends. */
class StallableMessageThread
{
public:
    /** Runs the message loop on the calling (message) thread until finished returns true;
        returns false if a stall outlived its deadline. */
    bool runUntil (const std::function<bool()>& finished)
    {
        while (! finished())
        {
            {
                std::unique_lock<std::mutex> lock (mutex);

                if (stallRequested)
                {
                    stalled = true;
                    changed.notify_all();

                    if (! changed.wait_for (lock, std::chrono::seconds (60), [this] { return ! stallRequested; }))
                        return false;

                    stalled = false;
                    continue;
                }
            }

            if (! juce::dispatchNextMessageOnSystemQueue (true))
            {
                std::unique_lock<std::mutex> lock (mutex);
                changed.wait_for (lock, std::chrono::milliseconds (1), [this] { return stallRequested; });
            }
        }

        return true;
    }

    /** From another thread: returns once the message thread serves no more messages. */
    void stall()
    {
        std::unique_lock<std::mutex> lock (mutex);
        stallRequested = true;
        changed.notify_all();
        changed.wait (lock, [this] { return stalled; });
    }

    /** From the thread that stalled it: lets the message thread run again. */
    void resume()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stallRequested = false;
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool stallRequested = false, stalled = false;
};
} // namespace

// A host thread restores, moves a parameter and saves, in turn, while the message thread, the
// host's UI thread, runs in some rounds and in the others waits for the host thread without
// running its loop: a restore and a save in a stalled round cannot get the message thread and
// go the way that does not wait. Whatever the mix, every save holds the parameter the host set
// last, and the processor ends with the last restore and that parameter.
TEST (HostThreads, RestoreAndSaveInTurnWhileTheMessageThreadStallsAtTimes)
{
    const auto chunkWithLevel = [] (float level)
    {
        KWProcessor source;

        for (auto& step : source.firstSequencer.steps)
            step->setValue (level);

        source.manager.state.saveState();
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        return chunk;
    };

    const juce::MemoryBlock chunks[] = { chunkWithLevel (0.25f), chunkWithLevel (0.75f) };
    const float levels[] = { 0.25f, 0.75f };
    const auto mixOf = [] (int round) { return (float) (round % 7) / 8.0f; };

    // Every third round stalls; a stalled round waits out both calls' bounds.
    const auto stallsIn = [] (int round) { return round % 3 == 2; };
    constexpr int minStalledRounds = 3;

    KWProcessor processor;
    auto* mix = processor.valueTreeState.getParameter (KWIdentifiers::dryWetAtt);
    StallableMessageThread messageThread;
    std::atomic<bool> done { false };
    std::atomic<int> rounds { 0 }, lastRound { -1 }, stalledRounds { 0 }, restoresHandedOver { 0 },
                     savesWithoutTheMix { 0 };

    {
        AudioThread audio (processor);

        std::thread host ([&]
        {
            const auto end = Clock::now() + std::chrono::seconds (3);

            for (int round = 0; round < 400 && (Clock::now() < end || stalledRounds.load() < minStalledRounds); ++round)
            {
                const bool stalled = stallsIn (round);

                if (stalled)
                {
                    messageThread.stall();
                    ++stalledRounds;
                }

                const auto& chunk = chunks[round % 2];
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

                // Only a restore that could not wait for the message thread leaves one waiting.
                if (processor.stateWatcher.isRestorePending())
                    ++restoresHandedOver;

                mix->setValueNotifyingHost (mixOf (round));
                lastRound = round;

                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                auto xml = KWStateChunk::read (saved.getData(), (int) saved.getSize());
                auto* parameter = xml != nullptr ? xml->getChildByAttribute ("id", KWIdentifiers::dryWetAtt) : nullptr;

                if (parameter == nullptr || (float) parameter->getDoubleAttribute ("value") != mixOf (round))
                    ++savesWithoutTheMix;

                if (stalled)
                    messageThread.resume();

                ++rounds;
            }

            done = true;
        });

        const bool stallsEnded = messageThread.runUntil ([&] { return done.load(); });
        host.join();
        ASSERT_TRUE (stallsEnded);
    }

    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return ! processor.stateWatcher.isRestorePending(); }));
    ASSERT_TRUE (testing_support::runPendingMessages());
    ASSERT_GE (lastRound.load(), 0);

    // Every stalled round's restore went down the path that does not wait; the others may have.
    ASSERT_GE (stalledRounds.load(), minStalledRounds);
    EXPECT_GE (restoresHandedOver.load(), stalledRounds.load());
    EXPECT_EQ (savesWithoutTheMix.load(), 0);

    for (auto& step : processor.firstSequencer.steps)
        ASSERT_EQ (step->getLevel(), levels[lastRound.load() % 2]);

    EXPECT_EQ (processor.valueTreeState.getRawParameterValue (KWIdentifiers::dryWetAtt)->load(), mixOf (lastRound.load()));
    EXPECT_EQ (processor.volume->dryWet.load(), mixOf (lastRound.load()));

    RecordProperty ("rounds", rounds.load());
    RecordProperty ("restores handed over", restoresHandedOver.load());
}

//==============================================================================
// The message thread stalls while the audio thread floods the queue with announcements; the
// learned actions after the flood still run, each as often as triggered.
TEST (MessageQueueFull, NoLearnedActionIsLostWhileTheMessageThreadStalls)
{
    constexpr int globalDiceSlot = 0, flowModeSlot = 2, dryWetSlot = 11;

    KWProcessor processor;
    auto& learn = processor.manager.midiLearnManager;
    learn.mappings[dryWetSlot] = 20;
    learn.mappings[globalDiceSlot] = 21;
    learn.mappings[flowModeSlot] = 22;

    processor.firstSequencer.setRange (0, 31);
    const auto before = processor.firstSequencer.getPattern();
    const bool flowBefore = processor.firstSequencer.flowModeActive.load();
    testing_support::runMessageLoopUntil ([&] { return processor.manager.messageQueue.getNumPending() == 0; });

    juce::MidiBuffer midi;

    for (int i = 0; i < 1100; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, i % 127), 0);

    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 1);

    for (int i = 0; i < 3; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 22, 127), 2);

    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 3);

    // The message thread (this one) delivers nothing while the audio thread plays the block.
    processor.prepareToPlay (48000.0, 64);
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    });
    audio.join();

    // The flood did fill the ring: announcements were dropped.
    ASSERT_GT (processor.manager.messageQueue.getNumDropped(), 0u);
    EXPECT_EQ (processor.volume->dryWet.load(), 1.0f);

    // Once the message thread runs again, the dice ran and the flow switch flipped three times.
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&]
    {
        return processor.manager.messageQueue.getNumPending() == 0
            && processor.firstSequencer.getPattern().levels != before.levels
            && processor.firstSequencer.flowModeActive.load() != flowBefore;
    }, 20000));

    EXPECT_NE (processor.firstSequencer.flowModeActive.load(), flowBefore);
    EXPECT_NE (processor.secondSequencer.flowModeActive.load(), flowBefore);
}

//==============================================================================
// The audio thread wakes the message thread at most once per block, and not at all for a block
// that posted nothing.
TEST (MessageQueueWake, AtMostOncePerBlockAndNeverForAnEmptyBlock)
{
    KWMessageQueue queue;
    std::atomic<int> ran { 0 };

    auto block = [&] (int posts)
    {
        std::thread audio ([&]
        {
            const KWAudioThread::Scope audioThread;
            const KWMessageQueue::AudioBlock scope (queue);
            const auto wakesBefore = queue.getNumWakes();

            for (int i = 0; i < posts; ++i)
                queue.post (&queue, [&ran] { ++ran; });

            // Nothing wakes before the block ends.
            EXPECT_EQ (queue.getNumWakes(), wakesBefore);
        });
        audio.join();
    };

    const auto wakesAtStart = queue.getNumWakes();
    block (0);
    EXPECT_EQ (queue.getNumWakes(), wakesAtStart);

    block (100);
    EXPECT_EQ (queue.getNumWakes(), wakesAtStart + 1);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return ran.load() == 100; }));

    block (0);
    EXPECT_EQ (queue.getNumWakes(), wakesAtStart + 1);

    block (3);
    EXPECT_EQ (queue.getNumWakes(), wakesAtStart + 2);
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return ran.load() == 103; }));
}

//==============================================================================
// Writers on the message thread (reset, lock reset, reload, commit) and generators on the audio
// thread share the pattern under its one lock; nothing interleaves and nothing waits in a
// cycle.
TEST (PatternLock, MessageThreadWritersAndAudioThreadGeneratorsShareThePattern)
{
    KWProcessor processor;
    auto& first = processor.firstSequencer;
    auto& second = processor.secondSequencer;
    first.setRange (0, 3);
    second.setRange (0, 3);
    first.setInfinityActive (true);
    second.setInfinityActive (true);
    first.setInfinityStepperCount (1);
    second.setInfinityStepperCount (1);

    std::atomic<bool> stop { false };
    std::atomic<int> passes { 0 };

    std::thread audio ([&]
    {
        const KWAudioThread::Scope audioThread;

        while (! stop.load())
        {
            // Pass ends, as the callback reports them: the dice runs at each.
            for (int step : { 1, 2, 3 })
            {
                first.setCurrentStep (step);
                second.setCurrentStep (step);
            }

            first.moveSequenceRight();
            ++passes;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    const auto end = Clock::now() + std::chrono::milliseconds (1500);
    const auto deadline = end + std::chrono::seconds (60);

    // Until the audio thread has played a few passes too, however slowly it is scheduled.
    for (int i = 0; (Clock::now() < end || passes.load() < 3) && Clock::now() < deadline; ++i)
    {
        switch (i % 4)
        {
            case 0: first.resetSequencer(); break;
            case 1: second.resetLockSteps(); break;
            case 2: processor.manager.state.loadState (false); break;
            case 3: first.commitStepEdit(); break;
        }

        testing_support::runMessageLoop (1);
    }

    stop = true;
    audio.join();
    EXPECT_GT (passes.load(), 0);

    // Whatever the audio thread handed over runs, and the model settles.
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return processor.manager.messageQueue.getNumPending() == 0; }));

    // After the last reload, the pattern is exactly what the state tree holds.
    processor.manager.state.saveState();
    const auto saved = first.getPattern();
    processor.manager.state.loadState (false);
    EXPECT_EQ (first.getPattern().levels, saved.levels);
}
