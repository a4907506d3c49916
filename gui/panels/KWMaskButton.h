#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The invisible button under the sliding overlays: a click beside an open overlay closes it,
    and while an overlay slides it takes every click below the header (the editor decides).

    It also keeps the rest of a multi-click that closed an overlay from the controls beneath:
    the toolkit counts clicks up to its double-click time apart as one, and by the second click
    of a double click at a normal speed the overlay is gone. Until the double-click time has
    passed since the last press of that click, the button takes the presses near it, even while
    the editor shows it for nothing else. */
class KWMaskButton : public juce::Button,
                     private juce::Timer
{
public:
    KWMaskButton();

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** An overlay has closed: the mouse's last press began the click that closed it. */
    void overlayClosed();

    /** True when the press continues the multi-click during which an overlay last closed; it
        then becomes the press that a further click continues. Controls that act on a press ask
        this too: one processed after the button stopped holding (the message thread was busy)
        still belongs to that click. */
    bool continuesClosingClick (const juce::MouseEvent& press);

    /** Whether the button takes the presses near the closing click. */
    bool isHoldingClosingClick() const { return isTimerRunning(); }

    /** Takes every click in its bounds (an overlay open or sliding), or only the presses that
        it holds for the closing click. */
    void setTakesEveryClick (bool shouldTakeEveryClick) { takesEveryClick = shouldTakeEveryClick; }

    /** Called when the double-click time has passed and the button stops holding. */
    std::function<void()> onHoldEnded;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    /** Holds the presses near the closing click until the double-click time after pressTime. */
    void holdFrom (juce::Time pressTime);
    void timerCallback() override;

    juce::Point<float> closingPressPosition;
    juce::Time closingPressTime;
    bool takesEveryClick = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWMaskButton)
};
