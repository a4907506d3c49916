#include "KWMessageQueue.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <semaphore.h>
#elif JUCE_MAC || JUCE_IOS
 #include <dispatch/dispatch.h>
#endif

namespace
{
/** Wakes one waiting thread without taking a lock on the signalling side: a POSIX semaphore
    (an atomic increment, and a futex call only when the helper sleeps) or libdispatch's. */
class WakeSignal
{
public:
   #if JUCE_LINUX || JUCE_BSD
    WakeSignal()  { sem_init (&semaphore, 0, 0); }
    ~WakeSignal() { sem_destroy (&semaphore); }
    void signal() noexcept { sem_post (&semaphore); }
    void wait() noexcept { while (sem_wait (&semaphore) != 0 && errno == EINTR) {} }

   private:
    sem_t semaphore;
   #elif JUCE_MAC || JUCE_IOS
    WakeSignal() : semaphore (dispatch_semaphore_create (0)) {}
    ~WakeSignal() { dispatch_release (semaphore); }
    void signal() noexcept { dispatch_semaphore_signal (semaphore); }
    void wait() noexcept { dispatch_semaphore_wait (semaphore, DISPATCH_TIME_FOREVER); }

   private:
    dispatch_semaphore_t semaphore;
   #else
    // Elsewhere the toolkit's event (a short lock on signalling) stands in.
    void signal() noexcept { event.signal(); }
    void wait() noexcept { event.wait (-1); }

   private:
    juce::WaitableEvent event;
   #endif
};
} // namespace

/** Posting a message to the toolkit's message queue takes its lock and, on Linux, allocates (its
    pending-message array is freed whenever it runs empty), which the audio thread must not do.
    So other threads only raise their dispatcher's flag and signal this thread, which posts for
    them. One thread serves every queue of the process and lives while any queue does. */
class KWMessageQueue::WakeThread : private juce::Thread
{
public:
    WakeThread() : juce::Thread ("Morvane message wake")
    {
        startThread();
    }

    ~WakeThread() override
    {
        signalThreadShouldExit();
        signal.signal();
        stopThread (5000);
    }

    void add (Dispatcher* dispatcher)
    {
        const juce::ScopedLock sl (lock);
        dispatchers.add (dispatcher);
    }

    /** After this returns the thread no longer touches the dispatcher. */
    void remove (Dispatcher* dispatcher)
    {
        const juce::ScopedLock sl (lock);
        dispatchers.removeFirstMatchingValue (dispatcher);
    }

    /** Lock-free. */
    void request() noexcept
    {
        signal.signal();
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            signal.wait();

            const juce::ScopedLock sl (lock);

            for (auto* dispatcher : dispatchers)
                if (dispatcher->wakeRequested.exchange (false, std::memory_order_acq_rel))
                    if (! dispatcher->post())
                        dispatcher->posted.store (false, std::memory_order_release);
        }
    }

    WakeSignal signal;
    juce::CriticalSection lock;
    juce::Array<Dispatcher*> dispatchers;
};

KWMessageQueue::KWMessageQueue()
    : records (new Record[capacity]),
      dispatcher (new Dispatcher())
{
    for (std::size_t i = 0; i < (std::size_t) capacity; ++i)
        records[i].sequence.store (i, std::memory_order_relaxed);

    dispatcher->queue = this;
    wakeThread->add (dispatcher.get());
}

KWMessageQueue::~KWMessageQueue()
{
    wakeThread->remove (dispatcher.get());

    const juce::ScopedLock sl (dispatcher->lock);
    dispatcher->queue = nullptr;

    for (auto position = dequeuePosition; position != enqueuePosition.load (std::memory_order_acquire); ++position)
    {
        auto& record = records[position & mask];

        if (record.sequence.load (std::memory_order_acquire) == position + 1)
            record.destroy (record.storage);
    }
}

void KWMessageQueue::cancel (const void* owner) noexcept
{
    const juce::ScopedLock sl (dispatcher->lock);

    for (auto position = dequeuePosition; position != enqueuePosition.load (std::memory_order_acquire); ++position)
    {
        auto& record = records[position & mask];

        // Records still being written belong to posts racing their owner's destruction, which
        // the owner must not allow; only published ones are looked at.
        if (record.sequence.load (std::memory_order_acquire) == position + 1 && record.owner == owner)
            record.cancelled = true;
    }
}

int KWMessageQueue::getNumPending() const noexcept
{
    const juce::ScopedLock sl (dispatcher->lock);
    return (int) (enqueuePosition.load (std::memory_order_acquire) - dequeuePosition);
}

bool KWMessageQueue::isMessageThread() noexcept
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}

bool KWMessageQueue::isModelThread() noexcept
{
    if (KWAudioThread::isCurrent())
        return false;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
}

void KWMessageQueue::deliverPending()
{
    dispatcher->deliver();
}

bool KWMessageQueue::runNextRecord()
{
    const auto position = dequeuePosition;
    auto& record = records[position & mask];

    if (record.sequence.load (std::memory_order_acquire) != position + 1)
        return false;

    // Advanced before running, so that a cancel made by the work itself skips this record.
    dequeuePosition = position + 1;

    struct Release
    {
        Record& r;
        std::size_t next;
        ~Release()
        {
            r.destroy (r.storage);
            r.sequence.store (next, std::memory_order_release);
        }
    } release { record, position + capacity };

    if (! record.cancelled)
        record.invoke (record.storage);

    return true;
}

KWMessageQueue*& KWMessageQueue::currentAudioBlock() noexcept
{
    thread_local KWMessageQueue* queue = nullptr;
    return queue;
}

KWMessageQueue::AudioBlock::AudioBlock (KWMessageQueue& queueToUse) noexcept
    : queue (queueToUse), previous (currentAudioBlock())
{
    currentAudioBlock() = &queue;
}

KWMessageQueue::AudioBlock::~AudioBlock()
{
    currentAudioBlock() = previous;

    if (queue.wakeAtBlockEnd.load (std::memory_order_relaxed)
        && queue.wakeAtBlockEnd.exchange (false, std::memory_order_acq_rel))
        queue.wakeNow();
}

void KWMessageQueue::wake() noexcept
{
    // Inside an audio block the wake waits for the block's end: one per block at most.
    if (currentAudioBlock() == this)
    {
        wakeAtBlockEnd.store (true, std::memory_order_release);
        return;
    }

    wakeNow();
}

void KWMessageQueue::wakeNow() noexcept
{
    if (dispatcher->posted.exchange (true, std::memory_order_acq_rel))
        return;

    numWakes.fetch_add (1, std::memory_order_relaxed);

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        if (! dispatcher->post())
            dispatcher->posted.store (false, std::memory_order_release);

        return;
    }

    dispatcher->wakeRequested.store (true, std::memory_order_release);
    wakeThread->request();
}

void KWMessageQueue::Dispatcher::messageCallback()
{
    posted.store (false, std::memory_order_release);
    deliver();
}

void KWMessageQueue::Dispatcher::deliver()
{
    // Only what was queued before this delivery began runs now. Work posted meanwhile (also by
    // the work itself) has woken another delivery, so a busy producer cannot starve the loop.
    // The lock is taken per record, and the queue looked up again each time, so that a host
    // thread destroying an owner (or the whole queue) can step in between two records.
    std::size_t end = 0;
    bool first = true;

    for (;;)
    {
        const juce::ScopedLock sl (lock);

        if (queue == nullptr)
            return;

        if (first)
        {
            end = queue->enqueuePosition.load (std::memory_order_acquire);
            first = false;
        }

        if (queue->dequeuePosition == end || ! queue->runNextRecord())
            break;
    }

    const juce::ScopedLock sl (lock);

    if (queue != nullptr)
        queue->runRaisedFlags();
}

void KWMessageQueue::runRaisedFlags()
{
    if (! anyFlagRaised.exchange (false, std::memory_order_acq_rel))
        return;

    // A flag's work may destroy or register flags; each slot is looked at once, as it is then.
    for (int i = 0; i < maxFlags; ++i)
        if (auto* flag = flags[(size_t) i])
            if (flag->raised.exchange (false, std::memory_order_acq_rel))
                flag->work();
}

//==============================================================================
KWMessageQueue::Flag::Flag (KWMessageQueue& queueToUse, std::function<void()> workToRun)
    : queue (queueToUse), work (std::move (workToRun))
{
    const juce::ScopedLock sl (queue.getDeliveryLock());

    for (auto& slot : queue.flags)
    {
        if (slot == nullptr)
        {
            slot = this;
            return;
        }
    }

    jassertfalse; // more than maxFlags flags on one queue
}

KWMessageQueue::Flag::~Flag()
{
    const juce::ScopedLock sl (queue.getDeliveryLock());

    for (auto& slot : queue.flags)
        if (slot == this)
            slot = nullptr;
}

void KWMessageQueue::Flag::raise() noexcept
{
    raised.store (true, std::memory_order_release);
    queue.anyFlagRaised.store (true, std::memory_order_release);
    queue.wake();
}

//==============================================================================
KWActionHandOver::KWActionHandOver (KWMessageQueue& queueToUse, int numberOfActions,
                                    std::uint64_t coalescingActions, Run runToUse)
    : queue (queueToUse),
      numActions (numberOfActions),
      coalescing (coalescingActions),
      run (std::move (runToUse)),
      slots (new Slot[(size_t) numberOfActions]),
      flag (queueToUse, [this] { runCounted(); })
{
    jassert (numActions <= 64);
}

KWActionHandOver::~KWActionHandOver()
{
    queue.cancel (this);
}

void KWActionHandOver::cancelPending() noexcept
{
    queue.cancel (this);

    for (int action = 0; action < numActions; ++action)
        slots[(size_t) action].count.store (0);
}

void KWActionHandOver::post (int action, int value) noexcept
{
    jassert (juce::isPositiveAndBelow (action, numActions));

    if (! overflowing.load (std::memory_order_acquire)
        && queue.post (this, [this, action, value] { run (action, value); }))
        return;

    auto& slot = slots[(size_t) action];
    slot.value.store (value, std::memory_order_relaxed);
    slot.count.fetch_add (1, std::memory_order_release);
    overflowing.store (true, std::memory_order_release);
    numOverflowed.fetch_add (1, std::memory_order_relaxed);
    flag.raise();
}

void KWActionHandOver::runCounted()
{
    // Cleared first: an action posted from here on takes the ring again and runs after these.
    overflowing.store (false, std::memory_order_release);

    for (int action = 0; action < numActions; ++action)
    {
        auto& slot = slots[(size_t) action];
        auto count = slot.count.exchange (0, std::memory_order_acq_rel);

        if (count <= 0)
            continue;

        const auto value = slot.value.load (std::memory_order_relaxed);

        if ((coalescing >> action) & 1u)
            count = 1;
        else if (count > 1024)
            count = 1024 + (count & 1);

        for (int i = 0; i < count; ++i)
            run (action, value);
    }
}
