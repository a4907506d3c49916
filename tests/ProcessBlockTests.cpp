/*
 * Checks processBlock, driven through GateRig, against GateOracle's reference computation, sample
 * by sample, over a set of parameterised render cases, followed by tests for single edge cases.
 * Each render case pairs a seeded random pattern with one row of settings and plays nine stretches
 * of blocks. The stretches start and stop the transport, jump the position, and change the mix,
 * the effect switch and the tempo. The same noise goes to the rig and to the oracle, whose output
 * must agree within 1e-6. While playing, their step counters and gate values must also agree. The
 * remaining tests cover empty and oversized blocks, standalone counting, stopped transport, the
 * first block, the effect switch and non-finite input or tempo.
 */
#include "GateRig.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Writes uniform noise in [-1, 1) to every sample of every channel.
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
}

// Returns the largest absolute per-sample difference, computed in double. It reads b with a's
// dimensions, so b must be at least as large as a.
double maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double worst = 0.0;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs ((double) a.getSample (ch, i) - (double) b.getSample (ch, i)));

    return worst;
}

/** What the host does in one stretch of a render. */
struct Stretch
{
    int numBlocks;
    bool playing;
    std::int64_t jump = 0;          // added to the position before the stretch
    double bpm = 0.0;               // 0: unchanged
    float dryWet = -1.0f;           // below 0: unchanged
    int effectOn = -1;              // -1: unchanged
};

struct RenderCase
{
    const char* name;
    GatePattern pattern;
    int numChannels;
    int blockSize;
    std::int64_t startPosition;
    bool likeVst3Wrapper;
    std::vector<Stretch> stretches;
};

// Makes the test framework print a case by its name instead of dumping the struct's bytes.
void PrintTo (const RenderCase& c, std::ostream* os) { *os << c.name; }

// Fills 64 steps in each of the two sequences. A level is 0 with a one-in-four chance and
// otherwise uniform in [0, 1).
GatePattern randomPattern (juce::Random& random, int densityMode)
{
    GatePattern p;

    for (int seq = 0; seq < 2; ++seq)
    {
        for (int step = 0; step < 64; ++step)
        {
            p.levels[(size_t) seq][(size_t) step] = random.nextInt (4) == 0 ? 0.0f : random.nextFloat();
            // nextInt(4) gives 0..3, so mode 0 yields 1..4. 2 + nextInt(3) gives 2..4 for mode 5.
            // Any other mode is used as the density of every step.
            p.densities[(size_t) seq][(size_t) step] = densityMode == 0 ? 1 + random.nextInt (4)
                                                     : densityMode == 5 ? 2 + random.nextInt (3)
                                                                        : densityMode;
        }
    }

    return p;
}

std::vector<RenderCase> renderCases()
{
    struct Row
    {
        const char* name;
        double bpm, rate;
        KWNoteLength note;
        double start, end;
        KWMotion motion;
        float shuffle, smoother;
        int densities;      // 0: random 1 to 4 per step; 5: random 2 to 4
        bool stereo;
        int channels, blockSize;
        std::int64_t from;
        bool likeVst3Wrapper = false;   // negative positions only as quarter notes
    };

    using N = KWNoteLength;
    using M = KWMotion;
    // Columns in order: name, tempo, sample rate, note value, range start and end, motion,
    // shuffle, smoother, density mode, stereo, channels, block size, start position in samples,
    // and the wrapper flag.
    const Row rows[] = {
        { "Sixteenths120At44k",          120, 44100, N::sixteenth,           0, 31, M::forward,  0.0f, 0.5f, 1, true,  2, 512,  0 },
        { "Whole60At48kLoop64",           60, 48000, N::whole,               0, 63, M::backward, 0.5f, 0.0f, 2, true,  2, 4096, 3 * 11520000 - 150000 },
        { "Half174PingPongLoop5",        174, 44100, N::half,                0, 4,  M::pingPong, 1.0f, 1.0f, 3, false, 2, 64,   0 },
        { "HalfTriplet120Mono",          120, 48000, N::halfTriplet,         2, 6,  M::forward,  0.5f, 0.5f, 4, true,  1, 512,  -40000 },
        { "Quarter60LoopOfOne",           60, 44100, N::quarter,            12, 12, M::pingPong, 0.0f, 1.0f, 0, true,  2, 1,    0 },
        { "QuarterTriplet174Backward",   174, 48000, N::quarterTriplet,      0, 63, M::backward, 1.0f, 0.0f, 0, true,  2, 333,  987654321 },
        { "Eighth120Shuffle",            120, 44100, N::eighth,              0, 15, M::forward,  1.0f, 0.5f, 2, false, 2, 4096, 0 },
        { "EighthTriplet60PingPong",      60, 48000, N::eighthTriplet,       0, 3,  M::pingPong, 0.5f, 0.0f, 3, true,  2, 64,   0 },
        { "SixteenthTriplet174Loop5",    174, 44100, N::sixteenthTriplet,   10, 14, M::backward, 0.0f, 0.5f, 4, true,  1, 512,  -70001 },
        { "ThirtySecond120Busy",         120, 48000, N::thirtySecond,        0, 63, M::pingPong, 0.5f, 0.5f, 0, true,  2, 512,  5000000 },
        { "ThirtySecondTriplet60",        60, 44100, N::thirtySecondTriplet, 0, 0,  M::forward,  1.0f, 1.0f, 0, false, 2, 1,    -3000 },
        { "SixtyFourth174Stereo",        174, 48000, N::sixtyFourth,         5, 9,  M::pingPong, 0.5f, 0.0f, 0, true,  2, 4096, 0 },
        { "SixtyFourth60MonoBus",         60, 44100, N::sixtyFourth,         0, 63, M::backward, 1.0f, 0.5f, 3, true,  1, 64,   123456 },
        { "BenchmarkPattern",            120, 48000, N::sixteenth,           0, 31, M::pingPong, 0.5f, 0.5f, 5, true,  2, 512,  0 },
        { "Sixteenth174PreRoll",         174, 48000, N::sixteenth,           3, 7,  M::pingPong, 1.0f, 0.0f, 0, true,  2, 512,  -200000 },
        { "PreRollIntoZeroIn64s",        120, 44100, N::sixteenth,           0, 31, M::forward,  0.0f, 0.5f, 1, true,  2, 64,   -3000, true },
        { "PreRollIntoZeroIn333s",       120, 48000, N::eighth,              0, 15, M::pingPong, 0.5f, 0.0f, 0, true,  2, 333,  -3000, true },
        { "PreRollIntoZeroIn4096s",      174, 44100, N::sixteenth,           0, 31, M::forward,  0.0f, 0.5f, 1, true,  2, 4096, -3000, true },
    };

    std::vector<RenderCase> cases;
    // The fixed seed makes each run build the same patterns. Patterns are drawn row by row, so
    // inserting a row changes the patterns of every row after it.
    juce::Random random (99);

    for (const auto& row : rows)
    {
        RenderCase c;
        c.name = row.name;
        c.pattern = randomPattern (random, row.densities);
        c.pattern.bpm = row.bpm;
        c.pattern.sampleRate = row.rate;
        c.pattern.noteValue = row.note;
        c.pattern.rangeStart = row.start;
        c.pattern.rangeEnd = row.end;
        c.pattern.motion = row.motion;
        c.pattern.shuffle = row.shuffle;
        c.pattern.smoother = row.smoother;
        c.pattern.stereo = row.stereo;
        c.numChannels = row.channels;
        c.blockSize = row.blockSize;
        c.startPosition = row.from;
        c.likeVst3Wrapper = row.likeVst3Wrapper;

        // For example, a block size of 512 gives 300000 / 512 = 585 blocks and a part of 73. A
        // size of 4096 gives 73 blocks and a part of 9. A size of 1 gives 40000 blocks. The floor
        // of 8 keeps each part at least 1.
        const int blocks = std::max (8, (row.blockSize == 1 ? 40000 : 300000) / row.blockSize);
        const int part = blocks / 8;

        // Play, change the mix, stop, restart elsewhere, switch the effect off and on, change tempo.
        c.stretches = {
            { part, true },
            { part, true, 0, 0.0, 0.5f },
            { part, false, 0, 0.0, 1.0f },
            { part, true, -(std::int64_t) (2.5 * c.pattern.stepLength()) - 17 },
            { part, true, 0, 0.0, -1.0f, 0 },
            { part, true, 0, 0.0, -1.0f, 1 },
            { part, true, 0, row.bpm * 1.25 },
            { part, false },
            { part, true, 12345, row.bpm },
        };

        cases.push_back (c);
    }

    return cases;
}

class ProcessBlockMatchesFormula : public ::testing::TestWithParam<RenderCase> {};
} // namespace

TEST_P (ProcessBlockMatchesFormula, SampleBySample)
{
    const auto& c = GetParam();
    // A mutable copy of the pattern, because each stretch edits its tempo, mix and effect switch
    // for the oracle. The rig is prepared for 512 samples even when the case uses larger blocks.
    auto pattern = c.pattern;
    GateRig rig (c.numChannels, pattern.sampleRate, 512);
    rig.apply (pattern);
    rig.reportLikeVst3Wrapper = c.likeVst3Wrapper;
    GateOracle oracle;

    juce::Random random (5);
    juce::AudioBuffer<float> actual (c.numChannels, c.blockSize), expected (c.numChannels, c.blockSize),
                             scratch (c.numChannels, c.blockSize);

    auto position = c.startPosition;
    double worst = 0.0;
    std::int64_t block = 0;

    for (const auto& stretch : c.stretches)
    {
        // A jump is applied once, before the stretch's first block.
        position += stretch.jump;

        // Each change goes to both the pattern copy and the rig, so the oracle and the processor
        // always run with the same settings.
        if (stretch.bpm > 0.0)
        {
            pattern.bpm = stretch.bpm;
            rig.host.info.setBpm (stretch.bpm);
        }

        if (stretch.dryWet >= 0.0f)
        {
            pattern.dryWet = stretch.dryWet;
            rig.processor->volume->setDryWet (stretch.dryWet);
        }

        if (stretch.effectOn >= 0)
        {
            pattern.effectOn = stretch.effectOn == 1;
            rig.processor->volume->setByPassActive (pattern.effectOn);
        }

        for (int b = 0; b < stretch.numBlocks; ++b, ++block)
        {
            fillNoise (actual, random);
            // Both paths receive identical input, copied before either one processes it.
            expected.makeCopyOf (actual, true);

            rig.process (actual, position, stretch.playing);
            // The oracle works in place on expected, using scratch as working memory of the same
            // size.
            oracle.processBlock (pattern, position, stretch.playing, expected.getArrayOfWritePointers(),
                                 scratch.getArrayOfWritePointers(), c.numChannels, c.blockSize);

            const auto diff = maxDifference (actual, expected);
            worst = std::max (worst, diff);
            // Stops at the first block beyond tolerance and reports its index and host position.
            ASSERT_LE (diff, 1e-6) << "block " << block << " at position " << position;

            // Step counters and gates are compared only while playing.
            if (stretch.playing)
            {
                ASSERT_EQ (rig.processor->gateEngine.loopStep, oracle.loopStep) << "block " << block;
                ASSERT_EQ (rig.processor->gateEngine.mappedStep, oracle.mappedStep) << "block " << block;
                ASSERT_EQ (rig.processor->playhead.currentStep.load(), oracle.currentStep) << "block " << block;
                ASSERT_NEAR (rig.processor->gateEngine.gate1, oracle.gate1, 1e-9) << "block " << block;
                ASSERT_NEAR (rig.processor->gateEngine.gate2, oracle.gate2, 1e-9) << "block " << block;
                ASSERT_EQ (rig.processor->firstSequencer.currentStep.load(), (int) oracle.loopStep);
                ASSERT_EQ (rig.processor->secondSequencer.currentStep.load(), (int) oracle.loopStep);
            }

            // The position advances by one block size whether the transport is playing or not.
            position += c.blockSize;
        }
    }

    EXPECT_LE (worst, 1e-6);
}

INSTANTIATE_TEST_SUITE_P (Cases, ProcessBlockMatchesFormula, ::testing::ValuesIn (renderCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST (ProcessBlock, EmptyBlockTouchesNothing)
{
    // One ordinary block at position 1000 establishes the state that the empty block must then
    // leave unchanged.
    GateRig rig (2, 48000.0, 512);
    GatePattern p;
    p.levels[0].fill (1.0f);
    rig.apply (p);

    juce::AudioBuffer<float> audio (2, 512);
    audio.clear();
    rig.process (audio, 1000, true);

    auto& processor = *rig.processor;
    const auto position = processor.playhead.position.load();
    const auto gate = processor.gateEngine.gate1;
    const auto loopStep = processor.gateEngine.loopStep;
    const auto previousWet = processor.previousWet;

    // A zero-length buffer, together with a pending MIDI event, a new host position and a stopped
    // transport. All of these must be ignored: the event stays, the position holds and playback
    // still reads as playing.
    juce::AudioBuffer<float> empty (2, 0);
    rig.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
    rig.host.info.setTimeInSamples (777777);
    rig.host.info.setIsPlaying (false);
    processor.processBlock (empty, rig.midi);

    EXPECT_EQ (rig.midi.getNumEvents(), 1);
    EXPECT_EQ (processor.playhead.position.load(), position);
    EXPECT_TRUE (processor.playhead.playing.load());
    EXPECT_EQ (processor.gateEngine.gate1, gate);
    EXPECT_EQ (processor.gateEngine.loopStep, loopStep);
    EXPECT_EQ (processor.previousWet, previousWet);
    EXPECT_EQ (processor.firstSequencer.currentStep.load(), (int) loopStep);
}

TEST (ProcessBlock, StandaloneCountsItsOwnPositionPlayingOrNot)
{
    // The extra true argument yields a processor whose playhead does not follow the host, as the
    // assertion below confirms.
    GateRig rig (2, 44100.0, 512, true);
    auto& processor = *rig.processor;
    ASSERT_FALSE (processor.playhead.syncToHost);

    juce::Random random (6);
    auto p = randomPattern (random, 0);
    p.noteValue = KWNoteLength::thirtySecond;
    rig.apply (p);

    juce::AudioBuffer<float> audio (2, 512), expected (2, 512), scratch (2, 512);
    GateOracle oracle;

    for (int block = 0; block < 3; ++block)
    {
        fillNoise (audio, random);
        expected.makeCopyOf (audio, true);
        processor.processBlock (audio, rig.midi);
        // While stopped, the oracle is fed position 0 and the playhead still advances by 512 per
        // block.
        oracle.processBlock (p, 0, false, expected.getArrayOfWritePointers(), scratch.getArrayOfWritePointers(), 2, 512);
    }

    EXPECT_EQ (processor.playhead.position.load(), 3 * 512);

    processor.playhead.setPlaying (true);   // the play button: starts from 0
    ASSERT_EQ (processor.playhead.position.load(), 0);

    // Positions step by 512 from 0, mirroring the playhead's own count after the restart.
    for (std::int64_t position = 0; position < 40 * 512; position += 512)
    {
        fillNoise (audio, random);
        expected.makeCopyOf (audio, true);
        processor.processBlock (audio, rig.midi);
        oracle.processBlock (p, position, true, expected.getArrayOfWritePointers(), scratch.getArrayOfWritePointers(), 2, 512);
        ASSERT_LE (maxDifference (audio, expected), 1e-6) << position;
    }

    EXPECT_EQ (processor.playhead.position.load(), 40 * 512);
}

TEST (ProcessBlock, StoppedTransportSilencesTheWetPart)
{
    // With fully wet output, a stopped transport gives silence. With fully dry output, it gives
    // the input exactly.
    for (float dryWet : { 1.0f, 0.0f })
    {
        GateRig rig (2, 44100.0, 512);
        GatePattern p;
        p.levels[0].fill (1.0f);
        p.levels[1].fill (1.0f);
        p.dryWet = dryWet;
        rig.apply (p);

        juce::Random random (1);
        juce::AudioBuffer<float> audio (2, 512), input (2, 512);

        for (int block = 0; block < 8; ++block)
        {
            fillNoise (audio, random);
            input.makeCopyOf (audio, true);
            rig.process (audio, block * 512, false);

            if (block == 0)
                continue;   // the first block may still ramp from the start amount

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (audio.getSample (ch, i), dryWet == 1.0f ? 0.0f : input.getSample (ch, i)) << dryWet;
        }
    }
}

TEST (ProcessBlock, FullyWetFirstBlockDoesNotFadeIn)
{
    GateRig rig (2, 44100.0, 512);
    GatePattern p;
    p.levels[0].fill (1.0f);
    p.levels[1].fill (1.0f);
    p.smoother = 0.0f;
    rig.apply (p);
    // Both gates start fully open and smoothing is off, so the first sample must pass at 0.5
    // unchanged.
    rig.processor->gateEngine.gate1 = rig.processor->gateEngine.gate2 = 1.0;

    juce::AudioBuffer<float> audio (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (audio.getWritePointer (ch), 0.5f, 512);

    rig.process (audio, 0, true);
    EXPECT_FLOAT_EQ (audio.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (audio.getSample (1, 0), 0.5f);
}

TEST (ProcessBlock, EffectOffGivesTheInputAfterTheRampWhileTheGatesRunOn)
{
    GateRig rig (2, 48000.0, 512);
    GatePattern p;
    juce::Random random (3);
    p = randomPattern (random, 0);
    p.dryWet = 0.8f;
    rig.apply (p);

    juce::AudioBuffer<float> audio (2, 512), input (2, 512);
    std::int64_t position = 0;

    // Four playing blocks at 0.8 wet first, so the switch-off below happens with the gate already
    // in use.
    for (int block = 0; block < 4; ++block, position += 512)
    {
        fillNoise (audio, random);
        rig.process (audio, position, true);
    }

    // Passing false switches the effect off, matching how the render cases use setByPassActive.
    rig.processor->volume->setByPassActive (false);
    std::vector<double> gates;

    for (int block = 0; block < 40; ++block, position += 512)
    {
        fillNoise (audio, random);
        input.makeCopyOf (audio, true);
        rig.process (audio, position, true);
        gates.push_back (rig.processor->gateEngine.gate1);

        if (block == 0)
        {
            EXPECT_GT (maxDifference (audio, input), 1e-3);   // still ramping out of the gate
            continue;
        }

        ASSERT_EQ (maxDifference (audio, input), 0.0) << block;
    }

    // The gate values must vary across the 40 blocks, showing the engine keeps stepping while its
    // output goes unheard.
    EXPECT_NE (*std::min_element (gates.begin(), gates.end()), *std::max_element (gates.begin(), gates.end()));

    // Holding "across" inverts the switch: the gate is heard again.
    rig.processor->volume->setByPassAcross (true);
    fillNoise (audio, random);
    input.makeCopyOf (audio, true);
    rig.process (audio, position, true);
    EXPECT_GT (maxDifference (audio, input), 1e-3);
}

TEST (ProcessBlock, NothingNonFiniteLeavesWhateverTheInputOrTempo)
{
    // Tempos of zero, negative, tiny, huge, infinite and NaN, each tried with every note length.
    const double tempos[] = { 0.0, -120.0, 1.0e-300, 1.0e300, 100000.0,
                              std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };

    for (int note = 0; note < numNoteLengths; ++note)
    {
        GateRig rig (2, 44100.0, 256);
        GatePattern p;
        p.levels[0].fill (1.0f);
        p.levels[1].fill (0.7f);
        p.densities[0].fill (4);
        p.noteValue = (KWNoteLength) note;
        rig.apply (p);

        juce::AudioBuffer<float> audio (2, 256);
        // Starts before zero and keeps advancing across tempo changes, so each tempo begins at a
        // different position.
        std::int64_t position = -1000;

        for (double bpm : tempos)
        {
            rig.host.info.setBpm (bpm);

            for (int block = 0; block < 3; ++block, position += 256)
            {
                for (int i = 0; i < 256; ++i)
                {
                    // A NaN on every third sample of channel 0 and an infinity on every fifth
                    // sample of channel 1, with finite values between.
                    audio.setSample (0, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.25f);
                    audio.setSample (1, i, i % 5 == 0 ? std::numeric_limits<float>::infinity() : -0.25f);
                }

                rig.process (audio, position, true);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << "tempo " << bpm << " note " << note;

                ASSERT_TRUE (std::isfinite (rig.processor->gateEngine.gate1));
                ASSERT_TRUE (std::isfinite (rig.processor->gateEngine.gate2));
                ASSERT_TRUE (std::isfinite (rig.processor->playhead.currentStep.load()));
            }
        }
    }
}

TEST (ProcessBlock, LargerBlockThanPreparedIsGatedLikeAnyOther)
{
    // Prepared for 64 samples, then handed a single block of 8192.
    GateRig rig (2, 44100.0, 64);
    GatePattern p;
    juce::Random random (8);
    p = randomPattern (random, 0);
    p.dryWet = 0.6f;    // a partly wet mix needs the wet copy, which must grow
    rig.apply (p);
    GateOracle oracle;

    juce::AudioBuffer<float> audio (2, 8192), expected (2, 8192), scratch (2, 8192);
    fillNoise (audio, random);
    expected.makeCopyOf (audio, true);

    rig.process (audio, 0, true);
    oracle.processBlock (p, 0, true, expected.getArrayOfWritePointers(), scratch.getArrayOfWritePointers(), 2, 8192);
    EXPECT_LE (maxDifference (audio, expected), 1e-6);
    // The wet buffer must have grown to at least the block size.
    EXPECT_GE (rig.processor->wetBuffer.getNumSamples(), 8192);
}
