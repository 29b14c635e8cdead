// Timers on Allegro 5, without a display.

#include "Allegro5TestSupport.hpp"
#include "EventProbes.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Timer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using vorpatest::LogCapture;
using vorpatest::RecordingListener;

namespace {

constexpr double kSixtieth = 1.0 / 60.0;

void Sleep(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

class Allegro5TimerTest : public ::testing::Test {
protected:
    void SetUp() override { a5test::StartedAllegro(); }

    LogCapture log;
    Allegro5Timer timer{"timer"};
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
    EXPECT_EQ(timer.Source(), static_cast<void*>(timer.Source()));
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

    timer.Start();
    EXPECT_TRUE(timer.Running());
    const VorpaEvent first = queue.WaitForEvent(MAIN_THREAD);
    Sleep(1.0);
    timer.Stop();
    timer.Close();
    const long long ticked = timer.Count();

    EXPECT_EQ(first.type, VORPA_EVENT_TIMER);
    EXPECT_EQ(first.source, &timer);
    EXPECT_EQ(first.timer.vorpa_timer_source, &timer);
    EXPECT_EQ(first.timer.raw_source, timer.Source());
    EXPECT_EQ(first.timer.count, 1);
    EXPECT_GT(first.timestamp, 0.0);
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
