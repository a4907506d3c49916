#include "KWProcessor.h"
#include "KWAudioThread.h"
#include "KWEditor.h"
#include "KWIdentifiers.h"
#include "KWStateChunk.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
const juce::Identifier stateType { "PARAMETERS" };
const juce::Identifier firstOpenState { "firstOpenState" };

/** The two sequences as the gate engine reads them: straight from the steps' lock-free
    values, level and density of the step being played. */
class SequencerPattern final : public KWGateEngine::Pattern
{
public:
    SequencerPattern (const KWSequencer& first, const KWSequencer& second) noexcept
        : sequences { &first, &second }
    {
    }

    float getLevel (int sequence, int step) const noexcept override
    {
        return sequences[sequence]->steps[(size_t) step]->getLevel();
    }

    int getDensity (int sequence, int step) const noexcept override
    {
        return sequences[sequence]->densitySteps[(size_t) step]->getDensity();
    }

private:
    const KWSequencer* sequences[2];
};

/** A mix amount as the callback uses it: 0 to 1, whatever a broken preset or host put there. */
float mixAmount (float amount, float fallback) noexcept
{
    return std::isfinite (amount) ? juce::jlimit (0.0f, 1.0f, amount) : fallback;
}

/** out = out * dry gain + wet * wet gain, each gain going linearly from its first to its last
    value over the block (sample j gets g0 + j * (g1 - g0) / n). A constant gain of 0 drops its
    part entirely; wet may be null (a channel with no wet counterpart). */
void mixChannel (float* out, const float* wet, int n, float dry0, float dry1, float wet0, float wet1) noexcept
{
    if (dry0 == dry1 && wet0 == wet1)
    {
        if (wet == nullptr || wet0 == 0.0f)
        {
            if (dry0 == 0.0f)
                juce::FloatVectorOperations::clear (out, n);
            else if (dry0 != 1.0f)
                juce::FloatVectorOperations::multiply (out, dry0, n);
        }
        else if (dry0 == 0.0f)
        {
            for (int j = 0; j < n; ++j)
                out[j] = wet[j] * wet0;
        }
        else
        {
            for (int j = 0; j < n; ++j)
                out[j] = out[j] * dry0 + wet[j] * wet0;
        }

        return;
    }

    const float dryStep = (dry1 - dry0) / (float) n;
    const float wetStep = (wet1 - wet0) / (float) n;

    for (int j = 0; j < n; ++j)
    {
        auto sample = out[j] * (dry0 + (float) j * dryStep);

        if (wet != nullptr)
            sample += wet[j] * (wet0 + (float) j * wetStep);

        out[j] = sample;
    }
}

/** Whatever reached the block (a broken input, an overflow), no infinity and no NaN leaves it. */
void replaceNonFinite (float* samples, int n) noexcept
{
    for (int j = 0; j < n; ++j)
    {
        const auto x = samples[j];
        samples[j] = std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f;
    }
}
} // namespace

KWProcessor::KWProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, &undoManager, stateType, createParameterLayout()),
      manager (this, &playhead, &firstSequencer, &secondSequencer),
      playhead (this),
      firstSequencer (&manager, 0),
      secondSequencer (&manager, 1),
      volume (manager.volume.get()),
      restoreFlag (manager.messageQueue, [this] { applyPendingRestore(); })
{
    {
        // A new instance's state is nobody's change.
        const KWStateWatcher::QuietScope building (stateWatcher, true);

        // First open: a new tree has no "firstOpenState"; a state the host restores later
        // replaces all of this.
        auto& root = valueTreeState.state;

        if (! (bool) root.getProperty (firstOpenState, false))
        {
            manager.state.loadFactoryPreset (11);
            root.setProperty (firstOpenState, 1, nullptr);
            manager.state.saveState();
        }

        // The model starts where the parameters stand, whatever the first open wrote into them.
        parameterBridge.applyAll();

        undoManager.clearUndoHistory();
    }

    // A host save that cannot wait for the model thread returns this from now on: the state
    // of a new instance is the first-open pattern, not what the model held before it.
    stateWatcher.publishCurrent();

    messageThreadGuard.release();
}

KWProcessor::~KWProcessor()
{
    // Released when the guard itself goes, after every other member.
    messageThreadGuard.acquire();

    // A restore that never got to the model thread goes with the instance.
    stateWatcher.takePendingRestore();

    // Work queued from the audio thread (state saves, MIDI-learn actions) reaches into the
    // sequencers, which go before the model hub: drop it while everything is still there.
    manager.state.cancelPendingWork();
    manager.midiLearnManager.cancelPendingActions();
    manager.messageQueue.cancel (&manager.midiLearnManager);
}

const juce::String KWProcessor::getName() const { return "Morvane"; }

void KWProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    playhead.setSampleRate (sampleRate);
    gateEngine.prepare (samplesPerBlock);
    wetBuffer.setSize (getTotalNumOutputChannels(), samplesPerBlock);
}

void KWProcessor::releaseResources() {}

void KWProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Model code reached from here queues its state work to the message thread, which is woken
    // once at the end of the block if anything was queued.
    const KWAudioThread::Scope audioThread;
    const KWMessageQueue::AudioBlock wakeOnceAtTheEnd (manager.messageQueue);

    const int numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    // Most hosts already run their audio threads without denormals; switching the mode costs
    // more than a small block's gating, so it is switched only where it is not set yet.
    std::optional<juce::ScopedNoDenormals> noDenormals;

    if (! juce::FloatVectorOperations::areDenormalsDisabled())
        noDenormals.emplace();

    if (playhead.syncToHost)
        playhead.syncWithHost (getPlayHead());

    // Learned controllers change the model before the rest of the block reads it.
    manager.midiLearnManager.processMidi (midiMessages);

    const int numChannels = buffer.getNumChannels();
    const int numWetChannels = juce::jmin (numChannels, getTotalNumOutputChannels());
    const bool stereo = volume->stereoMode;
    const float wet = volume->isEffectApplied() ? mixAmount (volume->dryWet, 1.0f) : 0.0f;

    // Fully wet, before and after: the output is the gated copy itself, so the block is gated
    // in place and neither copied nor mixed.
    const bool gateInPlace = wet == 1.0f && previousWet == 1.0f;

    if (! gateInPlace)
    {
        // The wet copy. Its storage only grows: a block larger than prepared for reallocates once.
        wetBuffer.setSize (numChannels, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            wetBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
    }

    auto& wetCopy = gateInPlace ? buffer : wetBuffer;

    if (playhead.playing)
    {
        const auto range = playhead.getRange();

        KWGateEngine::BlockSettings settings;
        settings.position = playhead.position.load (std::memory_order_relaxed);
        settings.stepLength = playhead.stepLength;
        settings.cycleLength = playhead.cycleLength;
        settings.rangeStart = range.getStart();
        settings.rangeEnd = range.getEnd();
        settings.motion = firstSequencer.motion;
        settings.shuffle = firstSequencer.shuffle;
        settings.smoother = volume->smoother;
        settings.stereo = stereo;

        if (gateEngine.process (settings, SequencerPattern (firstSequencer, secondSequencer),
                                wetCopy.getArrayOfWritePointers(), numChannels, numSamples))
            playhead.currentStep.store (gateEngine.playedStep, std::memory_order_release);

        // The sequencers count their passes from the block's last loop step, before the direction.
        const auto lastLoopStep = (int) gateEngine.loopStep;
        firstSequencer.setCurrentStep (lastLoopStep);
        secondSequencer.setCurrentStep (lastLoopStep);
    }
    else
    {
        // The gate is closed while the transport stands; the gates keep their values.
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::clear (wetCopy.getWritePointer (ch), numSamples);
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* out = buffer.getWritePointer (ch);

        if (gateInPlace)
        {
            // A channel with no wet counterpart has only its dry part, which is silent.
            if (ch >= numWetChannels)
                juce::FloatVectorOperations::clear (out, numSamples);
        }
        else
        {
            mixChannel (out, ch < numWetChannels ? wetBuffer.getReadPointer (ch) : nullptr, numSamples,
                        1.0f - previousWet, 1.0f - wet, previousWet, wet);
        }

        replaceNonFinite (out, numSamples);
    }

    previousWet = wet;

    // The block's MIDI becomes the two gates' controller messages; incoming MIDI is never
    // passed through.
    manager.midiOut.process (midiMessages, (float) gateEngine.gate1, (float) gateEngine.gate2);

    if (! playhead.syncToHost)
        playhead.position += numSamples;
}

double KWProcessor::getTailLengthSeconds() const { return 0.0; }
bool KWProcessor::acceptsMidi() const { return true; }
bool KWProcessor::producesMidi() const { return true; }
bool KWProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* KWProcessor::createEditor() { return new KWEditor (*this); }
bool KWProcessor::hasEditor() const { return true; }

int KWProcessor::getNumPrograms() { return 1; }
int KWProcessor::getCurrentProgram() { return 0; }
void KWProcessor::setCurrentProgram (int) {}
const juce::String KWProcessor::getProgramName (int) { return {}; }
void KWProcessor::changeProgramName (int, const juce::String&) {}

juce::AudioProcessorValueTreeState::ParameterLayout KWProcessor::createParameterLayout()
{
    using namespace KWIdentifiers;
    using Float = juce::AudioParameterFloat;
    using Int = juce::AudioParameterInt;
    using Bool = juce::AudioParameterBool;
    const juce::NormalisableRange<float> unitRange { 0.0f, 1.0f };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<Float> (dryWetAtt, "DryWet", unitRange, 1.0f),
                std::make_unique<Float> (smoothAtt, "Smoother", unitRange, 0.5f),
                std::make_unique<Float> (shuffleAtt, "Shuffle", unitRange, 0.0f),
                std::make_unique<Bool> (flowModeAtt, "FlowMode", true),
                std::make_unique<Int> (complexModeAtt, "Complexity", 0, 2, 1),
                std::make_unique<Int> (motionAtt, "Motion", 0, 2, 0),
                std::make_unique<Int> (qunatizationAtt, "Quantization", 1, 12, 8),
                std::make_unique<Int> (densityCounterAtt, "densityCounter", 0, 64, 0),
                std::make_unique<Int> (sequencerStepsCounterAtt, "sequencerSteps", 2, 64, 32),
                std::make_unique<Bool> (keyLockAtt, "KeyLock", false),
                std::make_unique<Bool> (byPassAtt, "ByPass", true),
                std::make_unique<Bool> (infinityButtonAtt, "InfinityToggle", false),
                std::make_unique<Bool> (splitActiveButtonAtt, "SplitActiveButton", true),
                std::make_unique<Bool> (linkSequenceActiveAtt, "linkSequenceActiveButton", false));
    return layout;
}

void KWProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The model thread's work when this thread can become it in time (see
    // KWMessageThreadGuard); otherwise the state as last published, which waits for no
    // thread but one in the middle of setting a restore's parameters (a short wait: see
    // parameterRestoreLock).
    KWMessageThreadGuard modelThread { KWMessageThreadGuard::Deferred() };

    if (! modelThread.tryAcquireFor (stateCallWaitMs))
    {
        // Edits of the last moments may not be in it yet: the host is told of them again, so
        // that a later save has them.
        stateWatcher.hostTookState (stateWatcher.writeLatest (destData));
        return;
    }

    // A restore that a host thread could not apply at once comes before this save, and so do
    // the host's news of what the user changed just before it.
    applyPendingRestore();
    stateWatcher.checkForChanges();

    juce::ValueTree state;

    {
        // Saving writes into the tree what the model already holds: no change of the user's.
        const KWStateWatcher::QuietScope saving (stateWatcher, false);
        manager.state.saveState();

        // Parameter changes reach the tree on the value tree state's timer; copying flushes
        // them, so that a change made just before the save (or in a host without a running
        // message loop) is not lost.
        state = valueTreeState.copyState();
    }

    if (auto xml = state.createXml())
        KWStateChunk::write (*xml, destData);

    stateWatcher.publish (std::move (state));
    stateWatcher.hostTookState (stateWatcher.getGeneration());
}

void KWProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Read and checked before anything waits for the model thread.
    juce::ValueTree restored;

    if (auto xml = KWStateChunk::read (data, sizeInBytes))
        restored = completeStateTree (juce::ValueTree::fromXml (*xml));

    // A chunk that does not read changes nothing: not the model (its edits not yet in the
    // tree included), not a restore that still waits, not what the host is told.
    if (! restored.isValid())
        return;

    KWMessageThreadGuard modelThread { KWMessageThreadGuard::Deferred() };

    if (! modelThread.tryAcquireFor (stateCallWaitMs))
    {
        // The parameters go in at once, inside the host's call, where its wrapper expects them
        // and reports none of them as an edit; the rest of the model waits for the message
        // thread, which takes it as soon as it runs. Until then it is the state a save returns.
        {
            // A save on another host thread that cannot wait either reads the parameters and
            // the published state together: both of the old state or both of this one.
            const std::lock_guard<std::mutex> hold (parameterRestoreLock);
            takeParameters (restored);
            stateWatcher.publishRestore (restored);
        }

        restoreFlag.raise();
        stateWatcher.hostTookState (stateWatcher.getGeneration());
        return;
    }

    // This restore comes after any that still waits; what the user changed before it reaches
    // the host before it.
    stateWatcher.takePendingRestore();
    stateWatcher.checkForChanges();
    restoreNow (restored, false);
    stateWatcher.hostTookState (stateWatcher.getGeneration());
}

void KWProcessor::takeParameters (const juce::ValueTree& restored)
{
    // As the value tree state reads a tree it is redirected to: the last child that names a
    // parameter, whatever its type, gives its value.
    for (const auto& child : restored)
    {
        if (auto* parameter = valueTreeState.getParameter (child[KWIdentifiers::parameterId].toString()))
        {
            const auto value = parameter->convertTo0to1 ((float) child[KWIdentifiers::parameterValue]);

            if (parameter->getValue() != value)
                parameter->setValueNotifyingHost (value);
        }
    }
}

bool KWProcessor::isParameterChild (const juce::ValueTree& child) const
{
    return valueTreeState.getParameter (child[KWIdentifiers::parameterId].toString()) != nullptr;
}

void KWProcessor::takeAllButParameters (juce::ValueTree& restored)
{
    auto& state = valueTreeState.state;
    state.copyPropertiesFrom (restored, nullptr);

    for (int i = state.getNumChildren(); --i >= 0;)
        if (! isParameterChild (state.getChild (i)))
            state.removeChild (i, nullptr);

    // The restored children themselves, not copies: what the undo history recorded on the
    // ones they replace no longer reaches the state, as after a restore that replaces the tree.
    for (int i = 0; i < restored.getNumChildren();)
    {
        auto child = restored.getChild (i);

        if (isParameterChild (child))
        {
            ++i;
            continue;
        }

        restored.removeChild (i, nullptr);
        state.appendChild (child, nullptr);
    }
}

void KWProcessor::applyPendingRestore()
{
    auto restored = stateWatcher.takePendingRestore();

    if (restored.isValid())
        restoreNow (restored, true);
}

void KWProcessor::restoreNow (juce::ValueTree restored, bool parametersTaken)
{
    {
        // What a restore changes is not the user's.
        const KWStateWatcher::QuietScope restoring (stateWatcher, true);

        {
            // A parameter setter that saves the state while the new tree goes in would write
            // the old pattern over the restored one; the model takes the parameters once it is
            // loaded.
            const KWParameterBridge::ScopedHold holdParameters (parameterBridge);

            {
                const std::lock_guard<std::mutex> hold (parameterRestoreLock);

                if (parametersTaken && restored.getType() == valueTreeState.state.getType())
                {
                    // The parameters took their values when the host handed the restore over,
                    // and the host or its automation may have moved one since: their children
                    // stay as they are, so that no parameter is written at all, and only the
                    // rest of the tree comes in.
                    takeAllButParameters (restored);
                }
                else
                {
                    if (parametersTaken)
                    {
                        // A root of another type can only come in by replacing the tree: its
                        // parameters' children take the values the parameters hold now.
                        for (auto child : restored)
                            if (auto* value = valueTreeState.getRawParameterValue (child[KWIdentifiers::parameterId].toString()))
                                child.setProperty (KWIdentifiers::parameterValue, value->load(), nullptr);
                    }
                    else
                    {
                        // A save on a host thread that cannot wait returns the restored state
                        // with the parameters it is about to set, never a mix of the two.
                        stateWatcher.publish (restored.createCopy());
                    }

                    // Assigning redirects the value tree state, which takes every parameter
                    // from its child.
                    valueTreeState.state = restored;
                }
            }

            manager.state.loadState (false);
        }

        // Also the parameters whose values did not change: the model may have moved meanwhile
        // (MIDI learn changes the model and not the parameters). What this hands over (flow,
        // complexity and infinity) is applied before it returns.
        parameterBridge.applyAll();
    }

    // A save that cannot reach the model thread returns it from now on.
    stateWatcher.publishCurrent();
}

juce::ValueTree KWProcessor::completeStateTree (juce::ValueTree newState) const
{
    if (! newState.isValid())
        return {};

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto defaultValue = ranged->convertFrom0to1 (ranged->getDefaultValue());
        bool found = false;

        for (auto child : newState)
        {
            if (child.getProperty (KWIdentifiers::parameterId).toString() != ranged->paramID)
                continue;

            found = true;

            // A missing value takes the default, as the value tree state would give it, so that
            // a restore that sets the parameters itself reads the same; a damaged one ("nan",
            // "inf") would reach the host and every control.
            const auto* value = child.getPropertyPointer (KWIdentifiers::parameterValue);

            if (value == nullptr || ! std::isfinite ((double) *value))
                child.setProperty (KWIdentifiers::parameterValue, defaultValue, nullptr);
        }

        if (! found)
        {
            juce::ValueTree child (KWIdentifiers::parameterChild);
            child.setProperty (KWIdentifiers::parameterId, ranged->paramID, nullptr);
            child.setProperty (KWIdentifiers::parameterValue, defaultValue, nullptr);
            newState.appendChild (child, nullptr);
        }
    }

    return newState;
}

bool KWProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KWProcessor();
}
