#include "KWMessageQueue.h"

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
        event.signal();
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

    /** Lock-free apart from the event's own mutex, which its waiter holds for a few instructions. */
    void request() noexcept
    {
        event.signal();
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            event.wait (-1);

            const juce::ScopedLock sl (lock);

            for (auto* dispatcher : dispatchers)
                if (dispatcher->wakeRequested.exchange (false, std::memory_order_acq_rel))
                    if (! dispatcher->post())
                        dispatcher->posted.store (false, std::memory_order_release);
        }
    }

    juce::WaitableEvent event;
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

void KWMessageQueue::wake() noexcept
{
    if (dispatcher->posted.exchange (true, std::memory_order_acq_rel))
        return;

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
            return;
    }
}
