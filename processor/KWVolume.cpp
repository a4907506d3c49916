/*
 * Keeps the mix settings as atomics that the setters change lock-free and announce through a
 * listener list tied to the manager's message queue. Presets do not touch the members on load:
 * loadPreset and holdsPreset work on the host parameters through KWPresetParameters, in the order
 * of presetParameterKeys, while savePreset writes the members. The input-mono flag is kept out of
 * presets and travels in the state tree through saveState and loadState.
 */
#include "KWVolume.h"
#include "KWIdentifiers.h"
#include "KWManager.h"
#include "KWPresetParameters.h"

namespace
{
const juce::Identifier inputMonoKey ("inputMono");

// Stores value unless it is already there; true when it changed. Lock-free: of two setters
// racing with the same value only one sees a change, and a MIDI-learn action on the audio
// thread never waits; the listeners run after the store.
template <typename T>
bool store (std::atomic<T>& member, T value)
{
    return member.exchange (value) != value;
}
} // namespace

// The owner must not be null, because its message queue is taken here before anything checks it.
KWVolume::KWVolume (KWManager* owner)
    : manager (owner),
      listeners (&owner->messageQueue)
{
}

void KWVolume::setInputMono (bool shouldBeMono)
{
    if (store (inputMono, shouldBeMono))
        listeners.call ([this] (Listener& l) { l.inputMonoChanged (inputMono.load()); });
}

void KWVolume::setDryWet (float newDryWet)
{
    if (store (dryWet, newDryWet))
        listeners.call ([this] (Listener& l) { l.dryWetChanged (dryWet.load()); });
}

void KWVolume::setSmoother (float newSmoother)
{
    if (store (smoother, newSmoother))
    {
        manager->anyParamterChange();
        listeners.call ([this] (Listener& l) { l.smootherChanged (smoother.load()); });
    }
}

void KWVolume::setByPassActive (bool shouldBeActive)
{
    if (store (byPassActive, shouldBeActive))
        listeners.call ([this] (Listener& l) { l.byPassActiveChanged (byPassActive.load()); });
}

void KWVolume::setByPassAcross (bool shouldInvert)
{
    // The change goes neither to the listeners nor to the manager. isEffectApplied reads it
    // directly, so with byPassActive true and across true the gate is not applied.
    store (byPassAcross, shouldInvert);
}

void KWVolume::setStereoMode (bool shouldBeStereo)
{
    if (stereoMode.exchange (shouldBeStereo) != shouldBeStereo)
        listeners.call ([this] (Listener& l) { l.stereoModeChanged (stereoMode.load()); });
}

void KWVolume::savePreset (juce::ValueTree& preset) const
{
    // Floats go in as doubles and flags as bools. stereoMode is stored under the split-button key.
    preset.setProperty (KWIdentifiers::smoothAtt, (double) smoother.load(), nullptr);
    preset.setProperty (KWIdentifiers::dryWetAtt, (double) dryWet.load(), nullptr);
    preset.setProperty (KWIdentifiers::byPassAtt, byPassActive.load(), nullptr);
    preset.setProperty (KWIdentifiers::splitActiveButtonAtt, stereoMode.load(), nullptr);
}

namespace
{
/** The mix settings a preset holds, each a host parameter. */
const juce::String* const presetParameterKeys[] = { &KWIdentifiers::smoothAtt, &KWIdentifiers::dryWetAtt,
                                                    &KWIdentifiers::byPassAtt, &KWIdentifiers::splitActiveButtonAtt };
} // namespace

void KWVolume::loadPreset (const juce::ValueTree& preset)
{
    // Without a manager or processor the preset is ignored and no parameter moves.
    if (manager == nullptr || manager->processor == nullptr)
        return;

    for (const auto* key : presetParameterKeys)
        KWPresetParameters::load (*manager->valueTreeState, preset, *key);
}

bool KWVolume::holdsPreset (const juce::ValueTree& preset) const
{
    // With nothing to compare against, the preset counts as held.
    if (manager == nullptr || manager->processor == nullptr)
        return true;

    for (const auto* key : presetParameterKeys)
        if (! KWPresetParameters::holds (*manager->valueTreeState, preset, *key))
            return false;

    return true;
}

void KWVolume::saveState (juce::ValueTree& tree) const
{
    tree.setProperty (inputMonoKey, inputMono.load(), nullptr);
}

void KWVolume::loadState (const juce::ValueTree& tree)
{
    // Going through the setter, the listeners hear of it only when the stored flag differs from
    // the current one.
    setInputMono ((bool) tree.getProperty (inputMonoKey, false));
}
