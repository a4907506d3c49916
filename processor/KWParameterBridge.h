#pragma once

#include "KWMessageQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class KWManager;

/** Keeps the model in step with the host parameters, whether or not an editor is open.

    Each parameter drives the model setter that its control drives in the editor, with the
    same argument, on the same sequencers in the same order, so the model ends where an opened
    editor would have put it:

    | parameter                  | setter                                                        |
    |----------------------------|---------------------------------------------------------------|
    | "dryWetAtt"                | KWVolume::setDryWet (value)                                   |
    | "smoothAtt"                | KWVolume::setSmoother (value)                                 |
    | "shuffleAtt"               | KWSequencer::setShuffle (value), first then second            |
    | "flowModeAtt"              | KWSequencer::setFlowModeActive (on), first then second, each  |
    |                            | only where it differs                                         |
    | "complexModeAtt"           | KWSequencer::setComplexity (value), first then second, each   |
    |                            | only where it differs                                         |
    | "motionAtt"                | KWSequencer::setMotion (value), first only                    |
    | "qunatizationAtt"          | KWSequencer::setQuantization (value - 1), first only, when it |
    |                            | differs                                                       |
    | "densityCounterAtt"        | KWSequencer::setDensityCounter (value), first then second     |
    | "sequencerStepsCounterAtt" | nothing                                                       |
    | "keyLockAtt"               | KWSequencer::setLockStepsActive (on), first only              |
    | "byPassAtt"                | KWVolume::setByPassActive (on)                                |
    | "InfinityButtonAtt"        | KWSequencer::setInfinityActive (on), first then second, when  |
    |                            | the infinity section's lit state differs                      |
    | "SplitActiveButtonAtt"     | KWVolume::setStereoMode (on)                                  |
    | "linkSequenceActiveAtt"    | KWSequencer::setLinkSequenceActive (on), first then second    |

    The "where it differs" conditions stand for the editor's controls, which call their setter
    only when their own state changes; with them, and with the setters' own equal-value checks,
    a change that reaches the model twice (here and through an open editor) is applied once.
    Only this direction exists: a model change made elsewhere (MIDI learn, dice, undo of the
    pattern) leaves the parameters as they are.

    Threads: the value tree state calls the bridge on whatever thread changed the parameter
    (the audio thread for automation, a host thread, the message thread for presets, undo and
    restores). Values the model takes lock-free are applied there at once, so automation is
    heard from the next block. The note value takes the processor's callback lock: at once when
    the lock is free or the change arrives inside the audio callback, otherwise on the message
    thread once the holder lets go: the toolkit calls the bridge under a parameter listener
    lock, which comes after the callback lock (the lock order is in
    KWMessageQueue::getDeliveryLock). Flow mode, complexity and infinity save the state tree and
    may touch components, so off the message thread they are handed to it through the model's
    message queue: one pending hand-over per parameter, which reads the parameter's value when
    it runs; when the queue is full, a flag that needs no queue space posts it again later, so
    no change is lost. On a host thread inside a restore (which holds the message-manager lock
    and so is the model thread, see KWMessageQueue::isModelThread) they apply at once, before
    the restore returns. Nothing here allocates, and nothing waits for a lock another thread
    holds.
*/
class KWParameterBridge
{
public:
    /** Starts listening to the parameters; applies nothing yet (see applyAll). */
    KWParameterBridge (juce::AudioProcessorValueTreeState& parameters, KWManager& manager);

    /** Stops listening and drops hand-overs still queued. */
    ~KWParameterBridge();

    /** Brings the model to the current value of every parameter: after construction and after
        a restored state. Setters whose value the model already holds change nothing. */
    void applyAll();

    /** Brings the model to one parameter's current value now, as that parameter's change and
        so as no change of the user's (KWStateWatcher): for a control attached to the
        parameter, which moves with it on the message thread after the bridge may already have
        applied it, and whose click may leave the parameter where it was while the model had
        moved on (MIDI learn moves only the model). Does nothing while held. Model thread. */
    void applyCurrentValue (const juce::String& parameterID);

    /** True while a ScopedHold exists: the editor's controls, which move with the parameters,
        then leave the model alone too. */
    bool isHeld() const noexcept { return holds.load() > 0; }

    /** While one exists, parameter changes are not passed on: the processor holds them while
        it puts a restored tree in place and reloads the model from it, so that no setter saves
        the old pattern over the restored one, and then calls applyAll. */
    class ScopedHold
    {
    public:
        explicit ScopedHold (KWParameterBridge& bridgeToHold) noexcept : bridge (bridgeToHold) { ++bridge.holds; }
        ~ScopedHold() { --bridge.holds; }

    private:
        KWParameterBridge& bridge;
        JUCE_DECLARE_NON_COPYABLE (ScopedHold)
    };

private:
    enum Target
    {
        dryWet,
        smoother,
        shuffle,
        flowMode,
        complexity,
        motion,
        quantization,
        densityCounter,
        keyLock,
        byPass,
        infinity,
        stereoMode,
        linkSequences,
        numTargets
    };

    /** One parameter's listener. */
    struct Connection;

    /** A change of the parameter behind target, on the thread that made it. */
    void parameterChanged (Target target, float value);

    /** Calls the setters for target with the parameter's value. */
    void apply (Target target, float value);

    /** apply, repeated while the parameter has moved on meanwhile. */
    void applySettled (Target target, float value);

    /** Applies the note value now if the callback lock is free or held by this thread, else
        on the message thread. */
    void applyNoteValue (float value);

    /** applySettled with the parameter's current value, on the model thread, as no change of
        the user's (see KWStateWatcher). */
    void applyQuietly (Target target);

    /** Applies target on the message thread, at once when already there. */
    void applyOnMessageThread (Target target);

    /** Queues target's hand-over unless one is pending; returns false when the queue was full. */
    bool post (Target target);

    /** Queues again hand-overs that an earlier full queue dropped. */
    void retryDroppedPosts();

    /** Remembers a hand-over the full queue dropped and raises the retry flag. */
    void markDropped (Target target) noexcept;

    static bool touchesStateTree (Target target) noexcept;

    juce::AudioProcessorValueTreeState& parameters;
    KWManager& manager;
    std::array<std::unique_ptr<Connection>, numTargets> connections;
    std::array<std::atomic<bool>, numTargets> pending {};
    std::atomic<unsigned> droppedPosts { 0 };
    std::atomic<int> holds { 0 };
    KWMessageQueue::Flag retryFlag;

    JUCE_DECLARE_NON_COPYABLE (KWParameterBridge)
};
