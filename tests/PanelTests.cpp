/*
 * Drives a real KWEditor over a KWProcessor and checks traffic in both directions. User actions
 * must reach the sequencers, the volume, the manager and their host parameters. Model changes must
 * move the controls without writing the parameters back. EditorFixture owns the processor and the
 * editor. Each test opens the editor, acts, then waits with drainMessages or runMessageLoopUntil,
 * because clicks and notifications travel through the message loop. Further tests cover the dice
 * and undo, state restores, the tempo display, learn placeholders, range clamping, listener
 * cleanup and the layout of the header logo and flow switch.
 */
#include <gtest/gtest.h>

#include "KWEditor.h"
#include "KWPatternGenerator.h"
#include "KWProcessor.h"
#include "LookTestSupport.h"
#include "TestMessageLoop.h"

#include <functional>

// The header, control and sequencer panels inside a real editor: controls reach the model
// through its setters, model changes reach the controls without coming back, and the editor
// leaves nothing behind when it closes.

namespace
{
namespace ids = KWIdentifiers;

/** Runs the message loop until everything posted so far, and what that posts in turn, has run. */
void drainMessages()
{
    // Each round posts a marker and pumps until it runs. A message posted by an earlier one queues
    // behind that marker, so three rounds reach chains three deep. The shared_ptr keeps the flag
    // alive if the wait gives up before the callback runs. A failed ASSERT returns from this
    // helper only, not from the test.
    for (int round = 0; round < 3; ++round)
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        ASSERT_TRUE (testing_support::runMessageLoopUntil ([done] { return *done; }));
    }
}

// Reads the value in the parameter's own units, not normalised to 0..1.
float parameterValue (KWProcessor& p, const juce::String& id)
{
    return p.valueTreeState.getRawParameterValue (id)->load();
}

// Converts from the parameter's own units to 0..1 and sets it as a host would, so attachments and
// listeners hear of it.
void setParameter (KWProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A click as the user makes it; delivered through the message loop. */
void click (juce::Button& button)
{
    // triggerClick posts the click to the message loop, so draining lets it and whatever it
    // triggers run.
    button.triggerClick();
    drainMessages();
}

struct EditorFixture : public ::testing::Test
{
    void openEditor()
    {
        // Drained after creation, so anything the editor posted while it was being built has run
        // before a test acts.
        editor.reset (dynamic_cast<KWEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        drainMessages();
    }

    // gui is declared first and editor last, so the editor is destroyed before the processor it
    // shows, and the GUI layer goes last.
    juce::ScopedJuceInitialiser_GUI gui;
    KWProcessor processor;
    KWManager& manager = processor.manager;
    KWSequencer& first = processor.firstSequencer;
    KWSequencer& second = processor.secondSequencer;
    KWVolume& volume = *processor.manager.volume;
    std::unique_ptr<KWEditor> editor;
};

using PanelTests = EditorFixture;

/** What the state keeps of a pattern: levels, locks and densities. */
std::vector<float> storedPattern (const KWSequencer& sequencer)
{
    // Flattens each step into three floats: level, lock as 1 or 0, and density. A whole pattern
    // then compares with one ==, and numSteps steps give 3 × numSteps values.
    const auto pattern = sequencer.getPattern();
    std::vector<float> values;

    for (size_t i = 0; i < (size_t) KWPattern::numSteps; ++i)
        values.insert (values.end(), { pattern.levels[i], pattern.locked[i] ? 1.0f : 0.0f, (float) pattern.densities[i] });

    return values;
}

// Counts on steps from rangeStart to rangeEnd inclusive, so a range of 14..15 looks at two steps.
int onStepsInRange (const KWSequencer& sequencer)
{
    int count = 0;

    for (int i = sequencer.rangeStart.load(); i <= sequencer.rangeEnd.load(); ++i)
        count += sequencer.steps[(size_t) i]->on.load() ? 1 : 0;

    return count;
}
} // namespace

//==============================================================================
TEST_F (PanelTests, EveryControlReachesTheModelThroughItsSetter)
{
    openEditor();
    auto& header = editor->headerPanel;
    auto& control = editor->controlPanel;
    auto& sequencer = editor->sequencerPanel;

    // Each case acts on one control and waits until modelFollowed holds. When parameter is set, it
    // then checks the attached host parameter in that parameter's own units.
    struct Case
    {
        const char* control;
        std::function<void()> act;
        std::function<bool()> modelFollowed;
        const char* parameter = nullptr;   // the attached parameter, which follows the control
        float parameterValue = 0.0f;
    };

    // The cases run in order on one editor and build on each other. "flow switch" follows "pulse
    // button", so the switch turns flow back on. The learn button and the logo are each clicked
    // twice, the second click undoing the first. Several extra-panel cases expect the button of
    // the previous case to be released.
    const Case cases[] = {
        { "ping-pong button", [&] { click (*control.pingPongButton); },
          [&] { return first.motion.load() == KWMotion::pingPong; }, ids::motionAtt.toRawUTF8(), 2.0f },
        { "backward button", [&] { click (*control.backwardsButton); },
          [&] { return first.motion.load() == KWMotion::backward; }, ids::motionAtt.toRawUTF8(), 1.0f },
        { "pulse button", [&] { click (control.flowModeComponent.squareButton); },
          [&] { return ! first.flowModeActive.load() && ! second.flowModeActive.load(); }, ids::flowModeAtt.toRawUTF8(), 0.0f },
        { "flow switch", [&] { click (control.flowModeComponent.switchButton); },
          [&] { return first.flowModeActive.load() && second.flowModeActive.load()
                       && control.flowModeComponent.sineButton.getToggleState(); }, ids::flowModeAtt.toRawUTF8(), 1.0f },
        { "complex button", [&] { click (*control.complexityComponent.buttons[2]); },
          [&] { return first.complexity.load() == KWComplexity::complex && second.complexity.load() == KWComplexity::complex; },
          ids::complexModeAtt.toRawUTF8(), 2.0f },
        { "subtle button", [&] { click (*control.complexityComponent.buttons[0]); },
          [&] { return first.complexity.load() == KWComplexity::subtle && second.complexity.load() == KWComplexity::subtle; },
          ids::complexModeAtt.toRawUTF8(), 0.0f },
        { "bypass switch", [&] { click (control.byPassComponent.switchButton); },
          [&] { return ! volume.byPassActive.load(); }, ids::byPassAtt.toRawUTF8(), 0.0f },
        { "across button held", [&] { control.byPassComponent.acrossButton.setState (juce::Button::buttonDown); },
          [&] { return volume.byPassAcross.load(); } },
        { "across button released", [&] { control.byPassComponent.acrossButton.setState (juce::Button::buttonNormal); },
          [&] { return ! volume.byPassAcross.load(); } },
        { "infinity toggle", [&] { click (control.infinityComponent.toggleButton); },
          [&] { return first.infinityActive.load() && second.infinityActive.load(); }, ids::infinityButtonAtt.toRawUTF8(), 1.0f },
        { "infinity increment", [&] { click (control.infinityComponent.incButton); },
          [&] { return first.infinityStepperCount.load() == 2 && second.infinityStepperCount.load() == 2; } },
        { "shuffle slider", [&] { sequencer.shuffleSlider.setValue (0.4, juce::sendNotificationSync); },
          [&] { return first.shuffle.load() == 0.4f && second.shuffle.load() == 0.4f
                       && sequencer.shuffleValueLabel.getText() == "40%"; }, ids::shuffleAtt.toRawUTF8(), 0.4f },
        { "smoother slider", [&] { sequencer.smootherSlider.setValue (0.25, juce::sendNotificationSync); },
          [&] { return volume.smoother.load() == 0.25f; }, ids::smoothAtt.toRawUTF8(), 0.25f },
        { "dry/wet slider", [&] { sequencer.dryWetSlider.setValue (0.75, juce::sendNotificationSync); },
          [&] { return volume.dryWet.load() == 0.75f; }, ids::dryWetAtt.toRawUTF8(), 0.75f },
        { "note value box", [&] { sequencer.quantizationBox.setSelectedId (4, juce::sendNotificationSync); },
          [&] { return first.quantization.load() == KWNoteLength::quarter && manager.playhead->quantization.load() == KWNoteLength::quarter; },
          ids::qunatizationAtt.toRawUTF8(), 4.0f },
        { "density counter", [&] { sequencer.densityControl.densitySlider->setValue (5, juce::sendNotificationSync); },
          [&] { return first.densityCounter.load() == 5 && second.densityCounter.load() == 5; }, ids::densityCounterAtt.toRawUTF8(), 5.0f },
        { "lock button", [&] { click (*sequencer.lockAndResetButtons.lockStepsButton); },
          [&] { return first.lockStepsActive.load() && sequencer.firstGrid.lockMode; }, ids::keyLockAtt.toRawUTF8(), 1.0f },
        { "link button", [&] { click (sequencer.linkButton); },
          [&] { return first.linkSequenceActive.load() && second.linkSequenceActive.load(); }, ids::linkSequenceActiveAtt.toRawUTF8(), 1.0f },
        { "disintegrate button", [&] { click (*sequencer.disintegrationControls.disintegrationButton); },
          [&] { return first.disintegrationMode.load() == KWDisintegrationMode::disintegrationOn
                       && second.disintegrationMode.load() == KWDisintegrationMode::disintegrationOn; } },
        { "grow button", [&] { click (*sequencer.disintegrationControls.growButton); },
          [&] { return first.disintegrationMode.load() == KWDisintegrationMode::growOn
                       && ! sequencer.disintegrationControls.disintegrationButton->getToggleState(); } },
        { "stereo button", [&] { click (sequencer.stereoMonoButton); },
          [&] { return ! volume.stereoMode.load() && ! sequencer.secondGrid.isVisible() && ! sequencer.linkButton.isVisible(); },
          ids::splitActiveButtonAtt.toRawUTF8(), 0.0f },
        { "factory presets button", [&] { click (sequencer.factoryPresetsButton); },
          [&] { return manager.currentExtraPanel.load() == KWExtraPanel::factoryPresetsPanel; } },
        { "MIDI out button", [&] { click (sequencer.midiOutButton); },
          [&] { return manager.currentExtraPanel.load() == KWExtraPanel::midiOutPanel
                       && ! sequencer.factoryPresetsButton.getToggleState(); } },
        { "settings button", [&] { click (*header.settingsButton); },
          [&] { return manager.currentExtraPanel.load() == KWExtraPanel::settingsPanel; } },
        { "save button", [&] { click (*header.saveButton); },
          [&] { return manager.currentExtraPanel.load() == KWExtraPanel::presetsPanel && ! header.settingsButton->getToggleState(); } },
        { "learn button", [&] { click (*header.learnButton); },
          [&] { return manager.midiLearnActive.load() && manager.currentExtraPanel.load() == KWExtraPanel::midiLearnPanel
                       && ! header.saveButton->getToggleState(); } },
        { "learn button again", [&] { click (*header.learnButton); },
          [&] { return ! manager.midiLearnActive.load(); } },
        { "logo", [&] { click (*header.infoButton); },
          [&] { return manager.currentExtraPanel.load() == KWExtraPanel::infoPanel; } },
        { "logo again", [&] { click (*header.infoButton); },
          [&] { return manager.currentExtraPanel.load() == KWExtraPanel::noPanel; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        c.act();
        // A failed wait is an EXPECT, so later cases still run.
        EXPECT_TRUE (testing_support::runMessageLoopUntil (c.modelFollowed));

        // Cases without an attached parameter leave it null and skip this check.
        if (c.parameter != nullptr)
        {
            EXPECT_FLOAT_EQ (parameterValue (processor, c.parameter), c.parameterValue);
        }
    }
}

TEST_F (PanelTests, ModelChangesShowInTheControlsAndLeaveTheParametersAlone)
{
    openEditor();
    auto& control = editor->controlPanel;
    auto& sequencer = editor->sequencerPanel;

    struct Case
    {
        const char* change;
        std::function<void()> act;
        std::function<bool()> controlShows;
    };

    // Each change goes through a model setter. Shuffle 0.579 must show "57%" and smoother 0.999
    // "99%", so the labels truncate rather than round. eighthTriplet selects item 7 and sets the
    // triplet markers.
    const Case cases[] = {
        { "motion", [&] { first.setMotion (KWMotion::pingPong); }, [&] { return control.pingPongButton->getToggleState(); } },
        { "flow mode", [&] { first.setFlowModeActive (false); },
          [&] { return control.flowModeComponent.squareButton.getToggleState() && ! control.flowModeComponent.switchButton.getToggleState(); } },
        { "bypass", [&] { volume.setByPassActive (false); }, [&] { return ! control.byPassComponent.switchButton.getToggleState(); } },
        { "infinity", [&] { first.setInfinityActive (true); }, [&] { return control.infinityComponent.toggleButton.getToggleState(); } },
        { "infinity count", [&] { first.setInfinityStepperCount (7); },
          [&] { return control.infinityComponent.counterSlider.getValue() == 7.0; } },
        { "shuffle", [&] { first.setShuffle (0.579f); },
          [&] { return sequencer.shuffleSlider.getValue() == (double) 0.579f && sequencer.shuffleValueLabel.getText() == "57%"; } },
        { "smoother", [&] { volume.setSmoother (0.999f); }, [&] { return sequencer.smootherValueLabel.getText() == "99%"; } },
        { "dry/wet", [&] { volume.setDryWet (0.5f); }, [&] { return sequencer.dryWetValueLabel.getText() == "50%"; } },
        { "note value", [&] { first.setQuantization (KWNoteLength::eighthTriplet); },
          [&] { return sequencer.quantizationBox.getSelectedId() == 7 && sequencer.markers.tripletMode; } },
        { "lock editing", [&] { first.setLockStepsActive (true); },
          [&] { return sequencer.lockAndResetButtons.lockStepsButton->getToggleState() && sequencer.secondGrid.lockMode; } },
        { "link", [&] { first.setLinkSequenceActive (true); }, [&] { return sequencer.linkButton.getToggleState(); } },
        { "density counter", [&] { first.setDensityCounter (9); },
          [&] { return sequencer.densityControl.densitySlider->getValue() == 9.0 && second.densityCounter.load() == 9; } },
        { "stereo mode", [&] { volume.setStereoMode (false); },
          [&] { return ! sequencer.stereoMonoButton.getToggleState() && ! sequencer.secondGrid.isVisible()
                       && ! sequencer.copyToRightButton.isVisible() && sequencer.firstGrid.getHeight() > 0; } },
    };

    // Every ranged parameter's value, keyed by ID, taken before any change. All of them must be
    // unchanged at the end.
    std::map<juce::String, float> parametersBefore;

    // dynamic_cast skips parameters that are not RangedAudioParameter.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parametersBefore[ranged->paramID] = parameterValue (processor, ranged->paramID);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        c.act();
        EXPECT_TRUE (testing_support::runMessageLoopUntil (c.controlShows));
    }

    // Drained once more, so any write-back the controls posted would have reached the parameters
    // before the comparison.
    drainMessages();

    for (const auto& [id, value] : parametersBefore)
        EXPECT_EQ (parameterValue (processor, id), value) << id;

    // Shuffle from the model is not copied into the second sequence; the density counter is.
    EXPECT_EQ (second.shuffle.load(), 0.0f);
}

TEST_F (PanelTests, ComplexityFromTheModelMovesItsParameterToo)
{
    openEditor();
    // Unlike the changes in the previous test, complexity set on the model does reach its
    // parameter, which reads 0 for subtle, and the second sequencer.
    first.setComplexity (KWComplexity::subtle);
    drainMessages();

    EXPECT_TRUE (editor->controlPanel.complexityComponent.buttons[0]->getToggleState());
    EXPECT_FLOAT_EQ (parameterValue (processor, ids::complexModeAtt), 0.0f);
    EXPECT_EQ (second.complexity.load(), KWComplexity::subtle);
}

TEST_F (PanelTests, AHostParameterChangeIsAppliedOnceWithTheEditorOpen)
{
    // Counts each callback, so a change applied twice, once from the parameter and once again
    // through a control, would show as 2.
    struct Counter : public KWSequencer::Listener
    {
        void flowModeActiveChanged (bool) override { ++flow; }
        void complexityChanged (KWComplexity) override { ++complexity; }
        void infinityActiveChanged (bool) override { ++infinity; }
        void quantizationChanged (KWNoteLength) override { ++quantization; }
        int flow = 0, complexity = 0, infinity = 0, quantization = 0;
    };

    openEditor();
    Counter counter;
    // Added after opening, so the editor's own set-up is not counted.
    first.addListener (&counter);

    // Set as a host would set them: flow 0, complexity 2, infinity 1, quantization 3 and shuffle
    // 0.3. Each of the four counted callbacks must fire exactly once.
    setParameter (processor, ids::flowModeAtt, 0.0f);
    setParameter (processor, ids::complexModeAtt, 2.0f);
    setParameter (processor, ids::infinityButtonAtt, 1.0f);
    setParameter (processor, ids::qunatizationAtt, 3.0f);
    setParameter (processor, ids::shuffleAtt, 0.3f);
    drainMessages();

    EXPECT_EQ (counter.flow, 1);
    EXPECT_EQ (counter.complexity, 1);
    EXPECT_EQ (counter.infinity, 1);
    EXPECT_EQ (counter.quantization, 1);

    auto& control = editor->controlPanel;
    EXPECT_FALSE (control.flowModeComponent.switchButton.getToggleState());
    EXPECT_TRUE (control.complexityComponent.buttons[2]->getToggleState());
    EXPECT_TRUE (control.infinityComponent.toggleButton.getToggleState());
    EXPECT_EQ (editor->sequencerPanel.quantizationBox.getSelectedId(), 3);
    // A host shuffle change reaches the second sequence, unlike the model-side shuffle of the
    // previous test.
    EXPECT_EQ (second.shuffle.load(), 0.3f);
    EXPECT_EQ (second.complexity.load(), KWComplexity::complex);

    // Removed before counter leaves scope, since first outlives it.
    first.removeListener (&counter);
}

TEST_F (PanelTests, AnEditorOpenedOnChangedParametersShowsThem)
{
    // Set before any editor exists, so the controls must read them when they are built. The model
    // checks at the end show the values also reached the sequencers and the volume. For example,
    // quantization 5 shows "1/4T" and is quarterTriplet.
    setParameter (processor, ids::dryWetAtt, 0.25f);
    setParameter (processor, ids::shuffleAtt, 0.5f);
    setParameter (processor, ids::motionAtt, 1.0f);
    setParameter (processor, ids::byPassAtt, 0.0f);
    setParameter (processor, ids::splitActiveButtonAtt, 0.0f);
    setParameter (processor, ids::complexModeAtt, 0.0f);
    setParameter (processor, ids::qunatizationAtt, 5.0f);
    setParameter (processor, ids::flowModeAtt, 0.0f);
    drainMessages();

    openEditor();
    auto& control = editor->controlPanel;
    auto& sequencer = editor->sequencerPanel;

    EXPECT_EQ (sequencer.dryWetValueLabel.getText(), "25%");
    EXPECT_EQ (sequencer.shuffleValueLabel.getText(), "50%");
    EXPECT_TRUE (control.backwardsButton->getToggleState());
    EXPECT_FALSE (control.byPassComponent.switchButton.getToggleState());
    EXPECT_FALSE (sequencer.stereoMonoButton.getToggleState());
    EXPECT_FALSE (sequencer.secondGrid.isVisible());
    EXPECT_TRUE (control.complexityComponent.buttons[0]->getToggleState());
    EXPECT_EQ (sequencer.quantizationBox.getText(), "1/4T");
    EXPECT_TRUE (control.flowModeComponent.squareButton.getToggleState());

    EXPECT_EQ (volume.dryWet.load(), 0.25f);
    EXPECT_EQ (first.motion.load(), KWMotion::backward);
    EXPECT_EQ (first.complexity.load(), KWComplexity::subtle);
    EXPECT_EQ (first.quantization.load(), KWNoteLength::quarterTriplet);
}

TEST_F (PanelTests, DiceIsOneUndoStepAndTheHeaderUndoesAndRedoesIt)
{
    openEditor();
    // Locks reset and history cleared, so the dice is the only undoable action.
    first.resetLockSteps();
    processor.undoManager.clearUndoHistory();

    const auto before = storedPattern (first);
    click (*editor->controlPanel.diceButton);
    const auto diced = storedPattern (first);
    // ASSERT, because if the dice left the pattern as it was, the undo checks would prove nothing.
    ASSERT_NE (diced, before);

    click (*editor->headerPanel.undoButton);
    EXPECT_EQ (storedPattern (first), before);
    // Nothing left to undo after one undo, so the dice was a single step.
    EXPECT_FALSE (processor.undoManager.canUndo());

    click (*editor->headerPanel.redoButton);
    EXPECT_EQ (storedPattern (first), diced);

    // Undo with nothing left to undo changes nothing.
    processor.undoManager.clearUndoHistory();
    click (*editor->headerPanel.undoButton);
    EXPECT_EQ (storedPattern (first), diced);
}

TEST_F (PanelTests, ARestoredComplexityIsTheOneTheDiceUses)
{
    // Filled by a separate processor whose scope ends before the restore, so only the saved state
    // carries complex into this one.
    juce::MemoryBlock chunk;
    {
        KWProcessor saved;
        saved.firstSequencer.resetLockSteps();
        saved.secondSequencer.resetLockSteps();
        setParameter (saved, ids::complexModeAtt, 2.0f);
        drainMessages();
        saved.getStateInformation (chunk);
    }

    // Restored before the editor opens. The editor must show button 2 and the parameter must read
    // 2.
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    openEditor();

    EXPECT_TRUE (editor->controlPanel.complexityComponent.buttons[2]->getToggleState());
    EXPECT_FLOAT_EQ (parameterValue (processor, ids::complexModeAtt), 2.0f);

    click (*editor->controlPanel.diceButton);

    // The length is end - start + 1, so 0..15 gives 16. The complex count must differ from the
    // normal one, or the check below could pass with the default complexity.
    const int length = first.rangeEnd.load() - first.rangeStart.load() + 1;
    const int complexSteps = KWPatternGenerator::activeStepCount (length, KWComplexity::complex, first.flowModeActive.load());
    ASSERT_NE (complexSteps, KWPatternGenerator::activeStepCount (length, KWComplexity::normal, first.flowModeActive.load()));
    EXPECT_EQ (onStepsInRange (first), complexSteps);
    EXPECT_EQ (second.complexity.load(), KWComplexity::complex);
}

TEST_F (PanelTests, TheTempoShowsRoundedAndWithinItsRange)
{
    openEditor();
    auto& header = editor->headerPanel;

    // The host tempo is rounded to the nearest integer and clamped: 120.4 shows 120, 99.6 shows
    // 100, 5 shows 10 and 1000 shows 900.
    const struct { double hostTempo; const char* shown; } cases[] = { { 120.4, "120" }, { 5.0, "10" }, { 1000.0, "900" }, { 99.6, "100" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostTempo);
        manager.playhead->setTempo (c.hostTempo);
        EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return header.tempoButton->getButtonText() == c.shown; }));
        // The slider shows the same number as the button, parsed from the expected text.
        EXPECT_EQ (header.tempoSlider->getValue(), juce::String (c.shown).getDoubleValue());

        // The plug-in's tempo belongs to the host: the display never writes it back.
        drainMessages();
        // Even after draining, bpm keeps the unrounded, unclamped host value, such as 120.4 or
        // 5.0.
        EXPECT_EQ (manager.playhead->bpm.load(), c.hostTempo);
    }
}

TEST_F (PanelTests, EveryLearnableFunctionOfThePanelsIsFoundByItsName)
{
    openEditor();

    for (const auto& target : midiLearnTargets)
    {
        // Slots above 30 belong to the quick-presets bar and are skipped. The rest are split
        // between the control panel (up to 8) and the sequencer panel.
        if (target.index > 30)
            continue;

        SCOPED_TRACE (target.name);
        // The casts give both branches of the conditional the same type.
        juce::Component& panel = target.index <= 8 ? static_cast<juce::Component&> (editor->controlPanel)
                                                   : static_cast<juce::Component&> (editor->sequencerPanel);
        juce::Component* found = nullptr;

        // Only direct children are searched. A found control must have non-empty bounds, that is,
        // be laid out.
        for (auto* child : panel.getChildren())
            if (child->getComponentID() == target.name)
            {
                found = child;
                break;
            }

        ASSERT_NE (found, nullptr);
        EXPECT_FALSE (found->getBounds().isEmpty());
    }
}

TEST_F (PanelTests, LearnPlaceholdersShowOnlyInLearnMode)
{
    openEditor();
    std::vector<juce::Component*> placeholders;

    // Placeholders are the direct children whose dynamic type is exactly juce::Component, not a
    // subclass. typeid on a dereferenced polymorphic pointer gives the most derived type.
    for (auto* panel : std::initializer_list<juce::Component*> { &editor->controlPanel, &editor->sequencerPanel })
        for (auto* child : panel->getChildren())
            if (typeid (*child) == typeid (juce::Component))
                placeholders.push_back (child);

    // ASSERT, so the counts below are measured against all 14.
    ASSERT_EQ (placeholders.size(), 14u);

    const auto visibleCount = [&]
    {
        return std::count_if (placeholders.begin(), placeholders.end(), [] (auto* c) { return c->isVisible(); });
    };

    EXPECT_EQ (visibleCount(), 0);
    manager.setMidiLearnActive (true, true);
    // Polled both ways, because the visibility change arrives through the message loop.
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return visibleCount() == 14; }));
    manager.setMidiLearnActive (false, true);
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return visibleCount() == 0; }));
}

TEST_F (PanelTests, AShorterSequencePullsTheRangeIntoBothSequences)
{
    openEditor();
    // Length 64 with both ranges at 20..40, then length 16. The range is pulled into the last two
    // steps, 14..15, on both sequences, and the second length follows the first.
    first.setSequencerLength (64);
    first.setRange (20, 40);
    second.setRange (20, 40);
    drainMessages();

    first.setSequencerLength (16);
    drainMessages();

    auto& sequencer = editor->sequencerPanel;
    EXPECT_EQ (sequencer.lengthBox.lengthSlider->getValue(), 16.0);
    EXPECT_EQ (second.sequencerLength.load(), 16);

    for (auto* s : { &first, &second })
    {
        EXPECT_EQ (s->rangeStart.load(), 14);
        EXPECT_EQ (s->rangeEnd.load(), 15);
    }

    EXPECT_EQ (sequencer.rangeBar.getMinStep(), 14);
    EXPECT_EQ (sequencer.rangeBar.getMaxStep(), 15);
}

TEST_F (PanelTests, ClosingEditorsLeavesNoListenerBehind)
{
    const auto counts = [&]
    {
        // Listener counts of each broadcaster, gathered in one vector so they compare with one ==.
        return std::vector<int> { manager.listeners.size(), first.listeners.size(), second.listeners.size(),
                                  volume.listeners.size(), manager.playhead->listeners.size(),
                                  manager.state.listeners.size(), manager.midiOut.listeners.size(),
                                  manager.midiLearnManager.listeners.size() };
    };

    const auto before = counts();

    // Twenty open and close cycles. Each open must add listeners, and draining after reset lets
    // anything the closed editor left in the queue run.
    for (int i = 0; i < 20; ++i)
    {
        openEditor();
        ASSERT_NE (counts(), before);
        editor.reset();
        drainMessages();
    }

    // After all cycles the counts must be back where they started.
    EXPECT_EQ (counts(), before);
}

TEST_F (PanelTests, AStateRestoredWithTheEditorOpenKeepsItsPattern)
{
    // The controls move with the restored parameters while the new tree goes in; a control
    // that passed that on to a setter saving the state would write the old pattern over it.
    juce::MemoryBlock chunk;
    std::vector<float> restoredPattern;
    {
        // Gives the saved processor a known pattern: locks and sequencer reset, step 3 set to 0.5
        // and committed. Flow is off, complexity is 0 and infinity is on.
        KWProcessor saved;
        saved.firstSequencer.resetLockSteps();
        saved.firstSequencer.resetSequencer();
        saved.firstSequencer.steps[3]->setValue (0.5f);
        saved.firstSequencer.commitStepEdit();
        setParameter (saved, ids::flowModeAtt, 0.0f);
        setParameter (saved, ids::complexModeAtt, 0.0f);
        setParameter (saved, ids::infinityButtonAtt, 1.0f);
        drainMessages();
        // Taken after draining, so the pattern includes any effect of the parameter changes before
        // the chunk is written.
        restoredPattern = storedPattern (saved.firstSequencer);
        saved.getStateInformation (chunk);
    }

    openEditor();
    // ASSERT that the current pattern differs, or the restore check could pass trivially.
    ASSERT_NE (storedPattern (first), restoredPattern);

    // Restored with the editor open, so the controls move with flow off, subtle and infinity on
    // while the pattern must survive.
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    drainMessages();

    EXPECT_EQ (storedPattern (first), restoredPattern);
    EXPECT_FALSE (editor->controlPanel.flowModeComponent.switchButton.getToggleState());
    EXPECT_TRUE (editor->controlPanel.complexityComponent.buttons[0]->getToggleState());
    EXPECT_EQ (first.complexity.load(), KWComplexity::subtle);
    EXPECT_TRUE (first.infinityActive.load());
}

TEST_F (PanelTests, TheLogoSitsWholeInsideTheHeaderAtEverySize)
{
    openEditor();
    auto& header = editor->headerPanel;

    // Sizes from 256 by 192 up to 3072 by 2304, all at the same 4:3 ratio.
    for (const auto& size : { juce::Point<int> (256, 192), juce::Point<int> (512, 384), juce::Point<int> (820, 615),
                              juce::Point<int> (1024, 768), juce::Point<int> (1200, 966), juce::Point<int> (1400, 1050),
                              juce::Point<int> (2048, 1536), juce::Point<int> (3072, 2304) })
    {
        editor->setSize (size.x, size.y);
        const int w = header.getWidth(), h = header.getHeight();

        // Painted on a canvas three headers high: whatever lands below the first would be cut
        // off by the header's edge on screen.
        juce::Image canvas (juce::Image::ARGB, w, 3 * h, true);
        {
            // Scoped, so the Graphics context is gone before the canvas is read.
            juce::Graphics g (canvas);
            header.paint (g);
        }

        // Any pixel that is not fully transparent counts as ink. The canvas starts cleared, so
        // untouched pixels stay transparent.
        const auto inked = [] (juce::Colour c) { return c.getAlpha() > 0; };

        // No ink at all in the band from h to 2h, and some ink in the header's left w / 5. For a
        // 1024-wide header that is the first 204 pixels.
        EXPECT_EQ (looktest::countPixels (canvas, { 0, h, w, 2 * h }, inked), 0) << size.toString();
        EXPECT_GT (looktest::countPixels (canvas, { 0, 0, w / 5, h }, inked), 0) << size.toString();
    }
}

TEST (FlowModeSwitch, EveryPartShowsOnItsPillInBothModes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KWFlowModeComponent flow;
    flow.setBounds (0, 0, 150, 40);
    const juce::Colour pill (0xff32373d);

    // A part reads when enough of it stands out from the pill it sits on.
    const auto standsOut = [pill] (juce::Colour c)
    {
        // The brightness difference is measured on getPerceivedBrightness's 0..1 scale.
        return std::abs (c.getPerceivedBrightness() - pill.getPerceivedBrightness()) > 0.15f;
    };

    // Both modes are checked, since setFlowMode changes which parts are highlighted.
    for (const bool sine : { true, false })
    {
        flow.setFlowMode (sine);
        const auto image = flow.createComponentSnapshot (flow.getLocalBounds());

        // Each part needs more than 20 such pixels inside its own bounds.
        for (auto* part : { &flow.sineButton, &flow.switchButton, &flow.squareButton })
            EXPECT_GT (looktest::countPixels (image, part->getBounds(), standsOut), 20)
                << part->getName() << (sine ? " in sine mode" : " in pulse mode");
    }
}
