/*
 * Turns incoming MIDI control changes into sequencer and mixer actions through a table of learned
 * controller numbers, one per learnable slot. processMidi filters the buffer by input channel and
 * passes each control change to one of two paths. In learn mode it goes to learning, which stores
 * the controller in the selected slot and clears it from every other slot; otherwise it goes to
 * handleControlChange, which dispatches on the slots the controller matches. Plain settings the
 * audio callback reads are written at once on the calling thread, while work on the pattern, state
 * tree, undo history and panels goes through onMessageThread. That method runs the work
 * immediately on the message thread, or else hands a numbered action with one int to the
 * KWActionHandOver, which later calls runAction. Mapping changes are announced through the
 * listener list and followed by state save requests; saveState and loadState write and read the
 * table by target name.
 */
#include "KWMidiLearnManager.h"
#include "KWStateValues.h"
#include "KWManager.h"
#include "KWSequencer.h"

#include <initializer_list>

namespace
{
// The learnable functions by slot.
enum Slot
{
    // Slot numbers index mappings and match the targets' index field. quickPreset1 to
    // quickPreset16 are sixteen consecutive slots, so a quick-preset slot minus quickPreset1 gives
    // the preset number 0..15.
    globalDice = 0,
    resetSequence,
    flowMode,
    complexity,
    motion,
    byPassToggle,
    byPassAcross,
    infinityToggle,
    infinityCounter,
    stereoMono,
    shuffle,
    dryWet,
    smoother,
    quantization,
    sequencerLength,
    keyLock,
    keyLockReset,
    densityReset,
    densityCounter,
    densityRandom,
    moveSequenceLeft,
    moveSequenceRight,
    rangeLoopLeft,
    rangeLoopRight,
    disintegration,
    grow,
    factoryPresets,
    midiOutPanel,
    linkSequences,
    copySequenceToRight,
    copySequenceToLeft,
    quickPreset1,
    quickPreset16 = quickPreset1 + 15
};

// Keeps the enum and numMidiLearnTargets in step: adding a target without a slot, or a slot
// without a target, fails to compile.
static_assert (quickPreset16 == numMidiLearnTargets - 1, "every learnable function has a slot");

// A controller's value split into three bands: 0..41, 42..79, 80..127.
int band (int value) noexcept
{
    // For example 41 gives 0, 42 gives 1, 79 gives 1 and 80 gives 2; motion and complexity cast
    // the band to their enums.
    return value < 42 ? 0 : (value < 80 ? 1 : 2);
}

float unitValue (int value) noexcept
{
    // Maps 0..127 onto 0..1: 127 gives 1.0 and 64 about 0.504.
    return (float) value / 127.0f;
}
} // namespace

// complexityAction and quickPresetAction are marked coalescing, so when the ring is full a burst
// of them runs once with its latest value, while every other action runs as many times as it was
// posted. The run callback sends each handed-over action back to runAction.
KWMidiLearnManager::KWMidiLearnManager (KWManager* owner)
    : manager (owner),
      listeners (&owner->messageQueue),
      handOver (owner->messageQueue, numActions,
                (1u << complexityAction) | (1u << quickPresetAction),
                [this] (int action, int value) { runAction (action, value); })
{
    // A mapping of 0 counts as unmapped in isMapped, so every slot starts unmapped until loadState
    // or learning fills it.
    for (auto& m : mappings)
        m.store (0);
}

KWMidiLearnManager::~KWMidiLearnManager()
{
    // Drops work tagged with this object that has not run yet, so none of it arrives after the
    // object is gone.
    manager->messageQueue.cancel (this);
}

//==============================================================================
void KWMidiLearnManager::onMessageThread (HandedOverAction action, int value)
{
    // On the message thread the action runs at once, under the delivery lock, so it is serialised
    // with delivered work and cancellation. Anywhere else it goes through the hand-over, which
    // keeps it in order with other posted work and does not lose it when the ring is full.
    if (KWMessageQueue::isMessageThread())
    {
        const juce::ScopedLock sl (manager->messageQueue.getDeliveryLock());
        runAction (action, value);
        return;
    }

    handOver.post (action, value);
}

template <typename Action>
void KWMidiLearnManager::forBoth (Action&& action)
{
    // First sequencer, then second; the toggles read their current state from the first only and
    // apply that one result to both.
    action (*manager->firstSequencer);
    action (*manager->secondSequencer);
}

void KWMidiLearnManager::requestStateSave()
{
    // Off the message thread the state merges the saves asked for before one runs, so a
    // controller stream in learn mode costs one save, not one per message.
    manager->state.saveState();
}

bool KWMidiLearnManager::isMapped (int slot) const noexcept
{
    // Both 0 and the unmapped value mean no controller, so such a slot never matches.
    const auto m = getMapping (slot);
    return m != 0 && m != unmapped;
}

bool KWMidiLearnManager::slotMatches (int slot, int controller) const noexcept
{
    return isMapped (slot) && getMapping (slot) == controller;
}

//==============================================================================
void KWMidiLearnManager::processMidi (const juce::MidiBuffer& midiMessages)
{
    for (const auto metadata : midiMessages)
    {
        // An empty event has no status byte to test.
        if (metadata.numBytes < 1)
            continue;

        const auto* data = metadata.data;
        const int status = data[0];
        const int channel = midiInputChannel.load();

        // With a channel set (1..16), system messages (status 0xf0 and above) and messages on any
        // other channel are skipped; 0 lets every channel through. For example, with channel 3
        // only statuses whose low nibble is 2 pass.
        if (channel != 0 && (status >= 0xf0 || (status & 0x0f) + 1 != channel))
            continue;

        // Only control changes (status 0xb0..0xbf) that carry both a controller byte and a value
        // byte go further.
        if ((status & 0xf0) != 0xb0 || metadata.numBytes < 3)
            continue;

        const int controller = data[1];
        const int value = data[2];

        // In learn mode the controller is only learned, never acted on; with no slot selected the
        // message is ignored altogether.
        if (learnActive.load())
        {
            if (selectedMapping.load() != noSlot)
                setMappingComponent ((std::uint8_t) controller);
        }
        else
        {
            handleControlChange (controller, value);
        }
    }
}

void KWMidiLearnManager::handleControlChange (int controller, int value)
{
    // Controller 0 is never acted on, since a mapping of 0 means unmapped.
    if (controller == 0)
        return;

    // Returns the first slot in list order that holds this controller, or -1, so within one group
    // at most one function runs per message even when several slots share a controller.
    auto firstMatch = [this, controller] (std::initializer_list<int> slots)
    {
        for (auto slot : slots)
            if (slotMatches (slot, controller))
                return slot;

        return -1;
    };

    // Button functions fire only on the full value 127; the continuous group below runs for every
    // value, 127 included.
    const bool pressed = value == 127;

    if (pressed)
    {
        switch (firstMatch ({ globalDice, resetSequence, flowMode, byPassToggle, infinityToggle, stereoMono }))
        {
            case globalDice:     diceBoth(); break;
            case resetSequence:  resetBoth(); break;
            case flowMode:       toggleFlowMode(); break;
            case byPassToggle:   toggleByPass(); break;
            case infinityToggle: toggleInfinity(); break;
            case stereoMono:     toggleStereoMode(); break;
            default: break;
        }
    }

    switch (firstMatch ({ complexity, motion, byPassAcross, infinityCounter, shuffle, dryWet, smoother, quantization }))
    {
        case complexity:      setComplexity (value); break;
        case motion:          setMotion (value); break;
        case byPassAcross:    setByPassAcross (value); break;
        case infinityCounter: setInfinityCounter (value); break;
        case shuffle:         setShuffle (value); break;
        case dryWet:          setDryWet (value); break;
        case smoother:        setSmoother (value); break;
        case quantization:    setQuantization (value); break;
        default: break;
    }

    if (pressed)
    {
        switch (firstMatch ({ keyLock, keyLockReset, densityReset, densityRandom, moveSequenceLeft, moveSequenceRight,
                              disintegration, grow, factoryPresets, midiOutPanel, linkSequences,
                              copySequenceToRight, copySequenceToLeft }))
        {
            case keyLock:             toggleKeyLock(); break;
            case keyLockReset:        resetKeyLocks(); break;
            case densityReset:        resetDensities(); break;
            case densityRandom:       randomizeDensities(); break;
            case moveSequenceLeft:    moveLeft(); break;
            case moveSequenceRight:   moveRight(); break;
            case disintegration:      toggleDisintegration(); break;
            case grow:                toggleGrow(); break;
            case factoryPresets:      toggleExtraPanel (KWExtraPanel::factoryPresetsPanel); break;
            case midiOutPanel:        toggleExtraPanel (KWExtraPanel::midiOutPanel); break;
            case linkSequences:       toggleLink(); break;
            case copySequenceToRight: copyFirstToSecond(); break;
            case copySequenceToLeft:  copySecondToFirst(); break;
            default: break;
        }

        // Unlike the groups above, every quick-preset slot holding this controller loads its
        // preset, in slot order.
        for (int slot = quickPreset1; slot <= quickPreset16; ++slot)
            if (slotMatches (slot, controller))
                loadQuickPreset (slot - quickPreset1);
    }

    // Checked apart from the groups, so the same controller may also drive a function in one of
    // them.
    if (slotMatches (densityCounter, controller))
        setDensityCounter (value);

    // A controller matching the left range end never also moves the right end.
    if (slotMatches (rangeLoopLeft, controller))
        setRangeStart (value);
    else if (slotMatches (rangeLoopRight, controller))
        setRangeEnd (value);
}

//==============================================================================
void KWMidiLearnManager::setMappingComponent (std::uint8_t controller)
{
    // Read once, so the slot that is checked, swept and written is the same one even if the
    // selection changes meanwhile.
    const int selected = selectedMapping.load();

    // With no function selected there is nothing to learn for.
    if (selected >= numMidiLearnTargets)
        return;

    // Once the sweep has emptied the selected slot itself, the rest of the controller's stream
    // only sets the slot again.
    const bool removedAny = selected != lastClearedMapping.load() && removeDuplicateMapping (controller);
    // exchange writes the controller and returns the old value, so changed is false when the slot
    // already held it. After the sweep has emptied the slot, the first message always counts as a
    // change.
    const bool changed = mappings[(size_t) selected].exchange (controller) != controller;

    // A moving controller sends a stream of messages. Off the message thread, a message that
    // changes nothing is not announced again: the last announcement already says what the map
    // holds, and a stream must not fill the queue that the whole model shares.
    if (changed || removedAny || KWMessageQueue::isMessageThread())
        listeners.call ([this, controller] (Listener& l) { l.mappingChanged (controller, selectedMapping.load()); });

    // Requested for every message, unchanged ones included; requestStateSave explains how these
    // requests are merged.
    requestStateSave();
}

bool KWMidiLearnManager::removeDuplicateMapping (int controller)
{
    bool removedAny = false;

    // Every slot holding the controller is cleared, the selected one included. lastClearedMapping
    // ends as the highest slot cleared, which equals the selected slot only when no higher slot
    // held the controller.
    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
    {
        const auto m = getMapping (slot);

        if (m != unmapped && m == controller)
        {
            lastClearedMapping = slot;
            removeMapping ((std::uint8_t) slot);
            removedAny = true;
        }
    }

    return removedAny;
}

void KWMidiLearnManager::removeMapping (std::uint8_t slot)
{
    // A slot out of range changes nothing and announces nothing.
    if (slot >= numMidiLearnTargets)
        return;

    // Each removal announces and asks for a save by itself, so a sweep that clears two slots asks
    // twice.
    mappings[slot] = unmapped;
    listeners.call ([slot] (Listener& l) { l.mappingRemoved (slot); });
    requestStateSave();
}

void KWMidiLearnManager::removeAllMappings()
{
    for (int slot = 0; slot < numMidiLearnTargets; ++slot)
    {
        // Every slot is announced as removed, whether it was mapped or not, and a single save is
        // asked for at the end.
        mappings[(size_t) slot] = unmapped;
        listeners.call ([slot] (Listener& l) { l.mappingRemoved ((std::uint8_t) slot); });
    }

    requestStateSave();
}

void KWMidiLearnManager::setSelectedMapping (int slot)
{
    // Clearing lastClearedMapping makes the first learned message for the new slot sweep
    // duplicates again.
    selectedMapping = (std::uint8_t) slot;
    lastClearedMapping = -1;
}

void KWMidiLearnManager::setMidiInputChannel (int channel)
{
    // The channel takes effect at the next processMidi; 0 means every channel.
    midiInputChannel = channel;
    requestStateSave();
}

void KWMidiLearnManager::setMidiLearnActive (bool shouldLearn)
{
    // Entering or leaving learn mode also resets lastClearedMapping, so the first learned message
    // afterwards always sweeps.
    learnActive = shouldLearn;
    lastClearedMapping = -1;
    listeners.call ([this] (Listener& l) { l.midiLearnActiveChanged (learnActive.load()); });
}

//==============================================================================
void KWMidiLearnManager::saveState (juce::ValueTree& tree) const
{
    // One property per target, named after the target and holding its slot's controller number.
    for (const auto& target : midiLearnTargets)
        tree.setProperty (target.name, getMapping (target.index), nullptr);

    tree.setProperty (KWIdentifiers::midiInputChannel, midiInputChannel.load(), nullptr);
}

void KWMidiLearnManager::loadState (const juce::ValueTree& tree)
{
    using KWStateValues::readInt;

    // A controller number is 0..127 (0 and 255 mean unmapped); the channel 0..16, 0 for all.
    for (const auto& target : midiLearnTargets)
        mappings[target.index] = readInt (tree[juce::Identifier (target.name)], 0, 255, 0);

    midiInputChannel = readInt (tree[KWIdentifiers::midiInputChannel], 0, 16, 0);
}

//==============================================================================
// Settings the audio callback reads take effect at once, whatever the thread: they are plain
// values, and the setters post their announcements.

void KWMidiLearnManager::toggleByPass()
{
    auto& volume = *manager->volume;
    // Reads and inverts at once on the calling thread, unlike the toggles in runAction.
    volume.setByPassActive (! volume.byPassActive.load());
}

void KWMidiLearnManager::setByPassAcross (int value)
{
    // Values below 60 turn it on: 59 sets true, 60 sets false.
    manager->volume->setByPassAcross (value < 60);
}

void KWMidiLearnManager::toggleStereoMode()
{
    auto& volume = *manager->volume;
    volume.setStereoMode (! volume.stereoMode.load());
}

void KWMidiLearnManager::setDryWet (int value)
{
    manager->volume->setDryWet (unitValue (value));
}

void KWMidiLearnManager::setSmoother (int value)
{
    manager->volume->setSmoother (unitValue (value));
}

void KWMidiLearnManager::setMotion (int value)
{
    const auto motion = (KWMotion) band (value);
    forBoth ([motion] (KWSequencer& s) { s.setMotion (motion); });
}

void KWMidiLearnManager::setInfinityCounter (int value)
{
    // Maps 0..127 onto 1..64: 0 gives 1, 64 gives 32 (4032 / 127 is 31 in integer division, plus
    // 1), and 127 gives 64.
    const auto count = value * 63 / 127 + 1;
    forBoth ([count] (KWSequencer& s) { s.setInfinityStepperCount (count); });
}

void KWMidiLearnManager::setShuffle (int value)
{
    const auto shuffle = unitValue (value);
    forBoth ([shuffle] (KWSequencer& s) { s.setShuffle (shuffle); });
}

void KWMidiLearnManager::setQuantization (int value)
{
    // Truncation yields 0..11, and 11 is reached only at 127: 126 gives 10.91, which truncates to
    // 10.
    const auto note = (KWNoteLength) (int) (unitValue (value) * 11.0f);
    forBoth ([note] (KWSequencer& s) { s.setQuantization (note); });
}

void KWMidiLearnManager::toggleKeyLock()
{
    const bool active = ! manager->firstSequencer->lockStepsActive.load();
    forBoth ([active] (KWSequencer& s) { s.setLockStepsActive (active); });
}

void KWMidiLearnManager::resetDensities()
{
    forBoth ([] (KWSequencer& s) { s.densityReset(); });
}

void KWMidiLearnManager::setDensityCounter (int value)
{
    // Scaled to the first sequencer's length and rounded down: with length 16, 64 gives 8 and 127
    // gives 16.
    const auto amount = value * manager->firstSequencer->sequencerLength.load() / 127;
    forBoth ([amount] (KWSequencer& s) { s.setDensityCounter (amount); });
}

void KWMidiLearnManager::setRangeStart (int value)
{
    const int end = manager->firstSequencer->rangeEnd.load();
    // Start runs from 0 to end - 1, so it stays below the current end: with end 16, 127 gives 15.
    // jmax holds it at 0 when end is 0 or less.
    const int start = juce::jmax (0, value * (end - 1) / 127);
    forBoth ([start, end] (KWSequencer& s) { s.setRange (start, end); });
}

void KWMidiLearnManager::setRangeEnd (int value)
{
    const int start = manager->firstSequencer->rangeStart.load();
    const int length = manager->firstSequencer->sequencerLength.load();
    // End runs from start + 1 to length - 1. With length 16 and start 4, 0 gives 5 and 64 gives 10
    // (11 × 64 / 127 = 5.54, truncated to 5). 127 gives 16, which jmin caps at 15.
    const int end = juce::jmin (length - 1, start + 1 + (int) ((float) (length - start - 1) * (float) value / 127.0f));
    forBoth ([start, end] (KWSequencer& s) { s.setRange (start, end); });
}

void KWMidiLearnManager::toggleLink()
{
    auto& first = *manager->firstSequencer;
    // The first sequencer is inverted and its new value copied to the second, so both end up equal
    // even if they differed before.
    first.setLinkSequenceActive (! first.linkSequenceActive.load());
    manager->secondSequencer->setLinkSequenceActive (first.linkSequenceActive.load());
}

//==============================================================================
// Work on the pattern, the state tree, the undo history and the overlays runs on the message
// thread. What a toggle inverts is read there, when it runs.

void KWMidiLearnManager::diceBoth()            { onMessageThread (diceAction); }
void KWMidiLearnManager::resetBoth()           { onMessageThread (resetAction); }
void KWMidiLearnManager::toggleFlowMode()      { onMessageThread (flowModeAction); }
void KWMidiLearnManager::setComplexity (int v) { onMessageThread (complexityAction, v); }
void KWMidiLearnManager::toggleInfinity()      { onMessageThread (infinityAction); }
void KWMidiLearnManager::resetKeyLocks()       { onMessageThread (keyLockResetAction); }
void KWMidiLearnManager::randomizeDensities()  { onMessageThread (densityRandomAction); }
void KWMidiLearnManager::moveLeft()            { onMessageThread (moveLeftAction); }
void KWMidiLearnManager::moveRight()           { onMessageThread (moveRightAction); }
void KWMidiLearnManager::toggleDisintegration(){ onMessageThread (disintegrationAction); }
void KWMidiLearnManager::toggleGrow()          { onMessageThread (growAction); }
void KWMidiLearnManager::copyFirstToSecond()   { onMessageThread (copyToSecondAction); }
void KWMidiLearnManager::copySecondToFirst()   { onMessageThread (copyToFirstAction); }
// value carries the quick slot 0..15.
void KWMidiLearnManager::loadQuickPreset (int quickSlot) { onMessageThread (quickPresetAction, quickSlot); }

void KWMidiLearnManager::toggleExtraPanel (KWExtraPanel panel)
{
    // Each panel has its own action number, so the two are counted apart when the ring is full.
    onMessageThread (panel == KWExtraPanel::factoryPresetsPanel ? factoryPanelAction : midiOutPanelAction);
}

// Runs on the message thread, called directly from onMessageThread or later by the hand-over. Each
// toggle reads the first sequencer's state when it runs, so toggles counted while the ring was
// full each flip the state again.
void KWMidiLearnManager::runAction (int action, int value)
{
    switch (action)
    {
        case diceAction:
            // A new undo transaction is begun first, so the changes to both sequencers that follow
            // are kept apart from earlier edits.
            beginUndoTransaction();
            forBoth ([] (KWSequencer& s) { s.dice(); });
            break;

        case resetAction:
            beginUndoTransaction();
            forBoth ([] (KWSequencer& s) { s.resetSequencer(); });
            break;

        case flowModeAction:
        {
            const bool active = ! manager->firstSequencer->flowModeActive.load();
            forBoth ([active] (KWSequencer& s) { s.setFlowModeActive (active); });
            break;
        }

        case complexityAction:
        {
            const auto complexity = (KWComplexity) band (value);
            forBoth ([complexity] (KWSequencer& s) { s.setComplexity (complexity); });
            break;
        }

        case infinityAction:
        {
            const bool active = ! manager->firstSequencer->infinityActive.load();
            forBoth ([active] (KWSequencer& s) { s.setInfinityActive (active); });
            break;
        }

        case keyLockResetAction:
            beginUndoTransaction();
            forBoth ([] (KWSequencer& s) { s.resetLockSteps(); });
            break;

        case densityRandomAction:
            forBoth ([] (KWSequencer& s) { s.randomizeDensity(); });
            break;

        case moveLeftAction:
            forBoth ([] (KWSequencer& s) { s.moveSequenceLeft(); });
            break;

        case moveRightAction:
            forBoth ([] (KWSequencer& s) { s.moveSequenceRight(); });
            break;

        case disintegrationAction:
        {
            // Any mode other than disintegrationOn, grow modes included, switches disintegration
            // on.
            const auto mode = manager->firstSequencer->disintegrationMode.load() == KWDisintegrationMode::disintegrationOn
                                ? KWDisintegrationMode::disintegrationOff
                                : KWDisintegrationMode::disintegrationOn;
            forBoth ([mode] (KWSequencer& s) { s.setDisintegrationActive (mode); });
            break;
        }

        case growAction:
        {
            // Likewise, any mode other than growOn switches grow on.
            const auto mode = manager->firstSequencer->disintegrationMode.load() == KWDisintegrationMode::growOn
                                ? KWDisintegrationMode::growOff
                                : KWDisintegrationMode::growOn;
            forBoth ([mode] (KWSequencer& s) { s.setGrowActive (mode); });
            break;
        }

        case factoryPanelAction:
        case midiOutPanelAction:
        {
            const auto panel = action == factoryPanelAction ? KWExtraPanel::factoryPresetsPanel : KWExtraPanel::midiOutPanel;
            // Choosing the panel already shown closes it; choosing the other panel replaces it.
            manager->setCurrenExtraPanel (manager->currentExtraPanel.load() == panel ? KWExtraPanel::noPanel : panel);
            break;
        }

        case copyToSecondAction:
            // The first sequencer copies itself to the other; the next case does the reverse.
            manager->firstSequencer->copyToOtherSequencer();
            break;

        case copyToFirstAction:
            manager->secondSequencer->copyToOtherSequencer();
            break;

        case quickPresetAction:
            // A slot that holds no preset loads the file's first preset.
            manager->state.loadPreset (manager->state.getPresetIndexForQuickPreset (value));
            break;

        // Action numbers with no case are ignored.
        default:
            break;
    }
}

void KWMidiLearnManager::beginUndoTransaction()
{
    manager->state.beginNewTransaction();
}
