#include "Vorpa/Threads.hpp"

#include "StdThreads.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/ObjectRegistry.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

using vorpatest::LogCapture;
using vorpatest::StdConditionVar;
using vorpatest::StdThread;

TEST(VorpaThread, IdsCountUpAcrossDestroyedThreads)
{
    LogCapture quiet; // threads log their creation and destruction
    auto first = std::make_unique<StdThread>();
    const int id = first->ID();
    EXPECT_GE(id, 1);
    auto second = std::make_unique<StdThread>();
    EXPECT_EQ(second->ID(), id + 1);
    first.reset();
    StdThread third;
    EXPECT_EQ(third.ID(), id + 2);
}

TEST(VorpaThread, LogsItsCreationAndIsCounted)
{
    LogCapture log;
    auto thread = std::make_unique<StdThread>("counted");
    const auto id = static_cast<std::int32_t>(thread->GetVorpaId());
    EXPECT_NE(log.Text().find("VORPA_CREATE   : Creating StdThread object 'counted'"), std::string::npos);
    EXPECT_EQ(ThreadManager::Instance()->LiveThreads().at(id), thread.get());
    thread.reset();
    EXPECT_EQ(ThreadManager::Instance()->LiveThreads().count(id), 0u);
    EXPECT_NE(log.Text().find("VORPA_DESTROY  : Destroying vorpa object StdThread counted"), std::string::npos);
}

TEST(VorpaThread, RunsItsBodyAndGivesItsResult)
{
    LogCapture quiet;
    StdThread thread;
    EXPECT_EQ(thread.FinishThread(), THREAD_NOT_VALID);

    static int answer = 42;
    ASSERT_TRUE(thread.Create(
        [](VorpaThread* self, void* data) -> void* {
            while (!self->ShouldStop()) {
                std::this_thread::yield();
            }
            return data;
        },
        &answer));
    thread.Start();
    EXPECT_TRUE(thread.Running());
    EXPECT_EQ(thread.Join(), &answer);
    EXPECT_TRUE(thread.Complete());
    EXPECT_FALSE(thread.Running());
}

TEST(VorpaConditionVar, TimedWaitRunsOutWithoutASignal)
{
    LogCapture quiet;
    StdConditionVar condition;
    ASSERT_TRUE(condition.Create());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(condition.WaitForConditionUntil(0.2), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

TEST(VorpaConditionVar, WaitEnteredLockedCannotMissTheSignal)
{
    LogCapture quiet;
    StdConditionVar condition;
    ASSERT_TRUE(condition.Create());
    bool arrived = false; // guarded by the shared mutex

    condition.LockSharedMutex();
    std::thread signaller([&] {
        condition.LockSharedMutex(); // only once the waiter waits
        arrived = true;
        condition.UnlockSharedMutex();
        condition.SignalCondition();
    });
    int result = 0;
    while (!arrived && result == 0) {
        result = condition.WaitForConditionUntilLocked(10.0);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(arrived);
    condition.UnlockSharedMutex();
    signaller.join();
}

TEST(ThreadManager, SurvivesExitWhileThreadsStillLockAndLog)
{
    // The child exits while a thread keeps making objects, logging and using
    // a traced mutex through the exit handlers; it must exit cleanly.
    EXPECT_EXIT(
        {
            auto* traced = new CXX11Mutex("exit traced", true);
            traced->Create(false, false);
            // The first trace lines name a caller that nothing else uses.
            MutexManager::DoLockOnMutex(traced, "before exit");
            MutexManager::DoUnLockOnMutex(traced, "before exit");
            std::atomic<bool> started{false};
            std::thread([traced, &started] {
                for (;;) {
                    VorpaObject object("ExitTest", "churn", true);
                    LockMutex(traced);
                    UnLockMutex(traced);
                    started = true;
                }
            }).detach();
            while (!started) {
                std::this_thread::yield();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
#ifdef VORPA_DEBUG_MUTEX_LOCKS
    // The file was not truncated again after it was closed at exit.
    std::ifstream file("VorpaThreadLog.txt");
    std::string first_line;
    std::getline(file, first_line);
    EXPECT_NE(first_line.find("in function before exit"), std::string::npos) << first_line;
#endif
}
