#pragma once

#include "KWAudioThread.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

/** Runs small pieces of work on the message thread, posted from any thread.

    One queue serves one processor instance, so everything its model posts is delivered in one
    global order: work posted from one thread runs in the order it was posted.

    Posting is lock-free and, after construction, allocation-free: the work is moved into a
    preallocated ring of fixed-size records (a callable of at most maxWorkSize bytes, checked at
    compile time), and one pre-built message wakes the message thread. It is safe to post from the
    audio thread.

    Every post is tagged with an owner (any address identifying the object the work touches).
    cancel (owner) drops every record of that owner that has not run yet, so an object that calls
    it in its destructor never sees posted work arrive after it is gone. Destroying the queue
    drops whatever is left. Delivery and cancellation are serialised by getDeliveryLock(), so
    destroying an owner on a host thread waits for a delivery in progress instead of racing it.

    When the ring is full (the message thread has stalled for a long while) a post does not wait:
    it is dropped, counted in getNumDropped(), and post() returns false. Work that must not be
    lost (a user's action) is handed over with a Flag instead, or with KWActionHandOver, which
    falls back to one: a raised flag needs no ring space and runs once on the message thread.

    Waking the message thread is lock-free: the first post after a delivery posts the wake-up
    message itself on the message thread, and elsewhere signals a helper thread through a
    semaphore (no mutex). Inside an AudioBlock scope the wake is held back to the end of the
    block, so the audio thread wakes the message thread at most once per block, and not at all
    when it posted nothing.

    Threads: post, Flag::raise and AudioBlock on any thread, the audio thread included;
    deliverPending on the message thread; cancel, Flag's constructor and destructor on the
    message thread or the thread that builds or tears down the owner (never the audio thread).
*/
class KWMessageQueue
{
public:
    /** Number of records the ring holds. */
    static constexpr int capacity = 1024;

    /** Largest callable a record can hold. */
    static constexpr std::size_t maxWorkSize = 6 * sizeof (void*);

    KWMessageQueue();

    /** Drops every pending record without running it; nothing is delivered afterwards. */
    ~KWMessageQueue();

    /** Queues work (a callable taking no arguments) to run later on the message thread, tagged
        with owner. Never blocks and never allocates; callable from any thread. Returns false
        (and drops the work) only when the ring is full. Always queues, even when called on the
        message thread: use callOnMessageThread to run at once there. */
    template <typename Work>
    bool post (const void* owner, Work&& work) noexcept;

    /** Runs work at once when called on the message thread, otherwise posts it. */
    template <typename Work>
    bool callOnMessageThread (const void* owner, Work&& work);

    /** Drops every pending record of owner. Call it from the owner's destructor, before anything
        the work touches is gone. Waits for a delivery in progress on the message thread; never
        call it on the audio thread. */
    void cancel (const void* owner) noexcept;

    /** Runs the records queued so far, in order. The queue calls this itself on the message
        thread; call it directly only on the message thread. */
    void deliverPending();

    /** Held while posted work runs, while records are cancelled and while listener lists that
        use this queue change or call their listeners. Recursive.

        Lock order: this lock, then the processor's callback lock (the audio callback's), then
        the toolkit's parameter listener locks (a host may change parameters inside its audio
        callback). Posted work runs under this lock and may take the callback lock (the play
        head re-times its steps under it). A thread that holds a later lock never waits for an
        earlier one: a listener list walking at once on the message thread, maybe inside a
        parameter's callback, only tries this lock (KWListenerList); the play head announces
        after letting the callback lock go (KWPlayhead); the parameter bridge only tries the
        callback lock (KWParameterBridge). Waiting in the other order lets two threads wait for
        each other for ever. */
    juce::CriticalSection& getDeliveryLock() const noexcept { return dispatcher->lock; }

    /** Posts dropped because the ring was full, since construction. */
    std::uint32_t getNumDropped() const noexcept { return numDropped.load (std::memory_order_relaxed); }

    /** Records posted and not yet run or dropped (a snapshot). */
    int getNumPending() const noexcept;

    /** True on the message thread (creating the message manager if there is none yet). */
    static bool isMessageThread() noexcept;

    /** True where the model's state tree, undo history and pattern may be changed at once:
        outside the audio callback, on the message thread or on a thread that holds the
        message-manager lock (a host thread inside a state call, construction or teardown;
        see KWMessageThreadGuard). Everywhere else such work is handed to the message thread. */
    static bool isModelThread() noexcept;

    //==============================================================================
    /** Work registered once that any thread can ask to run on the message thread, without
        ring space: raising it sets a flag, and the next delivery runs the work once for any
        number of raises made before it runs (after the ring's records of that delivery). */
    class Flag
    {
    public:
        /** Registers work with the queue (message thread or the owner's building thread). At
            most maxFlags flags exist per queue at once. */
        Flag (KWMessageQueue& queue, std::function<void()> work);

        /** Unregisters; waits for a delivery in progress. */
        ~Flag();

        /** Any thread; lock-free and allocation-free. */
        void raise() noexcept;

    private:
        friend class KWMessageQueue;
        KWMessageQueue& queue;
        std::function<void()> work;
        std::atomic<bool> raised { false };

        JUCE_DECLARE_NON_COPYABLE (Flag)
    };

    static constexpr int maxFlags = 32;

    /** Marks the calling thread as inside an audio block for this queue while it lives: posts
        and raised flags made meanwhile wake the message thread once, when the scope ends. */
    class AudioBlock
    {
    public:
        explicit AudioBlock (KWMessageQueue& queueToUse) noexcept;
        ~AudioBlock();

        AudioBlock (const AudioBlock&) = delete;
        AudioBlock& operator= (const AudioBlock&) = delete;

    private:
        KWMessageQueue& queue;
        KWMessageQueue* previous;
    };

    /** How many times the message thread was woken (for tests). */
    std::uint32_t getNumWakes() const noexcept { return numWakes.load (std::memory_order_relaxed); }

private:
    struct Record
    {
        std::atomic<std::size_t> sequence { 0 };
        const void* owner = nullptr;
        bool cancelled = false;
        void (*invoke) (void*) = nullptr;
        void (*destroy) (void*) noexcept = nullptr;
        alignas (std::max_align_t) unsigned char storage[maxWorkSize];
    };

    /** The message that wakes the message thread. It is reference-counted and may outlive the
        queue while it sits in the system's message queue; it then finds no queue and does nothing. */
    struct Dispatcher : public juce::MessageManager::MessageBase
    {
        void messageCallback() override;
        void deliver();

        juce::CriticalSection lock;
        KWMessageQueue* queue = nullptr; // guarded by lock
        std::atomic<bool> posted { false };
        std::atomic<bool> wakeRequested { false };
    };

    /** Posts the wake-up message for threads other than the message thread; see wake(). */
    class WakeThread;

    static constexpr std::size_t mask = capacity - 1;
    static_assert ((capacity & (capacity - 1)) == 0, "capacity must be a power of two");

    bool runNextRecord(); // under the delivery lock
    void runRaisedFlags(); // under the delivery lock
    void wake() noexcept;
    void wakeNow() noexcept;
    static KWMessageQueue*& currentAudioBlock() noexcept;

    std::unique_ptr<Record[]> records;
    std::atomic<std::size_t> enqueuePosition { 0 };
    std::size_t dequeuePosition = 0; // guarded by the delivery lock
    std::atomic<std::uint32_t> numDropped { 0 };
    std::atomic<std::uint32_t> numWakes { 0 };
    std::atomic<bool> wakeAtBlockEnd { false };
    std::atomic<bool> anyFlagRaised { false };
    std::array<Flag*, maxFlags> flags {}; // guarded by the delivery lock
    juce::ReferenceCountedObjectPtr<Dispatcher> dispatcher;
    juce::SharedResourcePointer<WakeThread> wakeThread;

    JUCE_DECLARE_NON_COPYABLE (KWMessageQueue)
};

//==============================================================================
template <typename Work>
bool KWMessageQueue::post (const void* owner, Work&& work) noexcept
{
    using Stored = std::decay_t<Work>;
    static_assert (sizeof (Stored) <= maxWorkSize, "posted work must fit a record: capture less");
    static_assert (alignof (Stored) <= alignof (std::max_align_t), "posted work is over-aligned");
    static_assert (std::is_nothrow_move_constructible_v<Stored> || std::is_nothrow_copy_constructible_v<Stored>,
                   "posted work must be movable without throwing");

    Record* record = nullptr;
    auto position = enqueuePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        record = &records[position & mask];
        const auto sequence = record->sequence.load (std::memory_order_acquire);
        const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;

        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (difference < 0)
        {
            numDropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }

    new (record->storage) Stored (std::forward<Work> (work));
    record->owner = owner;
    record->cancelled = false;
    record->invoke = [] (void* p) { (*static_cast<Stored*> (p))(); };
    record->destroy = [] (void* p) noexcept { static_cast<Stored*> (p)->~Stored(); };
    record->sequence.store (position + 1, std::memory_order_release);

    wake();
    return true;
}

template <typename Work>
bool KWMessageQueue::callOnMessageThread (const void* owner, Work&& work)
{
    if (isMessageThread())
    {
        const juce::ScopedLock sl (getDeliveryLock());
        work();
        return true;
    }

    return post (owner, std::forward<Work> (work));
}

//==============================================================================
/** Hands numbered actions (with one int argument each) to the message thread so that none is
    ever lost: through the queue's ring, in order with everything else, while it has room; when
    the ring is full, as a count and a latest value per action, which need no ring space and run
    once the message thread gets to them. From then on, until those have run, further actions
    take the same way, so that actions keep their order among themselves, except that actions
    of different kinds counted while the ring was full run in the order of their numbers.

    An action counted n times runs n times (beyond 1024 times, 1024 plus n's parity, which keeps
    toggles right); a coalescing action (a value setting, a save) runs once with its latest value.
    Threads: post on any thread, lock-free and allocation-free; run is called on the message
    thread. Destroy it on the message thread or the owner's tearing-down thread. */
class KWActionHandOver
{
public:
    using Run = std::function<void (int action, int value)>;

    KWActionHandOver (KWMessageQueue& queue, int numActions, std::uint64_t coalescingActions, Run run);
    ~KWActionHandOver();

    /** Queues action (0 .. numActions - 1) with value. */
    void post (int action, int value = 0) noexcept;

    /** Drops every action not yet run (the owner is going). */
    void cancelPending() noexcept;

    /** Actions counted because the ring was full, since construction (for tests). */
    std::uint32_t getNumOverflowed() const noexcept { return numOverflowed.load (std::memory_order_relaxed); }

private:
    struct Slot
    {
        std::atomic<int> count { 0 };
        std::atomic<int> value { 0 };
    };

    void runCounted();

    KWMessageQueue& queue;
    const int numActions;
    const std::uint64_t coalescing;
    const Run run;
    std::unique_ptr<Slot[]> slots;
    std::atomic<bool> overflowing { false };
    std::atomic<std::uint32_t> numOverflowed { 0 };
    KWMessageQueue::Flag flag;

    JUCE_DECLARE_NON_COPYABLE (KWActionHandOver)
};
