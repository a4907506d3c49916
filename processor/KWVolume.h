#pragma once

#include "KWListenerList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

class KWManager;

/** The settings that shape the mix rather than the pattern: dry/wet amount, smoothing of the
    gate envelope, the effect switch and its momentary inversion, stereo mode and the input-mono
    flag of the standalone settings page.

    The audio callback reads the values once per block without a lock; they are atomics, so a
    change counts from the next block and no read is torn. The setters exchange the value
    lock-free (a MIDI-learn setter on the audio thread never waits) and announce only a real
    change; every notification reads the value current at delivery.
*/
class KWVolume
{
public:
    explicit KWVolume (KWManager* manager);

    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void smootherChanged (float) {}
        virtual void dryWetChanged (float) {}
        virtual void byPassActiveChanged (bool) {}
        virtual void inputMonoChanged (bool) {}
        virtual void stereoModeChanged (bool) {}
    };

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void setInputMono (bool shouldBeMono);
    void setDryWet (float newDryWet);

    /** Also tells the manager that the user changed a setting, before the smoother listeners. */
    void setSmoother (float newSmoother);

    /** The effect switch: true means the gate works. */
    void setByPassActive (bool shouldBeActive);

    /** Inverts the effect switch while held; announces nothing. */
    void setByPassAcross (bool shouldInvert);

    void setStereoMode (bool shouldBeStereo);

    /** True when the gate is applied: the effect switch, inverted while "across" is held. */
    bool isEffectApplied() const noexcept { return byPassActive.load() != byPassAcross.load(); }

    /** Writes the four preset keys into a preset element, without undo. */
    void savePreset (juce::ValueTree& preset) const;

    /** Sets the four host parameters a preset holds ("smoothAtt", "dryWetAtt", "byPassAtt",
        "SplitActiveButtonAtt", in that order; a missing key reads as 0) through the parameters'
        values, so the change is undoable. The members follow the parameters, not the preset. */
    void loadPreset (const juce::ValueTree& preset);

    /** Whether the mix parameters have what loadPreset would give them. */
    bool holdsPreset (const juce::ValueTree& preset) const;

    /** Writes "inputMono" into the tree, without undo. */
    void saveState (juce::ValueTree& tree) const;

    /** Reads "inputMono" from the tree (false when absent). */
    void loadState (const juce::ValueTree& tree);

    //==============================================================================
    KWManager* const manager;
    std::atomic<bool> inputMono { false };
    std::atomic<float> dryWet { 1.0f };
    std::atomic<float> smoother { 0.5f };
    std::atomic<bool> byPassActive { true };
    std::atomic<bool> byPassAcross { false };
    std::atomic<bool> stereoMode { true };
    KWListenerList<Listener> listeners;

private:
    JUCE_DECLARE_NON_COPYABLE (KWVolume)
};
