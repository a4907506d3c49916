/*
 * Checks the sequence model: what each setter announces to the sequence's listeners and to the
 * manager's parameter-change count, how the second sequence differs from the first, the limits on
 * length and range, the resets, the infinity, disintegrate and grow switches, and saving and
 * loading of state and presets, with their key order and value limits. Recorder subscribes to one
 * sequence and to the shared manager for as long as it lives, and logs each announcement as text.
 * SequencerFixture gives the tests both sequences of one processor. The last tests call setters
 * from other threads, then run the message loop and expect listener calls and component changes to
 * arrive only there.
 */
#include "KWProcessor.h"
#include "KWSequencer.h"
#include "TestMessageLoop.h"
#include "StepTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <future>
#include <vector>

namespace
{
/** Records every announcement of one sequence, and the model hub's parameter-change calls. */
struct Recorder : KWSequencer::Listener, KWManager::Listener
{
    // Registers with both in the constructor and unregisters in the destructor, so a recorder
    // scoped to one loop pass hears only that pass; it must die before the sequence and manager it
    // references.
    Recorder (KWSequencer& s, KWManager& m) : sequencer (s), manager (m)
    {
        sequencer.addListener (this);
        manager.addListener (this);
    }

    ~Recorder() override
    {
        sequencer.removeListener (this);
        manager.removeListener (this);
    }

    void add (juce::String event) { events.add (event); }

    // Enums are logged as their integer values, so the expectations compare numbers: "quantization
    // 5" is the integer value of KWNoteLength::eighth.
    void quantizationChanged (KWNoteLength v) override        { add ("quantization " + juce::String ((int) v)); }
    void rangeChanged (std::uint8_t s, std::uint8_t e) override { add ("range " + juce::String (s) + " " + juce::String (e)); }
    void sequencerLengthChanged (int v) override              { add ("length " + juce::String (v)); }
    void motionChanged (KWMotion v) override                  { add ("motion " + juce::String ((int) v)); }
    void sequencerReset() override                            { add ("reset"); }
    void lockStepsReset() override                            { add ("lockReset"); }
    void lockStepsActiveChanged (bool v) override             { add ("lockActive " + juce::String ((int) v)); }
    void shuffleChanged (float v) override                    { add ("shuffle " + juce::String (v)); }
    void flowModeActiveChanged (bool v) override              { add ("flow " + juce::String ((int) v)); }
    void complexityChanged (KWComplexity v) override          { add ("complexity " + juce::String ((int) v)); }
    void infinityActiveChanged (bool v) override              { add ("infinity " + juce::String ((int) v)); }
    void infinityStepperCountChanged (int v) override         { add ("infinityCount " + juce::String (v)); }
    void densityCounterChanged (std::uint8_t v) override      { add ("densityCounter " + juce::String (v)); }
    void densityReset() override                              { add ("densityReset"); }
    void disintegrationStepperChanged (int v) override        { add ("stepper " + juce::String (v)); }
    void disintegrationActiveChanged (bool v) override        { add ("disintegrate " + juce::String ((int) v)); }
    void growActiveChanged (KWDisintegrationMode v) override  { add ("grow " + juce::String ((int) v)); }
    void linkSequenceActiveChanged (bool v) override          { add ("link " + juce::String ((int) v)); }
    void anyParameterChanged() override                       { ++parameterChanges; }

    void clear()
    {
        events.clear();
        parameterChanges = 0;
    }

    KWSequencer& sequencer;
    KWManager& manager;
    juce::StringArray events;
    int parameterChanges = 0;
};

struct SequencerFixture : ::testing::Test
{
    KWProcessor processor;
    KWSequencer& first = processor.firstSequencer;
    KWSequencer& second = processor.secondSequencer;
};

//==============================================================================
struct SetterCase
{
    const char* name;
    std::function<void (KWSequencer&)> apply;
    std::vector<const char*> firstEvents;
    int firstParameterChanges;
    std::vector<const char*> secondEvents;
};

// gtest uses this overload to print a parameter in failure messages, so a failing row shows its
// name instead of raw bytes of the std::function.
void PrintTo (const SetterCase& c, std::ostream* os) { *os << c.name; }

class SequencerSetters : public SequencerFixture, public ::testing::WithParamInterface<SetterCase> {};

// The call runs on the first sequence and then on the second, each with a fresh recorder. Both
// recorders also listen to the shared manager, so the second's count of zero means the second
// sequence causes no parameter change.
TEST_P (SequencerSetters, AnnounceAsTheirSequenceRequires)
{
    const auto& c = GetParam();

    for (auto* s : { &first, &second })
    {
        Recorder recorder (*s, processor.manager);
        c.apply (*s);

        const auto& expected = s->isFirst() ? c.firstEvents : c.secondEvents;
        juce::StringArray expectedEvents;
        for (auto* e : expected)
            expectedEvents.add (e);

        EXPECT_EQ (recorder.events.joinIntoString (", "), expectedEvents.joinIntoString (", "))
            << (s->isFirst() ? "first" : "second");
        EXPECT_EQ (recorder.parameterChanges, s->isFirst() ? c.firstParameterChanges : 0)
            << (s->isFirst() ? "first" : "second");
    }
}

// Rows named Unchanged pass the default value and expect silence, except InfinityCountUnchanged,
// which still announces. Reset sends densityReset before reset and counts two changes. LockActive
// and Link announce without a parameter change. Quantization, Motion, Shuffle, FlowMode,
// Complexity, Disintegrate, Grow and Link announce only on the first sequence. Switching infinity
// off also announces grow 2 and disintegrate 0, in that order. The final lambda turns each row's
// name into the instance name.
INSTANTIATE_TEST_SUITE_P (Table, SequencerSetters,
    ::testing::Values (
        SetterCase { "Quantization", [] (KWSequencer& s) { s.setQuantization (KWNoteLength::eighth); },
                     { "quantization 5" }, 1, {} },
        SetterCase { "Range", [] (KWSequencer& s) { s.setRange (4, 11); }, { "range 4 11" }, 1, { "range 4 11" } },
        SetterCase { "Length", [] (KWSequencer& s) { s.setSequencerLength (16); }, { "length 16" }, 1, { "length 16" } },
        SetterCase { "LengthUnchanged", [] (KWSequencer& s) { s.setSequencerLength (32); }, {}, 0, {} },
        SetterCase { "Motion", [] (KWSequencer& s) { s.setMotion (KWMotion::pingPong); }, { "motion 2" }, 1, {} },
        SetterCase { "MotionUnchanged", [] (KWSequencer& s) { s.setMotion (KWMotion::forward); }, {}, 0, {} },
        SetterCase { "Reset", [] (KWSequencer& s) { s.resetSequencer(); }, { "densityReset", "reset" }, 2, { "densityReset" } },
        SetterCase { "LockReset", [] (KWSequencer& s) { s.resetLockSteps(); }, { "lockReset" }, 1, { "lockReset" } },
        SetterCase { "LockActive", [] (KWSequencer& s) { s.setLockStepsActive (true); }, { "lockActive 1" }, 0, { "lockActive 1" } },
        SetterCase { "LockActiveUnchanged", [] (KWSequencer& s) { s.setLockStepsActive (false); }, {}, 0, {} },
        SetterCase { "Shuffle", [] (KWSequencer& s) { s.setShuffle (0.5f); }, { "shuffle 0.5" }, 1, {} },
        SetterCase { "ShuffleUnchanged", [] (KWSequencer& s) { s.setShuffle (0.0f); }, {}, 0, {} },
        SetterCase { "FlowMode", [] (KWSequencer& s) { s.setFlowModeActive (true); }, { "flow 1" }, 1, {} },
        SetterCase { "Complexity", [] (KWSequencer& s) { s.setComplexity (KWComplexity::complex); }, { "complexity 2" }, 1, {} },
        SetterCase { "InfinityOn", [] (KWSequencer& s) { s.setInfinityActive (true); }, { "infinity 1" }, 1, { "infinity 1" } },
        SetterCase { "InfinityOff", [] (KWSequencer& s) { s.setInfinityActive (false); },
                     { "grow 2", "disintegrate 0", "infinity 0" }, 1, { "grow 2", "disintegrate 0", "infinity 0" } },
        SetterCase { "InfinityCount", [] (KWSequencer& s) { s.setInfinityStepperCount (8); },
                     { "infinityCount 8" }, 1, { "infinityCount 8" } },
        SetterCase { "InfinityCountUnchanged", [] (KWSequencer& s) { s.setInfinityStepperCount (1); },
                     { "infinityCount 1" }, 1, { "infinityCount 1" } },
        SetterCase { "DensityCounter", [] (KWSequencer& s) { s.setDensityCounter (12); },
                     { "densityCounter 12" }, 1, { "densityCounter 12" } },
        SetterCase { "DensityCounterUnchanged", [] (KWSequencer& s) { s.setDensityCounter (0); }, {}, 0, {} },
        SetterCase { "DensityReset", [] (KWSequencer& s) { s.densityReset(); }, { "densityReset" }, 1, { "densityReset" } },
        SetterCase { "StepperWhileOff", [] (KWSequencer& s) { s.setDisintegrationStepper (8); }, {}, 0, {} },
        SetterCase { "DisintegrateOn", [] (KWSequencer& s) { s.setDisintegrationActive (KWDisintegrationMode::disintegrationOn); },
                     { "infinity 1", "disintegrate 1" }, 1, {} },
        SetterCase { "DisintegrateOff", [] (KWSequencer& s) { s.setDisintegrationActive (KWDisintegrationMode::disintegrationOff); },
                     { "infinity 0", "disintegrate 0" }, 1, {} },
        SetterCase { "GrowOn", [] (KWSequencer& s) { s.setGrowActive (KWDisintegrationMode::growOn); },
                     { "infinity 1", "grow 3" }, 1, {} },
        SetterCase { "GrowOff", [] (KWSequencer& s) { s.setGrowActive (KWDisintegrationMode::growOff); },
                     { "infinity 0", "grow 2" }, 1, {} },
        SetterCase { "StepperWhileGrowing", [] (KWSequencer& s)
                     {
                         // Grow is switched on first because StepperWhileOff shows the stepper is
                         // silent while neither mode runs; on the second sequence only the stepper
                         // event is expected.
                         s.setGrowActive (KWDisintegrationMode::growOn);
                         s.setDisintegrationStepper (8);
                     },
                     { "infinity 1", "grow 3", "stepper 8" }, 1, { "stepper 8" } },
        SetterCase { "Link", [] (KWSequencer& s) { s.setLinkSequenceActive (true); }, { "link 1" }, 0, {} },
        SetterCase { "LinkUnchanged", [] (KWSequencer& s) { s.setLinkSequenceActive (false); }, {}, 0, {} }),
    [] (const auto& p) { return std::string (p.param.name); });

//==============================================================================
TEST_F (SequencerFixture, StartsWithTheDocumentedDefaults)
{
    // Both sequences hold all 64 steps and 64 density steps, although the default length is 32 and
    // the default range is 0 to 31. The index and the manager's back-pointers tell the two apart.
    for (auto* s : { &first, &second })
    {
        EXPECT_TRUE (s->flowModeActive);
        EXPECT_EQ (s->manager, &processor.manager);
        EXPECT_EQ (s->rangeStart, 0);
        EXPECT_EQ (s->rangeEnd, 31);
        EXPECT_EQ (s->steps.size(), 64u);
        EXPECT_EQ (s->densitySteps.size(), 64u);
        EXPECT_EQ (s->complexity, KWComplexity::normal);
        EXPECT_EQ (s->quantization, KWNoteLength::sixteenth);
        EXPECT_EQ (s->sequencerLength, 32);
        EXPECT_EQ (s->motion, KWMotion::forward);
        EXPECT_FALSE (s->infinityActive);
        EXPECT_EQ (s->infinityStepperCount, 1);
        EXPECT_EQ (s->infinityCounter, 1);
        EXPECT_FALSE (s->lockStepsActive);
        EXPECT_EQ (s->shuffle, 0.0f);
        EXPECT_EQ (s->densityCounter, 0);
        EXPECT_FALSE (s->linkSequenceActive);
        EXPECT_EQ (s->disintegrationMode, KWDisintegrationMode::disintegrationOff);
        EXPECT_EQ (s->disintegrationCounter, 4);
        EXPECT_EQ (s->disintegrationStepper, 4);
        EXPECT_EQ (s->disintegrationOrder.size, 0);
        EXPECT_EQ (s->currentStep, 0);
    }

    EXPECT_EQ (first.index, 0);
    EXPECT_EQ (second.index, 1);
    EXPECT_EQ (processor.manager.firstSequencer, &first);
    EXPECT_EQ (processor.manager.secondSequencer, &second);
}

// Quantization set on the second sequence is dropped: the field and the playhead keep sixteenth.
// The other shared settings are stored without any announcement, which matches the setter table.
TEST_F (SequencerFixture, SecondSequenceStoresSharedSettingsSilently)
{
    second.setQuantization (KWNoteLength::quarter);
    EXPECT_EQ (second.quantization, KWNoteLength::sixteenth) << "only the first keeps the note value";
    EXPECT_EQ (processor.playhead.quantization, KWNoteLength::sixteenth);

    second.setMotion (KWMotion::backward);
    second.setShuffle (0.25f);
    second.setComplexity (KWComplexity::subtle);
    second.setFlowModeActive (false);
    second.setLinkSequenceActive (true);

    EXPECT_EQ (second.motion, KWMotion::backward);
    EXPECT_EQ (second.shuffle, 0.25f);
    EXPECT_EQ (second.complexity, KWComplexity::subtle);
    EXPECT_FALSE (second.flowModeActive);
    EXPECT_TRUE (second.linkSequenceActive);

    first.setQuantization (KWNoteLength::quarter);
    EXPECT_EQ (first.quantization, KWNoteLength::quarter);
    EXPECT_EQ (processor.playhead.quantization, KWNoteLength::quarter);
}

// Lengths outside 2 to 64 leave 32 in place. Setting 33 and then 32 makes a real change, since an
// unchanged length announces nothing. The expected visibility then shows exactly the first length
// steps.
TEST_F (SequencerFixture, LengthShowsTheFirstStepsAndIgnoresLengthsOutsideTwoToSixtyFour)
{
    for (int length : { 1, 65, 0, -3 })
    {
        first.setSequencerLength (length);
        EXPECT_EQ (first.sequencerLength, 32) << length;
    }

    first.setSequencerLength (32 + 1);
    first.setSequencerLength (32);

    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (first.steps[(size_t) i]->isVisible(), i < 32) << i;

    for (int length : { 2, 64 })
    {
        first.setSequencerLength (length);
        EXPECT_EQ (first.sequencerLength, length);

        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (first.steps[(size_t) i]->isVisible(), i < length) << length << " " << i;
    }
}

// Only the first sequence moves the playhead. A reversed range 10 to 3 is stored as given, but the
// playhead then reports the empty range 10 to 10. Range marks are inclusive: with 4 to 7, steps 4,
// 5, 6 and 7 of both sequences are in range, and only their density steps are bright.
TEST_F (SequencerFixture, RangeGoesToThePlayheadFromTheFirstSequenceOnly)
{
    const auto before = processor.playhead.getRange();
    second.setRange (2, 5);
    EXPECT_EQ (processor.playhead.getRange(), before) << "untouched by the second";

    first.setRange (10, 3);
    EXPECT_EQ (first.rangeStart, 10);
    EXPECT_EQ (first.rangeEnd, 3);
    EXPECT_EQ (processor.playhead.getRange(), juce::Range<double> (10.0, 10.0));

    first.setRange (4, 7);
    EXPECT_EQ (processor.playhead.getRange(), juce::Range<double> (4.0, 7.0));

    // The play head marks the steps of both sequences in or out of the range.
    for (auto* s : { &first, &second })
        for (int i = 0; i < 64; ++i)
        {
            const bool in = i >= 4 && i <= 7;
            EXPECT_EQ (s->steps[(size_t) i]->inRange.load(), in) << i;
            EXPECT_EQ (s->densitySteps[(size_t) i]->inRange.load(), in) << i;
            EXPECT_EQ (s->densitySteps[(size_t) i]->lookAndFeel.bright, in) << i;
        }
}

// Only unlocked steps are cleared: every other step returns to level 0 and off, while locked step
// 3 keeps 0.8 and stays on.
TEST_F (SequencerFixture, ResetClearsUnlockedStepsOnly)
{
    for (auto& step : first.steps)
    {
        step->setValue (0.8f);
        step->on = true;
    }

    first.steps[3]->setLocked (true);
    first.resetSequencer();

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (first.steps[(size_t) i]->getLevel(), i == 3 ? 0.8f : 0.0f) << i;
        EXPECT_EQ (first.steps[(size_t) i]->on.load(), i == 3) << i;
    }
}

// The reset clears every lock and re-enables both the density step and its slider.
TEST_F (SequencerFixture, LockResetUnlocksAndEnablesEveryStep)
{
    for (int i : { 0, 17, 63 })
    {
        first.steps[(size_t) i]->setLocked (true);
        first.densitySteps[(size_t) i]->setDisabled (true);
    }

    first.resetLockSteps();

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_FALSE (first.steps[(size_t) i]->locked) << i;
        EXPECT_FALSE (first.densitySteps[(size_t) i]->disabled) << i;
        EXPECT_TRUE (first.densitySteps[(size_t) i]->slider->isEnabled()) << i;
    }
}

// Walks the mode switches on each sequence in turn. Infinity on zeroes the counter. Disintegrate
// on turns infinity off. An unchanged stepper count keeps the counter at 5 while disintegrating.
// Infinity on leaves the disintegrate mode as it is. Grow on replaces it and turns infinity off,
// and infinity off then leaves growOff. With neither mode running, the stepper setter is ignored
// and an unchanged count resets the counter to 0.
TEST_F (SequencerFixture, InfinityDisintegrateAndGrowSwitches)
{
    for (auto* s : { &first, &second })
    {
        s->setInfinityActive (true);
        EXPECT_TRUE (s->infinityActive);
        EXPECT_EQ (s->infinityCounter, 0);

        s->setDisintegrationActive (KWDisintegrationMode::disintegrationOn);
        EXPECT_EQ (s->disintegrationMode, KWDisintegrationMode::disintegrationOn);
        EXPECT_FALSE (s->infinityActive) << "disintegrate switches the automatic dice off";

        s->infinityCounter = 5;
        s->setInfinityStepperCount (s->infinityStepperCount);
        EXPECT_EQ (s->infinityCounter, 5) << "an unchanged count while disintegrating is ignored";

        s->setDisintegrationStepper (6);
        EXPECT_EQ (s->disintegrationStepper, 6);

        s->setInfinityActive (true);
        EXPECT_EQ (s->disintegrationMode, KWDisintegrationMode::disintegrationOn) << "infinity on keeps the mode";

        s->setGrowActive (KWDisintegrationMode::growOn);
        EXPECT_EQ (s->disintegrationMode, KWDisintegrationMode::growOn);
        EXPECT_FALSE (s->infinityActive);

        s->setInfinityActive (false);
        EXPECT_EQ (s->disintegrationMode, KWDisintegrationMode::growOff);

        s->setDisintegrationStepper (9);
        EXPECT_EQ (s->disintegrationStepper, 6) << "ignored while neither runs";

        s->infinityCounter = 5;
        s->setInfinityStepperCount (s->infinityStepperCount);
        EXPECT_EQ (s->infinityCounter, 0) << "outside disintegrate and grow the count restarts";

        s->setGrowActive (KWDisintegrationMode::growOff);
        EXPECT_EQ (s->disintegrationMode, KWDisintegrationMode::growOff);
    }
}

//==============================================================================
void fillPattern (KWSequencer& s, int seed)
{
    // Gives each step a level in tenths from 0 to 1, locks every fifth step and sets densities
    // from 1 to 4, all offset by seed so the two sequences differ. For example, i 1 with seed 1
    // gives level 0.8, unlocked, density 3, and i 4 with seed 1 is locked.
    for (int i = 0; i < 64; ++i)
    {
        s.steps[(size_t) i]->setValue ((float) ((i * 7 + seed) % 11) / 10.0f);
        s.steps[(size_t) i]->setLocked ((i + seed) % 5 == 0);
        s.densitySteps[(size_t) i]->setDensity (1 + (i + seed) % 4);
    }
}

TEST_F (SequencerFixture, StateRoundTripRestoresStepsLengthAndRangeOnly)
{
    fillPattern (first, 1);
    fillPattern (second, 2);
    first.setSequencerLength (48);
    first.setRange (5, 40);
    first.setGrowActive (KWDisintegrationMode::growOn);
    first.setDisintegrationStepper (7);
    first.setInfinityStepperCount (3);
    first.setMotion (KWMotion::backward);
    first.setShuffle (0.4f);

    // Both sequences write into one tree. Step keys carry the step and the sequence index, so they
    // never collide, while the six setting keys are shared.
    juce::ValueTree tree ("gateNonAutoParent");
    first.saveState (tree, true);
    second.saveState (tree, true);

    // 64 steps times three keys gives 192 per sequence, plus the six settings written once: 390.
    // The first sequence's step keys fill positions 0 to 191 and its settings 192 to 197;
    // disintegrationStateTag holds 3, the value that growOn announces.
    EXPECT_EQ (tree.getNumProperties(), 2 * 192 + 6);
    EXPECT_EQ ((double) tree["SequencerSlidersTag12Index1"], (double) second.steps[12]->getLevel());
    EXPECT_EQ ((int) tree["SequencerDensityTag63Index0"], first.densitySteps[63]->getDensity());
    EXPECT_EQ ((bool) tree["SequencerLockSlidersTag0Index1"], second.steps[0]->locked.load());
    EXPECT_EQ ((int) tree["sequencerStepsCounterAtt"], 48);
    EXPECT_EQ ((int) tree["disintegrationStateTag"], 3);
    EXPECT_EQ ((int) tree["DisintegrationStepperTag"], 7);
    EXPECT_EQ ((int) tree["loopStartTag"], 5);
    EXPECT_EQ ((int) tree["loopEndTag"], 40);
    EXPECT_EQ ((int) tree["InfinityStepperTag"], 3);

    // Order: the step keys of step 0 (level, lock, density), step 1, …, then the settings.
    EXPECT_EQ (tree.getPropertyName (0).toString(), "SequencerSlidersTag0Index0");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "SequencerLockSlidersTag0Index0");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "SequencerDensityTag0Index0");
    EXPECT_EQ (tree.getPropertyName (192).toString(), "sequencerStepsCounterAtt");
    EXPECT_EQ (tree.getPropertyName (197).toString(), "InfinityStepperTag");

    // Through XML, as the host chunk and the presets file carry it.
    const auto reloaded = juce::ValueTree::fromXml (tree.toXmlString());

    // Each sequence of a fresh processor loads from the XML copy, so whatever cannot survive text
    // conversion would show up here.
    KWProcessor other;
    other.firstSequencer.loadState (reloaded);
    other.secondSequencer.loadState (reloaded);

    for (auto [from, to] : { std::pair { &first, &other.firstSequencer }, std::pair { &second, &other.secondSequencer } })
    {
        for (int i = 0; i < 64; ++i)
        {
            EXPECT_FLOAT_EQ (to->steps[(size_t) i]->getLevel(), from->steps[(size_t) i]->getLevel()) << i;
            EXPECT_EQ (to->steps[(size_t) i]->locked.load(), from->steps[(size_t) i]->locked.load()) << i;
            EXPECT_EQ (to->densitySteps[(size_t) i]->getDensity(), from->densitySteps[(size_t) i]->getDensity()) << i;
            // Loading derives each step's split from its density, as density minus 1, so density 3
            // gives split 2.
            EXPECT_EQ (to->steps[(size_t) i]->split.load(), from->densitySteps[(size_t) i]->getDensity() - 1) << i;
        }

        // Both take the first sequence's length and range.
        EXPECT_EQ (to->sequencerLength, 48);
        EXPECT_EQ (to->rangeStart, 5);
        EXPECT_EQ (to->rangeEnd, 40);

        // Written but never read back.
        EXPECT_EQ (to->disintegrationMode, KWDisintegrationMode::disintegrationOff);
        EXPECT_EQ (to->disintegrationStepper, 4);
        EXPECT_EQ (to->infinityStepperCount, 1);
        EXPECT_EQ (to->motion, KWMotion::forward);
        EXPECT_EQ (to->shuffle, 0.0f);
    }

    EXPECT_EQ (other.playhead.getRange(), juce::Range<double> (5.0, 40.0));
}

TEST_F (SequencerFixture, MissingKeysReadAsZero)
{
    fillPattern (first, 3);
    first.setSequencerLength (20);
    first.setRange (3, 9);

    // An empty tree reads every step key as zero: level 0, unlocked, and a density limited up to 1
    // with split 0. The range becomes 0 to 0, but a missing length leaves 20.
    first.loadState (juce::ValueTree ("gateNonAutoParent"));

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (first.steps[(size_t) i]->getLevel(), 0.0f);
        EXPECT_FALSE (first.steps[(size_t) i]->locked);
        EXPECT_EQ (first.densitySteps[(size_t) i]->getDensity(), 1);
        EXPECT_EQ (first.steps[(size_t) i]->split, 0);
    }

    EXPECT_EQ (first.sequencerLength, 20) << "a missing length keeps the current one";
    EXPECT_EQ (first.rangeStart, 0);
    EXPECT_EQ (first.rangeEnd, 0);
}

TEST_F (SequencerFixture, ValuesFromAStateAreLimitedToTheirRanges)
{
    struct Case { const char* text; float level; int density; };

    // Levels outside 0..1 would amplify or invert the signal; densities outside 1..4 and
    // values that are not numbers must not reach the steps either.
    const Case cases[] {
        { "40",     1.0f, 4 },
        { "-0.5",   0.0f, 1 },
        { "1e300",  1.0f, 4 },
        { "-1e300", 0.0f, 1 },
        { "nan",    0.0f, 1 },
        { "inf",    0.0f, 1 },
        { "0.25",   0.25f, 1 },
        { "3",      1.0f, 3 },
    };

    // The same text goes into level, density, length and both range keys. Large values end at the
    // top, level 1 and density 4, and negative ones at the bottom. Non-finite nan and inf both end
    // at the bottom, level 0 and density 1, unlike 1e300. "0.25" keeps its level and gives density
    // 1, and "3" gives level 1 and density 3. Whatever the text, the length stays within 2 to 64
    // and the range end at most 63.
    for (const auto& c : cases)
    {
        juce::ValueTree tree ("gateNonAutoParent");
        tree.setProperty (KWSequencer::levelKey (5, 0), c.text, nullptr);
        tree.setProperty (KWSequencer::densityKey (5, 0), c.text, nullptr);
        tree.setProperty ("sequencerStepsCounterAtt", c.text, nullptr);
        tree.setProperty (KWIdentifiers::loopStartTag, c.text, nullptr);
        tree.setProperty (KWIdentifiers::loopEndTag, c.text, nullptr);
        first.loadState (tree);

        EXPECT_EQ (first.steps[5]->getLevel(), c.level) << c.text;
        EXPECT_EQ (first.densitySteps[5]->getDensity(), c.density) << c.text;
        EXPECT_EQ (first.steps[5]->split, c.density - 1) << c.text;
        EXPECT_TRUE (first.sequencerLength >= 2 && first.sequencerLength <= 64) << c.text;
        EXPECT_LE (first.rangeEnd, 63) << c.text;
    }
}

TEST_F (SequencerFixture, RangeIsLimitedToTheSequenceSoThePlayheadAgrees)
{
    struct Case { int start, end, expectedStart, expectedEnd; };

    const Case cases[] {
        { 0, 300,   0, 63 },
        { -3, 10,   0, 10 },
        { 70, 80,   63, 63 },
        { INT_MIN, INT_MAX, 0, 63 },
        { 5, 9,     5, 9 },
    };

    // Each end is limited to 0 to 63 on its own: 300 becomes 63, -3 becomes 0, 70 and 80 both
    // become 63, and INT_MIN to INT_MAX becomes 0 to 63. The playhead receives the limited pair.
    for (const auto& c : cases)
    {
        first.setRange (c.start, c.end);
        EXPECT_EQ (first.rangeStart, c.expectedStart) << c.start << ".." << c.end;
        EXPECT_EQ (first.rangeEnd, c.expectedEnd) << c.start << ".." << c.end;
        EXPECT_EQ (processor.playhead.getRange(), juce::Range<double> (c.expectedStart, c.expectedEnd))
            << c.start << ".." << c.end;
    }

    // The same limit holds for a range that a state brings.
    juce::ValueTree tree ("gateNonAutoParent");
    tree.setProperty (KWIdentifiers::loopStartTag, -3, nullptr);
    tree.setProperty (KWIdentifiers::loopEndTag, 300, nullptr);
    first.loadState (tree);
    EXPECT_EQ (first.rangeStart, 0);
    EXPECT_EQ (first.rangeEnd, 63);
    EXPECT_EQ (processor.playhead.getRange(), juce::Range<double> (0.0, 63.0));
}

TEST_F (SequencerFixture, PresetHoldsTheFirstSequencesSettingsInOrder)
{
    fillPattern (first, 4);
    fillPattern (second, 5);
    first.setQuantization (KWNoteLength::eighthTriplet);
    first.setSequencerLength (24);
    first.setMotion (KWMotion::pingPong);
    first.setInfinityActive (true);
    first.setInfinityStepperCount (6);
    first.setLockStepsActive (true);
    first.setShuffle (0.75f);
    first.setDensityCounter (9);
    first.setLinkSequenceActive (true);
    first.setFlowModeActive (false);
    first.setComplexity (KWComplexity::complex);

    // A preset is the state plus the first sequence's extra settings, and both sequences write
    // into the same tree, as with saveState.
    juce::ValueTree preset ("MyPreset");
    first.savePreset (preset);
    second.savePreset (preset);

    // The keys are spelled exactly as stored, including "qunatizationAtt". Complexity is set above
    // but has no key, which the check on complexModeAtt confirms.
    const char* settingKeys[] = { "qunatizationAtt", "sequencerStepsCounterAtt", "motionAtt", "InfinityButtonAtt",
                                  "InfinityCounterAtt", "keyLockAtt", "shuffleAtt", "densityCounterAtt",
                                  "linkSequenceActiveAtt", "flowModeAtt" };

    // The step keys and the six setting keys of the state, then the preset's settings
    // ("sequencerStepsCounterAtt" is already there from the state).
    EXPECT_EQ (preset.getNumProperties(), 2 * 192 + 6 + 9);

    // The first sequence's state takes positions 0 to 197, so its preset settings start at 198 in
    // the listed order. sequencerStepsCounterAtt is skipped because the state already wrote it,
    // which is why nine keys are added rather than ten.
    int position = 192 + 6;
    for (auto* key : settingKeys)
    {
        if (juce::String (key) == "sequencerStepsCounterAtt")
            continue;

        EXPECT_EQ (preset.getPropertyName (position++).toString(), key);
    }

    EXPECT_EQ ((int) preset["qunatizationAtt"], 6);
    EXPECT_EQ ((int) preset["sequencerStepsCounterAtt"], 24);
    EXPECT_EQ ((int) preset["motionAtt"], 2);
    EXPECT_TRUE ((bool) preset["InfinityButtonAtt"]);
    EXPECT_EQ ((int) preset["InfinityCounterAtt"], 6);
    EXPECT_TRUE ((bool) preset["keyLockAtt"]);
    EXPECT_DOUBLE_EQ ((double) preset["shuffleAtt"], 0.75);
    EXPECT_EQ ((int) preset["densityCounterAtt"], 9);
    EXPECT_TRUE ((bool) preset["linkSequenceActiveAtt"]);
    EXPECT_FALSE ((bool) preset["flowModeAtt"]);
    EXPECT_FALSE (preset.hasProperty ("complexModeAtt"));

    KWProcessor other;
    // Loading restores the second sequence's levels and the first's densities, and the second
    // sequence also takes the shared length of 24.
    other.firstSequencer.loadPreset (preset);
    other.secondSequencer.loadPreset (preset);

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_FLOAT_EQ (other.secondSequencer.steps[(size_t) i]->getLevel(), second.steps[(size_t) i]->getLevel());
        EXPECT_EQ (other.firstSequencer.densitySteps[(size_t) i]->getDensity(), first.densitySteps[(size_t) i]->getDensity());
    }

    EXPECT_EQ (other.secondSequencer.sequencerLength, 24);
}

TEST_F (SequencerFixture, PresetSettingsOutsideTheirRangesReachTheParametersLimited)
{
    juce::ValueTree preset ("Hostile");
    preset.setProperty ("shuffleAtt", "nan", nullptr);
    preset.setProperty ("qunatizationAtt", "1e300", nullptr);
    preset.setProperty ("sequencerStepsCounterAtt", -40, nullptr);
    preset.setProperty ("densityCounterAtt", "inf", nullptr);
    preset.setProperty ("motionAtt", 7, nullptr);
    preset.setProperty (KWSequencer::levelKey (0, 0), 40.0, nullptr);

    // Out-of-range values reach the host parameters limited: nan shuffle becomes 0, 1e300
    // quantization 12, length -40 becomes 2, inf density counter 0, and motion 7 becomes 2. The
    // step level of 40 is limited to 1.
    first.loadPreset (preset);

    auto parameter = [this] (const char* id)
    {
        return processor.valueTreeState.getRawParameterValue (id)->load();
    };

    EXPECT_EQ (parameter ("shuffleAtt"), 0.0f);
    EXPECT_EQ (parameter ("qunatizationAtt"), 12.0f);
    EXPECT_EQ (parameter ("sequencerStepsCounterAtt"), 2.0f);
    EXPECT_EQ (parameter ("densityCounterAtt"), 0.0f);
    EXPECT_EQ (parameter ("motionAtt"), 2.0f);
    EXPECT_EQ (first.steps[0]->getLevel(), 1.0f);
}

//==============================================================================
// Setters requested off the message thread (the audio callback's MIDI-learn and range-end
// actions, a host's state thread) while the message thread is blocked: nothing waits for it,
// the engine reads the new pattern at once, and the editor side follows when it runs.
TEST_F (SequencerFixture, SettersFromAnotherThreadNeitherWaitNorLoseAnything)
{
    // Steps are made visible first, so step 20 staying visible after the worker sets length 8
    // shows that the worker did not touch components itself.
    Recorder recorder (first, processor.manager);

    for (auto& step : first.steps)
        step->setVisible (true); // as an editor's step grid shows them

    // The worker returns whether the values the engine reads changed at once, before the blocked
    // message thread has run anything.
    auto worker = std::async (std::launch::async, [&]
    {
        first.setSequencerLength (8);
        first.setRange (2, 6);
        first.steps[2]->setValue (0.9f);
        first.densitySteps[2]->setDensity (3);
        first.setMotion (KWMotion::backward);
        first.resetLockSteps();

        // What the engine reads changed at once.
        return first.steps[2]->getLevel() == 0.9f && first.densitySteps[2]->getDensity() == 3
            && first.motion == KWMotion::backward && first.sequencerLength == 8
            && processor.playhead.getRange() == juce::Range<double> (2.0, 6.0);
    });

    // A bounded wait turns a deadlock into a failed assertion instead of a hung test.
    ASSERT_EQ (worker.wait_for (std::chrono::seconds (10)), std::future_status::ready) << "deadlock";
    EXPECT_TRUE (worker.get());

    EXPECT_TRUE (recorder.events.isEmpty()) << "listeners run on the message thread only";
    EXPECT_TRUE (first.steps[20]->isVisible()) << "components are not touched off the message thread";

    // Draining the manager's queue delivers the postponed work in call order. There are four
    // parameter changes, one each for length, range, motion and lock reset, matching the setter
    // table. Visibility, range marks and the shown density text catch up only here.
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));

    EXPECT_EQ (recorder.events.joinIntoString (", "), "length 8, range 2 6, motion 1, lockReset");
    EXPECT_EQ (recorder.parameterChanges, 4);

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (first.steps[(size_t) i]->isVisible(), i < 8) << i;
        EXPECT_EQ (first.steps[(size_t) i]->inRange.load(), i >= 2 && i <= 6) << i;
        EXPECT_EQ (first.densitySteps[(size_t) i]->lookAndFeel.bright, i >= 2 && i <= 6) << i;
    }

    EXPECT_EQ (kwtest::shownText (*first.densitySteps[2]->slider), "3");
}

TEST (SequencerLifetime, ProcessorDestroyedWithStepWorkStillQueued)
{
    {
        // The thread finishes before the processor is destroyed at the end of this scope, so any
        // deliveries still posted outlive their targets. Lengths run from 2 to 61, and densities
        // cycle through 1 to 4.
        KWProcessor processor;

        std::thread ([&]
        {
            for (int i = 0; i < 100; ++i)
            {
                processor.firstSequencer.setSequencerLength (2 + i % 60);
                processor.secondSequencer.setRange (i % 10, 20);
                processor.firstSequencer.densitySteps[(size_t) (i % 64)]->setDensity (i % 4 + 1);
            }
        }).join();
    }

    // Nothing may arrive for the destroyed sequencers and steps: what the destroyed queue had
    // posted before runs now, and finds nothing to deliver.
    EXPECT_TRUE (testing_support::runPendingMessages());
    // The test passes if the pending messages ran without reaching the destroyed objects.
    SUCCEED();
}
} // namespace

namespace
{
TEST_F (SequencerFixture, ComponentsConvergeWhileBothThreadsRun)
{
    for (auto& step : first.steps)
        step->setVisible (true);

    std::atomic<bool> done { false };

    // Lengths cycle through 2 to 64, levels move in quarters, densities cycle through 1 to 4, and
    // every third step is disabled. A final length of 12 fixes the state that the components must
    // reach.
    std::thread audio ([&]
    {
        for (int round = 0; round < 200; ++round)
        {
            first.setSequencerLength (2 + round % 63);

            for (int i = 0; i < 64; ++i)
            {
                first.steps[(size_t) i]->setValue ((float) ((i + round) % 5) / 4.0f);
                first.densitySteps[(size_t) i]->setDensity (1 + (i + round) % 4);
                first.densitySteps[(size_t) i]->setDisabled ((i + round) % 3 == 0);
            }
        }

        first.setSequencerLength (12);
        done = true;
    });

    // The message thread keeps delivering (and painting) while the other thread writes.
    juce::Image canvas (juce::Image::ARGB, 40, 100, true);

    // While the writer runs, the message thread keeps delivering and also paints the first four
    // steps into an off-screen image, so painting overlaps the writes.
    while (! done)
    {
        testing_support::runMessageLoop (5);

        for (int i = 0; i < 4; ++i)
        {
            first.steps[(size_t) i]->setSize (40, 100);
            juce::Graphics g (canvas);
            first.steps[(size_t) i]->paintEntireComponent (g, true);
        }
    }

    audio.join();

    // On a loaded machine the last deliveries can take a while; wait for them, not for a time.
    const auto settled = [&]
    {
        // Settled means each step's visibility matches length 12, each density slider's enabled
        // state is the opposite of disabled, and its shown text equals its density.
        for (int i = 0; i < 64; ++i)
        {
            const auto& density = *first.densitySteps[(size_t) i];

            if (first.steps[(size_t) i]->isVisible() != (i < 12)
                || density.slider->isEnabled() == density.disabled.load()
                || kwtest::shownText (*density.slider) != juce::String (density.getDensity()))
                return false;
        }

        return true;
    };

    // The loop runs until the components have settled rather than for a fixed time. The checks
    // below then report any step that still differs.
    testing_support::runMessageLoopUntil (settled);

    EXPECT_EQ (first.sequencerLength, 12);

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (first.steps[(size_t) i]->isVisible(), i < 12) << i;
        const auto& density = *first.densitySteps[(size_t) i];
        EXPECT_EQ (density.slider->isEnabled(), ! density.disabled.load()) << i;
        EXPECT_EQ (kwtest::shownText (*density.slider),
                   juce::String (density.getDensity())) << i;
    }
}
} // namespace
