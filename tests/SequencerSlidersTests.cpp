// The step grid: mouse gestures become step edits of the grid's own sequence, mirrored into
// the other one while the two are linked in stereo mode, and one undo step per gesture.

#include <gtest/gtest.h>

#include "KWProcessor.h"
#include "KWSequencerSliders.h"
#include "SliderStep.h"
#include "TestMessageLoop.h"

namespace
{
// Builds a left-button event for target at position, which must already be in target's
// coordinates. The press position and time equal the current ones, with one click.
juce::MouseEvent eventOn (juce::Component& target, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false };
}

/** A processor with a grid of 64 steps, 10 pixels each, 100 pixels high, and a way to press,
    drag and release the mouse on it as the toolkit delivers it: first to the step under the
    mouse at the press, then to the grid, which listens to its steps. */
struct GridRig
{
    // The grid takes processor.manager's address, which is valid because processor is declared
    // before grid and so is built first. Flow mode is switched off so a press toggles steps, and
    // every step of both sequences starts at level 0, off and unlocked.
    explicit GridRig (bool second = false)
        : grid (&processor.manager, second)
    {
        grid.setBounds (0, 0, 640, 100);
        grid.setVisible (true);
        grid.setFlowModeActive (false);

        for (auto* sequencer : { &processor.firstSequencer, &processor.secondSequencer })
            for (auto& step : sequencer->steps)
            {
                step->setValue (0.0f);
                step->on = false;
                step->setLocked (false);
            }
    }

    SliderStep& step (int i, bool second = false)
    {
        return *(second ? processor.secondSequencer : processor.firstSequencer).steps[(size_t) i];
    }

    void press (juce::Point<float> p)
    {
        // The step under the point receives the event in its own coordinates: a press at (15, 50)
        // reaches the step at x 10 as (5, 50). A press that hits no step goes to the grid.
        pressed = dynamic_cast<SliderStep*> (grid.getComponentAt (p.toInt()));
        auto* target = pressed != nullptr ? static_cast<juce::Component*> (pressed) : &grid;
        const auto e = eventOn (*target, p - target->getPosition().toFloat());

        if (pressed != nullptr)
            pressed->mouseDown (e);

        grid.mouseDown (e);
    }

    void drag (juce::Point<float> p)
    {
        // The pressed step stays the event's component after the mouse leaves it. After a press on
        // the step at x 10, a drag to x 45 arrives at local x 35.
        auto* target = pressed != nullptr ? static_cast<juce::Component*> (pressed) : &grid;
        grid.mouseDrag (eventOn (*target, p - target->getPosition().toFloat()));
    }

    void release()
    {
        grid.mouseUp (eventOn (grid, {}));
        pressed = nullptr;
    }

    void link (bool linked, bool stereo)
    {
        // Only the first sequence's link flag is set, yet the mirroring test expects it to work
        // from either grid.
        processor.firstSequencer.linkSequenceActive = linked;
        processor.volume->stereoMode = stereo;
    }

    KWProcessor processor;
    KWSequencerSliders grid;
    SliderStep* pressed = nullptr;
};
} // namespace

TEST (SequencerSliders, StepsTileTheGridForTheSequenceLength)
{
    GridRig rig;
    EXPECT_EQ (rig.step (0).getBounds(), juce::Rectangle<int> (0, 0, 10, 100));
    EXPECT_EQ (rig.step (63).getRight(), 640);

    // 640 pixels shared by 64 steps give 10 each. With 16 steps and a new layout each step is 40
    // wide, so step 15 ends at 640.
    rig.grid.numSteps = 16;
    rig.grid.resized();
    EXPECT_EQ (rig.step (15).getRight(), 640);
    EXPECT_GE (rig.step (16).getX(), 640);
}

TEST (SequencerSliders, AClickOnAStepBoundaryEditsBothSteps)
{
    GridRig rig;
    // x 30 is the edge shared by step 2 (20 to 30) and step 3 (30 to 40). A click there switches
    // both on at full level and leaves steps 1 and 4 alone.
    rig.press ({ 30.0f, 50.0f });
    rig.release();

    for (int i : { 2, 3 })
    {
        EXPECT_TRUE (rig.step (i).on.load()) << i;
        EXPECT_EQ (rig.step (i).getLevel(), 1.0f) << i;
    }

    EXPECT_EQ (rig.step (1).getLevel(), 0.0f);
    EXPECT_EQ (rig.step (4).getLevel(), 0.0f);
}

TEST (SequencerSliders, DragPaintsTheStateChosenAtThePressAndSkipsLockedSteps)
{
    GridRig rig;
    rig.step (3).setLocked (true);
    rig.step (3).setValue (0.5f);

    // The press lands on step 1, which is off, so the gesture paints steps on. Outside flow mode
    // the drag height (y 90) does not set the level, which stays 1, and locked step 3 is passed
    // over.
    rig.press ({ 15.0f, 50.0f });
    for (float x : { 25.0f, 35.0f, 45.0f, 55.0f })
        rig.drag ({ x, 90.0f });
    rig.release();

    for (int i : { 1, 2, 4, 5 })
        EXPECT_EQ (rig.step (i).getLevel(), 1.0f) << i;

    EXPECT_EQ (rig.step (3).getLevel(), 0.5f);
    EXPECT_EQ (rig.step (6).getLevel(), 0.0f);

    // A press on a step that is on switches the steps it crosses off.
    rig.press ({ 25.0f, 50.0f });
    rig.drag ({ 45.0f, 50.0f });
    rig.release();
    EXPECT_EQ (rig.step (2).getLevel(), 0.0f);
    EXPECT_EQ (rig.step (4).getLevel(), 0.0f);
    EXPECT_EQ (rig.step (1).getLevel(), 1.0f);
}

TEST (SequencerSliders, PositionsOutsideTheGridEditNothing)
{
    GridRig rig;
    // The press at x 5 edits step 0. The drags then leave the grid on both sides and must not
    // clamp to step 0 or step 63.
    rig.press ({ 5.0f, 50.0f });
    const auto levelAfterPress = rig.step (0).getLevel();

    for (float x : { -1.0f, -50.0f, 641.0f, 900.0f })
        rig.drag ({ x, 50.0f });
    rig.release();

    EXPECT_EQ (levelAfterPress, 1.0f);
    EXPECT_EQ (rig.step (63).getLevel(), 0.0f);

    for (int i = 1; i < 64; ++i)
        EXPECT_FALSE (rig.step (i).on.load()) << i;
}

TEST (SequencerSliders, FlowModeDrawsLevelsAndLockModeSetsLocks)
{
    GridRig rig;
    rig.grid.setFlowModeActive (true);

    // In flow mode the level follows height, 1 at the top and 0 at the bottom: y 25 of 100 gives
    // 0.75, y -40 gives 1, and y 140 gives 0.
    rig.press ({ 5.0f, 25.0f });
    rig.drag ({ 15.0f, -40.0f });
    rig.drag ({ 25.0f, 140.0f });
    rig.release();

    EXPECT_FLOAT_EQ (rig.step (0).getLevel(), 0.75f);
    EXPECT_FLOAT_EQ (rig.step (1).getLevel(), 1.0f);
    EXPECT_FLOAT_EQ (rig.step (2).getLevel(), 0.0f);
    EXPECT_TRUE (rig.step (0).on.load());

    // Lock mode changes only lock flags: the press locks step 0, the drag locks step 1, and step 0
    // keeps its 0.75 level.
    rig.grid.lockMode = true;
    rig.press ({ 5.0f, 50.0f });
    rig.drag ({ 15.0f, 50.0f });
    rig.release();
    EXPECT_TRUE (rig.step (0).locked.load());
    EXPECT_TRUE (rig.step (1).locked.load());
    EXPECT_FLOAT_EQ (rig.step (0).getLevel(), 0.75f);

    // A press on a locked step unlocks.
    rig.press ({ 15.0f, 50.0f });
    rig.release();
    EXPECT_FALSE (rig.step (1).locked.load());
}

TEST (SequencerSliders, LinkedStereoSequencesMirrorLevelsAndLocks)
{
    // Only rows with both link and stereo set expect mirroring, from either grid. The other step
    // takes the level but stays off.
    struct Case { bool linked, stereo, otherLocked, fromSecond, mirrored; };
    const Case cases[] = {
        { true, true, false, false, true },
        { true, true, false, true, true },
        { true, false, false, false, false },
        { false, true, false, false, false },
    };

    for (const auto& c : cases)
    {
        GridRig rig (c.fromSecond);
        rig.link (c.linked, c.stereo);

        rig.press ({ 55.0f, 50.0f });
        rig.release();

        const auto& other = rig.step (5, ! c.fromSecond);
        EXPECT_EQ (other.getLevel(), c.mirrored ? 1.0f : 0.0f) << c.linked << c.stereo << c.fromSecond;
        EXPECT_FALSE (other.on.load());
    }

    // The other step's level stays while it is locked, but the lock flag always follows.
    GridRig rig;
    rig.link (true, true);
    rig.step (5, true).setLocked (true);
    rig.step (5, true).setValue (0.25f);
    // The pressed step is unlocked, so mirroring clears the other step's lock but keeps its 0.25
    // level.
    rig.press ({ 55.0f, 50.0f });
    rig.release();
    EXPECT_EQ (rig.step (5, true).getLevel(), 0.25f);
    EXPECT_FALSE (rig.step (5, true).locked.load());

    rig.grid.lockMode = true;
    rig.press ({ 55.0f, 50.0f });
    rig.release();
    EXPECT_TRUE (rig.step (5, true).locked.load());
}

TEST (SequencerSliders, OneGestureIsOneUndoStep)
{
    GridRig rig;
    // Saving and clearing the history first leaves the gesture as the only undoable action. One
    // undo must return steps 0 to 3 to 0 and leave nothing to undo.
    rig.processor.manager.state.saveState();
    rig.processor.undoManager.clearUndoHistory();

    rig.press ({ 5.0f, 50.0f });
    for (float x : { 15.0f, 25.0f, 35.0f })
        rig.drag ({ x, 50.0f });
    rig.release();

    ASSERT_TRUE (rig.processor.undoManager.canUndo());
    rig.processor.manager.state.undo();

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (rig.step (i).getLevel(), 0.0f) << i;

    EXPECT_FALSE (rig.processor.undoManager.canUndo());
}

TEST (SequencerSliders, MarksThePlayingStepWhileTheTransportRuns)
{
    GridRig rig;
    auto& playhead = rig.processor.playhead;

    // Position 3.7 marks step 3. The mark comes and goes asynchronously, so the loop runs until it
    // changes, and once stopped no step may stay marked.
    playhead.currentStep = 3.7;
    playhead.playing = true;
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return rig.step (3).current; }));

    playhead.playing = false;
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return ! rig.step (3).current; }));

    for (int i = 0; i < 64; ++i)
        EXPECT_FALSE (rig.step (i).current) << i;
}
