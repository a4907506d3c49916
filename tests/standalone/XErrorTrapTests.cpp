// An editor in a host's window asks about the host's windows on the toolkit's own X connection,
// and they may be gone by the time of the request. The errors of those requests reach no error
// handler of the process: not the host's, nor one that another thread of the host puts in place
// and takes away again while the trap is open (GTK's error traps do, another plug-in's UI thread
// may). The host's own errors still reach whatever handler is in place. Needs an X display (run
// through xvfb-run by ctest).

// Google Test before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "KWXErrorTrap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** The errors each handler got, by the connection they came on: the toolkit's or the host's. */
struct HandledErrors
{
    static void clear()
    {
        byTheHost.clear();
        byTheOtherThread.clear();
    }

    static std::string describe (::Display* display, XErrorEvent* error)
    {
        return (display == toolkitsConnection ? "the toolkit's error " : "the host's error ") + std::to_string ((int) error->error_code);
    }

    static int hostHandler (::Display* display, XErrorEvent* error)
    {
        byTheHost.push_back (describe (display, error));
        return 0;
    }

    static int otherThreadsHandler (::Display* display, XErrorEvent* error)
    {
        byTheOtherThread.push_back (describe (display, error));
        return 0;
    }

    static inline ::Display* toolkitsConnection = nullptr;
    static inline std::vector<std::string> byTheHost, byTheOtherThread;
};

/** A thread of the host's that runs what it is given, one thing at a time, while the caller
    waits: where it acts, between the caller's own steps, is the caller's choice. */
class OtherThread
{
public:
    OtherThread() : thread ([this] { serve(); }) {}

    ~OtherThread()
    {
        run (nullptr);
        thread.join();
    }

    /** Runs work on the thread and returns once it has run; nullptr ends the thread. */
    void run (std::function<void()> work)
    {
        std::unique_lock<std::mutex> lock (mutex);
        next = std::move (work);
        hasWork = true;
        changed.notify_all();
        changed.wait (lock, [this] { return ! hasWork; });
    }

    /** Puts the thread's own handler in place, as an error trap of GTK's does; pop puts back
        the one it replaced. */
    void push() { run ([this] { replaced = XSetErrorHandler (HandledErrors::otherThreadsHandler); }); }
    void pop() { run ([this] { XSetErrorHandler (replaced); }); }

private:
    void serve()
    {
        for (bool ending = false; ! ending;)
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [this] { return hasWork; });
            ending = next == nullptr;

            if (! ending)
                next();

            hasWork = false;
            changed.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> next;
    bool hasWork = false;
    XErrorHandler replaced = nullptr;
    std::thread thread;
};

/** When the other thread puts its handler in place and takes it away, around the trap. */
struct Interleaving
{
    const char* what;
    bool pushedBeforeTheTrap;
};

void PrintTo (const Interleaving& i, std::ostream* os) { *os << i.what; }

struct XErrorTrapOnScreen : ::testing::TestWithParam<Interleaving>
{
    void SetUp() override
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        toolkit = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (toolkit == nullptr)
            GTEST_SKIP() << "no X display";

        host = XOpenDisplay (nullptr);
        ASSERT_NE (host, nullptr);
        HandledErrors::toolkitsConnection = toolkit;
        HandledErrors::clear();
        previousHandler = XSetErrorHandler (HandledErrors::hostHandler);

        // A window of the host's that went.
        gone = XCreateSimpleWindow (host, DefaultRootWindow (host), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow (host, gone);
        XSync (host, False);
    }

    void TearDown() override
    {
        if (host == nullptr)
            return;

        XSetErrorHandler (previousHandler);
        XCloseDisplay (host);
    }

    /** Requests of the toolkit's about the window that went: one with a reply, whose error comes
        with it, and one without, whose error comes only later. */
    void askTheToolkitAboutTheWindowThatWent()
    {
        XWindowAttributes attributes {};
        EXPECT_EQ (XGetWindowAttributes (toolkit, gone, &attributes), 0);
        XSetInputFocus (toolkit, gone, RevertToParent, CurrentTime);
    }

    /** The host's own request about the window that went, on its own connection. */
    void askTheHostAboutTheWindowThatWent()
    {
        XWindowAttributes attributes {};
        EXPECT_EQ (XGetWindowAttributes (host, gone, &attributes), 0);
    }

    ::Display* toolkit = nullptr;
    ::Display* host = nullptr;
    Window gone = 0;
    XErrorHandler previousHandler = nullptr;
};
} // namespace

TEST_P (XErrorTrapOnScreen, TheTrappedErrorsReachNoHandlerWhileAnotherThreadSwapsHandlers)
{
    OtherThread otherThread;
    const auto pushedBefore = GetParam().pushedBeforeTheTrap;

    if (pushedBefore)
        otherThread.push();

    {
        const KWXErrorTrap trap;

        if (pushedBefore)
            otherThread.pop();
        else
            otherThread.push();

        askTheToolkitAboutTheWindowThatWent();
        askTheHostAboutTheWindowThatWent();

        if (! pushedBefore)
            otherThread.pop();
    }

    // The handler in place when the host's own request failed got its error, and only that.
    const std::vector<std::string> hostsError { "the host's error " + std::to_string (BadWindow) };
    EXPECT_EQ (HandledErrors::byTheOtherThread, pushedBefore ? std::vector<std::string>() : hostsError);
    EXPECT_EQ (HandledErrors::byTheHost, pushedBefore ? hostsError : std::vector<std::string>());

    // The toolkit's own errors outside the trap still reach the handler in place.
    HandledErrors::clear();
    XSetInputFocus (toolkit, gone, RevertToParent, CurrentTime);
    XSync (toolkit, False);
    EXPECT_EQ (HandledErrors::byTheHost, std::vector<std::string> { "the toolkit's error " + std::to_string (BadWindow) });
}

INSTANTIATE_TEST_SUITE_P (Interleavings, XErrorTrapOnScreen, ::testing::Values (
    Interleaving { "another thread puts its handler in place after the trap opened and takes it away before it closes", false },
    Interleaving { "another thread's handler, in place before the trap opened, is taken away while it is open", true }));
