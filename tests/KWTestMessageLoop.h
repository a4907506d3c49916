#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // JUCE's own dispatcher; the tests run on the message thread and pump it by hand.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace kwtest
{
    /** Delivers the messages pending on the message thread (and those they post in turn) until
        none is left or the time is up. Call on the message thread. */
    inline void runMessageLoop (int maxMilliseconds = 200)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                break;
    }
}
