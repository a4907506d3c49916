#include "KWStateWatcher.h"

#include "KWIdentifiers.h"
#include "KWProcessor.h"
#include "KWStateChunk.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

KWStateWatcher::KWStateWatcher (KWProcessor& processorToWatch)
    : processor (processorToWatch)
{
    modelChangedSinceLastLook();

    // The value tree state's own handle: a restore redirects it to the new tree.
    processor.valueTreeState.state.addListener (this);
    startTimer (tickMs);
}

KWStateWatcher::~KWStateWatcher()
{
    stopTimer();
    processor.valueTreeState.state.removeListener (this);
}

//==============================================================================
KWStateWatcher::QuietScope::QuietScope (KWStateWatcher& watcherToUse, bool takeAsSeen)
    : watcher (watcherToUse)
{
    // What the user changed just before still reaches the host, at the next tick. Only looked
    // at here: a scope may open inside the toolkit's parameter callbacks, which hold locks
    // that copying the state would take in the other order.
    if (watcher.quietDepth == 0)
        watcher.lookForUserChanges();

    ++watcher.quietDepth;
    watcher.takeAsSeenWhenQuiet = watcher.takeAsSeenWhenQuiet || takeAsSeen;
}

KWStateWatcher::QuietScope::~QuietScope()
{
    if (--watcher.quietDepth > 0)
        return;

    if (std::exchange (watcher.takeAsSeenWhenQuiet, false))
        watcher.takeAsSeen();
}

KWStateWatcher::ParameterScope::ParameterScope (KWStateWatcher& watcherToUse)
    : watcher (watcherToUse), treeChangesBefore (watcherToUse.numTreeChanges)
{
    // An edit the user made just before (a density drag) is counted first: the parameter's own
    // changes are taken as seen at the end, and would take it with them.
    if (watcher.quietDepth == 0)
        watcher.lookForUserChanges();

    ++watcher.quietDepth;
}

KWStateWatcher::ParameterScope::~ParameterScope()
{
    if (--watcher.quietDepth > 0)
        return;

    // A parameter that changes the model saves it (flow mode, complexity and infinity do);
    // one that saved nothing changed nothing to take as seen. Tree changes the user made
    // before still count.
    if (watcher.numTreeChanges != treeChangesBefore)
    {
        watcher.modelChangedSinceLastLook();
        watcher.treeChanged = true;
    }
}

//==============================================================================
void KWStateWatcher::timerCallback()
{
    checkForChanges();
}

void KWStateWatcher::lookForUserChanges()
{
    if (modelChangedSinceLastLook() || std::exchange (userChangedTree, false))
        ++generation;
}

void KWStateWatcher::checkForChanges()
{
    // A restore that waits for the model thread is applied first; until then it is the state.
    if (quietDepth > 0 || isRestorePending())
        return;

    lookForUserChanges();
    const auto seen = generation.load();

    if (seen != publishedGeneration || treeChanged)
        publishCurrent();

    // Once told, the host stays told until it takes a state: a drag or a running pass is one
    // change. A state it took that lacks changes seen since makes them news again.
    if (seen > hostGeneration.load() && ! hostTold.exchange (true))
        processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

void KWStateWatcher::hostTookState (std::uint64_t generationTaken) noexcept
{
    hostGeneration = generationTaken;
    hostTold = false;
}

namespace
{
/** Appends values to a fingerprint, each as one word. */
struct FingerprintWriter
{
    void add (float value)
    {
        std::uint32_t bits;
        static_assert (sizeof (bits) == sizeof (value), "a level is one word");
        std::memcpy (&bits, &value, sizeof (bits));
        words.push_back (bits);
    }

    void add (int value) { words.push_back ((std::uint32_t) value); }

    std::vector<std::uint32_t>& words;
};
} // namespace

bool KWStateWatcher::modelChangedSinceLastLook()
{
    // The values KWState::writeModel saves, read straight from the model's atomics: a look
    // costs a few hundred loads and a comparison, so the timer can look at every tick. The
    // storage is kept from look to look, so a look allocates nothing once it has run.
    lookingAt.clear();
    FingerprintWriter out { lookingAt };
    auto& manager = processor.manager;

    for (const auto* sequencer : { &processor.firstSequencer, &processor.secondSequencer })
    {
        for (int s = 0; s < KWSequencer::numSteps; ++s)
        {
            out.add (sequencer->steps[(size_t) s]->getLevel());
            out.add ((int) sequencer->steps[(size_t) s]->locked.load());
            out.add (sequencer->densitySteps[(size_t) s]->getDensity());
        }
    }

    const auto& first = processor.firstSequencer;

    for (int value : { first.sequencerLength.load(), (int) first.disintegrationMode.load(),
                       first.disintegrationStepper.load(), (int) first.rangeStart.load(),
                       (int) first.rangeEnd.load(), first.infinityStepperCount.load() })
        out.add (value);

    out.add ((int) manager.volume->inputMono.load());

    const auto& midiOut = manager.midiOut;

    for (int value : { (int) midiOut.outActive1.load(), (int) midiOut.outActive2.load(),
                       (int) midiOut.midiChannelOut1.load(), (int) midiOut.midiChannelOut2.load(),
                       (int) midiOut.ccOut1.load(), (int) midiOut.ccOut2.load(),
                       midiOut.minRange1.load(), midiOut.maxRange1.load(),
                       midiOut.minRange2.load(), midiOut.maxRange2.load() })
        out.add (value);

    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
        out.add (manager.midiLearnManager.getMapping (slot));

    out.add (manager.midiLearnManager.midiInputChannel.load());

    // The editor's size by what is stored, not by how often it was written: a host sizes a new
    // view a few times before it settles, often back where it started. As numbers: a restored
    // tree holds its values as text, the editor writes numbers.
    const auto stored = processor.valueTreeState.state.getChildWithName (KWIdentifiers::windowsSize);

    for (const auto* key : { &KWIdentifiers::windowsWidth, &KWIdentifiers::windowsHeight })
    {
        out.add ((int) stored.hasProperty (*key));
        out.add ((int) stored[*key]);
    }

    if (lookingAt == seenModel)
        return false;

    std::swap (seenModel, lookingAt);
    return true;
}

void KWStateWatcher::takeAsSeen()
{
    // Published at the next tick (a restore publishes at once itself).
    modelChangedSinceLastLook();
    userChangedTree = false;
    treeChanged = true;
}

//==============================================================================
void KWStateWatcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    noteTreeChange (tree, {});
}

void KWStateWatcher::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    noteTreeChange (parent, child);
}

void KWStateWatcher::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    noteTreeChange (parent, child);
}

void KWStateWatcher::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    noteTreeChange (parent, {});
}

void KWStateWatcher::valueTreeRedirected (juce::ValueTree& tree)
{
    noteTreeChange (tree, {});
}

void KWStateWatcher::noteTreeChange (const juce::ValueTree& tree, const juce::ValueTree& child)
{
    // Parameter values reach the host as parameters, and a save from the published copy takes
    // their current values.
    if (tree.hasType (KWIdentifiers::parameterChild) || child.hasType (KWIdentifiers::parameterChild))
        return;

    treeChanged = true;
    ++numTreeChanges;

    // The editor's size is compared by value (see modelChangedSinceLastLook).
    if (tree.hasType (KWIdentifiers::windowsSize) || child.hasType (KWIdentifiers::windowsSize))
        return;

    if (quietDepth == 0)
        userChangedTree = true;
}

//==============================================================================
void KWStateWatcher::publish (juce::ValueTree state)
{
    auto p = std::make_shared<Published>();
    p->state = std::move (state);
    p->generation = generation.load();
    setPublished (std::move (p), false);
}

void KWStateWatcher::publishCurrent()
{
    if (isRestorePending())
        return;

    publishedGeneration = generation.load();
    treeChanged = false;

    // The state as a save would write it, without writing the model into the state tree
    // itself (which would make undo steps of what is not yet committed).
    auto state = processor.valueTreeState.copyState();
    auto model = state.getOrCreateChildWithName (KWIdentifiers::gateNonAutoParent, nullptr);
    processor.manager.state.writeModel (model);
    publish (std::move (state));
}

void KWStateWatcher::publishRestore (juce::ValueTree restored)
{
    // The model thread will take the tree itself and change it; readers keep their own copy.
    auto p = std::make_shared<Published>();
    p->state = restored.createCopy();
    p->generation = generation.load();

    juce::ValueTree replaced;

    {
        const juce::SpinLock::ScopedLockType hold (publishedLock);
        replaced = std::move (pendingRestore);
        pendingRestore = std::move (restored);
    }

    setPublished (std::move (p), true);
}

juce::ValueTree KWStateWatcher::takePendingRestore()
{
    juce::ValueTree taken;

    {
        const juce::SpinLock::ScopedLockType hold (publishedLock);
        taken = std::exchange (pendingRestore, {});
    }

    return taken;
}

bool KWStateWatcher::isRestorePending() const
{
    const juce::SpinLock::ScopedLockType hold (publishedLock);
    return pendingRestore.isValid();
}

void KWStateWatcher::setPublished (std::shared_ptr<const Published> p, bool replacesPendingRestore)
{
    // The replaced copy is let go outside the lock: freeing a large tree takes a while.
    std::shared_ptr<const Published> replaced;

    {
        const juce::SpinLock::ScopedLockType hold (publishedLock);

        if (pendingRestore.isValid() && ! replacesPendingRestore)
            return;

        replaced = std::exchange (published, std::move (p));
    }
}

std::uint64_t KWStateWatcher::writeLatest (juce::MemoryBlock& destination) const
{
    std::shared_ptr<const Published> p;
    std::vector<std::pair<juce::String, float>> values;

    {
        // A restore on another thread sets the parameters and publishes its state under this
        // lock: both are read here as one, never the parameters of one state with another.
        const std::lock_guard<std::mutex> restoring (processor.parameterRestoreLock);

        {
            const juce::SpinLock::ScopedLockType hold (publishedLock);
            p = published;
        }

        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.emplace_back (ranged->paramID, processor.valueTreeState.getRawParameterValue (ranged->paramID)->load());
    }

    destination.reset();

    if (p == nullptr)
        return 0;

    // Nothing changes a published tree, so any thread may copy it.
    auto state = p->state.createCopy();

    // Automation moves the parameters without the model thread, and a restore not yet applied
    // has already set them (the host may have moved one since).
    for (auto child : state)
    {
        const auto id = child[KWIdentifiers::parameterId].toString();

        for (const auto& [parameterID, value] : values)
            if (parameterID == id)
                child.setProperty (KWIdentifiers::parameterValue, value, nullptr);
    }

    if (auto xml = state.createXml())
        KWStateChunk::write (*xml, destination);

    return p->generation;
}
