#pragma once

#include "KWGateEngine.h"
#include "KWManager.h"
#include "KWMessageThreadGuard.h"
#include "KWParameterBridge.h"
#include "KWPlayhead.h"
#include "KWSequencer.h"
#include "KWStateWatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>

/** The audio processor every host wrapper creates: it owns the whole model, declares the
    buses and the program interface, runs the gate in its audio callback and saves and
    restores the host's state chunk.

    Threads: the host may build, save, restore and destroy it on any thread other than the
    audio thread, and need not use JUCE's message thread. Building and destroying hold the
    message-manager lock for their whole length (KWMessageThreadGuard), so the model has one
    thread at a time. A save or restore does too when the lock comes within stateCallWaitMs;
    when it does not (a host whose UI thread, JUCE's message thread there, waits for the very
    thread that saves), the save returns the state last published (KWStateWatcher), and the
    restore sets the parameters at once, is published and hands the rest of the model to the
    message thread, so no state call waits without a bound. processBlock never waits and wakes the message thread at most once. */
class KWProcessor : public juce::AudioProcessor
{
    /** Held while the model is built and while it is torn down, when a host does either off
        the message thread. Declared first, so that it outlives every other member. */
    KWMessageThreadGuard messageThreadGuard;

public:
    KWProcessor();
    ~KWProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The fourteen host parameters, in the order hosts show them. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The undo history of the state tree: pattern edits and parameter changes. Declared
        ahead of the value tree state, which is handed a pointer to it, so that it is built
        before and destroyed after the one object that uses it. */
    juce::UndoManager undoManager { 30000, 30 };

    /** The host parameters and the whole state tree (type "PARAMETERS") that the host keeps
        in its project. */
    juce::AudioProcessorValueTreeState valueTreeState;

    /** The model hub; owns the message queue, the mix settings and the other model objects. */
    KWManager manager;

    /** Tempo, transport and position. */
    KWPlayhead playhead;

    /** The first sequence (index 0): the left channel in stereo mode, both channels otherwise. */
    KWSequencer firstSequencer;

    /** The second sequence (index 1): the right channel in stereo mode. */
    KWSequencer secondSequencer;

    /** The mix settings, owned by the manager. */
    KWVolume* const volume;

    /** The gate itself; holds the play direction, the mapped and loop steps and both smoothed
        gains, which persist across blocks and transport stops. */
    KWGateEngine gateEngine;

    /** The wet amount the previous block ended with; each block's dry and wet gains ramp from
        it. It starts fully wet, the default mix, so that a fully wet first block does not fade
        in from silence. */
    float previousWet = 1.0f;

    /** The gated copy of each block; sized in prepareToPlay. */
    juce::AudioBuffer<float> wetBuffer;

    /** Passes every host parameter change on to the model, editor or not. Declared after the
        model it drives, so that it stops listening before any of it goes. */
    KWParameterBridge parameterBridge { valueTreeState, manager };

    /** The state as last published for host threads, and what the host is told of changes. */
    KWStateWatcher stateWatcher { *this };

    /** Longest a host's save or restore waits for the message thread. */
    static constexpr int stateCallWaitMs = 250;

    /** Held while a restore sets the parameters together with the state a save that cannot
        wait returns (KWStateWatcher::writeLatest reads both under it), so that such a save
        never mixes the parameters of one state with the rest of another, and a restore handed
        over on a host thread and one applied on the model thread never interleave their
        values. In the lock order (KWMessageQueue::getDeliveryLock) it comes after the delivery
        lock and before the toolkit's parameter listener locks; its holder only tries the
        callback lock. */
    std::mutex parameterRestoreLock;

private:
    /** The tree of a host chunk with every parameter in it and a number for each: a parameter
        it lacks, or whose value is missing or no number, at its default. Invalid when newState
        is. Any thread. */
    juce::ValueTree completeStateTree (juce::ValueTree newState) const;

    /** Puts a completed tree in place of the state tree, keeping the undo history, and reloads
        the model from it. With parametersTaken (a restore whose parameters took their values
        when the host handed it over), every parameter keeps its current value. Model thread. */
    void restoreNow (juce::ValueTree restored, bool parametersTaken);

    /** Sets every parameter to its value in a completed tree. Any thread but the audio
        thread; the caller holds parameterRestoreLock. */
    void takeParameters (const juce::ValueTree& restored);

    /** True for a child of the state tree that holds a parameter's value. */
    bool isParameterChild (const juce::ValueTree& child) const;

    /** Puts the properties and every child but the parameters' of a restored tree (of the
        state tree's type) in place of the state tree's own, moving the children out of it.
        Writes no parameter. Model thread, under parameterRestoreLock. */
    void takeAllButParameters (juce::ValueTree& restored);

    /** Applies the restore a host thread handed over, if one waits. Model thread. */
    void applyPendingRestore();

    /** Runs applyPendingRestore on the message thread; needs no queue space. */
    KWMessageQueue::Flag restoreFlag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWProcessor)
};
