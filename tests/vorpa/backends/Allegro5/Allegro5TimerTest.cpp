// Timers on Allegro 5, without a display.

#include "Allegro5TestSupport.hpp"
#include "EventProbes.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Timer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using vorpatest::LogCapture;
using vorpatest::RecordingListener;

namespace {

constexpr double kSixtieth = 1.0 / 60.0;

void Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The native timer, for what the backend must take from it. Its worker calls
// the timer's virtual functions: the timer stops it before its type changes.
class ProbedTimer : public Allegro5Timer {
public:
    using Allegro5Timer::Allegro5Timer;
    using Allegro5Timer::AllegroTimer;
    ~ProbedTimer() override { Destroy(); }
};

class Allegro5TimerTest : public ::testing::Test {
protected:
    void SetUp() override { a5test::StartedAllegro(); }

    LogCapture log;
    ProbedTimer timer{"timer"};
};

TEST_F(Allegro5TimerTest, ACreatedTimerWaitsWithoutTicking)
{
    RecordingListener listener;
    ASSERT_TRUE(timer.Create(kSixtieth));
    listener.ListenTo(&timer);
    EXPECT_TRUE(timer.Valid());
    EXPECT_EQ(timer.SPT(), kSixtieth);
    Sleep(0.1);
    EXPECT_EQ(listener.Count(), 0);
    EXPECT_EQ(timer.Count(), 0);
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.Source(), static_cast<void*>(al_get_timer_event_source(timer.AllegroTimer())));
}

// About 60 a second: the window is generous, a loaded machine delays ticks.
// Once closed, the worker has handled every native tick: a tick that came
// after the stop request was queued behind it and is handled before the
// close request.
TEST_F(Allegro5TimerTest, TicksReachARegisteredQueueAboutSixtyTimesASecond)
{
    Allegro5EventHandler queue("ticks", false);
    ASSERT_TRUE(queue.Create());
    ASSERT_TRUE(timer.Create(kSixtieth));
    timer.RegisterTimerInput(&queue);
    timer.RegisterTimerInput(nullptr);
    // A second reader of the native ticks.
    ALLEGRO_EVENT_QUEUE* native_ticks = al_create_event_queue();
    al_register_event_source(native_ticks, al_get_timer_event_source(timer.AllegroTimer()));

    timer.Start();
    EXPECT_TRUE(timer.Running());
    const VorpaEvent first = queue.WaitForEvent(MAIN_THREAD);
    Sleep(1.0);
    timer.Stop();
    ALLEGRO_EVENT first_native{};
    ASSERT_TRUE(al_get_next_event(native_ticks, &first_native));
    al_destroy_event_queue(native_ticks);
    timer.Close();
    const long long ticked = timer.Count();

    EXPECT_EQ(first.type, VORPA_EVENT_TIMER);
    EXPECT_EQ(first.source, &timer);
    EXPECT_EQ(first.timer.vorpa_timer_source, &timer);
    EXPECT_EQ(first.timer.raw_source, static_cast<void*>(al_get_timer_event_source(timer.AllegroTimer())));
    EXPECT_EQ(first.timer.count, 1);
    EXPECT_GT(first.timestamp, 0.0);
    EXPECT_EQ(first_native.type, ALLEGRO_EVENT_TIMER);
    EXPECT_EQ(first.timestamp, first_native.any.timestamp);
    EXPECT_EQ(first.timer.count, first_native.timer.count);
    EXPECT_GE(ticked, 30);
    EXPECT_LE(ticked, 90);
    EXPECT_EQ(timer.ClosedTickCount(), ticked);
    long long events = 1;
    while (queue.TakeNextEvent(MAIN_THREAD).type == VORPA_EVENT_TIMER) {
        ++events;
    }
    EXPECT_EQ(events, ticked);
}

TEST_F(Allegro5TimerTest, StopHoldsTheCountAndStartResumes)
{
    ASSERT_TRUE(timer.Create(kSixtieth));
    timer.Start();
    timer.WaitForTick(MAIN_THREAD);
    timer.Stop();
    EXPECT_FALSE(timer.Running());
    const long long stopped_at = timer.Count();
    EXPECT_GE(stopped_at, 1);
    Sleep(0.1);
    EXPECT_EQ(timer.Count(), stopped_at);
    EXPECT_EQ(static_cast<long long>(timer.VorpaTimer::Count()), stopped_at);

    timer.Start();
    timer.WaitForTick(MAIN_THREAD);
    EXPECT_GT(timer.Count(), stopped_at);
}

TEST_F(Allegro5TimerTest, CloseEndsTheWorkerWithTheTicksItHandled)
{
    ASSERT_TRUE(timer.Create(kSixtieth));
    timer.Start();
    timer.WaitForTick(MAIN_THREAD);
    timer.WaitForTick(MAIN_THREAD);
    timer.Stop();
    timer.Close();
    EXPECT_GE(timer.ClosedTickCount(), 2);
    EXPECT_EQ(timer.ClosedTickCount(), timer.Count());
    EXPECT_FALSE(timer.Running());

    log.Clear();
    timer.Start(); // a hang here shows as the test's time-out
    EXPECT_NE(log.Text().find("the worker does not run"), std::string::npos) << log.Text();
}

TEST_F(Allegro5TimerTest, CreatingARunningTimerAgainStartsAfresh)
{
    RecordingListener listener;
    ASSERT_TRUE(timer.Create(kSixtieth));
    listener.ListenTo(&timer);
    timer.Start();
    timer.WaitForTick(MAIN_THREAD);

    ASSERT_TRUE(timer.Create(0.5));
    const int heard = listener.Count();
    EXPECT_EQ(timer.Count(), 0);
    EXPECT_EQ(timer.TicksPassed(), 0u);
    EXPECT_EQ(timer.SPT(), 0.5);
    timer.Start();
    Sleep(0.1);
    EXPECT_EQ(listener.Count(), heard); // the destruction ended the subscription
}

TEST_F(Allegro5TimerTest, DestroyOfANeverCreatedTimerOnlyLogsAndClears)
{
    log.Clear();
    timer.Destroy();
    EXPECT_EQ(log.Text(), StringPrintF("Allegro5Timer::Destroy this=%p\n", static_cast<void*>(&timer)));
    EXPECT_EQ(timer.SPT(), 0.0);
    EXPECT_FALSE(timer.Valid());
    EXPECT_EQ(timer.Count(), -1);
}

// A period no test outlives: only the end of the wait can end it.
constexpr double kNoTickComes = 1000.0;
constexpr int kWaiters = 3;

enum class WaitEnd { Stop, Close, Destroy, Delete };

std::string WaitEndName(const ::testing::TestParamInfo<WaitEnd>& info)
{
    switch (info.param) {
    case WaitEnd::Stop: return "Stop";
    case WaitEnd::Close: return "Close";
    case WaitEnd::Destroy: return "Destroy";
    case WaitEnd::Delete: return "Delete";
    }
    return "Unknown";
}

// Threads that wait for a tick of a running timer that never ticks, and count
// how they came back.
class TickWaiters {
public:
    explicit TickWaiters(Allegro5Timer& timer)
    {
        for (int n = 0; n < kWaiters; ++n) {
            threads.emplace_back([this, &timer] {
                if (timer.WaitForTick(nullptr)) {
                    ++ticked;
                }
                ++returned;
            });
        }
    }
    ~TickWaiters() { Join(); }

    void Join()
    {
        for (std::thread& thread : threads) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }

    std::atomic<int> returned{0};
    std::atomic<int> ticked{0};

private:
    std::vector<std::thread> threads;
};

void EndTheWait(std::unique_ptr<Allegro5Timer>& timer, WaitEnd end)
{
    switch (end) {
    case WaitEnd::Stop: timer->Stop(); break;
    case WaitEnd::Close: timer->Close(); break;
    case WaitEnd::Destroy: timer->Destroy(); break;
    case WaitEnd::Delete: timer.reset(); break;
    }
}

class Allegro5TimerWaitEndTest : public ::testing::TestWithParam<WaitEnd> {
protected:
    void SetUp() override { a5test::StartedAllegro(); }

    static std::unique_ptr<Allegro5Timer> StartedTimer()
    {
        auto timer = std::make_unique<Allegro5Timer>("waited");
        EXPECT_TRUE(timer->Create(kNoTickComes));
        timer->Start();
        return timer;
    }

    LogCapture log; // keeps the runs' lines off the output
};

// Every waiter is inside the wait when it ends. A hang shows as the test's
// time-out; a freed condition under a waiter as AddressSanitizer's report.
TEST_P(Allegro5TimerWaitEndTest, EndsEveryWaitInside)
{
    for (int run = 0; run < 20; ++run) {
        std::unique_ptr<Allegro5Timer> timer = StartedTimer();
        TickWaiters waiters(*timer);
        while (timer->Waiters() < kWaiters) {
            std::this_thread::yield();
        }
        EndTheWait(timer, GetParam());
        waiters.Join();
        ASSERT_EQ(waiters.returned, kWaiters);
        EXPECT_EQ(waiters.ticked, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Allegro5, Allegro5TimerWaitEndTest,
                         ::testing::Values(WaitEnd::Stop, WaitEnd::Close, WaitEnd::Destroy, WaitEnd::Delete),
                         WaitEndName);

// The end races the waiters' arrival: before it, inside or after it, each
// comes back without a tick. A delete cannot be raced: a waiter that comes
// after it would call a freed timer whatever the timer did.
TEST_F(Allegro5TimerTest, EndsEveryWaitWhenever)
{
    for (const WaitEnd end : {WaitEnd::Stop, WaitEnd::Close, WaitEnd::Destroy}) {
        for (int run = 0; run < 50; ++run) {
            auto started = std::make_unique<Allegro5Timer>("raced");
            ASSERT_TRUE(started->Create(kNoTickComes));
            started->Start();
            TickWaiters waiters(*started);
            EndTheWait(started, end);
            waiters.Join();
            ASSERT_EQ(waiters.returned, kWaiters);
            EXPECT_EQ(waiters.ticked, 0);
            EXPECT_FALSE(started->WaitForTick(nullptr));
        }
    }
}
// The ticks the worker has counted, not the native timer's count: the native
// timer may have ticked already where the worker has yet to count it, and the
// wait is for the next tick counted.
TEST_F(Allegro5TimerTest, AWaitForTheNextTickSaysItCame)
{
    ASSERT_TRUE(timer.Create(kSixtieth));
    EXPECT_FALSE(timer.WaitForTick(MAIN_THREAD)); // not started: no next tick
    timer.Start();
    VorpaTimer& counted = timer;
    const std::uint64_t before = counted.Count();
    EXPECT_TRUE(timer.WaitForTick(MAIN_THREAD));
    EXPECT_GT(counted.Count(), before);
}

TEST(Allegro5TimerDeathTest, APeriodThatIsNotPositiveIsRefused)
{
    a5test::StartedAllegro();
    Allegro5Timer timer("refused");
    if (vorpatest::kChecksAreFatal) {
        VORPA_EXPECT_FATAL(timer.Create(0.0), "seconds_per_tick > 0\\.0");
    } else {
        EXPECT_FALSE(timer.Create(0.0));
        EXPECT_FALSE(timer.Valid());
    }
}

} // namespace
