/*
 * Checks the generators of the two KWSequencer members of a KWProcessor (dice, density
 * randomising, infinity, disintegrate and grow, move and copy), along with locks, the link, and
 * how the results reach the state tree and the undo history. playPasses stands in for the audio
 * callback, reporting steps so that range-end actions fire. Some passes run on a separate
 * std::thread inside KWAudioThread::Scope. There the pattern is expected to change at once, while
 * tree saves, and work that finds patternLock taken, follow later on the message thread, which
 * testing_support helpers drive. Automatic changes are expected to save without adding undo steps.
 */
#include "KWAudioThread.h"
#include "KWProcessor.h"
#include "KWSequencer.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
    // Each test gets a fresh processor. Seeds 11 and 22 make every dice repeatable and keep the
    // two sequences' random output apart.
    struct GeneratorFixture : ::testing::Test
    {
        GeneratorFixture()
        {
            first.random.setSeed (11);
            second.random.setSeed (22);
        }

        /** Plays passes over the first sequence's range the way the audio callback reports them:
            one block ending inside the range, one ending on its last step. */
        void playPasses (KWSequencer& sequencer, int passes)
        {
            const int start = sequencer.rangeStart.load();
            const int end = sequencer.rangeEnd.load();

            for (int pass = 0; pass < passes; ++pass)
            {
                // Each pass reports the range start and then its end, so the second report is an
                // arrival on the last step. When start equals end, the first report uses end + 1
                // so the two reports still differ: 4..4 gives 5, then 4.
                sequencer.setCurrentStep (start == end ? end + 1 : start);
                sequencer.setCurrentStep (end);
            }
        }

        // processor is declared before the references, so it is built before first and second bind
        // to its sequencers.
        KWProcessor processor;
        KWSequencer& first = processor.firstSequencer;
        KWSequencer& second = processor.secondSequencer;
    };

    void setLevels (KWSequencer& sequencer, float level)
    {
        for (auto& step : sequencer.steps)
            step->setValue (level);
    }

    int countLevel (const KWPattern& p, int start, int end, float level)
    {
        int n = 0;
        for (int i = start; i <= end; ++i)
            n += p.levels[(size_t) i] == level ? 1 : 0;
        return n;
    }
}

//==============================================================================
TEST_F (GeneratorFixture, LinkReachesTheSecondSequenceOnlyInStereoMode)
{
    first.setRange (0, 15);
    first.setComplexity (KWComplexity::complex);
    first.setDensityCounter (64);
    second.setRange (0, 15);
    setLevels (second, 0.5f);

    first.setLinkSequenceActive (true);
    // With stereoMode off, the link reaches nothing, neither through dice nor through
    // randomizeDensity.
    processor.manager.volume->stereoMode = false;
    const auto secondBefore = second.getPattern();
    first.dice();
    first.randomizeDensity();
    EXPECT_EQ (second.getPattern(), secondBefore);

    // With stereoMode on, dice copies the first sequence's levels and densities for steps 0..15
    // into the second, whose steps 16..63 keep 0.5.
    processor.manager.volume->stereoMode = true;
    first.dice();
    const auto a = first.getPattern();
    const auto b = second.getPattern();

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ (b.levels[(size_t) i], a.levels[(size_t) i]) << "step " << i;
        EXPECT_EQ (b.densities[(size_t) i], a.densities[(size_t) i]) << "step " << i;
    }

    for (int i = 16; i < 64; ++i)
        EXPECT_EQ (b.levels[(size_t) i], 0.5f);

    // The link belongs to the first sequence: the second's own flag and dice never reach the first.
    first.setLinkSequenceActive (false);
    second.setLinkSequenceActive (true);
    const auto firstBefore = first.getPattern();
    second.dice();
    EXPECT_EQ (first.getPattern(), firstBefore);
}

// With a count of 3, passes 3, 6 and 9 dice new levels and every other pass leaves the whole
// pattern equal; with a count of 0, no dice happens in 20 passes.
TEST_F (GeneratorFixture, InfinityDicesEveryNthPassAndNeverAtCountZero)
{
    first.setRange (0, 7);
    first.setComplexity (KWComplexity::complex);
    first.setInfinityActive (true);
    first.setInfinityStepperCount (3);

    auto previous = first.getPattern();

    for (int pass = 1; pass <= 9; ++pass)
    {
        playPasses (first, 1);
        const auto now = first.getPattern();

        if (pass % 3 == 0)
            EXPECT_NE (now.levels, previous.levels) << "pass " << pass;
        else
            EXPECT_EQ (now, previous) << "pass " << pass;

        previous = now;
    }

    first.setInfinityStepperCount (0);
    playPasses (first, 20);
    EXPECT_EQ (first.getPattern(), previous);
}

TEST_F (GeneratorFixture, RangeEndActionsOnAnotherThreadChangeTheDataAtOnce)
{
    first.setRange (0, 7);
    first.setComplexity (KWComplexity::complex);
    first.setInfinityActive (true);
    first.setInfinityStepperCount (1);

    const auto before = first.getPattern();

    std::thread audio ([this]
    {
        const KWAudioThread::Scope audioThread;
        playPasses (first, 1);
    });
    audio.join();

    // The engine reads the new pattern from its next block, before the message thread has run.
    EXPECT_NE (first.getPattern().levels, before.levels);
    // Whatever the pass queued for the message thread must also be delivered.
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));
}

TEST_F (GeneratorFixture, AnOperationThatFindsThePatternBusyFollowsOnTheMessageThread)
{
    first.setRange (0, 7);
    first.setComplexity (KWComplexity::complex);
    const auto before = first.getPattern();

    {
        // While the test holds patternLock, the dice from the audio thread cannot change the
        // pattern. The lock is released at the closing brace, before the message loop runs the
        // dice that was passed on to it.
        const KWPatternLock::Scoped busy (processor.manager.patternLock);
        std::thread audio ([this]
        {
            const KWAudioThread::Scope audioThread;
            first.dice();
        });
        audio.join();
        EXPECT_EQ (first.getPattern(), before);
    }

    // Waited for with a deadline: the message thread gets to it when it gets to it.
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return first.getPattern().levels != before.levels; }));
}

TEST_F (GeneratorFixture, LockedStepsSurviveEveryGenerator)
{
    first.setRange (0, 15);
    first.setComplexity (KWComplexity::complex);
    first.setDensityCounter (64);
    // All levels are 0.3, and steps 0, 5 and 15 are locked with density 3. commitStepEdit also
    // disables the density of the locked steps, which check expects.
    setLevels (first, 0.3f);

    for (int i : { 0, 5, 15 })
    {
        first.steps[(size_t) i]->setLocked (true);
        first.densitySteps[(size_t) i]->setDensity (3);
    }

    first.commitStepEdit();

    auto check = [&] (const char* what)
    {
        const auto now = first.getPattern();

        for (int i : { 0, 5, 15 })
        {
            EXPECT_TRUE (now.locked[(size_t) i]) << what;
            EXPECT_EQ (now.levels[(size_t) i], 0.3f) << what;
            EXPECT_EQ (now.densities[(size_t) i], 3) << what;
            EXPECT_TRUE (now.densityDisabled[(size_t) i]) << what;
        }
    };

    first.dice();                 check ("dice");
    first.randomizeDensity();     check ("densities");
    first.resetSequencer();       check ("reset");

    first.setDisintegrationActive (KWDisintegrationMode::disintegrationOn);
    check ("disintegrate prepared");
    playPasses (first, 8);
    check ("disintegrate");
    // Eight passes take all 13 unlocked steps of 0..15 to 0 and leave the three locked ones at
    // 0.3; grow then takes the same 13 steps to 1.
    EXPECT_EQ (countLevel (first.getPattern(), 0, 15, 0.0f), 13);

    first.setGrowActive (KWDisintegrationMode::growOn);
    check ("grow prepared");
    playPasses (first, 8);
    check ("grow");
    EXPECT_EQ (countLevel (first.getPattern(), 0, 15, 1.0f), 13);
}

TEST_F (GeneratorFixture, GrowCycleRunsFromTheRangeEnd)
{
    // Grow is prepared at once: all 16 steps of 8..23 start at 0, and the counter starts at 5 for
    // a stepper of 4. Each pass lowers the counter by one until it rests at 1, so six passes read
    // 4, 3, 2, 1, 1, 1, and by then every step in the range is at 1.
    first.setRange (8, 23);
    first.setFlowModeActive (false);
    first.setComplexity (KWComplexity::complex);
    first.setGrowActive (KWDisintegrationMode::growOn);
    first.setDisintegrationStepper (4);

    EXPECT_EQ (first.disintegrationCounter.load(), 5);
    EXPECT_EQ (countLevel (first.getPattern(), 8, 23, 0.0f), 16);

    std::vector<int> counters;
    for (int pass = 0; pass < 6; ++pass)
    {
        playPasses (first, 1);
        counters.push_back (first.disintegrationCounter.load());
    }

    EXPECT_EQ (counters, (std::vector<int> { 4, 3, 2, 1, 1, 1 }));
    EXPECT_EQ (countLevel (first.getPattern(), 8, 23, 1.0f), 16);
}

TEST_F (GeneratorFixture, MoveRightThenLeftRestoresAndCopyOverwritesLocks)
{
    first.setRange (3, 12);
    first.dice();

    for (int i : { 3, 7 })
        first.steps[(size_t) i]->setLocked (true);

    first.commitStepEdit();
    const auto before = first.getPattern();

    // Moving right and then left brings back the same pattern, locked steps 3 and 7 included.
    first.moveSequenceRight();
    EXPECT_NE (first.getPattern(), before);
    first.moveSequenceLeft();
    EXPECT_EQ (first.getPattern(), before);

    second.steps[20]->setLocked (true);
    // The copy replaces the first sequence's levels and locks, so its lock on step 3 is gone and
    // the second's lock on step 20 arrives.
    second.copyToOtherSequencer();   // from the second to the first
    const auto copied = first.getPattern();
    EXPECT_EQ (copied.levels, second.getPattern().levels);
    EXPECT_EQ (copied.locked, second.getPattern().locked);
    EXPECT_TRUE (copied.locked[20]);
    EXPECT_FALSE (copied.locked[3]);
}

TEST_F (GeneratorFixture, CommitStepEditDisablesTheDensityOfLockedSteps)
{
    first.steps[4]->setLocked (true);
    first.densitySteps[9]->setDisabled (true);
    // commitStepEdit sets densityDisabled from the locks: locked step 4 becomes disabled, and step
    // 9, disabled directly but not locked, reads as enabled.
    first.commitStepEdit();

    const auto p = first.getPattern();
    EXPECT_TRUE (p.densityDisabled[4]);
    EXPECT_FALSE (p.densityDisabled[9]);
}

//==============================================================================
namespace
{
    // Reads the saved level of a step for a sequencer index from the gateNonAutoParent child of
    // the state tree, returning -1.0 when the property is missing.
    double savedLevel (KWProcessor& processor, int step, int sequencerIndex)
    {
        const auto tree = processor.valueTreeState.state.getChildWithName (KWIdentifiers::gateNonAutoParent);
        return tree.getProperty (KWSequencer::levelKey (step, sequencerIndex), -1.0);
    }
}

TEST_F (GeneratorFixture, DiceOnOnlyLockedStepsChangesNothingButStillSaves)
{
    // All three steps of 4..6 are locked, so dice has nothing to change.
    first.setRange (4, 6);

    for (int i = 4; i <= 6; ++i)
        first.steps[(size_t) i]->setLocked (true);

    // A level changed without a save of its own reaches the tree with the dice's save.
    first.steps[20]->setValue (0.75f);
    const auto before = first.getPattern();
    ASSERT_NE (savedLevel (processor, 20, 0), 0.75);

    first.dice();
    EXPECT_EQ (first.getPattern(), before);
    EXPECT_EQ (savedLevel (processor, 20, 0), 0.75);
}

TEST_F (GeneratorFixture, RangeEndSaveFromTheAudioCallbackReachesTheTreeOnTheMessageThread)
{
    first.setRange (0, 3);
    first.setComplexity (KWComplexity::complex);
    first.setInfinityActive (true);
    first.setInfinityStepperCount (1);
    // Delivers the messages queued during setup first, so the later drain delivers what the pass
    // queued.
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));

    std::thread audio ([this]
    {
        const KWAudioThread::Scope audioThread;
        playPasses (first, 1);
    });
    audio.join();

    // The engine already plays the new levels; the state tree is written on the message thread.
    const auto levels = first.getPattern().levels;
    // Before the queue is run, the tree still differs from the new level the engine already plays.
    EXPECT_NE (savedLevel (processor, 0, 0), (double) levels[0]);

    ASSERT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));

    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ (savedLevel (processor, i, 0), (double) levels[(size_t) i]) << "step " << i;
}

TEST_F (GeneratorFixture, EditAndRangeCommitsAreUndoSteps)
{
    auto& state = processor.manager.state;

    // Two step commits: first 0.5, then 0.9 with a lock. One undo below takes back both changes of
    // the second commit.
    first.steps[2]->setValue (0.5f);
    first.commitStepEdit();
    first.steps[2]->setValue (0.9f);
    first.steps[2]->setLocked (true);
    first.commitStepEdit();
    EXPECT_TRUE (first.getPattern().densityDisabled[2]);

    first.commitRange (4, 9);
    second.commitRange (4, 9);
    EXPECT_EQ (first.rangeEnd.load(), 9);

    // The first undo takes back the range commit and restores the default range, 0..31.
    state.undo();
    EXPECT_EQ (first.rangeStart.load(), 0);
    EXPECT_EQ (first.rangeEnd.load(), 31);

    state.undo();
    EXPECT_EQ (first.steps[2]->getLevel(), 0.5f);
    EXPECT_FALSE (first.steps[2]->locked.load());
}

TEST_F (GeneratorFixture, AutomaticChangesStayOutOfTheUndoHistory)
{
    auto& state = processor.manager.state;
    auto& undoManager = processor.undoManager;

    struct Mode
    {
        const char* name;
        std::function<void (KWSequencer&)> start;
    };

    // Each mode starts an automatic change that rewrites levels as passes reach the range end.
    const Mode modes[] {
        { "infinity", [] (KWSequencer& s) { s.setInfinityActive (true); s.setInfinityStepperCount (1); } },
        { "disintegrate", [] (KWSequencer& s) { s.setDisintegrationActive (KWDisintegrationMode::disintegrationOn);
                                                 s.setDisintegrationStepper (2); } },
        { "grow", [] (KWSequencer& s) { s.setGrowActive (KWDisintegrationMode::growOn);
                                         s.setDisintegrationStepper (2); } },
    };

    for (const auto& mode : modes)
    {
        for (auto* s : { &first, &second })
        {
            s->setRange (0, 31);
            s->setComplexity (KWComplexity::complex);
            mode.start (*s);
        }

        // The user's last edit, on a step the automatic changes never reach.
        const auto levelBeforeTheEdit = first.steps[40]->getLevel();
        first.steps[40]->setValue (levelBeforeTheEdit == 0.3f ? 0.6f : 0.3f);
        first.commitStepEdit();
        // Both counts are taken so that an action appended to the open transaction, or a new
        // transaction, would show up after the passes.
        const auto actionsOfTheEdit = undoManager.getNumActionsInCurrentTransaction();
        const auto transactions = undoManager.getUndoDescriptions().size();

        // About an hour of a fast loop would be thousands of passes; a few hundred show the trend.
        for (int pass = 0; pass < 200; ++pass)
        {
            playPasses (first, 1);
            playPasses (second, 1);
        }

        EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), actionsOfTheEdit) << mode.name;
        EXPECT_EQ (undoManager.getUndoDescriptions().size(), transactions) << mode.name;

        // The saved state follows the pattern all the same.
        const auto played = first.getPattern();
        for (int i = 0; i <= 31; ++i)
            EXPECT_EQ (savedLevel (processor, i, 0), (double) played.levels[(size_t) i]) << mode.name << " step " << i;

        // Undo takes back the user's edit and leaves the pattern the sequence grew to.
        state.undo();
        EXPECT_EQ (first.steps[40]->getLevel(), levelBeforeTheEdit) << mode.name;

        for (int i = 0; i <= 31; ++i)
            EXPECT_EQ (first.steps[(size_t) i]->getLevel(), played.levels[(size_t) i]) << mode.name << " step " << i;

        for (auto* s : { &first, &second })
            s->setInfinityActive (false);
    }
}
