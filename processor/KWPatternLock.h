#pragma once

#include "KWAudioThread.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <thread>

/** The one lock over both sequences' pattern: the steps' levels, locks, on flags and
    densities, the grow orders and the random sources.

    The ownership rule: whoever writes the pattern holds this lock, and it guards nothing else.
    - The audio thread (inside the audio callback) only tries it (tryLock) and, when it is busy,
      hands its whole operation to the message thread instead: it never waits.
    - Any other thread takes it with lock(), which waits. The holder is then the audio thread
      or another thread running one generator's computation, which is short.
    - Nobody waits for anything while holding it: no other lock is taken under it (listeners,
      saves and the state tree come after it is released; component updates are posted
      lock-free), so no wait on it can close a cycle, and it cannot invert with the message
      queue's delivery lock or the callback lock.
    Readers (the gate engine, the state save) read the steps' atomics without it.

    It is a spin lock on one atomic, recursive for its holder. */
class KWPatternLock
{
public:
    /** Takes the lock if it is free or already this thread's; never waits. Any thread. */
    bool tryLock() noexcept
    {
        const auto me = std::this_thread::get_id();
        auto expected = std::thread::id();

        if (owner.compare_exchange_strong (expected, me, std::memory_order_acquire, std::memory_order_relaxed))
        {
            depth = 1;
            return true;
        }

        if (expected == me)
        {
            ++depth;
            return true;
        }

        return false;
    }

    /** Waits for the lock; never on the audio thread. */
    void lock() noexcept
    {
        for (int spins = 0; ! tryLock(); ++spins)
        {
            if (spins < 64)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    }

    void unlock() noexcept
    {
        jassert (owner.load (std::memory_order_relaxed) == std::this_thread::get_id());

        if (--depth == 0)
            owner.store (std::thread::id(), std::memory_order_release);
    }

    /** Holds the lock for a scope: waits outside the audio callback, only tries inside it;
        check isHeld() before touching the pattern. */
    class Scoped
    {
    public:
        explicit Scoped (KWPatternLock& lockToTake) noexcept : patternLock (lockToTake)
        {
            if (! KWAudioThread::isCurrent())
            {
                patternLock.lock();
                held = true;
            }
            else
            {
                held = patternLock.tryLock();
            }
        }

        ~Scoped()
        {
            if (held)
                patternLock.unlock();
        }

        bool isHeld() const noexcept { return held; }

    private:
        KWPatternLock& patternLock;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (Scoped)
    };

private:
    std::atomic<std::thread::id> owner {};
    int depth = 0; // the holder's alone
};
