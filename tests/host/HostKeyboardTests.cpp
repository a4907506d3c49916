// A host embeds the plug-in's editor in a window of its own, and its own keys (play, save) keep
// working after a click in the editor; a text field of the editor takes the keys while the user
// types into it. On Linux the plug-in's toolkit takes the X input focus with every click, so
// these cases drive the editor with real X input (the XTest extension) in a host window made
// here as GTK makes Ardour's: a top-level window with a one-pixel focus window of its own, which
// holds the focus and takes the window's keys wherever the pointer is.

#include "Vst3TestHost.h"

#if JUCE_LINUX || JUCE_BSD

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
/** Generous, for a busy machine: what has not come by then would never have come. */
constexpr int deadlineMs = 10000;

/** Where the controls are in the editor at its default size, 1024 x 768. */
const juce::Point<int> stepOfTheFirstGrid { 199, 426 }, presetsButton { 897, 30 }, newPresetName { 803, 264 },
                       firstRowPencil { 933, 352 };

/** The host's window, on a connection of its own to the X server: a top-level window with a
    toolbar strip, the window the editor is embedded in below it, and the focus window. No window
    manager runs on the test's display: the window lies at the screen's top left corner. */
class HostWindow
{
public:
    static constexpr int toolbarHeight = 34, width = 1024, height = 768;

    HostWindow()
    {
        display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return;

        const auto screen = DefaultScreen (display);

        XSetWindowAttributes attributes {};
        attributes.event_mask = KeyPressMask | StructureNotifyMask;
        attributes.background_pixel = BlackPixel (display, screen);
        top = XCreateWindow (display, RootWindow (display, screen), 0, 0, width, toolbarHeight + height, 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixel, &attributes);

        // The keys it gets are the top-level window's.
        XSetWindowAttributes focusAttributes {};
        focusAttributes.event_mask = KeyPressMask;
        focusWindow = XCreateWindow (display, top, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                     CWEventMask, &focusAttributes);
        embedding = XCreateSimpleWindow (display, top, 0, toolbarHeight, width, height, 0, 0, BlackPixel (display, screen));

        XMapWindow (display, focusWindow);
        XMapWindow (display, embedding);
        XMapWindow (display, top);

        for (XEvent event; event.type != MapNotify;)
            XWindowEvent (display, top, StructureNotifyMask, &event);

        giveFocusTo (focusWindow);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;

        XDestroyWindow (display, top);
        XCloseDisplay (display);
    }

    bool isValid() const { return display != nullptr; }

    /** As the host's toolkit does when the user clicks into its window, or a window manager
        when it activates the window. */
    void giveFocusTo (Window window)
    {
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    Window focusedWindow() const
    {
        Window focus = 0;
        int revertTo = 0;
        XGetInputFocus (display, &focus, &revertTo);
        return focus;
    }

    /** The editor's window, once the view has put it into the host's. */
    Window editorWindow() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;
        Window editor = 0;

        if (XQueryTree (display, embedding, &root, &parent, &children, &numChildren) != 0 && numChildren > 0)
            editor = children[0];

        if (children != nullptr)
            XFree (children);

        return editor;
    }

    bool isViewable (Window window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    bool editorHasTheFocus() const { return editorWindow() != 0 && focusedWindow() == editorWindow(); }

    /** Counts the times the editor's window takes the focus from here on. */
    void watchEditorFocus()
    {
        XSelectInput (display, editorWindow(), FocusChangeMask);
        XSync (display, False);
    }

    /** Reads what came in: the keys the host's window received, the focus the editor took. */
    void readEvents()
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == KeyPress && (event.xkey.window == top || event.xkey.window == focusWindow))
                keysReceived.push_back (XLookupKeysym (&event.xkey, 0));

            // The pointer's own focus events, sent while the focus is on a window that holds the
            // pointer's, take no focus.
            if (event.type == FocusIn && event.xfocus.window == editorWindow() && event.xfocus.detail != NotifyPointer)
                ++editorFocusTaken;
        }
    }

    bool hasReceived (KeySym key) const
    {
        return std::find (keysReceived.begin(), keysReceived.end(), key) != keysReceived.end();
    }

    void moveTo (juce::Point<int> inEditor)
    {
        XTestFakeMotionEvent (display, -1, inEditor.x, toolbarHeight + inEditor.y, CurrentTime);
        XSync (display, False);
    }

    void click (juce::Point<int> inEditor)
    {
        moveTo (inEditor);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }

    void press (KeySym key)
    {
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XSync (display, False);
    }

    /** Lower-case letters, then Return. */
    void typeLine (const std::string& text)
    {
        for (auto c : text)
            press (XStringToKeysym (std::string (1, c).c_str()));

        press (XK_Return);
    }

    Display* display = nullptr;
    Window top = 0, focusWindow = 0, embedding = 0;
    std::vector<KeySym> keysReceived;
    int editorFocusTaken = 0;
};

/** The editor view of an instance, embedded in the host's window. */
struct EmbeddedView
{
    EmbeddedView (Instance& instance, IPlugFrame& frame, Window parent)
    {
        view = instance.controller->createView (Vst::ViewType::kEditor);

        if (view == nullptr)
            return;

        view->setFrame (&frame);
        attached = view->attached (reinterpret_cast<void*> (parent), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    }

    ~EmbeddedView()
    {
        if (view == nullptr)
            return;

        if (attached)
            view->removed();

        view->setFrame (nullptr);
        view->release();
    }

    IPlugView* view = nullptr;
    bool attached = false;
};

/** A home folder of its own for the test's user presets, for as long as the test runs. */
class ScopedHome
{
public:
    ScopedHome()
        : previous (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("MorvaneHostKeyboard_" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    /** The user presets file, as the plug-in keeps it. */
    juce::File presetsFile() const
    {
        return folder.getChildFile (".config/Kestrelwave/Morvane/Morvane_Presets.xml");
    }

private:
    juce::String previous;
    juce::File folder;
};

/** A plug-in instance whose editor is embedded in a host window made here. */
class HostKeyboard : public Vst3Host
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display";

        Vst3Host::SetUp();
        ASSERT_TRUE (hostWindow.isValid());

        // One user preset, for a row of the presets overlay.
        ASSERT_TRUE (home.presetsFile().create());
        ASSERT_TRUE (home.presetsFile().replaceWithText (
            R"(<?xml version="1.0" encoding="UTF-8"?><PresetsParent presetsFileId="0"><alpha quickPresetComboSelected="1"/></PresetsParent>)"));

        instance = std::make_unique<Instance> (*factory, host);
        ASSERT_TRUE (instance->isValid());
        view = std::make_unique<EmbeddedView> (*instance, loop, hostWindow.embedding);
        ASSERT_TRUE (view->attached);

        ASSERT_TRUE (runUntil ([this] { return hostWindow.editorWindow() != 0 && hostWindow.isViewable (hostWindow.editorWindow()); }))
            << "the editor shows in the host's window";

        hostWindow.watchEditorFocus();
    }

    void TearDown() override
    {
        view.reset();
        instance.reset();
    }

    /** Runs the host's loop, reading the host window's events, until done() holds. */
    bool runUntil (const std::function<bool()>& done)
    {
        return loop.runUntil ([&] { hostWindow.readEvents(); return done(); }, deadlineMs);
    }

    /** Clicks while the host has the focus, and waits until the editor has handled the press:
        it took the focus for it. */
    ::testing::AssertionResult clickHandled (juce::Point<int> inEditor)
    {
        const auto taken = hostWindow.editorFocusTaken;
        hostWindow.click (inEditor);

        if (runUntil ([&] { return hostWindow.editorFocusTaken > taken; }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the editor never handled the click";
    }

    /** The user preset stored under name, or an invalid tree. */
    juce::ValueTree userPreset (const juce::String& name) const
    {
        if (auto xml = juce::parseXML (home.presetsFile()))
            return juce::ValueTree::fromXml (*xml).getChildWithName (name);

        return {};
    }

    ScopedHome home;
    HostWindow hostWindow;
    SharedRunLoop loop;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<EmbeddedView> view;
};
} // namespace

// Cases named *OnScreen need an X display: ctest runs them under Xvfb (Host.OnScreen).
TEST_F (HostKeyboard, AKeyTypedAfterAClickOnAStepReachesTheHostOnScreen)
{
    ASSERT_TRUE (clickHandled (stepOfTheFirstGrid));
    hostWindow.press (XK_space);
    EXPECT_TRUE (runUntil ([this] { return hostWindow.hasReceived (XK_space); }));

    // A window manager focuses the top-level window itself on a click (openbox does with every
    // one), and the host's toolkit takes the focus on to its focus window only after the editor
    // has taken it: the keys still go to the host.
    hostWindow.keysReceived.clear();
    hostWindow.giveFocusTo (hostWindow.top);
    ASSERT_TRUE (clickHandled (stepOfTheFirstGrid.translated (30, 0)));
    hostWindow.press (XK_s);
    EXPECT_TRUE (runUntil ([this] { return hostWindow.hasReceived (XK_s); }));
}

TEST_F (HostKeyboard, AClickOnARowsPencilOpensThePresetsNameForTypingOnScreen)
{
    // The overlay gives its new preset's name field the keys once it has slid in.
    hostWindow.click (presetsButton);
    ASSERT_TRUE (runUntil ([this] { return hostWindow.editorHasTheFocus(); })) << "the name field takes the keys";

    // The user clicks into the host's window, into the name field again, and into the host's
    // window once more: the toolkit remembers the name field as the one to give the keys to when
    // its window has the focus again.
    hostWindow.giveFocusTo (hostWindow.focusWindow);
    ASSERT_TRUE (clickHandled (newPresetName));
    EXPECT_TRUE (hostWindow.editorHasTheFocus()) << "the name field keeps the keys";
    hostWindow.giveFocusTo (hostWindow.focusWindow);

    hostWindow.click (firstRowPencil);
    ASSERT_TRUE (runUntil ([this] { return hostWindow.editorHasTheFocus(); })) << "the name opens for typing";
    hostWindow.typeLine ("renamed");
    EXPECT_TRUE (runUntil ([this] { return userPreset ("alpha").getProperty ("newName") == "renamed"; }))
        << "the preset is renamed";
    EXPECT_TRUE (runUntil ([this] { return hostWindow.focusedWindow() == hostWindow.focusWindow; }))
        << "the host has the keys again once the edit has ended";

    // The name field still takes a new preset's name.
    ASSERT_TRUE (clickHandled (newPresetName));
    hostWindow.typeLine ("beta");
    EXPECT_TRUE (runUntil ([this] { return userPreset ("beta").isValid(); })) << "the new preset is saved";
    EXPECT_FALSE (userPreset ("renamed").isValid());
}

#endif
