// Native threads, queues, timers and displays the platform refuses: each is logged and
// reported to the caller, which releases what it made. Compiled with
// NativeFaults.cpp, without a display.

#include "Allegro5TestSupport.hpp"
#include "NativeFaults.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/backends/Allegro5/Allegro5EventHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5InputHandler.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Timer.hpp"
#include "Vorpa/backends/Allegro5/Allegro5WindowManager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using a5faults::FailNative;
using a5faults::LiveEventQueues;
using a5faults::Native;
using vorpatest::LogCapture;

namespace {

void* ReturnData(VorpaThread*, void* data)
{
    return data;
}

// One refused creation: which kind, after how many of that kind succeed, and
// the error line it must leave.
struct Refusal {
    Native what;
    int succeeding;
    const char* line;
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.line;
}

bool Logged(const LogCapture& log, const char* line)
{
    return log.Text().find(std::string(line) + "\n") != std::string::npos;
}

class NativeFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys = a5test::StartedAllegro();
        queues_before = LiveEventQueues();
    }

    // Every queue made since SetUp was destroyed again.
    void ExpectQueuesReleased() { EXPECT_EQ(LiveEventQueues(), queues_before); }

    Allegro5System* sys = nullptr;
    int queues_before = 0;
    LogCapture log;
};

// ---------------------------------------------------- a message channel

// The channel says nothing itself: each owner logs what it could not make.
TEST_F(NativeFailureTest, AChannelWhoseQueueIsRefusedStaysClosed)
{
    Allegro5MessageChannel channel;
    log.Clear();
    {
        FailNative refuse(Native::EventQueue);
        EXPECT_FALSE(channel.Open());
    }
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_EQ(channel.Queue(), nullptr);
    EXPECT_EQ(log.Text(), "");
    ExpectQueuesReleased();

    ASSERT_TRUE(channel.Open());
    ASSERT_TRUE(channel.Open()); // the first queue is released
    channel.Send(2);
    EXPECT_EQ(channel.WaitForMessage(), 2);
    channel.Close();
    ExpectQueuesReleased();
}

// ------------------------------------------------------------- the thread

class ThreadRefusedTest : public NativeFailureTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ThreadRefusedTest, CreateReportsItAndLeavesNothing)
{
    Allegro5Thread thread("refused");
    {
        FailNative refuse(GetParam().what, GetParam().succeeding);
        EXPECT_FALSE(thread.Create(ReturnData, nullptr));
        EXPECT_EQ(refuse.Failed(), 1);
    }
    EXPECT_FALSE(thread.Valid());
    EXPECT_TRUE(Logged(log, GetParam().line)) << log.Text();
    ExpectQueuesReleased();

    // The same object makes a thread once the platform gives one.
    static int data = 7;
    ASSERT_TRUE(thread.Create(ReturnData, &data));
    thread.Start();
    EXPECT_EQ(thread.FinishThread(), &data);
}

INSTANTIATE_TEST_SUITE_P(Allegro5, ThreadRefusedTest,
                         ::testing::Values(Refusal{Native::Thread, 0, "Allegro5Thread::Create - failed to create a5thread."},
                                           Refusal{Native::EventQueue, 0,
                                                   "Allegro5Thread::Create - failed to create finish_queue."}));

TEST_F(NativeFailureTest, TheThreadFactoryGivesNothingForARefusedThread)
{
    {
        FailNative refuse(Native::Thread);
        EXPECT_EQ(sys->CreateThread("refused", ReturnData, nullptr), nullptr);
    }
    EXPECT_TRUE(Logged(log, "Allegro5Thread::Create - failed to create a5thread.")) << log.Text();
    ExpectQueuesReleased();
}

// -------------------------------------------------------------- the timer

class TimerRefusedTest : public NativeFailureTest, public ::testing::WithParamInterface<Refusal> {};

// The timer makes its reply queue before its worker queue, then the worker.
TEST_P(TimerRefusedTest, CreateReportsItAndLeavesNothing)
{
    Allegro5Timer timer("refused");
    {
        FailNative refuse(GetParam().what, GetParam().succeeding);
        EXPECT_FALSE(timer.Create(1.0 / 60.0));
    }
    EXPECT_FALSE(timer.Valid());
    EXPECT_EQ(timer.Count(), -1);
    EXPECT_TRUE(Logged(log, GetParam().line)) << log.Text();
    ExpectQueuesReleased();

    ASSERT_TRUE(timer.Create(1.0 / 60.0));
    timer.Start();
    EXPECT_TRUE(timer.WaitForTick(MAIN_THREAD));
}

INSTANTIATE_TEST_SUITE_P(
    Allegro5, TimerRefusedTest,
    ::testing::Values(
        Refusal{Native::Timer, 0,
                "Allegro5Timer::Create - Could not create an Allegro 5 Timer - Couldn't create an ALLEGRO_TIMER."},
        Refusal{Native::EventQueue, 0,
                "Allegro5Timer::Create - Could not create an Allegro 5 Timer - Couldn't create timer_queue."},
        Refusal{Native::EventQueue, 1,
                "Allegro5Timer::Create - Could not create an Allegro 5 Timer - Couldn't create process_queue."},
        Refusal{Native::Thread, 0, "Allegro5Timer::Create - ethread is not valid."}));

// --------------------------------------------------------- an event queue

TEST_F(NativeFailureTest, AQueueWhoseThreadIsRefusedIsNotMade)
{
    {
        FailNative refuse(Native::Thread);
        EXPECT_EQ(sys->CreateEventHandler("refused", false), nullptr);
    }
    EXPECT_TRUE(Logged(log, "Allegro5EventHandler::Create : Failed to create Allegro5EventThreadProcess thread."))
        << log.Text();
    ExpectQueuesReleased();
}

// ----------------------------------------------------- the window manager

class ManagerRefusedTest : public NativeFailureTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ManagerRefusedTest, TheManagerIsNotValidAndHoldsNothing)
{
    {
        FailNative refuse(GetParam().what, GetParam().succeeding);
        Allegro5WindowManager manager(sys, "A5WindowManager");
        EXPECT_FALSE(manager.Valid());
        EXPECT_EQ(GetAllegro5WindowManager(), nullptr);
        ExpectQueuesReleased();
    }
    EXPECT_TRUE(Logged(log, GetParam().line)) << log.Text();

    Allegro5WindowManager manager(sys, "A5WindowManager");
    EXPECT_TRUE(manager.Valid());
}

INSTANTIATE_TEST_SUITE_P(
    Allegro5, ManagerRefusedTest,
    ::testing::Values(
        Refusal{Native::Thread, 0,
                "Allegro5WindowManager::Allegro5WindowManager - failed to create the window manager thread."},
        Refusal{Native::EventQueue, 0, "Allegro5WindowManager::Create - Failed to create allegro event queue."},
        Refusal{Native::EventQueue, 1, "Allegro5WindowManager::Create - Failed to create allegro event queue."}));

// A refused display, or a size no display can have, gives no window; the
// manager goes on and files none.
class DisplayRefusedTest : public NativeFailureTest, public ::testing::WithParamInterface<int> {};

TEST_P(DisplayRefusedTest, TheManagerGivesNoWindow)
{
    Allegro5WindowManager manager(sys, "A5WindowManager");
    ASSERT_TRUE(manager.Valid());
    const int size = GetParam();
    {
        FailNative refuse(Native::Display);
        EXPECT_EQ(manager.CreateWindow("refused", size, size, 0), nullptr);
    }
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_EQ(manager.GetActiveWindow(), nullptr);
    const std::string line = "Allegro5WindowManager::CreateWindow - no display for the window 'refused' of " +
                             std::to_string(size) + " x " + std::to_string(size) + ".";
    EXPECT_TRUE(Logged(log, line.c_str())) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Allegro5, DisplayRefusedTest, ::testing::Values(320, 0));

// ------------------------------------------------------ the input handler

// The four device queues each make a thread and two queues (their own and
// their thread's finish queue) before the handler makes its input thread
// and then the input thread's queue.
class InputThreadRefusedTest : public NativeFailureTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(InputThreadRefusedTest, TheHandlerGoesOnWithoutIt)
{
    {
        FailNative refuse(GetParam().what, GetParam().succeeding);
        Allegro5InputHandler handler("refused");
        EXPECT_EQ(refuse.Failed(), 1);
    }
    EXPECT_TRUE(Logged(log, GetParam().line)) << log.Text();
    ExpectQueuesReleased();
}

INSTANTIATE_TEST_SUITE_P(
    Allegro5, InputThreadRefusedTest,
    ::testing::Values(
        Refusal{Native::Thread, 4, "Allegro5InputHandler::Allegro5InputHandler : Failed to create input thread."},
        Refusal{Native::EventQueue, 9, "Allegro5InputHandler::Allegro5InputHandler : Failed to create input_queue."}));

} // namespace
