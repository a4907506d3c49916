#pragma once

#include <juce_core/juce_core.h>

/** Keeps the errors of the X requests that the toolkit makes on its own display connection in
    its scope from every error handler of the process, and locks that display meanwhile.

    An editor embedded in a host's window asks about the host's windows and focuses them, and
    they may be gone by the time of the request. The process's error handler is the host's, which
    may end the program at an error it did not expect (GTK's does), and other threads put their
    own handlers in place and take them away again whenever they like (GTK's error traps do,
    another plug-in's UI thread may): so the handler is never swapped here. The errors are
    dropped on the toolkit's connection itself, through Xlib's per-connection hook that turns an
    error from the wire into an event, before any handler is called; only those of the requests
    made in the scope are, and every other error (of the toolkit's requests before it, or of
    another connection) goes on to whatever handler is in place, as before.

    Before the scope ends, the errors of the requests made in it have come in (a request without
    a reply, a focus given, reports its error only later). Only on the message thread; a trap
    inside another leaves the work to the outer one. Does nothing outside X11. */
class KWXErrorTrap
{
public:
    KWXErrorTrap();
    ~KWXErrorTrap();

private:
   #if JUCE_LINUX || JUCE_BSD
    const bool outermost;
   #endif

    JUCE_DECLARE_NON_COPYABLE (KWXErrorTrap)
};
