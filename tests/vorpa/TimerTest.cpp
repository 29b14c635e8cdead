#include "StdEventQueue.hpp"
#include "TestTimer.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/ProgramTime.hpp"
#include "Vorpa/Timer.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

using vorpatest::ManualTimer;
using vorpatest::RecordingListener;
using vorpatest::StdEventQueue;

namespace {

// Runs first in this program: no timer exists before it.
TEST(TimerTest, FirstTimerHasIdZeroAndItsThirdTickCountsThree)
{
    ManualTimer timer;
    ASSERT_TRUE(timer.Create(1.0 / 60));
    EXPECT_EQ(timer.ID(), 0);
    StdEventQueue queue("timer queue");
    ASSERT_TRUE(queue.Create());
    timer.RegisterTimerInput(&queue);
    timer.AddPending(3);
    EXPECT_EQ(timer.Count(), 3u);
    const std::vector<VorpaEvent> ticks = queue.FilterEvents(VORPA_EVENT_TIMER, MAIN_THREAD);
    ASSERT_EQ(ticks.size(), 3u);
    const VorpaEvent& third = ticks[2];
    EXPECT_EQ(third.timer.count, 3);
    EXPECT_EQ(third.timer.vorpa_timer_source, &timer);
    EXPECT_EQ(third.timer.raw_source, timer.Source());
    EXPECT_EQ(third.source, static_cast<VorpaEventSource*>(&timer));
    EXPECT_EQ(third.window, nullptr);
    EXPECT_GE(third.timestamp, 0.0);
    ManualTimer second;
    EXPECT_EQ(second.ID(), 1);
}

TEST(TimerTest, CountsAndTakesTicksAtItsPeriod)
{
    ManualTimer timer;
    ASSERT_TRUE(timer.Create(1.0 / 60));
    EXPECT_FALSE(timer.Create(0.0));
    timer.AddPending(90);
    EXPECT_EQ(timer.TicksPassed(), 90u);
    EXPECT_DOUBLE_EQ(timer.TimePassed(), 1.5);
    EXPECT_EQ(timer.TakeAllTicks(), 90);
    EXPECT_EQ(timer.TicksPassed(), 0u);
    timer.AddPending(30);
    EXPECT_DOUBLE_EQ(timer.TakeAllTime(), 0.5);
    EXPECT_EQ(timer.Count(), 120u);
    timer.AddPending(5);
    timer.ClearTicks();
    EXPECT_EQ(timer.TicksPassed(), 0u);
    EXPECT_FALSE(timer.SetSecondsPerTick(-1.0));
    EXPECT_TRUE(timer.SetSecondsPerTick(0.5));
    EXPECT_EQ(timer.SecondsPerTick(), 0.5);
}

TEST(TimerTest, NoTickIsLostBetweenTickingAndTakingOnTwoThreads)
{
    constexpr int kTicks = 200000;
    ManualTimer timer;
    ASSERT_TRUE(timer.Create(0.001));
    RecordingListener listener;
    listener.ListenTo(&timer);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int n = 0; n < kTicks; ++n) {
            timer.TickNow(NOT_A_THREAD);
        }
        done = true;
    });
    std::int64_t taken = 0;
    while (!done) {
        taken += timer.TakeAllTicks();
    }
    worker.join();
    taken += timer.TakeAllTicks();
    EXPECT_EQ(taken, kTicks);
    EXPECT_EQ(listener.Count(), kTicks);
}

TEST(ProgramTimeTest, ElapsedIsSmallAndPositiveAndNowNeverDecreases)
{
    const double elapsed = ProgramTime::Elapsed();
    EXPECT_GT(elapsed, 0.0);
    EXPECT_LT(elapsed, 600.0);
    double previous = ProgramTime::Now();
    for (int n = 0; n < 1000; ++n) {
        const double now = ProgramTime::Now();
        EXPECT_GE(now, previous);
        previous = now;
    }
    EXPECT_LE(static_cast<double>(ProgramTime::ProgramStart()), static_cast<double>(ProgramTime::Now()));
    const ProgramTime later(ProgramTime::ProgramStart() + 2.5);
    EXPECT_DOUBLE_EQ(later.Diff(ProgramTime::ProgramStart()), 2.5);
    EXPECT_DOUBLE_EQ(later - ProgramTime::ProgramStart(), 2.5);
}

} // namespace

// A take on one thread while another reads what is untaken: the difference
// never wraps below zero.
TEST(TimerCountingTest, TicksPassedNeverWrapsWhileAnotherThreadTakes)
{
    vorpatest::ManualTimer timer;
    ASSERT_TRUE(timer.Create(0.001));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int n = 0; n < 300000; ++n) {
            timer.TickNow(NOT_A_THREAD);
            if ((n & 7) == 0) {
                timer.TakeAllTicks();
            }
        }
        done = true;
    });
    std::uint64_t worst = 0;
    while (!done) {
        worst = std::max(worst, timer.TicksPassed());
    }
    worker.join();
    EXPECT_LT(worst, 1000000u);
}
