#pragma once

#include "KWIdentifiers.h"
#include "KWListenerList.h"
#include "KWMessageQueue.h"
#include "KWMidiLearnManager.h"
#include "KWMidiOut.h"
#include "KWPatternLock.h"
#include "KWState.h"
#include "KWVolume.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class KWProcessor;
class KWPlayhead;
class KWSequencer;

/** The one object through which the editor, every panel and the model classes reach each other.
    It points to the parts of the processor that live beside it, owns the model objects that have
    no other home, keeps which overlay the editor shows and whether MIDI learn is on, and
    announces four editor-wide events.

    It also owns the processor's message queue: declared first, it is destroyed last, after every
    model object that posts through it; and the pattern lock of both sequences.

    Threads, for the whole model: the state tree, its listeners and the undo manager are touched
    by one thread at a time, the model thread (KWMessageQueue::isModelThread): the message thread,
    or a host thread while it holds the message-manager lock, which the processor takes for the
    whole of construction and teardown, and of every host state call that gets it in time (see
    KWProcessor), when the host makes them off the message thread. Work that other threads ask for is handed to the message thread: posted in
    order through the message queue, with user actions handed over so that a full queue cannot
    lose them (KWActionHandOver). The pattern is written under patternLock (see KWPatternLock for
    its rule). The audio thread never waits: it posts lock-free, tries the pattern lock, and
    wakes the message thread at most once per block. The editor calls everything here on the
    message thread.
*/
class KWManager
{
public:
    /** Stores the pointers; touches neither the play head nor the sequencers, which are built
        after it. */
    KWManager (KWProcessor* processor, KWPlayhead* playhead, KWSequencer* firstSequencer, KWSequencer* secondSequencer);
    ~KWManager();

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Carries the overlay current at delivery. */
        virtual void extraPanelChanged (KWExtraPanel) {}
        virtual void collapseStateChanged() {}

        /** Carries the learn flag current at delivery. */
        virtual void midiLearnActiveChanged (bool) {}
        virtual void anyParameterChanged() {}
    };

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** Shows another overlay; nothing happens when it is already shown. */
    void setCurrenExtraPanel (KWExtraPanel panel);

    /** Turns MIDI learn on or off; with updatePanels, also shows or hides the learn overlay and
        tells the panels. */
    void setMidiLearnActive (bool active, bool updatePanels);

    /** Asks the editor to toggle its collapsed size. */
    void setCollapseState();

    /** Tells the listeners that the user changed a setting of the pattern or the mix. */
    void anyParamterChange();

    //==============================================================================
    /** Runs model work and notifications on the message thread; see KWMessageQueue. */
    KWMessageQueue messageQueue;

    /** Held by whoever writes either sequence's pattern; see KWPatternLock. */
    KWPatternLock patternLock;

    KWProcessor* const processor;
    KWPlayhead* const playhead;

    /** The processor's parameters and state tree. */
    juce::AudioProcessorValueTreeState* const valueTreeState;

    /** The processor's undo history. */
    juce::UndoManager* const undoManager;

    KWMidiLearnManager midiLearnManager;

    KWSequencer* firstSequencer;
    KWSequencer* secondSequencer;
    std::unique_ptr<KWVolume> volume;

    /** The non-automatable state, undo and redo, and the presets. */
    KWState state;

    std::atomic<bool> midiLearnActive { false };
    KWMidiOut midiOut;
    std::atomic<KWExtraPanel> currentExtraPanel { KWExtraPanel::noPanel };
    KWListenerList<Listener> listeners;

private:
    JUCE_DECLARE_NON_COPYABLE (KWManager)
};
