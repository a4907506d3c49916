// The real standalone program, asked to end by the signals a desktop or a terminal sends (the
// session's end: SIGTERM; a closed terminal: SIGHUP; Ctrl+C: SIGINT): it keeps the pattern it
// was given, as when its window is closed, and exits with 0.
//
// usage (run through xvfb-run by ctest): morvane_quit_signal_tests <standalone program>
#include <gtest/gtest.h>

#include "XTopLevelWindows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* programPath = nullptr;

using Clock = std::chrono::steady_clock;

bool waitUntil (const std::function<bool()>& condition, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double> (seconds);

    while (! condition())
    {
        if (Clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return true;
}

/** The program, started with a home folder of its own (so its settings file is the test's),
    and killed if the test leaves it running. */
class RunningProgram
{
public:
    explicit RunningProgram (const juce::File& home)
    {
        pid = ::fork();

        if (pid == 0)
        {
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            ::execl (programPath, programPath, (char*) nullptr);
            ::_exit (127);
        }
    }

    ~RunningProgram()
    {
        if (pid > 0 && ! status.has_value())
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    void send (int signalNumber) const { ::kill (pid, signalNumber); }

    /** The wait status once the program has ended within the given time. */
    std::optional<int> waitForEnd (double seconds)
    {
        waitUntil ([this]
        {
            int s = 0;

            if (::waitpid (pid, &s, WNOHANG) == pid)
                status = s;

            return status.has_value();
        }, seconds);

        return status;
    }

private:
    pid_t pid = -1;
    std::optional<int> status;
};

juce::String describe (std::optional<int> status)
{
    if (! status.has_value())
        return "still running";

    if (WIFSIGNALED (*status))
        return "killed by signal " + juce::String (WTERMSIG (*status));

    return "exit code " + juce::String (WEXITSTATUS (*status));
}

/** The test's own connection to the display: it finds the program's windows, clicks into them
    (XTest) and reads their pixels. */
class TestDisplay
{
public:
    TestDisplay() : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
        {
            // Windows may go between listing and reading them.
            XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
            internWindowManagerAtoms (display);
            movePointerAway();
        }
    }

    ~TestDisplay()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    Window waitForMainWindow() const
    {
        Window window = 0;
        waitUntil ([&] { return (window = findWindowTitled (display, "Morvane")) != 0; }, 60.0);
        return window;
    }

    /** The editor's bounds in the window: the editor fills the window's width inside its border,
        at 4:3, at the bottom, under the title bar and the muted-input bar. */
    juce::Rectangle<int> editorBounds (Window window) const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (display, window, &attributes);
        const auto border = 1;
        const auto width = attributes.width - 2 * border;
        const auto height = width * 3 / 4;
        return { border, attributes.height - border - height, width, height };
    }

    /** A point of the editor, given as fractions of its size. */
    juce::Point<int> pointIn (Window window, float x, float y) const
    {
        const auto editor = editorBounds (window);
        return editor.getRelativePoint (x, y);
    }

    void click (Window window, juce::Point<int> inWindow) const
    {
        const auto onScreen = toScreen (window, inWindow);
        XTestFakeMotionEvent (display, -1, onScreen.x, onScreen.y, CurrentTime);
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        movePointerAway();
    }

    /** Whether the pixel is the editor's accent green, in which a step that is on is drawn. */
    bool isGreen (Window window, juce::Point<int> inWindow) const
    {
        auto* image = XGetImage (display, window, inWindow.x, inWindow.y, 1, 1, AllPlanes, ZPixmap);

        if (image == nullptr)
            return false;

        const auto pixel = XGetPixel (image, 0, 0);
        XDestroyImage (image);
        const auto red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff;
        return green > 200 && red < 100;
    }

    /** Whether a window that the window manager does not frame (a list, a menu) is on screen. */
    bool isAPopupShown() const
    {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        bool shown = false;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes {};

                if (XGetWindowAttributes (display, children[i], &attributes)
                    && attributes.override_redirect && attributes.map_state == IsViewable)
                    shown = true;
            }

            XFree (children);
        }

        return shown;
    }

    Display* const display;

private:
    juce::Point<int> toScreen (Window window, juce::Point<int> p) const
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), p.x, p.y, &x, &y, &child);
        return { x, y };
    }

    /** Keeps the pointer off the program's window, where it would bring up tooltips. */
    void movePointerAway() const
    {
        const auto screen = DefaultScreen (display);
        XTestFakeMotionEvent (display, screen, DisplayWidth (display, screen) - 1,
                              DisplayHeight (display, screen) - 1, CurrentTime);
        XSync (display, False);
    }
};

/** The level of the first sequence's third step in the state that the program stored in its
    settings file; nothing when it stored none. */
std::optional<double> storedThirdStep (const juce::File& home)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Morvane";
    options.filenameSuffix = ".settings";
    juce::PropertiesFile settings (home.getChildFile (".Morvane/Morvane.settings"), options);

    juce::MemoryBlock chunk;

    if (! chunk.fromBase64Encoding (settings.getValue ("gateState")) || chunk.getSize() <= 9)
        return std::nullopt;

    // The chunk's mark and length come before the state's text.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8,
                                                             (int) chunk.getSize() - 9));
    const auto* pattern = xml != nullptr ? xml->getChildByName ("gateNonAutoParent") : nullptr;

    if (pattern == nullptr || ! pattern->hasAttribute ("SequencerSlidersTag2Index0"))
        return std::nullopt;

    return pattern->getDoubleAttribute ("SequencerSlidersTag2Index0");
}

struct SignalCase
{
    const char* what;
    int signalNumber;
    bool listOpen;
    /** A second signal, sent once the first has been handled (the list has gone). */
    int secondSignal;
};

void PrintTo (const SignalCase& c, std::ostream* os) { *os << c.what; }

class QuitBySignal : public ::testing::TestWithParam<SignalCase>
{
protected:
    juce::File home { juce::File::createTempFile ("morvane-home") };

    void SetUp() override
    {
        ASSERT_NE (programPath, nullptr) << "usage: morvane_quit_signal_tests <standalone program>";
        ASSERT_TRUE (home.createDirectory());
    }

    void TearDown() override { home.deleteRecursively(); }
};

TEST_P (QuitBySignal, KeepsThePatternAndExitsCleanly)
{
    const auto& c = GetParam();
    TestDisplay x;
    ASSERT_NE (x.display, nullptr) << "no X display";

    {
        RunningProgram program (home);
        const auto window = x.waitForMainWindow();
        ASSERT_NE (window, 0u) << "no window appeared";

        // The first-start pattern has the first sequence's third step off; a click near the top
        // of its column turns it on at a high level, and the column goes green below the click.
        const auto step = x.pointIn (window, 0.135f, 0.50f);
        const auto belowTheClick = step.translated (0, 12);
        ASSERT_TRUE (waitUntil ([&] { return ! x.isGreen (window, belowTheClick); }, 30.0));
        x.click (window, step);
        ASSERT_TRUE (waitUntil ([&] { return x.isGreen (window, belowTheClick); }, 30.0)) << "the click made no edit";

        if (c.listOpen)
        {
            ASSERT_FALSE (x.isAPopupShown());
            x.click (window, x.pointIn (window, 0.233f, 0.303f));
            ASSERT_TRUE (waitUntil ([&] { return x.isAPopupShown(); }, 30.0)) << "the note-value list did not open";
        }

        program.send (c.signalNumber);

        if (c.secondSignal != 0)
        {
            ASSERT_TRUE (waitUntil ([&] { return ! x.isAPopupShown(); }, 30.0)) << "the list stayed open";
            program.send (c.secondSignal);
        }

        const auto status = program.waitForEnd (60.0);
        ASSERT_TRUE (status.has_value() && WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << describe (status);
        EXPECT_FALSE (x.isAPopupShown()) << "a list outlived the program";
    }

    const auto stored = storedThirdStep (home);
    ASSERT_TRUE (stored.has_value()) << "no state stored";
    EXPECT_GT (*stored, 0.5) << "the edit was not stored";

    // The next start begins with the edit: stopped at once, it stores it again.
    {
        RunningProgram program (home);
        const auto window = x.waitForMainWindow();
        ASSERT_NE (window, 0u);
        program.send (SIGTERM);
        const auto status = program.waitForEnd (60.0);
        ASSERT_TRUE (status.has_value() && WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << describe (status);
    }

    EXPECT_EQ (storedThirdStep (home), stored);
}

INSTANTIATE_TEST_SUITE_P (Signals, QuitBySignal, ::testing::Values (
    SignalCase { "SIGTERM", SIGTERM, false, 0 },
    SignalCase { "SIGHUP", SIGHUP, false, 0 },
    SignalCase { "SIGINT", SIGINT, false, 0 },
    SignalCase { "SIGINT_ListOpen", SIGINT, true, 0 },
    SignalCase { "SIGTERM_ListOpen_ThenSIGTERMAgain", SIGTERM, true, SIGTERM }),
    [] (const auto& row) { return std::string (row.param.what); });
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI toolkit;

    if (argc > 1)
        programPath = argv[1];

    return RUN_ALL_TESTS();
}
