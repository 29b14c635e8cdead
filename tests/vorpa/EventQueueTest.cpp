#include "DoubleBackend.hpp"
#include "EventProbes.hpp"
#include "EventQueueContract.hpp"
#include "StdEventQueue.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/EventQueue.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using vorpatest::EventOfType;
using vorpatest::RecordingListener;
using vorpatest::StdEventQueue;
using vorpatest::StdThread;
using vorpatest::TestSource;

INSTANTIATE_TYPED_TEST_SUITE_P(Doubles, EventQueueContract, vorpatest::DoubleBackend);

namespace {

// Wake-ups with nothing queued keep coming while the queue waits; each must
// leave only the time that is left to wait, not the whole timeout again. Were
// it to start over, the wait would last as long as the wake-ups do.
TEST(WokenQueueTest, TimedWaitWokenWithNothingQueuedKeepsItsDeadline)
{
    constexpr double kTimeout = 0.5;
    TestSource source;
    StdEventQueue queue("woken");
    ASSERT_TRUE(queue.Create());
    queue.ListenTo(&source);
    std::atomic<bool> returned{false};
    std::atomic<int> wakeups{0};
    std::thread waker([&queue, &returned, &wakeups] {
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

// Notes whether it is being notified, and whether it was notified after it
// had left its source.
class LeaveProbe : public VorpaEventListener {
public:
    void RespondToEvent(VorpaEvent, VorpaThread*) override
    {
        inside = true;
        if (left) {
            ++after_leaving;
        }
        ++heard;
        inside = false;
    }

    std::atomic<bool> inside{false};
    std::atomic<bool> left{false};
    std::atomic<int> heard{0};
    std::atomic<int> after_leaving{0};
};

// Once StopListeningTo has returned, the source no longer runs the listener on
// any thread, nor calls it later from a list it copied before: the listener
// may be freed at once.
TEST(SubscriptionTest, ALeavingListenerIsNeitherInsideNorCalledLaterByAnEmittingThread)
{
    TestSource source;
    std::vector<std::unique_ptr<LeaveProbe>> probes;
    std::atomic<bool> done{false};
    std::thread emitter([&] {
        while (!done) {
            source.Emit(VORPA_EVENT_TIMER, NOT_A_THREAD);
        }
    });
    int inside_when_left = 0;
    for (int round = 0; round < 2000; ++round) {
        probes.push_back(std::make_unique<LeaveProbe>());
        LeaveProbe& probe = *probes.back();
        probe.ListenTo(&source);
        while (probe.heard == 0) {
            std::this_thread::yield();
        }
        probe.StopListeningTo(&source);
        inside_when_left += probe.inside ? 1 : 0;
        probe.left = true;
    }
    done = true;
    emitter.join();
    EXPECT_EQ(inside_when_left, 0);
    int calls_after_leaving = 0;
    for (const auto& probe : probes) {
        calls_after_leaving += probe->after_leaving;
    }
    EXPECT_EQ(calls_after_leaving, 0);
}

// A queue destroyed on one thread while a source delivers to it on another:
// destruction waits for the delivery in flight, which needs the queue's
// mutex and condition variable to the end.
TEST(SubscriptionTest, AQueueMayBeDestroyedWhileAnotherThreadDeliversToIt)
{
    TestSource source;
    std::atomic<bool> done{false};
    std::thread emitter([&] {
        while (!done) {
            source.Emit(VORPA_EVENT_TIMER, NOT_A_THREAD);
        }
    });
    for (int round = 0; round < 500; ++round) {
        auto queue = std::make_unique<StdEventQueue>("doomed");
        ASSERT_TRUE(queue->Create());
        queue->ListenTo(&source);
        EXPECT_EQ(queue->WaitForEvent(MAIN_THREAD).type, VORPA_EVENT_TIMER);
        queue.reset();
    }
    done = true;
    emitter.join();
    EXPECT_FALSE(source.HasListeners());
}

// A plain source and a queue, each with the source that makes it emit.
class EmittingSources : public ::testing::Test {
protected:
    struct Case {
        const char* what;
        VorpaEventSource& source;
        TestSource& trigger;
    };

    void SetUp() override
    {
        ASSERT_TRUE(queue.Create());
        queue.ListenTo(&feeding);
    }
    std::vector<Case> Cases() { return {{"plain source", plain, plain}, {"queue", queue, feeding}}; }

    TestSource plain;
    StdEventQueue queue{"passing on"};
    TestSource feeding;
};

// Takes another listener off the source before that one's turn.
class Remover : public VorpaEventListener {
public:
    Remover(VorpaEventListener& v, VorpaEventSource& s) : victim(v), source(s) {}
    void RespondToEvent(VorpaEvent, VorpaThread*) override { victim.StopListeningTo(&source); }

private:
    VorpaEventListener& victim;
    VorpaEventSource& source;
};

// A listener removed during an emission, before its turn, is not called by
// that emission: whoever removed it may free it.
TEST_F(EmittingSources, AListenerRemovedBeforeItsTurnIsNotCalled)
{
    for (const EmittingSources::Case& c : Cases()) {
        RecordingListener victim;
        Remover remover(victim, c.source);
        remover.ListenTo(&c.source);
        victim.ListenTo(&c.source);
        c.trigger.Emit(VORPA_EVENT_KEY_DOWN);
        EXPECT_EQ(victim.Count(), 0) << c.what;
        EXPECT_EQ(c.source.Listeners(), std::vector<VorpaEventListener*>{&remover}) << c.what;
        remover.StopListeningTo(&c.source);
    }
}

// Frees itself from inside its notification, on the emitting thread.
class SelfDestroyingListener : public VorpaEventListener {
public:
    void RespondToEvent(VorpaEvent, VorpaThread*) override { delete this; }
};

// The emitting thread does not wait for itself: a listener may leave, and be
// freed, from inside its own notification, and the rest still hear.
TEST_F(EmittingSources, AListenerMayFreeItselfWhileItIsNotified)
{
    for (const EmittingSources::Case& c : Cases()) {
        RecordingListener staying;
        (new SelfDestroyingListener)->ListenTo(&c.source);
        staying.ListenTo(&c.source);
        c.trigger.Emit(VORPA_EVENT_KEY_DOWN);
        c.trigger.Emit(VORPA_EVENT_KEY_UP);
        EXPECT_EQ(c.source.Listeners(), std::vector<VorpaEventListener*>{&staying}) << c.what;
        EXPECT_EQ(staying.Count(), 2) << c.what;
    }
}

// Without its native parts a queue works unlocked, and nothing signals.
TEST(UncreatedQueueTest, WorksWithoutMutexOrConditionVariable)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    StdEventQueue queue("uncreated");
    TestSource source;
    queue.ListenTo(&source);
    source.Emit(VORPA_EVENT_KEY_DOWN);
    queue.InsertEventFront(EventOfType(VORPA_EVENT_KEY_UP), MAIN_THREAD);
    EXPECT_EQ(queue.WaitForEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_UP);
    EXPECT_EQ(queue.WaitForEvent(0.01, MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(queue.WaitForEvent(0.01, MAIN_THREAD).type, VORPA_EVENT_NONE);
}

TEST(UncreatedQueueDeathTest, ArrivalWithoutMutexFailsItsAssertion)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    VORPA_EXPECT_FATAL(
        {
            StdEventQueue queue("uncreated");
            queue.PushEvent(EventOfType(VORPA_EVENT_KEY_DOWN), MAIN_THREAD);
        },
        "Assertion failed : mutex");
}

TEST(UncreatedQueueDeathTest, WaitingOnAQueueWithoutSourcesFails)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    VORPA_EXPECT_FATAL(
        {
            StdEventQueue queue("deaf");
            queue.Create();
            queue.WaitForEvent(MAIN_THREAD);
        },
        "Assertion failed : HasSources\\(\\)");
}

} // namespace
