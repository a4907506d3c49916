/*
 * Drives KWRangeBar, a two-ended range over discrete steps, by calling its mouse handlers directly
 * with synthetic events. Recorder turns each listener callback into a Call, so a whole gesture can
 * be compared with one expected sequence. The fixture uses a 300-pixel bar of 32 steps, so step
 * edges fall between whole pixels. setRangeQuietly arranges a starting range without those
 * notifications reaching the recorder. The tests cover hit zones and cursors, press, drag and
 * release gestures, moves that stop at either end, double click, step-count changes, setter
 * notification rules, listener order and painting.
 */
#include "KWRangeBar.h"
#include "TestMessageLoop.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One recorded callback: ended tells a drag end from a value change, and operator== lets whole
// call sequences be compared with EXPECT_EQ.
struct Call
{
    bool ended;
    int first, last;
    bool operator== (const Call& o) const { return ended == o.ended && first == o.first && last == o.last; }
};

void PrintTo (const Call& c, std::ostream* os)
{
    *os << (c.ended ? "ended " : "changed ") << c.first << ".." << c.last;
}

Call changed (int first, int last) { return { false, first, last }; }
Call ended (int first, int last)   { return { true, first, last }; }

struct Recorder : KWRangeBar::Listener
{
    void rangeBarDragEnded (int first, int last) override                  { calls.push_back (ended (first, last)); }
    void rangeBarValueChanged (KWRangeBar*, int first, int last) override { calls.push_back (changed (first, last)); }

    std::vector<Call> calls;
};

/** A bar of 32 steps, 300 pixels wide: a step is 9.375 pixels, so the handles sit off the
    whole-pixel grid and integer division would misplace them. */
struct RangeBarFixture : ::testing::Test
{
    // The size is set first so that the step geometry applies to 300 pixels. The step count is set
    // before the recorder is attached, and setRange 0..31 selects all 32 steps.
    RangeBarFixture()
    {
        bar.setSize (300, 20);
        bar.setStepsCount (32, juce::dontSendNotification);
        bar.setRange (0, 31);
        bar.addListener (&recorder);
    }

    // The recorder is detached in the destructor body, which runs before any member is destroyed;
    // recorder is declared after bar and so is destroyed first.
    ~RangeBarFixture() override { bar.removeListener (&recorder); }

    // 9.375 pixels per step. For example, at (4, 0.1f) is 4.1 × 9.375 = 38.4375, and at (6) is the
    // middle of step 6, 60.9375.
    static constexpr float stepWidth = 300.0f / 32.0f;

    /** x at a fraction of the way into a step. */
    static float at (int step, float fraction = 0.5f) { return ((float) step + fraction) * stepWidth; }

    // The press origin is always downX, so drag and release events carry where the gesture began;
    // y stays at 10, mid-height.
    juce::MouseEvent event (float x, bool dragged = false)
    {
        return kwtest::mouseEvent (bar, { x, 10.0f }, { downX, 10.0f }, dragged);
    }

    // downX must be stored before event builds the press, because event reads it.
    void press (float x)  { downX = x; bar.mouseDown (event (x)); }
    void drag (float x)   { bar.mouseDrag (event (x, true)); }
    void release (float x) { bar.mouseUp (event (x, true)); }

    // setRange notifies listeners whatever notification it is given, so the recorder is taken off
    // while the range is arranged.
    void setRangeQuietly (int first, int last)
    {
        bar.removeListener (&recorder);
        bar.setRange (first, last);
        bar.addListener (&recorder);
    }

    KWRangeBar bar;
    Recorder recorder;
    float downX = 0.0f;
};
} // namespace

//==============================================================================
struct ZoneCase
{
    int first, last;
    float x;
    KWRangeBar::Zone zone;
    juce::MouseCursor::StandardCursorType cursor;
};

void PrintTo (const ZoneCase& c, std::ostream* os) { *os << "range " << c.first << ".." << c.last << " at x " << c.x; }

struct RangeBarZones : RangeBarFixture, ::testing::WithParamInterface<ZoneCase> {};

TEST_P (RangeBarZones, PressPositionPicksTheZoneAndHoverTheCursor)
{
    const auto& c = GetParam();
    setRangeQuietly (c.first, c.last);

    // getZone answers without changing the bar. The cursor is checked separately after mouseMove
    // and must go back to normal on mouseExit.
    EXPECT_EQ (bar.getZone (c.x), c.zone);

    bar.mouseMove (event (c.x));
    EXPECT_TRUE (bar.getMouseCursor() == juce::MouseCursor (c.cursor));

    bar.mouseExit (event (c.x));
    EXPECT_TRUE (bar.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

using Z = KWRangeBar::Zone;
using MC = juce::MouseCursor;

// The left part of a range's first step is the left handle and the right part of its last step is
// the right handle; everything between is inside. A one-step range such as 4..4 is split: 0.7 into
// step 4 (44.06 px) is the left handle and 0.9 is the right. An x below 0, or at the full
// 300-pixel width, is outside the bar. For 0..30, 292 px falls in step 31 (31.1), beyond the
// range, while 290 px falls in step 30 (30.9), on its right handle.
INSTANTIATE_TEST_SUITE_P (Cases, RangeBarZones, ::testing::Values (
    ZoneCase { 4, 9, RangeBarFixture::at (4, 0.1f), Z::leftHandle, MC::LeftEdgeResizeCursor },
    ZoneCase { 4, 9, RangeBarFixture::at (4, 0.9f), Z::insideRange, MC::DraggingHandCursor },
    ZoneCase { 4, 4, RangeBarFixture::at (4, 0.7f), Z::leftHandle, MC::LeftEdgeResizeCursor },
    ZoneCase { 4, 4, RangeBarFixture::at (4, 0.9f), Z::rightHandle, MC::RightEdgeResizeCursor },
    ZoneCase { 4, 9, RangeBarFixture::at (9, 0.1f), Z::insideRange, MC::DraggingHandCursor },
    ZoneCase { 4, 9, RangeBarFixture::at (9, 0.9f), Z::rightHandle, MC::RightEdgeResizeCursor },
    ZoneCase { 4, 9, RangeBarFixture::at (6), Z::insideRange, MC::DraggingHandCursor },
    ZoneCase { 4, 9, RangeBarFixture::at (20), Z::outsideRange, MC::NormalCursor },
    ZoneCase { 4, 9, RangeBarFixture::at (2), Z::outsideRange, MC::NormalCursor },
    ZoneCase { 4, 9, -1.0f, Z::outsideBar, MC::NormalCursor },
    ZoneCase { 4, 9, 300.0f, Z::outsideBar, MC::NormalCursor },
    // Just inside the right edge lies step 31 (whole-pixel steps of 9 would put it past 32).
    ZoneCase { 0, 31, 299.5f, Z::rightHandle, MC::RightEdgeResizeCursor },
    ZoneCase { 0, 30, 292.0f, Z::outsideRange, MC::NormalCursor },
    ZoneCase { 0, 30, 290.0f, Z::rightHandle, MC::RightEdgeResizeCursor }));

//==============================================================================
TEST_F (RangeBarFixture, PressBesideTheRangeExtendsItAndKeepsDraggingThatEnd)
{
    // Pressing at step 20, right of 4..9, moves the right end there at once and keeps dragging
    // that end. A drag within the same step sends nothing. Release reports ended and sets the drag
    // mode back to outsideBar, its idle value.
    setRangeQuietly (4, 9);

    press (at (20));
    EXPECT_EQ (bar.getMaxStep(), 20);
    EXPECT_EQ (bar.getDragMode(), KWRangeBar::rightHandle);

    drag (at (21));
    drag (at (21, 0.9f));   // same step: nothing new
    drag (at (22));
    release (at (22));

    EXPECT_EQ (recorder.calls, (std::vector<Call> { changed (4, 20), changed (4, 21), changed (4, 22), ended (4, 22) }));
    EXPECT_EQ (bar.getDragMode(), KWRangeBar::outsideBar);

    recorder.calls.clear();
    press (at (1));
    drag (at (0));
    release (at (0));
    EXPECT_EQ (recorder.calls, (std::vector<Call> { changed (1, 22), changed (0, 22), ended (0, 22) }));
}

// The left handle, dragged from step 4 towards 14, stops at 8 while the end stays at 9. The right
// handle, dragged down to 0, stops at 9. So edge drags never leave fewer than two steps, even
// though setRange accepts a one-step range.
TEST_F (RangeBarFixture, EdgeDragsKeepAtLeastTwoSteps)
{
    setRangeQuietly (4, 9);

    press (at (4, 0.1f));

    for (int s = 5; s <= 14; ++s)
        drag (at (s));

    release (at (14));
    EXPECT_EQ (bar.getMinStep(), 8);
    EXPECT_EQ (bar.getMaxStep(), 9);

    press (at (9, 0.9f));

    for (int s = 8; s >= 0; --s)
        drag (at (s));

    release (at (0));
    EXPECT_EQ (bar.getMinStep(), 8);
    EXPECT_EQ (bar.getMaxStep(), 9);
}

struct MoveCase
{
    int target;
    int first, last;
};

void PrintTo (const MoveCase& c, std::ostream* os) { *os << "to step " << c.target; }

struct RangeBarMoves : RangeBarFixture, ::testing::WithParamInterface<MoveCase> {};

// A press at step 15 inside 10..20 moves the whole range by the mouse's step offset. Dragging to
// 17 gives +2 and lands on 12..22. Dragging to 0 asks for -15 and is clamped to 0..10. Dragging to
// 31 is clamped to 21..31.
TEST_P (RangeBarMoves, MovingKeepsTheLengthAndStopsAgainstEitherEnd)
{
    setRangeQuietly (10, 20);
    press (at (15));
    // ASSERT stops here if the press did not start a move, because the checks below would mean
    // nothing.
    ASSERT_EQ (bar.getDragMode(), KWRangeBar::insideRange);

    drag (at (GetParam().target));
    release (at (GetParam().target));

    EXPECT_EQ (bar.getMinStep(), GetParam().first);
    EXPECT_EQ (bar.getMaxStep(), GetParam().last);
    EXPECT_EQ (bar.getMaxStep() - bar.getMinStep(), 10);
    EXPECT_EQ (recorder.calls.back(), ended (GetParam().first, GetParam().last));
}

INSTANTIATE_TEST_SUITE_P (Cases, RangeBarMoves, ::testing::Values (
    MoveCase { 0, 0, 10 },
    MoveCase { 31, 21, 31 },
    MoveCase { 17, 12, 22 },
    MoveCase { 12, 7, 17 }));

// Once the range is pinned, the anchor follows the mouse. The drag to 3 is therefore +3 from step
// 0, giving 3..13; measured from the press at 15 it would still be pinned at 0..10.
TEST_F (RangeBarFixture, MoveFollowsTheMouseStepByStepAfterHittingAnEnd)
{
    setRangeQuietly (10, 20);
    press (at (15));
    drag (at (0));       // pinned at 0..10; the anchor moves to step 0
    drag (at (3));
    EXPECT_EQ (bar.getMinStep(), 3);
    EXPECT_EQ (bar.getMaxStep(), 13);
}

// The x values 300, 350 and -5 lie outside the bar, so those drags are ignored and the end stays
// at 12; a release outside the bar still ends the gesture.
TEST_F (RangeBarFixture, DraggingOutsideTheBarChangesNothing)
{
    setRangeQuietly (4, 9);
    press (at (9, 0.9f));
    drag (at (12));
    drag (300.0f);
    drag (350.0f);
    drag (-5.0f);
    release (350.0f);

    EXPECT_EQ (bar.getMaxStep(), 12);
    EXPECT_EQ (recorder.calls, (std::vector<Call> { changed (4, 12), ended (4, 12) }));
}

// A press outside the bar starts no drag, so the drag to step 20 changes nothing; the release
// still reports ended with 4..9.
TEST_F (RangeBarFixture, PressOutsideTheBarOnlyEndsAGesture)
{
    setRangeQuietly (4, 9);
    press (-3.0f);
    drag (at (20));
    release (at (20));
    EXPECT_EQ (recorder.calls, (std::vector<Call> { ended (4, 9) }));
}

TEST_F (RangeBarFixture, DoubleClickRestoresTheFullRangeWithAFadeIn)
{
    setRangeQuietly (5, 9);

    // The toolkit delivers the double click after the second release; the presses inside
    // the range changed nothing.
    press (at (7));
    release (at (7));
    press (at (7));
    release (at (7));
    recorder.calls.clear();

    bar.mouseDoubleClick (kwtest::mouseEvent (bar, { at (7), 10.0f }, { at (7), 10.0f }, false, 2));

    // A double click selects the full range 0..31 and ends the gesture. It also drops the alpha,
    // and the message loop must run for the alpha to climb back to 1.
    EXPECT_EQ (recorder.calls, (std::vector<Call> { changed (0, 31), ended (0, 31) }));
    EXPECT_LT (bar.getAlpha(), 0.5f) << "the fade starts from transparent";
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return bar.getAlpha() == 1.0f; }));

    // Already full: no change to announce, but the gesture still ends.
    recorder.calls.clear();
    bar.mouseDoubleClick (kwtest::mouseEvent (bar, { at (3), 10.0f }, { at (3), 10.0f }, false, 2));
    EXPECT_EQ (recorder.calls, (std::vector<Call> { ended (0, 31) }));
    EXPECT_TRUE (testing_support::runMessageLoopUntil ([&] { return bar.getAlpha() == 1.0f; }));
}

//==============================================================================
struct StepsCountCase
{
    int first, last, steps;
    juce::NotificationType n;
    std::vector<Call> calls;
};

void PrintTo (const StepsCountCase& c, std::ostream* os)
{
    *os << "range " << c.first << ".." << c.last << " to " << c.steps << " steps";
}

struct RangeBarStepsCount : ::testing::TestWithParam<StepsCountCase> {};

// The recorder is attached only around setStepsCount, so the recorded calls come from that call
// alone.
TEST_P (RangeBarStepsCount, ShorterSequencePullsTheRangeInsideWithoutEndingAGesture)
{
    const auto& c = GetParam();
    KWRangeBar bar;
    bar.setSize (640, 20);
    bar.setRange (c.first, c.last);

    Recorder recorder;
    bar.addListener (&recorder);
    bar.setStepsCount (c.steps, c.n);
    bar.removeListener (&recorder);

    EXPECT_EQ (recorder.calls, c.calls);
    EXPECT_EQ (bar.getStepsCount(), c.steps);
}

// A shorter sequence pulls the range inside it while keeping two steps: 20..40 in 16 steps becomes
// 14..15, and 0..63 in 2 steps becomes 0..1. Every row ends with a changed call, even with
// dontSendNotification. With sendNotification each changed end is announced as well, which exposes
// the passing state 20..15, where the end is clamped before the start. No row reports a drag end.
INSTANTIATE_TEST_SUITE_P (Cases, RangeBarStepsCount, ::testing::Values (
    StepsCountCase { 20, 40, 16, juce::dontSendNotification, { changed (14, 15) } },
    StepsCountCase { 20, 40, 16, juce::sendNotification, { changed (20, 15), changed (14, 15), changed (14, 15) } },
    StepsCountCase { 5, 5, 16, juce::sendNotification, { changed (5, 5) } },
    StepsCountCase { 5, 5, 64, juce::dontSendNotification, { changed (5, 5) } },
    StepsCountCase { 0, 63, 2, juce::dontSendNotification, { changed (0, 1) } },
    StepsCountCase { 3, 10, 32, juce::sendNotificationAsync, { changed (3, 10) } }));

// A fresh bar has 64 steps, all selected (0..63). setMin 70 is held one step below the end, at 62.
// Only sendNotification produces a callback: the async and sync variants leave the recorder empty,
// and the pending-message check at the end shows that no async call arrives later.
TEST (RangeBar, SetMinAndSetMaxLimitAndNotifyOnlyWhenAsked)
{
    KWRangeBar bar;
    Recorder recorder;
    bar.addListener (&recorder);

    bar.setMin (70, juce::dontSendNotification);
    EXPECT_EQ (bar.getMinStep(), 62);
    bar.setMin (10, juce::sendNotificationAsync);
    bar.setMin (11, juce::sendNotificationSync);
    EXPECT_EQ (bar.getMinStep(), 11);
    EXPECT_TRUE (recorder.calls.empty());

    // -3 clamps to 0 and is announced as 0..63. 0, and 80 (clamped to 63), leave the range
    // unchanged and stay silent. -1 clamps the end to 0, giving 0..0.
    bar.setMin (-3, juce::sendNotification);
    bar.setMin (0, juce::sendNotification);   // unchanged
    bar.setMax (80, juce::sendNotification);  // unchanged: 63 already
    bar.setMax (-1, juce::sendNotification);
    EXPECT_EQ (recorder.calls, (std::vector<Call> { changed (0, 63), changed (0, 0) }));

    // setRange notifies every change whatever it is told, and clamps both ends.
    recorder.calls.clear();
    // -4..99 clamps to 0..63 and is announced despite dontSendNotification; the second call
    // changes nothing and stays silent.
    bar.setRange (-4, 99, juce::dontSendNotification);
    bar.setRange (0, 63, juce::dontSendNotification);
    EXPECT_EQ (recorder.calls, (std::vector<Call> { changed (0, 63) }));

    EXPECT_TRUE (testing_support::runPendingMessages()); // an asynchronous notification would come by now
    EXPECT_EQ (recorder.calls.size(), 1u);
    bar.removeListener (&recorder);
}

TEST (RangeBar, ListenersAreCalledFromTheLastRegistered)
{
    struct Named : KWRangeBar::Listener
    {
        Named (std::vector<int>& o, int n) : order (o), name (n) {}
        void rangeBarDragEnded (int, int) override { order.push_back (name); }
        std::vector<int>& order;
        int name;
    };

    std::vector<int> order;
    Named a (order, 1), b (order, 2);
    KWRangeBar bar;
    bar.setSize (64, 10);
    bar.addListener (&a);
    bar.addListener (&b);
    // A release with no press before it still calls rangeBarDragEnded on each listener; b, added
    // last, hears it first.
    bar.mouseUp (kwtest::mouseEvent (bar, { 3.0f, 3.0f }));
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));
}

//==============================================================================
TEST (RangeBar, PaintsTheRangeOverTheTrackAtFractionalStepPositions)
{
    KWRangeBar bar;
    bar.setSize (300, 40);
    bar.setStepsCount (32, juce::dontSendNotification);
    bar.setRange (8, 30);

    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    ASSERT_TRUE (kwtest::writePicture (image, "range-bar.png"));

    const juce::Colour green (0xff00ff94), track (0xff1b1c1f);

    // The range spans 8/32 and 31/32 of the width: 75 … 290.6 pixels.
    const int midY = 10;
    // x 60 lies before 75 and x 293 lies past 290.6, so both show the bare track; x 80 and x 288
    // fall inside the range.
    EXPECT_EQ (image.getPixelAt (60, midY), track);
    EXPECT_EQ (image.getPixelAt (80, midY), green);
    EXPECT_EQ (image.getPixelAt (288, midY), green);
    EXPECT_EQ (image.getPixelAt (293, midY), track);

    // The track takes the upper half; below it the bar is transparent.
    EXPECT_EQ (image.getPixelAt (150, 30).getAlpha(), 0);
}
