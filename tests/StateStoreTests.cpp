/*
 * Tests the state kept outside the parameters: the input mono switch, held in a child of the
 * parameter tree, and the sequencer step patterns, which travel in the same state. It also tests
 * how manager.state saves, loads, undoes and redoes that state. Saves and loads asked for on a
 * thread marked as the audio thread are only queued in manager.messageQueue and applied later, in
 * order, on the message thread, so those tests drain the message loop before checking. A step edit
 * enters the undo history through saveState, while the input mono switch is written at once and
 * outside the undo history.
 */
#include "KWAudioThread.h"
#include "KWProcessor.h"
#include "StateTestUtilities.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using StateTestUtilities::chunkFromText;
using StateTestUtilities::loadChunk;

const juce::Identifier inputMono { "inputMono" };

// Returns the child that holds the non-automatable settings; a ValueTree lookup gives an invalid
// tree when the child is absent.
juce::ValueTree nonAutomatableState (KWProcessor& processor)
{
    return processor.valueTreeState.state.getChildWithName (KWIdentifiers::gateNonAutoParent);
}

/** Runs work on another thread that counts as the audio thread, and waits for it. */
template <typename Work>
void onAudioThread (Work&& work)
{
    // work is captured by reference, which holds because join below waits before this function
    // returns.
    std::thread thread ([&work] {
        const KWAudioThread::Scope audioThread;
        work();
    });
    thread.join();
}

TEST (StateStore, FirstOpenSavesTheStateAndLeavesNothingToUndo)
{
    KWProcessor processor;
    EXPECT_EQ (processor.valueTreeState.state.getProperty ("firstOpenState"), juce::var (1));

    auto child = nonAutomatableState (processor);
    ASSERT_TRUE (child.isValid());
    // The child exists from construction, with input mono off.
    EXPECT_FALSE ((bool) child[inputMono]);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Saving for the host records nothing, and saving twice gives the same bytes.
    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.getStateInformation (second);
    // Two saves in a row must give identical bytes and record nothing, so getStateInformation
    // leaves the tree and the history as they were.
    EXPECT_EQ (first, second);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Nothing to undo does nothing.
    processor.manager.state.undo();
    processor.manager.state.redo();
    EXPECT_TRUE (nonAutomatableState (processor).isEquivalentTo (child));
}

TEST (StateStore, MissingChildIsCreatedOnLoadAndReadsAsDefaults)
{
    KWProcessor processor;
    // Input mono is turned on, so a reset to its default can be seen.
    processor.manager.volume->setInputMono (true);
    // This chunk has no non-automatable child at all.
    loadChunk (processor, chunkFromText ("<PARAMETERS/>"));

    EXPECT_TRUE (nonAutomatableState (processor).isValid());
    // The model reads the recreated child's default, which is off.
    EXPECT_FALSE (processor.manager.volume->inputMono.load());
}

TEST (StateStore, SavesAndLoadsFromTheAudioThreadRunLaterOnTheMessageThreadInOrder)
{
    KWProcessor processor;
    auto& state = processor.manager.state;
    // The model now says true while the tree still says false.
    processor.manager.volume->setInputMono (true);

    onAudioThread ([&state] {
        state.beginNewTransaction();
        state.saveState();
        state.loadState (false);
    });

    // Nothing touched the tree or the undo history on that thread.
    EXPECT_FALSE ((bool) nonAutomatableState (processor)[inputMono]);
    // Nothing was applied on the audio thread: the tree still holds false and nothing is recorded
    // for undo.
    EXPECT_FALSE (processor.undoManager.canUndo());

    // The message loop runs until nothing is left in the queue; runMessageLoopUntil must report
    // that this happened.
    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return processor.manager.messageQueue.getNumPending() == 0; }));

    // The save ran before the load, so the load read back what the save wrote.
    EXPECT_TRUE ((bool) nonAutomatableState (processor)[inputMono]);
    EXPECT_TRUE (processor.manager.volume->inputMono.load());
}

// One step's settings across both grids of a sequencer: level and lock from steps, density from
// densitySteps.
struct StepValues
{
    float level;
    bool locked;
    int density;

    bool operator== (const StepValues& other) const
    {
        return level == other.level && locked == other.locked && density == other.density;
    }
};

StepValues stepOf (const KWSequencer& sequencer, int step)
{
    return { sequencer.steps[(size_t) step]->getLevel(), sequencer.steps[(size_t) step]->locked.load(),
             sequencer.densitySteps[(size_t) step]->getDensity() };
}

void setStep (KWSequencer& sequencer, int step, StepValues values)
{
    sequencer.steps[(size_t) step]->setValue (values.level);
    sequencer.steps[(size_t) step]->setLocked (values.locked);
    sequencer.densitySteps[(size_t) step]->setDensity (values.density);
}

TEST (StateStore, ARefusedChunkChangesNothingAndAReadableOneReloadsTheModel)
{
    KWProcessor processor;
    processor.manager.volume->setInputMono (true); // not saved
    setStep (processor.secondSequencer, 6, { 0.6f, true, 2 }); // an edit not yet in the tree

    const auto before = processor.valueTreeState.copyState();

    // One chunk that is not markup and one with an unclosed root, both refused.
    for (const char* refused : { "not a state", "<PARAMETERS" })
    {
        loadChunk (processor, chunkFromText (refused));

        EXPECT_TRUE (processor.valueTreeState.copyState().isEquivalentTo (before)) << refused;
        EXPECT_TRUE (processor.manager.volume->inputMono.load()) << refused;
        // The unsaved step edit survives, so a refused chunk does not reload the sequences.
        EXPECT_TRUE (stepOf (processor.secondSequencer, 6) == (StepValues { 0.6f, true, 2 })) << refused;
    }

    loadChunk (processor, chunkFromText (R"(<PARAMETERS><gateNonAutoParent inputMono="0"/></PARAMETERS>)"));
    EXPECT_FALSE (processor.manager.volume->inputMono.load());
    // A readable chunk reloads the sequences from a child that has no step entries, so step 6
    // falls back to level 0, unlocked, density 1.
    EXPECT_TRUE (stepOf (processor.secondSequencer, 6) == (StepValues { 0.0f, false, 1 }));
}

/** Every step of both sequences, first then second. */
std::vector<StepValues> patternOf (const KWProcessor& processor)
{
    // 64 steps per sequence, 128 entries in all.
    std::vector<StepValues> pattern;

    for (auto* sequencer : { &processor.firstSequencer, &processor.secondSequencer })
        for (int s = 0; s < 64; ++s)
            pattern.push_back (stepOf (*sequencer, s));

    return pattern;
}

// The child key whose change is checked against the first sequencer's step 2 below; it follows the
// naming of SequencerSlidersTag7Index0, which is used for step 7 further down.
const juce::Identifier firstStep2Level { "SequencerSlidersTag2Index0" };

TEST (StateStore, UndoOfAStepEditRestoresBothSequences)
{
    KWProcessor processor;
    auto& state = processor.manager.state;
    const auto original = patternOf (processor);
    const auto originalChild = nonAutomatableState (processor).createCopy();

    // What a finished mouse gesture on the grids does: a new undo step, the edit, a save.
    state.beginNewTransaction();
    setStep (processor.firstSequencer, 3, { 0.75f, true, 3 });
    setStep (processor.secondSequencer, 5, { 0.25f, false, 2 });
    state.saveState();
    const auto edited = patternOf (processor);
    ASSERT_TRUE (processor.undoManager.canUndo());

    // Undo restores the child saved before the edit and reloads both sequences from it.
    state.undo();
    EXPECT_TRUE (patternOf (processor) == original);
    EXPECT_TRUE (nonAutomatableState (processor).isEquivalentTo (originalChild));

    ASSERT_TRUE (processor.undoManager.canRedo());
    state.redo();
    EXPECT_TRUE (patternOf (processor) == edited);

    // Back to the start; one more undo has nothing left and changes nothing.
    state.undo();
    EXPECT_FALSE (processor.undoManager.canUndo());
    setStep (processor.firstSequencer, 9, { 0.5f, false, 1 }); // unsaved
    state.undo();
    // With nothing left to undo, the unsaved level stays at 0.5 and is not reloaded.
    EXPECT_EQ (processor.firstSequencer.steps[9]->getLevel(), 0.5f);
}

TEST (StateStore, TwoSavesInARowRecordNothingTheSecondTime)
{
    KWProcessor processor;
    auto& state = processor.manager.state;

    const auto levelBefore = processor.firstSequencer.steps[0]->getLevel();
    state.beginNewTransaction();
    // The new level always differs from the current one, so the save has a real change to record:
    // 0.25 if the level is already 0.5, otherwise 0.5.
    setStep (processor.firstSequencer, 0, { levelBefore == 0.5f ? 0.25f : 0.5f, false, 1 });
    state.saveState();
    const auto recorded = processor.undoManager.getNumActionsInCurrentTransaction();
    EXPECT_GE (recorded, 1);

    // A second save with no edit in between must add no action to the transaction.
    state.saveState();
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), recorded);

    // Undoing the one step restores the level saved before it.
    state.undo();
    EXPECT_EQ (processor.firstSequencer.steps[0]->getLevel(), levelBefore);
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (StateStore, LoadKeepsOrReloadsTheSequencesAsAsked)
{
    KWProcessor processor;
    setStep (processor.firstSequencer, 2, { 0.5f, true, 4 }); // unsaved

    // loadState(true) keeps the sequences in memory, so the unsaved edit stays.
    processor.manager.state.loadState (true);
    EXPECT_TRUE (stepOf (processor.firstSequencer, 2) == (StepValues { 0.5f, true, 4 }));

    // loadState(false) reloads the sequences from the child, which never saw the edit, giving
    // level 0, unlocked, density 1.
    processor.manager.state.loadState (false);
    EXPECT_TRUE (stepOf (processor.firstSequencer, 2) == (StepValues { 0.0f, false, 1 }));
}

TEST (StateStore, OnlyAnUndoOfThePatternReloadsTheSequences)
{
    KWProcessor processor;
    auto& state = processor.manager.state;

    // A change of the child outside undo and redo reloads nothing.
    nonAutomatableState (processor).setProperty (firstStep2Level, 0.5, nullptr);
    // The step's level stays 0, showing the direct write reloaded nothing.
    EXPECT_EQ (processor.firstSequencer.steps[2]->getLevel(), 0.0f);

    // Undoing a parameter change restores that parameter's child only: no sequence reloads.
    state.beginNewTransaction();
    // The parameter is changed through its Value inside a new transaction, so the change is
    // recorded for undo.
    processor.valueTreeState.getParameterAsValue ("motionAtt") = 2;
    setStep (processor.firstSequencer, 4, { 0.25f, false, 1 }); // unsaved
    ASSERT_TRUE (processor.undoManager.canUndo());
    state.undo();

    // Undo puts motionAtt back to 0, its default.
    EXPECT_EQ (processor.valueTreeState.getRawParameterValue ("motionAtt")->load(), 0.0f);
    // The unsaved step edit is still there, showing the sequences were not reloaded.
    EXPECT_EQ (processor.firstSequencer.steps[4]->getLevel(), 0.25f);
}

TEST (StateStore, ChunkRestoresBothPatternsLengthAndRange)
{
    KWProcessor source;

    // Every step of both sequences gets a different mix of values. For example, the first
    // sequencer's step 10 gets level 0.125 × (10 % 9) = 0.125, unlocked since 10 % 3 is 1, and
    // density 1 + 10 % 4 = 3.
    for (int q = 0; q < 2; ++q)
        for (int s = 0; s < 64; ++s)
            setStep (q == 0 ? source.firstSequencer : source.secondSequencer, s,
                     { 0.125f * (float) ((s + q) % 9), (s + 2 * q) % 3 == 0, 1 + (s + q) % 4 });

    source.firstSequencer.setSequencerLength (48);
    source.secondSequencer.setSequencerLength (48);
    source.firstSequencer.setRange (4, 40);
    source.secondSequencer.setRange (4, 40);

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    KWProcessor restored;
    // No saveState precedes getStateInformation, yet the restored patterns, lengths and ranges
    // must all match the source.
    loadChunk (restored, chunk);

    EXPECT_TRUE (patternOf (restored) == patternOf (source));

    for (auto* sequencer : { &restored.firstSequencer, &restored.secondSequencer })
    {
        EXPECT_EQ (sequencer->sequencerLength.load(), 48);
        EXPECT_EQ (sequencer->rangeStart.load(), 4);
        EXPECT_EQ (sequencer->rangeEnd.load(), 40);
    }
}

TEST (StateStore, StepEditSavedFromTheAudioThreadIsUndoable)
{
    KWProcessor processor;
    auto& state = processor.manager.state;

    onAudioThread ([&] {
        state.beginNewTransaction();
        setStep (processor.firstSequencer, 7, { 0.5f, false, 1 });
        state.saveState();
    });

    // Until the queue drains, the tree keeps the old level of 0.
    EXPECT_EQ ((double) nonAutomatableState (processor)["SequencerSlidersTag7Index0"], 0.0);
    EXPECT_FALSE (processor.undoManager.canUndo());

    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return processor.manager.messageQueue.getNumPending() == 0; }));
    EXPECT_EQ ((double) nonAutomatableState (processor)["SequencerSlidersTag7Index0"], 0.5);

    // The save, once applied on the message thread, recorded an undoable step, so undo brings the
    // level back to 0.
    state.undo();
    EXPECT_EQ (processor.firstSequencer.steps[7]->getLevel(), 0.0f);
}

TEST (StateStore, InputMonoSwitchIsStoredAtOnceAndOutsideTheUndoHistory)
{
    // Each edit gives the undo history a step recorded before the switch.
    const struct { const char* name; std::function<void (KWProcessor&)> edit; } edits[] = {
        { "a pattern edit", [] (KWProcessor& p)
            {
                setStep (p.firstSequencer, 3, { 0.75f, true, 3 });
                p.manager.state.saveState();
            } },
        { "a parameter change", [] (KWProcessor& p)
            {
                auto value = p.valueTreeState.getParameterAsValue ("shuffleAtt");
                value = 0.5;
            } },
    };

    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.name);
        KWProcessor processor;
        auto& state = processor.manager.state;
        auto& volume = *processor.manager.volume;

        // The edit to undo, then the switch.
        state.beginNewTransaction();
        e.edit (processor);
        // The switch gets its own transaction, and that transaction must still record nothing.
        state.beginNewTransaction();
        state.setInputMono (true);
        EXPECT_TRUE (volume.inputMono.load());
        EXPECT_TRUE ((bool) nonAutomatableState (processor)[inputMono]) << "the switch was not stored";

        // Undo steps back over the edit, the only step there is, and neither undo nor redo
        // brings the old setting back.
        state.undo();
        EXPECT_FALSE (processor.undoManager.canUndo()) << "the switch took an undo step";
        EXPECT_TRUE (volume.inputMono.load());

        state.redo();
        EXPECT_TRUE (volume.inputMono.load());

        state.setInputMono (false);
        // After the switch is turned off, undo reverses only the redone edit, so the switch stays
        // off in both the model and the tree.
        state.undo();
        EXPECT_FALSE (volume.inputMono.load());
        EXPECT_FALSE ((bool) nonAutomatableState (processor)[inputMono]);
    }

    // The next state chunk carries the setting.
    KWProcessor source;
    // Set through manager.state, the switch reaches the saved chunk.
    source.manager.state.setInputMono (true);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    KWProcessor restored;
    loadChunk (restored, chunk);
    EXPECT_TRUE (restored.manager.volume->inputMono.load());
}

TEST (StateStore, QueuedStateWorkNeverOutlivesTheProcessor)
{
    auto processor = std::make_unique<KWProcessor>();

    // Twenty rounds of save and load are queued from the audio thread and left pending.
    onAudioThread ([&processor] {
        for (int i = 0; i < 20; ++i)
        {
            processor->manager.state.beginNewTransaction();
            processor->manager.state.saveState();
            processor->manager.state.loadState (false);
        }
    });

    // The processor is destroyed while its queued work is still posted.
    processor.reset();

    // What the destroyed queue had posted before runs now, and finds nothing to deliver.
    EXPECT_TRUE (testing_support::runPendingMessages());
}

TEST (StateStore, ChunkCarriesTheNonAutomatableState)
{
    KWProcessor source;
    source.manager.volume->setInputMono (true);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    KWProcessor restored;
    loadChunk (restored, chunk);
    // Set directly on the volume model rather than through manager.state, the switch still reaches
    // the chunk.
    EXPECT_TRUE (restored.manager.volume->inputMono.load());
}
} // namespace
