/*
 * Keeps a range of whole steps, minStep to maxStep, over stepsCount columns of equal width, and
 * lets the mouse edit it. resized sets stepWidth, which stepAt and getZone use to turn a position
 * into a step and a zone. mouseDown stores that zone as dragMode, mouseDrag then calls setMin,
 * setMax or setRange, and those clamp the value, repaint and send rangeBarValueChanged. mouseUp
 * and a double click close the gesture with rangeBarDragEnded.
 */
#include "KWRangeBar.h"

#include <cmath>

namespace
{
// Duration of the fade that follows a double click.
constexpr int fadeInMs = 100;
constexpr juce::uint32 trackColour = 0xff1b1c1f;
constexpr juce::uint32 rangeColour = 0xff00ff94;
} // namespace

KWRangeBar::KWRangeBar() = default;

KWRangeBar::~KWRangeBar()
{
    // Stops a fade from a double click that may still be running, so it does not outlive the bar.
    // False leaves the bar where the fade had put it.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
}

//==============================================================================
void KWRangeBar::notifyValueChanged()
{
    // A walk posted from another thread reports the range as it is when it runs.
    listeners.call ([this] (Listener& l) { l.rangeBarValueChanged (this, minStep, maxStep); });
}

// Clamps each end on its own to 0 … stepsCount − 1, so with 64 steps (−3, 70) becomes 0 … 63. It
// does not order the ends: the drag code keeps the first end below the last. The notification
// argument is not read.
void KWRangeBar::setRange (int newMin, int newMax, juce::NotificationType)
{
    newMin = juce::jlimit (0, stepsCount - 1, newMin);
    newMax = juce::jlimit (0, stepsCount - 1, newMax);

    // Returns early so that a drag staying inside one step sends no listener calls.
    if (newMin == minStep && newMax == maxStep)
        return;

    minStep = newMin;
    maxStep = newMax;
    repaint();
    notifyValueChanged();
}

void KWRangeBar::setMin (int step, juce::NotificationType n)
{
    // The first step may reach at most stepsCount − 2, so one step is always left for the last.
    // With 64 steps, setMin (63) gives 62. maxStep is not consulted.
    step = step < 0 ? 0 : juce::jmin (step, stepsCount - 2);

    if (step == minStep)
        return;

    minStep = step;
    repaint();

    if (n == juce::sendNotification)
        notifyValueChanged();
}

void KWRangeBar::setMax (int step, juce::NotificationType n)
{
    step = step < 0 ? 0 : juce::jmin (step, stepsCount - 1);

    if (step == maxStep)
        return;

    maxStep = step;
    repaint();

    if (n == juce::sendNotification)
        notifyValueChanged();
}

void KWRangeBar::setStepsCount (int steps, juce::NotificationType n)
{
    // Stored first, so that setMax and setMin below clamp against the new count.
    stepsCount = steps;

    // setMax clamps steps down to steps − 1. Example: going from 64 to 16 steps with range 20 …
    // 40, the last step becomes 15; the first step 20 is then not below it, so setMin (15) clamps
    // it to 14, giving 14 … 15.
    if (maxStep >= stepsCount)
        setMax (steps, n);

    if (minStep >= maxStep)
        setMin (maxStep, n);

    // Recomputes stepWidth for the new count before any more mouse input. Listeners are told even
    // when n is dontSendNotification.
    resized();
    repaint();
    notifyValueChanged();
}

//==============================================================================
int KWRangeBar::stepAt (float x) const
{
    // x / stepWidth can round up to stepsCount just inside the right edge.
    return juce::jmin ((int) std::floor (x / stepWidth), stepsCount - 1);
}

// Any x outside 0 … width is outsideBar. With stepWidth 10 and minStep 5, x from 50 up to 58 grabs
// the left end. With maxStep 9, x above 92 up to 100 grabs the right end.
KWRangeBar::Zone KWRangeBar::getZone (float x) const
{
    if (x < 0.0f || x >= (float) getWidth())
        return outsideBar;

    const int s = stepAt (x);
    const float left = (float) s * stepWidth;

    // Tested first, so when both ends share one step, the left 80 % of that step grabs the left
    // end.
    if (s == minStep && x < left + 0.8f * stepWidth)
        return leftHandle;

    if (s == maxStep && x > left + 0.2f * stepWidth)
        return rightHandle;

    // The rest of the range, including the inner 20 % sliver of each end step, moves the whole
    // segment.
    if (s >= minStep && s <= maxStep)
        return insideRange;

    return outsideRange;
}

void KWRangeBar::mouseMove (const juce::MouseEvent& e)
{
    switch (getZone (e.position.x))
    {
        case leftHandle:   setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor); break;
        case rightHandle:  setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor); break;
        case insideRange:  setMouseCursor (juce::MouseCursor::DraggingHandCursor); break;
        case outsideRange:
        case outsideBar:   setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }
}

// mouseMove stops arriving once the pointer leaves, so the cursor is reset here.
void KWRangeBar::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void KWRangeBar::mouseDown (const juce::MouseEvent& e)
{
    const auto x = e.position.x;
    dragMode = getZone (x);

    if (dragMode == outsideBar)
        return;

    // The step that whole-segment drags measure their offset from.
    dragAnchorStep = stepAt (x);

    if (dragMode == outsideRange)
    {
        // A press beside the range pulls the nearer end to it and goes on dragging that end.
        if (dragAnchorStep < minStep)
        {
            // setMin clamps the pressed step to stepsCount − 2, so a press on the last column
            // cannot make it the first step.
            setMin (dragAnchorStep, juce::sendNotification);
            dragMode = leftHandle;
        }
        else
        {
            setMax (dragAnchorStep, juce::sendNotification);
            dragMode = rightHandle;
        }
    }
}

void KWRangeBar::mouseDrag (const juce::MouseEvent& e)
{
    const auto x = e.position.x;

    // Positions off the bar are ignored rather than clamped, so dragging past an edge keeps the
    // last value set inside it.
    if (dragMode == outsideBar || x < 0.0f || x >= (float) getWidth())
        return;

    const int s = stepAt (x);

    if (dragMode == leftHandle)
    {
        // Keeps the first step at least one below the last. Comparing with minStep avoids calls
        // when the step has not changed.
        if (s != minStep && s <= maxStep - 1)
            setMin (s, juce::sendNotification);
    }
    else if (dragMode == rightHandle)
    {
        if (s != maxStep && s >= minStep + 1)
            setMax (s, juce::sendNotification);
    }
    else if (dragMode == insideRange && s != dragAnchorStep)
    {
        // Shifts the range by the number of steps moved and keeps its length. Range 10 … 20 with
        // the anchor at 15, dragged to 18, becomes 13 … 23. Range 50 … 60 moved by +5 would end at
        // 65, so it stops at 53 … 63.
        const int delta = s - dragAnchorStep;
        const int length = maxStep - minStep;

        if (minStep + delta < 0)
            setRange (0, length);
        else if (maxStep + delta > stepsCount - 1)
            setRange (stepsCount - 1 - length, stepsCount - 1);
        else
            setRange (minStep + delta, maxStep + delta);

        // The anchor follows the mouse even when an edge stopped the range, so the next delta
        // counts from here.
        dragAnchorStep = s;
    }
}

void KWRangeBar::mouseUp (const juce::MouseEvent&)
{
    // Ends the gesture, so a drag without a new press changes nothing. The final range is reported
    // even when it never changed.
    dragMode = outsideBar;
    listeners.call ([this] (Listener& l) { l.rangeBarDragEnded (minStep, maxStep); });
}

void KWRangeBar::mouseDoubleClick (const juce::MouseEvent&)
{
    setRange (0, stepsCount - 1);

    // The animator leaves a visible component at full alpha alone: start just below it.
    setAlpha (0.9f);
    // After setAlpha (0.9) the fade has something to animate, so the bar visibly flashes in over
    // fadeInMs.
    juce::Desktop::getInstance().getAnimator().fadeIn (this, fadeInMs);

    // A double click counts as a finished gesture, like a mouse up.
    listeners.call ([this] (Listener& l) { l.rangeBarDragEnded (minStep, maxStep); });
}

//==============================================================================
void KWRangeBar::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The track fills about the top half. For a height of 21, (int) 10.5 is 10, so t is 11.
    const auto t = (float) juce::jmax (0, getHeight() - (int) (0.5f * h));
    const auto corner = 0.25f * h;

    g.setColour (juce::Colour (trackColour));
    g.fillRoundedRectangle (0.0f, 0.0f, w, t, corner);

    const auto count = (float) stepsCount;
    // The segment runs from the left edge of minStep to the right edge of maxStep. It is computed
    // from the count, not stepWidth. With 64 steps, a width of 320 and range 10 … 20, it spans x
    // 50 to 105.
    const auto left = (float) minStep / count * w;
    const auto right = (float) (maxStep + 1) / count * w;

    g.setColour (juce::Colour (rangeColour));
    // Inset by 1.3 % of the track height at top and bottom.
    g.fillRoundedRectangle (left, 0.013f * t, right - left, juce::jmax (0.0f, t - 0.026f * t), corner);
}

void KWRangeBar::resized()
{
    // Must run before any mouse input: stepAt divides by this width.
    stepWidth = (float) getWidth() / (float) stepsCount;
}
