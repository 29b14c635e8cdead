#include "DoubleBackend.hpp"
#include "EventProbes.hpp"
#include "EventQueueContract.hpp"
#include "StdEventQueue.hpp"
#include "TimeScale.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/EventQueue.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using vorpatest::EventOfType;
using vorpatest::RecordingListener;
using vorpatest::StdEventQueue;
using vorpatest::StdThread;
using vorpatest::StoppableSource;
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
        const auto give_up = std::chrono::steady_clock::now() + vorpatest::Scaled(std::chrono::seconds(4));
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

// Subscribing takes no lock of the queue: it goes ahead while another thread
// holds the queue's mutex, which is what lets queues listen to each other in
// any shape without a lock order to break.
TEST(SubscriptionTest, SubscribingDoesNotWaitForTheQueuesMutex)
{
    StdEventQueue queue("fed");
    ASSERT_TRUE(queue.Create());
    StdThread feeder("feeder");
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread feeding([&] {
        ThreadLockMutex(&feeder, queue.Mutex());
        held = true;
        while (!release) {
            std::this_thread::yield();
        }
        ThreadUnLockMutex(&feeder, queue.Mutex());
    });
    while (!held) {
        std::this_thread::yield();
    }
    RecordingListener listener;
    TestSource source;
    {
        const vorpatest::Watchdog dog("Subscribing while another thread holds the queue's mutex", 20);
        listener.ListenTo(&queue);
        queue.ListenTo(&source);
        EXPECT_EQ(queue.Listeners().size(), 1u);
        listener.StopListeningTo(&queue);
        queue.StopListeningTo(&source);
    }
    release = true;
    feeding.join();
    EXPECT_FALSE(queue.HasListeners());
    EXPECT_FALSE(queue.HasSources());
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
    ~LeaveProbe() override { StopListening(); }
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

// Every call into a listener that holds on it waits until the test opens it.
class Latch {
public:
    void Open()
    {
        {
            const std::lock_guard<std::mutex> hold(guard);
            open = true;
        }
        changed.notify_all();
    }
    // Inside the listener's notification: notes a call inside, waits for the
    // opening.
    void Hold()
    {
        std::unique_lock<std::mutex> hold(guard);
        ++inside;
        changed.notify_all();
        changed.wait(hold, [this] { return open; });
    }
    bool CallInsideWithin(std::chrono::milliseconds guard_time)
    {
        std::unique_lock<std::mutex> hold(guard);
        return changed.wait_for(hold, guard_time, [this] { return inside > 0; });
    }

private:
    std::mutex guard;
    std::condition_variable changed;
    bool open = false;
    int inside = 0;
};

class HeldListener : public VorpaEventListener {
public:
    explicit HeldListener(Latch& l) : latch(l) {}
    ~HeldListener() override { StopListening(); }
    void RespondToEvent(VorpaEvent, VorpaThread*) override { latch.Hold(); }

private:
    Latch& latch;
};

// Leaving a source waits for that source's calls into the listener, and for
// no other call: another source's call into the listener, or the source's
// call into another listener, may last as long as it likes meanwhile. The
// held call stays held until the leaving has returned, or a guard far beyond
// any leaving has passed.
TEST(SubscriptionTest, LeavingASourceWaitsForNoOtherCall)
{
    const std::chrono::milliseconds kGuard = vorpatest::Scaled(std::chrono::seconds(10));
    struct Case {
        const char* what;
        bool leaver_held; // else the source's other listener is
    };
    const Case cases[] = {{"another source calls the listener", true},
                          {"the source calls another listener", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Latch held;
        Latch open;
        open.Open();
        TestSource left;
        TestSource other;
        HeldListener leaver(c.leaver_held ? held : open);
        HeldListener bystander(c.leaver_held ? open : held);
        leaver.ListenTo(&left);
        TestSource& calling = c.leaver_held ? other : left;
        (c.leaver_held ? leaver : bystander).ListenTo(&calling);
        std::thread emitting([&] { calling.Emit(VORPA_EVENT_KEY_DOWN, NOT_A_THREAD); });
        const bool inside = held.CallInsideWithin(kGuard);
        std::promise<void> returned;
        std::thread leaving([&] {
            leaver.StopListeningTo(&left);
            returned.set_value();
        });
        const bool left_in_time = inside && returned.get_future().wait_for(kGuard) == std::future_status::ready;
        held.Open();
        leaving.join();
        emitting.join();
        EXPECT_TRUE(inside) << "the held call never began";
        EXPECT_TRUE(left_in_time) << "the leaving waited for a call that was not the source's into the listener";
        const std::vector<VorpaEventListener*> staying = left.Listeners();
        EXPECT_EQ(std::count(staying.begin(), staying.end(), &leaver), 0);
    }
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

// Runs a step once, from inside its first notification.
class OnFirstEvent : public VorpaEventListener {
public:
    explicit OnFirstEvent(std::function<void()> s) : step(std::move(s)) {}
    ~OnFirstEvent() override { StopListening(); }
    void RespondToEvent(VorpaEvent, VorpaThread*) override
    {
        if (step) {
            std::exchange(step, nullptr)();
        }
    }

private:
    std::function<void()> step;
};

// A plain source and a queue, each with the source that makes it emit and
// the way it stops broadcasting (the queue's last, as it goes).
class EmittingSources : public ::testing::Test {
protected:
    struct Case {
        const char* what;
        VorpaEventSource& source;
        TestSource& trigger;
        std::function<void()> stop;
    };

    void SetUp() override
    {
        ASSERT_TRUE(queue.Create());
        queue.ListenTo(&feeding);
    }
    std::vector<Case> Cases()
    {
        return {{"plain source", plain, plain, [this] { plain.StopBroadcasting(); }},
                {"queue", queue, feeding, [this] { queue.Destroy(); }}};
    }

    StoppableSource plain;
    StdEventQueue queue{"passing on"};
    TestSource feeding;
};

// Takes another listener off the source before that one's turn.
class Remover : public VorpaEventListener {
public:
    Remover(VorpaEventListener& v, VorpaEventSource& s) : victim(v), source(s) {}
    ~Remover() override { StopListening(); }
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

// Once its source has stopped broadcasting, an emission under way calls no
// one more, not even a listener that has come back meanwhile: the source may
// be on its way out.
TEST_F(EmittingSources, AnEmissionCallsNoOneOnceItsSourceHasStopped)
{
    for (const EmittingSources::Case& c : Cases()) {
        RecordingListener returning;
        OnFirstEvent stopper([&] {
            c.stop();
            returning.ListenTo(&c.source);
        });
        stopper.ListenTo(&c.source);
        returning.ListenTo(&c.source);
        c.trigger.Emit(VORPA_EVENT_KEY_DOWN);
        EXPECT_EQ(returning.Count(), 0) << c.what;
        EXPECT_EQ(c.source.Listeners(), std::vector<VorpaEventListener*>{&returning}) << c.what;
    }
}

// Frees itself from inside its notification, on the emitting thread.
class SelfDestroyingListener : public VorpaEventListener {
public:
    ~SelfDestroyingListener() override { StopListening(); }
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

// ------------------------------------------------------------ topologies
//
// Shapes of sources, listeners and queues that have hung or freed under
// themselves, each run for many rounds under a watchdog: a deadlock ends the
// program with the shape's name, a use after free shows under the sanitizers.

// Holds until the condition holds or the seconds have passed: enough for
// threads to overlap, never a hang of its own. Whether it held.
bool HoldUntil(const std::function<bool()>& condition, double seconds)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= give_up) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Holds until `count` threads have arrived, or a second has passed.
void Meet(std::atomic<int>& arrived, int count)
{
    ++arrived;
    HoldUntil([&] { return arrived >= count; }, 1.0);
}

// Runs both on two threads of their own, started together.
void AtOnce(const std::function<void()>& one, const std::function<void()>& other)
{
    std::atomic<int> ready{0};
    std::thread first([&] {
        Meet(ready, 2);
        one();
    });
    std::thread second([&] {
        Meet(ready, 2);
        other();
    });
    first.join();
    second.join();
}

// Two queues, each fed by its own source on its own thread; a listener of
// each, inside its notification, makes the other queue leave its source. Each
// leaving waits for the other thread's delivery, which waits in turn.
void QueuesLeaveEachOthersSources()
{
    TestSource first_source;
    TestSource second_source;
    StdEventQueue first("first");
    StdEventQueue second("second");
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    first.ListenTo(&first_source);
    second.ListenTo(&second_source);
    std::atomic<int> inside{0};
    OnFirstEvent first_listener([&] {
        Meet(inside, 2);
        second.StopListeningTo(&second_source);
    });
    OnFirstEvent second_listener([&] {
        Meet(inside, 2);
        first.StopListeningTo(&first_source);
    });
    first_listener.ListenTo(&first);
    second_listener.ListenTo(&second);
    AtOnce([&] { first_source.Emit(VORPA_EVENT_KEY_DOWN, NOT_A_THREAD); },
           [&] { second_source.Emit(VORPA_EVENT_KEY_DOWN, NOT_A_THREAD); });
    EXPECT_FALSE(first_source.HasListeners());
    EXPECT_FALSE(second_source.HasListeners());
    EXPECT_EQ(first.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(second.TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);
}

// A listener of a queue destroys the queue inside its notification; a second
// listener comes after it. The emission that called it must touch neither the
// queue nor the source that fed it, and the second listener is not called.
void AQueueDestroyedByItsListener(bool delayed)
{
    TestSource source;
    auto queue = std::make_unique<StdEventQueue>("doomed", delayed);
    ASSERT_TRUE(queue->Create());
    VorpaEventHandler* const emitting = queue.get();
    queue->ListenTo(&source);
    OnFirstEvent destroyer([&] { queue.reset(); });
    RecordingListener after;
    destroyer.ListenTo(emitting);
    after.ListenTo(emitting);
    source.Emit(VORPA_EVENT_KEY_DOWN);
    if (delayed) {
        EXPECT_EQ(emitting->TakeNextEvent(MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);
    }
    EXPECT_EQ(queue, nullptr);
    EXPECT_FALSE(source.HasListeners());
    EXPECT_FALSE(destroyer.HasSources());
    EXPECT_EQ(after.Count(), 0);
}

void APlainSourceDestroyedByItsListener()
{
    auto source = std::make_unique<TestSource>();
    TestSource* const emitting = source.get();
    OnFirstEvent destroyer([&] { source.reset(); });
    RecordingListener after;
    destroyer.ListenTo(emitting);
    after.ListenTo(emitting);
    emitting->Emit(VORPA_EVENT_KEY_DOWN);
    EXPECT_EQ(source, nullptr);
    EXPECT_FALSE(destroyer.HasSources());
    EXPECT_EQ(after.Count(), 0);
}

// A listener subclass with state of its own, which it writes in every
// notification after the step, if it has one: a listener freed while the
// step runs shows as a use after free. It stops listening first thing in its
// destructor, as every subclass must.
class Tally : public VorpaEventListener {
public:
    Tally() = default;
    explicit Tally(std::function<void()> s) : step(std::move(s)) {}
    ~Tally() override { StopListening(); }
    void RespondToEvent(VorpaEvent e, VorpaThread*) override
    {
        if (step) {
            step();
        }
        heard.push_back(e.type);
    }

private:
    std::function<void()> step;
    std::vector<int> heard;
};

// Listeners made and destroyed on this thread while another thread emits to
// them all the time.
void ListenersDestroyedWhileAnotherThreadDelivers()
{
    TestSource source;
    std::atomic<bool> done{false};
    std::atomic<int> emissions{0};
    std::thread emitter([&] {
        while (!done) {
            source.Emit(VORPA_EVENT_TIMER, NOT_A_THREAD);
            ++emissions;
        }
    });
    for (int round = 0; round < 20; ++round) {
        auto tally = std::make_unique<Tally>();
        tally->ListenTo(&source);
        const int from = emissions;
        while (emissions < from + 2) {
            std::this_thread::yield();
        }
        tally.reset();
    }
    done = true;
    emitter.join();
    EXPECT_FALSE(source.HasListeners());
}

// Two delayed queues that listen to each other leave each other at once, on
// two threads.
void DelayedQueuesLeaveEachOther()
{
    StdEventQueue first("first", true);
    StdEventQueue second("second", true);
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    first.ListenTo(&second);
    second.ListenTo(&first);
    AtOnce([&] { first.StopListeningTo(&second); }, [&] { second.StopListeningTo(&first); });
    EXPECT_FALSE(first.HasSources());
    EXPECT_FALSE(second.HasSources());
    EXPECT_FALSE(first.HasListeners());
    EXPECT_FALSE(second.HasListeners());
}

// A source and its listeners destroyed at once, on two threads.
void ASourceAndItsListenersDestroyedAtOnce()
{
    auto source = std::make_unique<TestSource>();
    std::vector<std::unique_ptr<Tally>> listeners(16);
    for (auto& l : listeners) {
        l = std::make_unique<Tally>();
        l->ListenTo(source.get());
    }
    AtOnce([&] { source.reset(); }, [&] { listeners.clear(); });
}

// Two queues that listen to each other destroyed at once, on two threads.
void QueuesThatListenToEachOtherDestroyedAtOnce()
{
    auto first = std::make_unique<StdEventQueue>("first");
    auto second = std::make_unique<StdEventQueue>("second");
    ASSERT_TRUE(first->Create());
    ASSERT_TRUE(second->Create());
    first->ListenTo(second.get());
    second->ListenTo(first.get());
    AtOnce([&] { first.reset(); }, [&] { second.reset(); });
}

// One thread emits into a queue that calls a listener. While the listener
// runs, a second thread destroys the queue, which takes the listener off at
// once and then waits for the call into the queue; this thread then destroys
// the listener, which has no source left to wait for, yet is still running
// on the first thread.
void AListenerDestroyedAfterTheQueueCallingItWent()
{
    TestSource source;
    auto queue = std::make_unique<StdEventQueue>("doomed");
    ASSERT_TRUE(queue->Create());
    queue->ListenTo(&source);
    std::atomic<bool> inside{false};
    std::atomic<bool> listener_gone{false};
    auto listener = std::make_unique<Tally>([&] {
        inside = true;
        // Long enough for the listener's destruction to come, were it not to
        // wait for this call.
        HoldUntil([&] { return listener_gone.load(); }, 0.05);
    });
    listener->ListenTo(queue.get());
    std::thread emitting([&] { source.Emit(VORPA_EVENT_KEY_DOWN, NOT_A_THREAD); });
    ASSERT_TRUE(HoldUntil([&] { return inside.load(); }, 10.0));
    std::thread destroying([&] { queue.reset(); });
    EXPECT_TRUE(HoldUntil([&] { return !listener->HasSources(); }, 10.0));
    listener.reset();
    listener_gone = true;
    emitting.join();
    destroying.join();
    EXPECT_FALSE(source.HasListeners());
}

// One thread emits into a listener. While the listener runs, a second thread
// stops the source's broadcasting, which takes the listener off at once and
// then waits for its call; this thread then makes the listener leave that
// source, as a subclass's destructor may before its members go. The leaving
// returns only once the call on the first thread has.
void AListenerLeavesASourceThatHasLetItGo()
{
    StoppableSource source;
    std::atomic<bool> inside{false};
    std::atomic<bool> left{false};
    std::atomic<bool> finished{false};
    Tally listener([&] {
        inside = true;
        // Long enough for the leaving to return, were it not to wait.
        HoldUntil([&] { return left.load(); }, 0.05);
        finished = true;
    });
    listener.ListenTo(&source);
    std::thread emitting([&] { source.Emit(VORPA_EVENT_KEY_DOWN, NOT_A_THREAD); });
    ASSERT_TRUE(HoldUntil([&] { return inside.load(); }, 10.0));
    std::thread stopping([&] { source.StopBroadcasting(); });
    EXPECT_TRUE(HoldUntil([&] { return !listener.HasSources(); }, 10.0));
    listener.StopListeningTo(&source);
    EXPECT_TRUE(finished.load()) << "the leaving returned while the source's call into the listener ran";
    left = true;
    emitting.join();
    stopping.join();
}

struct Topology {
    const char* name;
    int rounds;
    void (*round)();
};

class EventTopologyTest : public ::testing::TestWithParam<Topology> {};

TEST_P(EventTopologyTest, NeitherHangsNorFreesUnderItself)
{
    const Topology& t = GetParam();
    const vorpatest::Watchdog dog(t.name, 60);
    for (int round = 0; round < t.rounds && !HasFailure(); ++round) {
        t.round();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EventTopologyTest,
    ::testing::Values(Topology{"QueuesLeaveEachOthersSourcesFromTheirNotifications", 100, QueuesLeaveEachOthersSources},
                      Topology{"AQueueDestroyedByItsListener", 50, [] { AQueueDestroyedByItsListener(false); }},
                      Topology{"ADelayedQueueDestroyedByItsListenerWhileItEmits", 50,
                               [] { AQueueDestroyedByItsListener(true); }},
                      Topology{"APlainSourceDestroyedByItsListener", 50, APlainSourceDestroyedByItsListener},
                      Topology{"ListenerSubclassesDestroyedWhileAnotherThreadDelivers", 50,
                               ListenersDestroyedWhileAnotherThreadDelivers},
                      Topology{"DelayedQueuesThatListenToEachOtherLeaveAtOnce", 300, DelayedQueuesLeaveEachOther},
                      Topology{"ASourceAndItsListenersDestroyedAtOnce", 300, ASourceAndItsListenersDestroyedAtOnce},
                      Topology{"QueuesThatListenToEachOtherDestroyedAtOnce", 300,
                               QueuesThatListenToEachOtherDestroyedAtOnce},
                      Topology{"AListenerDestroyedAfterTheQueueCallingItWent", 20,
                               AListenerDestroyedAfterTheQueueCallingItWent},
                      Topology{"AListenerLeavesASourceThatHasLetItGo", 20, AListenerLeavesASourceThatHasLetItGo}),
    [](const ::testing::TestParamInfo<Topology>& shape) { return std::string(shape.param.name); });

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
