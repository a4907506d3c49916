#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible layer over the whole editor that keeps a click which closed something from acting
    on what lies beneath as well. It draws nothing and most of the time takes no click.

    A popup menu (the list of a drop-down) closes at a press outside it, and the toolkit then hands
    that press on to whatever lies beneath: a click beside the note-value list would close the
    list and set the step under it. While a menu (or an alert) holds the editor's input back, the
    guard takes every press in the editor, so that the press closes the menu and does nothing else.

    The toolkit counts presses up to its double-click time apart, near one another, as one click;
    by the second press of a double click the overlay or menu that the first closed is gone. After
    a click that closed one, the guard judges each press before the component under the mouse
    gets it, by the toolkit's own count, that is by the events' own times: a press that continues
    the closing click reaches no control below the header, nor do its drag and its release. A
    press that comes late (the message thread was held up) is judged by its time all the same.
    The toolkit asks before it hands a press on only when a component is modal, so the guard is
    modal while it judges; it lets every other event, and every other press, go where it goes
    anyway.

    It judges until input comes that was made after the double-click time had passed since the
    last press of the closing click: a press that does not continue it, a move of the pointer or
    of the wheel over the editor (by its own time), a key pressed after that time. Input is handed
    on in the order it was made, so no press of the closing click can come after that. The clock
    cannot tell: the toolkit hands input on after the messages that wait with it, and input it
    has read from the display server while doing something else waits for the server's next
    event. Without any input it stops after a few seconds. */
class KWClickGuard : public juce::Component,
                     private juce::Timer,
                     private juce::AsyncUpdater
{
public:
    KWClickGuard();
    ~KWClickGuard() override;

    /** A click has closed an overlay or a menu: the mouse's last press began it. */
    void clickClosedSomething();

    /** The part of the guard, below the header, in which presses that continue a closing click
        are kept from the controls. */
    void setHeldArea (juce::Rectangle<int> area) { heldArea = area; }

    /** Lets every press through again (an overlay opens and takes the clicks meant for it). */
    void stopJudging();

    /** True while a modal component (a menu, an alert) holds this editor's input back: a press
        then closes the menu and does nothing else. */
    bool hitTest (int x, int y) override;

    /** A press that closed a menu: its further clicks are judged. */
    void mouseDown (const juce::MouseEvent&) override;

    /** False only for a press, with its drag and its release, that continues the closing click
        and lands below the header of this editor. */
    bool canModalEventBeSentToComponent (const juce::Component*) override;

    /** A press kept from a control is not a mistake to beep at. */
    void inputAttemptWhenModal() override {}

    /** Watches the editor's input. */
    void parentHierarchyChanged() override;

private:
    /** True when the mouse's current press continues the closing click, as the toolkit counts
        it; it then becomes the press that a further one continues. */
    bool continuesClosingClick (const juce::MouseInputSource&);

    /** Judges until input after the double-click time since the closing click's last press. */
    void judgeFurtherInput();

    /** Input came in at the given time (a move of the pointer or the wheel): judging ends when
        it was made after the double-click time. */
    void inputCameIn (juce::Time eventTime);

    /** A key ends the judging once the double-click time has passed, before the key goes on
        (some hosts get the keys the editor leaves only while nothing is modal). */
    void keyCameIn();

    /** Stops judging after a few seconds without input. */
    void timerCallback() override;

    /** Ends the judging once input has shown that the closing click is over. */
    void handleAsyncUpdate() override;

    /** The moves and wheel turns over the editor, with their own times, and the keys. */
    struct InputWatcher : juce::MouseListener,
                          juce::KeyListener
    {
        explicit InputWatcher (KWClickGuard& g) : guard (g) {}
        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        bool keyStateChanged (bool isKeyDown, juce::Component*) override;

        KWClickGuard& guard;

        /** Where the pointer was at the last event over the editor. */
        juce::Point<int> pointer;
    };

    InputWatcher inputWatcher { *this };
    juce::Component::SafePointer<juce::Component> watchedEditor;

    juce::Rectangle<int> heldArea;
    juce::Point<float> closingPressPosition;
    juce::Time closingPressTime;
    bool closingClickOver = true;

    /** When the closing click's last press was handed on (on the message thread's clock). */
    double closingPressHandled = 0.0;

    /** The press judged last, and whether the gesture it began is kept from the controls. */
    juce::Time judgedPressTime;
    bool holdingGesture = false;

    /** When the judging stops without input. */
    double giveUpTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWClickGuard)
};
