/*
 * Runs a thread body on a std::thread once per Create, and implements waits on one std::mutex and
 * std::condition_variable. Start blocks until the new thread has set running; Join asks the body
 * to stop, then FinishThread joins and hands back its result.
 */
#include "StdThreads.hpp"

#include "Vorpa/Logging.hpp"

#include <chrono>
#include <future>

namespace vorpatest {

bool StdThread::Create(VORPA_THREAD_PROCESS body, void* body_data)
{
    // Joins any earlier run first, because assigning a new std::thread to a joinable one
    // terminates the program.
    Destroy();
    process = body;
    data = body_data;
    result = nullptr;
    started = false;
    stop = false;
    running = false;
    complete = false;
    valid = true;
    return true;
}

void StdThread::Destroy()
{
    if (native.joinable()) {
        native.join();
    }
    valid = false;
}

// A run per Create, as a native thread has one.
void StdThread::Start()
{
    if (running) {
        VorpaWarn() << "StdThread::Start() : Already running!" << std::endl;
        return;
    }
    if (started) {
        VorpaWarn() << "StdThread::Start() : Already ran; Create starts a new run." << std::endl;
        return;
    }
    started = true;
    std::promise<void> begun;
    std::future<void> runs = begun.get_future();
    // Start waits on runs below, so begun outlives its use in the new thread.
    native = std::thread([this, &begun] {
        running = true;
        begun.set_value();
        result = process(this, data);
        running = false;
        complete = true;
    });
    runs.wait();
}

void* StdThread::Join()
{
    SignalToStop();
    return FinishThread();
}

void* StdThread::FinishThread()
{
    if (!valid) {
        return THREAD_NOT_VALID;
    }
    if (native.joinable()) {
        native.join();
    }
    return result;
}

void StdConditionVar::WaitForCondition()
{
    std::unique_lock<std::mutex> lock(shared);
    condition.wait(lock);
}

int StdConditionVar::WaitForConditionUntil(double wait_time)
{
    std::unique_lock<std::mutex> lock(shared);
    // Gives 1 on time-out and 0 on any wake-up, a spurious one included.
    return condition.wait_for(lock, std::chrono::duration<double>(wait_time)) == std::cv_status::timeout ? 1 : 0;
}

void StdConditionVar::WaitForConditionLocked()
{
    // adopt_lock takes over the lock the caller holds, and release keeps the unique_lock from
    // unlocking it, so the caller still holds the mutex on return.
    std::unique_lock<std::mutex> lock(shared, std::adopt_lock);
    condition.wait(lock);
    lock.release();
}

int StdConditionVar::WaitForConditionUntilLocked(double wait_time)
{
    std::unique_lock<std::mutex> lock(shared, std::adopt_lock);
    const auto status = condition.wait_for(lock, std::chrono::duration<double>(wait_time));
    lock.release();
    return status == std::cv_status::timeout ? 1 : 0;
}

} // namespace vorpatest
