/*
 * Tests KWGateEngine, which gates audio blocks by a stepped level pattern. It is checked first
 * against hand-worked examples, then sample by sample against GateOracle, whose results the tests
 * take as expected. ArrayPattern lets the engine read levels and densities straight from a
 * GatePattern, while settingsFor copies the timing and motion fields for each block; both come
 * from the same GatePattern, so engine and oracle see one setup. Each process call carries a host
 * position, so tests can start anywhere, jump back or edit between blocks. After each block the
 * tests read the engine's public loopStep, mappedStep, direction and gate fields.
 */
#include "GateOracle.h"
#include "KWGateEngine.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace
{
// Holds a reference, not a copy, so the GatePattern must outlive it. Edits to that pattern between
// blocks reach the engine at once, which EditsBetweenSmallBlocksMatchTheFormula relies on.
struct ArrayPattern : public KWGateEngine::Pattern
{
    explicit ArrayPattern (const GatePattern& p) : pattern (p) {}

    float getLevel (int sequence, int step) const noexcept override
    {
        // No bounds checks: callers must keep sequence and step inside the GatePattern arrays.
        return pattern.levels[(size_t) sequence][(size_t) step];
    }

    int getDensity (int sequence, int step) const noexcept override
    {
        return pattern.densities[(size_t) sequence][(size_t) step];
    }

    const GatePattern& pattern;
};

// Step and cycle lengths come from the pattern's own helpers, so a tempo, rate or note edit
// changes them on the next call.
KWGateEngine::BlockSettings settingsFor (const GatePattern& p, std::int64_t position)
{
    KWGateEngine::BlockSettings s;
    s.position = position;
    s.stepLength = p.stepLength();
    s.cycleLength = p.cycleLength();
    s.rangeStart = p.rangeStart;
    s.rangeEnd = p.rangeEnd;
    s.motion = p.motion;
    s.shuffle = p.shuffle;
    s.smoother = p.smoother;
    s.stereo = p.stereo;
    return s;
}

/** Plays the engine one sample per block from position 0 and lists the step each new loop
    step maps to. */
std::vector<int> playedSteps (const GatePattern& p, int numSteps)
{
    KWGateEngine engine;
    ArrayPattern pattern (p);
    std::vector<int> steps;
    // Starts at -1 so that the first sample always records a step. A change of loopStep, not of
    // mappedStep, marks a new step, so a mapped step that repeats, as at a ping-pong turn, is
    // listed twice.
    double lastLoopStep = -1.0;
    float sample = 1.0f;
    float* channels[] = { &sample };

    // One-sample blocks let the loop see every step boundary. It runs until numSteps steps are
    // listed, so the settings must keep loopStep changing.
    for (std::int64_t pos = 0; (int) steps.size() < numSteps; ++pos)
    {
        engine.process (settingsFor (p, pos), pattern, channels, 1, 1);

        if (engine.loopStep != lastLoopStep)
        {
            lastLoopStep = engine.loopStep;
            steps.push_back ((int) engine.mappedStep);
        }
    }

    return steps;
}

/** Loop step of the single sample at a position, from a fresh engine. */
double loopStepAt (const GatePattern& p, std::int64_t position)
{
    // A new engine per call means no earlier block affects the result.
    KWGateEngine engine;
    ArrayPattern pattern (p);
    float sample = 1.0f;
    float* channels[] = { &sample };
    engine.process (settingsFor (p, position), pattern, channels, 1, 1);
    return engine.loopStep;
}
} // namespace

//==============================================================================
TEST (GateEngineExamples, SixteenthsAt120BpmAnd44100HzLastFiftyFiveTwelveAndAHalfSamples)
{
    GatePattern p;
    p.rangeStart = 0;
    p.rangeEnd = 31;
    // 5512.5 samples is 44100 × 60 / 120 / 4, a sixteenth at 120 BPM, and the cycle is 64 steps:
    // 64 × 5512.5 = 352800.
    ASSERT_EQ (p.stepLength(), 5512.5);
    ASSERT_EQ (p.cycleLength(), 352800.0);

    EXPECT_EQ (loopStepAt (p, 0), 0.0);
    // 5512 / 5512.5 is just under 1, so the position is still in step 0, while 5513 is past the
    // boundary. Likewise, 11025 is exactly 2 steps.
    EXPECT_EQ (loopStepAt (p, 5512), 0.0);
    EXPECT_EQ (loopStepAt (p, 5513), 1.0);
    EXPECT_EQ (loopStepAt (p, 11024), 1.0);
    EXPECT_EQ (loopStepAt (p, 11025), 2.0);

    // The 32-step loop repeats twice per 64-step cycle.
    EXPECT_EQ (loopStepAt (p, 176399), 31.0);
    // 176400 = 32 × 5512.5, the first sample after step 31 of the range 0–31.
    EXPECT_EQ (loopStepAt (p, 176400), 0.0);
    EXPECT_EQ (loopStepAt (p, 352799), 31.0);
    EXPECT_EQ (loopStepAt (p, 352800), 0.0);
}

TEST (GateEngineExamples, LoopOfFiveStepsRestartsWithEachCycle)
{
    GatePattern p;
    p.rangeStart = 0;
    p.rangeEnd = 4;
    const auto S = p.stepLength();

    std::vector<int> perCycleStep;

    for (int step = 0; step < 66; ++step)
        perCycleStep.push_back ((int) loopStepAt (p, (std::int64_t) std::ceil (step * S + 1.0)));

    std::vector<int> expected;

    for (int pass = 0; pass < 12; ++pass)
        for (int step = 0; step < 5; ++step)
            expected.push_back (step);

    // The 64-step cycle holds 12 passes of 5 steps (60 steps) plus steps 0 to 3. The next cycle
    // then restarts the loop at 0 instead of continuing to 4.
    for (int step : { 0, 1, 2, 3, 0, 1 })
        expected.push_back (step);

    EXPECT_EQ (perCycleStep, expected);
}

TEST (GateEngineExamples, PingPongRepeatsTheEndStepsAtEachTurn)
{
    GatePattern p;
    p.rangeStart = 0;
    p.rangeEnd = 3;
    p.motion = KWMotion::pingPong;
    // Up through 0 to 3, then 3 again going down to 0, then 0 again going up: each end plays twice
    // in a row.
    EXPECT_EQ (playedSteps (p, 12), (std::vector<int> { 0, 1, 2, 3, 3, 2, 1, 0, 0, 1, 2, 3 }));
}

TEST (GateEngineExamples, BackwardPlaysTheRangeFromItsEnd)
{
    GatePattern p;
    p.rangeStart = 2;
    p.rangeEnd = 5;
    p.motion = KWMotion::backward;
    p.noteValue = KWNoteLength::sixtyFourth;
    // Backward starts at rangeEnd and wraps from rangeStart 2 back to 5.
    EXPECT_EQ (playedSteps (p, 6), (std::vector<int> { 5, 4, 3, 2, 5, 4 }));
}

TEST (GateEngineExamples, LoopOfOneStepPlaysThatStepInEveryDirection)
{
    for (auto motion : { KWMotion::forward, KWMotion::backward, KWMotion::pingPong })
    {
        GatePattern p;
        p.rangeStart = 9;
        p.rangeEnd = 9;
        p.motion = motion;
        p.noteValue = KWNoteLength::sixtyFourth;

        KWGateEngine engine;
        ArrayPattern pattern (p);

        // Checks every 97th position over ten steps with one engine, so any state the engine
        // carries between blocks is exercised too.
        for (std::int64_t pos = 0; pos < 10 * (std::int64_t) p.stepLength(); pos += 97)
        {
            float sample = 1.0f;
            float* channels[] = { &sample };
            engine.process (settingsFor (p, pos), pattern, channels, 1, 1);
            ASSERT_EQ (engine.mappedStep, 9.0) << (int) motion << " at " << pos;
        }
    }
}

TEST (GateEngineExamples, FullShuffleMakesEvenStepsLongAndOddStepsShort)
{
    GatePattern p;
    p.sampleRate = 48000.0;      // 6000 samples per step
    p.shuffle = 1.0f;
    p.rangeStart = 0;
    p.rangeEnd = 63;

    // The odd step begins 0.3 steps late; the boundary after it stays in place.
    EXPECT_EQ (loopStepAt (p, 6000), 0.0);
    EXPECT_EQ (loopStepAt (p, 7799), 0.0);
    // 7800 = 6000 + 0.3 × 6000 is the late start of step 1; step 2 still begins at 12000 = 2 ×
    // 6000.
    EXPECT_EQ (loopStepAt (p, 7800), 1.0);
    EXPECT_EQ (loopStepAt (p, 11999), 1.0);
    EXPECT_EQ (loopStepAt (p, 12000), 2.0);
    // Step 3 is odd as well, so it begins at 3 × 6000 + 1800 = 19800.
    EXPECT_EQ (loopStepAt (p, 19800), 3.0);
}

TEST (GateEngineExamples, DensitiesCutTheStepIntoOpenAndClosedHalves)
{
    // 6000 samples per step; the fastest smoothing settles within a few hundred samples.
    struct Window { int density; std::vector<std::pair<double, double>> open; };
    // Open windows as fractions of one step: density 1 stays open throughout, 2 opens the first
    // half, 3 alternates quarters and 4 alternates sixths.
    const std::vector<Window> table {
        { 1, { { 0.0, 1.0 } } },
        { 2, { { 0.0, 0.5 } } },
        { 3, { { 0.0, 0.25 }, { 0.5, 0.75 } } },
        { 4, { { 0.0, 1.0 / 6.0 }, { 1.0 / 3.0, 0.5 }, { 2.0 / 3.0, 5.0 / 6.0 } } },
    };

    for (const auto& row : table)
    {
        GatePattern p;
        p.sampleRate = 48000.0;
        p.smoother = 0.0f;
        p.rangeStart = 0;
        p.rangeEnd = 63;
        p.levels[0].fill (1.0f);
        p.densities[0].fill (row.density);

        KWGateEngine engine;
        ArrayPattern pattern (p);
        std::vector<float> ones (6000, 1.0f);
        float* channels[] = { ones.data() };
        // One 6000-sample block from position 6000 covers exactly step 1, so a sample's index is
        // its offset within the step. With all inputs at 1, each output is the gain itself.
        engine.process (settingsFor (p, 6000), pattern, channels, 1, 6000);

        auto isOpenAt = [&] (int sample)
        {
            for (auto [from, to] : row.open)
                if (sample >= from * 6000.0 && sample < to * 6000.0)
                    return true;

            return false;
        };

        for (int sample = 0; sample < 6000; ++sample)
        {
            // Judge each half part near its end, where the smoothing has settled.
            if (isOpenAt (sample) != isOpenAt (sample + 150) || isOpenAt (sample) != isOpenAt (sample - 150))
                continue;

            // Reached only when the points 150 samples before and after agree. For density 2,
            // samples 150 to 2849 must read above 0.99 and samples 3150 to 5999 below 0.01.
            if (isOpenAt (sample))
                EXPECT_GT (ones[(size_t) sample], 0.99f) << "density " << row.density << " sample " << sample;
            else
                EXPECT_LT (ones[(size_t) sample], 0.01f) << "density " << row.density << " sample " << sample;
        }
    }
}

//==============================================================================
namespace
{
// One parameter set: a pattern plus how the host drives it.
struct EngineCase
{
    GatePattern pattern;
    std::int64_t startPosition;
    int blockSize;
    int numChannels;
    std::int64_t length;
    std::int64_t jumpEvery;     // blocks between jumps back by jumpBy samples (0: never)
    std::int64_t jumpBy;
};

std::vector<EngineCase> engineCases()
{
    // Each of the 72 cases picks every setting by its own index formula, so the settings don't
    // cycle in lockstep. For example, case 0 is 60 BPM at 44100 Hz, note 0, loop 0–0, forward, no
    // shuffle, smoother 0, stereo, 2 channels, one-sample blocks from position 0.
    const double tempos[] = { 60.0, 120.0, 174.0 };
    const double rates[] = { 44100.0, 48000.0 };
    const std::pair<double, double> loops[] = { { 0, 0 }, { 0, 4 }, { 0, 63 }, { 17, 17 }, { 3, 7 }, { 0, 31 } };
    const KWMotion motions[] = { KWMotion::forward, KWMotion::backward, KWMotion::pingPong };
    const float shuffles[] = { 0.0f, 0.5f, 1.0f };
    const float smoothers[] = { 0.0f, 0.5f, 1.0f };
    const int blockSizes[] = { 1, 64, 512, 4096, 333 };

    std::vector<EngineCase> cases;
    // A fixed seed means every run builds the same 72 cases.
    juce::Random random (20261214);

    for (int i = 0; i < 72; ++i)
    {
        EngineCase c;
        auto& p = c.pattern;
        p.bpm = tempos[i % 3];
        p.sampleRate = rates[(i / 3) % 2];
        p.noteValue = (KWNoteLength) (i % 12);
        p.rangeStart = loops[(i * 5) % 6].first;
        p.rangeEnd = loops[(i * 5) % 6].second;
        p.motion = motions[(i / 2) % 3];
        p.shuffle = shuffles[(i / 6) % 3];
        p.smoother = smoothers[(i * 7 / 3) % 3];
        p.stereo = (i % 4) != 3;
        c.numChannels = (i % 9) == 4 ? 1 : 2;
        c.blockSize = blockSizes[(i * 3) % 5];

        for (int seq = 0; seq < 2; ++seq)
        {
            for (int step = 0; step < 64; ++step)
            {
                // About one step in four is closed outright; the rest get a random level in [0,
                // 1).
                p.levels[(size_t) seq][(size_t) step] = random.nextInt (4) == 0 ? 0.0f : random.nextFloat();
                // When i % 5 is 0 to 3, every step gets density 1 to 4 to match. When i % 5 is 4,
                // each step's density is drawn at random.
                p.densities[(size_t) seq][(size_t) step] = (i % 5) < 4 ? 1 + (i % 5) : 1 + random.nextInt (4);
            }
        }

        const auto C = p.cycleLength();

        // i % 4 picks the start: zero, a pre-roll, 100000 samples before the end of the third
        // cycle, or a large fixed position.
        switch (i % 4)
        {
            case 0: c.startPosition = 0; break;
            case 1: c.startPosition = -(std::int64_t) (3.5 * p.stepLength()) - 777; break;  // pre-roll
            case 2: c.startPosition = (std::int64_t) std::floor (3.0 * C) - 100000; break;  // across a cycle end
            default: c.startPosition = 987654321; break;
        }

        c.length = c.blockSize == 1 ? 60000 : 250000;
        // When i % 7 == 6, the case jumps back by 5.25 steps plus 11 samples after every 37
        // blocks.
        c.jumpEvery = (i % 7) == 6 ? 37 : 0;
        c.jumpBy = (std::int64_t) (5.25 * p.stepLength()) + 11;
        cases.push_back (c);
    }

    return cases;
}

// gtest calls this overload to print a failing case's parameters.
void PrintTo (const EngineCase& c, std::ostream* os)
{
    *os << c.pattern.bpm << " BPM, " << c.pattern.sampleRate << " Hz, note " << (int) c.pattern.noteValue
        << ", loop " << c.pattern.rangeStart << "-" << c.pattern.rangeEnd << ", motion " << (int) c.pattern.motion
        << ", shuffle " << c.pattern.shuffle << ", smoother " << c.pattern.smoother
        << ", stereo " << c.pattern.stereo << ", " << c.numChannels << " ch, block " << c.blockSize
        << ", from " << c.startPosition;
}

class GateEngineMatchesFormula : public ::testing::TestWithParam<EngineCase> {};
} // namespace

TEST_P (GateEngineMatchesFormula, SampleBySample)
{
    const auto& c = GetParam();
    KWGateEngine engine;
    GateOracle oracle;
    ArrayPattern pattern (c.pattern);
    // Both sides get the same random input in [-1, 1), and the seed makes a failure repeatable.
    juce::Random random (42);

    std::vector<std::vector<float>> actual ((size_t) c.numChannels, std::vector<float> ((size_t) c.blockSize));
    auto expected = actual;
    std::vector<float*> actualChannels, expectedChannels;

    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        actualChannels.push_back (actual[(size_t) ch].data());
        expectedChannels.push_back (expected[(size_t) ch].data());
    }

    double worst = 0.0;
    std::int64_t worstPosition = 0;
    auto position = c.startPosition;

    // done counts samples fed, so the last block may run past length by less than one block.
    for (std::int64_t block = 0, done = 0; done < c.length; ++block, done += c.blockSize)
    {
        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = 0; i < c.blockSize; ++i)
                actual[(size_t) ch][(size_t) i] = expected[(size_t) ch][(size_t) i] = random.nextFloat() * 2.0f - 1.0f;

        engine.process (settingsFor (c.pattern, position), pattern, actualChannels.data(), c.numChannels, c.blockSize);
        oracle.gate (c.pattern, position, expectedChannels.data(), c.numChannels, c.blockSize);

        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            for (int i = 0; i < c.blockSize; ++i)
            {
                const double diff = std::abs ((double) actual[(size_t) ch][(size_t) i] - (double) expected[(size_t) ch][(size_t) i]);

                // Audio differences are only recorded here and checked once at the end, so the
                // report names the worst sample's position. State mismatches stop the case at the
                // first block that shows one.
                if (diff > worst)
                {
                    worst = diff;
                    worstPosition = position + i;
                }
            }
        }

        ASSERT_EQ (engine.loopStep, oracle.loopStep) << "block at " << position;
        ASSERT_EQ (engine.mappedStep, oracle.mappedStep) << "block at " << position;
        ASSERT_EQ (engine.direction, oracle.direction) << "block at " << position;
        ASSERT_NEAR (engine.gate1, oracle.gate1, 1e-9) << "block at " << position;
        ASSERT_NEAR (engine.gate2, oracle.gate2, 1e-9) << "block at " << position;

        position += c.blockSize;

        // The jump follows the normal advance. With jumpEvery 37, the blocks after blocks 36, 73
        // and so on start jumpBy samples earlier than they otherwise would.
        if (c.jumpEvery > 0 && block % c.jumpEvery == c.jumpEvery - 1)
            position -= c.jumpBy;
    }

    EXPECT_LE (worst, 1e-6) << "worst at position " << worstPosition;
}

INSTANTIATE_TEST_SUITE_P (Cases, GateEngineMatchesFormula, ::testing::ValuesIn (engineCases()));

TEST (GateEngine, AbsurdLengthsNeverGiveNonFiniteGains)
{
    GatePattern p;
    p.levels[0].fill (1.0f);
    p.levels[1].fill (0.5f);
    p.densities[0].fill (3);
    ArrayPattern pattern (p);

    // stepLength is forced to values that settingsFor never produces, and cycleLength stays 64
    // times it, so NaN and infinity carry into both. Only finiteness of output and state is
    // checked, not values.
    const double lengths[] = { 0.0, -5512.5, 1.0e-300, 0.37, 1.0e300,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN() };
    // Positions near both int64 limits leave room to add the 256-sample block without overflow.
    const std::int64_t positions[] = { 0, -1000, 1000, std::numeric_limits<std::int64_t>::max() - 10000,
                                       std::numeric_limits<std::int64_t>::min() + 10000 };

    for (double S : lengths)
    {
        for (auto position : positions)
        {
            KWGateEngine engine;
            auto settings = settingsFor (p, position);
            settings.stepLength = S;
            settings.cycleLength = S * 64.0;

            std::vector<float> left (256, 1.0f), right (256, -1.0f);
            float* channels[] = { left.data(), right.data() };
            engine.process (settings, pattern, channels, 2, 256);

            for (int i = 0; i < 256; ++i)
            {
                ASSERT_TRUE (std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i])) << S << " at " << position;
            }

            EXPECT_TRUE (std::isfinite (engine.gate1) && std::isfinite (engine.gate2));
            EXPECT_TRUE (std::isfinite (engine.loopStep) && std::isfinite (engine.mappedStep));
        }
    }
}

TEST (GateEngine, RandomSettingsMatchTheFormula)
{
    // Odd tempos, rates and swing amounts put step, swing and density edges at awkward
    // fractions of a sample; the engine must still flip on the same samples as the formula.
    juce::Random random (1234567);
    const double rates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
    const float shuffles[] = { 0.0f, 1.0e-4f, 1.0e-3f, 0.01f, 0.333f, 0.5f, 0.999f, 1.0f };

    for (int round = 0; round < 300; ++round)
    {
        GatePattern p;
        // One round in four uses an arbitrary tempo from 20 to 3020 BPM; the rest use whole tempos
        // from 40 to 239.
        p.bpm = random.nextInt (4) == 0 ? 20.0 + random.nextDouble() * 3000.0 : 40.0 + random.nextInt (200);
        p.sampleRate = rates[random.nextInt (6)];
        p.noteValue = (KWNoteLength) random.nextInt (numNoteLengths);
        const int start = random.nextInt (64);
        p.rangeStart = start;
        // nextInt (64 - start) keeps rangeEnd between start and 63.
        p.rangeEnd = start + random.nextInt (64 - start);
        p.motion = (KWMotion) random.nextInt (3);
        // Half the rounds take a listed swing amount, among them values just above 0 and just
        // below 1.
        p.shuffle = random.nextBool() ? shuffles[random.nextInt (8)] : random.nextFloat();
        p.smoother = random.nextFloat();
        p.stereo = random.nextBool();

        for (int seq = 0; seq < 2; ++seq)
        {
            for (int step = 0; step < 64; ++step)
            {
                p.levels[(size_t) seq][(size_t) step] = random.nextFloat();
                p.densities[(size_t) seq][(size_t) step] = 1 + random.nextInt (4);
            }
        }

        const int numChannels = 1 + random.nextInt (2);
        const auto C = p.cycleLength();
        std::int64_t position = 0;

        switch (random.nextInt (4))
        {
            case 0:  position = -(std::int64_t) random.nextInt (200000); break;
            case 1:  position = (std::int64_t) (C * (1 + random.nextInt (5))) - random.nextInt (30000); break;
            // C++ % keeps the sign of the left operand, so this start may lie anywhere within
            // ±1e11.
            case 2:  position = (std::int64_t) random.nextInt64() % 100000000000LL; break;
            default: position = random.nextInt (1000000); break;
        }

        KWGateEngine engine;
        GateOracle oracle;
        ArrayPattern pattern (p);
        // Sized for the largest block, 4096; each block refills and compares only its first n
        // samples.
        std::vector<float> a0 (4096), a1 (4096), e0 (4096), e1 (4096);
        float* actual[] = { a0.data(), a1.data() };
        float* expected[] = { e0.data(), e1.data() };

        for (int done = 0; done < 40000;)
        {
            // Blocks are drawn half the time from 1–64 samples and half the time from 1–4096.
            const int n = 1 + random.nextInt (random.nextBool() ? 64 : 4096);

            for (int i = 0; i < n; ++i)
            {
                a0[(size_t) i] = e0[(size_t) i] = 1.0f;
                a1[(size_t) i] = e1[(size_t) i] = -1.0f;
            }

            engine.process (settingsFor (p, position), pattern, actual, numChannels, n);
            oracle.gate (p, position, expected, numChannels, n);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_NEAR (a0[(size_t) i], e0[(size_t) i], 1e-6) << "round " << round << " at " << position + i;
                ASSERT_NEAR (a1[(size_t) i], e1[(size_t) i], 1e-6) << "round " << round << " at " << position + i;
            }

            ASSERT_EQ (engine.loopStep, oracle.loopStep) << "round " << round;
            ASSERT_EQ (engine.mappedStep, oracle.mappedStep) << "round " << round;

            // One block in 20 advances by n minus up to 49999 samples, which can move the position
            // backwards; otherwise playback stays contiguous.
            position += random.nextInt (20) == 0 ? n - random.nextInt (50000) : n;
            done += n;
        }
    }
}

TEST (GateEngine, PreRollIntoPositionZeroMatchesTheFormula)
{
    // A host's pre-roll crosses into position 0 inside a block; the first sample of the loop
    // must be gated like every other. A closed first step makes a miss a full-level click.
    struct Row { double bpm, sampleRate; KWNoteLength note; float shuffle; KWMotion motion; double start, end; };
    const Row rows[] = {
        { 120.0, 44100.0, KWNoteLength::sixteenth,  0.0f, KWMotion::forward,  0, 31 },
        { 174.0, 48000.0, KWNoteLength::sixtyFourth, 1.0f, KWMotion::pingPong, 0, 7 },
        {  60.0, 44100.0, KWNoteLength::quarterTriplet, 0.5f, KWMotion::backward, 3, 9 },
    };
    const int blockSizes[] = { 64, 333, 4096, 1, 7 };
    const std::int64_t starts[] = { -3000, -1, -64, -100001 };

    for (const auto& row : rows)
    {
        GatePattern p;
        p.bpm = row.bpm;
        p.sampleRate = row.sampleRate;
        p.noteValue = row.note;
        p.shuffle = row.shuffle;
        p.motion = row.motion;
        p.rangeStart = row.start;
        p.rangeEnd = row.end;
        p.smoother = 0.0f;
        p.levels[0].fill (1.0f);
        p.levels[1].fill (0.5f);
        // Closing both ends of the range gives a closed first step whether playback goes forward,
        // backward or ping-pong.
        p.levels[0][(size_t) row.start] = p.levels[0][(size_t) row.end] = 0.0f;
        p.densities[1].fill (3);
        ArrayPattern pattern (p);

        for (const int blockSize : blockSizes)
        {
            for (const auto start : starts)
            {
                KWGateEngine engine;
                GateOracle oracle;
                std::vector<float> a0 ((size_t) blockSize), a1 ((size_t) blockSize), e0 ((size_t) blockSize), e1 ((size_t) blockSize);
                float* actual[] = { a0.data(), a1.data() };
                float* expected[] = { e0.data(), e1.data() };

                // The block size stays fixed across zero, so zero falls at different offsets. From
                // -3000 in blocks of 333, the tenth block covers -3 to 329, and zero is its fourth
                // sample.
                for (auto position = start; position < 20000; position += blockSize)
                {
                    std::fill (a0.begin(), a0.end(), 1.0f);
                    std::fill (e0.begin(), e0.end(), 1.0f);
                    std::fill (a1.begin(), a1.end(), -1.0f);
                    std::fill (e1.begin(), e1.end(), -1.0f);

                    engine.process (settingsFor (p, position), pattern, actual, 2, blockSize);
                    oracle.gate (p, position, expected, 2, blockSize);

                    for (int i = 0; i < blockSize; ++i)
                    {
                        ASSERT_NEAR (a0[(size_t) i], e0[(size_t) i], 1e-6) << row.bpm << " BPM, block " << blockSize << " from " << start << ", at " << position + i;
                        ASSERT_NEAR (a1[(size_t) i], e1[(size_t) i], 1e-6) << row.bpm << " BPM, block " << blockSize << " from " << start << ", at " << position + i;
                    }

                    ASSERT_EQ (engine.loopStep, oracle.loopStep) << "block at " << position;
                    ASSERT_NEAR (engine.gate1, oracle.gate1, 1e-9) << "block at " << position;
                }
            }
        }
    }
}

TEST (GateEngine, EditsBetweenSmallBlocksMatchTheFormula)
{
    // A block that follows on takes over the previous block's decisions; densities, levels,
    // tempo, swing and range edited between blocks must still give the formula's result.
    juce::Random random (777);

    for (int round = 0; round < 40; ++round)
    {
        GatePattern p;
        p.bpm = 174.0;
        p.sampleRate = 48000.0;
        p.noteValue = (KWNoteLength) random.nextInt (numNoteLengths);
        p.motion = (KWMotion) random.nextInt (3);
        p.shuffle = random.nextFloat();
        p.stereo = random.nextBool();

        for (int seq = 0; seq < 2; ++seq)
            for (int step = 0; step < 64; ++step)
                p.densities[(size_t) seq][(size_t) step] = 1 + random.nextInt (4);

        ArrayPattern pattern (p);
        KWGateEngine engine;
        GateOracle oracle;
        const int blockSize = round % 3 == 0 ? 7 : (round % 3 == 1 ? 32 : 64);
        std::vector<float> a0 ((size_t) blockSize), a1 ((size_t) blockSize), e0 ((size_t) blockSize), e1 ((size_t) blockSize);
        float* actual[] = { a0.data(), a1.data() };
        float* expected[] = { e0.data(), e1.data() };
        std::int64_t position = -(std::int64_t) random.nextInt (5000);

        for (int block = 0; block < 3000; ++block, position += blockSize)
        {
            // Edits target the step the engine last mapped, clamped to 0–63 so the index stays
            // valid before the first block.
            const auto playing = (size_t) juce::jlimit (0, 63, (int) engine.mappedStep);

            // Each block has a 1-in-40 chance of each of six edits and a 34-in-40 chance of none.
            switch (random.nextInt (40))
            {
                case 0: p.densities[(size_t) random.nextInt (2)][playing] = 1 + random.nextInt (4); break;
                case 1: p.levels[(size_t) random.nextInt (2)][playing] = random.nextFloat(); break;
                case 2: p.bpm = 60.0 + random.nextInt (150); break;
                case 3: p.shuffle = random.nextFloat(); break;
                // rangeStart becomes 0 to 7 and rangeEnd up to 19 steps beyond it, so the range
                // always stays within 0 to 26.
                case 4: p.rangeStart = random.nextInt (8); p.rangeEnd = p.rangeStart + random.nextInt (20); break;
                // This block starts up to 2999 samples earlier than it would have.
                case 5: position -= random.nextInt (3000); break;
                default: break;
            }

            for (int i = 0; i < blockSize; ++i)
            {
                a0[(size_t) i] = e0[(size_t) i] = 1.0f;
                a1[(size_t) i] = e1[(size_t) i] = -1.0f;
            }

            engine.process (settingsFor (p, position), pattern, actual, 2, blockSize);
            // The oracle takes p itself, so it sees each edit just as the engine does through
            // settingsFor and ArrayPattern.
            oracle.gate (p, position, expected, 2, blockSize);

            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_NEAR (a0[(size_t) i], e0[(size_t) i], 1e-6) << "round " << round << " at " << position + i;
                ASSERT_NEAR (a1[(size_t) i], e1[(size_t) i], 1e-6) << "round " << round << " at " << position + i;
            }

            ASSERT_EQ (engine.loopStep, oracle.loopStep) << "round " << round << " at " << position;
            ASSERT_EQ (engine.mappedStep, oracle.mappedStep) << "round " << round << " at " << position;
        }
    }
}
