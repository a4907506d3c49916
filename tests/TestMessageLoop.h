#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// The toolkit's own runDispatchLoopUntil exists only when modal loops are permitted, which a
// plug-in should not enable; its Linux loop is this one function.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace testing_support
{
/** Runs the message loop on the calling (message) thread for about the given time. */
inline void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    while (juce::Time::getMillisecondCounter() < end);
}

/** Runs the message loop until done() holds or the time runs out; returns done(). */
inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMilliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    return done();
}
} // namespace testing_support
