/*
 * Defines a typed-test suite that each event queue backend instantiates to check one shared
 * behaviour. The fixture makes a queue through Backend::MakeQueue, creates it in SetUp and
 * subscribes it to a test source, so that source's emissions arrive in it. Tests that need delayed
 * emission or more queues build their own the same way, always calling Create first. Producers and
 * waiters on a std::thread pass NOT_A_THREAD as their identity, the test body MAIN_THREAD. A lost
 * wake-up shows as a hang rather than as a failed expectation.
 */
#ifndef VORPA_TESTS_EVENTQUEUECONTRACT_HPP
#define VORPA_TESTS_EVENTQUEUECONTRACT_HPP

// What every event queue (VorpaEventHandler) must do, whichever backend
// makes it: arrival, waiting, taking, filtering, emission to listeners and
// subscription. A backend instantiates the suite in one source of its test
// program with a struct that makes a queue through its constructor, not yet
// created (the suite calls Create, which makes the queue's mutex and
// condition variable):
//
//   struct Backend {
//       static std::unique_ptr<VorpaEventHandler> MakeQueue(const std::string& name,
//                                                           bool delay_emitted_events);
//       static std::unique_ptr<VorpaThread> MakeThread(const std::string& name); // an identity only
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Backend, EventQueueContract, Backend);

#include "EventProbes.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/EventQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vorpatest {

// How often a listener of the queue hears of one event, by mode and by what
// happens to the event after it arrived.
struct EmissionCase {
    // Label printed with a failing case.
    const char* what;
    // Passed to MakeQueue as delay_emitted_events.
    bool delayed;
    // What the test does to the queue after the one event arrived.
    std::function<void(VorpaEventHandler&)> after_arrival;
    // How many events the listener must have heard in the end.
    int heard;
};

// Leaves the queue from inside its own notification.
class LeavingListener : public VorpaEventListener {
public:
    explicit LeavingListener(VorpaEventSource& q) : queue(q) {}
    ~LeavingListener() override { StopListening(); }
    void RespondToEvent(VorpaEvent, VorpaThread*) override
    {
        ++heard;
        // Unsubscribing from inside the callback is what the test checks; the queue must not be
        // walking its listeners under its lock then.
        StopListeningTo(&queue);
    }
    VorpaEventSource& queue;
    int heard = 0;
};

} // namespace vorpatest

// A working queue that listens to one source, so that it may be waited on;
// the tests that need other queues make their own.
template <typename Backend>
class EventQueueContract : public testing::Test {
protected:
    void SetUp() override
    {
        // Create must come before ListenTo or any wait, since it makes the queue's mutex and
        // condition variable.
        ASSERT_TRUE(fed_queue->Create());
        fed_queue->ListenTo(&fed_source);
    }

    vorpatest::TestSource fed_source;
    // Declared after fed_source, so the queue is destroyed first at the end of each test.
    const std::unique_ptr<VorpaEventHandler> fed_queue = Backend::MakeQueue("fed", false);
};

TYPED_TEST_SUITE_P(EventQueueContract);

TYPED_TEST_P(EventQueueContract, EventsFromAnotherThreadArriveInOrder)
{
    std::thread producer([this] {
        // The delay lets the main thread usually be blocked in WaitForEvent before anything
        // arrives, so the wake-up path is what gets tested.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        this->fed_source.Emit(VORPA_EVENT_KEY_DOWN, NOT_A_THREAD);
        this->fed_source.Emit(VORPA_EVENT_KEY_UP, NOT_A_THREAD);
    });
    const VorpaEvent first = this->fed_queue->WaitForEvent(MAIN_THREAD);
    const VorpaEvent second = this->fed_queue->WaitForEvent(MAIN_THREAD);
    producer.join();
    EXPECT_EQ(first.type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(second.type, VORPA_EVENT_KEY_UP);
    // Emit tags each event with the emitting source, so the queue must keep that pointer.
    EXPECT_EQ(first.source, &this->fed_source);
}

TYPED_TEST_P(EventQueueContract, TimedWaitGivesTheDefaultEventWhenNothingArrives)
{
    const auto start = std::chrono::steady_clock::now();
    const VorpaEvent e = this->fed_queue->WaitForEvent(0.2, MAIN_THREAD);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(e.type, VORPA_EVENT_NONE);
    // The default event carries type NONE and timestamp -1.
    EXPECT_EQ(e.timestamp, -1.0);
    // 0.19 rather than 0.2 leaves room for clock granularity; the 5 s ceiling only catches a wait
    // that ignored its time-out.
    EXPECT_GE(waited, 0.19);
    EXPECT_LT(waited, 5.0);
}

TYPED_TEST_P(EventQueueContract, TimedWaitTakesAnEventThatArrivesInTime)
{
    std::thread producer([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        this->fed_source.Emit(VORPA_EVENT_TIMER, NOT_A_THREAD);
    });
    // The 10 s limit is far above the 20 ms delay, so only a missed wake-up would end the wait
    // with the default event.
    const VorpaEvent e = this->fed_queue->WaitForEvent(10.0, MAIN_THREAD);
    producer.join();
    EXPECT_EQ(e.type, VORPA_EVENT_TIMER);
}

// Each round the consumer starts an untimed wait on an empty queue and the
// producer pushes exactly once; a lost wake-up leaves the consumer waiting
// for good, which the test's time limit reports.
TYPED_TEST_P(EventQueueContract, NoWakeUpIsLostBetweenTheEmptyTestAndTheWait)
{
    constexpr int kRounds = 5000;
    VorpaEventHandler& queue = *this->fed_queue;
    std::atomic<int> taken{0};
    std::thread consumer([&queue, &taken] {
        for (int round = 0; round < kRounds; ++round) {
            if (queue.WaitForEvent(NOT_A_THREAD).type == VORPA_EVENT_KEY_DOWN) {
                ++taken;
            }
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        // Each push waits until the consumer took every earlier event, so round r pushes onto an
        // empty queue while the consumer is about to wait or already waits.
        while (taken.load() != round) {
            std::this_thread::yield();
        }
        queue.PushEvent(vorpatest::EventOfType(VORPA_EVENT_KEY_DOWN), MAIN_THREAD);
    }
    consumer.join();
    EXPECT_EQ(taken.load(), kRounds);
}

TYPED_TEST_P(EventQueueContract, FilterRemovesMatchingEventsInOrderAndKeepsTheRest)
{
    using vorpatest::EventOfType;
    VorpaEventHandler& queue = *this->fed_queue;
    vorpatest::TestSource other;
    VorpaEvent first_timer = EventOfType(VORPA_EVENT_TIMER, &this->fed_source);
    first_timer.timestamp = 1.0;
    VorpaEvent second_timer = EventOfType(VORPA_EVENT_TIMER, &other);
    second_timer.timestamp = 2.0;
    queue.PushEvent(first_timer, MAIN_THREAD);
    queue.PushEvent(EventOfType(VORPA_EVENT_KEY_DOWN, &other), MAIN_THREAD);
    queue.PushEvent(second_timer, MAIN_THREAD);

    // Type and source must both match: only second_timer (timestamp 2.0) is removed.
    const std::vector<VorpaEvent> by_both = queue.FilterEvents(VORPA_EVENT_TIMER, &other, MAIN_THREAD);
    ASSERT_EQ(by_both.size(), 1u);
    EXPECT_EQ(by_both[0].timestamp, 2.0);
    // Re-pushed at the back, so the queue holds first_timer, the key event, second_timer again.
    queue.PushEvent(second_timer, MAIN_THREAD);

    // Filtering by type alone gives both timers in queue order and leaves the key event.
    const std::vector<VorpaEvent> timers = queue.FilterEvents(VORPA_EVENT_TIMER, MAIN_THREAD);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].timestamp, 1.0);
    EXPECT_EQ(timers[1].timestamp, 2.0);
    EXPECT_EQ(queue.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);
    EXPECT_FALSE(queue.HasEvent(MAIN_THREAD));

    queue.PushEvent(EventOfType(VORPA_EVENT_KEY_UP, &other), MAIN_THREAD);
    queue.PushEvent(EventOfType(VORPA_EVENT_KEY_UP, &this->fed_source), MAIN_THREAD);
    // Filtering by source removes only the key-up from other, leaving the one from fed_source at
    // the front.
    EXPECT_EQ(queue.FilterEvents(&other, MAIN_THREAD).size(), 1u);
    EXPECT_EQ(queue.PeekNextEvent(MAIN_THREAD).source, &this->fed_source);
}

TYPED_TEST_P(EventQueueContract, InsertedEventIsNextAndWakesAWaiter)
{
    using vorpatest::EventOfType;
    VorpaEventHandler& queue = *this->fed_queue;
    queue.PushEvent(EventOfType(VORPA_EVENT_KEY_DOWN), MAIN_THREAD);
    queue.InsertEventFront(EventOfType(VORPA_EVENT_KEY_UP), MAIN_THREAD);
    EXPECT_EQ(queue.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_UP);
    EXPECT_EQ(queue.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);

    std::atomic<int> woken_with{-1};
    std::thread waiter([&queue, &woken_with] { woken_with = queue.WaitForEvent(NOT_A_THREAD).type; });
    // The sleep lets the waiter block first, so InsertEventFront must notify as PushEvent does.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.InsertEventFront(EventOfType(VORPA_EVENT_MOUSE_AXES), MAIN_THREAD);
    waiter.join();
    EXPECT_EQ(woken_with.load(), VORPA_EVENT_MOUSE_AXES);
}

TYPED_TEST_P(EventQueueContract, WaitingForATypeDropsOthers)
{
    std::thread producer([this] {
        this->fed_source.Emit(VORPA_EVENT_MOUSE_AXES, NOT_A_THREAD);
        this->fed_source.Emit(VORPA_EVENT_TIMER, NOT_A_THREAD);
        this->fed_source.Emit(VORPA_EVENT_KEY_DOWN, NOT_A_THREAD);
        this->fed_source.Emit(VORPA_EVENT_KEY_UP, NOT_A_THREAD);
    });
    // Waiting by type discards the mouse and timer events before the key-down and leaves the
    // key-up behind it.
    const VorpaEvent e = this->fed_queue->WaitForEvent(VORPA_EVENT_KEY_DOWN, MAIN_THREAD);
    producer.join();
    EXPECT_EQ(e.type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(this->fed_queue->TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_UP);
    EXPECT_FALSE(this->fed_queue->HasEvent(MAIN_THREAD));
}

TYPED_TEST_P(EventQueueContract, EmptyQueueGivesTheDefaultEvent)
{
    // An empty queue answers a peek and a take with the default event.
    EXPECT_EQ(this->fed_queue->PeekNextEvent(MAIN_THREAD).timestamp, -1.0);
    EXPECT_EQ(this->fed_queue->TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_NONE);
}

TYPED_TEST_P(EventQueueContract, ListenersHearEachEventOnceOnArrivalOrWhenTaken)
{
    using Queue = VorpaEventHandler;
    // Normal mode tells listeners on arrival and never again; delayed mode tells them only when an
    // event is taken or waited for, so peeked, filtered or cleared events are never heard.
    const vorpatest::EmissionCase cases[] = {
        {"arrival only", false, [](Queue&) {}, 1},
        {"taken", false, [](Queue& q) { q.TakeNextEvent(MAIN_THREAD); }, 1},
        {"waited for", false, [](Queue& q) { q.WaitForEvent(MAIN_THREAD); }, 1},
        {"arrival only", true, [](Queue&) {}, 0},
        {"peeked", true, [](Queue& q) { q.PeekNextEvent(MAIN_THREAD); }, 0},
        {"taken", true, [](Queue& q) { q.TakeNextEvent(MAIN_THREAD); }, 1},
        {"taken twice", true,
         [](Queue& q) {
             // The second take finds the queue empty and still passes the default event on, hence
             // 2.
             q.TakeNextEvent(MAIN_THREAD);
             q.TakeNextEvent(MAIN_THREAD);
         },
         2},
        {"waited for", true, [](Queue& q) { q.WaitForEvent(MAIN_THREAD); }, 1},
        {"waited for with time-out", true, [](Queue& q) { q.WaitForEvent(1.0, MAIN_THREAD); }, 1},
        {"waited for by type", true, [](Queue& q) { q.WaitForEvent(VORPA_EVENT_KEY_DOWN, MAIN_THREAD); }, 1},
        {"timed out on empty", true,
         [](Queue& q) {
             q.TakeNextEvent(MAIN_THREAD);
             // The timed-out wait on an empty queue adds nothing; the 1 comes from the take.
             q.WaitForEvent(0.01, MAIN_THREAD);
         },
         1},
        {"filtered", true, [](Queue& q) { q.FilterEvents(VORPA_EVENT_KEY_DOWN, MAIN_THREAD); }, 0},
        {"cleared", true, [](Queue& q) { q.Clear(MAIN_THREAD); }, 0},
    };
    for (const vorpatest::EmissionCase& c : cases) {
        // Each case gets a fresh source, queue and listener, so counts cannot carry over.
        vorpatest::TestSource source;
        const auto queue = TypeParam::MakeQueue("emission", c.delayed);
        ASSERT_TRUE(queue->Create());
        queue->ListenTo(&source);
        vorpatest::RecordingListener listener;
        listener.ListenTo(queue.get());
        source.Emit(VORPA_EVENT_KEY_DOWN);
        c.after_arrival(*queue);
        EXPECT_EQ(listener.Count(), c.heard) << (c.delayed ? "delayed, " : "normal, ") << c.what;
    }
}

TYPED_TEST_P(EventQueueContract, DelayedTakeOfAnEmptyQueuePassesTheDefaultEventOn)
{
    const auto queue = TypeParam::MakeQueue("delayed", true);
    ASSERT_TRUE(queue->Create());
    vorpatest::RecordingListener listener;
    listener.ListenTo(queue.get());
    // A delayed take of an empty queue hands the default event to listeners, exactly once.
    queue->TakeNextEvent(MAIN_THREAD);
    EXPECT_EQ(listener.Types(), std::vector<int>{VORPA_EVENT_NONE});
}

TYPED_TEST_P(EventQueueContract, DestroyingEitherSideUnsubscribesItFromTheOther)
{
    vorpatest::RecordingListener listener;
    auto source = std::make_unique<vorpatest::TestSource>();
    auto queue = TypeParam::MakeQueue("lifetime", false);
    ASSERT_TRUE(queue->Create());
    listener.ListenTo(source.get());
    listener.ListenTo(queue.get());
    queue->ListenTo(source.get());

    queue.reset();
    // Destroying the queue removed it from the source, leaving only the listener.
    EXPECT_EQ(source->Listeners(), std::vector<VorpaEventListener*>{&listener});
    source.reset();
    // The source's destruction removed the listener's last source; the queue was already gone.
    EXPECT_FALSE(listener.HasSources());

    auto doomed = std::make_unique<vorpatest::RecordingListener>();
    vorpatest::TestSource survivor;
    doomed->ListenTo(&survivor);
    doomed.reset();
    EXPECT_FALSE(survivor.HasListeners());
    // Emitting after the listener died must not reach the freed object.
    survivor.Emit(VORPA_EVENT_TIMER);
}

TYPED_TEST_P(EventQueueContract, AQueueListensToAnotherQueue)
{
    const auto upstream = TypeParam::MakeQueue("upstream", false);
    const auto downstream = TypeParam::MakeQueue("downstream", false);
    vorpatest::TestSource source;
    ASSERT_TRUE(upstream->Create());
    ASSERT_TRUE(downstream->Create());
    upstream->ListenTo(&source);
    // A queue is itself a source, so another queue may listen to it.
    downstream->ListenTo(upstream.get());
    source.Emit(VORPA_EVENT_KEY_CHAR);
    EXPECT_EQ(downstream->TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_CHAR);
    downstream->StopListeningTo(upstream.get());
    EXPECT_FALSE(upstream->HasListeners());
}

// Listeners are called after the queue's mutex is released, so one may leave
// (or join) the queue while it is notified.
TYPED_TEST_P(EventQueueContract, AListenerMayLeaveTheQueueWhileItIsNotified)
{
    // Holds a reference to fed_queue, which outlives it as a fixture member.
    vorpatest::LeavingListener leaving(*this->fed_queue);
    vorpatest::RecordingListener staying;
    leaving.ListenTo(this->fed_queue.get());
    staying.ListenTo(this->fed_queue.get());
    this->fed_source.Emit(VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(leaving.heard, 1);
    EXPECT_EQ(staying.Count(), 1);
    // Only the leaving listener was removed, and the staying one still heard the event.
    EXPECT_EQ(this->fed_queue->Listeners(), std::vector<VorpaEventListener*>{&staying});
}

// The debug check that a waiting queue has sources reads them while another
// thread changes them.
TYPED_TEST_P(EventQueueContract, WaitingWhileAnotherThreadSubscribesTheQueue)
{
    vorpatest::TestSource passing;
    // The backend's thread object serves only as the caller identity for subscription changes.
    const std::unique_ptr<VorpaThread> subscriber = TypeParam::MakeThread("subscriber");
    std::atomic<bool> done{false};
    std::thread changes([&] {
        while (!done) {
            this->fed_queue->ListenTo(&passing, subscriber.get());
            // Each pass ends with StopListeningTo, so the source has no listeners once done is
            // seen.
            this->fed_queue->StopListeningTo(&passing, subscriber.get());
        }
    });
    for (int round = 0; round < 200; ++round) {
        // The passing source never emits, so each short wait must time out with the default event
        // while the sources change.
        EXPECT_EQ(this->fed_queue->WaitForEvent(0.0005, MAIN_THREAD).type, VORPA_EVENT_NONE);
    }
    done = true;
    changes.join();
    EXPECT_FALSE(passing.HasListeners());
}

// Every test defined above must also be listed here; GoogleTest rejects a suite whose registration
// leaves one out.
REGISTER_TYPED_TEST_SUITE_P(EventQueueContract, EventsFromAnotherThreadArriveInOrder,
                            TimedWaitGivesTheDefaultEventWhenNothingArrives, TimedWaitTakesAnEventThatArrivesInTime,
                            NoWakeUpIsLostBetweenTheEmptyTestAndTheWait,
                            FilterRemovesMatchingEventsInOrderAndKeepsTheRest, InsertedEventIsNextAndWakesAWaiter,
                            WaitingForATypeDropsOthers, EmptyQueueGivesTheDefaultEvent,
                            ListenersHearEachEventOnceOnArrivalOrWhenTaken,
                            DelayedTakeOfAnEmptyQueuePassesTheDefaultEventOn,
                            DestroyingEitherSideUnsubscribesItFromTheOther, AQueueListensToAnotherQueue,
                            AListenerMayLeaveTheQueueWhileItIsNotified,
                            WaitingWhileAnotherThreadSubscribesTheQueue);

#endif // VORPA_TESTS_EVENTQUEUECONTRACT_HPP
