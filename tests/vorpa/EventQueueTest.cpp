#include "StdEventQueue.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/EventQueue.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using vorpatest::RecordingListener;
using vorpatest::StdEventQueue;
using vorpatest::StdThread;
using vorpatest::TestSource;

namespace {

VorpaEvent EventOfType(int type, VorpaEventSource* source = nullptr)
{
    VorpaEvent e;
    e.type = type;
    e.source = source;
    return e;
}

// A working queue that listens to one source, so that it may be waited on.
class QueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(queue.Create());
        queue.ListenTo(&source);
    }

    TestSource source;
    StdEventQueue queue;
};

TEST_F(QueueTest, EventsFromAnotherThreadArriveInOrder)
{
    std::thread producer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        source.Emit(VORPA_EVENT_KEY_DOWN, NOT_A_THREAD);
        source.Emit(VORPA_EVENT_KEY_UP, NOT_A_THREAD);
    });
    const VorpaEvent first = queue.WaitForEvent(MAIN_THREAD);
    const VorpaEvent second = queue.WaitForEvent(MAIN_THREAD);
    producer.join();
    EXPECT_EQ(first.type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(second.type, VORPA_EVENT_KEY_UP);
    EXPECT_EQ(first.source, &source);
}

TEST_F(QueueTest, TimedWaitGivesTheDefaultEventWhenNothingArrives)
{
    const auto start = std::chrono::steady_clock::now();
    const VorpaEvent e = queue.WaitForEvent(0.2, MAIN_THREAD);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(e.type, VORPA_EVENT_NONE);
    EXPECT_EQ(e.timestamp, -1.0);
    EXPECT_GE(waited, 0.19);
    EXPECT_LT(waited, 5.0);
}

TEST_F(QueueTest, TimedWaitTakesAnEventThatArrivesInTime)
{
    std::thread producer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        source.Emit(VORPA_EVENT_TIMER, NOT_A_THREAD);
    });
    const VorpaEvent e = queue.WaitForEvent(10.0, MAIN_THREAD);
    producer.join();
    EXPECT_EQ(e.type, VORPA_EVENT_TIMER);
}

// Wake-ups with nothing queued keep coming while the queue waits; each must
// leave only the time that is left to wait, not the whole timeout again. Were
// it to start over, the wait would last as long as the wake-ups do.
TEST_F(QueueTest, TimedWaitWokenWithNothingQueuedKeepsItsDeadline)
{
    constexpr double kTimeout = 0.5;
    std::atomic<bool> returned{false};
    std::atomic<int> wakeups{0};
    std::thread waker([this, &returned, &wakeups] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!returned && std::chrono::steady_clock::now() < give_up) {
            queue.WakeWaitersWithoutEvent();
            ++wakeups;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const VorpaEvent e = queue.WaitForEvent(kTimeout, MAIN_THREAD);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int wakeups_meanwhile = wakeups;
    returned = true;
    waker.join();
    EXPECT_EQ(e.type, VORPA_EVENT_NONE);
    EXPECT_GE(waited, kTimeout - 0.01);
    EXPECT_LT(waited, 2 * kTimeout);
    EXPECT_GT(wakeups_meanwhile, 10);
}

// Each round the consumer starts an untimed wait on an empty queue and the
// producer pushes exactly once; a lost wake-up leaves the consumer waiting
// for good, which the test's time limit reports.
TEST_F(QueueTest, NoWakeUpIsLostBetweenTheEmptyTestAndTheWait)
{
    constexpr int kRounds = 5000;
    std::atomic<int> taken{0};
    std::thread consumer([this, &taken] {
        for (int round = 0; round < kRounds; ++round) {
            if (queue.WaitForEvent(NOT_A_THREAD).type == VORPA_EVENT_KEY_DOWN) {
                ++taken;
            }
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        while (taken.load() != round) {
            std::this_thread::yield();
        }
        queue.PushEvent(EventOfType(VORPA_EVENT_KEY_DOWN), MAIN_THREAD);
    }
    consumer.join();
    EXPECT_EQ(taken.load(), kRounds);
}

TEST_F(QueueTest, FilterRemovesMatchingEventsInOrderAndKeepsTheRest)
{
    TestSource other;
    VorpaEvent first_timer = EventOfType(VORPA_EVENT_TIMER, &source);
    first_timer.timestamp = 1.0;
    VorpaEvent second_timer = EventOfType(VORPA_EVENT_TIMER, &other);
    second_timer.timestamp = 2.0;
    queue.PushEvent(first_timer, MAIN_THREAD);
    queue.PushEvent(EventOfType(VORPA_EVENT_KEY_DOWN, &other), MAIN_THREAD);
    queue.PushEvent(second_timer, MAIN_THREAD);

    const std::vector<VorpaEvent> by_both = queue.FilterEvents(VORPA_EVENT_TIMER, &other, MAIN_THREAD);
    ASSERT_EQ(by_both.size(), 1u);
    EXPECT_EQ(by_both[0].timestamp, 2.0);
    queue.PushEvent(second_timer, MAIN_THREAD);

    const std::vector<VorpaEvent> timers = queue.FilterEvents(VORPA_EVENT_TIMER, MAIN_THREAD);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].timestamp, 1.0);
    EXPECT_EQ(timers[1].timestamp, 2.0);
    EXPECT_EQ(queue.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);
    EXPECT_FALSE(queue.HasEvent(MAIN_THREAD));

    queue.PushEvent(EventOfType(VORPA_EVENT_KEY_UP, &other), MAIN_THREAD);
    queue.PushEvent(EventOfType(VORPA_EVENT_KEY_UP, &source), MAIN_THREAD);
    EXPECT_EQ(queue.FilterEvents(&other, MAIN_THREAD).size(), 1u);
    EXPECT_EQ(queue.PeekNextEvent(MAIN_THREAD).source, &source);
}

TEST_F(QueueTest, InsertedEventIsNextAndWakesAWaiter)
{
    queue.PushEvent(EventOfType(VORPA_EVENT_KEY_DOWN), MAIN_THREAD);
    queue.InsertEventFront(EventOfType(VORPA_EVENT_KEY_UP), MAIN_THREAD);
    EXPECT_EQ(queue.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_UP);
    EXPECT_EQ(queue.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);

    std::atomic<int> woken_with{-1};
    std::thread waiter([this, &woken_with] { woken_with = queue.WaitForEvent(NOT_A_THREAD).type; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.InsertEventFront(EventOfType(VORPA_EVENT_MOUSE_AXES), MAIN_THREAD);
    waiter.join();
    EXPECT_EQ(woken_with.load(), VORPA_EVENT_MOUSE_AXES);
}

TEST_F(QueueTest, WaitingForATypeDropsOthers)
{
    std::thread producer([this] {
        source.Emit(VORPA_EVENT_MOUSE_AXES, NOT_A_THREAD);
        source.Emit(VORPA_EVENT_TIMER, NOT_A_THREAD);
        source.Emit(VORPA_EVENT_KEY_DOWN, NOT_A_THREAD);
        source.Emit(VORPA_EVENT_KEY_UP, NOT_A_THREAD);
    });
    const VorpaEvent e = queue.WaitForEvent(VORPA_EVENT_KEY_DOWN, MAIN_THREAD);
    producer.join();
    EXPECT_EQ(e.type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(queue.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_UP);
    EXPECT_FALSE(queue.HasEvent(MAIN_THREAD));
}

TEST_F(QueueTest, EmptyQueueGivesTheDefaultEvent)
{
    EXPECT_EQ(queue.PeekNextEvent(MAIN_THREAD).timestamp, -1.0);
    EXPECT_EQ(queue.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_NONE);
}

// How often a listener of the queue hears of one event, by mode and by what
// happens to the event after it arrived.
struct EmissionCase {
    const char* what;
    bool delayed;
    std::function<void(StdEventQueue&)> after_arrival;
    int heard;
};

TEST(QueueEmissionTest, ListenersHearEachEventOnceOnArrivalOrWhenTaken)
{
    const EmissionCase cases[] = {
        {"arrival only", false, [](StdEventQueue&) {}, 1},
        {"taken", false, [](StdEventQueue& q) { q.TakeNextEvent(MAIN_THREAD); }, 1},
        {"waited for", false, [](StdEventQueue& q) { q.WaitForEvent(MAIN_THREAD); }, 1},
        {"arrival only", true, [](StdEventQueue&) {}, 0},
        {"peeked", true, [](StdEventQueue& q) { q.PeekNextEvent(MAIN_THREAD); }, 0},
        {"taken", true, [](StdEventQueue& q) { q.TakeNextEvent(MAIN_THREAD); }, 1},
        {"taken twice", true,
         [](StdEventQueue& q) {
             q.TakeNextEvent(MAIN_THREAD);
             q.TakeNextEvent(MAIN_THREAD);
         },
         2},
        {"waited for", true, [](StdEventQueue& q) { q.WaitForEvent(MAIN_THREAD); }, 1},
        {"waited for with time-out", true, [](StdEventQueue& q) { q.WaitForEvent(1.0, MAIN_THREAD); }, 1},
        {"waited for by type", true, [](StdEventQueue& q) { q.WaitForEvent(VORPA_EVENT_KEY_DOWN, MAIN_THREAD); }, 1},
        {"timed out on empty", true,
         [](StdEventQueue& q) {
             q.TakeNextEvent(MAIN_THREAD);
             q.WaitForEvent(0.01, MAIN_THREAD);
         },
         1},
        {"filtered", true, [](StdEventQueue& q) { q.FilterEvents(VORPA_EVENT_KEY_DOWN, MAIN_THREAD); }, 0},
        {"cleared", true, [](StdEventQueue& q) { q.Clear(MAIN_THREAD); }, 0},
    };
    for (const EmissionCase& c : cases) {
        TestSource source;
        StdEventQueue queue("emission", c.delayed);
        ASSERT_TRUE(queue.Create());
        queue.ListenTo(&source);
        RecordingListener listener;
        listener.ListenTo(&queue);
        source.Emit(VORPA_EVENT_KEY_DOWN);
        c.after_arrival(queue);
        EXPECT_EQ(listener.Count(), c.heard) << (c.delayed ? "delayed, " : "normal, ") << c.what;
    }
}

TEST(QueueEmissionTest, DelayedTakeOfAnEmptyQueuePassesTheDefaultEventOn)
{
    StdEventQueue queue("delayed", true);
    ASSERT_TRUE(queue.Create());
    RecordingListener listener;
    listener.ListenTo(&queue);
    queue.TakeNextEvent(MAIN_THREAD);
    EXPECT_EQ(listener.Types(), std::vector<int>{VORPA_EVENT_NONE});
}

TEST(SubscriptionTest, SubscribingTwiceSubscribesOnce)
{
    TestSource source;
    RecordingListener listener;
    listener.ListenTo(&source);
    listener.ListenTo(&source);
    listener.ListenTo(nullptr);
    EXPECT_EQ(source.Listeners().size(), 1u);
    source.Emit(VORPA_EVENT_TIMER);
    EXPECT_EQ(listener.Count(), 1);
    listener.StopListeningTo(&source);
    listener.StopListeningTo(&source);
    EXPECT_FALSE(source.HasListeners());
    EXPECT_FALSE(listener.HasSources());
}

TEST(SubscriptionTest, DestroyingEitherSideUnsubscribesItFromTheOther)
{
    RecordingListener listener;
    auto source = std::make_unique<TestSource>();
    auto queue = std::make_unique<StdEventQueue>("lifetime");
    ASSERT_TRUE(queue->Create());
    listener.ListenTo(source.get());
    listener.ListenTo(queue.get());
    queue->ListenTo(source.get());

    queue.reset();
    EXPECT_EQ(source->Listeners(), std::vector<VorpaEventListener*>{&listener});
    source.reset();
    EXPECT_FALSE(listener.HasSources());

    auto doomed = std::make_unique<RecordingListener>();
    TestSource survivor;
    doomed->ListenTo(&survivor);
    doomed.reset();
    EXPECT_FALSE(survivor.HasListeners());
    survivor.Emit(VORPA_EVENT_TIMER);
}

TEST(SubscriptionTest, QueueListeningToAQueueTakesBothLocks)
{
    StdEventQueue upstream("upstream");
    StdEventQueue downstream("downstream");
    TestSource source;
    ASSERT_TRUE(upstream.Create());
    ASSERT_TRUE(downstream.Create());
    upstream.ListenTo(&source);
    downstream.ListenTo(&upstream);
    source.Emit(VORPA_EVENT_KEY_CHAR);
    EXPECT_EQ(downstream.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_CHAR);
    downstream.StopListeningTo(&upstream);
    EXPECT_FALSE(upstream.HasListeners());
}

// Subscribing from another thread while the feeding thread holds the queue
// lock waits for it; it must not pass for the feeding thread and trip the
// self-deadlock check.
TEST(SubscriptionTest, SubscribingWhileTheFeedingThreadHoldsTheLockWaits)
{
    StdEventQueue queue("fed");
    ASSERT_TRUE(queue.Create());
    StdThread feeder("feeder");
    queue.SetFeedingThread(&feeder);
    std::atomic<bool> held{false};
    std::thread feeding([&] {
        ThreadLockMutex(&feeder, queue.Mutex());
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ThreadUnLockMutex(&feeder, queue.Mutex());
    });
    while (!held) {
        std::this_thread::yield();
    }
    RecordingListener listener;
    listener.ListenTo(&queue);
    feeding.join();
    EXPECT_EQ(queue.Listeners().size(), 1u);
    listener.StopListeningTo(&queue);
    EXPECT_FALSE(queue.HasListeners());
}

// A plain source emits on its own thread while listeners come and go; the
// list grows and shrinks under the emission. (A listener must outlive any
// emission that may still reach it, so they all live to the end.) The race
// this guards against shows reliably under ThreadSanitizer, which make test
// runs it in.
TEST(SubscriptionTest, PlainSourceEmitsSafelyWhileOthersSubscribe)
{
    TestSource source;
    RecordingListener steady;
    steady.ListenTo(&source);
    std::vector<std::unique_ptr<RecordingListener>> passing(64);
    for (auto& l : passing) {
        l = std::make_unique<RecordingListener>();
    }
    std::atomic<bool> done{false};
    std::thread emitter([&] {
        while (!done) {
            source.Emit(VORPA_EVENT_TIMER, NOT_A_THREAD);
        }
    });
    // Both sides run long enough to overlap, however the threads are scheduled.
    for (int round = 0; round < 200 || steady.Count() < 1000; ++round) {
        for (auto& l : passing) {
            l->ListenTo(&source);
        }
        for (auto& l : passing) {
            l->StopListeningTo(&source);
        }
    }
    done = true;
    emitter.join();
    EXPECT_EQ(source.Listeners(), std::vector<VorpaEventListener*>{&steady});
}

// The wait's check that the queue listens to something reads the source
// list while another thread changes it; ThreadSanitizer, which make test runs
// this under, reports the check if it reads without the queue's mutex.
TEST_F(QueueTest, WaitingWhileAnotherThreadSubscribesTheQueue)
{
    TestSource passing;
    StdThread subscriber("subscriber");
    std::atomic<bool> done{false};
    std::thread changes([&] {
        while (!done) {
            queue.ListenTo(&passing, &subscriber);
            queue.StopListeningTo(&passing, &subscriber);
        }
    });
    for (int round = 0; round < 200; ++round) {
        EXPECT_EQ(queue.WaitForEvent(0.0005, MAIN_THREAD).type, VORPA_EVENT_NONE);
    }
    done = true;
    changes.join();
    EXPECT_FALSE(passing.HasListeners());
}

#ifndef DEBUG
// Without its native parts a queue works unlocked, and nothing signals.
TEST(UncreatedQueueTest, WorksWithoutMutexOrConditionVariable)
{
    StdEventQueue queue("uncreated");
    TestSource source;
    queue.ListenTo(&source);
    source.Emit(VORPA_EVENT_KEY_DOWN);
    queue.InsertEventFront(EventOfType(VORPA_EVENT_KEY_UP), MAIN_THREAD);
    EXPECT_EQ(queue.WaitForEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_UP);
    EXPECT_EQ(queue.WaitForEvent(0.01, MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(queue.WaitForEvent(0.01, MAIN_THREAD).type, VORPA_EVENT_NONE);
}
#else
TEST(UncreatedQueueDeathTest, ArrivalWithoutMutexFailsItsAssertion)
{
    VORPA_EXPECT_FATAL(
        {
            StdEventQueue queue("uncreated");
            queue.PushEvent(EventOfType(VORPA_EVENT_KEY_DOWN), MAIN_THREAD);
        },
        "Assertion failed : mutex");
}

TEST(UncreatedQueueDeathTest, WaitingOnAQueueWithoutSourcesFails)
{
    VORPA_EXPECT_FATAL(
        {
            StdEventQueue queue("deaf");
            queue.Create();
            queue.WaitForEvent(MAIN_THREAD);
        },
        "Assertion failed : HasSources\\(\\)");
}
#endif

} // namespace

namespace {

// Leaves the queue from inside its own notification.
class LeavingListener : public VorpaEventListener {
public:
    explicit LeavingListener(StdEventQueue& q) : queue(q) {}
    void RespondToEvent(VorpaEvent, VorpaThread*) override
    {
        ++heard;
        StopListeningTo(&queue);
    }
    StdEventQueue& queue;
    int heard = 0;
};

// Listeners are called after the queue's mutex is released, so one may leave
// (or join) the queue while it is notified.
TEST(SubscriptionTest, AListenerMayLeaveTheQueueWhileItIsNotified)
{
    TestSource source;
    StdEventQueue queue("leave");
    ASSERT_TRUE(queue.Create());
    queue.ListenTo(&source);
    LeavingListener leaving(queue);
    RecordingListener staying;
    leaving.ListenTo(&queue);
    staying.ListenTo(&queue);
    source.Emit(VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(leaving.heard, 1);
    EXPECT_EQ(staying.Count(), 1);
    EXPECT_EQ(queue.Listeners(), std::vector<VorpaEventListener*>{&staying});
}

} // namespace
