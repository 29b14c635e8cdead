// Threads and condition variables on Allegro 5, without a display.

#include "Allegro5TestSupport.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

using vorpatest::kChecksAreFatal;
using vorpatest::LogCapture;

namespace {

// Ends at once and hands back its data as the result, so a test can compare the result with the
// address it passed in.
void* ReturnData(VorpaThread*, void* data)
{
    return data;
}

void* ReturnNull(VorpaThread*, void*)
{
    return nullptr;
}

// Ignores its data and checks the stop flag each millisecond; only Join or a stop request ends it.
void* PollUntilAskedToStop(VorpaThread* self, void* data)
{
    while (!self->ShouldStop()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return data;
}

// Ends only on a message of its own channel, whatever the stop flag says;
// gives the message as its result.
void* WaitForOneMessage(VorpaThread*, void* data)
{
    // The channel travels as the process's data, and the awaited message's number travels back
    // cast to the result pointer: sending 5 makes the result (void*)5.
    auto* channel = static_cast<Allegro5MessageChannel*>(data);
    return reinterpret_cast<void*>(channel->WaitForMessage());
}

class Allegro5ThreadTest : public ::testing::Test {
protected:
    // Each test needs Allegro's system up before it makes a thread.
    void SetUp() override { a5test::StartedAllegro(); }

    LogCapture log;
};

TEST_F(Allegro5ThreadTest, StartReturnsWhenTheProcessReturnsAtOnce)
{
    static int data = 7;
    // Two hundred runs give the process many chances to end before Start returns, which is the
    // race this test looks for.
    for (int run = 0; run < 200; ++run) {
        Allegro5Thread thread("quick");
        ASSERT_TRUE(thread.Create(ReturnData, &data));
        thread.Start();
        // Either state is right, since the process may already have returned by the time Start
        // does.
        EXPECT_TRUE(thread.Running() || thread.Complete());
        EXPECT_EQ(thread.FinishThread(), &data);
        EXPECT_TRUE(thread.Complete());
        EXPECT_FALSE(thread.Running());
    }
}

TEST_F(Allegro5ThreadTest, TheResultArrivesOnceAndASecondFinishDoesNotWait)
{
    static int data = 1;
    Allegro5Thread thread("result");
    EXPECT_FALSE(thread.Valid());
    // Before Create there is no thread, so the finish gives THREAD_NOT_VALID rather than waiting.
    EXPECT_EQ(thread.FinishThread(), THREAD_NOT_VALID);
    ASSERT_TRUE(thread.Create(ReturnData, &data));
    EXPECT_TRUE(thread.Valid());
    thread.Start();
    EXPECT_EQ(thread.FinishThread(), &data);
    // The second finish and Join must give the stored result again without waiting on a thread
    // that already ended.
    EXPECT_EQ(thread.FinishThread(), &data);
    EXPECT_EQ(thread.Join(), &data);
}

TEST_F(Allegro5ThreadTest, ANullResultTravelsAsZero)
{
    Allegro5Thread thread("null");
    ASSERT_TRUE(thread.Create(ReturnNull, nullptr));
    thread.Start();
    EXPECT_EQ(thread.FinishThread(), nullptr);
}

TEST_F(Allegro5ThreadTest, JoinAsksAPollingProcessToStop)
{
    static int data = 3;
    Allegro5Thread thread("polling");
    ASSERT_TRUE(thread.Create(PollUntilAskedToStop, &data));
    thread.Start();
    EXPECT_TRUE(thread.Running());
    EXPECT_FALSE(thread.ShouldStop());
    // Join sets the stop flag that the process polls, then gives its result.
    EXPECT_EQ(thread.Join(), &data);
    EXPECT_TRUE(thread.Complete());
}

// Join on a finished process takes the waiting finish event; the stop
// message is not sent to a process that no longer runs.
TEST_F(Allegro5ThreadTest, JoinOnAFinishedProcessSendsNothing)
{
    Allegro5MessageChannel line;
    ASSERT_TRUE(line.Open());
    Allegro5Thread thread("finished");
    ASSERT_TRUE(thread.Create(WaitForOneMessage, &line));
    // Registers 99 on the same channel as the message a stop request sends.
    thread.SetStopMessage(&line, 99);
    thread.Start();
    line.Send(5);
    // Waits until the process has taken 5 and ended, so Join meets a finished thread.
    while (!thread.Complete()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(thread.Join(), reinterpret_cast<void*>(5));
    // An empty queue shows that Join sent no 99 after the process had ended.
    EXPECT_TRUE(al_is_event_queue_empty(line.Queue()));
}

TEST_F(Allegro5ThreadTest, DeletingAThreadThatEndsOnlyOnItsMessageSendsIt)
{
    Allegro5MessageChannel line;
    ASSERT_TRUE(line.Open());
    auto thread = std::make_unique<Allegro5Thread>("message bound");
    ASSERT_TRUE(thread->Create(WaitForOneMessage, &line));
    thread->SetStopMessage(&line, 42);
    thread->Start();
    // The process ignores the stop flag, so the destructor must send 42 on the channel for the
    // thread to end.
    thread.reset(); // a hang here shows as the test's time-out
    SUCCEED();
}

TEST_F(Allegro5ThreadTest, StartOnARunningThreadOnlyWarns)
{
    Allegro5Thread thread("twice");
    ASSERT_TRUE(thread.Create(PollUntilAskedToStop, nullptr));
    thread.Start();
    // Clears the first Start's lines so only the second Start's warning remains.
    log.Clear();
    thread.Start();
    EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5Thread::Start() : Already running!\n");
    EXPECT_TRUE(thread.Running());
    EXPECT_FALSE(thread.Complete());
    // Stops the polling process before the thread object goes out of scope.
    thread.Join();
}

TEST_F(Allegro5ThreadTest, AFinishedRunIsNotStartedAgain)
{
    Allegro5Thread thread("again");
    ASSERT_TRUE(thread.Create(ReturnNull, nullptr));
    thread.Start();
    // After this the run is finished; the next Start must neither block nor run the process again.
    thread.FinishThread();
    thread.Start(); // a hang here shows as the test's time-out
    EXPECT_TRUE(thread.Complete());
    // A fresh Create makes the thread startable again; &log is only a distinct address to get
    // back.
    ASSERT_TRUE(thread.Create(ReturnData, &log));
    thread.Start();
    EXPECT_EQ(thread.FinishThread(), &log);
}

TEST_F(Allegro5ThreadTest, DestroyReleasesCreatedAndCompletedThreads)
{
    Allegro5Thread never_started("idle");
    ASSERT_TRUE(never_started.Create(ReturnNull, nullptr));
    // A thread made but never started is released without waiting; Complete stays false because it
    // never ran.
    never_started.Destroy();
    EXPECT_FALSE(never_started.Valid());
    EXPECT_FALSE(never_started.Complete());

    Allegro5Thread completed("done");
    ASSERT_TRUE(completed.Create(ReturnNull, nullptr));
    completed.Start();
    // Destroy is tried only after the process has ended by itself.
    while (!completed.Complete()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    completed.Destroy();
    EXPECT_FALSE(completed.Valid());
    EXPECT_EQ(completed.FinishThread(), THREAD_NOT_VALID);
}

TEST_F(Allegro5ThreadTest, TheWrapperLogsTheStartAndEndOfTheProcess)
{
    Allegro5Thread thread("logged");
    ASSERT_TRUE(thread.Create(ReturnNull, nullptr));
    log.Clear();
    thread.Start();
    thread.FinishThread();
    // The log names the process by its address in %p form, so the expected text is built the same
    // way.
    const std::string process = StringPrintF("%p", reinterpret_cast<void*>(&ReturnNull));
    const std::string text = log.Text();
    EXPECT_NE(text.find("A5ThreadWrapperProcess : Starting process " + process + " on " + thread.FullName() + "."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("A5ThreadWrapperProcess : Finished process " + process + " on " + thread.FullName() + "."),
              std::string::npos);
    EXPECT_NE(text.find("Allegro5Thread::FinishThread() : waiting for thread " + std::string(thread.FullName()) +
                        " to finish."),
              std::string::npos);
}

// Neither the misuse nor its release outcome may block. The log goes to
// standard output here, where the fatal check's lines are read.
TEST(Allegro5ThreadDeathTest, FinishingAThreadThatNeverStartedDoesNotWait)
{
    a5test::StartedAllegro();
    Allegro5Thread thread("unstarted");
    ASSERT_TRUE(thread.Create(ReturnNull, nullptr));
    // kChecksAreFatal selects between the fatal check, matched on "running", and the result a
    // shipped program gives.
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(thread.FinishThread(), "running");
    } else {
        EXPECT_EQ(thread.FinishThread(), THREAD_NOT_VALID);
    }
}

// A shipped program refuses it: a thread made then would call the null process.
TEST(Allegro5ThreadDeathTest, CreatingWithoutAProcessIsRefused)
{
    a5test::StartedAllegro();
    Allegro5Thread thread("no process");
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(thread.Create(nullptr, nullptr), "process_to_run");
        return;
    }
    LogCapture log;
    // Without fatal checks, Create returns false, leaves the thread invalid and logs a
    // precondition line.
    EXPECT_FALSE(thread.Create(nullptr, nullptr));
    EXPECT_FALSE(thread.Valid());
    EXPECT_NE(log.Text().find("Precondition failed"), std::string::npos) << log.Text();
}

// Starting, or asking to stop, a thread that Create never made is the
// caller's mistake: refused with one line in a shipped program.
TEST(Allegro5ThreadDeathTest, AThreadNeverCreatedIsNotStartedNorAsked)
{
    a5test::StartedAllegro();
    Allegro5Thread thread("never created");
    // Each misuse runs in turn under the same expectations; ShouldStop's result must be false
    // either way.
    const std::function<void()> misuses[] = {
        [&] { thread.Start(); },
        [&] { EXPECT_FALSE(thread.ShouldStop()); },
    };
    for (const auto& misuse : misuses) {
        if (vorpatest::kChecksAreFatal) {
            VORPA_EXPECT_FATAL(misuse(), "Assertion failed : a5thread in file ");
            continue;
        }
        LogCapture log;
        misuse();
        // Exactly one log line per misuse, and it is the precondition naming a5thread.
        EXPECT_EQ(vorpatest::LinesOf(log.Text()).size(), 1u) << log.Text();
        EXPECT_NE(log.Text().find("Precondition failed : a5thread in file "), std::string::npos) << log.Text();
    }
    // Neither misuse may have started a thread.
    EXPECT_FALSE(thread.Running());
}

// --------------------------------------------------------- message channel

class Allegro5MessageChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Opens the channel first, so that its queue exists for the second source.
        a5test::StartedAllegro();
        ASSERT_TRUE(channel.Open());
        // A user event source outside the channel is registered on its queue, so foreign events
        // and messages share one queue.
        al_init_user_event_source(&other);
        al_register_event_source(channel.Queue(), &other);
    }
    void TearDown() override { al_destroy_user_event_source(&other); }

    // A user event of another source on the channel's queue, numbered as the
    // channel's messages are.
    void EmitOther(std::intptr_t data1, int type = VORPA_EVENT_USER_START)
    {
        // Zeroed so that fields other than type and data1 hold nothing stale.
        ALLEGRO_EVENT e{};
        e.user.type = static_cast<ALLEGRO_EVENT_TYPE>(type);
        e.user.data1 = data1;
        // No destructor is given, so the event owns nothing to free.
        al_emit_user_event(&other, &e, nullptr);
    }

    Allegro5MessageChannel channel;
    ALLEGRO_EVENT_SOURCE other{};
};

// Owners share a queue between their messages and native events, and 1024
// names several messages: only the source tells them apart.
TEST_F(Allegro5MessageChannelTest, MessagesAreToldApartBySourceNotNumber)
{
    // Both events carry 5 and the same type; the foreign one is queued first.
    EmitOther(5);
    channel.Send(5);
    const ALLEGRO_EVENT first = channel.WaitForEvent();
    const ALLEGRO_EVENT second = channel.WaitForEvent();
    EXPECT_FALSE(channel.IsMessage(first));
    EXPECT_TRUE(channel.IsMessage(second));
    EXPECT_EQ(second.type, static_cast<unsigned>(VORPA_EVENT_USER_START));
    EXPECT_EQ(second.user.data1, 5);
    EXPECT_GT(second.any.timestamp, 0.0);
}

// What comes before the awaited message is dropped: another source's event
// of the same number, and a message of another type; what comes after stays.
TEST_F(Allegro5MessageChannelTest, WaitingForAMessageDropsWhatComesBeforeIt)
{
    // Queued in order are foreign 1 of the next type, foreign 2, message 3 of the next type,
    // message 4 and message 6 of the next type. The first wait drops the first three and returns
    // 4. The second wait returns 6, so message 3 is gone even though its type is asked for later.
    EmitOther(1, VORPA_EVENT_USER_START + 1);
    EmitOther(2);
    channel.Send(3, VORPA_EVENT_USER_START + 1);
    channel.Send(4);
    channel.Send(6, VORPA_EVENT_USER_START + 1);
    EXPECT_EQ(channel.WaitForMessage(), 4);
    EXPECT_EQ(channel.WaitForMessage(VORPA_EVENT_USER_START + 1), 6);
    EXPECT_TRUE(al_is_event_queue_empty(channel.Queue()));
}

// A source left registered with another queue would point into a channel
// that no longer exists.
TEST_F(Allegro5MessageChannelTest, ClosingLeavesEveryQueueTheSourceWasRegisteredWith)
{
    Allegro5MessageChannel listener;
    ASSERT_TRUE(listener.Open());
    // The channel's source is registered with a second queue, which Close must also leave.
    al_register_event_source(listener.Queue(), channel.Source());
    channel.Close();
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(channel.Queue(), nullptr);
    EXPECT_FALSE(al_is_event_source_registered(listener.Queue(), channel.Source()));

    // A reopened channel still works, and its messages no longer reach the old listener.
    ASSERT_TRUE(channel.Open());
    channel.Send(8);
    EXPECT_EQ(channel.WaitForMessage(), 8);
    EXPECT_TRUE(al_is_event_queue_empty(listener.Queue()));
}

// A closed channel has no source to send on.
TEST(Allegro5MessageChannelDeathTest, SendingOnAClosedChannelIsRefused)
{
    a5test::StartedAllegro();
    Allegro5MessageChannel channel;
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(channel.Send(1), "IsOpen");
        return;
    }
    LogCapture log;
    // In a shipped program the send is dropped with a precondition line, and the channel stays
    // closed.
    channel.Send(1);
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_NE(log.Text().find("Precondition failed"), std::string::npos) << log.Text();
}

// ------------------------------------------------------ condition variable

class Allegro5ConditionVarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        a5test::StartedAllegro();
        // Each test starts with the condition and its mutex made.
        ASSERT_TRUE(condition.Create());
    }

    LogCapture log;
    Allegro5ConditionVar condition{"condition"};
};

TEST_F(Allegro5ConditionVarTest, CreateAgainReplacesThePair)
{
    EXPECT_TRUE(condition.Valid());
    // A second Create on a valid condition succeeds and leaves it valid.
    EXPECT_TRUE(condition.Create());
    EXPECT_TRUE(condition.Valid());
    condition.Destroy();
    EXPECT_FALSE(condition.Valid());
}

TEST_F(Allegro5ConditionVarTest, TimedWaitsRunOutWithoutASignal)
{
    // A nonzero result means the wait ran out without a signal.
    EXPECT_NE(condition.WaitForConditionUntil(0.0), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(condition.WaitForConditionUntil(0.2), 0);
    // A wait of 0.2 seconds must take at least 150 ms of steady time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    // The Locked form expects the caller to hold the shared mutex, so it is taken and released
    // around the call.
    condition.LockSharedMutex();
    EXPECT_NE(condition.WaitForConditionUntilLocked(0.05), 0);
    condition.UnlockSharedMutex();
}

// The broadcaster takes the shared mutex before it broadcasts, so it cannot
// broadcast before the waiter waits.
TEST_F(Allegro5ConditionVarTest, ABroadcastWakesEveryWaiter)
{
    constexpr int kWaiters = 4;
    std::atomic<int> waiting{0};
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    // Written only with the shared mutex held and read by the waiters under it, so no waiter
    // misses the release.
    bool released = false; // under the shared mutex
    for (int n = 0; n < kWaiters; ++n) {
        waiters.emplace_back([&] {
            condition.LockSharedMutex();
            // Counted while holding the mutex; the main thread's lock below cannot be taken until
            // this waiter has released it by entering its wait.
            ++waiting;
            int result = 0;
            // The loop checks released again, so a spurious wake-up waits again and a waiter that
            // finds released already true never waits.
            while (!released && result == 0) {
                result = condition.WaitForConditionUntilLocked(10.0);
            }
            condition.UnlockSharedMutex();
            // A timed-out wait leaves result nonzero and is not counted, so woken reaches 4 only
            // if no wait ran out.
            if (result == 0) {
                ++woken;
            }
        });
    }
    // Spins until all four waiters have counted themselves in.
    while (waiting.load() != kWaiters) {
        std::this_thread::yield();
    }
    condition.LockSharedMutex();
    released = true;
    condition.UnlockSharedMutex();
    // Broadcasts after unlocking; every waiter either sees released or is woken by the broadcast.
    condition.BroadcastCondition();
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(woken.load(), kWaiters);
}

TEST_F(Allegro5ConditionVarTest, ASignalWakesAPlainTimedWait)
{
    std::atomic<bool> done{false};
    std::thread signaller([&] {
        // Signals every 5 ms until told to stop, because a single signal sent before the wait
        // begins would wake no one.
        while (!done) {
            condition.SignalCondition();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Ten seconds bounds the wait; 0 means a signal arrived first.
    EXPECT_EQ(condition.WaitForConditionUntil(10.0), 0);
    // The untimed wait is woken by a later signal of the same loop.
    condition.WaitForCondition();
    done = true;
    signaller.join();
}

} // namespace
