#include "KWClickGuard.h"

#include <cmath>
#include <utility>

namespace
{
/** How far apart, on the screen and in each direction, the toolkit lets the presses of a mouse
    lie that it counts as one click. */
constexpr float clickTolerance = 8.0f;

/** How long after the double-click time the guard waits for input made within it. The toolkit
    hands on the mouse input that waits only after the messages that wait with it (a timer's
    call, say): input from before a check comes after it, never this long after, unless the
    message thread was held up again meanwhile, which makes the next check late. */
constexpr int handOnMs = 50;
} // namespace

KWClickGuard::KWClickGuard()
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setAccessible (false);
}

KWClickGuard::~KWClickGuard()
{
    stopJudging();
}

void KWClickGuard::clickClosedSomething()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    closingPressPosition = mouse.getLastMouseDownPosition();
    closingPressTime = mouse.getLastMouseDownTime();
    closingClickOver = false;

    // The closing press itself goes where it went.
    judgedPressTime = closingPressTime;
    holdingGesture = false;

    // Only a component on the screen can be modal, and an editor off the screen takes no click.
    if (! isShowing())
        return;

    cancelPendingUpdate();

    if (! isCurrentlyModal (false))
        enterModalState (false);

    judgeUntilTheDoubleClickTimeHasPassed();
}

bool KWClickGuard::hitTest (int, int)
{
    // Only a modal component that holds this editor's input back: a menu, which the press then
    // closes, or an alert, which keeps it. Another editor's guard holds nothing back here.
    auto* modal = getCurrentlyModalComponent();
    return modal != nullptr && modal != this && isCurrentlyBlockedByAnotherModalComponent();
}

void KWClickGuard::mouseDown (const juce::MouseEvent&)
{
    clickClosedSomething();
}

bool KWClickGuard::canModalEventBeSentToComponent (const juce::Component* target)
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();

    // With no button down the toolkit asks about moves, keys, the wheel and the like, which go
    // where they go anyway, and about the release of a press: after a held press it asks about
    // its release before anything else.
    if (! mouse.isDragging())
        return ! std::exchange (holdingGesture, false);

    if (mouse.getLastMouseDownTime() != judgedPressTime)
    {
        judgedPressTime = mouse.getLastMouseDownTime();
        const bool continues = continuesClosingClick (mouse);
        auto* editor = getParentComponent();

        holdingGesture = continues && target != nullptr && editor != nullptr && editor->isParentOf (target)
                      && localAreaToGlobal (heldArea).toFloat().contains (mouse.getLastMouseDownPosition());

        if (continues)
        {
            judgeUntilTheDoubleClickTimeHasPassed();
        }
        else
        {
            // A press that does not continue the closing click ends it: the toolkit counts no
            // later press with it.
            closingClickOver = true;
            triggerAsyncUpdate();
        }
    }

    return ! holdingGesture;
}

bool KWClickGuard::continuesClosingClick (const juce::MouseInputSource& mouse)
{
    // The toolkit counts a press with every earlier one in its reach, back to the first that is
    // too far away or too long ago: the double-click time for the last press, twice that for
    // those before it. A press it counts with the closing one lies in that reach of it.
    const auto clicks = mouse.getNumberOfMultipleClicks();
    const auto position = mouse.getLastMouseDownPosition();
    const auto time = mouse.getLastMouseDownTime();
    const auto reach = juce::RelativeTime::milliseconds (juce::MouseEvent::getDoubleClickTimeout() * juce::jmin (clicks - 1, 2));

    if (closingClickOver
        || clicks < 2
        || std::abs (position.x - closingPressPosition.x) >= clickTolerance
        || std::abs (position.y - closingPressPosition.y) >= clickTolerance
        || time - closingPressTime >= reach)
        return false;

    closingPressPosition = position;
    closingPressTime = time;
    return true;
}

void KWClickGuard::judgeUntilTheDoubleClickTimeHasPassed()
{
    // Counted from now: the press was made before it was handed on, and the events' times may
    // run on a clock of their own (the display server's).
    doubleClickTimePassed = false;
    checkAfter (juce::MouseEvent::getDoubleClickTimeout());
}

void KWClickGuard::checkAfter (int milliseconds)
{
    milliseconds = juce::jlimit (1, juce::MouseEvent::getDoubleClickTimeout(), milliseconds);
    checkDue = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    startTimer (milliseconds);
}

void KWClickGuard::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    // The toolkit's timers may come early, by as much as the message thread was held up before
    // they were started.
    if (now < checkDue)
    {
        checkAfter ((int) std::ceil (checkDue - now));
        return;
    }

    if (! doubleClickTimePassed)
    {
        // Presses made until now may still wait behind this call.
        doubleClickTimePassed = true;
        checkAfter (handOnMs);
        return;
    }

    // A held press whose component went away before its release has no release to keep.
    if (! juce::Desktop::getInstance().getMainMouseSource().isDragging())
        holdingGesture = false;

    // The release of a held press is still to come, or the message thread was held up, and
    // presses may still wait.
    if (holdingGesture || now - checkDue > handOnMs)
    {
        checkAfter (handOnMs);
        return;
    }

    stopJudging();
}

void KWClickGuard::handleAsyncUpdate()
{
    if (! holdingGesture)
        stopJudging();
}

void KWClickGuard::stopJudging()
{
    stopTimer();
    cancelPendingUpdate();

    if (isCurrentlyModal (false))
        exitModalState (0);
}
