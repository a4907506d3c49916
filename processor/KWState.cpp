/*
 * Keeps the non-automatable state (volume, both sequences, MIDI out and MIDI learn) in one child
 * of the processor's state tree, writing it there and reading it back. Saving, loading and
 * starting an undo transaction run at once on the model thread; other threads post them through
 * the hand-over, and repeated save requests are merged through a queued flag per kind. Undo and
 * redo step the undo manager and then reload everything but the sequences, which are reloaded from
 * valueTreePropertyChanged while the undo manager restores their child.
 */
#include "KWState.h"

#include "KWAudioThread.h"
#include "KWIdentifiers.h"
#include "KWManager.h"
#include "KWProcessor.h"
#include "KWSequencer.h"

KWState::KWState (KWManager* managerToUse, juce::UndoManager* undoManagerToUse)
    : manager (managerToUse),
      processor (managerToUse->processor),
      undoManager (undoManagerToUse),
      listeners (&managerToUse->messageQueue)
{
    handOver = std::make_unique<KWActionHandOver> (manager->messageQueue, numHandOverActions,
        (1u << saveAction) | (1u << saveAutomaticAction) | (1u << loadAllAction) | (1u << loadKeepingSequencersAction) | (1u << beginTransactionAction),
        [this] (int action, int)
        {
            switch (action)
            {
                // Clearing the flag before saving lets a request made during this save post a new
                // one instead of being dropped.
                case saveAction:                  saveQueued = false; saveState(); break;
                case saveAutomaticAction:         automaticSaveQueued = false; saveAutomaticChange(); break;
                case loadAllAction:               loadState (false); break;
                case loadKeepingSequencersAction: loadState (true); break;
                case beginTransactionAction:      beginNewTransaction(); break;
                default: break;
            }
        });

    loadPresetsFile();
    processor->valueTreeState.state.addListener (this);
}

KWState::~KWState()
{
    handOver.reset();
    manager->messageQueue.cancel (this);
    processor->valueTreeState.state.removeListener (this);
}

juce::ValueTree KWState::getNonAutomatableState()
{
    return processor->valueTreeState.state.getOrCreateChildWithName (KWIdentifiers::gateNonAutoParent, undoManager);
}

void KWState::saveState()
{
    save (true);
}

void KWState::saveAutomaticChange()
{
    save (false);
}

// True for a user save, whose sequence writes join the open undo step; false for automatic
// changes, which are written outside the undo history.
void KWState::save (bool sequencersWithUndo)
{
    if (! KWMessageQueue::isModelThread())
    {
        // A save writes the model as it stands when it runs: one serves every request before it.
        auto& queued = sequencersWithUndo ? saveQueued : automaticSaveQueued;

        if (! queued.exchange (true))
            handOver->post (sequencersWithUndo ? saveAction : saveAutomaticAction);

        return;
    }

    auto tree = getNonAutomatableState();
    write (tree, sequencersWithUndo);
}

void KWState::writeModel (juce::ValueTree& tree)
{
    // Used where the model is written into a given tree; the sequences are written without undo.
    write (tree, false);
}

void KWState::write (juce::ValueTree& tree, bool sequencersWithUndo)
{
    manager->volume->saveState (tree);
    // saveSequencers takes the opposite flag, withoutUndo, so this negation is required.
    saveSequencers (tree, ! sequencersWithUndo);
    manager->midiOut.saveState (tree);
    manager->midiLearnManager.saveState (tree);
}

void KWState::loadState (bool keepSequencers)
{
    if (! KWMessageQueue::isModelThread())
    {
        handOver->post (keepSequencers ? loadKeepingSequencersAction : loadAllAction);
        return;
    }

    auto tree = getNonAutomatableState();
    manager->midiOut.loadState (tree);
    manager->midiLearnManager.loadState (tree);
    manager->volume->loadState (tree);

    // keepSequencers is true after undo and redo, because valueTreePropertyChanged has already
    // reloaded the sequences from the restored values.
    if (! keepSequencers)
        loadSequencers (tree);

    loadPresetsFile();

    // A restored pattern shows the quick slot it came from as the current one.
    if (! keepSequencers)
        userPresets.showQuickPresetHeld();
}

void KWState::setInputMono (bool shouldBeMono)
{
    // Unlike save, this writes only the volume part, so the sequences' undo history is untouched.
    jassert (KWMessageQueue::isModelThread());

    manager->volume->setInputMono (shouldBeMono);

    auto tree = getNonAutomatableState();
    manager->volume->saveState (tree);
}

void KWState::cancelPendingWork() noexcept
{
    handOver->cancelPending();
    manager->messageQueue.cancel (this);
    // With the posted saves cancelled, the flags are cleared so that the next save request posts
    // again.
    saveQueued = false;
    automaticSaveQueued = false;
}

void KWState::undo()
{
    jassert (KWMessageQueue::isModelThread());

    if (! undoManager->canUndo())
        return;

    undoManager->undo();
    // During undo the restored properties have already reloaded the sequences through
    // valueTreePropertyChanged, so only the other parts are read here.
    loadState (true);
}

void KWState::redo()
{
    jassert (KWMessageQueue::isModelThread());

    if (! undoManager->canRedo())
        return;

    undoManager->redo();
    loadState (true);
}

void KWState::beginNewTransaction()
{
    if (! KWMessageQueue::isModelThread())
    {
        handOver->post (beginTransactionAction);
        return;
    }

    undoManager->beginNewTransaction();
}

void KWState::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Changes made outside undo and redo are the model's own writes and must not reload the
    // sequences over themselves.
    if (! undoManager->isPerformingUndoRedo())
        return;

    // Only the non-automatable child holds "loopEndTag"; a parameter's child restored by the
    // same undo step reloads nothing.
    if (! tree.isValid() || ! tree.hasProperty (KWIdentifiers::loopEndTag))
        return;

    loadSequencers (tree);
}

void KWState::saveSequencers (juce::ValueTree& tree, bool withoutUndo)
{
    // Either sequence may not exist yet; each is written only when present.
    if (manager->firstSequencer != nullptr)
        manager->firstSequencer->saveState (tree, withoutUndo);

    if (manager->secondSequencer != nullptr)
        manager->secondSequencer->saveState (tree, withoutUndo);
}

void KWState::loadSequencers (const juce::ValueTree& tree)
{
    if (manager->firstSequencer != nullptr)
        manager->firstSequencer->loadState (tree);

    if (manager->secondSequencer != nullptr)
        manager->secondSequencer->loadState (tree);
}
