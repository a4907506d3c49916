// The toolkit's own X11 declarations on Linux: its display, and the X functions it loads at run
// time (so that the plug-in links no X library itself).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "KWXErrorTrap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD

#include <array>

namespace
{
/** Xlib's hook for one error code of a connection: it gets each such error that comes in, as
    the event handed to the handler and in its wire form, before any handler does, and an error
    for which it returns False reaches no handler. The wire form is passed on untouched. */
using WireToError = Bool (*) (::Display*, XErrorEvent*, void* wireError);
using SetWireToError = WireToError (*) (::Display*, int errorCode, WireToError);

/** Xlib's function that puts a hook in place and returns the one it replaces. The toolkit
    loads no such function, so it comes from the library the toolkit loaded. */
SetWireToError setWireToError()
{
    static juce::DynamicLibrary library ("libX11.so.6");
    static const auto function = (SetWireToError) library.getFunction ("XESetWireToError");
    return function;
}

/** Error codes are one byte; 0 is none. */
constexpr int firstErrorCode = 1, numErrorCodes = 256;

// The trap's state, the message thread's: the hooks run on the thread that reads the toolkit's
// connection, which is that thread while it holds the display's lock.
int depth = 0;
::Display* trappedDisplay = nullptr;
unsigned long firstTrappedRequest = 0;
std::array<WireToError, numErrorCodes> previousHooks {};

Bool dropTrappedErrors (::Display* errorDisplay, XErrorEvent* error, void* wireError)
{
    if (errorDisplay == trappedDisplay && error->serial >= firstTrappedRequest)
        return False;

    const auto previous = previousHooks[(size_t) error->error_code];
    return previous != nullptr ? previous (errorDisplay, error, wireError) : True;
}
} // namespace

KWXErrorTrap::KWXErrorTrap()
    : outermost (depth++ == 0)
{
    if (! outermost)
        return;

    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    const auto setHook = setWireToError();

    if (display == nullptr || setHook == nullptr)
        return;

    juce::X11Symbols::getInstance()->xLockDisplay (display);
    trappedDisplay = display;
    firstTrappedRequest = NextRequest (display);

    for (auto code = firstErrorCode; code < numErrorCodes; ++code)
        previousHooks[(size_t) code] = setHook (display, code, dropTrappedErrors);
}

KWXErrorTrap::~KWXErrorTrap()
{
    --depth;

    if (! outermost || trappedDisplay == nullptr)
        return;

    auto& x11 = *juce::X11Symbols::getInstance();
    x11.xSync (trappedDisplay, False);

    const auto setHook = setWireToError();

    for (auto code = firstErrorCode; code < numErrorCodes; ++code)
        setHook (trappedDisplay, code, previousHooks[(size_t) code]);

    x11.xUnlockDisplay (trappedDisplay);
    trappedDisplay = nullptr;
}

#else

KWXErrorTrap::KWXErrorTrap() = default;
KWXErrorTrap::~KWXErrorTrap() = default;

#endif
