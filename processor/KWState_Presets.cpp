#include "KWState.h"

#include "KWAudioThread.h"
#include "KWFactoryPresets.h"
#include "KWManager.h"
#include "KWProcessor.h"
#include "KWSequencer.h"
#include "KWVolume.h"

// User presets, quick slots and factory presets. The file mechanics and the slot rules live in
// KWUserPresets; here they are wired to the sequencers, the mix settings and the listeners.
// A load asked for inside the audio callback (MIDI learn's quick presets) reads the presets
// file and touches the state tree, so it is queued to the message thread like a save.

namespace
{
    /** Queues work for the message thread when called off the model thread (see KWState),
        tagged with the state so that its destructor drops what has not run; returns false when
        the caller may go on at once. */
    template <typename Work>
    bool queuedFromAudioThread (KWState& state, Work&& work)
    {
        if (KWMessageQueue::isModelThread())
            return false;

        state.manager->messageQueue.post (&state, std::forward<Work> (work));
        return true;
    }
}

KWUserPresets::Model KWState::makePresetsModel()
{
    KWUserPresets::Model model;

    model.getStateTree = [this] { return processor->valueTreeState.state; };

    model.writePreset = [this] (juce::ValueTree& preset)
    {
        manager->firstSequencer->savePreset (preset);
        manager->secondSequencer->savePreset (preset);
        manager->volume->savePreset (preset);
    };

    model.applyPreset = [this] (const juce::ValueTree& preset) { applyPreset (preset); };

    model.holdsPreset = [this] (const juce::ValueTree& preset)
    {
        return manager->firstSequencer->holdsPreset (preset) && manager->secondSequencer->holdsPreset (preset)
            && manager->volume->holdsPreset (preset);
    };

    model.announce = [this] (int quickIndex, int change)
    {
        if (change == 2)
        {
            currentQuickPreset = quickIndex;

            // Reads the slot when it is delivered.
            listeners.call ([this] (Listener& l) { l.quickPresetChanged (currentQuickPreset.load(), 2); });
            return;
        }

        listeners.call ([quickIndex, change] (Listener& l) { l.quickPresetChanged (quickIndex, change); });
    };

    return model;
}

void KWState::applyPreset (const juce::ValueTree& preset)
{
    manager->firstSequencer->loadPreset (preset);
    manager->secondSequencer->loadPreset (preset);
    manager->volume->loadPreset (preset);
}

juce::ValueTree KWState::getPresetsTree()
{
    return userPresets.getPresetsTree();
}

void KWState::loadPresetsFile()
{
    if (queuedFromAudioThread (*this, [this] { loadPresetsFile(); }))
        return;

    userPresets.loadPresetsFile();
}

void KWState::savePresetsFile()
{
    if (queuedFromAudioThread (*this, [this] { savePresetsFile(); }))
        return;

    userPresets.savePresetsFile();
}

void KWState::savePreset (const juce::String& name, int quickValue)
{
    // Copying the name shares its text: nothing is allocated on the audio thread.
    if (queuedFromAudioThread (*this, [this, name, quickValue] { savePreset (name, quickValue); }))
        return;

    userPresets.savePreset (name, quickValue);
}

void KWState::loadPreset (int index)
{
    if (queuedFromAudioThread (*this, [this, index] { loadPreset (index); }))
        return;

    userPresets.loadPreset (index);
}

void KWState::deletePreset (int index)
{
    if (queuedFromAudioThread (*this, [this, index] { deletePreset (index); }))
        return;

    userPresets.deletePreset (index);
}

int KWState::getQuickPresetOfPreset (int index)
{
    return userPresets.getQuickPresetOfPreset (index);
}

int KWState::getPresetIndexForQuickPreset (int slot)
{
    return userPresets.getPresetIndexForQuickPreset (slot);
}

void KWState::assignQuickPreset (int index, int slotValue)
{
    if (queuedFromAudioThread (*this, [this, index, slotValue] { assignQuickPreset (index, slotValue); }))
        return;

    userPresets.assignQuickPreset (index, slotValue);
}

void KWState::assignQuickPresetAndSave (int index, int slotValue)
{
    if (queuedFromAudioThread (*this, [this, index, slotValue] { assignQuickPresetAndSave (index, slotValue); }))
        return;

    userPresets.assignQuickPresetAndSave (index, slotValue);
}

void KWState::loadQuickPreset (int slot)
{
    // The slot's preset is looked up when the load runs, in the tree as it is then.
    if (queuedFromAudioThread (*this, [this, slot] { loadQuickPreset (slot); }))
        return;

    userPresets.loadQuickPreset (slot);
}

void KWState::addQuickPreset (int slot)
{
    if (queuedFromAudioThread (*this, [this, slot] { addQuickPreset (slot); }))
        return;

    userPresets.addQuickPreset (slot);
}

void KWState::removeQuickPreset (int slot)
{
    userPresets.removeQuickPreset (slot);
}

void KWState::updateQuickPresetsButtonsSates()
{
    if (queuedFromAudioThread (*this, [this] { updateQuickPresetsButtonsSates(); }))
        return;

    userPresets.updateQuickPresetsButtonsSates();
}

void KWState::loadFactoryPreset (int index)
{
    if (queuedFromAudioThread (*this, [this, index] { loadFactoryPreset (index); }))
        return;

    // Parsed once per process; an index outside 0..39 selects nothing and loads nothing.
    const auto preset = KWFactoryPresets::getInstance().getPreset (index);

    if (preset.isValid())
        applyPreset (preset);
}
