/*
 * Checks, through real KWProcessor instances, how a density lane turns clicks and drags into
 * density changes on a sequencer's steps, when those changes are copied into the other sequence,
 * how density resets and shorter lengths reach the lane, and how the step markers place and draw
 * their dots. The fixture builds one processor with a lane per sequence. Its helpers send mouse
 * events first to the pressed step and then to the lane, in the order the toolkit delivers them.
 * Many checks first drain the manager's message queue, because some updates arrive there
 * asynchronously. Every split is expected to equal its step's density minus one.
 */
#include "KWDensitySequencerComponent.h"
#include "KWProcessor.h"
#include "KWSequencerMarkers.h"
#include "TestMessageLoop.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
/** Both sequences at 64 steps, every density 1 and nothing locked, a lane for each sequence,
    640 pixels wide: ten pixels a step. */
struct DensityLaneFixture : ::testing::Test
{
    // Density is set on both the density-step widgets and the sequencer steps, so
    // expectSplitsFollowDensities starts out true. Stereo and link are switched off, so no edit is
    // copied unless a test turns them back on. The queue is drained so those changes have landed
    // before any event is sent.
    DensityLaneFixture()
    {
        for (auto* s : { &first, &second })
        {
            s->setSequencerLength (64);
            s->resetLockSteps();

            for (int i = 0; i < KWSequencer::numSteps; ++i)
            {
                s->densitySteps[(size_t) i]->setDensity (1);
                s->steps[(size_t) i]->setDensity (1);
            }
        }

        processor.manager.volume->setStereoMode (false);
        first.setLinkSequenceActive (false);
        second.setLinkSequenceActive (false);
        EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));

        firstLane.setSize (640, 40);
        secondLane.setSize (640, 40);
    }

    // This only holds for the fixture's 640-pixel lane over 64 steps: step 3 gives 35, the middle
    // of its span from 30 to 40.
    static float centreOf (int step) { return (float) step * 10.0f + 5.0f; }

    /** A drag across a lane, starting on the step under the first position; the events go
        where the toolkit sends them: the step that was pressed, then the lane. */
    static void dragAcross (KWDensitySequencerComponent& lane, KWSequencer& s, std::vector<float> xs)
    {
        // The first x picks the pressed step by hit-testing step bounds at mid-height (y 20 of
        // 40). The result is dereferenced directly, so the first x must lie over a step of the
        // lane.
        auto& pressed = **std::find_if (s.densitySteps.begin(), s.densitySteps.end(), [&] (auto& step)
        {
            return step->getBounds().toFloat().contains (xs.front(), 20.0f);
        });
        auto& slider = *pressed.slider;
        // down stays fixed for the whole gesture, so every event carries the same press origin, in
        // the pressed slider's coordinates.
        const auto down = slider.getLocalPoint (&lane, juce::Point<float> (xs.front(), 20.0f));

        for (auto x : xs)
        {
            // Each position reaches the pressed step before the lane, as a drag passes up from a
            // child. The closing mouse up lands back on the press point.
            const auto e = kwtest::mouseEvent (slider, slider.getLocalPoint (&lane, juce::Point<float> (x, 20.0f)), down, true);
            pressed.mouseDrag (e);
            lane.mouseDrag (e);
        }

        const auto up = kwtest::mouseEvent (slider, down, down, true);
        pressed.mouseUp (up);
        lane.mouseUp (up);
    }

    static void click (KWDensitySequencerComponent& lane, KWSequencer& s, int step)
    {
        // No drag events follow the lane's mouse down, so this exercises the single-click path.
        // The point (5, 20) in slider coordinates lies inside the step.
        auto& pressed = *s.densitySteps[(size_t) step];
        const auto e = kwtest::mouseEvent (*pressed.slider, { 5.0f, 20.0f });
        lane.mouseDown (e);
        pressed.mouseUp (e);
        lane.mouseUp (e);
    }

    // Both ends are inclusive: densities (s, 2, 7) returns six values.
    static std::vector<int> densities (KWSequencer& s, int from, int to)
    {
        std::vector<int> result;

        for (int i = from; i <= to; ++i)
            result.push_back (s.densitySteps[(size_t) i]->getDensity());

        return result;
    }

    // Every step is checked, not only the edited ones, so an edit that leaks into a neighbour's
    // split also fails.
    static void expectSplitsFollowDensities (KWSequencer& s)
    {
        for (int i = 0; i < KWSequencer::numSteps; ++i)
            EXPECT_EQ (s.steps[(size_t) i]->split.load(), s.densitySteps[(size_t) i]->getDensity() - 1) << "step " << i;
    }

    KWProcessor processor;
    KWSequencer& first = processor.firstSequencer;
    KWSequencer& second = processor.secondSequencer;
    KWDensitySequencerComponent firstLane { &processor.manager, &first, false };
    KWDensitySequencerComponent secondLane { &processor.manager, &second, true };
};
} // namespace

//==============================================================================
TEST_F (DensityLaneFixture, DragAdvancesEachCrossedStepExactlyOnce)
{
    // The positions 35 to 69 pass over steps 3, 4, 5 and 6 several times each. Only those four
    // reach 2, while neighbours 2 and 7 stay at 1, so a step advances once per drag however often
    // the pointer crosses it.
    dragAcross (firstLane, first, { centreOf (3), 36.0f, 38.0f, centreOf (4), centreOf (5), 57.0f, centreOf (6), 68.0f, 69.0f });
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));   // the cycle notifies the sliders' listeners asynchronously

    EXPECT_EQ (densities (first, 2, 7), (std::vector<int> { 1, 2, 2, 2, 2, 1 }));
    expectSplitsFollowDensities (first);

    // A new gesture from 6 back to 3 advances the same steps again, to 3. That needs the first
    // drag's mouse up to have re-armed them.
    dragAcross (firstLane, first, { centreOf (6), centreOf (5), centreOf (4), centreOf (3) });
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));
    EXPECT_EQ (densities (first, 2, 7), (std::vector<int> { 1, 3, 3, 3, 3, 1 }));
    expectSplitsFollowDensities (first);

    for (int i = 3; i <= 6; ++i)
        EXPECT_TRUE (first.densitySteps[(size_t) i]->cycleArmed) << "mouse up arms every step again";

    EXPECT_TRUE (densities (second, 0, 63) == std::vector<int> (64, 1)) << "unlinked: the other sequence keeps its densities";
}

TEST_F (DensityLaneFixture, DragOnABoundaryAdvancesBothSteps)
{
    // x 40 is the shared edge of step 3 (30 to 40) and step 4 (40 to 50), and both advance. This
    // is checked without draining the queue.
    dragAcross (firstLane, first, { centreOf (3), 40.0f });
    EXPECT_EQ (densities (first, 2, 5), (std::vector<int> { 1, 2, 2, 1 }));
}

TEST_F (DensityLaneFixture, ClickCyclesOnlyEnabledStepsAndUpdatesTheSplit)
{
    // A click on density 4 gives 1, and the next click gives 2. The split follows as 0, then 1,
    // and the second check drains no queue.
    first.densitySteps[9]->setDensity (4);
    first.steps[9]->setDensity (4);
    click (firstLane, first, 9);
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));
    EXPECT_EQ (first.densitySteps[9]->getDensity(), 1);
    EXPECT_EQ (first.steps[9]->split.load(), 0);

    click (firstLane, first, 9);
    EXPECT_EQ (first.densitySteps[9]->getDensity(), 2);
    EXPECT_EQ (first.steps[9]->split.load(), 1);

    // Step 12 is locked in the model and disabled in the lane. Neither the click nor a drag across
    // it changes it, while steps 11 and 13 go from 1 to 2.
    first.steps[12]->setLocked (true);
    first.densitySteps[12]->setDisabled (true);
    click (firstLane, first, 12);
    dragAcross (firstLane, first, { centreOf (11), centreOf (12), centreOf (13) });
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));
    EXPECT_EQ (densities (first, 11, 13), (std::vector<int> { 2, 1, 2 })) << "a disabled step keeps its density";
}

//==============================================================================
struct MirrorCase
{
    // mirrored is the expected outcome for the other four flags.
    bool link, stereo, otherLocked, fromSecondLane, mirrored;
};

void PrintTo (const MirrorCase& c, std::ostream* os)
{
    *os << "link " << c.link << ", stereo " << c.stereo << ", other locked " << c.otherLocked
        << ", from the second lane " << c.fromSecondLane;
}

struct DensityLaneMirror : DensityLaneFixture, ::testing::WithParamInterface<MirrorCase> {};

TEST_P (DensityLaneMirror, DragsAreCopiedIntoTheOtherSequenceOnlyWhenLinkedInStereo)
{
    const auto& c = GetParam();
    // link is always set on the first sequence, even when the gesture comes from the second lane;
    // the second case expects mirroring all the same.
    auto& source = c.fromSecondLane ? second : first;
    auto& other = c.fromSecondLane ? first : second;
    auto& lane = c.fromSecondLane ? secondLane : firstLane;

    first.setLinkSequenceActive (c.link);
    processor.manager.volume->setStereoMode (c.stereo);
    other.steps[7]->setLocked (c.otherLocked);
    source.densitySteps[7]->setDensity (2);
    source.steps[7]->setDensity (2);

    // Starting from 2, a click gives 3 and a drag inside step 7 (x 75 and 77) gives 4. Only the
    // drag's result may appear in the other sequence, either as 4 or left at 1, and step 8 there
    // must stay at 1.
    click (lane, source, 7);
    EXPECT_EQ (source.densitySteps[7]->getDensity(), 3);
    EXPECT_EQ (other.densitySteps[7]->getDensity(), 1) << "a single click is not mirrored";

    dragAcross (lane, source, { centreOf (7), centreOf (7) + 2.0f });
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));
    ASSERT_EQ (source.densitySteps[7]->getDensity(), 4);

    const int expected = c.mirrored ? 4 : 1;
    EXPECT_EQ (other.densitySteps[7]->getDensity(), expected);
    EXPECT_EQ (other.steps[7]->split.load(), expected - 1);
    EXPECT_EQ (other.densitySteps[8]->getDensity(), 1);
}

// Only the first two cases mirror: link and stereo both on and the target step unlocked, from
// either lane. A locked target, mono mode or link off each leave the other sequence alone.
INSTANTIATE_TEST_SUITE_P (Cases, DensityLaneMirror, ::testing::Values (
    MirrorCase { true, true, false, false, true },
    MirrorCase { true, true, false, true, true },
    MirrorCase { true, true, true, false, false },
    MirrorCase { true, false, false, false, false },
    MirrorCase { false, true, false, false, false }));

//==============================================================================
TEST_F (DensityLaneFixture, DensityResetIsCarriedOutByTheLaneOfThatSequence)
{
    for (auto* s : { &first, &second })
        for (int i = 0; i < KWSequencer::numSteps; ++i)
        {
            // 1 + i % 4 cycles through 1, 2, 3, 4, so step 2 holds 3, the value checked on the
            // second sequence after the first reset.
            s->densitySteps[(size_t) i]->setDensity (1 + i % 4);
            s->steps[(size_t) i]->setDensity (1 + i % 4);
        }

    first.densityReset();
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));
    EXPECT_TRUE (densities (first, 0, 63) == std::vector<int> (64, 1));
    expectSplitsFollowDensities (first);
    EXPECT_EQ (second.densitySteps[2]->getDensity(), 3) << "the second lane hears only the second sequence";

    // This second reset is checked without draining the queue.
    second.densityReset();
    EXPECT_TRUE (densities (second, 0, 63) == std::vector<int> (64, 1));
    expectSplitsFollowDensities (second);
}

TEST (DensityLane, WithoutALaneADensityResetChangesNothing)
{
    // There is no lane here, and the reset leaves density 3 and split 2.
    KWProcessor processor;
    auto& s = processor.firstSequencer;
    s.densitySteps[5]->setDensity (3);
    s.steps[5]->setDensity (3);

    s.densityReset();
    EXPECT_TRUE (testing_support::runUntilDelivered (processor.manager.messageQueue));
    EXPECT_EQ (s.densitySteps[5]->getDensity(), 3);
    EXPECT_EQ (s.steps[5]->split.load(), 2);
}

TEST_F (DensityLaneFixture, ShorterSequenceSpreadsItsStepsOverTheWidth)
{
    // At 16 steps each step is 640 / 16 = 40 px wide, so step 0 spans 0 to 40 and step 15 spans
    // 600 to 640. Step 16 stays visible but sits at x 640, just outside the lane, and step 17 is
    // hidden.
    first.setSequencerLength (16);
    EXPECT_EQ (firstLane.getNumSteps(), 16);
    EXPECT_EQ (secondLane.getNumSteps(), 64) << "the second lane follows its own sequence";

    EXPECT_EQ (first.densitySteps[0]->getBounds(), juce::Rectangle<int> (0, 0, 40, 40));
    EXPECT_EQ (first.densitySteps[15]->getBounds(), juce::Rectangle<int> (600, 0, 40, 40));
    EXPECT_TRUE (first.densitySteps[16]->isVisible());
    EXPECT_EQ (first.densitySteps[16]->getX(), 640) << "visible, but beyond the lane's edge";
    EXPECT_FALSE (first.densitySteps[17]->isVisible());

    // At the very right edge the mouse touches the step past the end too; only the last step
    // of the sequence advances.
    dragAcross (firstLane, first, { 620.0f, 640.0f });
    EXPECT_EQ (densities (first, 15, 16), (std::vector<int> { 2, 1 }));
}

//==============================================================================
struct MarkersCase
{
    // The dots are laid out for this quantization and length. dotSteps and majorSteps list, left
    // to right, the step indices of the dots that fall inside the 640-pixel row.
    KWNoteLength noteValue;
    int length;
    std::vector<int> dotSteps;     // the steps under the dots inside the row
    std::vector<int> majorSteps;
};

// gtest uses this to name a failing parameter; the enum's int value indexes quantizationNames.
void PrintTo (const MarkersCase& c, std::ostream* os)
{
    *os << quantizationNames[(int) c.noteValue] << ", " << c.length << " steps";
}

struct SequencerMarkers : ::testing::TestWithParam<MarkersCase> {};

TEST_P (SequencerMarkers, DotsFollowTheLengthAndTheNoteValueFromTheStart)
{
    const auto& c = GetParam();
    KWProcessor processor;
    processor.firstSequencer.setSequencerLength (c.length);
    processor.firstSequencer.setQuantization (c.noteValue);

    KWSequencerMarkers markers (&processor.manager);
    markers.setSize (640, 20);

    // A dot's x is turned back into a step index. For example, with 7 steps a step is 91.43 px
    // wide, so x 366 rounds to step 4.
    const float stepWidth = 640.0f / (float) c.length;
    std::vector<int> dotSteps, majorSteps;

    for (int i = 0; i < KWSequencerMarkers::numMarkPoints; ++i)
    {
        auto& dot = markers.getMarkPoint (i);

        // Mark points beyond the right edge are left out. Each one inside the row must be visible.
        if (dot.getX() >= markers.getWidth())
            continue;

        const int step = juce::roundToInt ((float) dot.getX() / stepWidth);
        dotSteps.push_back (step);

        if (dot.major)
            majorSteps.push_back (step);

        // Width runs to the next step's rounded start, so rounding leftovers go into the widths.
        // With 7 steps, a dot at x 366 is 457 − 366 = 91 px wide.
        EXPECT_EQ (dot.getWidth(), juce::roundToInt ((float) (step + 1) * stepWidth) - dot.getX()) << "one step wide";
        EXPECT_TRUE (dot.isVisible());
    }

    EXPECT_EQ (dotSteps, c.dotSteps);
    EXPECT_EQ (majorSteps, c.majorSteps);
}

// In these cases the plain note values give a dot every four steps and the triplets every three,
// with majors at twice that spacing. With 7 steps, only steps 0 and 4 get dots.
INSTANTIATE_TEST_SUITE_P (Cases, SequencerMarkers, ::testing::Values (
    MarkersCase { KWNoteLength::sixteenth, 64,
                  { 0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60 },
                  { 0, 8, 16, 24, 32, 40, 48, 56 } },
    MarkersCase { KWNoteLength::sixteenthTriplet, 64,
                  { 0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45, 48, 51, 54, 57, 60, 63 },
                  { 0, 9, 18, 27, 36, 45, 54, 63 } },
    MarkersCase { KWNoteLength::quarterTriplet, 16, { 0, 3, 6, 9, 12, 15 }, { 0, 9 } },
    MarkersCase { KWNoteLength::whole, 16, { 0, 4, 8, 12 }, { 0, 8 } },
    MarkersCase { KWNoteLength::sixtyFourth, 7, { 0, 4 }, { 0 } }));

TEST (SequencerMarkers, FollowTheLengthAndTheTripletModeTheyAreGiven)
{
    KWProcessor processor;
    processor.firstSequencer.setSequencerLength (64);
    processor.firstSequencer.setQuantization (KWNoteLength::sixteenth);

    KWSequencerMarkers markers (&processor.manager);
    markers.setSize (640, 20);
    EXPECT_FALSE (markers.tripletMode);

    // At 32 steps each step is 20 px wide, so mark point 1 at x 80 sits on step 4.
    processor.firstSequencer.setSequencerLength (32);
    EXPECT_EQ (markers.getNumSteps(), 32);
    EXPECT_EQ (markers.getMarkPoint (1).getBounds(), juce::Rectangle<int> (80, 0, 20, 20));

    processor.secondSequencer.setSequencerLength (16);
    EXPECT_EQ (markers.getNumSteps(), 32) << "only the first sequence counts";

    // resized() is called so the new mode is laid out. Point 1 then moves to x 60 (step 3) and is
    // minor, while point 3 is major.
    markers.tripletMode = true;
    markers.resized();
    EXPECT_EQ (markers.getMarkPoint (1).getBounds(), juce::Rectangle<int> (60, 0, 20, 20));
    EXPECT_FALSE (markers.getMarkPoint (1).major);
    EXPECT_TRUE (markers.getMarkPoint (3).major);

    // For every note length, isTriplet must agree with whether its name ends in "T"; the
    // out-of-range value 40 must give false.
    for (int q = 0; q < numNoteLengths; ++q)
        EXPECT_EQ (KWSequencerMarkers::isTriplet ((KWNoteLength) q), quantizationNames[q].endsWith ("T"));

    EXPECT_FALSE (KWSequencerMarkers::isTriplet ((KWNoteLength) 40)) << "beyond the list: no triplet";
}

TEST (SequencerMarkers, MajorDotsAreDarkWithAWhiteCentreMinorDotsSmallAndGrey)
{
    MarkPoint dot;
    // The centre is (10, 20) and the fractions in the messages are of the height 40. The major
    // disc is 16 px across (radius 8), so (10, 25) is dark and (10, 30) is empty. The minor disc
    // is 8 px across (radius 4), so (10, 25) is empty.
    dot.setSize (20, 40);

    dot.major = true;
    auto image = dot.createComponentSnapshot (dot.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (10, 20), juce::Colour (0xffffffff)) << "white centre, 0.07 h across";
    EXPECT_EQ (image.getPixelAt (10, 25), juce::Colour (0xff1b1c1f)) << "dark disc, 0.40 h across";
    EXPECT_EQ (image.getPixelAt (10, 30).getAlpha(), 0);

    dot.major = false;
    image = dot.createComponentSnapshot (dot.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (10, 20), juce::Colour (0xff32373d)) << "grey disc, 0.20 h across";
    EXPECT_EQ (image.getPixelAt (10, 25).getAlpha(), 0);
}

TEST (DensityLane, OpenedOnAShortSequenceIsLaidOutForItAtOnce)
{
    KWProcessor processor;
    processor.secondSequencer.setSequencerLength (16);

    // The lane is built after the length is set to 16, and its first setSize already lays out 16
    // steps. The index fields match positions even for the hidden steps up to 63.
    KWDensitySequencerComponent lane (&processor.manager, &processor.secondSequencer, true);
    lane.setSize (640, 40);
    EXPECT_EQ (lane.getNumSteps(), 16);
    EXPECT_EQ (processor.secondSequencer.densitySteps[15]->getBounds(), juce::Rectangle<int> (600, 0, 40, 40));
    EXPECT_EQ (processor.secondSequencer.densitySteps[0]->index, 0);
    EXPECT_EQ (processor.secondSequencer.densitySteps[63]->index, 63);
}
