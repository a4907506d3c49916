#pragma once

#include "KWMessageQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <type_traits>

/** The listeners of one model object (or widget), called on the message thread only.

    call (f) runs f on every listener at once when it is made on the message thread, from the
    last registered listener to the first; from any other thread it posts the walk to the message
    thread and returns without waiting. A listener may remove itself, or one already called,
    inside its callback; one added during a walk is not called in that walk.

    What a posted walk passes to the callbacks is f's business: an f that holds a pointer to the
    model and reads a member when it runs delivers the value current at delivery; an f that holds
    a copy delivers that copy.

    Lists of the model objects run their posted walks through the processor's KWMessageQueue, so
    posting is lock-free and allocation-free, posts keep one order across the whole model, and
    destroying the list drops its walks that have not run yet. A list made without a queue (one
    that only the message thread uses, such as a widget's) posts through
    juce::MessageManager::callAsync instead and must be destroyed on the message thread.

    add and remove are made on the message thread, or on the thread that builds or destroys the
    owner while no editor exists; with a queue they wait for a posted walk in progress.

    With a queue, add and remove wait for the queue's delivery lock, and a walk runs under it:
    a walk made at once on the message thread only tries it, and is posted like one from
    another thread when the lock is busy (see the lock order in KWMessageQueue::getDeliveryLock).
    Walks keep their order: one made on the message thread while a posted walk of the same list
    waits is posted behind it, and runs at once only when the queue has no room left for it. That
    one then overtakes the older walks still queued: its listeners may hear an older value after
    it, but never miss it.
*/
template <typename ListenerType>
class KWListenerList
{
public:
    explicit KWListenerList (KWMessageQueue* queueToUse = nullptr)
        : queue (queueToUse)
    {
        if (queue == nullptr)
            alive = std::make_shared<std::atomic<bool>> (true);
    }

    ~KWListenerList()
    {
        if (queue != nullptr)
            queue->cancel (this);
        else
            alive->store (false);
    }

    /** Appends a listener; null and already registered pointers are ignored. */
    void add (ListenerType* listener)
    {
        if (listener == nullptr)
            return;

        const ScopedDeliveryLock sl (queue);
        listeners.addIfNotAlreadyThere (listener);
    }

    /** Removes a listener, keeping the order of the others; an absent pointer is ignored. */
    void remove (ListenerType* listener)
    {
        const ScopedDeliveryLock sl (queue);
        listeners.removeFirstMatchingValue (listener);
    }

    /** Number of registered listeners (message thread). */
    int size() const noexcept { return listeners.size(); }

    bool contains (ListenerType* listener) const noexcept { return listeners.contains (listener); }

    /** Calls f (ListenerType&) on every listener: at once on the message thread, otherwise on
        the message thread later. f must fit a queue record (a few pointers or values). Returns
        false when the walk was dropped: the queue was full and it could not run at once, because
        it was made on another thread or, on the message thread, the delivery lock was busy (on
        the message thread a walk that finds the queue full otherwise runs at once). */
    template <typename Callback>
    bool call (Callback&& f)
    {
        const bool onMessageThread = KWMessageQueue::isMessageThread();

        if (onMessageThread)
        {
            if (queue == nullptr)
            {
                callNow (f);
                return true;
            }

            // A walk posted earlier and not delivered yet may carry an older value: this one
            // then goes behind it, so that no listener ends on the older one.
            if (numPostedWalks.load() == 0)
            {
                // A walk made at once may run inside a parameter's callback, under the toolkit's
                // listener lock, which comes after the delivery lock: so that lock is only
                // tried. Another thread has it only while it builds or tears down an owner; the
                // walk is then posted.
                const juce::ScopedTryLock sl (queue->getDeliveryLock());

                if (sl.isLocked())
                {
                    callNow (f);
                    return true;
                }
            }
        }

        if (queue != nullptr)
        {
            // Counted until it runs. A walk cancelled with its list is never counted down,
            // which no longer matters then.
            ++numPostedWalks;

            // A copy, so that f is still there when the queue has no room for it.
            if (queue->post (this, [this, fn = std::decay_t<Callback> (f)]() mutable
                             {
                                 --numPostedWalks;
                                 callNow (fn);
                             }))
                return true;

            --numPostedWalks;

            // The queue is full. On the message thread the walk runs now rather than never:
            // its listeners may yet hear an older walk still queued, but not miss this one.
            if (onMessageThread)
            {
                const juce::ScopedTryLock sl (queue->getDeliveryLock());

                if (sl.isLocked())
                {
                    callNow (f);
                    return true;
                }
            }

            return false;
        }

        juce::MessageManager::callAsync ([this, flag = alive, fn = std::forward<Callback> (f)]() mutable
        {
            if (flag->load())
                callNow (fn);
        });

        return true;
    }

private:
    struct ScopedDeliveryLock
    {
        explicit ScopedDeliveryLock (KWMessageQueue* q) : lock (q != nullptr ? &q->getDeliveryLock() : nullptr)
        {
            if (lock != nullptr)
                lock->enter();
        }

        ~ScopedDeliveryLock()
        {
            if (lock != nullptr)
                lock->exit();
        }

        juce::CriticalSection* lock;
    };

    /** With a queue, the caller holds its delivery lock (a posted walk runs under it). */
    template <typename Callback>
    void callNow (Callback& f)
    {
        // The size is read again at every step, so the walk stays inside the array when a
        // callback removes listeners, and skips those added meanwhile.
        for (int i = listeners.size();;)
        {
            --i;

            if (i >= listeners.size())
                i = listeners.size() - 1;

            if (i < 0 || listeners.size() == 0)
                break;

            f (*listeners.getUnchecked (i));
        }
    }

    juce::Array<ListenerType*> listeners;
    KWMessageQueue* queue;
    std::atomic<int> numPostedWalks { 0 };
    std::shared_ptr<std::atomic<bool>> alive;

    JUCE_DECLARE_NON_COPYABLE (KWListenerList)
};
