/*
 * Tests the static functions of KWPatternGenerator: dicing levels, randomizing densities, the pass
 * actions returned by endOfBlock, the disintegrate and grow cycle, moving a range and copying a
 * pattern. Helpers in the anonymous namespaces build patterns and check three invariants that most
 * tests share: steps outside the range stay unchanged, locked steps stay unchanged, and splits
 * equal density minus one. Every random call takes a seeded juce::Random, so a failing seed can be
 * reproduced, and most tests loop over several seeds. The cycle tests depend on a call order:
 * buildDisintegrationOrder first sets the counter and the order, then runPasses feeds endOfBlock
 * and runs whichever action it returns. The spread tests count picks over many seeds to check that
 * choices are spread over the whole range.
 */
#include "KWPatternGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{
    using Gen = KWPatternGenerator;
    using Action = KWPatternGenerator::PassAction;

    // Only the inclusive bounds are set and every other field keeps its default. Tests that leave
    // complexity and flowModeActive untouched rely on the defaults matching their comments'
    // counts, which are worked out for normal complexity and flow mode.
    KWGeneratorSettings rangeSettings (int start, int end)
    {
        KWGeneratorSettings s;
        s.rangeStart = start;
        s.rangeEnd = end;
        return s;
    }

    /** A recognisable pattern: every step a different level, density and lock. */
    KWPattern busyPattern()
    {
        // For i = 1 the level is 37 / 63, about 0.587, and the density is 1 + 7 % 4 = 4. For i = 2
        // the density is 3. Steps 2, 7, 12, 17 and so on are locked, and every third step starting
        // at 0 is on.
        KWPattern p;

        for (int i = 0; i < KWPattern::numSteps; ++i)
        {
            p.levels[(size_t) i] = (float) ((i * 37) % 64) / 63.0f;
            p.densities[(size_t) i] = 1 + (i * 7) % 4;
            // Splits start as density minus one, so expectSplitsFollowDensities already holds
            // before any generator runs. Any failure then comes from the call under test.
            p.splits[(size_t) i] = p.densities[(size_t) i] - 1;
            p.locked[(size_t) i] = (i % 5) == 2;
            // The density-disabled flag mirrors the lock here, the same pairing that lockSteps
            // uses.
            p.densityDisabled[(size_t) i] = p.locked[(size_t) i];
            p.on[(size_t) i] = (i % 3) == 0;
        }

        return p;
    }

    // Only the levels are filled; densities, locks and on flags keep the KWPattern defaults.
    KWPattern allLevels (float level)
    {
        KWPattern p;
        p.levels.fill (level);
        return p;
    }

    // Sets both the lock and the density-disabled flag for each listed step. The indices are not
    // checked, so each one must be below KWPattern::numSteps.
    void lockSteps (KWPattern& p, std::initializer_list<int> steps)
    {
        for (auto i : steps)
        {
            p.locked[(size_t) i] = true;
            p.densityDisabled[(size_t) i] = true;
        }
    }

    // Both bounds are inclusive, matching how settings describe a range.
    int countOn (const KWPattern& p, int start, int end)
    {
        int n = 0;
        for (int i = start; i <= end; ++i)
            n += p.on[(size_t) i] ? 1 : 0;
        return n;
    }

    // Uses exact float equality, so it is only called with 0.0f or 1.0f, the exact values that the
    // on/off paths are expected to write.
    int countAtLevel (const KWPattern& p, int start, int end, float level)
    {
        int n = 0;
        for (int i = start; i <= end; ++i)
            n += p.levels[(size_t) i] == level ? 1 : 0;
        return n;
    }

    /** Everything outside [start, end] equal between the two patterns, and every listed step
        inside equal too. */
    void expectOutsideUnchanged (const KWPattern& before, const KWPattern& after, int start, int end)
    {
        // Compares five fields per step outside the range; densityDisabled is not compared.
        for (int i = 0; i < KWPattern::numSteps; ++i)
        {
            if (i >= start && i <= end)
                continue;

            EXPECT_EQ (before.levels[(size_t) i], after.levels[(size_t) i]) << "step " << i;
            EXPECT_EQ (before.densities[(size_t) i], after.densities[(size_t) i]) << "step " << i;
            EXPECT_EQ (before.splits[(size_t) i], after.splits[(size_t) i]) << "step " << i;
            EXPECT_EQ (before.locked[(size_t) i], after.locked[(size_t) i]) << "step " << i;
            EXPECT_EQ (before.on[(size_t) i], after.on[(size_t) i]) << "step " << i;
        }
    }

    // Only steps locked in the earlier pattern are checked. Splits are not compared here and are
    // covered by expectSplitsFollowDensities.
    void expectLockedUnchanged (const KWPattern& before, const KWPattern& after)
    {
        for (int i = 0; i < KWPattern::numSteps; ++i)
        {
            if (! before.locked[(size_t) i])
                continue;

            EXPECT_TRUE (after.locked[(size_t) i]) << "step " << i;
            EXPECT_EQ (before.levels[(size_t) i], after.levels[(size_t) i]) << "step " << i;
            EXPECT_EQ (before.densities[(size_t) i], after.densities[(size_t) i]) << "step " << i;
            EXPECT_EQ (before.on[(size_t) i], after.on[(size_t) i]) << "step " << i;
        }
    }

    // Checks every step of the pattern, not just the range, so a generator that touches splits
    // outside its range also fails.
    void expectSplitsFollowDensities (const KWPattern& p)
    {
        for (int i = 0; i < KWPattern::numSteps; ++i)
            EXPECT_EQ (p.splits[(size_t) i], p.densities[(size_t) i] - 1) << "step " << i;
    }
}

//==============================================================================
struct StepCountCase
{
    // Range length. The range is placed to end at step 63, so it starts at 64 minus this value.
    int length;
    KWComplexity complexity;
    bool flow;
    // Exact number of steps the dice must turn on for this length, complexity and mode.
    int expected;
};

// An empty fixture that only supplies GetParam to the table-driven test below.
class StepCountTable : public ::testing::TestWithParam<StepCountCase> {};

TEST_P (StepCountTable, DiceTurnsOnExactlyTheCountedSteps)
{
    const auto c = GetParam();

    // The range sits off the sequence start, so the count is taken from its length alone.
    auto settings = rangeSettings (64 - c.length, 63);
    settings.complexity = c.complexity;
    settings.flowModeActive = c.flow;
    // Guards the setup: rangeLength must be end minus start plus one, e.g. 56..63 gives 8.
    // Otherwise the table row would test a different length than intended.
    ASSERT_EQ (Gen::rangeLength (settings), c.length);

    // The count is a fixed number, not a probability, so it must hold exactly for every seed.
    for (juce::int64 seed = 1; seed <= 5; ++seed)
    {
        juce::Random random (seed);
        KWPattern p;
        const auto before = p;
        // A null second pattern means no linked target receives the levels.
        Gen::diceLevels (p, nullptr, settings, random);

        EXPECT_EQ (countOn (p, settings.rangeStart, settings.rangeEnd), c.expected);
        expectOutsideUnchanged (before, p, settings.rangeStart, settings.rangeEnd);

        // The level must agree with the on flag: 0 when off, a value in [0, 1) in flow mode, and
        // exactly 1 in on/off mode.
        for (int i = settings.rangeStart; i <= settings.rangeEnd; ++i)
        {
            const auto level = p.levels[(size_t) i];

            if (! p.on[(size_t) i])
                EXPECT_EQ (level, 0.0f);
            else if (c.flow)
                EXPECT_TRUE (level >= 0.0f && level < 1.0f);
            else
                EXPECT_EQ (level, 1.0f);
        }
    }
}

using KC = KWComplexity;

// Builds names such as "L8_subtle_flow". Casting the complexity to int indexes the array, so the
// array order must match the enum's underlying values.
static std::string stepCountCaseName (const ::testing::TestParamInfo<StepCountCase>& param)
{
    static const char* const names[] = { "subtle", "normal", "complex" };
    return "L" + std::to_string (param.param.length) + "_" + names[(int) param.param.complexity]
         + (param.param.flow ? "_flow" : "_onOff");
}

// Subtle gives a quarter of the length rounded down in both modes, e.g. 11 gives 2. Complex flow
// turns on every step. Complex on/off matches the length divided by 1.5 rounded down, e.g. 32
// gives 21. The normal rows are listed values, e.g. 10 steps give 4 in both modes.
INSTANTIATE_TEST_SUITE_P (Lengths, StepCountTable, ::testing::Values (
    StepCountCase { 8,  KC::subtle, true, 2 },  StepCountCase { 8,  KC::subtle, false, 2 },
    StepCountCase { 8,  KC::normal, true, 4 },  StepCountCase { 8,  KC::normal, false, 4 },
    StepCountCase { 8,  KC::complex, true, 8 }, StepCountCase { 8,  KC::complex, false, 5 },
    StepCountCase { 10, KC::subtle, true, 2 },  StepCountCase { 10, KC::subtle, false, 2 },
    StepCountCase { 10, KC::normal, true, 4 },  StepCountCase { 10, KC::normal, false, 4 },
    StepCountCase { 10, KC::complex, true, 10 }, StepCountCase { 10, KC::complex, false, 6 },
    StepCountCase { 11, KC::subtle, true, 2 },  StepCountCase { 11, KC::subtle, false, 2 },
    StepCountCase { 11, KC::normal, true, 5 },  StepCountCase { 11, KC::normal, false, 4 },
    StepCountCase { 11, KC::complex, true, 11 }, StepCountCase { 11, KC::complex, false, 7 },
    StepCountCase { 32, KC::subtle, true, 8 },  StepCountCase { 32, KC::subtle, false, 8 },
    StepCountCase { 32, KC::normal, true, 16 }, StepCountCase { 32, KC::normal, false, 12 },
    StepCountCase { 32, KC::complex, true, 32 }, StepCountCase { 32, KC::complex, false, 21 },
    StepCountCase { 64, KC::subtle, true, 16 }, StepCountCase { 64, KC::subtle, false, 16 },
    StepCountCase { 64, KC::normal, true, 32 }, StepCountCase { 64, KC::normal, false, 25 },
    StepCountCase { 64, KC::complex, true, 64 }, StepCountCase { 64, KC::complex, false, 42 }),
    stepCountCaseName);

//==============================================================================
TEST (PatternGeneratorDice, LockedStepsKeepEverythingAndUseUpTheirFlag)
{
    auto settings = rangeSettings (4, 19);
    settings.complexity = KWComplexity::complex;   // every flag set: all unlocked steps turn on

    // Inside 4..19 the busy pattern locks steps 7, 12 and 17. Their levels, densities and on flags
    // must survive the dice.
    auto p = busyPattern();
    const auto before = p;
    juce::Random random (42);
    Gen::diceLevels (p, nullptr, settings, random);

    expectLockedUnchanged (before, p);
    expectOutsideUnchanged (before, p, 4, 19);

    // Only unlocked steps are checked, because locked steps keep whatever on flag they had.
    for (int i = 4; i <= 19; ++i)
        if (! p.locked[(size_t) i])
        {
            EXPECT_TRUE (p.on[(size_t) i]) << "step " << i;
        }

    // Normal complexity on 16 steps sets 8 flags; the locked steps' flags are lost with them.
    settings.complexity = KWComplexity::normal;

    // Twenty fresh busy patterns, one per seed, run through normal complexity on the same range.
    for (juce::int64 seed = 1; seed <= 20; ++seed)
    {
        auto q = busyPattern();
        juce::Random r (seed);
        Gen::diceLevels (q, nullptr, settings, r);

        int unlockedOn = 0;
        for (int i = 4; i <= 19; ++i)
            unlockedOn += (! q.locked[(size_t) i] && q.on[(size_t) i]) ? 1 : 0;

        // The limit is at most rather than exactly 8: flags that land on steps 7, 12 or 17 are not
        // handed on to another step.
        EXPECT_LE (unlockedOn, 8);
        expectLockedUnchanged (before, q);
    }
}

TEST (PatternGeneratorDice, RangeOfOnlyLockedStepsChangesNothing)
{
    // Complex complexity and a density count of 64 would change every unlocked step, so any change
    // here comes from ignoring a lock.
    auto settings = rangeSettings (10, 13);
    settings.complexity = KWComplexity::complex;
    settings.densityCounter = 64;

    auto p = busyPattern();
    lockSteps (p, { 10, 11, 12, 13 });
    const auto before = p;

    juce::Random random (3);
    Gen::diceLevels (p, nullptr, settings, random);
    Gen::randomizeDensity (p, nullptr, settings, random);

    // Compares whole patterns with KWPattern's equality operator, so densityDisabled and splits
    // are covered as well.
    EXPECT_EQ (p, before);
}

TEST (PatternGeneratorDice, LinkedTargetGetsTheLevelsWhateverItsLocks)
{
    auto settings = rangeSettings (0, 15);
    settings.complexity = KWComplexity::complex;

    auto first = busyPattern();
    KWPattern second;
    // Steps 1, 3 and 5 are locked in the target only, with all its on flags set. This shows that
    // the target's own locks and on flags do not block the copy.
    lockSteps (second, { 1, 3, 5 });
    second.on.fill (true);
    const auto secondBefore = second;

    juce::Random random (9);
    Gen::diceLevels (first, &second, settings, random);

    for (int i = 0; i < KWPattern::numSteps; ++i)
    {
        // Where the source step is locked (2, 7 and 12 in 0..15), the target keeps its own level.
        // Every other range step takes the source's level, including the target's locked steps 1,
        // 3 and 5.
        if (i <= 15 && ! first.locked[(size_t) i])
            EXPECT_EQ (second.levels[(size_t) i], first.levels[(size_t) i]) << "step " << i;
        else
            EXPECT_EQ (second.levels[(size_t) i], secondBefore.levels[(size_t) i]) << "step " << i;
    }

    // Only levels pass to the linked target; its on flags and locks stay as they were.
    EXPECT_EQ (second.on, secondBefore.on);
    EXPECT_EQ (second.locked, secondBefore.locked);
}

TEST (PatternGeneratorDice, SameSeedGivesSamePattern)
{
    auto settings = rangeSettings (0, 31);
    settings.densityCounter = 6;

    KWPattern a, b;
    // Both generators are seeded alike and called in the same order. Each call consumes draws from
    // the same stream, so changing the order of the calls would change the second result.
    juce::Random ra (1234), rb (1234);
    Gen::diceLevels (a, nullptr, settings, ra);
    Gen::randomizeDensity (a, nullptr, settings, ra);
    Gen::diceLevels (b, nullptr, settings, rb);
    Gen::randomizeDensity (b, nullptr, settings, rb);
    EXPECT_EQ (a, b);

    juce::Random rc (4321);
    KWPattern c;
    Gen::diceLevels (c, nullptr, settings, rc);
    // A different seed is expected to give different levels. This is a check on one pair of seeds,
    // not a rule for every pair.
    EXPECT_NE (a.levels, c.levels);
}

//==============================================================================
TEST (PatternGeneratorDensity, CountZeroResetsUnlockedDensitiesOnly)
{
    auto settings = rangeSettings (8, 23);
    // A density count of zero asks for no step to get a density.
    settings.densityCounter = 0;

    auto p = busyPattern();
    const auto before = p;
    juce::Random random (5);
    Gen::randomizeDensity (p, nullptr, settings, random);

    // In the range, unlocked steps drop to density 1 and locked steps keep their busy-pattern
    // density.
    for (int i = 8; i <= 23; ++i)
        EXPECT_EQ (p.densities[(size_t) i], p.locked[(size_t) i] ? before.densities[(size_t) i] : 1) << "step " << i;

    expectLockedUnchanged (before, p);
    expectOutsideUnchanged (before, p, 8, 23);
    expectSplitsFollowDensities (p);
    // randomizeDensity must never change levels.
    EXPECT_EQ (p.levels, before.levels);
}

TEST (PatternGeneratorDensity, CountAboveLengthGivesEverySoundingUnlockedStepADensity)
{
    auto settings = rangeSettings (8, 23);
    // 17 is more than the 16 steps in 8..23, so every eligible step gets a density.
    settings.densityCounter = 17;

    for (juce::int64 seed = 1; seed <= 10; ++seed)
    {
        auto p = busyPattern();
        const auto before = p;
        juce::Random random (seed);
        Gen::randomizeDensity (p, nullptr, settings, random);

        for (int i = 8; i <= 23; ++i)
        {
            const auto d = p.densities[(size_t) i];

            if (p.locked[(size_t) i])
                EXPECT_EQ (d, before.densities[(size_t) i]);
            else if (p.levels[(size_t) i] != 0.0f)
                EXPECT_TRUE (d >= 2 && d <= 4) << "step " << i << " density " << d;
            else
                EXPECT_EQ (d, 1);
        }

        expectOutsideUnchanged (before, p, 8, 23);
        expectSplitsFollowDensities (p);
    }
}

TEST (PatternGeneratorDensity, CountWithinLengthPicksThatManySoundingSteps)
{
    auto settings = rangeSettings (0, 15);
    settings.densityCounter = 5;

    for (juce::int64 seed = 1; seed <= 20; ++seed)
    {
        // Every other step sounds, the on flags say nothing: the level decides.
        KWPattern p;
        // Only the even steps 0, 2 … 14 get a level, so 8 of the 16 steps sound and 5 of them must
        // be chosen.
        for (int i = 0; i < 16; i += 2)
            p.levels[(size_t) i] = 0.5f;

        juce::Random random (seed);
        Gen::randomizeDensity (p, nullptr, settings, random);

        int cut = 0;
        for (int i = 0; i < 16; ++i)
        {
            if (p.densities[(size_t) i] > 1)
            {
                ++cut;
                EXPECT_NE (p.levels[(size_t) i], 0.0f) << "a silent step got a density";
            }
        }

        // Exactly five steps are cut, since 8 sounding steps are enough to use up all 5 turns.
        EXPECT_EQ (cut, 5);
        expectSplitsFollowDensities (p);
    }
}

TEST (PatternGeneratorDensity, LockedPositionsUseUpTurns)
{
    // Steps 0 and 1 are locked, so only positions 2 and 3 of the shuffled list can be dealt.
    auto settings = rangeSettings (0, 7);
    // Four turns over the eight steps of 0..7.
    settings.densityCounter = 4;

    for (juce::int64 seed = 1; seed <= 20; ++seed)
    {
        auto p = allLevels (1.0f);
        lockSteps (p, { 0, 1 });
        juce::Random random (seed);
        Gen::randomizeDensity (p, nullptr, settings, random);

        int cut = 0;
        for (int i = 0; i <= 7; ++i)
            cut += p.densities[(size_t) i] > 1 ? 1 : 0;

        // At most two steps are cut because a turn that falls on locked step 0 or 1 is lost, not
        // handed on.
        EXPECT_LE (cut, 2);
        EXPECT_EQ (p.densities[0], 1);
        EXPECT_EQ (p.densities[1], 1);
    }
}

TEST (PatternGeneratorDensity, LinkedTargetTakesTheRangesDensities)
{
    auto settings = rangeSettings (4, 11);
    // 64 covers every sounding step of 4..11 in the all-sounding first pattern.
    settings.densityCounter = 64;

    auto first = allLevels (1.0f);
    auto second = busyPattern();
    const auto secondBefore = second;
    juce::Random random (77);
    Gen::randomizeDensity (first, &second, settings, random);

    // The target takes the source's densities for the range even though the busy pattern locks
    // step 7 there.
    for (int i = 4; i <= 11; ++i)
        EXPECT_EQ (second.densities[(size_t) i], first.densities[(size_t) i]);

    expectOutsideUnchanged (secondBefore, second, 4, 11);
    expectSplitsFollowDensities (second);
}

//==============================================================================
TEST (PatternGeneratorPasses, InfinityDicesEveryNPasses)
{
    // A count of 1 dices at the end of every pass, and a count of 4 dices at the end of every
    // fourth pass.
    for (int count : { 1, 4 })
    {
        auto settings = rangeSettings (0, 7);
        settings.infinityActive = true;
        settings.infinityStepperCount = count;

        KWGeneratorCycle cycle;
        cycle.infinityCounter = 0;   // as switching infinity on leaves it

        int dices = 0;
        // Twelve passes are divisible by both counts, so the expected dice total is exact.
        for (int pass = 1; pass <= 12; ++pass)
        {
            // Four blocks per pass, the last one ending on the range's last step.
            for (int step : { 1, 3, 5, 7 })
            {
                // Each call reports the block's last step. Only a block ending on the range end
                // (7) completes a pass.
                const auto action = Gen::endOfBlock (step, cycle, settings);

                if (step == 7 && pass % count == 0)
                {
                    EXPECT_EQ (action, Action::dice) << "count " << count << " pass " << pass;
                    // After a dice, the infinity counter goes back to zero, ready for the next
                    // count.
                    EXPECT_EQ (cycle.infinityCounter, 0);
                }
                else
                {
                    EXPECT_EQ (action, Action::none) << "count " << count << " pass " << pass;
                }

                dices += action == Action::dice ? 1 : 0;
            }
        }

        // 12 dices for count 1 and 3 for count 4.
        EXPECT_EQ (dices, 12 / count);
    }
}

TEST (PatternGeneratorPasses, InfinityCountZeroNeverDices)
{
    auto settings = rangeSettings (0, 3);
    settings.infinityActive = true;
    // A count of zero switches the dice off while infinity stays active.
    settings.infinityStepperCount = 0;

    KWGeneratorCycle cycle;
    cycle.infinityCounter = 0;

    for (int pass = 0; pass < 100; ++pass)
    {
        EXPECT_EQ (Gen::endOfBlock (1, cycle, settings), Action::none);
        EXPECT_EQ (Gen::endOfBlock (3, cycle, settings), Action::none);
    }

    // The counter still advances once per pass, at each block ending on 3, even though it never
    // triggers; 100 passes give 100.
    EXPECT_EQ (cycle.infinityCounter, 100);
}

TEST (PatternGeneratorPasses, OnlyABlockEndingOnANewLastStepCounts)
{
    auto settings = rangeSettings (0, 7);
    settings.infinityActive = true;
    settings.infinityStepperCount = 1;

    KWGeneratorCycle cycle;
    cycle.infinityCounter = 0;

    // Blocks longer than a step: the pass whose last step falls inside a block is missed.
    EXPECT_EQ (Gen::endOfBlock (3, cycle, settings), Action::none);
    // The second block ends on 6, and the next one ends on 1 after wrapping past the range end.
    EXPECT_EQ (Gen::endOfBlock (6, cycle, settings), Action::none);
    EXPECT_EQ (Gen::endOfBlock (1, cycle, settings), Action::none);   // 7 went by inside the block
    // Only now does a block end exactly on 7 after a different step, so this pass counts and, with
    // count 1, dices.
    EXPECT_EQ (Gen::endOfBlock (7, cycle, settings), Action::dice);

    // Several blocks ending on the same last step count once.
    EXPECT_EQ (Gen::endOfBlock (7, cycle, settings), Action::none);
    EXPECT_EQ (Gen::endOfBlock (7, cycle, settings), Action::none);
    // The cycle keeps the last block's end step. This is how a repeated end on 7 is recognised as
    // no new pass.
    EXPECT_EQ (cycle.currentStep, 7);
}

TEST (PatternGeneratorPasses, SingleStepLoopCountsOnceAndTheFirstBlockOnStepZeroIsNoChange)
{
    // A one-step range at 0 matches the cycle's starting step, so no block ever moves to a new
    // last step.
    auto settings = rangeSettings (0, 0);
    settings.infinityActive = true;
    settings.infinityStepperCount = 1;

    KWGeneratorCycle cycle;   // currentStep starts at 0
    cycle.infinityCounter = 0;
    for (int block = 0; block < 10; ++block)
        EXPECT_EQ (Gen::endOfBlock (0, cycle, settings), Action::none);

    // The same cycle is kept while the range moves to 5. Ending on 5 differs from the stored step
    // 0, so that block counts once and dices.
    settings = rangeSettings (5, 5);
    settings.infinityActive = true;
    settings.infinityStepperCount = 1;
    EXPECT_EQ (Gen::endOfBlock (5, cycle, settings), Action::dice);

    // Repeated ends on 5 stay on the same stored step and never count again.
    for (int block = 0; block < 10; ++block)
        EXPECT_EQ (Gen::endOfBlock (5, cycle, settings), Action::none);
}

TEST (PatternGeneratorPasses, InfinityTakesPrecedenceOverDisintegrate)
{
    auto settings = rangeSettings (0, 3);
    settings.infinityActive = true;
    settings.infinityStepperCount = 2;
    settings.disintegrationMode = KWDisintegrationMode::disintegrationOn;

    KWGeneratorCycle cycle;
    cycle.infinityCounter = 0;
    // The first block ending on 3 is pass 1 of 2, so nothing happens. The block ending on 0 is not
    // the last step.
    EXPECT_EQ (Gen::endOfBlock (3, cycle, settings), Action::none);
    EXPECT_EQ (Gen::endOfBlock (0, cycle, settings), Action::none);
    // On pass 2 the dice wins even though disintegrate is on. The counter check shows that
    // disintegration was not advanced by this pass.
    EXPECT_EQ (Gen::endOfBlock (3, cycle, settings), Action::dice);
    EXPECT_EQ (cycle.disintegrationCounter, 4);
}

//==============================================================================
namespace
{
    /** Plays whole passes (one block ending on the range end, one elsewhere) and runs the due
        action; returns the cycle counter after each pass that ran one. */
    std::vector<int> runPasses (KWPattern& p, KWGeneratorCycle& cycle, const KWGeneratorSettings& settings,
                                juce::Random& random, int passes, std::vector<KWPattern>* history = nullptr)
    {
        // Holds one disintegration counter value per pass that actually ran disintegrate or grow.
        std::vector<int> counters;

        for (int pass = 0; pass < passes; ++pass)
        {
            // The first block ends away from the range end: at the range start, or one step past
            // the end for a one-step range. This makes the next block's end on rangeEnd a new last
            // step, so every pass counts, e.g. 0 then 31 for 0..31.
            Gen::endOfBlock (settings.rangeStart == settings.rangeEnd ? settings.rangeEnd + 1 : settings.rangeStart,
                             cycle, settings);

            // Only the action returned for the block ending on the range end is carried out.
            switch (Gen::endOfBlock (settings.rangeEnd, cycle, settings))
            {
                case Action::disintegrate: Gen::disintegrate (p, cycle, settings, random); break;
                case Action::grow:         Gen::grow (p, cycle, settings, random); break;
                case Action::dice:
                // A continue inside the switch moves on to the next pass. So a pass that returns
                // dice or none records neither a counter nor a history entry, and an empty result
                // means the cycle has ended.
                case Action::none:         continue;
            }

            // The counter is read after the action, and the tests treat this value as the c of
            // that pass.
            counters.push_back (cycle.disintegrationCounter);

            if (history != nullptr)
                history->push_back (p);
        }

        return counters;
    }
}

TEST (PatternGeneratorCycle, BuildOrderSetsCounterAndGrowOrder)
{
    // 8..39 is 32 steps, and a stepper of 6 sets the counter's starting value.
    auto settings = rangeSettings (8, 39);
    settings.disintegrationStepper = 6;
    KWGeneratorCycle cycle;
    // A value of -3 can never be set by a restart, so seeing it again proves nothing was
    // restarted.
    cycle.disintegrationCounter = -3;
    juce::Random random (1);

    // Neither disintegrate nor grow on: nothing is restarted.
    for (auto mode : { KWDisintegrationMode::disintegrationOff, KWDisintegrationMode::growOff })
    {
        settings.disintegrationMode = mode;
        Gen::buildDisintegrationOrder (cycle, settings, random);
        EXPECT_EQ (cycle.disintegrationCounter, -3);
        EXPECT_EQ (cycle.disintegrationOrder.size, 0);
    }

    settings.disintegrationMode = KWDisintegrationMode::disintegrationOn;
    Gen::buildDisintegrationOrder (cycle, settings, random);
    // In flow mode, disintegrate sets the counter to the stepper value. The on/off cases below
    // show that on/off mode sets it one higher.
    EXPECT_EQ (cycle.disintegrationCounter, 6);
    EXPECT_EQ (cycle.disintegrationOrder.size, 0);   // disintegrate needs no order

    settings.disintegrationMode = KWDisintegrationMode::growOn;
    settings.flowModeActive = false;
    Gen::buildDisintegrationOrder (cycle, settings, random);
    EXPECT_EQ (cycle.disintegrationCounter, 7);
    // The grow order has one flag per range position, 32 here, and 7 is stepper 6 plus one for
    // on/off mode.
    EXPECT_EQ (cycle.disintegrationOrder.size, 32);

    int set = 0;
    for (int i = 0; i < cycle.disintegrationOrder.size; ++i)
        set += cycle.disintegrationOrder.flags[(size_t) i];
    // 12 matches the dice table's count for 32 steps, normal complexity and on/off mode.
    EXPECT_EQ (set, 12);   // normal complexity, on/off mode, 32 steps
}

TEST (PatternGeneratorCycle, PrepareFillsOrClearsOnlyForComplexity)
{
    auto settings = rangeSettings (0, 15);
    settings.disintegrationMode = KWDisintegrationMode::disintegrationOn;

    auto p = busyPattern();
    const auto before = p;
    // The return value tells the caller whether the pattern was changed.
    EXPECT_FALSE (Gen::prepareForCycle (p, settings));   // normal complexity keeps the pattern
    EXPECT_EQ (p, before);

    settings.complexity = KWComplexity::complex;
    // With complex complexity and disintegrate on, the unlocked range steps are filled to full
    // level, density 1 and split 0 before the cycle starts.
    EXPECT_TRUE (Gen::prepareForCycle (p, settings));

    for (int i = 0; i <= 15; ++i)
    {
        if (before.locked[(size_t) i])
            continue;

        EXPECT_EQ (p.levels[(size_t) i], 1.0f);
        EXPECT_EQ (p.densities[(size_t) i], 1);
        EXPECT_EQ (p.splits[(size_t) i], 0);
    }

    expectLockedUnchanged (before, p);
    expectOutsideUnchanged (before, p, 0, 15);

    settings.disintegrationMode = KWDisintegrationMode::growOn;
    // Growing starts from silence, so the unlocked range steps are cleared to 0.
    EXPECT_TRUE (Gen::prepareForCycle (p, settings));
    for (int i = 0; i <= 15; ++i)
        if (! before.locked[(size_t) i])
        {
            EXPECT_EQ (p.levels[(size_t) i], 0.0f);
        }

    settings.disintegrationMode = KWDisintegrationMode::growOff;
    const auto grown = p;
    // growOff is neither disintegrate nor grow, so the pattern is left as grown.
    EXPECT_FALSE (Gen::prepareForCycle (p, settings));
    EXPECT_EQ (p, grown);
}

TEST (PatternGeneratorCycle, FlowDisintegrateFadesThenClearsAndStops)
{
    auto settings = rangeSettings (0, 31);
    settings.disintegrationMode = KWDisintegrationMode::disintegrationOn;
    // Flow mode by default, so the counter starts at 4, equal to the stepper.
    settings.disintegrationStepper = 4;

    auto p = busyPattern();
    const auto start = p;
    KWGeneratorCycle cycle;
    juce::Random random (8);
    Gen::buildDisintegrationOrder (cycle, settings, random);
    EXPECT_EQ (cycle.disintegrationCounter, 4);

    std::vector<KWPattern> history;
    const auto counters = runPasses (p, cycle, settings, random, 10, &history);
    // Ten passes are played, but only five run an action, counting down from 3 to -1. After the
    // pass with c = -1 the cycle is over and the later passes return no action.
    EXPECT_EQ (counters, (std::vector<int> { 3, 2, 1, 0, -1 }));

    auto previous = start;
    for (size_t pass = 0; pass < history.size(); ++pass)
    {
        const auto& now = history[pass];
        expectLockedUnchanged (start, now);
        expectOutsideUnchanged (start, now, 0, 31);

        // Levels may only fall from one pass to the next, never rise.
        for (int i = 0; i <= 31; ++i)
            EXPECT_LE (now.levels[(size_t) i], previous.levels[(size_t) i]) << "pass " << pass << " step " << i;

        previous = now;
    }

    // From the pass with c = 0 on, every unlocked step of the range is silent.
    for (size_t pass = 3; pass < history.size(); ++pass)
        for (int i = 0; i <= 31; ++i)
            if (! start.locked[(size_t) i])
            {
                EXPECT_EQ (history[pass].levels[(size_t) i], 0.0f);
            }
}

TEST (PatternGeneratorCycle, OnOffDisintegrateRemovesStepsThenRepeatsTheFinalPass)
{
    auto settings = rangeSettings (0, 31);
    settings.flowModeActive = false;
    settings.disintegrationMode = KWDisintegrationMode::disintegrationOn;
    settings.disintegrationStepper = 4;

    // Every step sounds except locked step 7, which is set silent. This leaves 30 unlocked
    // sounding steps.
    auto p = allLevels (1.0f);
    lockSteps (p, { 0, 7 });
    p.levels[7] = 0.0f;
    const auto start = p;

    KWGeneratorCycle cycle;
    juce::Random random (21);
    Gen::buildDisintegrationOrder (cycle, settings, random);
    // On/off mode adds one to the stepper, so the counter starts at 5.
    EXPECT_EQ (cycle.disintegrationCounter, 5);

    std::vector<KWPattern> history;
    const auto counters = runPasses (p, cycle, settings, random, 8, &history);
    // The counter reaches 1 and stays there, so the final pass is repeated rather than ending the
    // cycle.
    EXPECT_EQ (counters, (std::vector<int> { 4, 3, 2, 1, 1, 1, 1, 1 }));

    // 30 unlocked sounding steps: c = 4 removes 30 / 4 - 1 = 6, c = 3 removes 24 / 3 - 1 = 7,
    // c = 2 removes 17 / 2 - 1 = 7, and c = 1 clears the rest.
    const int expectedSounding[] = { 24, 17, 10, 0, 0, 0, 0, 0 };
    for (size_t pass = 0; pass < history.size(); ++pass)
    {
        // Counting starts at step 1 so that locked, sounding step 0 stays out of the sounding
        // totals.
        EXPECT_EQ (countAtLevel (history[pass], 1, 31, 1.0f), expectedSounding[pass]) << "pass " << pass;
        expectLockedUnchanged (start, history[pass]);
        EXPECT_EQ (history[pass].levels[0], 1.0f);   // locked and sounding: left alone
    }
}

TEST (PatternGeneratorCycle, FlowGrowCycleRaisesTheOrderedStepsOnly)
{
    // 16..47 is 32 steps in flow mode. Steps 20 and 21 are locked below, and step 20 sits at 0.25
    // to check that a locked level is not raised.
    auto settings = rangeSettings (16, 47);
    settings.disintegrationMode = KWDisintegrationMode::growOn;
    settings.disintegrationStepper = 4;

    KWPattern p;
    lockSteps (p, { 20, 21 });
    p.levels[20] = 0.25f;
    const auto start = p;

    KWGeneratorCycle cycle;
    juce::Random random (5);
    Gen::buildDisintegrationOrder (cycle, settings, random);
    ASSERT_EQ (cycle.disintegrationCounter, 4);
    ASSERT_EQ (cycle.disintegrationOrder.size, 32);

    // Order flags are indexed by position within the range, so step i reads flag i - 16. A
    // candidate is an unlocked, flagged step.
    auto isCandidate = [&] (int i)
    {
        return ! start.locked[(size_t) i] && cycle.disintegrationOrder.flags[(size_t) (i - 16)] == 1;
    };

    std::vector<KWPattern> history;
    auto counters = runPasses (p, cycle, settings, random, 3, &history);
    // Three passes count down from 4 to 1.
    EXPECT_EQ (counters, (std::vector<int> { 3, 2, 1 }));

    auto previous = start;
    for (const auto& now : history)
    {
        for (int i = 16; i <= 47; ++i)
        {
            // Candidates may only rise, and every other step, including locked ones and unflagged
            // ones, stays at its starting level.
            if (isCandidate (i))
                EXPECT_GE (now.levels[(size_t) i], previous.levels[(size_t) i]);
            else
                EXPECT_EQ (now.levels[(size_t) i], start.levels[(size_t) i]);
        }

        expectOutsideUnchanged (start, now, 16, 47);
        previous = now;
    }

    // c = 0: every candidate reaches 1.
    counters = runPasses (p, cycle, settings, random, 1);
    EXPECT_EQ (counters, (std::vector<int> { 0 }));

    int flagged = 0;
    for (int i = 0; i < cycle.disintegrationOrder.size; ++i)
        flagged += cycle.disintegrationOrder.flags[(size_t) i];
    // 16 matches the dice table's count for 32 steps, normal complexity and flow mode.
    EXPECT_EQ (flagged, 16);   // normal complexity, flow, 32 steps

    for (int i = 16; i <= 47; ++i)
        EXPECT_EQ (p.levels[(size_t) i], isCandidate (i) ? 1.0f : start.levels[(size_t) i]) << "step " << i;

    // A candidate lowered by hand before the pass with c = -1 is lowered again, never below 0;
    // the ones at 1 stay.
    int lowered = -1, zeroed = -1;
    // Takes the first two candidates in range order. One is set to 0.6 and the other to 0.
    for (int i = 16; i <= 47; ++i)
    {
        if (! isCandidate (i))
            continue;

        if (lowered < 0)
            lowered = i;
        else if (zeroed < 0)
            zeroed = i;
    }

    p.levels[(size_t) lowered] = 0.6f;
    p.levels[(size_t) zeroed] = 0.0f;
    counters = runPasses (p, cycle, settings, random, 1);
    EXPECT_EQ (counters, (std::vector<int> { -1 }));
    EXPECT_LE (p.levels[(size_t) lowered], 0.6f);
    // The last pass may lower a candidate by up to 0.4, so it must end between 0.2 and 0.6.
    EXPECT_GE (p.levels[(size_t) lowered], 0.6f - 0.4f);
    // A candidate already at 0 stays at 0 rather than going negative.
    EXPECT_EQ (p.levels[(size_t) zeroed], 0.0f);

    for (int i = 16; i <= 47; ++i)
        if (isCandidate (i) && i != lowered && i != zeroed)
        {
            EXPECT_EQ (p.levels[(size_t) i], 1.0f);
        }

    // The cycle is over: no further pass changes anything.
    const auto done = p;
    // Every further pass returns no action, so runPasses records nothing and the pattern stays the
    // same.
    EXPECT_TRUE (runPasses (p, cycle, settings, random, 5).empty());
    EXPECT_EQ (p, done);
}

TEST (PatternGeneratorCycle, OnOffGrowCycleTurnsOnCandidatesThenRepeats)
{
    auto settings = rangeSettings (0, 31);
    settings.flowModeActive = false;
    settings.disintegrationMode = KWDisintegrationMode::growOn;
    settings.disintegrationStepper = 4;

    KWPattern p;
    KWGeneratorCycle cycle;
    juce::Random random (12);
    Gen::buildDisintegrationOrder (cycle, settings, random);
    // On/off mode: the stepper of 4 plus one.
    ASSERT_EQ (cycle.disintegrationCounter, 5);

    std::vector<KWPattern> history;
    const auto counters = runPasses (p, cycle, settings, random, 7, &history);
    // As with on/off disintegrate, the counter stops at 1 and the final pass repeats.
    EXPECT_EQ (counters, (std::vector<int> { 4, 3, 2, 1, 1, 1, 1 }));

    // 12 candidates (normal, on/off, 32 steps), n = 13: c = 4 turns on 3, c = 3 turns on 4
    // (some may already be on), c = 2 six, and from c = 1 on all 12.
    const int atLeast[] = { 3, 4, 6, 12, 12, 12, 12 };
    const int atMost[] = { 3, 7, 12, 12, 12, 12, 12 };

    for (size_t pass = 0; pass < history.size(); ++pass)
    {
        // Counts over 0..31; no step is locked here.
        const auto on = countAtLevel (history[pass], 0, 31, 1.0f);
        EXPECT_GE (on, atLeast[pass]) << "pass " << pass;
        EXPECT_LE (on, atMost[pass]) << "pass " << pass;

        // The range starts at 0, so the step index is also the order position. An unflagged step
        // must never sound.
        for (int i = 0; i <= 31; ++i)
            if (cycle.disintegrationOrder.flags[(size_t) i] == 0)
            {
                EXPECT_EQ (history[pass].levels[(size_t) i], 0.0f);
            }
    }
}

TEST (PatternGeneratorCycle, OnOffGrowComplexFillsTheRangeAtTheEnd)
{
    auto settings = rangeSettings (0, 7);
    settings.flowModeActive = false;
    settings.complexity = KWComplexity::complex;
    settings.disintegrationMode = KWDisintegrationMode::growOn;
    // Complex complexity with a stepper of 3 on the eight steps 0..7; on/off mode makes the
    // counter start at 4.
    settings.disintegrationStepper = 3;

    for (int infinityCount : { 1, 8, 20 })
    {
        // A range no longer than the infinity count has no candidates: nothing grows until the
        // cycle's end fills the range.
        settings.infinityStepperCount = infinityCount;
        // 8 is the range length. Counts 8 and 20 are meant to leave no candidates, and count 1
        // leaves some.
        const bool noCandidates = 8 <= infinityCount;

        KWPattern p;
        lockSteps (p, { 2 });
        KWGeneratorCycle cycle;
        // The seed is taken from the infinity count, so each case draws its own order.
        juce::Random random (infinityCount);
        Gen::buildDisintegrationOrder (cycle, settings, random);
        ASSERT_EQ (cycle.disintegrationCounter, 4);

        std::vector<KWPattern> history;
        const auto counters = runPasses (p, cycle, settings, random, 5, &history);
        // The counter goes from 3 to 1 and then stays at 1.
        EXPECT_EQ (counters, (std::vector<int> { 3, 2, 1, 1, 1 }));

        if (noCandidates)
        {
            EXPECT_EQ (countAtLevel (history[0], 0, 7, 1.0f), 0);
            EXPECT_EQ (countAtLevel (history[1], 0, 7, 1.0f), 0);
        }
        else
        {
            // 5 of 8 flags set (8 / 1.5); the first pass (c = 3) turns on (1 + candidates) / 3.
            int candidates = 0;
            for (int i = 0; i < 8; ++i)
                candidates += (i != 2 && cycle.disintegrationOrder.flags[(size_t) i] == 1) ? 1 : 0;

            // For example, 5 candidates, none of them on step 2, give (1 + 5) / 3 = 2 steps on
            // after the first pass. The min keeps the expected count from going above the number
            // of candidates.
            EXPECT_EQ (countAtLevel (history[0], 0, 7, 1.0f), std::min ((1 + candidates) / 3, candidates));
        }

        // From the pass with c = 1 on, all seven unlocked steps sound. Locked step 2 stays silent.
        for (size_t pass = 2; pass < history.size(); ++pass)
        {
            EXPECT_EQ (countAtLevel (history[pass], 0, 7, 1.0f), 7) << "count " << infinityCount;
            EXPECT_EQ (history[pass].levels[2], 0.0f);
        }
    }
}

//==============================================================================
TEST (PatternGeneratorMoves, RightThenLeftRestoresTheRange)
{
    // The range is 5..20, 16 steps, in a pattern where every step differs.
    auto settings = rangeSettings (5, 20);
    auto p = busyPattern();
    const auto before = p;

    Gen::moveRight (p, settings);

    // The range rotated by one: step i now holds step i - 1, the last step came round to the start.
    for (int i = 6; i <= 20; ++i)
    {
        EXPECT_EQ (p.levels[(size_t) i], before.levels[(size_t) (i - 1)]);
        EXPECT_EQ (p.locked[(size_t) i], before.locked[(size_t) (i - 1)]);
        EXPECT_EQ (p.densities[(size_t) i], before.densities[(size_t) (i - 1)]);
    }

    EXPECT_EQ (p.levels[5], before.levels[20]);
    EXPECT_EQ (p.locked[5], before.locked[20]);
    EXPECT_EQ (p.densities[5], before.densities[20]);
    EXPECT_EQ (p.on, before.on);   // on flags never move
    expectOutsideUnchanged (before, p, 5, 20);
    // Splits move along with densities, so each step's split still equals its density minus one.
    expectSplitsFollowDensities (p);

    // One move left undoes one move right exactly, since both rotate the same inclusive range by
    // one step.
    Gen::moveLeft (p, settings);
    EXPECT_EQ (p, before);

    // The reverse order must also restore the pattern.
    Gen::moveLeft (p, settings);
    Gen::moveRight (p, settings);
    EXPECT_EQ (p, before);
}

TEST (PatternGeneratorMoves, SingleStepRangeStaysPut)
{
    auto settings = rangeSettings (9, 9);
    auto p = busyPattern();
    const auto before = p;
    // Rotating a one-step range leaves it unchanged in either direction.
    Gen::moveRight (p, settings);
    Gen::moveLeft (p, settings);
    EXPECT_EQ (p, before);
}

TEST (PatternGeneratorCopy, CopyOverwritesLocksButKeepsDisabledAndOnFlags)
{
    const auto source = busyPattern();
    KWPattern target;
    // Steps 0 to 5 are locked in the target, to show that copy ignores the target's locks.
    lockSteps (target, { 0, 1, 2, 3, 4, 5 });
    target.on.fill (true);
    const auto targetBefore = target;

    Gen::copy (source, target);

    EXPECT_EQ (target.levels, source.levels);
    // Locks are taken from the source, while density-disabled flags are not. After the copy the
    // two flag sets may therefore disagree.
    EXPECT_EQ (target.locked, source.locked);
    EXPECT_EQ (target.densities, source.densities);
    EXPECT_EQ (target.splits, source.splits);
    EXPECT_EQ (target.densityDisabled, targetBefore.densityDisabled);
    EXPECT_EQ (target.on, targetBefore.on);
}

TEST (PatternGenerator, BackToFrontRangeTouchesNothing)
{
    // A range given back to front wraps its 8-bit length; nothing is read or written out of bounds.
    auto settings = rangeSettings (40, 10);
    settings.complexity = KWComplexity::complex;
    settings.densityCounter = 64;
    settings.disintegrationMode = KWDisintegrationMode::growOn;
    // The length is computed as 10 - 40 + 1 = -29, which wraps to 256 - 29 = 227 in eight bits.
    EXPECT_EQ (Gen::rangeLength (settings), 227);

    auto p = busyPattern();
    const auto before = p;
    KWGeneratorCycle cycle;
    juce::Random random (2);

    Gen::diceLevels (p, nullptr, settings, random);
    Gen::randomizeDensity (p, nullptr, settings, random);
    Gen::buildDisintegrationOrder (cycle, settings, random);
    Gen::grow (p, cycle, settings, random);
    Gen::disintegrate (p, cycle, settings, random);
    Gen::moveRight (p, settings);
    Gen::moveLeft (p, settings);
    // None of the generator calls may change the pattern when the range is back to front.
    EXPECT_EQ (p, before);
}

//==============================================================================
// The random choices: which steps a generator picks must be spread over the whole range (a
// generator that always took the leftmost steps would sound the same every time), and each
// rule about who uses up a turn must hold draw by draw.
namespace
{
    // Enough seeds for the even-spread limits in expectEvenSpread to hold with a wide margin.
    constexpr int spreadSeeds = 300;

    using PickCounts = std::array<int, KWPattern::numSteps>;

    /** Every step of start..end picked about as often as the others: within half of the
        expected count either way (many standard deviations for these sample sizes). */
    void expectEvenSpread (const PickCounts& counts, int start, int end, double expected, const char* what)
    {
        // With expected 112.5, for example, each step must be picked between 56.25 and 168.75
        // times.
        for (int i = start; i <= end; ++i)
        {
            EXPECT_GE (counts[(size_t) i], expected * 0.5) << what << ", step " << i;
            EXPECT_LE (counts[(size_t) i], expected * 1.5) << what << ", step " << i;
        }
    }
}

TEST (PatternGeneratorSpread, EveryGeneratorPicksStepsFromTheWholeRange)
{
    // One pick counter per step for each of the five generators measured.
    PickCounts dice {}, density {}, growOrder {}, onOffGrow {}, onOffDisintegrate {};

    for (juce::int64 seed = 1; seed <= spreadSeeds; ++seed)
    {
        // One random stream serves all five blocks of a seed in order, so each block's draws
        // depend on the blocks before it.
        juce::Random random (seed);

        // The dice: 12 of 32 steps on (normal complexity, on/off mode).
        {
            auto settings = rangeSettings (0, 31);
            settings.flowModeActive = false;
            KWPattern p;
            Gen::diceLevels (p, nullptr, settings, random);

            for (int i = 0; i <= 31; ++i)
                dice[(size_t) i] += p.on[(size_t) i] ? 1 : 0;
        }

        // The density amount: 4 of 16 sounding steps get a density.
        {
            auto settings = rangeSettings (0, 15);
            settings.densityCounter = 4;
            auto p = allLevels (1.0f);
            Gen::randomizeDensity (p, nullptr, settings, random);

            for (int i = 0; i <= 15; ++i)
                density[(size_t) i] += p.densities[(size_t) i] > 1 ? 1 : 0;
        }

        // The grow order: 16 of 32 steps (normal complexity, flow mode).
        {
            auto settings = rangeSettings (0, 31);
            settings.disintegrationMode = KWDisintegrationMode::growOn;
            KWGeneratorCycle cycle;
            Gen::buildDisintegrationOrder (cycle, settings, random);

            for (int i = 0; i <= 31; ++i)
                growOrder[(size_t) i] += cycle.disintegrationOrder.flags[(size_t) i];
        }

        // An on/off grow pass over 16 candidates: c = 4 turns on 17 / 4 = 4 of them.
        {
            auto settings = rangeSettings (0, 15);
            settings.flowModeActive = false;
            settings.disintegrationMode = KWDisintegrationMode::growOn;
            KWGeneratorCycle cycle;
            // The counter is set to 5 so that the pass runs with c = 4. The cycle tests show a
            // counter of 5 reading 4 after the first pass.
            cycle.disintegrationCounter = 5;
            cycle.disintegrationOrder.size = 16;
            // The order is filled by hand with all 16 positions flagged, instead of calling
            // buildDisintegrationOrder.
            std::fill (cycle.disintegrationOrder.flags.begin(), cycle.disintegrationOrder.flags.begin() + 16, (std::uint8_t) 1);

            KWPattern p;
            Gen::grow (p, cycle, settings, random);

            for (int i = 0; i <= 15; ++i)
                onOffGrow[(size_t) i] += p.levels[(size_t) i] == 1.0f ? 1 : 0;
        }

        // An on/off disintegrate pass over 16 sounding steps: c = 4 silences 16 / 4 - 1 = 3.
        {
            auto settings = rangeSettings (0, 15);
            settings.flowModeActive = false;
            settings.disintegrationMode = KWDisintegrationMode::disintegrationOn;
            KWGeneratorCycle cycle;
            // As with grow, a counter of 5 makes this pass run with c = 4.
            cycle.disintegrationCounter = 5;

            auto p = allLevels (1.0f);
            Gen::disintegrate (p, cycle, settings, random);

            for (int i = 0; i <= 15; ++i)
                onOffDisintegrate[(size_t) i] += p.levels[(size_t) i] == 0.0f ? 1 : 0;
        }
    }

    // Each expected count is the number of seeds times the fraction of steps picked per run, e.g.
    // 300 × 12 / 32 = 112.5 for the dice.
    expectEvenSpread (dice, 0, 31, spreadSeeds * 12.0 / 32.0, "dice");
    expectEvenSpread (density, 0, 15, spreadSeeds * 4.0 / 16.0, "density amount");
    expectEvenSpread (growOrder, 0, 31, spreadSeeds * 16.0 / 32.0, "grow order");
    expectEvenSpread (onOffGrow, 0, 15, spreadSeeds * 4.0 / 16.0, "on/off grow");
    expectEvenSpread (onOffDisintegrate, 0, 15, spreadSeeds * 3.0 / 16.0, "on/off disintegrate");
}

TEST (PatternGeneratorSpread, ALockedStepUsesUpItsOwnDiceTurn)
{
    // The flags belong to positions in the range: locking step 5 takes away its flag and
    // nobody else's, so every other step turns on exactly as it would have.
    auto settings = rangeSettings (0, 15);
    int differingSeeds = 0;

    for (juce::int64 seed = 1; seed <= 50; ++seed)
    {
        // Two patterns differ only in the lock on step 5.
        KWPattern free, withLock;
        lockSteps (withLock, { 5 });

        // Separate streams with the same seed, so both dice calls see identical draws.
        juce::Random randomFree (seed), randomWithLock (seed);
        Gen::diceLevels (free, nullptr, settings, randomFree);
        Gen::diceLevels (withLock, nullptr, settings, randomWithLock);

        for (int i = 0; i <= 15; ++i)
            if (i != 5)
            {
                EXPECT_EQ (withLock.on[(size_t) i], free.on[(size_t) i]) << "seed " << seed << ", step " << i;
            }

        // Counts seeds where step 5 would have turned on, so the lock really took away a flag at
        // least once.
        differingSeeds += free.on[5] ? 1 : 0;
    }

    EXPECT_GT (differingSeeds, 0) << "step 5 would have been on for some seeds";
}

TEST (PatternGeneratorSpread, RandomDensitiesAreTwoThreeAndFourAlike)
{
    auto settings = rangeSettings (0, 15);
    settings.densityCounter = 64;   // every sounding step
    // Indexed directly by density. Only entries 2 to 4 are used, which is why density values are
    // asserted in range first.
    std::array<int, 5> counts {};

    for (juce::int64 seed = 1; seed <= 100; ++seed)
    {
        auto p = allLevels (1.0f);
        juce::Random random (seed);
        Gen::randomizeDensity (p, nullptr, settings, random);

        for (int i = 0; i <= 15; ++i)
        {
            const auto d = p.densities[(size_t) i];
            // An assertion, not an expectation, so a density outside 2..4 stops the test before it
            // indexes counts out of bounds.
            ASSERT_TRUE (d >= 2 && d <= 4) << "seed " << seed << ", step " << i << ": " << d;
            ++counts[(size_t) d];
        }
    }

    // 1,600 draws: about 533 of each.
    for (int d = 2; d <= 4; ++d)
        EXPECT_GT (counts[(size_t) d], 400) << "density " << d;
}

TEST (PatternGeneratorSpread, FlowDisintegrateTakesAtMostItsShareOfTheCycle)
{
    // With the counter at c, a pass takes a random part of level / c from each step: a long
    // cycle fades slowly, and over many steps the whole of that share is used.
    auto settings = rangeSettings (0, 31);
    settings.disintegrationMode = KWDisintegrationMode::disintegrationOn;
    settings.disintegrationStepper = 8;
    float largestDrop = 0.0f;

    for (juce::int64 seed = 1; seed <= 20; ++seed)
    {
        juce::Random random (seed);
        KWGeneratorCycle cycle;
        // In flow mode the counter starts at the stepper value, 8.
        Gen::buildDisintegrationOrder (cycle, settings, random);

        auto p = allLevels (0.7f);
        Gen::disintegrate (p, cycle, settings, random);
        // One pass lowers the counter to 7, the c used for this pass's share.
        ASSERT_EQ (cycle.disintegrationCounter, 7);

        for (int i = 0; i <= 31; ++i)
        {
            const auto drop = 0.7f - p.levels[(size_t) i];
            EXPECT_GE (drop, 0.0f) << "seed " << seed << ", step " << i;
            // The drop may not exceed 0.7 / 7 = 0.1. The 1e-6 allows for float rounding in the
            // subtraction.
            EXPECT_LE (drop, 0.7f / 7.0f + 1.0e-6f) << "seed " << seed << ", step " << i;
            largestDrop = std::max (largestDrop, drop);
        }
    }

    // Across 20 seeds × 32 steps, at least one drop must exceed 0.09, which shows the pass can use
    // nearly its whole share.
    EXPECT_GT (largestDrop, 0.9f * 0.7f / 7.0f);
}
