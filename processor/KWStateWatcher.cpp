#include "KWStateWatcher.h"

#include "KWIdentifiers.h"
#include "KWProcessor.h"
#include "KWStateChunk.h"

#include <utility>

KWStateWatcher::KWStateWatcher (KWProcessor& processorToWatch)
    : processor (processorToWatch),
      seenModel (KWIdentifiers::gateNonAutoParent)
{
    for (int i = 0; i < numModelParts; ++i)
        seenModel.appendChild (juce::ValueTree ("Part"), nullptr);

    modelChangedSinceLastLook();
    seenModel.addListener (this);

    // The value tree state's own handle: a restore redirects it to the new tree.
    processor.valueTreeState.state.addListener (this);

    publishCurrent();
    startTimer (tickMs);
}

KWStateWatcher::~KWStateWatcher()
{
    stopTimer();
    processor.valueTreeState.state.removeListener (this);
    seenModel.removeListener (this);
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
    userChangePending = modelChangedSinceLastLook() || userChangedTree || userChangePending;
    userChangedTree = false;
}

void KWStateWatcher::checkForChanges()
{
    // A restore that waits for the model thread is applied first; until then it is the state.
    if (quietDepth > 0 || isRestorePending())
        return;

    lookForUserChanges();
    const bool userChanged = std::exchange (userChangePending, false);

    if (userChanged || std::exchange (treeChanged, false))
        publishCurrent();

    // Once told, the host stays told until it saves: a drag or a running pass is one change.
    if (userChanged && ! hostKnowsOfChanges.exchange (true))
        processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

bool KWStateWatcher::modelChangedSinceLastLook()
{
    // Writing an unchanged value into a tree changes nothing and tells no listener, so the
    // model copy's listener hears exactly what changed since the last look. The keys that
    // KWState::writeModel puts into one tree go into one child per part here: a tree finds a
    // key by walking its list, so a look costs a fraction of what one long list would.
    seenModelChanged = false;
    auto& manager = processor.manager;
    auto volume = seenModel.getChild (0), first = seenModel.getChild (1), second = seenModel.getChild (2);
    auto midiOut = seenModel.getChild (3), midiLearn = seenModel.getChild (4), size = seenModel.getChild (5);

    manager.volume->saveState (volume);
    processor.firstSequencer.saveState (first, true);
    processor.secondSequencer.saveState (second, true);
    manager.midiOut.saveState (midiOut);
    manager.midiLearnManager.saveState (midiLearn);

    // The editor's size by what is stored, not by how often it was written: a host sizes a new
    // view a few times before it settles, often back where it started.
    const auto stored = processor.valueTreeState.state.getChildWithName (KWIdentifiers::windowsSize);

    // As numbers: a restored tree holds its values as text, the editor writes numbers.
    for (const auto* key : { &KWIdentifiers::windowsWidth, &KWIdentifiers::windowsHeight })
        size.setProperty (*key, stored.hasProperty (*key) ? juce::var ((int) stored[*key]) : juce::var(), nullptr);

    return seenModelChanged;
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
    if (tree.getParent() == seenModel)
        seenModelChanged = true;
    else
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
    if (tree == seenModel || tree.isAChildOf (seenModel))
        return;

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
    setPublished (std::move (p), false);
}

void KWStateWatcher::publishCurrent()
{
    if (isRestorePending())
        return;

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
    p->isPendingRestore = true;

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

void KWStateWatcher::writeLatest (juce::MemoryBlock& destination) const
{
    std::shared_ptr<const Published> p;

    {
        const juce::SpinLock::ScopedLockType hold (publishedLock);
        p = published;
    }

    destination.reset();

    if (p == nullptr)
        return;

    // Nothing changes a published tree, so any thread may copy it.
    auto state = p->state.createCopy();

    // Automation moves the parameters without the model thread; a restore not yet applied
    // brings its own.
    if (! p->isPendingRestore)
    {
        for (auto child : state)
        {
            if (! child.hasType (KWIdentifiers::parameterChild))
                continue;

            if (auto* value = processor.valueTreeState.getRawParameterValue (child[KWIdentifiers::parameterId].toString()))
                child.setProperty (KWIdentifiers::parameterValue, value->load(), nullptr);
        }
    }

    if (auto xml = state.createXml())
        KWStateChunk::write (*xml, destination);
}
