#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5THREADS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5THREADS_HPP

// Every thread of the backend is an Allegro5Thread: the entry function wraps
// the process, keeps the running and complete flags and, when the process
// returns, sends a finish message (type VORPA_EVENT_USER_START, the result in
// user.data1) on the thread's own channel. The owner takes that message with
// FinishThread, exactly once per run.

#include "Vorpa/Threads.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"

#include <allegro5/allegro.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class Allegro5Thread : public VorpaThread {
public:
    explicit Allegro5Thread(std::string objname);
    ~Allegro5Thread() override;

    // False, with one error line and nothing left made, when the platform
    // gives no native thread or finish queue.
    bool Create(VORPA_THREAD_PROCESS process_to_run, void* data_for_process) override;
    void Destroy() override;
    void Start() override;
    void SignalToStop() override;
    void* Join() override;
    void* FinishThread() override;
    bool ShouldStop() override;
    bool Running() override { return running; }
    bool Complete() override { return complete; }
    bool Valid() override { return a5thread != nullptr; }

    // A process that waits on a queue of its own ends on a message, not on
    // the stop flag it cannot see while it waits. Its owner names that
    // message here, and SignalToStop (so Join and Destroy too) sends it
    // after setting the flag: deleting the thread then cannot hang.
    void SetStopMessage(Allegro5MessageChannel* channel, std::intptr_t message);

private:
    friend void* A5ThreadWrapperProcess(ALLEGRO_THREAD* allegro_thread, void* argument);

    VORPA_THREAD_PROCESS Process() const { return process; }
    void* Data() const { return data; }
    // Both under run_guard, so Start cannot miss either.
    void MarkRunning();
    void MarkComplete();
    void WaitUntilRunningOrComplete();
    bool RunStarted();
    void DiscardIfNeverStarted();

    ALLEGRO_THREAD* a5thread = nullptr;
    void* data = nullptr;
    VORPA_THREAD_PROCESS process = nullptr;
    std::atomic<bool> running{false};
    std::atomic<bool> complete{false};
    Allegro5MessageChannel finish_channel;

    // The native thread was started: it runs its process once.
    bool native_started = false;
    // Written before the native thread starts, read by it after.
    bool discarded = false;

    // The run's finish event, once taken: a second FinishThread of the same
    // run gives the same result instead of waiting for an event that will
    // never come.
    bool finish_taken = false;
    void* finish_result = nullptr;

    Allegro5MessageChannel* stop_channel = nullptr;
    std::intptr_t stop_message = 0;

    std::mutex run_guard;
    std::condition_variable run_changed;
};

void* A5ThreadWrapperProcess(ALLEGRO_THREAD* allegro_thread, void* argument);

// A condition variable on an Allegro 5 mutex and condition. Signals and
// broadcasts do not take the mutex; the waiting discipline is the caller's
// (see VorpaConditionVar).
class Allegro5ConditionVar : public VorpaConditionVar {
public:
    explicit Allegro5ConditionVar(std::string objname);
    ~Allegro5ConditionVar() override;

    bool Create() override;
    void Destroy() override;
    bool Valid() override { return mutex != nullptr && cond != nullptr; }
    void WaitForCondition() override;
    int WaitForConditionUntil(double wait_time) override;
    void SignalCondition() override;
    void BroadcastCondition() override;
    void LockSharedMutex() override;
    void UnlockSharedMutex() override;
    void WaitForConditionLocked() override;
    int WaitForConditionUntilLocked(double wait_time) override;

private:
    ALLEGRO_MUTEX* mutex = nullptr;
    ALLEGRO_COND* cond = nullptr;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5THREADS_HPP
