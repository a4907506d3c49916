#include "KWMaskButton.h"

#include <cmath>

namespace
{
/** How far apart, on the screen and in each direction, the toolkit lets the presses of a mouse
    lie that it counts as one click. */
constexpr float clickTolerance = 8.0f;
} // namespace

KWMaskButton::KWMaskButton()
    : juce::Button ({})
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void KWMaskButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.fillAll (juce::Colours::transparentBlack);
}

void KWMaskButton::overlayClosed()
{
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    closingPressPosition = mouse.getLastMouseDownPosition();
    closingPressTime = mouse.getLastMouseDownTime();
    holdFrom (closingPressTime);
}

bool KWMaskButton::continuesClosingClick (const juce::MouseEvent& press)
{
    // The toolkit counts a press with every earlier one in its reach, back to the first that is
    // too far away or too long ago: the double-click time for the last press, twice that for
    // those before it. A press it counts with the closing one lies in that reach of it.
    const auto clicks = press.getNumberOfClicks();
    const auto position = press.getMouseDownScreenPosition().toFloat();
    const auto reach = juce::RelativeTime::milliseconds (juce::MouseEvent::getDoubleClickTimeout() * juce::jmin (clicks - 1, 2));

    if (clicks < 2
        || std::abs (position.x - closingPressPosition.x) >= clickTolerance
        || std::abs (position.y - closingPressPosition.y) >= clickTolerance
        || press.mouseDownTime - closingPressTime >= reach)
        return false;

    closingPressPosition = position;
    closingPressTime = press.mouseDownTime;
    return true;
}

bool KWMaskButton::hitTest (int x, int y)
{
    if (takesEveryClick)
        return true;

    const auto point = localPointToGlobal (juce::Point<float> ((float) x, (float) y));

    return isHoldingClosingClick()
        && std::abs (point.x - closingPressPosition.x) < clickTolerance
        && std::abs (point.y - closingPressPosition.y) < clickTolerance;
}

void KWMaskButton::mouseDown (const juce::MouseEvent& e)
{
    if (continuesClosingClick (e))
        holdFrom (e.mouseDownTime);

    juce::Button::mouseDown (e);
}

void KWMaskButton::holdFrom (juce::Time pressTime)
{
    // The toolkit's times of mouse events are read on the same clock.
    const auto left = (pressTime + juce::RelativeTime::milliseconds (juce::MouseEvent::getDoubleClickTimeout())
                       - juce::Time::getCurrentTime()).inMilliseconds();

    // A press handled that late (the message thread was busy) has nothing left to hold; a hold
    // still running ends at its own time.
    if (left > 0)
        startTimer ((int) left);
}

void KWMaskButton::timerCallback()
{
    stopTimer();

    if (onHoldEnded != nullptr)
        onHoldEnded();
}
