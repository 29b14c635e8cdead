#include "Vorpa/Threads.hpp"

#include "DoubleBackend.hpp"
#include "ThreadContract.hpp"
#include "Vorpa/Mutexes.hpp"
#include "Vorpa/Object.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

INSTANTIATE_TYPED_TEST_SUITE_P(Doubles, VorpaThreadContract, vorpatest::DoubleBackend);
INSTANTIATE_TYPED_TEST_SUITE_P(Doubles, VorpaConditionVarContract, vorpatest::DoubleBackend);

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
