#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Leaves the keyboard to the host whose window an editor is embedded in, except while one of
    the editor's text fields is being edited.

    On Linux the toolkit gives its window the X input focus on every mouse press and keeps it:
    after a click on a step or a knob, the host's own keys (play, save) would reach the editor,
    which has no use for them. So after every click in the editor, and after every change of the
    keyboard focus, the focus goes back to the host's window unless a text field of the editor
    then has it; a field that the editor opens for typing keeps the keys until its edit ends.

    The focus goes to the window that had it when the mouse last moved over the editor, if that
    lies in the editor's top-level window: preferably a toolkit's own focus window (GTK keeps one
    in each top-level window, and the keys typed there reach the host wherever the pointer is)
    over a window that holds the editor's, from which the keys typed over the editor would go to
    the editor. Without either, it goes to the window the editor is embedded in.

    The toolkit also takes the focus with a press that does not reach the editor's controls: one
    that a modal component holds back (the click guard keeps the further presses of a click that
    closed an overlay), and one in the list of a drop-down, which is a window of its own. The
    focus goes back to the host after the former at once, and after the latter as the list
    closes, before its window goes: the focus of a window that goes reverts to the root window,
    and a window manager then gives it to a window of its choice, another program's perhaps.

    The X calls made here ask about windows of the host that may be gone by then: their errors
    reach no error handler of the process (KWXErrorTrap): not the host's (GTK's ends the
    program), nor one that another thread has put in place meanwhile.

    Does nothing unless told to be active (an editor inside a plug-in host, not the standalone
    program's), nor outside X11. */
class KWHostKeyboard : private juce::MouseListener,
                       private juce::FocusChangeListener,
                       private juce::ComponentListener,
                       private juce::AsyncUpdater
{
public:
    /** Watches editor, which outlives this object. */
    KWHostKeyboard (juce::Component& editor, bool active);
    ~KWHostKeyboard() override;

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component*) override;

    /** A list of the editor's that took the focus closes: hidden or deleted. */
    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    /** Starts hearing every press of the toolkit, on the message thread. */
    void handleAsyncUpdate() override;

    /** A press anywhere in the toolkit's windows: one held back from the editor, or one in a
        list that the editor opened. */
    void pressCameIn (const juce::MouseEvent&);

    /** Gives the focus back when the list closes, if it has the focus then. */
    void watchList (juce::Component& listWindow);
    void stopWatchingList();
    void listCloses (juce::Component& listWindow);

    /** The editor's text field that has the keyboard focus, if one has. */
    juce::TextEditor* editedField() const;

    /** Keeps the focus with a field being edited, or gives it back to the host. */
    void update();

    /** Makes the field the one the editor's window gives the keyboard to when it gets the
        focus back. */
    void keepFor (juce::TextEditor& field);

    /** Gives the focus to the host's window if the given window of the editor's (its own, or a
        list's) has it. */
    void handBack (unsigned long from);

    /** Notes the window that has the focus, when it is one of the host's. */
    void noteHostFocus();

    /** Whether the host's window noted last is still there, in the editor's top-level window. */
    bool isHostFocusUsable() const;

    juce::Component& editor;
    const bool active;

    /** X window ids: the host's window that last had the focus, and the window last seen with
        it (so that a mouse move asks about no window twice). */
    unsigned long hostFocus = 0, lastSeenFocus = 0;

    /** Hears the presses that reach no listener of the editor's. */
    struct PressWatcher : juce::MouseListener
    {
        explicit PressWatcher (KWHostKeyboard& k) : keyboard (k) {}
        void mouseDown (const juce::MouseEvent& e) override { keyboard.pressCameIn (e); }

        KWHostKeyboard& keyboard;
    };

    PressWatcher pressWatcher { *this };
    bool hearingEveryPress = false;

    /** Whether the toolkit's last press outside its lists was in this editor: a list opened
        since, and pressed, is this editor's. */
    bool pressedLast = false;

    /** The list whose press took the focus. */
    juce::Component::SafePointer<juce::Component> watchedList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWHostKeyboard)
};
