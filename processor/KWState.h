#pragma once

#include "KWListenerList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

class KWManager;
class KWProcessor;

/** Keeps everything of the processor that is not a host parameter in the state tree's child
    "gateNonAutoParent", so that it travels in the host's state chunk, and runs undo and redo.

    The sequencers' keys are written through the processor's undo manager, so each change of
    the pattern becomes undoable; the MIDI outputs, the MIDI-learn map and the input-mono flag
    are written without it. Undo and redo make both sequencers follow the restored keys.

    The state tree and the undo manager are not thread-safe, and neither may be touched from
    the audio callback: a save, a load or the start of an undo step asked for there (MIDI-learn
    and range-end actions) is queued to the message thread, in order with everything else the
    model posts. Calls from any other thread run at once, on that thread. */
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

    /** Reads the MIDI outputs, the MIDI-learn map and "inputMono" back, and both sequences
        unless keepSequencers; then reads the user presets file again. */
    void loadState (bool keepSequencers);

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

    /** Reads the user presets file into the state tree's "PresetsParent" child. */
    void loadPresetsFile();

    /** Applies factory preset index (0..39); any other index loads nothing. */
    void loadFactoryPreset (int index);

    //==============================================================================
    /** Quick slot (0..15) of the preset last saved or loaded; negative when none. */
    std::atomic<int> currentQuickPreset { -1 };

    KWManager* const manager;
    KWProcessor* const processor;
    juce::UndoManager* const undoManager;
    KWListenerList<Listener> listeners;

private:
    /** Both sequences' keys, the first's then the second's, through the undo manager. */
    void saveSequencers (juce::ValueTree& tree);

    /** Both sequences from the keys, the first then the second. */
    void loadSequencers (const juce::ValueTree& tree);

    /** The child "gateNonAutoParent", created through the undo manager when missing. */
    juce::ValueTree getNonAutomatableState();

    /** Queues work for the message thread when called inside the audio callback; returns
        false when the caller may go on at once. */
    template <typename Work>
    bool deferFromAudioThread (Work&& work);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWState)
};
