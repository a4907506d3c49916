#pragma once

#include "KWListenerList.h"
#include "KWUserPresets.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

class KWManager;
class KWProcessor;

/** Keeps everything of the processor that is not a host parameter in the state tree's child
    "gateNonAutoParent", so that it travels in the host's state chunk, and runs undo and redo.

    The sequencers' keys are written through the processor's undo manager, so each change of
    the pattern becomes undoable; the MIDI outputs, the MIDI-learn map and the input-mono flag
    are written without it. Undo and redo make both sequencers follow the restored keys.

    Threads: the state tree, its listeners and the undo manager are not thread-safe, so only the
    model thread touches them (KWMessageQueue::isModelThread: the message thread, or a host
    thread holding the message-manager lock, as the processor does for construction, teardown
    and every host state call that gets the lock in time). A save, a load or the start of an
    undo step asked for on any other thread (the audio callback's MIDI-learn and range-end
    actions, a host thread) is handed to the message thread, in order with everything else the
    model posts, and never lost to a full queue: saves asked for before one runs are merged
    into it. The presets operations follow the
    same rule (posted; they are only asked for off the model thread by tests). The editor calls
    everything here on the message thread. */
class KWState : public juce::ValueTree::Listener
{
public:
    /** Reads the user presets file into the state tree, then listens to the whole tree. */
    KWState (KWManager* manager, juce::UndoManager* undoManager);
    ~KWState() override;

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** change 0: slot quickIndex holds a preset; 1: slot quickIndex is empty again;
            2: the preset just saved or loaded sits on slot quickIndex (negative: none);
            3: every slot is empty. */
        virtual void quickPresetChanged (int /*quickIndex*/, int /*change*/) {}
    };

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Writes "inputMono", both sequences, the MIDI outputs and the MIDI-learn map into
        "gateNonAutoParent"; only the sequences' keys go through the undo manager, and only
        those that changed, so a save with nothing changed records nothing. */
    void saveState();

    /** Writes the same keys as saveState, but none of them through the undo manager: for what
        the sequences change by themselves at the end of a pass (the automatic dice,
        disintegrate, grow). Those changes are not the user's, so Undo never steps through
        them, and the history does not grow while the transport runs. */
    void saveAutomaticChange();

    /** Writes the keys saveState writes into tree, none of them through the undo manager, and
        leaves the state tree alone: for a copy of the state as it stands (see KWStateWatcher).
        Model thread. */
    void writeModel (juce::ValueTree& tree);

    /** Reads the MIDI outputs, the MIDI-learn map and "inputMono" back, and both sequences
        unless keepSequencers; then reads the user presets file again. With the sequences (a
        restore) the quick slot whose preset they hold becomes the current one. */
    void loadState (bool keepSequencers);

    /** Switches the input-mono flag and writes it into "gateNonAutoParent" at once, outside
        the undo history: it is a setting of the program rather than an edit of the pattern, so
        undo and redo keep it, and the next state chunk carries it. Model thread only (the
        settings page calls it). */
    void setInputMono (bool shouldBeMono);

    /** Drops the saves, loads and presets work still waiting for the message thread. */
    void cancelPendingWork() noexcept;

    /** Steps back through the undo history and reloads; nothing happens when there is nothing
        to undo. */
    void undo();

    /** Steps forward through the undo history and reloads; nothing happens when there is
        nothing to redo. */
    void redo();

    /** Starts a new undo step: a user action calls this before the change that saveState
        records. Like saveState, it is queued when asked for in the audio callback. */
    void beginNewTransaction();

    /** During an undo or redo, reloads both sequences from the child that holds "loopEndTag"
        each time one of its keys is restored. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==============================================================================
    // User presets and quick slots: see KWUserPresets, which these forward to. Asked for inside
    // the audio callback (MIDI learn's quick presets), a load or a change is queued to the
    // message thread, since it reads the presets file and changes the state tree.

    /** The "PresetsParent" child of the state tree, created without undo when missing. */
    juce::ValueTree getPresetsTree();

    /** Reads the user presets file into "PresetsParent", then announces the quick slots. */
    void loadPresetsFile();

    /** Writes what changed in "PresetsParent" into the presets file. */
    void savePresetsFile();

    /** Stores the current pattern and settings as the preset name (quick value 0: no slot). */
    void savePreset (const juce::String& name, int quickValue);

    /** Applies the user preset at index, as the presets file holds it now. */
    void loadPreset (int index);

    void deletePreset (int index);
    int getQuickPresetOfPreset (int index);
    int getPresetIndexForQuickPreset (int slot);
    void assignQuickPreset (int index, int slotValue);
    void assignQuickPresetAndSave (int index, int slotValue);
    void loadQuickPreset (int slot);
    void addQuickPreset (int slot);
    void removeQuickPreset (int slot);
    void updateQuickPresetsButtonsSates();

    /** Applies factory preset index (0..39) to both sequences and the mix parameters; any
        other index loads nothing. Announces nothing and saves nothing itself. */
    void loadFactoryPreset (int index);

    //==============================================================================
    /** Quick slot (0..15) of the preset last saved or loaded; negative when none. */
    std::atomic<int> currentQuickPreset { -1 };

    KWManager* const manager;
    KWProcessor* const processor;
    juce::UndoManager* const undoManager;
    KWListenerList<Listener> listeners;

private:
    /** saveState, with or without the undo manager for the sequences' keys. */
    void save (bool sequencersWithUndo);

    /** The model's keys into tree, the sequences' through the undo manager when asked. */
    void write (juce::ValueTree& tree, bool sequencersWithUndo);

    /** Both sequences' keys, the first's then the second's, through the undo manager unless
        withoutUndo. */
    void saveSequencers (juce::ValueTree& tree, bool withoutUndo);

    /** Both sequences from the keys, the first then the second. */
    void loadSequencers (const juce::ValueTree& tree);

    /** The child "gateNonAutoParent", created through the undo manager when missing. */
    juce::ValueTree getNonAutomatableState();

    /** Save, load and undo-step requests handed to the message thread. */
    enum HandOverAction
    {
        saveAction,
        saveAutomaticAction,
        loadAllAction,
        loadKeepingSequencersAction,
        beginTransactionAction,
        numHandOverActions
    };

    std::atomic<bool> saveQueued { false };
    std::atomic<bool> automaticSaveQueued { false };
    std::unique_ptr<KWActionHandOver> handOver;

    KWUserPresets::Model makePresetsModel();

    /** Both sequences, then the mix parameters, from a user or factory preset. */
    void applyPreset (const juce::ValueTree& preset);

    KWUserPresets userPresets { makePresetsModel() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWState)
};
