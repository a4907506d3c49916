// The toolkit's own X11 declarations on Linux: its display, and the X functions it loads at run
// time (so that the plug-in links no X library itself).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "KWListDismisser.h"
#include "KWXErrorTrap.h"

namespace
{
void addOpenLists (juce::Component& c, juce::Array<juce::ComboBox*>& lists)
{
    if (auto* box = dynamic_cast<juce::ComboBox*> (&c); box != nullptr && box->isPopupActive())
        lists.add (box);

    for (auto* child : c.getChildren())
        addOpenLists (*child, lists);
}
} // namespace

KWListDismisser::KWListDismisser (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    editor.addMouseListener (this, true);
}

KWListDismisser::~KWListDismisser()
{
    stopTimer();
    editor.removeMouseListener (this);
}

// A drop-down opens its list as it is pressed, or as the press ends.
void KWListDismisser::mouseDown (const juce::MouseEvent&) { watchForOpenLists(); }
void KWListDismisser::mouseUp (const juce::MouseEvent&) { watchForOpenLists(); }

void KWListDismisser::watchForOpenLists()
{
    if (! isTimerRunning() && ! openLists().isEmpty())
        startTimer (checkIntervalMs);
}

void KWListDismisser::timerCallback()
{
    const auto lists = openLists();

    if (lists.isEmpty())
        stopTimer();
    else if (! isOnScreen())
        for (auto* box : lists)
            box->hidePopup();
}

juce::Array<juce::ComboBox*> KWListDismisser::openLists() const
{
    juce::Array<juce::ComboBox*> lists;
    addOpenLists (editor, lists);
    return lists;
}

bool KWListDismisser::isOnScreen() const
{
    // The host may have destroyed its windows already, the editor's among them.
    const KWXErrorTrap trap;

    if (! editor.isShowing())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    auto* peer = editor.getPeer();

    if (peer == nullptr)
        return false;

    // Viewable only while the window and every window that holds it are mapped.
    XWindowAttributes attributes {};
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    return juce::X11Symbols::getInstance()->xGetWindowAttributes (display, (::Window) peer->getNativeHandle(), &attributes) != 0
        && attributes.map_state == IsViewable;
   #else
    return true;
   #endif
}
