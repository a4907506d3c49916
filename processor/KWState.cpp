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
    loadPresetsFile();
    processor->valueTreeState.state.addListener (this);
}

KWState::~KWState()
{
    manager->messageQueue.cancel (this);
    processor->valueTreeState.state.removeListener (this);
}

template <typename Work>
bool KWState::deferFromAudioThread (Work&& work)
{
    if (! KWAudioThread::isCurrent())
        return false;

    // A full queue means the message thread has stalled for a long time; the work is dropped
    // then (the queue counts it). Nothing of the pattern is lost with it: the model keeps the
    // pattern, and the host's next save writes it.
    manager->messageQueue.post (this, std::forward<Work> (work));
    return true;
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

void KWState::save (bool sequencersWithUndo)
{
    if (deferFromAudioThread ([this, sequencersWithUndo] { save (sequencersWithUndo); }))
        return;

    auto tree = getNonAutomatableState();
    manager->volume->saveState (tree);
    saveSequencers (tree, ! sequencersWithUndo);
    manager->midiOut.saveState (tree);
    manager->midiLearnManager.saveState (tree);
}

void KWState::loadState (bool keepSequencers)
{
    if (deferFromAudioThread ([this, keepSequencers] { loadState (keepSequencers); }))
        return;

    auto tree = getNonAutomatableState();
    manager->midiOut.loadState (tree);
    manager->midiLearnManager.loadState (tree);
    manager->volume->loadState (tree);

    if (! keepSequencers)
        loadSequencers (tree);

    loadPresetsFile();
}

void KWState::undo()
{
    if (! undoManager->canUndo())
        return;

    undoManager->undo();
    loadState (true);
}

void KWState::redo()
{
    if (! undoManager->canRedo())
        return;

    undoManager->redo();
    loadState (true);
}

void KWState::beginNewTransaction()
{
    if (deferFromAudioThread ([this] { beginNewTransaction(); }))
        return;

    undoManager->beginNewTransaction();
}

void KWState::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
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
