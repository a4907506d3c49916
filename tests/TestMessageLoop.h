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

/** Runs the message loop until queue (a KWMessageQueue) has run or dropped everything posted to
    it, then what the message thread has waiting (runPendingMessages), again while that posts to
    the queue; returns false if that did not settle within the deadlines. Posts from other
    threads wake the message thread through a helper thread, so their delivery may come after
    runPendingMessages' rounds: this waits for it first. Afterwards nothing posted before the
    call can still arrive. */
template <typename Queue>
bool runUntilDelivered (const Queue& queue)
{
    for (int round = 0; round < 10; ++round)
    {
        if (! runMessageLoopUntil ([&] { return queue.getNumPending() == 0; }) || ! runPendingMessages())
            return false;

        if (queue.getNumPending() == 0)
            return true;
    }

    return false;
}
} // namespace testing_support
