#include "KWClickGuard.h"

#include <cmath>
#include <utility>

namespace
{
/** How far apart, on the screen and in each direction, the toolkit lets the presses of a mouse
    lie that it counts as one click. */
constexpr float clickTolerance = 8.0f;

/** How long the guard judges when no input comes at all. */
constexpr int giveUpMs = 2000;

juce::RelativeTime doubleClickTime()
{
    return juce::RelativeTime::milliseconds (juce::MouseEvent::getDoubleClickTimeout());
}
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

    if (auto* editor = watchedEditor.getComponent())
    {
        editor->removeMouseListener (&inputWatcher);
        editor->removeKeyListener (&inputWatcher);
    }
}

void KWClickGuard::parentHierarchyChanged()
{
    if (watchedEditor.getComponent() == getParentComponent())
        return;

    if (auto* editor = watchedEditor.getComponent())
    {
        editor->removeMouseListener (&inputWatcher);
        editor->removeKeyListener (&inputWatcher);
    }

    watchedEditor = getParentComponent();

    if (auto* editor = watchedEditor.getComponent())
    {
        editor->addMouseListener (&inputWatcher, true);
        editor->addKeyListener (&inputWatcher);
    }
}

void KWClickGuard::clickClosedSomething()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    closingPressPosition = mouse.getLastMouseDownPosition();
    closingPressTime = mouse.getLastMouseDownTime();
    closingClickOver = false;
    inputWatcher.pointer = mouse.getLastMouseDownPosition().roundToInt();

    // The closing press itself goes where it went.
    judgedPressTime = closingPressTime;
    holdingGesture = false;

    // Only a component on the screen can be modal, and an editor off the screen takes no click.
    if (! isShowing())
        return;

    cancelPendingUpdate();

    if (! isCurrentlyModal (false))
        enterModalState (false);

    judgeFurtherInput();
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
        inputWatcher.pointer = mouse.getLastMouseDownPosition().roundToInt();
        const bool continues = continuesClosingClick (mouse);
        auto* editor = getParentComponent();

        holdingGesture = continues && target != nullptr && editor != nullptr && editor->isParentOf (target)
                      && localAreaToGlobal (heldArea).toFloat().contains (mouse.getLastMouseDownPosition());

        if (continues)
        {
            judgeFurtherInput();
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

void KWClickGuard::judgeFurtherInput()
{
    closingPressHandled = juce::Time::getMillisecondCounterHiRes();
    giveUpTime = closingPressHandled + giveUpMs;
    startTimer (giveUpMs);
}

void KWClickGuard::inputCameIn (juce::Time eventTime)
{
    if (isCurrentlyModal (false) && eventTime - closingPressTime >= doubleClickTime())
        triggerAsyncUpdate();
}

void KWClickGuard::InputWatcher::mouseMove (const juce::MouseEvent& e)
{
    // The toolkit also sends moves of its own, where the pointer stands, when what lies under it
    // changes (an overlay slides away, say): only a move of the pointer is the user's input.
    if (std::exchange (pointer, e.getScreenPosition()) != e.getScreenPosition())
        guard.inputCameIn (e.eventTime);
}

void KWClickGuard::InputWatcher::mouseDown (const juce::MouseEvent& e) { pointer = e.getScreenPosition(); }
void KWClickGuard::InputWatcher::mouseDrag (const juce::MouseEvent& e) { pointer = e.getScreenPosition(); }
void KWClickGuard::InputWatcher::mouseUp (const juce::MouseEvent& e)   { pointer = e.getScreenPosition(); }

void KWClickGuard::InputWatcher::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&)
{
    guard.inputCameIn (e.eventTime);
}

bool KWClickGuard::InputWatcher::keyPressed (const juce::KeyPress&, juce::Component*)
{
    guard.keyCameIn();
    return false;
}

bool KWClickGuard::InputWatcher::keyStateChanged (bool, juce::Component*)
{
    guard.keyCameIn();
    return false;
}

void KWClickGuard::keyCameIn()
{
    // Keys carry no time of their own: the double-click time counts from when the closing
    // click's last press was handed on.
    if (isCurrentlyModal (false) && ! holdingGesture
        && juce::Time::getMillisecondCounterHiRes() >= closingPressHandled + juce::MouseEvent::getDoubleClickTimeout())
        stopJudging();
}

void KWClickGuard::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    // The toolkit's timers may come early, by as much as the message thread was held up before
    // they were started.
    if (now < giveUpTime)
    {
        startTimer (juce::jmax (1, (int) std::ceil (giveUpTime - now)));
        return;
    }

    handleAsyncUpdate();
}

void KWClickGuard::handleAsyncUpdate()
{
    // A held press whose component went away before its release has no release to keep.
    if (! juce::Desktop::getInstance().getMainMouseSource().isDragging())
        holdingGesture = false;

    // The release of a held press is still to come.
    if (holdingGesture)
    {
        startTimer (juce::MouseEvent::getDoubleClickTimeout());
        return;
    }

    stopJudging();
}

void KWClickGuard::stopJudging()
{
    stopTimer();
    cancelPendingUpdate();

    if (isCurrentlyModal (false))
        exitModalState (0);
}
