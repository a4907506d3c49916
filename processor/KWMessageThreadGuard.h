#pragma once

#include <juce_events/juce_events.h>

#include <memory>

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
    there is no message manager, it does nothing. Never use it on the audio thread.

    The lock is granted only when the message thread gets round to it. A host whose message
    thread is its own UI thread may keep that thread waiting for the very thread that asks (a
    worker saving the project while the UI waits for it), or stop serving the plug-in's messages
    altogether: the state calls therefore wait a bounded time (tryAcquireFor) and take another
    way when the lock does not come. */
class KWMessageThreadGuard
{
public:
    /** Does not take the lock: call acquire or tryAcquireFor. */
    struct Deferred {};
    explicit KWMessageThreadGuard (Deferred) noexcept {}

    /** Takes the message-manager lock at once when called off the message thread, waiting for
        it as long as it takes. */
    KWMessageThreadGuard() { acquire(); }

    ~KWMessageThreadGuard() { release(); }

    /** Waits for the lock as long as it takes. */
    void acquire();

    /** Waits for the lock at most the given time. Returns true when the calling thread is now
        the model thread (it holds the lock, or needs none), false when the message thread did
        not let go in time; nothing is held then. */
    bool tryAcquireFor (int milliseconds);

    void release() noexcept;

private:
    /** True where no lock is needed or this thread holds it already. */
    static bool needsNoLock() noexcept;

    std::unique_ptr<juce::MessageManager::Lock> lock;

    JUCE_DECLARE_NON_COPYABLE (KWMessageThreadGuard)
};
