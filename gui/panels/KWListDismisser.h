#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Dismisses the lists of an editor's drop-downs, with no choice made, when the editor's window
    leaves the screen.

    A list is a window of its own, over every other window on the screen. The toolkit hears
    nothing when a host hides the window that an editor is embedded in (Ardour hides a plug-in
    window that the user closed, and keeps its editor), nor when it unmaps a window between: left
    open, the list would stand over the host's other windows, and a choice in it would change a
    control of an editor that no one can see. So while a list of the editor's is open, whether
    the editor's window is still on the screen is checked a few times a second (on X11 one
    request each time, whose error, when the window is gone, reaches no handler); as soon as it
    is not, the list goes. Nothing is checked while no list is open: a press in the editor, which
    opens them, starts the checks. (A host that removes the view deletes the editor, and the
    plug-in's wrapper dismisses every list before.) */
class KWListDismisser : private juce::MouseListener,
                        private juce::Timer
{
public:
    /** Watches editor, which outlives this object. */
    explicit KWListDismisser (juce::Component& editor);
    ~KWListDismisser() override;

    /** How often the editor's window is checked while one of its lists is open. */
    static constexpr int checkIntervalMs = 100;

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;

    /** Starts the checks if a list of the editor's is open. Each check dismisses every open
        list of the editor's once its window has left the screen. */
    void watchForOpenLists();

    /** The editor's drop-downs whose list is open, or about to open: a drop-down shows its list
        once the press that opens it has been handled. */
    juce::Array<juce::ComboBox*> openLists() const;

    /** Whether the editor and its window are on the screen. */
    bool isOnScreen() const;

    juce::Component& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KWListDismisser)
};
