#include "Vorpa/backends/Allegro5/Allegro5Threads.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"

namespace {

void* ProcessAddress(VORPA_THREAD_PROCESS process)
{
    return reinterpret_cast<void*>(process);
}

} // namespace

// ------------------------------------------------------------- the thread

void* A5ThreadWrapperProcess(ALLEGRO_THREAD* allegro_thread, void* argument)
{
    VORPA_ASSERT(allegro_thread);
    VORPA_ASSERT(argument);
    auto* thread = static_cast<Allegro5Thread*>(argument);
    if (thread->discarded) {
        return nullptr;
    }
    const VORPA_THREAD_PROCESS thread_process = thread->Process();
    VORPA_ASSERT(thread_process);

    VorpaInfo() << StringPrintF("A5ThreadWrapperProcess : Starting process %p on %s.", ProcessAddress(thread_process),
                                thread->FullName())
                << std::endl;
    thread->MarkRunning();
    void* const result = thread_process(thread, thread->Data());
    thread->MarkComplete();
    VorpaInfo() << StringPrintF("A5ThreadWrapperProcess : Finished process %p on %s.", ProcessAddress(thread_process),
                                thread->FullName())
                << std::endl;
    thread->finish_channel.Send(reinterpret_cast<std::intptr_t>(result));
    return result;
}

Allegro5Thread::Allegro5Thread(std::string objname)
    : VorpaThread("Allegro5Thread", std::move(objname))
{
}

Allegro5Thread::~Allegro5Thread()
{
    Allegro5Thread::Destroy();
}

// A platform that cannot give a thread or a queue is reported to the caller,
// which cleans up after itself; a missing process is the caller's mistake.
bool Allegro5Thread::Create(VORPA_THREAD_PROCESS process_to_run, void* data_for_process)
{
    VORPA_REQUIRE_OR(process_to_run, false);
    Destroy();
    process = process_to_run;
    data = data_for_process;
    // A new native thread has not run yet: nothing of an earlier run counts.
    running = false;
    complete = false;
    native_started = false;
    discarded = false;
    finish_taken = false;
    finish_result = nullptr;

    a5thread = al_create_thread(A5ThreadWrapperProcess, this);
    const bool finish_open = finish_channel.Open();
    if (a5thread && finish_open) {
        return true;
    }
    VorpaError() << (a5thread ? "Allegro5Thread::Create - failed to create finish_queue."
                              : "Allegro5Thread::Create - failed to create a5thread.")
                 << std::endl;
    Destroy();
    return false;
}

void Allegro5Thread::Destroy()
{
    if (Running()) {
        Join();
    }
    if (a5thread) {
        DiscardIfNeverStarted();
        al_destroy_thread(a5thread);
        a5thread = nullptr;
    }
    finish_channel.Close();
}

// Allegro 5.2 destroys a never-started thread's mutex before its native
// thread has left the wait for the start, which may still lock it. Started
// as a discarded run, the native thread returns at once, and Allegro joins
// it before it destroys anything.
void Allegro5Thread::DiscardIfNeverStarted()
{
    if (native_started) {
        return;
    }
    discarded = true;
    native_started = true;
    al_start_thread(a5thread);
}

void Allegro5Thread::Start()
{
    VORPA_REQUIRE(a5thread);
    if (Running()) {
        VorpaWarn() << "Allegro5Thread::Start() : Already running!" << std::endl;
        return;
    }
    // A native thread runs its process once; a finished one would never
    // report that it runs again.
    if (native_started) {
        VorpaWarn() << "Allegro5Thread::Start() : Already ran; Create starts a new run." << std::endl;
        return;
    }
    VorpaInfo() << "Allegro5Thread::Start() : Starting thread." << std::endl;
    complete = false;
    native_started = true;
    al_start_thread(a5thread);
    WaitUntilRunningOrComplete();
}

// A process may return before this thread looks: complete ends the wait too.
void Allegro5Thread::WaitUntilRunningOrComplete()
{
    std::unique_lock<std::mutex> lock(run_guard);
    run_changed.wait(lock, [this] { return running || complete; });
}

// Both flags at once: read one after the other, a process that ends in
// between would look as if it had never run.
bool Allegro5Thread::RunStarted()
{
    std::lock_guard<std::mutex> lock(run_guard);
    return running || complete;
}

void Allegro5Thread::MarkRunning()
{
    {
        std::lock_guard<std::mutex> lock(run_guard);
        running = true;
    }
    run_changed.notify_all();
}

void Allegro5Thread::MarkComplete()
{
    {
        std::lock_guard<std::mutex> lock(run_guard);
        running = false;
        complete = true;
    }
    run_changed.notify_all();
}

void Allegro5Thread::SetStopMessage(Allegro5MessageChannel* channel, std::intptr_t message)
{
    stop_channel = channel;
    stop_message = message;
}

void Allegro5Thread::SignalToStop()
{
    if (!a5thread || Complete() || !Running()) {
        return;
    }
    al_set_thread_should_stop(a5thread);
    if (stop_channel) {
        stop_channel->Send(stop_message);
    }
}

void* Allegro5Thread::Join()
{
    SignalToStop();
    return FinishThread();
}

// Called by the owner only, so the taken flag needs no lock.
void* Allegro5Thread::FinishThread()
{
    if (!a5thread) {
        return THREAD_NOT_VALID;
    }
    if (finish_taken) {
        return finish_result;
    }
    if (!RunStarted()) {
        VORPA_ASSERT(running);
        return THREAD_NOT_VALID; // never started: no finish event will come
    }
    VorpaInfo() << StringPrintF("Allegro5Thread::FinishThread() : waiting for thread %s to finish.", FullName())
                << std::endl;
    finish_result = reinterpret_cast<void*>(finish_channel.WaitForMessage());
    finish_taken = true;
    return finish_result;
}

bool Allegro5Thread::ShouldStop()
{
    VORPA_REQUIRE_OR(a5thread, false);
    return al_get_thread_should_stop(a5thread);
}

// ---------------------------------------------------- condition variable

Allegro5ConditionVar::Allegro5ConditionVar(std::string objname)
    : VorpaConditionVar("Allegro5ConditionVar", std::move(objname))
{
}

Allegro5ConditionVar::~Allegro5ConditionVar()
{
    Allegro5ConditionVar::Destroy();
}

bool Allegro5ConditionVar::Create()
{
    Destroy();
    mutex = al_create_mutex();
    cond = al_create_cond();
    if (Valid()) {
        return true;
    }
    if (!mutex) {
        VorpaError() << "Failed to create allegro 5 mutex." << std::endl;
    }
    if (!cond) {
        VorpaError() << "Failed to create allegro 5 condition variable." << std::endl;
    }
    Destroy();
    return false;
}

void Allegro5ConditionVar::Destroy()
{
    if (mutex) {
        al_destroy_mutex(mutex);
        mutex = nullptr;
    }
    if (cond) {
        al_destroy_cond(cond);
        cond = nullptr;
    }
}

void Allegro5ConditionVar::WaitForCondition()
{
    VORPA_ASSERT(Valid());
    al_lock_mutex(mutex);
    WaitForConditionLocked();
    al_unlock_mutex(mutex);
}

int Allegro5ConditionVar::WaitForConditionUntil(double wait_time)
{
    VORPA_ASSERT(Valid());
    // The time runs from the call, not from getting the mutex.
    ALLEGRO_TIMEOUT timeout;
    al_init_timeout(&timeout, wait_time);
    al_lock_mutex(mutex);
    const int result = al_wait_cond_until(cond, mutex, &timeout);
    al_unlock_mutex(mutex);
    return result;
}

void Allegro5ConditionVar::WaitForConditionLocked()
{
    VORPA_ASSERT(Valid());
    al_wait_cond(cond, mutex);
}

int Allegro5ConditionVar::WaitForConditionUntilLocked(double wait_time)
{
    VORPA_ASSERT(Valid());
    ALLEGRO_TIMEOUT timeout;
    al_init_timeout(&timeout, wait_time);
    return al_wait_cond_until(cond, mutex, &timeout);
}

void Allegro5ConditionVar::SignalCondition()
{
    VORPA_ASSERT(cond);
    al_signal_cond(cond);
}

void Allegro5ConditionVar::BroadcastCondition()
{
    VORPA_ASSERT(cond);
    al_broadcast_cond(cond);
}

void Allegro5ConditionVar::LockSharedMutex()
{
    VORPA_ASSERT(mutex);
    al_lock_mutex(mutex);
}

void Allegro5ConditionVar::UnlockSharedMutex()
{
    VORPA_ASSERT(mutex);
    al_unlock_mutex(mutex);
}
