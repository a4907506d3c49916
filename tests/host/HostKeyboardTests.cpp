// A host embeds the plug-in's editor in a window of its own, and its own keys (play, save) keep
// working after a click in the editor; a text field of the editor takes the keys while the user
// types into it. On Linux the plug-in's toolkit takes the X input focus with every click, so
// these cases drive the editor with real X input (the XTest extension) in a host window made
// here as GTK makes Ardour's: a top-level window with a one-pixel focus window of its own, which
// holds the focus and takes the window's keys wherever the pointer is. Another program's window
// stands beside it on the desktop.

#include "Vst3TestHost.h"

#if JUCE_LINUX || JUCE_BSD

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{
/** Generous, for a busy machine: what has not come by then would never have come. */
constexpr int deadlineMs = 10000;

/** Where the controls are in the editor at its default size, 1024 x 768. */
const juce::Point<int> stepOfTheFirstGrid { 199, 426 }, presetsButton { 897, 30 }, newPresetName { 803, 264 },
                       firstRowPencil { 933, 352 }, noteValueList { 247, 233 };

/** The note values the list offers, 1/1 to 1/64, and the one chosen from it here. */
constexpr int numNoteValues = 12, eighthNote = 5;

/** The X errors that reach the process's error handler, as a host's own handler would get them
    (GTK's ends the program at one it did not expect), except those of the test's own requests. */
class XErrorRecorder
{
public:
    explicit XErrorRecorder (Display* ownDisplay)
    {
        own = ownDisplay;
        errors.clear();
        previous = XSetErrorHandler (record);
    }

    ~XErrorRecorder() { XSetErrorHandler (previous); }

    /** The errors recorded, with their codes and the codes of their requests. */
    static inline std::vector<std::string> errors;

private:
    static int record (Display* display, XErrorEvent* error)
    {
        if (display != own)
            errors.push_back ("error " + std::to_string ((int) error->error_code) + " for request " + std::to_string ((int) error->request_code));

        return 0;
    }

    static inline Display* own = nullptr;
    XErrorHandler previous = nullptr;
};

/** Another thread of the host's that puts its own error handler in place and takes it away
    again, over and over, around a request on a connection of its own, as GTK's error traps do:
    the errors its handler gets that are not of its own connection are recorded. */
class HandlerSwappingThread
{
public:
    HandlerSwappingThread()
    {
        errors().clear();
        thread = std::thread ([this] { run(); });
    }

    ~HandlerSwappingThread()
    {
        stopping = true;
        thread.join();
    }

    /** The errors recorded, with their codes and the codes of their requests. */
    static std::vector<std::string> recorded()
    {
        const std::lock_guard<std::mutex> lock (mutex());
        return errors();
    }

private:
    void run()
    {
        own = XOpenDisplay (nullptr);

        if (own == nullptr)
            return;

        while (! stopping)
        {
            const auto replaced = XSetErrorHandler (record);
            XSync (own, False);
            XSetErrorHandler (replaced);
        }

        XCloseDisplay (own);
    }

    // Called on whichever thread reads the connection the error came on.
    static int record (Display* display, XErrorEvent* error)
    {
        if (display != own)
        {
            const std::lock_guard<std::mutex> lock (mutex());
            errors().push_back ("error " + std::to_string ((int) error->error_code) + " for request " + std::to_string ((int) error->request_code));
        }

        return 0;
    }

    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    static std::vector<std::string>& errors()
    {
        static std::vector<std::string> e;
        return e;
    }

    static inline std::atomic<Display*> own { nullptr };
    std::atomic<bool> stopping { false };
    std::thread thread;
};

/** The host's window, on a connection of its own to the X server: a top-level window with a
    toolbar strip, the window the editor is embedded in below it, and the focus window; and
    another program's window beside it. No window manager runs on the test's display: the windows
    lie where they are made, the host's at the screen's top left corner. */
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
        root = RootWindow (display, screen);

        // Another program's window, which the user had focused before the host's.
        XSetWindowAttributes otherAttributes {};
        otherAttributes.event_mask = KeyPressMask | StructureNotifyMask;
        otherAttributes.background_pixel = WhitePixel (display, screen);
        otherProgram = XCreateWindow (display, root, width + 16, 0, 200, 200, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWEventMask | CWBackPixel, &otherAttributes);
        XMapWindow (display, otherProgram);

        for (XEvent event {}; event.type != MapNotify;)
            XWindowEvent (display, otherProgram, StructureNotifyMask, &event);

        giveFocusTo (otherProgram);

        // The focus as a window manager sees it.
        XSelectInput (display, root, FocusChangeMask);

        // The pointer starts over the other program's window, wherever the display put it.
        XTestFakeMotionEvent (display, -1, width + 100, 100, CurrentTime);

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

        for (XEvent event {}; event.type != MapNotify;)
            XWindowEvent (display, top, StructureNotifyMask, &event);

        giveFocusTo (focusWindow);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;

        XDestroyWindow (display, top);
        XDestroyWindow (display, otherProgram);
        XCloseDisplay (display);
    }

    bool isValid() const { return display != nullptr; }

    /** The host goes without its focus window: the keys go to its top-level window. */
    void destroyFocusWindow()
    {
        XDestroyWindow (display, focusWindow);
        focusWindow = 0;
        giveFocusTo (top);
    }

    /** Maps or unmaps one of the host's windows, as its toolkit shows or hides it. */
    void setMapped (Window window, bool mapped)
    {
        if (mapped)
            XMapWindow (display, window);
        else
            XUnmapWindow (display, window);

        XSync (display, False);
    }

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

    /** A window the toolkit has put on the screen by itself, past the window manager, as it does
        a drop-down's list; 0 while there is none. */
    Window openList() const
    {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;
        Window list = 0;

        if (XQueryTree (display, root, &rootReturn, &parent, &children, &numChildren) != 0)
        {
            for (unsigned int i = 0; i < numChildren && list == 0; ++i)
            {
                XWindowAttributes attributes {};

                if (XGetWindowAttributes (display, children[i], &attributes) != 0
                    && attributes.override_redirect && attributes.map_state == IsViewable)
                    list = children[i];
            }
        }

        if (children != nullptr)
            XFree (children);

        return list;
    }

    /** Where the window lies on the screen. */
    juce::Rectangle<int> screenBoundsOf (Window window) const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, window, &attributes);
        return { attributes.x, attributes.y, attributes.width, attributes.height };
    }

    bool editorHasTheFocus() const { return editorWindow() != 0 && focusedWindow() == editorWindow(); }

    /** Counts the times the editor's window takes the focus from here on. */
    void watchEditorFocus()
    {
        XSelectInput (display, editorWindow(), FocusChangeMask);
        XSync (display, False);
    }

    /** Reads what came in: the keys the host's window and the other program's received, the
        focus the editor took. */
    void readEvents()
    {
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == KeyPress && (event.xkey.window == top || event.xkey.window == focusWindow))
                keysReceived.push_back (XLookupKeysym (&event.xkey, 0));

            if (event.type == KeyPress && event.xkey.window == otherProgram)
                keysTheOtherProgramReceived.push_back (XLookupKeysym (&event.xkey, 0));

            // The pointer's own focus events, sent while the focus is on a window that holds the
            // pointer's, take no focus.
            if (event.type == FocusIn && event.xfocus.window == editorWindow() && event.xfocus.detail != NotifyPointer)
                ++editorFocusTaken;

            // What a window manager does when the focus reverts to the root window (the window
            // that had it went): it gives it to a window of its own choice. Openbox chooses the
            // one it focused before the window that lost the focus, which was another program's
            // in the case seen (the host's toolkit had focused the host's window). No window
            // manager runs here, so this does it.
            if (event.type == FocusIn && event.xfocus.window == root)
                if (const auto focus = focusedWindow(); focus == root || focus == None || focus == PointerRoot)
                    giveFocusTo (otherProgram);
        }
    }

    /** Waits for the X server to handle what was sent, and reads what came in meanwhile. */
    void sync()
    {
        XSync (display, False);
        readEvents();
    }

    bool hasReceived (KeySym key) const
    {
        return std::find (keysReceived.begin(), keysReceived.end(), key) != keysReceived.end();
    }

    void moveTo (juce::Point<int> inEditor)
    {
        moveOnScreen (inEditor.translated (0, toolbarHeight));
    }

    void moveOnScreen (juce::Point<int> point)
    {
        XTestFakeMotionEvent (display, -1, point.x, point.y, CurrentTime);
        XSync (display, False);
    }

    void click (juce::Point<int> inEditor)
    {
        clickOnScreen (inEditor.translated (0, toolbarHeight));
    }

    void clickOnScreen (juce::Point<int> point)
    {
        moveOnScreen (point);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }

    /** The button goes down, or up. */
    void pressButton (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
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
    Window root = 0, top = 0, focusWindow = 0, embedding = 0, otherProgram = 0;
    std::vector<KeySym> keysReceived, keysTheOtherProgramReceived;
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

/** A plug-in instance whose editor is embedded in a host window made here. No X error of the
    plug-in's may reach the host's error handler. */
class HostKeyboard : public Vst3Host
{
public:
    /** The host hides its window and keeps the editor, as Ardour does with a plug-in window that
        the user closed; and shows it again. */
    void hideTheHostsWindow() { hostWindow.setMapped (hostWindow.top, false); }

    void showTheHostsWindow()
    {
        hostWindow.setMapped (hostWindow.top, true);
        hostWindow.giveFocusTo (hostWindow.focusWindow);
    }

    /** The host unmaps the window the editor is embedded in, and maps it again. */
    void unmapTheEmbeddingWindow() { hostWindow.setMapped (hostWindow.embedding, false); }
    void mapTheEmbeddingWindow() { hostWindow.setMapped (hostWindow.embedding, true); }

    /** The host removes the view, which deletes the editor; and embeds a new one. */
    void removeTheView() { view.reset(); }

    void openView()
    {
        view = std::make_unique<EmbeddedView> (*instance, loop, hostWindow.embedding);
        ASSERT_TRUE (view->attached);

        ASSERT_TRUE (runUntil ([this] { return hostWindow.editorWindow() != 0 && hostWindow.isViewable (hostWindow.editorWindow()); }))
            << "the editor shows in the host's window";

        hostWindow.watchEditorFocus();
    }

    /** Clicks a step. */
    ::testing::AssertionResult clickAStep() { return clickHandled (stepOfTheFirstGrid); }

    /** Chooses 1/8 from the note-value list: a click opens the list, one on the item chooses it. */
    ::testing::AssertionResult chooseANoteValue()
    {
        Window list = 0;

        if (auto opened = openNoteValueList (list); ! opened)
            return opened;

        hostWindow.clickOnScreen (eighthNoteIn (list));
        const auto chosen = (double) eighthNote / (double) (numNoteValues - 1);

        if (! runUntil ([&] { return hostWindow.openList() == 0 && std::abs (noteValue() - chosen) < 1.0e-6; }))
            return ::testing::AssertionFailure() << "the note value was not chosen, or the list stayed open";

        return ::testing::AssertionSuccess();
    }

    /** Opens the presets overlay, then double-clicks a step beside it: the first press closes the
        overlay, the click guard keeps the second from the step. */
    ::testing::AssertionResult doubleClickBesideAnOverlay()
    {
        hostWindow.click (presetsButton);

        // The overlay gives its new preset's name field the keys once it has slid in.
        if (! runUntil ([this] { return hostWindow.editorHasTheFocus(); }))
            return ::testing::AssertionFailure() << "the presets overlay never opened";

        // The first click closes the overlay, and the host has its keys back after it. As a
        // user's, the second press comes after the editor has done all that the first click
        // started (well within the double-click time all the same), and its button goes up only
        // after the editor has handled the press and the focus it took.
        hostWindow.click (stepOfTheFirstGrid);

        if (! runUntil ([this] { return hostWindow.focusedWindow() == hostWindow.focusWindow; })
            || ! loop.runUntilIdle (deadlineMs))
            return ::testing::AssertionFailure() << "the editor never handled the first click";

        hostWindow.sync();
        const auto taken = hostWindow.editorFocusTaken;
        hostWindow.moveTo (stepOfTheFirstGrid);
        hostWindow.pressButton (true);

        if (! runUntil ([&] { return hostWindow.editorFocusTaken > taken; }) || ! loop.runUntilIdle (deadlineMs))
            return ::testing::AssertionFailure() << "the editor never handled the second press";

        hostWindow.pressButton (false);
        return ::testing::AssertionSuccess();
    }

protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display";

        Vst3Host::SetUp();
        ASSERT_TRUE (hostWindow.isValid());
        xErrors.emplace (hostWindow.display);

        // One user preset, for a row of the presets overlay.
        ASSERT_TRUE (home.presetsFile().create());
        ASSERT_TRUE (home.presetsFile().replaceWithText (
            R"(<?xml version="1.0" encoding="UTF-8"?><PresetsParent presetsFileId="0"><alpha quickPresetComboSelected="1"/></PresetsParent>)"));

        instance = std::make_unique<Instance> (*factory, host);
        ASSERT_TRUE (instance->isValid());
        openView();
    }

    void TearDown() override
    {
        view.reset();
        instance.reset();

        if (xErrors.has_value())
        {
            hostWindow.sync();
            EXPECT_EQ (XErrorRecorder::errors, std::vector<std::string>()) << "X errors reached the host's handler";
            xErrors.reset();
        }
    }

    /** Opens the note-value list with a click, and waits until it takes clicks; list is its
        window. */
    ::testing::AssertionResult openNoteValueList (Window& list)
    {
        if (auto opened = clickHandled (noteValueList); ! opened)
            return opened;

        if (! runUntil ([&] { list = hostWindow.openList(); return list != 0; }))
            return ::testing::AssertionFailure() << "the list never opened";

        // The toolkit's list takes no click until 250 ms after it opened, by the clock it reads
        // (so that the release of the click that opened it chooses nothing). It opened before it
        // showed.
        const auto shown = juce::Time::getMillisecondCounter();

        if (! runUntil ([&] { return juce::Time::getMillisecondCounter() > shown + 250; }))
            return ::testing::AssertionFailure() << "the clock stopped";

        return ::testing::AssertionSuccess();
    }

    /** Where 1/8 stands in the note-value list's window, on the screen. */
    juce::Point<int> eighthNoteIn (Window list) const
    {
        const auto area = hostWindow.screenBoundsOf (list);
        const auto itemHeight = (float) area.getHeight() / (float) numNoteValues;
        return { area.getCentreX(), area.getY() + juce::roundToInt (itemHeight * ((float) eighthNote + 0.5f)) };
    }

    /** The note value as the host reads it. */
    double noteValue() const { return instance->controller->getParamNormalized (parameterTitled ("Quantization")); }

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

    /** The id of the plug-in's parameter with the given title. */
    Vst::ParamID parameterTitled (const juce::String& title) const
    {
        for (int32 i = 0; i < instance->controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};

            if (instance->controller->getParameterInfo (i, info) == kResultOk
                && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
                return info.id;
        }

        return Vst::kNoParamId;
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
    std::optional<XErrorRecorder> xErrors;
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

/** Something the user does in the editor, with the host's window focused before. */
struct Gesture
{
    const char* what;
    ::testing::AssertionResult (HostKeyboard::*perform)();
};

void PrintTo (const Gesture& g, std::ostream* os) { *os << g.what; }

struct HostKeyboardAfter : HostKeyboard, ::testing::WithParamInterface<Gesture> {};

// The user had another program's window focused, then clicked into the host's window: after
// what they then do in the editor, the host gets their keys, not the other program.
TEST_P (HostKeyboardAfter, AKeyReachesTheHostOnScreen)
{
    ASSERT_TRUE ((this->*GetParam().perform)());

    // Once the editor has handled all that came in, the user types.
    ASSERT_TRUE (loop.runUntilIdle (deadlineMs));
    hostWindow.sync();
    EXPECT_EQ (hostWindow.focusedWindow(), hostWindow.focusWindow) << "the host's window has the focus back";

    hostWindow.press (XK_space);
    EXPECT_TRUE (runUntil ([this] { return hostWindow.hasReceived (XK_space); }));
    hostWindow.sync();
    EXPECT_TRUE (hostWindow.keysTheOtherProgramReceived.empty());
}

INSTANTIATE_TEST_SUITE_P (Gestures, HostKeyboardAfter, ::testing::Values (
    Gesture { "a click on a step", &HostKeyboard::clickAStep },
    Gesture { "a note value chosen from the drop-down", &HostKeyboard::chooseANoteValue },
    Gesture { "a double click whose first press closes an overlay", &HostKeyboard::doubleClickBesideAnOverlay }));

/** What a host does to the window of an editor that has a list open, and how it brings the
    editor back on screen. */
struct WindowChange
{
    const char* what;
    void (HostKeyboard::*leave)();
    void (HostKeyboard::*comeBack)();
};

void PrintTo (const WindowChange& c, std::ostream* os) { *os << c.what; }

struct HostWindowChange : HostKeyboard, ::testing::WithParamInterface<WindowChange> {};

// The list of a drop-down is a window of its own, on the screen over every other: left open as
// the editor leaves the screen, it stood over the host's other windows, and a choice in it
// changed the note value of an editor that no one could see. It goes, with no choice made; back
// on screen, the editor's lists open and choose as before.
TEST_P (HostWindowChange, TheEditorsOpenListGoesWithNoChoiceMadeOnScreen)
{
    const auto before = noteValue();
    Window list = 0;
    ASSERT_TRUE (openNoteValueList (list));

    (this->*GetParam().leave)();
    EXPECT_TRUE (runUntil ([this] { return hostWindow.openList() == 0; })) << "the list stays on screen";
    ASSERT_TRUE (loop.runUntilIdle (deadlineMs));
    EXPECT_EQ (noteValue(), before);

    (this->*GetParam().comeBack)();
    EXPECT_TRUE (chooseANoteValue());
}

INSTANTIATE_TEST_SUITE_P (Changes, HostWindowChange, ::testing::Values (
    WindowChange { "the host hides its window", &HostKeyboard::hideTheHostsWindow, &HostKeyboard::showTheHostsWindow },
    WindowChange { "the host unmaps the window the editor is embedded in", &HostKeyboard::unmapTheEmbeddingWindow, &HostKeyboard::mapTheEmbeddingWindow },
    WindowChange { "the host removes the view", &HostKeyboard::removeTheView, &HostKeyboard::openView }));

// The user holds the button down on an item of the note-value list as the host removes the view:
// the list goes with the editor, with no choice made, and the host keeps the focus that the press
// gave the list. The release goes to a window of the host's, never to the toolkit; the next editor
// of the instance still hears the pointer come in, and after a click gives the keys back to the
// host's focus window, not to the window it is embedded in (from which the keys typed over the
// editor would reach the editor).
TEST_F (HostKeyboard, AViewRemovedWhileItsListIsPressedLeavesTheKeysWithTheHostOnScreen)
{
    const auto before = noteValue();
    Window list = 0;
    ASSERT_TRUE (openNoteValueList (list));

    // While the toolkit takes a button for held after a press on the drop-down, it sends the
    // drop-down a drag every 300 ms by its clock, and reads the pointer's buttons from the display
    // for each, from which it would learn of the release anyway. The list is pressed once that
    // has stopped, as a user who takes a moment to choose presses it.
    const auto listTakesClicks = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (runUntil ([&] { return juce::Time::getMillisecondCounter() > listTakesClicks + 400; }));
    ASSERT_TRUE (loop.runUntilIdle (deadlineMs));

    const auto item = eighthNoteIn (list);
    hostWindow.moveOnScreen (item);
    hostWindow.pressButton (true);
    ASSERT_TRUE (runUntil ([&] { return hostWindow.focusedWindow() == list; })) << "the press gives the list the focus";
    ASSERT_TRUE (loop.runUntilIdle (deadlineMs));

    removeTheView();
    ASSERT_TRUE (loop.runUntilIdle (deadlineMs));
    hostWindow.pressButton (false);
    ASSERT_TRUE (loop.runUntilIdle (deadlineMs));
    EXPECT_TRUE (runUntil ([this] { return hostWindow.openList() == 0; })) << "the list stays on screen";
    hostWindow.sync();
    EXPECT_EQ (hostWindow.focusedWindow(), hostWindow.focusWindow) << "the host's focus window has the focus";
    EXPECT_EQ (noteValue(), before);

    // The pointer comes over the next editor, then the user clicks a step; a window manager
    // focuses the host's top-level window first (openbox does with every click).
    openView();
    hostWindow.moveTo (stepOfTheFirstGrid);
    ASSERT_TRUE (loop.runUntilIdle (deadlineMs));
    hostWindow.giveFocusTo (hostWindow.top);
    ASSERT_TRUE (clickHandled (stepOfTheFirstGrid));
    ASSERT_TRUE (loop.runUntilIdle (deadlineMs));
    hostWindow.sync();
    EXPECT_EQ (hostWindow.focusedWindow(), hostWindow.focusWindow) << "the host's focus window has the focus back";

    hostWindow.press (XK_space);
    EXPECT_TRUE (runUntil ([this] { return hostWindow.hasReceived (XK_space); }));
}

// The host's windows may be gone by the time the editor asks about them or focuses them; the
// errors of such requests never reach the host's own handler (GTK's would end the program),
// which the fixture checks, nor the handler that another thread of the host puts in place and
// takes away again meanwhile.
TEST_F (HostKeyboard, AHostWindowThatWentMeetsNoErrorOnScreen)
{
    std::optional<HandlerSwappingThread> otherThread (std::in_place);

    // The editor notes the host's focus window as the pointer comes in, and gives it the focus
    // back after the click.
    ASSERT_TRUE (clickHandled (stepOfTheFirstGrid));
    ASSERT_TRUE (runUntil ([this] { return hostWindow.focusedWindow() == hostWindow.focusWindow; }));

    hostWindow.destroyFocusWindow();
    ASSERT_TRUE (clickHandled (stepOfTheFirstGrid.translated (30, 0)));
    EXPECT_TRUE (runUntil ([this] { return hostWindow.focusedWindow() == hostWindow.top; }))
        << "the host's top-level window has the focus back";

    otherThread.reset();
    EXPECT_EQ (HandlerSwappingThread::recorded(), std::vector<std::string>()) << "X errors reached the other thread's handler";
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
