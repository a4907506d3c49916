#pragma once

#include <juce_events/juce_events.h>

#include <optional>

/** Keeps the message thread still while a host thread builds, saves, restores or tears down
    the model.

    The state tree, its listeners, the undo manager and the steps' components are not
    thread-safe, and JUCE's own message-thread work reaches them too (the value tree state's
    timer writes the tree, components get asynchronous messages). On Linux a plug-in's message
    thread is often a thread of its own (JUCE's VST3 wrapper runs one until the host attaches a
    run loop), separate from the host thread that creates, saves, restores and deletes the
    plug-in. Holding the message-manager lock makes that host thread the model thread (see
    KWMessageQueue::isModelThread) for the whole call: the message thread waits between two
    messages, holding none of the model's locks, so nothing it waits on is held by the host
    thread and the two cannot deadlock; posted work runs before the call or after it, never
    during it. On the message thread itself, on a thread that already holds the lock, or when
    there is no message manager, it does nothing. Never use it on the audio thread. */
class KWMessageThreadGuard
{
public:
    /** Takes the message-manager lock at once when called off the message thread. */
    KWMessageThreadGuard() { acquire(); }

    void acquire()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (lock.has_value() || messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
            return;

        lock.emplace();
    }

    void release() { lock.reset(); }

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (KWMessageThreadGuard)
};
