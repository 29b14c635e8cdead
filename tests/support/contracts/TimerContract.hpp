#ifndef VORPA_TESTS_TIMERCONTRACT_HPP
#define VORPA_TESTS_TIMERCONTRACT_HPP

// What every VorpaTimer must do, whichever backend makes it: its ticks reach
// its listeners as numbered timer events, and it counts and hands out ticks
// and time at its period. A backend instantiates the suite in one source of
// its test program with a struct that makes a timer through its constructor
// (not yet created), a queue as the event-queue suite does, and makes a
// created timer tick:
//
//   struct Backend {
//       static std::unique_ptr<VorpaTimer> MakeTimer(const std::string& name);
//       static std::unique_ptr<VorpaEventHandler> MakeQueue(const std::string& name,
//                                                           bool delay_emitted_events);
//       // At least `ticks` ticks; when it returns the timer is stopped and
//       // every tick has been emitted. A timer that ticks on its own runs
//       // until its count has grown by that many; a manual one is told to.
//       static void TickTimer(VorpaTimer& timer, int ticks);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Backend, TimerContract, Backend);

#include "EventProbes.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/Timer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

template <typename Backend>
class TimerContract : public testing::Test {
protected:
    static constexpr double kPeriod = 1.0 / 60;

    void SetUp() override { ASSERT_TRUE(made_timer->Create(kPeriod)); }

    // Ticks at least that many times and gives how many it did.
    std::uint64_t Ticks(int ticks)
    {
        const std::uint64_t before = made_timer->Count();
        Backend::TickTimer(*made_timer, ticks);
        return made_timer->Count() - before;
    }

    vorpatest::LogCapture quiet; // timers log their creation
    const std::unique_ptr<VorpaTimer> made_timer = Backend::MakeTimer("timer");
};

TYPED_TEST_SUITE_P(TimerContract);

TYPED_TEST_P(TimerContract, TicksReachARegisteredQueueAsNumberedEvents)
{
    VorpaTimer& timer = *this->made_timer;
    const auto queue = TypeParam::MakeQueue("timer queue", false);
    ASSERT_TRUE(queue->Create());
    timer.RegisterTimerInput(queue.get());
    const std::uint64_t ticked = this->Ticks(3);
    EXPECT_GE(ticked, 3u);
    const std::vector<VorpaEvent> ticks = queue->FilterEvents(VORPA_EVENT_TIMER, MAIN_THREAD);
    ASSERT_EQ(ticks.size(), ticked);
    for (std::size_t n = 0; n < ticks.size(); ++n) {
        const VorpaEvent& tick = ticks[n];
        EXPECT_EQ(tick.timer.count, static_cast<std::int64_t>(n + 1));
        EXPECT_EQ(tick.timer.vorpa_timer_source, &timer);
        EXPECT_EQ(tick.timer.raw_source, timer.Source());
        EXPECT_EQ(tick.source, static_cast<VorpaEventSource*>(&timer));
        EXPECT_EQ(tick.window, nullptr);
        EXPECT_GE(tick.timestamp, 0.0);
    }
}

TYPED_TEST_P(TimerContract, CountsAndTakesTicksAtItsPeriod)
{
    VorpaTimer& timer = *this->made_timer;
    const double period = TestFixture::kPeriod;
    const std::uint64_t first = this->Ticks(90);
    EXPECT_GE(first, 90u);
    EXPECT_EQ(timer.TicksPassed(), first);
    EXPECT_DOUBLE_EQ(timer.TimePassed(), static_cast<double>(first) * period);
    EXPECT_EQ(timer.TakeAllTicks(), static_cast<std::int32_t>(first));
    EXPECT_EQ(timer.TicksPassed(), 0u);
    const std::uint64_t second = this->Ticks(30);
    EXPECT_DOUBLE_EQ(timer.TakeAllTime(), static_cast<double>(second) * period);
    EXPECT_EQ(timer.Count(), first + second);
    this->Ticks(5);
    timer.ClearTicks();
    EXPECT_EQ(timer.TicksPassed(), 0u);
    const double before = timer.SecondsPerTick();
    for (const double refused : {-1.0, 0.0, -0.0, std::nan("")}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(timer.SetSecondsPerTick(refused));
        EXPECT_EQ(timer.SecondsPerTick(), before);
    }
    EXPECT_TRUE(timer.SetSecondsPerTick(0.5));
    EXPECT_EQ(timer.SecondsPerTick(), 0.5);
}

TYPED_TEST_P(TimerContract, RunsBetweenStartAndStopAndIsValidUntilDestroyed)
{
    VorpaTimer& timer = *this->made_timer;
    EXPECT_TRUE(timer.Valid());
    EXPECT_FALSE(timer.Running());
    timer.Start();
    EXPECT_TRUE(timer.Running());
    timer.Stop();
    EXPECT_FALSE(timer.Running());
    timer.Destroy();
    EXPECT_FALSE(timer.Valid());
}

// Start and Stop are a switch, not a count: a second Start leaves the one
// run, which one Stop ends; the count carries on across them.
TYPED_TEST_P(TimerContract, StartingTwiceNeedsOneStopAndTheCountCarriesOn)
{
    VorpaTimer& timer = *this->made_timer;
    const std::uint64_t first = this->Ticks(2);
    timer.Start();
    timer.Start();
    EXPECT_TRUE(timer.Running());
    timer.Stop();
    EXPECT_FALSE(timer.Running());
    const std::uint64_t second = this->Ticks(2);
    EXPECT_GE(second, 2u);
    EXPECT_GE(timer.Count(), first + second);
}

// A closed timer has no worker: it runs again only once it is created again.
// A hang shows as the test's time-out.
TYPED_TEST_P(TimerContract, AClosedTimerStartsAgainOnlyAfterCreate)
{
    VorpaTimer& timer = *this->made_timer;
    timer.Start();
    timer.Close();
    EXPECT_FALSE(timer.Running());
    timer.Start();
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(timer.WaitForTick(MAIN_THREAD));
    ASSERT_TRUE(timer.Create(TestFixture::kPeriod));
    EXPECT_GE(this->Ticks(2), 2u);
}

// Create on a running timer makes a new one: stopped, its counts at zero,
// its listeners gone with the old one.
TYPED_TEST_P(TimerContract, CreatingARunningTimerAgainStartsAfresh)
{
    VorpaTimer& timer = *this->made_timer;
    vorpatest::RecordingListener listener;
    listener.ListenTo(&timer);
    EXPECT_GE(this->Ticks(2), 2u);
    timer.Start();
    ASSERT_TRUE(timer.Create(0.5));
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.Count(), 0u);
    EXPECT_EQ(timer.TicksPassed(), 0u);
    EXPECT_EQ(timer.SecondsPerTick(), 0.5);
    const int heard = listener.Count();
    EXPECT_GE(heard, 2);
    EXPECT_GE(this->Ticks(1), 1u);
    EXPECT_EQ(listener.Count(), heard);
    EXPECT_FALSE(listener.HasSources());
}

REGISTER_TYPED_TEST_SUITE_P(TimerContract, TicksReachARegisteredQueueAsNumberedEvents, CountsAndTakesTicksAtItsPeriod,
                            RunsBetweenStartAndStopAndIsValidUntilDestroyed,
                            StartingTwiceNeedsOneStopAndTheCountCarriesOn, AClosedTimerStartsAgainOnlyAfterCreate,
                            CreatingARunningTimerAgainStartsAfresh);

#endif // VORPA_TESTS_TIMERCONTRACT_HPP
