/*
 * Holds one of two 64-step sequences (per step a level, lock, on flag, split and density) plus its
 * settings in atomics, and moves them between the sequence and a state or preset tree under
 * per-step keys. Pattern operations copy the steps into a KWPattern, let KWPatternGenerator
 * transform the copy, then write back only what differs. A call that cannot get the shared pattern
 * lock, or that must run on the model thread, posts itself to the hand-over, which later replays
 * it through runHandedOver. The audio thread calls setCurrentStep every block; reaching the range
 * end may trigger a dice, disintegrate or grow. Only the first sequence (index 0) announces
 * changes to the manager.
 */
#include "KWSequencer.h"
#include "KWManager.h"
#include "KWPresetParameters.h"
#include "KWStateValues.h"

namespace
{
    // The three property identifiers of one step of one sequence.
    struct StepKeys
    {
        juce::Identifier level, lock, density;
    };

    // The 2 × 64 step keys, built once: "SequencerSlidersTag12Index1" and its siblings.
    const StepKeys& stepKeys (int step, int sequencerIndex)
    {
        // A function-local static, so the 128 entries are built once on first use; the language
        // makes that first initialisation happen on one thread only. All of sequence 0's steps
        // come first, then all of sequence 1's.
        static const auto table = []
        {
            std::vector<StepKeys> keys;
            keys.reserve (2 * KWSequencer::numSteps);

            for (int q = 0; q < 2; ++q)
                for (int s = 0; s < KWSequencer::numSteps; ++s)
                {
                    // Step number, then sequence index: step 12 of sequence 1 gives "12Index1".
                    const auto suffix = juce::String (s) + "Index" + juce::String (q);
                    keys.push_back ({ juce::Identifier ("SequencerSlidersTag" + suffix),
                                      juce::Identifier ("SequencerLockSlidersTag" + suffix),
                                      juce::Identifier ("SequencerDensityTag" + suffix) });
                }

            return keys;
        }();

        // The table has entries only for steps 0..numSteps-1 of sequence 0 or 1. Example: step 12,
        // sequence 1 reads entry 64 + 12 = 76.
        jassert (juce::isPositiveAndBelow (step, KWSequencer::numSteps) && (sequencerIndex == 0 || sequencerIndex == 1));
        return table[(size_t) ((sequencerIndex != 0 ? KWSequencer::numSteps : 0) + step)];
    }

    /** The pattern lock of both sequences: see KWPatternLock for the rule. */
    using PatternLock = KWPatternLock::Scoped;

    // True only in the two modes where disintegration or growth is under way; the stepper setters
    // use it to decide whether a change applies.
    bool isRunning (KWDisintegrationMode mode)
    {
        return mode == KWDisintegrationMode::disintegrationOn || mode == KWDisintegrationMode::growOn;
    }

    /** One step as a state or preset holds it, each value limited to its range. */
    struct StoredStep
    {
        float level;
        bool locked;
        int density;
    };

    // Level is read within 0..1 (0 when missing), density within 1..4 (1 when missing), and lock
    // as the var's truth value.
    StoredStep readStep (const juce::ValueTree& tree, int step, int sequencerIndex)
    {
        const auto& keys = stepKeys (step, sequencerIndex);
        return { (float) KWStateValues::readNumber (tree[keys.level], 0.0, 1.0, 0.0),
                 (bool) tree[keys.lock],
                 KWStateValues::readInt (tree[keys.density], 1, 4, 1) };
    }

    /** The sequence length a state or preset holds: outside 2..64 (or missing) it holds none. */
    int readLength (const juce::ValueTree& tree)
    {
        // The upper limit is 65, not 64, so an out-of-range value stays apart from a real 64.
        // Example: 100 reads as 65 and becomes 0; a stored 1 also becomes 0.
        const auto length = KWStateValues::readInt (tree[juce::Identifier (KWIdentifiers::sequencerStepsCounterAtt)],
                                                    0, KWSequencer::numSteps + 1, 0);
        return length >= 2 && length <= KWSequencer::numSteps ? length : 0;
    }

    /** The loop range a state or preset holds, limited to the steps there are. */
    std::pair<int, int> readRange (const juce::ValueTree& tree)
    {
        // Start and end are each limited to 0..63 and read 0 when missing. Nothing here makes end
        // at least start.
        return { KWStateValues::readInt (tree[KWIdentifiers::loopStartTag], 0, KWSequencer::numSteps - 1, 0),
                 KWStateValues::readInt (tree[KWIdentifiers::loopEndTag], 0, KWSequencer::numSteps - 1, 0) };
    }

    /** The settings a preset sets through the host parameters, with what each parameter counts
        from beyond the stored value. */
    const std::pair<const juce::String*, int> presetParameters[] = {
        { &KWIdentifiers::qunatizationAtt, 1 }, // the parameter counts the note values from 1
        { &KWIdentifiers::sequencerStepsCounterAtt, 0 },
        { &KWIdentifiers::motionAtt, 0 },
        { &KWIdentifiers::infinityButtonAtt, 0 },
        { &KWIdentifiers::keyLockAtt, 0 },
        { &KWIdentifiers::shuffleAtt, 0 },
        { &KWIdentifiers::densityCounterAtt, 0 },
        { &KWIdentifiers::linkSequenceActiveAtt, 0 },
        { &KWIdentifiers::flowModeAtt, 0 },
    };
}

// These hand out references into the static table, so the references stay valid for the life of
// the program.
const juce::Identifier& KWSequencer::levelKey (int step, int q)   { return stepKeys (step, q).level; }
const juce::Identifier& KWSequencer::lockKey (int step, int q)    { return stepKeys (step, q).lock; }
const juce::Identifier& KWSequencer::densityKey (int step, int q) { return stepKeys (step, q).density; }

//==============================================================================
KWSequencer::KWSequencer (KWManager* managerToUse, int sequencerIndex)
    : manager (managerToUse),
      index ((std::uint8_t) sequencerIndex),
      listeners (&managerToUse->messageQueue)
{
    // Each sequence has its own seeded generator, so two sequences do not repeat each other's
    // draws.
    random.setSeedRandomly();

    steps.reserve (numSteps);
    densitySteps.reserve (numSteps);

    // Every step owns a slider step and a density step. Both are tied to the manager's message
    // queue, so their notifications go through it.
    for (int i = 0; i < numSteps; ++i)
    {
        steps.push_back (std::make_unique<SliderStep>());
        steps.back()->useMessageQueue (&manager->messageQueue);
        densitySteps.push_back (std::make_unique<DensitySliderStep>());
        densitySteps.back()->useMessageQueue (&manager->messageQueue);
    }

    // The playhead now calls rangeChanged, which marks each step in or out of the loop range.
    manager->playhead->addListener (this);

    // Each delivered action comes back through runHandedOver. The bit mask passes four of the
    // actions to KWActionHandOver for its own handling.
    handOver = std::make_unique<KWActionHandOver> (manager->messageQueue, numHandOverActions,
        (1u << buildOrderAction) | (1u << refreshInfinityAction) | (1u << commitStepEditAction) | (1u << commitRangeAction),
        [this] (int action, int value) { runHandedOver (action, value); });
}

KWSequencer::~KWSequencer()
{
    // Operations handed to the message thread must not arrive after this sequence is gone.
    handOver.reset();
    // Drops anything still queued for this object, so no callback reaches a destroyed sequence.
    manager->messageQueue.cancel (this);

    for (auto& step : steps)
        step.reset();

    for (auto& step : densitySteps)
        step.reset();

    manager->playhead->removeListener (this);
}

//==============================================================================
void KWSequencer::runHandedOver (int action, int value)
{
    // value carries an Origin for dice and randomizeDensity, and a packed range for commitRange.
    // The other actions ignore it.
    switch (action)
    {
        case diceAction:             dice ((Origin) value); break;
        case randomizeDensityAction: randomizeDensity ((Origin) value); break;
        case buildOrderAction:       buildDisintegrationOrder(); break;
        case refreshInfinityAction:  refreshInfinityMode(); break;
        case disintegrateAction:     disintegrate(); break;
        case growAction:             grow(); break;
        case moveRightAction:        moveSequence (true); break;
        case moveLeftAction:         moveSequence (false); break;
        case copyAction:             copyToOtherSequencer(); break;
        case commitStepEditAction:   commitStepEdit(); break;
        // Unpacks what commitRange packed. Example: start 3, end 10 was sent as (3 << 8) | 10 =
        // 778; 778 >> 8 = 3 and 778 & 0xff = 10.
        case commitRangeAction:      commitRange (value >> 8, value & 0xff); break;
        case resetSequencerAction:   resetSequencer(); break;
        case resetLockStepsAction:   resetLockSteps(); break;
        default: break;
    }
}

void KWSequencer::announceParameterChange()
{
    if (isFirst())
        manager->anyParamterChange();
}

// Automatic changes, such as per-pass disintegration, go to saveAutomaticChange. Every other
// origin goes to saveState.
void KWSequencer::saveModelState (Origin origin)
{
    if (origin == Origin::automatic)
        manager->state.saveAutomaticChange();
    else
        manager->state.saveState();
}

juce::UndoManager* KWSequencer::getUndoManager() const
{
    return manager->undoManager;
}

juce::AudioProcessorValueTreeState* KWSequencer::getValueTreeState() const
{
    return manager->valueTreeState;
}

//==============================================================================
void KWSequencer::setQuantization (KWNoteLength value)
{
    // Quantization belongs to the first sequence. It feeds the shared playhead, so a call on the
    // second does nothing.
    if (! isFirst())
        return;

    quantization = value;
    manager->anyParamterChange();
    manager->playhead->setQuantization (value);
    listeners.call ([this] (Listener& l) { l.quantizationChanged (quantization.load()); });
}

void KWSequencer::setRange (int start, int end)
{
    // Limited to the steps there are, so that the play head loops over exactly the steps the
    // sequence holds (a stored 8-bit range would wrap, a play head range would not).
    start = juce::jlimit (0, numSteps - 1, start);
    // The stored fields are 8-bit, so clamping first keeps a value such as 300 from wrapping into
    // a different step.
    end = juce::jlimit (0, numSteps - 1, end);

    rangeStart = (std::uint8_t) start;
    rangeEnd = (std::uint8_t) end;
    // The disintegration order depends on the range carried in the generator settings, so it is
    // rebuilt on every range change.
    buildDisintegrationOrder();

    if (isFirst())
    {
        manager->anyParamterChange();
        // The playhead range ends at max(start, end). Example: start 10, end 4 gives the playhead
        // 10..10, while the stored end and listeners still see 4.
        manager->playhead->setRange ({ (double) start, (double) juce::jmax (start, end) });
    }

    listeners.call ([this] (Listener& l) { l.rangeChanged (rangeStart.load(), rangeEnd.load()); });
}

void KWSequencer::setSequencerLength (int length)
{
    // Unchanged lengths and lengths outside 2..64 are ignored. That is how loadState's 0 for a
    // missing length leaves the current one in place.
    if (length == sequencerLength.load() || length < 2 || length > numSteps)
        return;

    sequencerLength = length;

    // Steps past the length are only hidden; their values are kept and reappear if the length
    // grows.
    for (int i = 0; i < numSteps; ++i)
        steps[(size_t) i]->setStepVisible (i < length);

    announceParameterChange();
    listeners.call ([this] (Listener& l) { l.sequencerLengthChanged (sequencerLength.load()); });
}

void KWSequencer::setMotion (KWMotion value)
{
    // exchange makes only a real change notify. Both sequences store the motion, but only the
    // first tells listeners.
    if (motion.exchange (value) == value)
        return;

    if (isFirst())
    {
        manager->anyParamterChange();
        listeners.call ([this] (Listener& l) { l.motionChanged (motion.load()); });
    }
}

void KWSequencer::resetSequencer()
{
    // Writes the pattern and saves: the model thread's work.
    if (! KWMessageQueue::isModelThread())
    {
        handOver->post (resetSequencerAction);
        return;
    }

    // Tells listeners to reset densities before the levels are cleared.
    densityReset();

    {
        const PatternLock patternLock (manager->patternLock);

        // Locked steps keep their level and on flag. Every other step is switched off and set to
        // 0.
        for (auto& step : steps)
        {
            if (step->locked.load())
                continue;

            step->on = false;
            step->setValue (0.0f);
        }
    }

    // Called after the scoped lock above is released. It takes the pattern lock again, or posts
    // itself if it cannot.
    buildDisintegrationOrder();

    if (isFirst())
    {
        manager->anyParamterChange();
        listeners.call ([] (Listener& l) { l.sequencerReset(); });
    }

    saveModelState();
}

void KWSequencer::resetLockSteps()
{
    if (! KWMessageQueue::isModelThread())
    {
        handOver->post (resetLockStepsAction);
        return;
    }

    // Unlocks every step and re-enables any density step that had been disabled, all under the
    // pattern lock.
    announceParameterChange();

    {
        const PatternLock patternLock (manager->patternLock);

        for (auto& step : steps)
            step->setLocked (false);

        for (auto& step : densitySteps)
            if (step->disabled.load())
                step->setDisabled (false);
    }

    saveModelState();
    listeners.call ([] (Listener& l) { l.lockStepsReset(); });
}

void KWSequencer::setLockStepsActive (bool value)
{
    // Only a real change notifies. This flag is neither announced nor saved here.
    if (lockStepsActive.exchange (value) == value)
        return;

    listeners.call ([this] (Listener& l) { l.lockStepsActiveChanged (lockStepsActive.load()); });
}

void KWSequencer::setShuffle (float value)
{
    // Announces before storing, and returns early on an equal value, so a repeat write of the same
    // shuffle is silent.
    if (shuffle.load() == value)
        return;

    announceParameterChange();
    shuffle = value;

    if (isFirst())
        listeners.call ([this] (Listener& l) { l.shuffleChanged (shuffle.load()); });
}

void KWSequencer::setFlowModeActive (bool value)
{
    // Flow mode is part of the generator settings, so the cycle order and cycle preparation are
    // redone. The state is saved even when the value did not change.
    flowModeActive = value;
    refreshInfinityMode();

    if (isFirst())
    {
        manager->anyParamterChange();
        listeners.call ([this] (Listener& l) { l.flowModeActiveChanged (flowModeActive.load()); });
    }

    saveModelState();
}

void KWSequencer::setComplexity (KWComplexity value)
{
    complexity = value;
    refreshInfinityMode();

    if (isFirst())
    {
        manager->anyParamterChange();
        listeners.call ([this] (Listener& l) { l.complexityChanged (complexity.load()); });
    }

    saveModelState();
}

void KWSequencer::setInfinityActive (bool on)
{
    // Switching on restarts the pass count at 0. Switching off tells listeners that growth and
    // disintegration are off and sets the mode to growOff.
    infinityActive = on;

    if (on)
    {
        infinityCounter = 0;
    }
    else
    {
        listeners.call ([] (Listener& l) { l.growActiveChanged (KWDisintegrationMode::growOff); });
        listeners.call ([] (Listener& l) { l.disintegrationActiveChanged (false); });
        disintegrationMode = KWDisintegrationMode::growOff;
    }

    listeners.call ([this] (Listener& l) { l.infinityActiveChanged (infinityActive.load()); });
    announceParameterChange();
    saveModelState();
}

void KWSequencer::setInfinityStepperCount (int count)
{
    // Returns early only when the count is unchanged and a mode is running. Otherwise the counter
    // restarts even for an unchanged count: with everything stopped, setting the same count still
    // zeroes infinityCounter.
    if (count == infinityStepperCount.load() && isRunning (disintegrationMode.load()))
        return;

    announceParameterChange();
    infinityStepperCount = count;
    infinityCounter = 0;
    listeners.call ([this] (Listener& l) { l.infinityStepperCountChanged (infinityStepperCount.load()); });
}

void KWSequencer::setDensityCounter (int amount)
{
    // Only a real change is announced and sent to listeners.
    if (densityCounter.load() == amount)
        return;

    announceParameterChange();
    densityCounter = amount;
    listeners.call ([this] (Listener& l) { l.densityCounterChanged ((std::uint8_t) densityCounter.load()); });
}

void KWSequencer::densityReset()
{
    announceParameterChange();
    listeners.call ([] (Listener& l) { l.densityReset(); });
}

void KWSequencer::setDisintegrationStepper (int passes)
{
    // Only while disintegration or growth runs. A change made while stopped is dropped, not stored
    // for later.
    if (passes == disintegrationStepper.load() || ! isRunning (disintegrationMode.load()))
        return;

    disintegrationStepper = passes;
    buildDisintegrationOrder();
    listeners.call ([this] (Listener& l) { l.disintegrationStepperChanged (disintegrationStepper.load()); });
}

void KWSequencer::setDisintegrationActive (KWDisintegrationMode mode)
{
    disintegrationMode = mode;
    // Listeners hear infinityActiveChanged with the same flag. refreshInfinityMode below reads the
    // settings before infinityActive is cleared, so it still sees the old value.
    const bool on = mode == KWDisintegrationMode::disintegrationOn;

    if (isFirst())
    {
        manager->anyParamterChange();
        listeners.call ([on] (Listener& l) { l.infinityActiveChanged (on); });
        listeners.call ([on] (Listener& l) { l.disintegrationActiveChanged (on); });
    }

    if (on)
    {
        refreshInfinityMode();
        infinityActive = false;
    }
}

void KWSequencer::setGrowActive (KWDisintegrationMode mode)
{
    disintegrationMode = mode;
    // Mirrors setDisintegrationActive, but for growOn. Listeners get growOn or growOff, and
    // infinityActive is cleared after the refresh.
    const bool on = mode == KWDisintegrationMode::growOn;

    if (isFirst())
    {
        manager->anyParamterChange();
        listeners.call ([on] (Listener& l) { l.infinityActiveChanged (on); });
        listeners.call ([on] (Listener& l)
        {
            l.growActiveChanged (on ? KWDisintegrationMode::growOn : KWDisintegrationMode::growOff);
        });
    }

    if (on)
    {
        refreshInfinityMode();
        infinityActive = false;
    }
}

void KWSequencer::setLinkSequenceActive (bool value)
{
    if (linkSequenceActive.exchange (value) == value)
        return;

    if (isFirst())
        listeners.call ([this] (Listener& l) { l.linkSequenceActiveChanged (linkSequenceActive.load()); });
}

//==============================================================================
void KWSequencer::rangeChanged (const juce::Range<double>& range)
{
    // The range is inclusive at both ends. Example: 4..7 marks steps 4, 5, 6 and 7 as in range for
    // both the slider and the density steps.
    for (int i = 0; i < numSteps; ++i)
    {
        const bool in = range.getStart() <= (double) i && (double) i <= range.getEnd();
        steps[(size_t) i]->setInRange (in);
        densitySteps[(size_t) i]->setInRange (in);
    }
}

//==============================================================================
KWGeneratorSettings KWSequencer::getGeneratorSettings() const
{
    // Each field is a separate atomic load, giving a value copy the generator can use without
    // touching the atomics.
    KWGeneratorSettings s;
    s.rangeStart = rangeStart.load();
    s.rangeEnd = rangeEnd.load();
    s.complexity = complexity.load();
    s.flowModeActive = flowModeActive.load();
    s.infinityActive = infinityActive.load();
    s.infinityStepperCount = infinityStepperCount.load();
    s.densityCounter = densityCounter.load();
    s.disintegrationMode = disintegrationMode.load();
    s.disintegrationStepper = disintegrationStepper.load();
    return s;
}

KWPattern KWSequencer::getPattern() const
{
    // Copies all 64 steps into a value; the pattern operations take it under the pattern lock.
    KWPattern p;

    for (size_t i = 0; i < (size_t) numSteps; ++i)
    {
        const auto& step = *steps[i];
        p.levels[i] = step.value.load();
        p.splits[i] = step.split.load();
        p.locked[i] = step.locked.load();
        p.on[i] = step.on.load();
        p.densities[i] = densitySteps[i]->getDensity();
        p.densityDisabled[i] = densitySteps[i]->disabled.load();
    }

    return p;
}

void KWSequencer::applyPattern (const KWPattern& before, const KWPattern& after)
{
    // Writes only the fields that differ between before and after, so steps the generator left
    // alone get no setter calls.
    for (size_t i = 0; i < (size_t) numSteps; ++i)
    {
        auto& step = *steps[i];
        auto& densityStep = *densitySteps[i];

        if (after.levels[i] != before.levels[i])
            step.setValue (after.levels[i]);

        if (after.locked[i] != before.locked[i])
            step.setLocked (after.locked[i]);

        if (after.on[i] != before.on[i])
            step.on = after.on[i];

        // Splits count from 0 and step densities from 1. Example: split 2 becomes setDensity (3).
        if (after.splits[i] != before.splits[i])
            step.setDensity (after.splits[i] + 1);

        if (after.densities[i] != before.densities[i])
            densityStep.setDensity (after.densities[i]);

        if (after.densityDisabled[i] != before.densityDisabled[i])
            densityStep.setDisabled (after.densityDisabled[i]);
    }
}

KWGeneratorCycle KWSequencer::getCycle() const
{
    // The copy includes the disintegration order vector, so the generator can work on it outside
    // the sequence.
    KWGeneratorCycle cycle;
    cycle.currentStep = currentStep.load();
    cycle.infinityCounter = infinityCounter.load();
    cycle.disintegrationCounter = disintegrationCounter.load();
    cycle.disintegrationOrder = disintegrationOrder;
    return cycle;
}

void KWSequencer::setCycle (const KWGeneratorCycle& cycle)
{
    // Only the disintegration counter and order are written back. currentStep stays the audio
    // thread's, and infinityCounter changes only in setCurrentStep and the setters that reset it.
    disintegrationCounter = cycle.disintegrationCounter;
    disintegrationOrder = cycle.disintegrationOrder;
}

KWSequencer* KWSequencer::getLinkedSequencer() const
{
    // Linking applies only from the first sequence, with linking on and the mix in stereo mode. In
    // every other case generation touches one sequence only.
    if (isFirst() && linkSequenceActive.load() && manager->volume->stereoMode.load())
        return manager->secondSequencer;

    return nullptr;
}

KWSequencer* KWSequencer::getOtherSequencer() const
{
    return isFirst() ? manager->secondSequencer : manager->firstSequencer;
}

int KWSequencer::activeStepCount() const
{
    // Derived from the range length, complexity and flow mode in the current settings.
    const auto settings = getGeneratorSettings();
    return KWPatternGenerator::activeStepCount (KWPatternGenerator::rangeLength (settings),
                                                settings.complexity, settings.flowModeActive);
}

//==============================================================================
void KWSequencer::setCurrentStep (int step)
{
    // Every block calls this; only the block that ends a pass does more than two comparisons.
    // The audio thread is the only writer, so a plain load and store do what an exchange would.
    const auto previous = currentStep.load (std::memory_order_relaxed);

    if (step == previous)
        return;

    currentStep.store (step, std::memory_order_release);

    // Only arriving on the range end step counts as the end of a pass.
    if (step != (int) rangeEnd.load())
        return;

    KWGeneratorCycle counts;
    // The generator is told the step the play head came from, not the one it reached.
    counts.currentStep = previous;
    counts.infinityCounter = infinityCounter.load();
    counts.disintegrationCounter = disintegrationCounter.load();
    const auto countBefore = counts.infinityCounter;

    const auto action = KWPatternGenerator::endOfBlock (step, counts, getGeneratorSettings());

    // Switching infinity on or changing its count meanwhile restarts the count; that wins over
    // this pass.
    if (counts.infinityCounter != countBefore)
    {
        auto expected = countBefore;

        // Fails if a setter reset the counter after it was loaded; the pass action is then
        // dropped. Example: countBefore 3, generator makes 4, setInfinityStepperCount sets 0
        // meanwhile; the exchange sees 0 and returns without dicing.
        if (! infinityCounter.compare_exchange_strong (expected, counts.infinityCounter))
            return;
    }

    // These run on the audio thread. Each one tries the pattern lock and posts itself to the
    // hand-over when the lock is taken.
    switch (action)
    {
        case KWPatternGenerator::PassAction::dice:          dice (Origin::automatic); break;
        case KWPatternGenerator::PassAction::disintegrate:  disintegrate(); break;
        case KWPatternGenerator::PassAction::grow:          grow(); break;
        case KWPatternGenerator::PassAction::none:          break;
    }
}

void KWSequencer::commitStepEdit()
{
    // An undo step belongs to the message thread; from anywhere else the commit follows there.
    if (! KWMessageQueue::isModelThread())
    {
        handOver->post (commitStepEditAction);
        return;
    }

    announceParameterChange();

    // Opens a new transaction, so this edit becomes its own undo step.
    if (auto* undoManager = getUndoManager())
        undoManager->beginNewTransaction();

    {
        const PatternLock patternLock (manager->patternLock);
        const auto before = getPattern();
        auto after = before;
        // Brings the density-disabled flags in line with the rest of the pattern, then writes only
        // the flags that changed.
        KWPatternGenerator::syncDensityDisabled (after);
        applyPattern (before, after);
    }

    buildDisintegrationOrder();
    saveModelState();
}

void KWSequencer::commitRange (int start, int end)
{
    if (! KWMessageQueue::isModelThread())
    {
        // Start and end are packed into one int for the hand-over. Steps 0..63 fit in eight bits
        // each.
        handOver->post (commitRangeAction, ((start & 0xff) << 8) | (end & 0xff));
        return;
    }

    if (auto* undoManager = getUndoManager())
        undoManager->beginNewTransaction();

    setRange (start, end);
    announceParameterChange();
    saveModelState();
}

template <typename Generate>
void KWSequencer::generateWithLink (KWSequencer* linked, Generate&& generate)
{
    // The linked sequence (if any) is generated in the same call, so that one random draw
    // shapes both patterns.
    const auto before = getPattern();
    // Both snapshots are taken under the caller's pattern lock, which covers both sequences. The
    // linked sequence is written before this one.
    auto after = before;

    if (linked != nullptr)
    {
        const auto linkedBefore = linked->getPattern();
        auto linkedAfter = linkedBefore;
        generate (after, &linkedAfter);
        linked->applyPattern (linkedBefore, linkedAfter);
    }
    else
    {
        generate (after, nullptr);
    }

    applyPattern (before, after);
}

void KWSequencer::dice()
{
    dice (Origin::user);
}

void KWSequencer::dice (Origin origin)
{
    {
        // The linked sequence is looked up before the lock is taken.
        auto* linked = getLinkedSequencer();
        const PatternLock patternLock (manager->patternLock);

        if (! patternLock.isHeld())
        {
            // The origin travels with the post, so a deferred automatic dice is still saved as
            // automatic.
            handOver->post (diceAction, (int) origin);
            return;
        }

        const auto settings = getGeneratorSettings();

        generateWithLink (linked, [&] (KWPattern& pattern, KWPattern* linkedPattern)
        {
            KWPatternGenerator::diceLevels (pattern, linkedPattern, settings, random);
        });

        auto cycle = getCycle();
        // The order is rebuilt from the same settings snapshot, right after the new levels.
        KWPatternGenerator::buildDisintegrationOrder (cycle, settings, random);
        setCycle (cycle);
    }

    // Announcements come after the pattern lock is released: nothing is taken under it.
    announceParameterChange();
    // Dice does not save on its own. randomizeDensity saves with the same origin, or posts itself
    // if the lock is taken by then.
    randomizeDensity (origin);
}

void KWSequencer::randomizeDensity()
{
    randomizeDensity (Origin::user);
}

void KWSequencer::randomizeDensity (Origin origin)
{
    {
        auto* linked = getLinkedSequencer();
        const PatternLock patternLock (manager->patternLock);

        if (! patternLock.isHeld())
        {
            handOver->post (randomizeDensityAction, (int) origin);
            return;
        }

        const auto settings = getGeneratorSettings();

        generateWithLink (linked, [&] (KWPattern& pattern, KWPattern* linkedPattern)
        {
            KWPatternGenerator::randomizeDensity (pattern, linkedPattern, settings, random);
        });
    }

    announceParameterChange();
    saveModelState (origin);
}

void KWSequencer::buildDisintegrationOrder()
{
    const PatternLock patternLock (manager->patternLock);

    if (! patternLock.isHeld())
    {
        handOver->post (buildOrderAction);
        return;
    }

    auto cycle = getCycle();
    // Only the cycle changes here; the pattern itself is not touched.
    KWPatternGenerator::buildDisintegrationOrder (cycle, getGeneratorSettings(), random);
    setCycle (cycle);
}

void KWSequencer::refreshInfinityMode()
{
    bool prepared = false;

    {
        const PatternLock patternLock (manager->patternLock);

        if (! patternLock.isHeld())
        {
            handOver->post (refreshInfinityAction);
            return;
        }

        const auto settings = getGeneratorSettings();
        auto cycle = getCycle();
        KWPatternGenerator::buildDisintegrationOrder (cycle, settings, random);
        setCycle (cycle);

        const auto before = getPattern();
        auto after = before;
        // prepareForCycle reports whether it changed the pattern. Only then does commitStepEdit
        // run, after the lock is released, and it posts itself when off the model thread.
        prepared = KWPatternGenerator::prepareForCycle (after, settings);
        applyPattern (before, after);
    }

    if (prepared)
        commitStepEdit();
}

void KWSequencer::disintegrate()
{
    {
        const PatternLock patternLock (manager->patternLock);

        if (! patternLock.isHeld())
        {
            handOver->post (disintegrateAction);
            return;
        }

        auto cycle = getCycle();
        const auto before = getPattern();
        auto after = before;
        KWPatternGenerator::disintegrate (after, cycle, getGeneratorSettings(), random);
        setCycle (cycle);
        applyPattern (before, after);
    }

    // Saved as automatic, like each per-pass change.
    saveModelState (Origin::automatic);
}

void KWSequencer::grow()
{
    {
        const PatternLock patternLock (manager->patternLock);

        if (! patternLock.isHeld())
        {
            handOver->post (growAction);
            return;
        }

        auto cycle = getCycle();
        const auto before = getPattern();
        auto after = before;
        KWPatternGenerator::grow (after, cycle, getGeneratorSettings(), random);
        setCycle (cycle);
        applyPattern (before, after);
    }

    saveModelState (Origin::automatic);
}

void KWSequencer::moveSequenceRight()
{
    moveSequence (true);
}

void KWSequencer::moveSequenceLeft()
{
    moveSequence (false);
}

void KWSequencer::moveSequence (bool right)
{
    {
        const PatternLock patternLock (manager->patternLock);

        if (! patternLock.isHeld())
        {
            handOver->post (right ? moveRightAction : moveLeftAction);
            return;
        }

        const auto settings = getGeneratorSettings();
        const auto before = getPattern();
        auto after = before;

        // The move uses the settings, including the range, taken under the lock.
        if (right)
            KWPatternGenerator::moveRight (after, settings);
        else
            KWPatternGenerator::moveLeft (after, settings);

        applyPattern (before, after);
    }

    announceParameterChange();
    saveModelState();
}

void KWSequencer::copyToOtherSequencer()
{
    auto* target = getOtherSequencer();

    // The other sequence comes from the manager and may be null; then there is nothing to copy
    // into.
    if (target == nullptr)
        return;

    {
        const PatternLock patternLock (manager->patternLock);

        if (! patternLock.isHeld())
        {
            handOver->post (copyAction);
            return;
        }

        const auto targetBefore = target->getPattern();
        auto targetAfter = targetBefore;
        // Only the target's steps are written; this sequence's pattern stays as it is.
        KWPatternGenerator::copy (getPattern(), targetAfter);
        target->applyPattern (targetBefore, targetAfter);
    }

    saveModelState();
}

//==============================================================================
void KWSequencer::saveState (juce::ValueTree& tree, bool withoutUndo)
{
    // Presets pass withoutUndo, so writing a preset tree adds nothing to the undo history. Each
    // sequence writes 64 × 3 keys under its own index.
    auto* undo = withoutUndo ? nullptr : getUndoManager();

    for (int s = 0; s < numSteps; ++s)
    {
        const auto& keys = stepKeys (s, index);
        tree.setProperty (keys.level, (double) steps[(size_t) s]->getLevel(), undo);
        tree.setProperty (keys.lock, steps[(size_t) s]->locked.load(), undo);
        tree.setProperty (keys.density, densitySteps[(size_t) s]->getDensity(), undo);
    }

    // Length, modes, range and infinity count are shared settings, so only the first sequence
    // writes them.
    if (! isFirst())
        return;

    tree.setProperty (KWIdentifiers::sequencerStepsCounterAtt, sequencerLength.load(), undo);
    tree.setProperty (KWIdentifiers::disintegrationStateTag, (int) disintegrationMode.load(), undo);
    tree.setProperty (KWIdentifiers::disintegrationStepperTag, disintegrationStepper.load(), undo);
    tree.setProperty (KWIdentifiers::loopStartTag, (int) rangeStart.load(), undo);
    tree.setProperty (KWIdentifiers::loopEndTag, (int) rangeEnd.load(), undo);
    tree.setProperty (KWIdentifiers::infinityStepperTag, infinityStepperCount.load(), undo);
}

void KWSequencer::loadState (const juce::ValueTree& tree)
{
    // The tree is read and the pattern written on the model thread (see KWState).
    jassert (KWMessageQueue::isModelThread());

    // A state or preset may hold anything: a level of 40 would turn the gate into an amplifier
    // and a negative one invert the signal, so every value is limited as it comes in.
    {
        const PatternLock patternLock (manager->patternLock);

        for (int s = 0; s < numSteps; ++s)
        {
            // Every value is limited on the way in by readStep.
            const auto stored = readStep (tree, s, index);
            steps[(size_t) s]->setValue (stored.level);
            steps[(size_t) s]->setLocked (stored.locked);
            densitySteps[(size_t) s]->setDensity (stored.density);
        }
    }

    // Both sequences take the first sequence's length and range. A length outside 2..64 is
    // ignored, as a missing one is.
    setSequencerLength (readLength (tree));
    const auto [start, end] = readRange (tree);
    // A tree without loop keys reads 0..0, making the range a single step at 0.
    setRange (start, end);
    announceParameterChange();

    {
        const PatternLock patternLock (manager->patternLock);

        // Each slider step takes the density just loaded into its density step, after setRange has
        // rebuilt the order under its own lock.
        for (int s = 0; s < numSteps; ++s)
            steps[(size_t) s]->setDensity (densitySteps[(size_t) s]->getDensity());
    }

    // Only the second sequence saves at the end of a load.
    if (! isFirst())
        saveModelState();
}

void KWSequencer::savePreset (juce::ValueTree& preset)
{
    // Steps and shared settings are written without undo, then the first sequence adds the
    // settings a preset holds beyond the state.
    saveState (preset, true);

    if (! isFirst())
        return;

    auto set = [&preset] (const juce::String& key, const juce::var& value)
    {
        preset.setProperty (juce::Identifier (key), value, nullptr);
    };

    set (KWIdentifiers::qunatizationAtt, (int) quantization.load());
    set (KWIdentifiers::sequencerStepsCounterAtt, sequencerLength.load());
    set (KWIdentifiers::motionAtt, (int) motion.load());
    set (KWIdentifiers::infinityButtonAtt, infinityActive.load());
    set (KWIdentifiers::infinityCounterAtt, infinityStepperCount.load());
    set (KWIdentifiers::keyLockAtt, lockStepsActive.load());
    set (KWIdentifiers::shuffleAtt, (double) shuffle.load());
    set (KWIdentifiers::densityCounterAtt, densityCounter.load());
    set (KWIdentifiers::linkSequenceActiveAtt, linkSequenceActive.load());
    set (KWIdentifiers::flowModeAtt, flowModeActive.load());
}

void KWSequencer::loadPreset (const juce::ValueTree& preset)
{
    // The settings through the parameters' values, so that the change is undoable like any
    // parameter change. A key the preset lacks reads as 0, as it does for the mix settings.
    if (auto* parameters = getValueTreeState())
        for (const auto& [key, offset] : presetParameters)
            KWPresetParameters::load (*parameters, preset, *key, offset);

    // The pattern, length and range come in through loadState after the parameters have been set.
    loadState (preset);
}

bool KWSequencer::holdsPreset (const juce::ValueTree& preset) const
{
    // Each preset parameter must already match the host parameter, with the same offsets
    // loadPreset uses.
    if (auto* parameters = getValueTreeState())
        for (const auto& [key, offset] : presetParameters)
            if (! KWPresetParameters::holds (*parameters, preset, *key, offset))
                return false;

    for (int s = 0; s < numSteps; ++s)
    {
        const auto stored = readStep (preset, s, index);

        // Levels match within 1e-6; locks and densities must be equal.
        if (std::abs (steps[(size_t) s]->getLevel() - stored.level) > 1.0e-6f
            || steps[(size_t) s]->locked.load() != stored.locked
            || densitySteps[(size_t) s]->getDensity() != stored.density)
            return false;
    }

    const auto length = readLength (preset);
    const auto [start, end] = readRange (preset);

    // A preset without a valid length matches any current length. Example: a stored 80 reads as 0,
    // so only the range and steps decide.
    return (length == 0 || length == sequencerLength.load()) && start == rangeStart.load() && end == rangeEnd.load();
}
