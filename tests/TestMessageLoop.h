#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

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

/** Runs what the message thread has waiting, and what that posts in turn (three rounds);
    returns false if a round did not come round within the deadline. */
inline bool runPendingMessages()
{
    for (int round = 0; round < 3; ++round)
    {
        auto reached = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });

        if (! runMessageLoopUntil ([&] { return reached->load(); }))
            return false;
    }

    return true;
}
} // namespace testing_support
