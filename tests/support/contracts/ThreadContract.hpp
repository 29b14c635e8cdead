#ifndef VORPA_TESTS_THREADCONTRACT_HPP
#define VORPA_TESTS_THREADCONTRACT_HPP

// What every VorpaThread and VorpaConditionVar must do, whichever backend
// makes them. A backend instantiates both suites in one source of its test
// program with a struct that makes its objects through their constructors,
// not yet created:
//
//   struct Backend {
//       static std::unique_ptr<VorpaThread> MakeThread(const std::string& name);
//       static std::unique_ptr<VorpaConditionVar> MakeConditionVar(const std::string& name);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Backend, VorpaThreadContract, Backend);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Backend, VorpaConditionVarContract, Backend);

#include "TimeScale.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/ObjectRegistry.hpp"
#include "Vorpa/Threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

template <typename Backend>
class VorpaThreadContract : public testing::Test {
protected:
    vorpatest::LogCapture log; // threads log their creation and destruction
};

TYPED_TEST_SUITE_P(VorpaThreadContract);

TYPED_TEST_P(VorpaThreadContract, IdsCountUpAcrossDestroyedThreads)
{
    auto first = TypeParam::MakeThread("first");
    const int id = first->ID();
    EXPECT_GE(id, 1);
    auto second = TypeParam::MakeThread("second");
    EXPECT_EQ(second->ID(), id + 1);
    first.reset();
    const auto third = TypeParam::MakeThread("third");
    EXPECT_EQ(third->ID(), id + 2);
}

TYPED_TEST_P(VorpaThreadContract, LogsItsCreationAndIsCounted)
{
    auto thread = TypeParam::MakeThread("counted");
    const std::string class_name = thread->ClassName();
    const auto id = static_cast<std::int32_t>(thread->GetVorpaId());
    EXPECT_NE(this->log.Text().find("VORPA_CREATE   : Creating " + class_name + " object 'counted'"),
              std::string::npos);
    EXPECT_EQ(ThreadManager::Instance()->LiveThreads().at(id), thread.get());
    thread.reset();
    EXPECT_EQ(ThreadManager::Instance()->LiveThreads().count(id), 0u);
    EXPECT_NE(this->log.Text().find("VORPA_DESTROY  : Destroying vorpa object " + class_name + " counted"),
              std::string::npos);
}

TYPED_TEST_P(VorpaThreadContract, RunsItsBodyAndGivesItsResult)
{
    const auto thread = TypeParam::MakeThread("runner");
    EXPECT_EQ(thread->FinishThread(), THREAD_NOT_VALID);

    static int answer = 42;
    ASSERT_TRUE(thread->Create(
        [](VorpaThread* self, void* data) -> void* {
            while (!self->ShouldStop()) {
                std::this_thread::yield();
            }
            return data;
        },
        &answer));
    thread->Start();
    EXPECT_TRUE(thread->Running());
    EXPECT_EQ(thread->Join(), &answer);
    EXPECT_TRUE(thread->Complete());
    EXPECT_FALSE(thread->Running());
}

namespace vorpatest {

// Bodies that count their runs in an std::atomic<int> and give it as their
// result; the first one then waits to be asked to stop.
inline void* CountRunUntilAskedToStop(VorpaThread* self, void* runs)
{
    ++*static_cast<std::atomic<int>*>(runs);
    while (!self->ShouldStop()) {
        std::this_thread::yield();
    }
    return runs;
}

inline void* CountRun(VorpaThread*, void* runs)
{
    ++*static_cast<std::atomic<int>*>(runs);
    return runs;
}

} // namespace vorpatest

// A thread runs its body once a Create: a Start that comes while that run
// goes on, or after it has finished, starts nothing and says so. A hang
// shows as the test's time-out.
TYPED_TEST_P(VorpaThreadContract, AStartWhileRunningOnlyWarns)
{
    const auto thread = TypeParam::MakeThread("twice");
    std::atomic<int> runs{0};
    ASSERT_TRUE(thread->Create(vorpatest::CountRunUntilAskedToStop, &runs));
    thread->Start();
    this->log.Clear();
    thread->Start();
    EXPECT_NE(this->log.Text().find("VORPA WARN     : "), std::string::npos) << this->log.Text();
    EXPECT_TRUE(thread->Running());
    EXPECT_FALSE(thread->Complete());
    EXPECT_EQ(thread->Join(), &runs);
    EXPECT_EQ(runs.load(), 1);
}

TYPED_TEST_P(VorpaThreadContract, AFinishedRunStartsAgainOnlyAfterCreate)
{
    const auto thread = TypeParam::MakeThread("again");
    std::atomic<int> runs{0};
    ASSERT_TRUE(thread->Create(vorpatest::CountRun, &runs));
    thread->Start();
    EXPECT_EQ(thread->FinishThread(), &runs);
    this->log.Clear();
    thread->Start();
    EXPECT_NE(this->log.Text().find("VORPA WARN     : "), std::string::npos) << this->log.Text();
    EXPECT_TRUE(thread->Complete());
    EXPECT_FALSE(thread->Running());
    EXPECT_EQ(runs.load(), 1);

    ASSERT_TRUE(thread->Create(vorpatest::CountRun, &runs));
    thread->Start();
    EXPECT_EQ(thread->FinishThread(), &runs);
    EXPECT_EQ(runs.load(), 2);
}

REGISTER_TYPED_TEST_SUITE_P(VorpaThreadContract, IdsCountUpAcrossDestroyedThreads, LogsItsCreationAndIsCounted,
                            RunsItsBodyAndGivesItsResult, AStartWhileRunningOnlyWarns,
                            AFinishedRunStartsAgainOnlyAfterCreate);

template <typename Backend>
class VorpaConditionVarContract : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(condition->Create()); }

    vorpatest::LogCapture quiet; // condition variables log their creation
    const std::unique_ptr<VorpaConditionVar> condition = Backend::MakeConditionVar("condition");
};

TYPED_TEST_SUITE_P(VorpaConditionVarContract);

TYPED_TEST_P(VorpaConditionVarContract, TimedWaitRunsOutWithoutASignal)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(this->condition->WaitForConditionUntil(0.2), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
}

// A signal wakes only a thread that already waits: the signaller repeats it
// until the waiter is back.
TYPED_TEST_P(VorpaConditionVarContract, TimedWaitWokenBySignalGivesZero)
{
    VorpaConditionVar& cv = *this->condition;
    std::atomic<bool> back{false};
    std::thread signaller([&] {
        while (!back) {
            cv.SignalCondition();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int result = cv.WaitForConditionUntil(10.0);
    back = true;
    signaller.join();
    EXPECT_EQ(result, 0);
}

TYPED_TEST_P(VorpaConditionVarContract, WaitEnteredLockedCannotMissTheSignal)
{
    VorpaConditionVar& cv = *this->condition;
    bool arrived = false; // guarded by the shared mutex

    cv.LockSharedMutex();
    std::thread signaller([&] {
        cv.LockSharedMutex(); // only once the waiter waits
        arrived = true;
        cv.UnlockSharedMutex();
        cv.SignalCondition();
    });
    int result = 0;
    while (!arrived && result == 0) {
        result = cv.WaitForConditionUntilLocked(10.0);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(arrived);
    cv.UnlockSharedMutex();
    signaller.join();
}

// A plain wait holds the shared mutex only while it waits: once it is back,
// another thread can lock it. Should the wait keep it, the waiter, its
// owner, lets it go after a while, so that the test ends either way.
TYPED_TEST_P(VorpaConditionVarContract, PlainWaitsGiveTheMutexBack)
{
    VorpaConditionVar& cv = *this->condition;
    const struct {
        const char* name;
        std::function<void()> wait;
    } waits[] = {
        {"WaitForCondition", [&] { cv.WaitForCondition(); }},
        {"WaitForConditionUntil", [&] { EXPECT_EQ(cv.WaitForConditionUntil(10.0), 0); }},
    };
    for (const auto& plain : waits) {
        SCOPED_TRACE(plain.name);
        std::atomic<bool> back{false};
        std::thread signaller([&] {
            while (!back) {
                cv.SignalCondition();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        plain.wait();
        back = true;
        signaller.join();

        std::atomic<bool> locked{false};
        std::thread other([&] {
            cv.LockSharedMutex();
            locked = true;
            cv.UnlockSharedMutex();
        });
        const auto patience = std::chrono::steady_clock::now() + vorpatest::Scaled(std::chrono::seconds(5));
        while (!locked && std::chrono::steady_clock::now() < patience) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const bool free = locked;
        if (!free) {
            cv.UnlockSharedMutex();
        }
        other.join();
        EXPECT_TRUE(free) << "the wait came back still holding the shared mutex";
    }
}

REGISTER_TYPED_TEST_SUITE_P(VorpaConditionVarContract, TimedWaitRunsOutWithoutASignal,
                            TimedWaitWokenBySignalGivesZero, WaitEnteredLockedCannotMissTheSignal,
                            PlainWaitsGiveTheMutexBack);

#endif // VORPA_TESTS_THREADCONTRACT_HPP
