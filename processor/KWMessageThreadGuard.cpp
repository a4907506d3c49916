#include "KWMessageThreadGuard.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

bool KWMessageThreadGuard::needsNoLock() noexcept
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
}

void KWMessageThreadGuard::acquire()
{
    if (lock != nullptr || needsNoLock())
        return;

    lock = std::make_unique<juce::MessageManager::Lock>();
    lock->enter();
}

bool KWMessageThreadGuard::tryAcquireFor (int milliseconds)
{
    if (lock != nullptr || needsNoLock())
        return true;

    auto attempt = std::make_unique<juce::MessageManager::Lock>();

    // The toolkit's lock can only be given up on from another thread (abort), so a watchdog
    // ends the wait when the time is up. It is joined before the lock object goes: an abort
    // that comes just after the lock was gained only marks the object, which is then released
    // normally.
    std::mutex mutex;
    std::condition_variable finishedWaiting;
    bool finished = false;

    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> hold (mutex);

        if (! finishedWaiting.wait_for (hold, std::chrono::milliseconds (milliseconds), [&] { return finished; }))
            attempt->abort();
    });

    const bool gained = attempt->tryEnter();

    {
        const std::lock_guard<std::mutex> hold (mutex);
        finished = true;
    }

    finishedWaiting.notify_one();
    watchdog.join();

    if (! gained)
        return false;

    lock = std::move (attempt);
    return true;
}

void KWMessageThreadGuard::release() noexcept
{
    if (lock == nullptr)
        return;

    lock->exit();
    lock.reset();
}
