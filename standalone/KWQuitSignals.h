#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Takes the signals by which a desktop or a terminal asks a program to end (SIGTERM, SIGHUP,
    SIGINT) as the system's request to quit, handled on the message thread, so that the program
    stores its state as it does when its window is closed instead of dying with it.

    The handler only writes a byte to a pipe that the message loop watches: nothing else is safe
    inside a signal handler, and the loop then wakes at once. Signals that come while the
    request is being handled arrive again through the pipe, each asking again.

    The previous handlers come back when this object goes. On platforms without a message loop
    that watches file descriptors (Windows, macOS) it does nothing: their systems ask a program
    to quit through the toolkit already. */
class KWQuitSignals
{
public:
    /** Starts taking the signals; onQuitRequest runs on the message thread for each of them. */
    explicit KWQuitSignals (std::function<void()> onQuitRequest);
    ~KWQuitSignals();

private:
    void readPipe();

    std::function<void()> onQuitRequest;

    JUCE_DECLARE_NON_COPYABLE (KWQuitSignals)
};
