#pragma once

#include "DensitySliderStep.h"
#include "KWIdentifiers.h"
#include "KWListenerList.h"
#include "KWMessageQueue.h"
#include "KWPatternGenerator.h"
#include "KWPatternLock.h"
#include "KWPlayhead.h"
#include "SliderStep.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class KWManager;

/** The model of one sequence: its 64 gate steps and 64 density steps, the settings of the
    sequence, the announcements of their changes, and its part of the saved state and of presets.

    The two sequences are not equal partners: the first (index 0) alone drives the play head's
    note value and loop range, calls KWManager::anyParamterChange and writes the shared setting
    keys; the second stores what it is given and announces only range, length, lock editing,
    density, infinity and disintegration-stepper changes.

    Threads: every setting is an atomic, so the audio callback reads motion, shuffle and the
    steps without a lock, and the plain setters (quantization, range, length, motion, shuffle,
    counters, switches) run on any thread and never wait: step changes land in the steps'
    atomics at once and their components catch up on the message thread; notifications from
    other threads are posted and read the members when they are delivered, except the few that
    carry a copy. The pattern (steps, locks, densities, grow order, random source) is written
    only under the manager's KWPatternLock, whose rule says who may wait for it. Operations that
    write the pattern and the state tree (reset, lock reset, commits, and every generator that
    finds the pattern lock busy) run at once on the model thread (KWMessageQueue::isModelThread)
    and are otherwise handed to the message thread through a KWActionHandOver, so none is lost
    when the message queue is full. loadState and saveState run on the model thread only. */
class KWSequencer : public KWPlayhead::Listener
{
public:
    static constexpr int numSteps = 64;

    KWSequencer (KWManager* manager, int index);
    ~KWSequencer() override;

    /** Marks the steps inside and outside the play head's loop range. */
    void rangeChanged (const juce::Range<double>& range) override;

    //==============================================================================
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void quantizationChanged (KWNoteLength) {}
        virtual void rangeChanged (std::uint8_t /*start*/, std::uint8_t /*end*/) {}
        virtual void sequencerLengthChanged (int) {}
        virtual void motionChanged (KWMotion) {}
        virtual void sequencerReset() {}
        virtual void lockStepsReset() {}
        virtual void lockStepsActiveChanged (bool) {}
        virtual void shuffleChanged (float) {}
        virtual void flowModeActiveChanged (bool) {}
        virtual void complexityChanged (KWComplexity) {}

        /** The infinity section is lit. */
        virtual void infinityActiveChanged (bool) {}
        virtual void infinityStepperCountChanged (int) {}
        virtual void densityCounterChanged (std::uint8_t) {}
        virtual void densityReset() {}
        virtual void disintegrationStepperChanged (int) {}
        virtual void disintegrationActiveChanged (bool) {}

        /** Carries growOn or growOff. */
        virtual void growActiveChanged (KWDisintegrationMode) {}
        virtual void linkSequenceActiveChanged (bool) {}
    };

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    //==============================================================================
    /** First sequence only: sets the note value of a step and re-times the play head. */
    void setQuantization (KWNoteLength value);

    /** Sets the loop range (inclusive), each end limited to the steps 0..63; the first sequence
        hands it to the play head. */
    void setRange (int start, int end);

    /** Shows steps 0 … length − 1 and hides the rest; lengths outside 2 … 64 are ignored. */
    void setSequencerLength (int length);

    void setMotion (KWMotion value);

    /** Clears every unlocked step (off, level 0) and announces a density reset. */
    void resetSequencer();

    /** Unlocks every step and enables every density step. */
    void resetLockSteps();

    void setLockStepsActive (bool value);
    void setShuffle (float value);
    void setFlowModeActive (bool value);
    void setComplexity (KWComplexity value);

    /** Switches the automatic dice on or off; off also ends disintegrate and grow. */
    void setInfinityActive (bool on);

    /** Sets the passes between two automatic dice and restarts the count. */
    void setInfinityStepperCount (int count);

    void setDensityCounter (int amount);

    /** Announces a density reset; the density lanes of an open editor carry it out. */
    void densityReset();

    /** Sets the length of a disintegrate or grow cycle; ignored unless one of them is on. */
    void setDisintegrationStepper (int passes);

    /** Called with disintegrationOn or disintegrationOff. */
    void setDisintegrationActive (KWDisintegrationMode mode);

    /** Called with growOn or growOff. */
    void setGrowActive (KWDisintegrationMode mode);

    void setLinkSequenceActive (bool value);

    //==============================================================================
    /** Writes the steps of this sequence (and, for the first, the shared settings) into tree,
        through the processor's undo manager unless withoutUndo. */
    void saveState (juce::ValueTree& tree, bool withoutUndo);

    /** Reads the steps of this sequence and the first sequence's length and range from tree,
        each value limited to its range (levels 0..1, densities 1..4, steps 0..63); a value
        that is not a finite number reads as a missing one. */
    void loadState (const juce::ValueTree& tree);

    /** Writes this sequence into a new preset element (the first also writes its settings). */
    void savePreset (juce::ValueTree& preset);

    /** Sets the host parameters a preset holds, then loads its steps, length and range. */
    void loadPreset (const juce::ValueTree& preset);

    /** Whether loadPreset would leave this sequence as it is: the steps, length and range are
        those the preset holds, and so are the host parameters it sets. */
    bool holdsPreset (const juce::ValueTree& preset) const;

    //==============================================================================
    /** Called by the audio callback once per block while playing, with the block's last step
        counted forward through the loop range (before the play direction). At the end of a
        pass it runs the automatic change that is on: the dice every n passes, or one pass of
        disintegrate or grow. */
    void setCurrentStep (int step);

    /** Ends a mouse edit of the steps: an undo step holding the new pattern. */
    void commitStepEdit();

    /** Sets the loop range as an undoable edit. */
    void commitRange (int start, int end);

    /** A new random pattern in the loop range; when linked, the second sequence gets the same
        levels. */
    void dice();

    /** New random densities for the sounding steps of the loop range. */
    void randomizeDensity();

    /** Rotate the loop range's levels, locks and densities by one step. */
    void moveSequenceRight();
    void moveSequenceLeft();

    /** Copies all 64 steps (levels, locks, densities) into the other sequence. */
    void copyToOtherSequencer();

    /** One pass of disintegrate or grow; run by setCurrentStep. Saved outside the undo history,
        like the automatic dice. */
    void disintegrate();
    void grow();

    /** How many steps the dice and the grow order select for the current range and complexity. */
    int activeStepCount() const;

    /** The pattern as plain data. Any thread. */
    KWPattern getPattern() const;

    /** Writes into the steps whatever differs between before and after. Any thread: the data
        changes at once, the components follow on the message thread. */
    void applyPattern (const KWPattern& before, const KWPattern& after);

    /** The settings the generators read, as they are now. */
    KWGeneratorSettings getGeneratorSettings() const;

    /** Restarts the disintegrate or grow cycle after the range, stepper, pattern or mode changed. */
    void buildDisintegrationOrder();

    /** Prepares the pattern for disintegrate or grow: with complexity complex the range starts
        full (disintegrate) or empty (grow). */
    void refreshInfinityMode();

    //==============================================================================
    /** The state keys of one step, as written into the state tree and presets. */
    static const juce::Identifier& levelKey (int step, int sequencerIndex);
    static const juce::Identifier& lockKey (int step, int sequencerIndex);
    static const juce::Identifier& densityKey (int step, int sequencerIndex);

    bool isFirst() const noexcept { return index == 0; }

    //==============================================================================
    std::atomic<bool> flowModeActive { true };
    KWManager* const manager;
    std::atomic<std::uint8_t> rangeStart { 0 };
    std::atomic<std::uint8_t> rangeEnd { 31 };
    std::vector<std::unique_ptr<SliderStep>> steps;
    std::vector<std::unique_ptr<DensitySliderStep>> densitySteps;
    std::atomic<KWComplexity> complexity { KWComplexity::normal };
    std::atomic<KWNoteLength> quantization { KWNoteLength::sixteenth };
    std::atomic<int> sequencerLength { 32 };
    std::atomic<KWMotion> motion { KWMotion::forward };
    std::atomic<bool> infinityActive { false };
    std::atomic<int> infinityStepperCount { 1 };
    std::atomic<int> infinityCounter { 1 };
    std::atomic<bool> lockStepsActive { false };
    std::atomic<float> shuffle { 0.0f };
    std::atomic<int> densityCounter { 0 };
    std::atomic<bool> linkSequenceActive { false };
    std::atomic<KWDisintegrationMode> disintegrationMode { KWDisintegrationMode::disintegrationOff };
    std::atomic<int> disintegrationCounter { 4 };
    std::atomic<int> disintegrationStepper { 4 };
    KWGrowOrder disintegrationOrder;   // guarded by the manager's pattern lock
    std::atomic<int> currentStep { 0 };
    juce::Random random;
    const std::uint8_t index;
    KWListenerList<Listener> listeners;

private:
    /** Operations handed to the message thread. */
    enum HandOverAction
    {
        diceAction,
        randomizeDensityAction,
        buildOrderAction,
        refreshInfinityAction,
        disintegrateAction,
        growAction,
        moveRightAction,
        moveLeftAction,
        copyAction,
        commitStepEditAction,
        commitRangeAction,
        resetSequencerAction,
        resetLockStepsAction,
        numHandOverActions
    };

    void runHandedOver (int action, int value);

    std::unique_ptr<KWActionHandOver> handOver;

    /** Runs a generator over this pattern and, when linked is given, the linked one, and
        writes back what changed. The caller holds the pattern lock. */
    template <typename Generate>
    void generateWithLink (KWSequencer* linked, Generate&& generate);

    /** Tells the model hub's listeners that a setting of the first sequence changed. */
    void announceParameterChange();

    /** Who made a change to the pattern: the user (it joins the open undo step) or the
        sequence itself at the end of a pass (it is saved outside the undo history). */
    enum class Origin { user, automatic };

    /** Writes the non-automatable state into the state tree; a user's change goes into the
        open undo step. */
    void saveModelState (Origin origin = Origin::user);

    void dice (Origin origin);
    void randomizeDensity (Origin origin);

    /** The processor's undo manager, or none. */
    juce::UndoManager* getUndoManager() const;

    /** The processor's parameters and state tree, or none. */
    juce::AudioProcessorValueTreeState* getValueTreeState() const;

    /** The counters and grow order as the generators take them; call under lock. */
    KWGeneratorCycle getCycle() const;
    void setCycle (const KWGeneratorCycle&);

    /** The second sequence while this is the first, linked, in stereo mode; otherwise none. */
    KWSequencer* getLinkedSequencer() const;

    /** The second sequence for the first, the first for the second. */
    KWSequencer* getOtherSequencer() const;

    void moveSequence (bool right);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWSequencer)
};
