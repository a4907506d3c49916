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

    Does nothing unless told to be active (an editor inside a plug-in host, not the standalone
    program's), nor outside X11. */
class KWHostKeyboard : private juce::MouseListener,
                       private juce::FocusChangeListener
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

    /** The editor's text field that has the keyboard focus, if one has. */
    juce::TextEditor* editedField() const;

    /** Keeps the focus with a field being edited, or gives it back to the host. */
    void update();

    /** Makes the field the one the editor's window gives the keyboard to when it gets the
        focus back. */
    void keepFor (juce::TextEditor& field);

    /** Gives the focus to the host's window if the editor's window has it. */
    void handBack();

    /** Notes the window that has the focus, when it is one of the host's. */
    void noteHostFocus();

    /** Whether the host's window noted last is still there, in the editor's top-level window. */
    bool isHostFocusUsable() const;

    juce::Component& editor;
    const bool active;

    /** X window ids: the host's window that last had the focus, and the window last seen with
        it (so that a mouse move asks about no window twice). */
    unsigned long hostFocus = 0, lastSeenFocus = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWHostKeyboard)
};
