/*
 * Tests timers built on the test doubles: ids are handed out in creation order, a zero period is
 * refused, and ticks made on one thread and taken on another add up exactly. Each timer test makes
 * its own ManualTimer, drives it with TickNow and reads it with TakeAllTicks or TicksPassed. It
 * also checks that the program clock never runs backwards, and runs the typed timer contract over
 * the doubles backend.
 */
#include "DoubleBackend.hpp"
#include "EventProbes.hpp"
#include "TestTimer.hpp"
#include "TimerContract.hpp"

#include "Vorpa/ProgramTime.hpp"
#include "Vorpa/Timer.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

using vorpatest::ManualTimer;
using vorpatest::RecordingListener;

namespace {

// Runs first in this program: no timer exists before it.
TEST(TimerTest, FirstTimerHasIdZeroAndTheNextOne)
{
    ManualTimer timer;
    EXPECT_EQ(timer.ID(), 0);
    // Ids follow creation order, so the next timer gets 1.
    ManualTimer second;
    EXPECT_EQ(second.ID(), 1);
}

// The backend's timer asserts a positive period in the debug configuration.
TEST(TimerTest, ManualTimerRefusesAPeriodOfZero)
{
    ManualTimer timer;
    EXPECT_FALSE(timer.Create(0.0));
    EXPECT_FALSE(timer.Valid());
}

TEST(TimerTest, NoTickIsLostBetweenTickingAndTakingOnTwoThreads)
{
    // With this many ticks, TickNow and TakeAllTicks interleave often, so a tick lost or counted
    // twice would show in the sum.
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
    // Collects ticks made after the loop's last take, so the total can be compared exactly.
    taken += timer.TakeAllTicks();
    EXPECT_EQ(taken, kTicks);
    // The listener counts each tick notification, apart from what was taken.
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
    // A time built from the start plus 2.5 must give 2.5 through both Diff and operator-.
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
            // The worker takes on every eighth tick (n = 0, 8, 16, ...).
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
    // TicksPassed is unsigned and only 300000 ticks are ever made, so any reading of a million or
    // more can only come from a wrap below zero.
    EXPECT_LT(worst, 1000000u);
}

INSTANTIATE_TYPED_TEST_SUITE_P(Doubles, TimerContract, vorpatest::DoubleBackend);
