#include "StdThreads.hpp"

#include <chrono>
#include <future>

namespace vorpatest {

bool StdThread::Create(VORPA_THREAD_PROCESS body, void* body_data)
{
    Destroy();
    process = body;
    data = body_data;
    result = nullptr;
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

void StdThread::Start()
{
    std::promise<void> started;
    std::future<void> runs = started.get_future();
    native = std::thread([this, &started] {
        running = true;
        started.set_value();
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
    return condition.wait_for(lock, std::chrono::duration<double>(wait_time)) == std::cv_status::timeout ? 1 : 0;
}

void StdConditionVar::WaitForConditionLocked()
{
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
