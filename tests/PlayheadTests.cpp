/*
 * Tests that KWPlayhead, the play head held by KWProcessor, derives sample lengths from sample
 * rate, tempo and note value, rescales its position on tempo or note changes only in standalone,
 * ignores bad tempos and reads a host's position info. Each test builds a processor through
 * makeProcessor, which picks the standalone or VST3 wrapper type before construction. Each test
 * then drives the playhead's setters directly and reads its public fields. Listener tests log
 * notifications with Recorder: changes made on the test thread reach listeners at once, while
 * changes from other threads are queued and only seen once the message loop runs.
 */
#include "KWProcessor.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using testing_support::runMessageLoopUntil;
using testing_support::runUntilDelivered;

namespace
{
// The constructor reads the wrapper type set here; the standalone type turns syncToHost off, as
// StartsFromItsDefaults checks.
std::unique_ptr<KWProcessor> makeProcessor (bool standalone)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                             : juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<KWProcessor>();
    // Resets the static type so that processors made later do not inherit it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Logs each notification in arrival order, so a test can check both what was sent and how many
// times.
struct Recorder : KWPlayhead::Listener
{
    void playingChanged (bool p) override { playing.push_back (p); }
    void tempoChanged (double b) override { tempos.push_back (b); }
    void rangeChanged (const juce::Range<double>& r) override { ranges.push_back (r); }

    std::vector<bool> playing;
    std::vector<double> tempos;
    std::vector<juce::Range<double>> ranges;
};

// A host play head that reports what a test gives it.
struct FakeHost : juce::AudioPlayHead
{
    // An empty Optional, the default, stands for a host that reports no position at all.
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;
};

// One row of the length table: the expected samples per whole note and per step at the given
// tempo, rate and note value.
struct LengthCase
{
    double bpm, sampleRate;
    KWNoteLength note;
    double wholeNote, step;
};

class PlayheadLengths : public ::testing::TestWithParam<LengthCase> {};
} // namespace

// Lengths are compared with EXPECT_DOUBLE_EQ and never rounded, so a fractional step such as
// 5512.5 must survive; the cycle is 64 steps.
TEST_P (PlayheadLengths, FollowTempoRateAndNoteValueWithoutRounding)
{
    const auto& c = GetParam();
    auto processor = makeProcessor (false);
    auto& playhead = processor->playhead;
    // The sample rate is set first, and recalculate then derives the lengths from rate, note value
    // and tempo together.
    processor->prepareToPlay (c.sampleRate, 512);
    playhead.setQuantization (c.note);
    playhead.setTempo (c.bpm);
    playhead.recalculate();

    EXPECT_DOUBLE_EQ (playhead.samplesPerWholeNote, c.wholeNote);
    EXPECT_DOUBLE_EQ (playhead.samplesPerQuarterNote, c.wholeNote / 4.0);
    EXPECT_DOUBLE_EQ (playhead.stepLength, c.step);
    EXPECT_DOUBLE_EQ (playhead.cycleLength, c.step * 64.0);
}

// A whole note is 4 beats of 60 / bpm seconds: at 120 BPM and 44100 Hz that is 2 s, or 88200
// samples, and a sixteenth is 88200 / 16 = 5512.5. At 90 BPM a whole note is 117600 samples and an
// eighth triplet is a twelfth of it, 9800.
INSTANTIATE_TEST_SUITE_P (Table, PlayheadLengths, ::testing::Values (
    LengthCase { 120.0, 44100.0, KWNoteLength::sixteenth, 88200.0, 5512.5 },
    LengthCase { 120.0, 48000.0, KWNoteLength::quarter, 96000.0, 24000.0 },
    LengthCase { 90.0, 44100.0, KWNoteLength::eighthTriplet, 117600.0, 117600.0 / 12.0 },
    LengthCase { 174.0, 48000.0, KWNoteLength::sixtyFourth, 240.0 / 174.0 * 48000.0, 240.0 / 174.0 * 48000.0 / 64.0 },
    LengthCase { 60.0, 96000.0, KWNoteLength::whole, 384000.0, 384000.0 }));

TEST (Playhead, StartsFromItsDefaultsWithNoLengthsYet)
{
    auto processor = makeProcessor (false);
    const auto& playhead = processor->playhead;

    EXPECT_TRUE (playhead.syncToHost);
    EXPECT_EQ (playhead.sampleRate, 44100.0);
    EXPECT_EQ (playhead.bpm, 120.0);
    EXPECT_EQ (playhead.quantization, KWNoteLength::sixteenth);
    EXPECT_FALSE (playhead.playing);
    EXPECT_EQ (playhead.position, 0);
    EXPECT_EQ (playhead.getRange(), juce::Range<double> (0.0, 31.0)) << "the first open's factory preset loops steps 0 to 31";
    // Lengths stay zero until something derives them, such as starting the transport in the next
    // test.
    EXPECT_EQ (playhead.stepLength, 0.0);
    EXPECT_EQ (playhead.cycleLength, 0.0);

    // A standalone processor has no host to follow, so it starts unsynced.
    EXPECT_FALSE (makeProcessor (true)->playhead.syncToHost);
}

TEST (Playhead, TheSixteenthAt120BpmAnd44100IsStepOf5512AndAHalf)
{
    auto processor = makeProcessor (false);
    auto& playhead = processor->playhead;
    playhead.setPlaying (true); // starting the transport derives the lengths

    // 88200 / 16 = 5512.5 samples per step, times 64 steps = 352800 per cycle.
    EXPECT_EQ (playhead.samplesPerWholeNote, 88200.0);
    EXPECT_EQ (playhead.stepLength, 5512.5);
    EXPECT_EQ (playhead.cycleLength, 352800.0);
}

TEST (Playhead, StandaloneTempoChangeKeepsTheBarPosition)
{
    auto processor = makeProcessor (true);
    auto& playhead = processor->playhead;
    Recorder recorder;
    playhead.addListener (&recorder);

    playhead.setPlaying (true);
    // 88200 samples is exactly one whole note at 120 BPM and 44100 Hz.
    playhead.position = 88200;
    // Halving the tempo doubles every length, so the position is scaled to 176400 to stay one
    // whole note in, and a step becomes 11025.
    playhead.setTempo (60.0);

    EXPECT_EQ (playhead.position, 176400);
    EXPECT_EQ (recorder.tempos, std::vector<double> { 60.0 });
    EXPECT_EQ (playhead.stepLength, 11025.0);

    // Setting the same tempo again is not a change and sends no second notification.
    playhead.setTempo (60.0);
    EXPECT_EQ (recorder.tempos.size(), 1u);
    playhead.removeListener (&recorder);
}

TEST (Playhead, StandaloneNoteValueChangeKeepsThePositionInSteps)
{
    auto processor = makeProcessor (true);
    auto& playhead = processor->playhead;
    // 5513 lies just past the first sixteenth step of 5512.5 samples.
    playhead.position = 5513;
    // Eighths double the step to 11025 and the position is scaled by the same ratio: 5513 * 11025
    // / 5512.5 = 11026, still just past step one.
    playhead.setQuantization (KWNoteLength::eighth);

    EXPECT_EQ (playhead.position, 11026);
    EXPECT_EQ (playhead.quantization, KWNoteLength::eighth);
    EXPECT_EQ (playhead.stepLength, 11025.0);
}

TEST (Playhead, PluginTempoAndNoteValueChangesLeaveTheHostsPosition)
{
    auto processor = makeProcessor (false);
    auto& playhead = processor->playhead;
    playhead.position = 5513;
    // With host sync on, the host owns the position, so neither setter rescales it.
    playhead.setTempo (60.0);
    playhead.setQuantization (KWNoteLength::eighth);
    EXPECT_EQ (playhead.position, 5513);
}

TEST (Playhead, StartingTwiceNotifiesOnceAndRewindsTheStandaloneOnce)
{
    // Both modes run the same script; only the rewind on the first start differs.
    for (const bool standalone : { true, false })
    {
        auto processor = makeProcessor (standalone);
        auto& playhead = processor->playhead;
        Recorder recorder;
        playhead.addListener (&recorder);

        playhead.position = 1000;
        // The first start rewinds a standalone playhead to zero, while a plugin keeps the host's
        // position.
        playhead.setPlaying (true);
        EXPECT_EQ (playhead.position, standalone ? 0 : 1000);

        playhead.position = 500;
        // Already playing: neither a rewind nor a second notification follows.
        playhead.setPlaying (true);
        EXPECT_EQ (playhead.position, 500);
        EXPECT_EQ (recorder.playing, std::vector<bool> { true });

        // Stopping notifies, but the position stays where it is.
        playhead.setPlaying (false);
        EXPECT_EQ (recorder.playing, (std::vector<bool> { true, false }));
        EXPECT_EQ (playhead.position, 500);
        playhead.removeListener (&recorder);
    }
}

TEST (Playhead, ListenersOnTheMessageThreadRunWithTheCallbackLockFreeAndTheLengthsUpdated)
{
    // An audio callback must not wait for the editor's listeners, and the listeners take the
    // message queue's delivery lock, which comes before the callback lock.
    struct Checker : KWPlayhead::Listener
    {
        explicit Checker (KWProcessor& p) : processor (p) {}

        void check()
        {
            bool free = false;
            // The lock is tried from another thread, standing in for the audio thread, because a
            // JUCE CriticalSection is reentrant and would always be entered by the thread that
            // holds it.
            std::thread audio ([&]
            {
                free = processor.getCallbackLock().tryEnter();

                if (free)
                    processor.getCallbackLock().exit();
            });
            audio.join();
            lockFree.push_back (free);
            // Recording the step length at notification time shows whether the lengths were
            // rederived before listeners ran.
            stepLengths.push_back (processor.playhead.stepLength.load());
        }

        void playingChanged (bool) override { check(); }
        void tempoChanged (double) override { check(); }

        KWProcessor& processor;
        std::vector<bool> lockFree;
        std::vector<double> stepLengths;
    };

    auto processor = makeProcessor (true);
    Checker checker (*processor);
    processor->playhead.addListener (&checker);
    processor->playhead.setPlaying (true);
    processor->playhead.setTempo (60.0);
    processor->playhead.setPlaying (false);
    processor->playhead.removeListener (&checker);

    // Start, tempo change and stop each notify once, and none of them holds the callback lock
    // while doing so.
    EXPECT_EQ (checker.lockFree, (std::vector<bool> { true, true, true }));
    // 5512.5 at 120 BPM, then 11025 once the tempo halves, unchanged by stopping.
    EXPECT_EQ (checker.stepLengths, (std::vector<double> { 5512.5, 11025.0, 11025.0 }));
}

TEST (Playhead, TemposThatAreNotPositiveNumbersAreIgnored)
{
    auto processor = makeProcessor (true);
    auto& playhead = processor->playhead;
    playhead.setPlaying (true);
    // 4410 lies within the first step; an accepted tempo would rescale it in standalone.
    playhead.position = 4410;

    // Zero, negative, NaN and infinite tempos must each leave tempo, position and lengths exactly
    // as they were.
    for (const double bad : { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity() })
    {
        playhead.setTempo (bad);
        EXPECT_EQ (playhead.bpm, 120.0);
        EXPECT_EQ (playhead.position, 4410);
        EXPECT_EQ (playhead.stepLength, 5512.5);
    }
}

TEST (Playhead, RangeNotifiesOnChangeWithTheRangeCurrentAtDelivery)
{
    auto processor = makeProcessor (false);
    auto& playhead = processor->playhead;
    Recorder recorder;
    playhead.addListener (&recorder);

    // Setting the current range again is not a change and notifies no one.
    playhead.setRange (playhead.getRange());
    EXPECT_TRUE (recorder.ranges.empty());

    // From the test thread the notification arrives at once, before setRange returns.
    playhead.setRange ({ 2.0, 9.0 });
    ASSERT_EQ (recorder.ranges.size(), 1u);
    EXPECT_EQ (recorder.ranges[0], juce::Range<double> (2.0, 9.0));

    recorder.ranges.clear();
    // Changes from another thread are queued, and each queued notification reads the range when it
    // is delivered, so both report the latest one.
    std::thread worker ([&]
    {
        playhead.setRange ({ 3.0, 5.0 });
        playhead.setRange ({ 4.0, 63.0 });
    });
    worker.join();
    EXPECT_EQ (playhead.getRange(), juce::Range<double> (4.0, 63.0));

    // Both queued notifications arrive only once the message loop runs.
    runMessageLoopUntil ([&] { return recorder.ranges.size() == 2; });
    EXPECT_EQ (recorder.ranges, (std::vector<juce::Range<double>> { { 4.0, 63.0 }, { 4.0, 63.0 } }));
    playhead.removeListener (&recorder);
}

TEST (Playhead, ASampleRateChangeRederivesTheLengthsAtOnce)
{
    auto processor = makeProcessor (false);
    auto& playhead = processor->playhead;
    processor->prepareToPlay (44100.0, 512);
    playhead.setPlaying (true);
    ASSERT_EQ (playhead.stepLength, 5512.5);

    // The host switches to 48 kHz while its transport runs: no tempo or transport change follows.
    processor->releaseResources();
    // prepareToPlay alone must rederive the lengths, since no tempo or transport change follows to
    // do it.
    processor->prepareToPlay (48000.0, 512);

    EXPECT_EQ (playhead.sampleRate, 48000.0);
    EXPECT_EQ (playhead.samplesPerWholeNote, 96000.0);
    // 48000 * 2 / 16 = 6000 samples per step at 120 BPM, and 384000 per 64-step cycle.
    EXPECT_EQ (playhead.stepLength, 6000.0);
    EXPECT_EQ (playhead.cycleLength, 384000.0);
}

//==============================================================================
namespace
{
// A host position to fake and the tempo and position the playhead should end with. Empty optionals
// are not set on the info, hostGivesNothing leaves the whole info empty, and noPlayHead passes a
// null play head.
struct HostCase
{
    const char* name;
    std::optional<double> bpm;
    std::optional<juce::int64> timeInSamples;
    std::optional<double> ppq;
    bool playing;
    bool noPlayHead;
    bool hostGivesNothing;
    double expectedBpm;
    juce::int64 expectedPosition;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo (const HostCase& c, std::ostream* os) { *os << c.name; }

class HostSync : public ::testing::TestWithParam<HostCase> {};
} // namespace

TEST_P (HostSync, ReadsTheHostOrFallsBackToTheDefaults)
{
    const auto& c = GetParam();
    auto processor = makeProcessor (false);
    auto& playhead = processor->playhead;
    processor->prepareToPlay (48000.0, 512);
    // A non-zero start shows that the position is overwritten even when the host gives none.
    playhead.position = 777;

    FakeHost host;

    if (! c.hostGivesNothing)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (c.playing);

        if (c.bpm) info.setBpm (*c.bpm);
        if (c.timeInSamples) info.setTimeInSamples (*c.timeInSamples);
        if (c.ppq) info.setPpqPosition (*c.ppq);

        host.info = info;
    }

    // A null play head must be handled like a host that reports nothing.
    playhead.syncWithHost (c.noPlayHead ? nullptr : &host);

    EXPECT_EQ (playhead.playing, c.playing);
    EXPECT_EQ (playhead.bpm, c.expectedBpm);
    EXPECT_EQ (playhead.position, c.expectedPosition);
}

// A quarter note at 120 BPM and 48 kHz is 24000 samples. When timeInSamples is zero or absent, the
// position comes from ppq, floored to a whole sample: 1.5 quarters at 60 BPM is 1.5 * 48000 =
// 72000, and -56.5 samples becomes -57. A non-zero time, as in SamplesWin, wins over ppq. With
// nothing given, the tempo falls back to 120 and the position to 0.
INSTANTIATE_TEST_SUITE_P (Hosts, HostSync, ::testing::Values (
    // ppq 2.0 at 120 BPM and 48 kHz: two quarter notes of 24000 samples
    HostCase { "PpqOnly", 120.0, 0, 2.0, true, false, false, 120.0, 48000 },
    HostCase { "PpqOnlyNoTimeField", 120.0, std::nullopt, 2.0, true, false, false, 120.0, 48000 },
    HostCase { "PpqOnlyAtNewTempo", 60.0, std::nullopt, 1.5, true, false, false, 60.0, 72000 },
    // A pre-roll through the VST3 wrapper: time 0, quarter notes worked out from -56 samples at
    // 48 kHz, a product a rounding error short of the whole sample; and a position truly
    // between two samples, which is floored.
    HostCase { "PpqOfAWholeSampleBeforeZero", 120.0, 0, -56.0 / 48000.0 * 120.0 / 60.0, true, false, false, 120.0, -56 },
    HostCase { "PpqBetweenSamples", 120.0, 0, -56.5 / 24000.0, true, false, false, 120.0, -57 },
    HostCase { "PpqBetweenSamplesAfterZero", 120.0, 0, 100.25 / 24000.0, true, false, false, 120.0, 100 },
    HostCase { "SamplesWin", 140.0, 12345, 7.0, true, false, false, 140.0, 12345 },
    HostCase { "StoppedAtZero", 100.0, 0, 0.0, false, false, false, 100.0, 0 },
    HostCase { "EmptyInfo", std::nullopt, std::nullopt, std::nullopt, false, false, false, 120.0, 0 },
    HostCase { "HostGivesNothing", std::nullopt, std::nullopt, std::nullopt, false, false, true, 120.0, 0 },
    HostCase { "NoPlayHead", std::nullopt, std::nullopt, std::nullopt, false, true, true, 120.0, 0 }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (Playhead, HostTransportChangesReachListenersOnTheMessageThread)
{
    auto processor = makeProcessor (false);
    auto& playhead = processor->playhead;
    Recorder recorder;
    playhead.addListener (&recorder);

    FakeHost host;
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (98.0);
    host.info = info;

    // Ten calls from another thread under the callback lock, as ten audio blocks would make them.
    std::thread audio ([&]
    {
        const juce::ScopedLock sl (processor->getCallbackLock());

        for (int block = 0; block < 10; ++block)
            playhead.syncWithHost (&host);
    });
    audio.join();

    // Nothing is delivered synchronously from the audio thread.
    EXPECT_TRUE (recorder.playing.empty());
    // Ten blocks that report the same state must yield one tempo and one playing notification.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return recorder.tempos.size() == 1 && recorder.playing.size() == 1; }));
    EXPECT_TRUE (runUntilDelivered (processor->manager.messageQueue)); // a second one would come by now
    EXPECT_EQ (recorder.playing, std::vector<bool> { true });
    EXPECT_EQ (recorder.tempos, std::vector<double> { 98.0 });
    playhead.removeListener (&recorder);
}
