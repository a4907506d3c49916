#include "KWAudioThread.h"
#include "KWProcessor.h"
#include "StateTestUtilities.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using StateTestUtilities::chunkFromText;
using StateTestUtilities::loadChunk;

const juce::Identifier inputMono { "inputMono" };

juce::ValueTree nonAutomatableState (KWProcessor& processor)
{
    return processor.valueTreeState.state.getChildWithName (KWIdentifiers::gateNonAutoParent);
}

/** Runs work on another thread that counts as the audio thread, and waits for it. */
template <typename Work>
void onAudioThread (Work&& work)
{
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
    EXPECT_FALSE ((bool) child[inputMono]);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Saving for the host records nothing, and saving twice gives the same bytes.
    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.getStateInformation (second);
    EXPECT_EQ (first, second);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Nothing to undo does nothing.
    processor.manager.state.undo();
    processor.manager.state.redo();
    EXPECT_TRUE (nonAutomatableState (processor).isEquivalentTo (child));
}

TEST (StateStore, RestoreReloadsTheModelEvenFromARefusedChunk)
{
    KWProcessor processor;
    processor.manager.volume->setInputMono (true); // not saved

    const auto before = processor.valueTreeState.copyState();
    loadChunk (processor, chunkFromText ("not a state"));

    EXPECT_TRUE (processor.valueTreeState.copyState().isEquivalentTo (before));
    EXPECT_FALSE (processor.manager.volume->inputMono.load());

    processor.manager.volume->setInputMono (true);
    loadChunk (processor, chunkFromText (R"(<PARAMETERS><gateNonAutoParent inputMono="1"/></PARAMETERS>)"));
    EXPECT_TRUE (processor.manager.volume->inputMono.load());
}

TEST (StateStore, MissingChildIsCreatedOnLoadAndReadsAsDefaults)
{
    KWProcessor processor;
    processor.manager.volume->setInputMono (true);
    loadChunk (processor, chunkFromText ("<PARAMETERS/>"));

    EXPECT_TRUE (nonAutomatableState (processor).isValid());
    EXPECT_FALSE (processor.manager.volume->inputMono.load());
}

TEST (StateStore, SavesAndLoadsFromTheAudioThreadRunLaterOnTheMessageThreadInOrder)
{
    KWProcessor processor;
    auto& state = processor.manager.state;
    processor.manager.volume->setInputMono (true);

    onAudioThread ([&state] {
        state.beginNewTransaction();
        state.saveState();
        state.loadState (false);
    });

    // Nothing touched the tree or the undo history on that thread.
    EXPECT_FALSE ((bool) nonAutomatableState (processor)[inputMono]);
    EXPECT_FALSE (processor.undoManager.canUndo());

    ASSERT_TRUE (testing_support::runMessageLoopUntil ([&] { return processor.manager.messageQueue.getNumPending() == 0; }));

    // The save ran before the load, so the load read back what the save wrote.
    EXPECT_TRUE ((bool) nonAutomatableState (processor)[inputMono]);
    EXPECT_TRUE (processor.manager.volume->inputMono.load());
}

TEST (StateStore, ChunkCarriesTheNonAutomatableState)
{
    KWProcessor source;
    source.manager.volume->setInputMono (true);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);

    KWProcessor restored;
    loadChunk (restored, chunk);
    EXPECT_TRUE (restored.manager.volume->inputMono.load());
}
} // namespace
