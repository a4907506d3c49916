#include "KWParameterBridge.h"

#include "KWAudioThread.h"
#include "KWIdentifiers.h"
#include "KWManager.h"
#include "KWProcessor.h"
#include "KWSequencer.h"
#include "KWVolume.h"

namespace
{
bool isOn (float value) noexcept { return value >= 0.5f; }

/** An int parameter's value, kept inside what the setter takes. */
int whole (float value, int lowest, int highest) noexcept
{
    return juce::jlimit (lowest, highest, juce::roundToInt (value));
}

bool runsDisintegrationOrGrow (const KWSequencer& sequencer) noexcept
{
    const auto mode = sequencer.disintegrationMode.load();
    return mode == KWDisintegrationMode::disintegrationOn || mode == KWDisintegrationMode::growOn;
}
} // namespace

struct KWParameterBridge::Connection final : public juce::AudioProcessorValueTreeState::Listener
{
    Connection (KWParameterBridge& ownerToUse, Target targetToUse, const juce::String& idToUse)
        : owner (ownerToUse), target (targetToUse), parameterID (idToUse),
          value (owner.parameters.getRawParameterValue (idToUse))
    {
        jassert (value != nullptr);
        owner.parameters.addParameterListener (parameterID, this);
    }

    ~Connection() override
    {
        owner.parameters.removeParameterListener (parameterID, this);
    }

    void parameterChanged (const juce::String&, float newValue) override
    {
        owner.parameterChanged (target, newValue);
    }

    KWParameterBridge& owner;
    const Target target;
    const juce::String parameterID;
    std::atomic<float>* const value;
};

//==============================================================================
KWParameterBridge::KWParameterBridge (juce::AudioProcessorValueTreeState& parametersToUse, KWManager& managerToUse)
    : parameters (parametersToUse),
      manager (managerToUse),
      retryFlag (managerToUse.messageQueue, [this] { retryDroppedPosts(); })
{
    using namespace KWIdentifiers;

    // "sequencerStepsCounterAtt" has no control and drives nothing.
    const std::array<const juce::String*, numTargets> ids {
        &dryWetAtt, &smoothAtt, &shuffleAtt, &flowModeAtt, &complexModeAtt, &motionAtt, &qunatizationAtt,
        &densityCounterAtt, &keyLockAtt, &byPassAtt, &infinityButtonAtt, &splitActiveButtonAtt,
        &linkSequenceActiveAtt
    };

    for (int t = 0; t < numTargets; ++t)
        connections[(size_t) t] = std::make_unique<Connection> (*this, (Target) t, *ids[(size_t) t]);
}

KWParameterBridge::~KWParameterBridge()
{
    for (auto& connection : connections)
        connection.reset();

    manager.messageQueue.cancel (this);
}

//==============================================================================
bool KWParameterBridge::touchesStateTree (Target target) noexcept
{
    return target == flowMode || target == complexity || target == infinity;
}

void KWParameterBridge::applyAll()
{
    retryDroppedPosts();

    // In the order in which an opening editor attaches its controls.
    for (auto target : { dryWet, smoother, shuffle, flowMode, quantization, keyLock, densityCounter,
                         complexity, motion, byPass, infinity, stereoMode, linkSequences })
    {
        if (touchesStateTree (target))
            applyOnMessageThread (target);
        else if (target == quantization)
            applyNoteValue (connections[(size_t) target]->value->load());
        else
            applySettled (target, connections[(size_t) target]->value->load());
    }
}

void KWParameterBridge::applyCurrentValue (const juce::String& parameterID)
{
    jassert (KWMessageQueue::isModelThread());

    if (holds.load() > 0)
        return;

    for (int t = 0; t < numTargets; ++t)
    {
        if (connections[(size_t) t]->parameterID != parameterID)
            continue;

        const auto target = (Target) t;

        if (target == quantization)
            applyNoteValue (connections[(size_t) t]->value->load());
        else
            applyQuietly (target);

        return;
    }
}

void KWParameterBridge::parameterChanged (Target target, float value)
{
    if (holds.load() > 0)
        return;

    retryDroppedPosts();

    if (touchesStateTree (target))
        applyOnMessageThread (target);
    else if (target == quantization)
        applyNoteValue (value);
    else
        applySettled (target, value);
}

void KWParameterBridge::applyNoteValue (float value)
{
    // The toolkit holds the parameter's listener locks while it calls the bridge, and a host
    // may change the same parameter inside its audio callback, under the callback lock: waiting
    // here for the block could deadlock the two threads. So the change goes in at once when the
    // lock is free or already this thread's (a change made inside the callback), and otherwise
    // to the message thread, which waits for the block with no other lock held. The audio
    // thread, for its part, never waits for a message thread that is re-timing the play head.
    auto& callbackLock = manager.processor->getCallbackLock();

    if (callbackLock.tryEnter())
    {
        applySettled (quantization, value);
        callbackLock.exit();
        return;
    }

    if (! post (quantization))
        markDropped (quantization);
}

void KWParameterBridge::applyOnMessageThread (Target target)
{
    // The model thread may be a host thread inside a restore: it applies at once too, so the
    // restore's work is done before the host call returns.
    if (KWMessageQueue::isModelThread())
    {
        applyQuietly (target);
        return;
    }

    if (! post (target))
        markDropped (target);
}

void KWParameterBridge::applyQuietly (Target target)
{
    // The host already knows of a parameter change: what the model saves because of it is no
    // news to report as a change of the plug-in's own state.
    const KWStateWatcher::ParameterScope parameterChange (manager.processor->stateWatcher);
    applySettled (target, connections[(size_t) target]->value->load());
}

bool KWParameterBridge::post (Target target)
{
    if (pending[(size_t) target].exchange (true))
        return true;

    const bool queued = manager.messageQueue.post (this, [this, target]
    {
        pending[(size_t) target] = false;

        // A restore in progress on another thread applies every parameter when it ends.
        if (holds.load() == 0)
            applyQuietly (target);
    });

    if (! queued)
        pending[(size_t) target] = false;

    return queued;
}

void KWParameterBridge::markDropped (Target target) noexcept
{
    // Needs no ring space: the flag's delivery posts the hand-over again.
    droppedPosts.fetch_or (1u << (unsigned) target);
    retryFlag.raise();
}

void KWParameterBridge::retryDroppedPosts()
{
    if (droppedPosts.load (std::memory_order_relaxed) == 0)
        return;

    const auto dropped = droppedPosts.exchange (0);

    for (int t = 0; t < numTargets; ++t)
        if ((dropped & (1u << (unsigned) t)) != 0 && ! post ((Target) t))
            markDropped ((Target) t);
}

void KWParameterBridge::applySettled (Target target, float value)
{
    // Two threads may pass on changes of one parameter at once (automation on the audio thread
    // while a restore or a preset writes it): whoever applies last checks that the value it
    // applied is still the parameter's, so the model never keeps a value the parameter left.
    // Bounded, so that a stream of changes cannot hold a thread here.
    const auto& current = *connections[(size_t) target]->value;

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        apply (target, value);
        const auto now = current.load();

        if (now == value)
            return;

        value = now;
    }

    // Still moving: the message thread settles it once the stream of changes has passed.
    if (! post (target))
        markDropped (target);
}

//==============================================================================
void KWParameterBridge::apply (Target target, float value)
{
    auto& first = *manager.firstSequencer;
    auto& second = *manager.secondSequencer;
    auto& volume = *manager.volume;

    switch (target)
    {
        case dryWet:
            volume.setDryWet (value);
            break;

        case smoother:
            volume.setSmoother (value);
            break;

        case shuffle:
            first.setShuffle (value);
            second.setShuffle (value);
            break;

        case flowMode:
        {
            // The flow switch sets only the sequences that differ from it.
            const bool on = isOn (value);

            for (auto* sequencer : { &first, &second })
                if (sequencer->flowModeActive.load() != on)
                    sequencer->setFlowModeActive (on);

            break;
        }

        case complexity:
        {
            const auto c = (KWComplexity) whole (value, 0, 2);

            for (auto* sequencer : { &first, &second })
                if (sequencer->complexity.load() != c)
                    sequencer->setComplexity (c);

            break;
        }

        case motion:
            first.setMotion ((KWMotion) whole (value, 0, 2));
            break;

        case quantization:
        {
            // The parameter counts the note values from 1.
            const auto q = (KWNoteLength) whole (value - 1.0f, 0, numNoteLengths - 1);

            // The play head too: a change racing this one on another thread can leave it a
            // step behind the sequence, and only the sequence's setter re-times it.
            if (first.quantization.load() != q || manager.playhead->quantization.load() != q)
                first.setQuantization (q);

            break;
        }

        case densityCounter:
        {
            const auto amount = whole (value, 0, KWSequencer::numSteps);
            first.setDensityCounter (amount);
            second.setDensityCounter (amount);
            break;
        }

        case keyLock:
            first.setLockStepsActive (isOn (value));
            break;

        case byPass:
            volume.setByPassActive (isOn (value));
            break;

        case infinity:
        {
            // The infinity toggle shows the section lit while disintegrate or grow runs too.
            const bool on = isOn (value);
            const bool lit = first.infinityActive.load() || runsDisintegrationOrGrow (first);

            if (lit != on)
            {
                first.setInfinityActive (on);
                second.setInfinityActive (on);
            }

            break;
        }

        case stereoMode:
            volume.setStereoMode (isOn (value));
            break;

        case linkSequences:
            first.setLinkSequenceActive (isOn (value));
            second.setLinkSequenceActive (isOn (value));
            break;

        case numTargets:
            break;
    }
}
