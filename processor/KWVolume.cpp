#include "KWVolume.h"
#include "KWStateValues.h"
#include "KWIdentifiers.h"
#include "KWManager.h"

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
    store (byPassAcross, shouldInvert);
}

void KWVolume::setStereoMode (bool shouldBeStereo)
{
    if (stereoMode.exchange (shouldBeStereo) != shouldBeStereo)
        listeners.call ([this] (Listener& l) { l.stereoModeChanged (stereoMode.load()); });
}

void KWVolume::savePreset (juce::ValueTree& preset) const
{
    preset.setProperty (KWIdentifiers::smoothAtt, (double) smoother.load(), nullptr);
    preset.setProperty (KWIdentifiers::dryWetAtt, (double) dryWet.load(), nullptr);
    preset.setProperty (KWIdentifiers::byPassAtt, byPassActive.load(), nullptr);
    preset.setProperty (KWIdentifiers::splitActiveButtonAtt, stereoMode.load(), nullptr);
}

void KWVolume::loadPreset (const juce::ValueTree& preset)
{
    if (manager == nullptr || manager->processor == nullptr)
        return;

    auto* parameters = manager->valueTreeState;

    for (const auto* key : { &KWIdentifiers::smoothAtt, &KWIdentifiers::dryWetAtt,
                             &KWIdentifiers::byPassAtt, &KWIdentifiers::splitActiveButtonAtt })
    {
        if (parameters->getParameter (*key) == nullptr)
            continue;

        // Limited to the parameter's range; a value that is not a number reads as missing.
        const auto range = parameters->getParameterRange (*key).getRange();
        auto value = parameters->getParameterAsValue (*key);
        value = KWStateValues::readNumber (preset[juce::Identifier (*key)], range.getStart(), range.getEnd(), 0.0);
    }
}

void KWVolume::saveState (juce::ValueTree& tree) const
{
    tree.setProperty (inputMonoKey, inputMono.load(), nullptr);
}

void KWVolume::loadState (const juce::ValueTree& tree)
{
    setInputMono ((bool) tree.getProperty (inputMonoKey, false));
}
