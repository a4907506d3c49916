/*
 * Exercises KWMessageQueue from outside: work is posted with an owner pointer, from worker threads
 * or from the test thread, and runs only when a test helper drives the message loop on the test
 * thread. The cases check that each producer's order survives contention, that a post from the
 * message thread waits for the loop, and that cancel removes work by owner, including from inside
 * delivered work. They also check that destroying the queue drops pending work with its captures,
 * that a full ring refuses new posts and then recovers, and that posting from another thread
 * allocates nothing. Each test builds its own queue, so no state is shared between cases.
 */
#include "AllocationCounter.h"
#include "KWMessageQueue.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using testing_support::runMessageLoopUntil;
using testing_support::runPendingMessages;
using testing_support::runUntilDelivered;

namespace
{
// Posts on a thread that is not the message thread and waits for it to finish.
template <typename Fn>
void onWorkerThread (Fn&& fn)
{
    // The join returns only after every post has been made, so counts checked afterwards are
    // final. Nothing has been delivered yet, because only the test thread runs the loop.
    std::thread worker (std::forward<Fn> (fn));
    worker.join();
}
} // namespace

TEST (MessageQueue, ManyPostsFromSeveralThreadsArriveCompleteAndInEachThreadsOrder)
{
    constexpr int numThreads = 3;
    // With three producers at 20000 posts each, the ring fills again and again. A refused post
    // returns false and is retried after a yield, so nothing is lost and each producer's posts
    // keep their order.
    constexpr int postsPerThread = 20000; // far more than the ring holds: producers wait for room

    KWMessageQueue queue;
    // Each producer's work appends only to its own vector, and that work runs during delivery on
    // the loop thread.
    std::vector<std::vector<int>> received (numThreads);
    std::atomic<int> numDone { 0 };

    std::vector<std::thread> producers;

    for (int t = 0; t < numThreads; ++t)
    {
        producers.emplace_back ([&, t]
        {
            for (int i = 0; i < postsPerThread; ++i)
                while (! queue.post (&queue, [&received, t, i] { received[(size_t) t].push_back (i); }))
                    std::this_thread::yield();

            ++numDone;
        });
    }

    // The predicate needs both conditions: every producer has finished posting, and every vector
    // holds all 20000 values. 30000 is the limit passed to the helper.
    const bool complete = runMessageLoopUntil ([&]
    {
        if (numDone.load() < numThreads)
            return false;

        for (auto& r : received)
            if ((int) r.size() < postsPerThread)
                return false;

        return true;
    }, 30000);

    // The producers are joined before the assert, so no thread outlives the test even when
    // delivery timed out.
    for (auto& p : producers)
        p.join();

    ASSERT_TRUE (complete);

    for (auto& r : received)
    {
        ASSERT_EQ ((int) r.size(), postsPerThread);

        for (int i = 0; i < postsPerThread; ++i)
            ASSERT_EQ (r[(size_t) i], i);
    }
}

TEST (MessageQueue, WorkPostedFromTheMessageThreadWaitsForTheLoop)
{
    KWMessageQueue queue;
    int runs = 0;

    // The post is accepted but does not run inline; runs stays 0 until the loop is driven.
    EXPECT_TRUE (queue.post (&queue, [&] { ++runs; }));
    EXPECT_EQ (runs, 0);

    runMessageLoopUntil ([&] { return runs == 1; });
    EXPECT_EQ (runs, 1);

    // Unlike post, callOnMessageThread runs the work before it returns when called from the
    // message thread, so runs is already 2.
    EXPECT_TRUE (queue.callOnMessageThread (&queue, [&] { ++runs; }));
    EXPECT_EQ (runs, 2);
}

TEST (MessageQueue, CancelDropsOnlyThatOwnersWork)
{
    KWMessageQueue queue;
    int a = 0, b = 0;
    // The two owners have equal values and differ only in address, so the check shows that cancel
    // selects work by the pointer passed to post.
    const int ownerA = 0, ownerB = 0;

    onWorkerThread ([&]
    {
        for (int i = 0; i < 10; ++i)
        {
            queue.post (&ownerA, [&] { ++a; });
            queue.post (&ownerB, [&] { ++b; });
        }
    });

    // All 20 posts are still pending because the worker never delivers. cancel then removes
    // ownerA's 10.
    EXPECT_EQ (queue.getNumPending(), 20);
    queue.cancel (&ownerA);
    EXPECT_TRUE (runUntilDelivered (queue));

    EXPECT_EQ (a, 0);
    EXPECT_EQ (b, 10);
}

TEST (MessageQueue, WorkThatCancelsItsOwnerStopsTheRestOfItsOwnersWork)
{
    KWMessageQueue queue;
    const int owner = 0;
    int runs = 0;

    // The first work item cancels its own owner while it is being delivered. The second item is
    // already queued and must not run, and nothing may be left pending.
    queue.post (&owner, [&] { ++runs; queue.cancel (&owner); });
    queue.post (&owner, [&] { ++runs; });

    EXPECT_TRUE (runUntilDelivered (queue));
    EXPECT_EQ (runs, 1);
    EXPECT_EQ (queue.getNumPending(), 0);
}

TEST (MessageQueue, DestroyingTheQueueDropsPendingWorkAndItsCaptures)
{
    auto counter = std::make_shared<int> (0);
    std::weak_ptr<int> watch = counter;

    {
        // The queue lives in an inner block, so it is destroyed with 100 posts still pending.
        KWMessageQueue queue;

        onWorkerThread ([&]
        {
            for (int i = 0; i < 100; ++i)
                queue.post (&queue, [c = counter] { ++*c; });
        });
    }

    // The queue's wake-up, if it was posted before, is all that can still come.
    EXPECT_TRUE (runPendingMessages());
    EXPECT_EQ (*counter, 0);

    // Once the test's own reference is released, an expired weak_ptr shows that no copy captured
    // by the dropped work is still alive.
    counter.reset();
    EXPECT_TRUE (watch.expired()); // the dropped work's captures were destroyed
}

TEST (MessageQueue, AFullRingDropsNewPostsWithoutBlockingAndRecovers)
{
    KWMessageQueue queue;
    std::vector<int> received;
    int numRefused = 0;

    onWorkerThread ([&]
    {
        // No delivery happens between these posts. Exactly capacity posts fit, and the last 5
        // return false; getNumDropped counts those 5.
        for (int i = 0; i < KWMessageQueue::capacity + 5; ++i)
            if (! queue.post (&queue, [&received, i] { received.push_back (i); }))
                ++numRefused;
    });

    EXPECT_EQ (numRefused, 5);
    EXPECT_EQ (queue.getNumDropped(), 5u);

    runMessageLoopUntil ([&] { return (int) received.size() == KWMessageQueue::capacity; });
    ASSERT_EQ ((int) received.size(), KWMessageQueue::capacity);

    for (int i = 0; i < KWMessageQueue::capacity; ++i)
        ASSERT_EQ (received[(size_t) i], i); // the oldest are kept, in order

    // After the ring has drained, a post from another thread is accepted again.
    onWorkerThread ([&] { EXPECT_TRUE (queue.post (&queue, [&] { received.push_back (-1); })); });
    runMessageLoopUntil ([&] { return received.back() == -1; });
    EXPECT_EQ (received.back(), -1);
}

TEST (MessageQueue, WorkPostingMoreWorkDoesNotStarveTheLoop)
{
    KWMessageQueue queue;
    int generations = 0;
    // Each generation posts the next one while it is being delivered. The chain reaches 50 only if
    // the loop keeps delivering newly posted work and the predicate is still checked between
    // deliveries.
    std::function<void()> again = [&]
    {
        if (++generations < 50)
            queue.post (&queue, [&] { again(); });
    };

    queue.post (&queue, [&] { again(); });
    runMessageLoopUntil ([&] { return generations == 50; });
    EXPECT_EQ (generations, 50);
}

TEST (MessageQueue, PostingFromAnotherThreadAllocatesNothingAndIsStillDelivered)
{
    KWMessageQueue queue;
    int runs = 0;

    // The first post from the message thread makes the system queue grow once, as a host does.
    queue.post (&queue, [&runs] { ++runs; });
    // Draining this first post from the message thread lets any one-time growth happen before
    // counting starts.
    runMessageLoopUntil ([&] { return runs == 1; });

    std::uint64_t allocations = 0;

    onWorkerThread ([&]
    {
        for (int i = 0; i < 100; ++i)
        {
            // The counter covers only one post and its lambda. The test requires the sum over 100
            // posts to be zero.
            const ScopedAllocationCounter counter;
            queue.post (&queue, [&runs] { ++runs; });
            allocations += counter.getCount();
        }
    });

    EXPECT_EQ (allocations, 0u);
    // 101 is the first post plus the 100 from the worker.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return runs == 101; }));
}
