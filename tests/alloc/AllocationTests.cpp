// Counts every heap allocation made on the audio thread inside processBlock, through the shared
// counter that replaces the C library's allocation functions.

#include "AllocationCounter.h"
#include "GateRig.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** Allocations seen on the counted stretches of every thread. */
std::atomic<std::uint64_t> allocationsSeen { 0 };

/** Runs fn; when count is true, the allocations this thread makes meanwhile are added to
    allocationsSeen. */
template <typename Fn>
void counted (bool count, Fn&& fn)
{
    if (! count)
    {
        fn();
        return;
    }

    const ScopedAllocationCounter counter;
    fn();
    allocationsSeen += counter.getCount();
}
} // namespace

namespace
{
/** Plays a busy pattern through play, tempo changes, stop, restart and a block larger than
    prepared, the way a host's audio thread would. */
void playScenario (GateRig& rig, bool count)
{
    juce::AudioBuffer<float> audio (2, 4096);
    juce::Random random (11);
    std::int64_t position = -3000;

    auto run = [&] (int numBlocks, int blockSize, bool playing, double bpm)
    {
        rig.host.info.setBpm (bpm);

        for (int b = 0; b < numBlocks; ++b)
        {
            audio.setSize (2, blockSize, false, false, true);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    audio.setSample (ch, i, random.nextFloat() - 0.5f);

            rig.host.info.setIsPlaying (playing);
            rig.host.info.setTimeInSamples (position);

            counted (count, [&] { rig.processor->processBlock (audio, rig.midi); });

            position += blockSize;
        }
    };

    run (300, 512, true, 120.0);
    run (100, 512, true, 93.0);
    run (50, 512, false, 93.0);
    position -= 100000;
    run (100, 512, true, 174.0);
    run (5, 4096, true, 174.0);
    run (100, 64, true, 60.0);
    run (20, 512, false, 60.0);
    run (100, 512, true, 120.0);
}
} // namespace

TEST (AudioCallback, MakesNoHeapAllocationWhilePlayingStoppingAndChangingTempo)
{
    GateRig rig (2, 48000.0, 512);
    GatePattern pattern;
    juce::Random random (4);

    for (int seq = 0; seq < 2; ++seq)
    {
        for (int step = 0; step < 64; ++step)
        {
            pattern.levels[(size_t) seq][(size_t) step] = random.nextFloat();
            pattern.densities[(size_t) seq][(size_t) step] = 1 + random.nextInt (4);
        }
    }

    pattern.rangeStart = 0;
    pattern.rangeEnd = 63;
    pattern.motion = KWMotion::pingPong;
    pattern.shuffle = 0.5f;
    pattern.dryWet = 0.6f;
    rig.apply (pattern);

    // The audio thread plays while the message thread delivers what it posts.
    // The first pass grows the wet buffer once, for the block larger than prepared; after that
    // nothing may allocate.
    std::atomic<bool> done { false };
    int warmUpAllocations = 0;
    std::thread audioThread ([&]
    {
        playScenario (rig, true);
        warmUpAllocations = (int) allocationsSeen.exchange (0);
        playScenario (rig, true);
        playScenario (rig, true);
        done = true;
    });

    testing_support::runMessageLoopUntil ([&] { return done.load(); }, 60000);
    audioThread.join();
    EXPECT_TRUE (testing_support::runUntilDelivered (rig.processor->manager.messageQueue));

    if (ScopedAllocationCounter::isAvailable())
    {
        EXPECT_GE (warmUpAllocations, 1);
    }
    EXPECT_EQ (allocationsSeen.load(), 0u);
}

TEST (AudioCallback, MakesNoHeapAllocationWhenTheHostChangesParameters)
{
    GateRig rig (2, 44100.0, 512);
    auto& processor = *rig.processor;
    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();

    // Every parameter moves in every block, as automation delivered with the block: before
    // the callback, as the VST3 wrapper hands it over, and from inside it.
    auto moveEveryParameter = [&processor] (int block)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost ((block % 2) == 0 ? 0.2f : 0.9f);
    };

    struct ChangingHost : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            change();
            PositionInfo info;
            info.setIsPlaying (true);
            return info;
        }

        std::function<void()> change;
    };

    int block = 0;
    ChangingHost host;
    host.change = [&] { moveEveryParameter (block++); };
    processor.setPlayHead (&host);

    std::atomic<bool> done { false };
    std::thread audioThread ([&]
    {
        auto play = [&] (bool count)
        {
            for (int b = 0; b < 200; ++b)
            {
                counted (count, [&]
                {
                    moveEveryParameter (block++);
                    const juce::ScopedLock sl (processor.getCallbackLock());
                    processor.processBlock (audio, rig.midi);
                });
            }
        };

        play (false);
        allocationsSeen = 0;
        play (true);

        // Flow mode ends off (its default is on).
        moveEveryParameter (0);
        done = true;
    });

    testing_support::runMessageLoopUntil ([&] { return done.load(); }, 60000);
    audioThread.join();

    // The hand-overs arrive when the message thread gets to them: waited for, with a deadline.
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&]
    {
        return processor.manager.messageQueue.getNumPending() == 0
            && ! processor.firstSequencer.flowModeActive.load()
            && ! processor.secondSequencer.flowModeActive.load();
    }, 30000));

    EXPECT_EQ (allocationsSeen.load(), 0u);

    // The hand-overs arrived: the last values are in the model.
    EXPECT_FALSE (processor.firstSequencer.flowModeActive.load());
    EXPECT_FALSE (processor.secondSequencer.flowModeActive.load());
}

TEST (AudioCallback, CountsAllocations)
{
    // The counter itself works: an allocation inside the counted region is seen.
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations cannot be counted in this build";

    int* p = nullptr;
    counted (true, [&] { p = new int (3); });
    delete p;
    EXPECT_GE (allocationsSeen.load(), 1u);
    allocationsSeen = 0;
}

namespace
{
enum class RangeEndAction { infinity, disintegrate, grow };

std::string rangeEndActionName (const ::testing::TestParamInfo<RangeEndAction>& info)
{
    switch (info.param)
    {
        case RangeEndAction::infinity:      return "Infinity";
        case RangeEndAction::disintegrate:  return "Disintegrate";
        case RangeEndAction::grow:          return "Grow";
    }

    return {};
}
} // namespace

class RangeEndActions : public ::testing::TestWithParam<RangeEndAction> {};

TEST_P (RangeEndActions, ChangeThePatternAtPassEndsWithoutAllocating)
{
    // Loop of 8 steps of a 32nd note at 120 BPM and 48 kHz: 3000 samples a step, a pass every
    // 24000 samples, so 512-sample blocks end on the loop's last step about once per pass.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int rangeEnd = 7;

    GateRig rig (2, sampleRate, blockSize);
    GatePattern pattern;
    pattern.rangeStart = 0;
    pattern.rangeEnd = rangeEnd;
    pattern.noteValue = KWNoteLength::thirtySecond;
    rig.apply (pattern);

    auto& first = rig.processor->firstSequencer;
    auto& second = rig.processor->secondSequencer;

    // As the control panel does it: both sequences, the first one first.
    for (auto* s : { &first, &second })
    {
        s->random.setSeed (s->index + 5);
        s->setComplexity (KWComplexity::complex);

        switch (GetParam())
        {
            case RangeEndAction::infinity:
                s->setInfinityActive (true);
                s->setInfinityStepperCount (1);
                break;

            case RangeEndAction::disintegrate:
                s->setDisintegrationActive (KWDisintegrationMode::disintegrationOn);
                break;

            case RangeEndAction::grow:
                s->setGrowActive (KWDisintegrationMode::growOn);
                break;
        }
    }

    EXPECT_TRUE (testing_support::runUntilDelivered (rig.processor->manager.messageQueue));
    allocationsSeen = 0;

    const auto cycleLength = rig.processor->playhead.cycleLength.load();
    ASSERT_GT (cycleLength, 0.0);

    // The loop step the callback reports for a block: that of its last sample.
    auto lastLoopStep = [&] (std::int64_t blockStart)
    {
        const auto pos = (double) (blockStart + blockSize - 1);
        const auto l = std::fmod (pos, cycleLength) * 64.0 / cycleLength;
        return (int) std::floor (std::fmod (l, rangeEnd + 1.0));
    };

    constexpr int numBlocks = 47 * 8;   // about eight passes
    std::vector<bool> patternChanged ((size_t) numBlocks), passEnded ((size_t) numBlocks);
    std::atomic<bool> done { false };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> audio (2, blockSize);
        juce::Random noise (3);
        int previousStep = 0;

        for (int b = 0; b < numBlocks; ++b)
        {
            const auto start = (std::int64_t) b * blockSize;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    audio.setSample (ch, i, noise.nextFloat() - 0.5f);

            const auto before = first.getPattern();
            rig.host.info.setIsPlaying (true);
            rig.host.info.setTimeInSamples (start);

            counted (true, [&] { rig.processor->processBlock (audio, rig.midi); });

            const auto step = lastLoopStep (start);
            passEnded[(size_t) b] = step == rangeEnd && previousStep != rangeEnd;
            patternChanged[(size_t) b] = first.getPattern().levels != before.levels;
            previousStep = step;
        }

        done = true;
    });

    testing_support::runMessageLoopUntil ([&] { return done.load(); }, 60000);
    audioThread.join();
    EXPECT_TRUE (testing_support::runUntilDelivered (rig.processor->manager.messageQueue));

    int passes = 0, changes = 0;

    for (int b = 0; b < numBlocks; ++b)
    {
        passes += passEnded[(size_t) b] ? 1 : 0;
        changes += patternChanged[(size_t) b] ? 1 : 0;

        // The engine plays the new pattern from the block after the one that ended the pass.
        if (patternChanged[(size_t) b])
        {
            EXPECT_TRUE (passEnded[(size_t) b]) << "block " << b;
        }

        // The dice renews the pattern at every pass; a disintegrate or grow cycle may end
        // before the last pass, or repeat a pass that changes nothing.
        if (GetParam() == RangeEndAction::infinity && passEnded[(size_t) b])
        {
            EXPECT_TRUE (patternChanged[(size_t) b]) << "block " << b;
        }
    }

    EXPECT_GE (passes, 6);
    EXPECT_GE (changes, 3);
    EXPECT_EQ (allocationsSeen.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P (AudioCallback, RangeEndActions,
                          ::testing::Values (RangeEndAction::infinity, RangeEndAction::disintegrate, RangeEndAction::grow),
                          rangeEndActionName);

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
