#include "KWListenerList.h"
#include "KWProcessor.h"
#include "TestMessageLoop.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using testing_support::runMessageLoopUntil;
using testing_support::runPendingMessages;
using testing_support::runUntilDelivered;

namespace
{
struct Observer
{
    virtual ~Observer() = default;
    virtual void changed (int) {}
};

using Log = std::vector<std::string>;

struct Recorder : Observer
{
    Recorder (std::string n, Log& l) : name (std::move (n)), log (l) {}
    void changed (int value) override { log.push_back (name + std::to_string (value)); }

    std::string name;
    Log& log;
};

// Runs an action the first time it is called, then records like a Recorder.
struct Actor : Recorder
{
    using Recorder::Recorder;
    std::function<void()> action;

    void changed (int value) override
    {
        Recorder::changed (value);

        if (auto a = std::exchange (action, nullptr))
            a();
    }
};

template <typename Fn>
void onWorkerThread (Fn&& fn)
{
    std::thread worker (std::forward<Fn> (fn));
    worker.join();
}

/** A list of the model's kind, through a message queue, with one recording listener "a". */
struct QueuedList
{
    QueuedList() { list.add (&a); }

    KWMessageQueue queue;
    KWListenerList<Observer> list { &queue };
    Log log;
    Recorder a { "a", log };
};

// Both flavours: lists of the model (through a message queue) and widget lists (no queue).
class ListenerListTest : public ::testing::TestWithParam<bool>
{
protected:
    KWMessageQueue queue;
    KWListenerList<Observer> list { GetParam() ? &queue : nullptr };
    Log log;
};
} // namespace

TEST_P (ListenerListTest, CallsTheLastRegisteredFirst)
{
    Recorder a ("a", log), b ("b", log), c ("c", log);
    list.add (&a);
    list.add (&b);
    list.add (&c);
    list.call ([] (Observer& o) { o.changed (1); });
    EXPECT_EQ (log, (Log { "c1", "b1", "a1" }));
}

TEST_P (ListenerListTest, IgnoresNullDuplicatesAndAbsentRemovals)
{
    Recorder a ("a", log), b ("b", log);
    list.add (nullptr);
    list.add (&a);
    list.add (&b);
    list.add (&a);
    list.remove (nullptr);
    Recorder absent ("x", log);
    list.remove (&absent);
    EXPECT_EQ (list.size(), 2);

    list.call ([] (Observer& o) { o.changed (0); });
    EXPECT_EQ (log, (Log { "b0", "a0" }));

    list.remove (&b);
    list.add (&b); // appended again: now last registered
    log.clear();
    list.call ([] (Observer& o) { o.changed (0); });
    EXPECT_EQ (log, (Log { "b0", "a0" }));
}

TEST_P (ListenerListTest, AListenerRemovingItselfLetsTheWalkGoOnInOrder)
{
    Recorder a ("a", log), b ("b", log), d ("d", log);
    Actor c ("c", log);
    c.action = [&] { list.remove (&c); };

    for (Observer* o : std::initializer_list<Observer*> { &a, &b, &c, &d })
        list.add (o);

    list.call ([] (Observer& o) { o.changed (1); });
    EXPECT_EQ (log, (Log { "d1", "c1", "b1", "a1" }));

    log.clear();
    list.call ([] (Observer& o) { o.changed (2); });
    EXPECT_EQ (log, (Log { "d2", "b2", "a2" }));
}

TEST_P (ListenerListTest, AListenerAddedDuringAWalkIsCalledFromTheNextOne)
{
    Recorder a ("a", log), late ("n", log);
    Actor b ("b", log);
    b.action = [&] { list.add (&late); };
    list.add (&a);
    list.add (&b);

    list.call ([] (Observer& o) { o.changed (1); });
    EXPECT_EQ (log, (Log { "b1", "a1" }));

    log.clear();
    list.call ([] (Observer& o) { o.changed (2); });
    EXPECT_EQ (log, (Log { "n2", "b2", "a2" }));
}

TEST_P (ListenerListTest, RemovingAListenerNotYetCalledSkipsIt)
{
    // Removing one below shifts the entries above it down, so the current listener may be
    // called once more; the removed one is never called.
    Recorder a ("a", log), b ("b", log);
    Actor c ("c", log);
    c.action = [&] { list.remove (&a); };
    list.add (&a);
    list.add (&b);
    list.add (&c);

    list.call ([] (Observer& o) { o.changed (1); });
    EXPECT_EQ (std::count (log.begin(), log.end(), "a1"), 0);
    EXPECT_EQ (std::count (log.begin(), log.end(), "b1"), 1);
    EXPECT_EQ (log.front(), "c1");
}

TEST_P (ListenerListTest, ACallFromAnotherThreadArrivesOnceOnTheMessageThreadAfterwards)
{
    Recorder a ("a", log), b ("b", log);
    list.add (&a);
    list.add (&b);

    juce::Thread::ThreadID deliveredOn = nullptr;
    Actor probe ("p", log);
    probe.action = [&] { deliveredOn = juce::Thread::getCurrentThreadId(); };
    list.add (&probe);

    onWorkerThread ([&] { list.call ([] (Observer& o) { o.changed (7); }); });
    EXPECT_TRUE (log.empty());

    EXPECT_TRUE (runMessageLoopUntil ([&] { return log.size() == 3; }));
    EXPECT_TRUE (runUntilDelivered (queue)); // a second delivery would come by now
    EXPECT_EQ (log, (Log { "p7", "b7", "a7" }));
    EXPECT_EQ (deliveredOn, juce::Thread::getCurrentThreadId());
}

TEST_P (ListenerListTest, ACallOnAnEmptyListDoesNothingOnAnyThread)
{
    list.call ([] (Observer& o) { o.changed (1); });
    onWorkerThread ([&] { list.call ([] (Observer& o) { o.changed (2); }); });
    EXPECT_TRUE (runUntilDelivered (queue));
    EXPECT_TRUE (log.empty());
}

TEST_P (ListenerListTest, AListenerRemovedBeforeDeliveryIsNotCalled)
{
    Recorder a ("a", log), b ("b", log);
    list.add (&a);
    list.add (&b);

    onWorkerThread ([&] { list.call ([] (Observer& o) { o.changed (3); }); });
    list.remove (&b);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return ! log.empty(); }));
    EXPECT_TRUE (runUntilDelivered (queue));
    EXPECT_EQ (log, (Log { "a3" }));
}

INSTANTIATE_TEST_SUITE_P (Flavours, ListenerListTest, ::testing::Bool(),
    [] (const auto& p) { return std::string (p.param ? "ThroughQueue" : "WithoutQueue"); });

TEST (ListenerListThroughQueue, AWalkOnTheMessageThreadDoesNotWaitForAnotherThreadsDeliveryLock)
{
    // A walk at once may run under the toolkit's parameter lock, which a host's audio thread
    // takes after the callback lock: waiting here could close a cycle. It goes to the queue.
    QueuedList q;
    auto& [queue, list, log, a] = q;

    juce::WaitableEvent locked, release;
    std::thread holder ([&]
    {
        const juce::ScopedLock sl (queue.getDeliveryLock());
        locked.signal();
        release.wait (10000);
    });

    ASSERT_TRUE (locked.wait (10000));
    EXPECT_TRUE (list.call ([] (Observer& o) { o.changed (1); }));
    EXPECT_TRUE (log.empty());
    release.signal();
    holder.join();

    EXPECT_TRUE (runMessageLoopUntil ([&] { return log.size() == 1; }));
    list.call ([] (Observer& o) { o.changed (2); });
    EXPECT_EQ (log, (Log { "a1", "a2" }));
}

// A walk posted with a copied value (the play head's play state) and a later walk on the message
// thread: the later value is the one the listener ends on, however the first came to be posted.
TEST (ListenerListThroughQueue, AWalkOnTheMessageThreadComesAfterOnesStillPosted)
{
    const std::pair<const char*, std::function<void (KWMessageQueue&, KWListenerList<Observer>&)>> firstWalks[] = {
        { "posted from another thread", [] (KWMessageQueue&, KWListenerList<Observer>& list)
          {
              onWorkerThread ([&] { list.call ([] (Observer& o) { o.changed (1); }); });
          } },
        { "posted while another thread held the delivery lock", [] (KWMessageQueue& queue, KWListenerList<Observer>& list)
          {
              juce::WaitableEvent locked, release;
              std::thread holder ([&]
              {
                  const juce::ScopedLock sl (queue.getDeliveryLock());
                  locked.signal();
                  release.wait (10000);
              });

              EXPECT_TRUE (locked.wait (10000));
              list.call ([] (Observer& o) { o.changed (1); });
              release.signal();
              holder.join();
          } },
    };

    for (const auto& [name, postFirstWalk] : firstWalks)
    {
        SCOPED_TRACE (name);
        QueuedList q;
        auto& [queue, list, log, a] = q;

        postFirstWalk (queue, list);
        list.call ([] (Observer& o) { o.changed (2); });

        EXPECT_TRUE (runMessageLoopUntil ([&] { return log.size() == 2; }));
        EXPECT_EQ (log, (Log { "a1", "a2" }));

        // With nothing posted, a walk on the message thread runs at once again.
        list.call ([] (Observer& o) { o.changed (3); });
        EXPECT_EQ (log.back(), "a3");
    }
}

// A walk on the message thread that would go behind a posted one finds the queue full (the
// message thread has not delivered for a long while): it runs at once rather than never.
TEST (ListenerListThroughQueue, AWalkOnTheMessageThreadThatFindsTheQueueFullStillRuns)
{
    QueuedList q;
    auto& [queue, list, log, a] = q;

    onWorkerThread ([&]
    {
        list.call ([] (Observer& o) { o.changed (1); });

        while (queue.post (&queue, [] {}))
            ;
    });

    list.call ([] (Observer& o) { o.changed (2); });
    EXPECT_EQ (log, (Log { "a2" }));

    // The walk still queued is delivered too.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return queue.getNumPending() == 0; }));
    EXPECT_EQ (log, (Log { "a2", "a1" }));
}

//==============================================================================
TEST (ListenerListLifetime, ADestroyedListDeliversNothingWhileItsQueueLivesOn)
{
    for (const bool withQueue : { true, false })
    {
        KWMessageQueue queue;
        Log log;
        Recorder a ("a", log);
        int other = 0;

        {
            KWListenerList<Observer> list (withQueue ? &queue : nullptr);
            list.add (&a);

            onWorkerThread ([&]
            {
                for (int i = 0; i < 50; ++i)
                    list.call ([i] (Observer& o) { o.changed (i); });

                queue.post (&queue, [&] { ++other; });
            });
        }

        // Without a queue the walks went through the toolkit's message queue, not this one: both run.
        EXPECT_TRUE (runUntilDelivered (queue));
        EXPECT_TRUE (log.empty()) << "withQueue " << withQueue;
        EXPECT_EQ (other, 1);
    }
}

namespace
{
// Lives outside the processor and records everything the model tells it.
struct ModelObserver : KWPlayhead::Listener, KWVolume::Listener, KWManager::Listener
{
    void playingChanged (bool) override { ++calls; }
    void tempoChanged (double) override { ++calls; }
    void rangeChanged (const juce::Range<double>&) override { ++calls; }
    void dryWetChanged (float) override { ++calls; }
    void smootherChanged (float) override { ++calls; }
    void stereoModeChanged (bool) override { ++calls; }
    void extraPanelChanged (KWExtraPanel) override { ++calls; }
    void anyParameterChanged() override { ++calls; }

    int calls = 0;
};
} // namespace

TEST (ListenerListLifetime, AProcessorDestroyedWithNotificationsQueuedDeliversNothing)
{
    ModelObserver observer;
    auto processor = std::make_unique<KWProcessor>();
    processor->playhead.addListener (&observer);
    processor->manager.volume->addListener (&observer);
    processor->manager.addListener (&observer);

    onWorkerThread ([&]
    {
        auto& playhead = processor->playhead;
        auto& volume = *processor->manager.volume;

        for (int i = 0; i < 60; ++i) // stays inside the ring: nothing is dropped, all is pending
        {
            playhead.setPlaying (i % 2 == 0);
            playhead.setTempo (100.0 + i);
            playhead.setRange ({ 0.0, (double) (i % 64) });
            volume.setDryWet ((float) i / 100.0f);
            volume.setSmoother ((float) i / 200.0f);
            volume.setStereoMode (i % 2 == 0);
            processor->manager.setCurrenExtraPanel ((KWExtraPanel) (i % 8));
        }
    });

    EXPECT_GT (processor->manager.messageQueue.getNumPending(), 400);
    EXPECT_EQ (processor->manager.messageQueue.getNumDropped(), 0u);
    processor.reset();

    // The destroyed queue's wake-up, if it was posted before, is all that can still come.
    EXPECT_TRUE (runPendingMessages());
    EXPECT_EQ (observer.calls, 0);
}

TEST (ListenerListLifetime, ManyNotificationsFromAnotherThreadArriveCompleteAndInOrder)
{
    // The playing flag is the notification that carries its own value, so the order shows.
    struct Transport : KWPlayhead::Listener
    {
        void playingChanged (bool p) override { received.push_back (p); }
        std::vector<bool> received;
    } transport;

    KWProcessor processor;
    processor.playhead.addListener (&transport);
    constexpr int numChanges = 1000;

    std::thread worker ([&]
    {
        for (int i = 0; i < numChanges; ++i)
            processor.playhead.setPlaying (i % 2 == 0);
    });

    runMessageLoopUntil ([&] { return (int) transport.received.size() == numChanges; });
    worker.join();
    EXPECT_TRUE (runUntilDelivered (processor.manager.messageQueue));

    ASSERT_EQ ((int) transport.received.size(), numChanges);

    for (int i = 0; i < numChanges; ++i)
        ASSERT_EQ (transport.received[(size_t) i], i % 2 == 0) << "at " << i;

    processor.playhead.removeListener (&transport);
}
