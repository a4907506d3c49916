// The toolkit's own X11 declarations on Linux: its display, and the X functions it loads at run
// time (so that the plug-in links no X library itself).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "KWHostKeyboard.h"
#include "KWXErrorTrap.h"

#if JUCE_LINUX || JUCE_BSD

namespace
{
using XWindow = ::Window;

::Display* display() { return juce::XWindowSystem::getInstance()->getDisplay(); }
juce::X11Symbols& x11() { return *juce::X11Symbols::getInstance(); }

/** The window's parent; 0 for the root window or a window that is gone. */
XWindow parentOf (XWindow window)
{
    XWindow root = 0, parent = 0;
    XWindow* children = nullptr;
    unsigned int numChildren = 0;

    if (x11().xQueryTree (display(), window, &root, &parent, &children, &numChildren) == 0)
        return 0;

    if (children != nullptr)
        x11().xFree (children);

    return parent;
}

/** The root window's child that holds window (the window manager's frame of a top-level
    window, or the window itself); 0 when the window is gone. */
XWindow topLevelOf (XWindow window)
{
    const auto root = x11().xDefaultRootWindow (display());

    for (auto w = window; w != 0;)
    {
        const auto parent = parentOf (w);

        if (parent == root)
            return w;

        w = parent;
    }

    return 0;
}

bool isInside (XWindow window, XWindow ancestor)
{
    for (auto w = window; w != 0; w = parentOf (w))
        if (w == ancestor)
            return true;

    return false;
}

XWindow focusWindow()
{
    XWindow focus = 0;
    int revertTo = 0;
    x11().xGetInputFocus (display(), &focus, &revertTo);
    return focus == PointerRoot ? 0 : focus;
}

bool isViewable (XWindow window)
{
    XWindowAttributes attributes {};
    return x11().xGetWindowAttributes (display(), window, &attributes) != 0
        && attributes.map_state == IsViewable;
}

XWindow windowOf (const juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? (XWindow) peer->getNativeHandle() : 0;
}
} // namespace

#endif

KWHostKeyboard::KWHostKeyboard (juce::Component& editorToWatch, bool isActive)
    : editor (editorToWatch),
     #if JUCE_LINUX || JUCE_BSD
      active (isActive)
     #else
      active (false)
     #endif
{
    juce::ignoreUnused (isActive);

    if (! active)
        return;

    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    // Hosts may build the editor on a thread of their own; no press comes before the message
    // thread runs.
    triggerAsyncUpdate();
}

KWHostKeyboard::~KWHostKeyboard()
{
    if (! active)
        return;

    cancelPendingUpdate();
    stopWatchingList();

    if (hearingEveryPress)
        juce::Desktop::getInstance().removeGlobalMouseListener (&pressWatcher);

    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);
}

void KWHostKeyboard::handleAsyncUpdate()
{
    juce::Desktop::getInstance().addGlobalMouseListener (&pressWatcher);
    hearingEveryPress = true;
}

void KWHostKeyboard::mouseEnter (const juce::MouseEvent&) { noteHostFocus(); }
void KWHostKeyboard::mouseMove (const juce::MouseEvent&) { noteHostFocus(); }

// The toolkit has taken the focus as the press came in and has handled it by now: a click
// into a text field keeps it, any other gives it back at once, before the next event (the
// release of a click on a row's pencil opens the name for typing).
void KWHostKeyboard::mouseDown (const juce::MouseEvent&) { update(); }
void KWHostKeyboard::mouseUp (const juce::MouseEvent&) { update(); }

// A field that the editor opens itself (the name field of the presets overlay once it has slid
// in), or an edit that a key ends (Return), changes the focus without a click.
void KWHostKeyboard::globalFocusChanged (juce::Component*) { update(); }

juce::TextEditor* KWHostKeyboard::editedField() const
{
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());

    if (field != nullptr && editor.isParentOf (field) && field->isShowing() && ! field->isReadOnly())
        return field;

    return nullptr;
}

void KWHostKeyboard::update()
{
    if (auto* field = editedField())
        keepFor (*field);
    else
        handBack (windowOf (editor));
}

void KWHostKeyboard::pressCameIn (const juce::MouseEvent& e)
{
    auto* pressed = e.eventComponent;

    if (pressed == nullptr)
        return;

    if (pressed == &editor || editor.isParentOf (pressed))
    {
        pressedLast = true;

        // The editor's own listeners hear of no press that a modal component holds back (the
        // click guard keeps the further presses of a click that closed an overlay), but the
        // toolkit took the focus with it all the same.
        if (pressed->isCurrentlyBlockedByAnotherModalComponent())
            update();

        return;
    }

    // A drop-down's list is a window of its own, which takes the focus with a press.
    auto* window = pressed->getTopLevelComponent();
    auto* peer = window->getPeer();

    if (peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)
    {
        pressedLast = false;
        return;
    }

    if (pressedLast && window != watchedList.getComponent())
        watchList (*window);
}

void KWHostKeyboard::watchList (juce::Component& listWindow)
{
    stopWatchingList();
    watchedList = &listWindow;
    listWindow.addComponentListener (this);
}

void KWHostKeyboard::stopWatchingList()
{
    if (auto* listWindow = watchedList.getComponent())
        listWindow->removeComponentListener (this);

    watchedList = nullptr;
}

void KWHostKeyboard::componentVisibilityChanged (juce::Component& listWindow)
{
    if (! listWindow.isVisible())
        listCloses (listWindow);
}

void KWHostKeyboard::componentBeingDeleted (juce::Component& listWindow)
{
    listCloses (listWindow);
}

// The toolkit hides or deletes the list before its window goes, and it is the window that goes
// that would leave the focus to the window manager: its focus goes back to the host now. A
// field being edited gets its keys back from the toolkit once a list of its own has closed.
void KWHostKeyboard::listCloses ([[maybe_unused]] juce::Component& listWindow)
{
    stopWatchingList();

   #if JUCE_LINUX || JUCE_BSD
    if (editedField() == nullptr)
        handBack (windowOf (listWindow));

    // A list that goes while its press is held (the host removed the view, or hid its window)
    // ends the pointer grab of its window, and the release goes to a window of the host's. The
    // toolkit would take the button for held until it next saw a release: it hands the moves
    // over an editor on as a drag to nowhere, so that no editor notes the host's focus window,
    // and takes the next press for part of that drag. Once the buttons have been read from the
    // display, the toolkit reads them again at the next move.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        juce::ComponentPeer::getCurrentModifiersRealtime();
   #endif
}

void KWHostKeyboard::keepFor ([[maybe_unused]] juce::TextEditor& field)
{
   #if JUCE_LINUX || JUCE_BSD
    // When the toolkit learns that its window has the X focus again, it gives the keyboard to
    // the component that had it when the focus last left. It learns that from an event which
    // may come only after the click that opened this field (the press took the focus, and a
    // window manager may take it away just before a press, as openbox does with every one): the
    // field would lose the keys to the one that had them before, the new preset's name field
    // say. Taking the keys from the field and giving them back makes the window remember it.
    auto* peer = editor.getPeer();

    if (peer == nullptr)
        return;

    auto* remembered = peer->getLastFocusedSubcomponent();

    if (remembered != &field && remembered != &peer->getComponent() && remembered->getWantsKeyboardFocus())
    {
        peer->handleFocusLoss();
        peer->handleFocusGain();
    }
   #endif
}

void KWHostKeyboard::handBack ([[maybe_unused]] unsigned long from)
{
   #if JUCE_LINUX || JUCE_BSD
    const auto own = windowOf (editor);

    {
        const KWXErrorTrap trap;
        const auto focus = focusWindow();

        if (own == 0 || from == 0 || focus == 0 || ! isInside (focus, from))
            return;
    }

    // Nothing of the editor keeps the keyboard meanwhile: when its window has the focus again,
    // the toolkit would give the keys to whatever had them here.
    editor.giveAwayKeyboardFocus();

    const KWXErrorTrap trap;
    const auto target = isHostFocusUsable() ? (XWindow) hostFocus : parentOf (own);

    if (target == 0)
        return;

    x11().xSetInputFocus (display(), target, RevertToParent, CurrentTime);
   #endif
}

void KWHostKeyboard::noteHostFocus()
{
   #if JUCE_LINUX || JUCE_BSD
    XWindow focus = 0;

    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        focus = focusWindow();
    }

    if (focus == lastSeenFocus)
        return;

    lastSeenFocus = focus;
    const KWXErrorTrap trap;
    const auto own = windowOf (editor);

    if (focus == 0 || own == 0 || isInside (focus, own) || topLevelOf (focus) != topLevelOf (own))
        return;

    // With the focus on a window that holds the editor's, the keys typed over the editor reach
    // the editor: a toolkit's focus window elsewhere in the top-level window (GTK's) is better,
    // and a window manager focuses the top-level window itself on its way there (openbox does
    // around every click, before the toolkit takes it on to its focus window).
    if (isInside (own, focus) && isHostFocusUsable())
        return;

    hostFocus = focus;
   #endif
}

bool KWHostKeyboard::isHostFocusUsable() const
{
   #if JUCE_LINUX || JUCE_BSD
    const auto own = windowOf (editor);
    return hostFocus != 0 && own != 0 && isViewable (hostFocus) && topLevelOf (hostFocus) == topLevelOf (own);
   #else
    return false;
   #endif
}
