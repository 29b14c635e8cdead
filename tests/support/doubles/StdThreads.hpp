/*
 * Declares standard-library doubles of VorpaThread and VorpaConditionVar. StdThread keeps the
 * body, its data and result, with atomic flags that both the body's thread and the caller's read;
 * StdConditionVar pairs one std::mutex with one std::condition_variable, so every wait, signal and
 * lock goes through that pair.
 */
#ifndef VORPA_TESTS_STDTHREADS_HPP
#define VORPA_TESTS_STDTHREADS_HPP

// A thread and a condition variable on the standard library, for testing the
// core without a platform backend.

#include "Vorpa/Threads.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorpatest {

class StdThread : public VorpaThread {
public:
    explicit StdThread(const std::string& name = "StdThread") : VorpaThread("StdThread", name) {}
    // Joins on destruction, since destroying a joinable std::thread terminates the program.
    ~StdThread() override { StdThread::Destroy(); }

    bool Create(VORPA_THREAD_PROCESS body, void* body_data) override;
    void Destroy() override;
    void Start() override;
    // Only a request that the body reads through ShouldStop; nothing interrupts a body that never
    // asks.
    void SignalToStop() override { stop = true; }
    void* Join() override;
    void* FinishThread() override;
    bool ShouldStop() override { return stop; }
    bool Running() override { return running; }
    bool Complete() override { return complete; }
    bool Valid() override { return valid; }

private:
    VORPA_THREAD_PROCESS process = nullptr;
    void* data = nullptr;
    void* result = nullptr;
    std::thread native;
    std::atomic<bool> valid{false};
    // Set by Start and cleared only by Create, so each Create allows one run.
    bool started = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    std::atomic<bool> complete{false};
};

class StdConditionVar : public VorpaConditionVar {
public:
    explicit StdConditionVar(const std::string& name = "StdConditionVar") : VorpaConditionVar("StdConditionVar", name) {}

    // Always succeeds and only marks the object valid; the mutex and condition variable exist from
    // construction.
    bool Create() override { return valid = true; }
    void Destroy() override { valid = false; }
    bool Valid() override { return valid; }
    void WaitForCondition() override;
    int WaitForConditionUntil(double wait_time) override;
    void SignalCondition() override { condition.notify_one(); }
    void BroadcastCondition() override { condition.notify_all(); }
    void LockSharedMutex() override { shared.lock(); }
    void UnlockSharedMutex() override { shared.unlock(); }
    void WaitForConditionLocked() override;
    int WaitForConditionUntilLocked(double wait_time) override;

private:
    std::atomic<bool> valid{false};
    std::mutex shared;
    std::condition_variable condition;
};

} // namespace vorpatest

#endif // VORPA_TESTS_STDTHREADS_HPP
