#pragma once

#include "KWIdentifiers.h"
#include "KWListenerList.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>

class KWManager;
class KWSequencer;

/** Lets MIDI controllers drive the learnable functions of the editor.

    It keeps one controller number per learnable function (0 and 255 both mean "not mapped"),
    learns the controller that moves while learn mode is on for the function the user has
    selected, and otherwise turns each incoming controller message into the model calls of every
    function mapped to it.

    Threads: processMidi runs on the audio thread. Actions that only change a setting read by
    the audio callback take effect at once; actions that change the pattern, the state tree,
    the undo history or the overlays, or that read the presets file, are handed to the message
    thread in the order they arrive (on the message thread itself they run at once) through a
    KWActionHandOver, so that none is lost when the message queue is full: with the queue full
    they are counted per action (a toggle pressed n times runs n times; complexity and quick
    presets keep their latest value). The map is read and written by both threads without a
    lock. Everything else (learn mode, selection, removal, load and save) is the message
    thread's, the editor's side.
*/
class KWMidiLearnManager
{
public:
    explicit KWMidiLearnManager (KWManager* manager);

    /** Drops every action still waiting for the message thread. */
    ~KWMidiLearnManager();

    /** Drops every action still waiting for the message thread, now. */
    void cancelPendingActions() noexcept { handOver.cancelPending(); }

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Carries the learn flag current at delivery. */
        virtual void midiLearnActiveChanged (bool) {}

        /** Carries the controller learned and the slot selected at delivery. */
        virtual void mappingChanged (std::uint8_t /*controller*/, std::uint8_t /*slot*/) {}

        virtual void mappingRemoved (std::uint8_t /*slot*/) {}
    };

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Scans one block's MIDI: learns or acts on the controller messages of the chosen input
        channel, in order. Audio thread; allocates nothing. */
    void processMidi (const juce::MidiBuffer& midiMessages);

    /** Runs the actions of every function mapped to the controller, for a value of 0..127.
        Controller 0 drives nothing. */
    void handleControlChange (int controller, int value);

    /** Learns the controller for the selected function, first taking it away from every other
        function that holds it; announces and saves. Controller 0 leaves the function unmapped. */
    void setMappingComponent (std::uint8_t controller);

    /** The sweep of setMappingComponent on its own: unmaps the controller wherever it is held.
        Returns true when it unmapped any function. */
    bool removeDuplicateMapping (int controller);

    /** Unmaps one function; announces and saves. */
    void removeMapping (std::uint8_t slot);

    /** Unmaps every function, announcing each, and saves once. */
    void removeAllMappings();

    /** Chooses the function the next controller is learned for (255: none). */
    void setSelectedMapping (int slot);

    /** 0 takes controllers of every channel, 1..16 only of that channel. Saves. */
    void setMidiInputChannel (int channel);

    /** Switches learn mode; the selected function stays selected. */
    void setMidiLearnActive (bool shouldLearn);

    /** Writes the controller of every function under its name, then "midiInputChannel", without
        undo. */
    void saveState (juce::ValueTree& tree) const;

    /** Reads the map and the input channel (missing keys give 0); announces and saves nothing. */
    void loadState (const juce::ValueTree& tree);

    /** The controller number of a slot as stored. */
    int getMapping (int slot) const noexcept { return mappings[(size_t) slot].load(); }

    /** True when the slot is bound to a controller. */
    bool isMapped (int slot) const noexcept;

    static constexpr std::uint8_t noSlot = 255;
    static constexpr int unmapped = 255;

    //==============================================================================
    std::array<std::atomic<int>, numMidiLearnTargets> mappings;
    KWManager* const manager;
    std::atomic<std::uint8_t> selectedMapping { noSlot };
    std::atomic<bool> learnActive { false };
    std::atomic<int> midiInputChannel { 0 };
    std::atomic<int> lastClearedMapping { -1 };
    KWListenerList<Listener> listeners;

private:
    /** The actions that run on the message thread. */
    enum HandedOverAction
    {
        diceAction,
        resetAction,
        flowModeAction,
        complexityAction,
        infinityAction,
        keyLockResetAction,
        densityRandomAction,
        moveLeftAction,
        moveRightAction,
        disintegrationAction,
        growAction,
        factoryPanelAction,
        midiOutPanelAction,
        copyToSecondAction,
        copyToFirstAction,
        quickPresetAction,
        numActions
    };

    /** Runs action at once on the message thread, otherwise hands it to the message thread
        behind everything queued before. */
    void onMessageThread (HandedOverAction action, int value = 0);

    /** Runs one action; message thread. */
    void runAction (int action, int value);

    /** Saves the state now on the message thread, otherwise once for any number of requests
        made before the message thread gets to it. */
    void requestStateSave();

    bool slotMatches (int slot, int controller) const noexcept;

    /** Runs action on the first sequencer, then on the second. */
    template <typename Action>
    void forBoth (Action&& action);

    void beginUndoTransaction();

    // The actions, one per learnable function. Those that run on the message thread read what
    // they toggle or measure when they run, so that messages queued together act in turn.
    void diceBoth();
    void resetBoth();
    void toggleFlowMode();
    void setComplexity (int value);
    void setMotion (int value);
    void toggleByPass();
    void setByPassAcross (int value);
    void toggleInfinity();
    void setInfinityCounter (int value);
    void toggleStereoMode();
    void setShuffle (int value);
    void setDryWet (int value);
    void setSmoother (int value);
    void setQuantization (int value);
    void toggleKeyLock();
    void resetKeyLocks();
    void resetDensities();
    void setDensityCounter (int value);
    void randomizeDensities();
    void moveLeft();
    void moveRight();
    void setRangeStart (int value);
    void setRangeEnd (int value);
    void toggleDisintegration();
    void toggleGrow();
    void toggleExtraPanel (KWExtraPanel panel);
    void toggleLink();
    void copyFirstToSecond();
    void copySecondToFirst();
    void loadQuickPreset (int quickSlot);

    KWActionHandOver handOver;

    JUCE_DECLARE_NON_COPYABLE (KWMidiLearnManager)
};
