/*
 * Gives each VorpaThread an id from a shared atomic counter and registers it with the process-wide
 * ThreadManager for as long as it lives. Lock and unlock calls go through MutexManager and track
 * the mutex last acquired in our_mutex. ThreadManager::Instance creates the manager once with
 * double-checked locking, opens the trace file and registers DestroyThreadManager with atexit.
 * That exit hook only closes the file, and trace lines written after it are dropped.
 */
#include "Vorpa/Threads.hpp"

#include <cstdlib>

// Starts at 1. The atomic post-increment gives threads built at the same time distinct thread_id
// values.
std::atomic<int> VorpaThread::new_thread_id{1};

VorpaThread::VorpaThread(std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true), thread_id(new_thread_id++)
{
    // Registered under GetVorpaId, not thread_id.
    ThreadManager::Instance()->RegisterThread(this);
}

VorpaThread::~VorpaThread()
{
    ThreadManager::Instance()->UnRegisterThread(this);
}

void VorpaThread::DoLockOnMutex(VorpaMutex* m, const char* func)
{
    VORPA_ASSERT(m);
    MutexManager::DoThreadLockOnMutex(this, m, func);
    // Recorded only after the lock call returns.
    our_mutex = m;
}

bool VorpaThread::DoTryLockOnMutex(VorpaMutex* m, const char* func)
{
    VORPA_ASSERT(m);
    const bool locked = MutexManager::DoThreadTryLockOnMutex(this, m, func);
    if (locked) {
        our_mutex = m;
    }
    return locked;
}

bool VorpaThread::DoLockWaitOnMutex(VorpaMutex* m, const char* func, double timeout)
{
    VORPA_ASSERT(m);
    const bool locked = MutexManager::DoThreadLockWaitOnMutex(this, m, func, timeout);
    if (locked) {
        our_mutex = m;
    }
    return locked;
}

void VorpaThread::DoUnLockOnMutex(VorpaMutex* m, const char* func)
{
    VORPA_ASSERT(m);
    VORPA_ASSERT(m == our_mutex);
    MutexManager::DoThreadUnLockOnMutex(this, m, func);
    // A recursive lock still owned after this unlock keeps our_mutex set.
    if (m->Owner() != this) {
        our_mutex = nullptr;
    }
}

namespace {

std::atomic<ThreadManager*> threadman{nullptr};

std::mutex& InstanceLock()
{
    // Allocated and never freed, so it is not destroyed during static destruction while Instance
    // may still run.
    static auto* lock = new std::mutex();
    return *lock;
}

} // namespace

ThreadManager* ThreadManager::Instance()
{
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished Create.
    if (ThreadManager* manager = threadman.load(std::memory_order_acquire)) {
        return manager;
    }
    std::lock_guard<std::mutex> guard(InstanceLock());
    if (threadman.load() == nullptr) {
        auto* manager = new ThreadManager();
        // Create runs before the manager is published, so it and its atexit registration happen
        // once.
        manager->Create();
        threadman.store(manager, std::memory_order_release);
    }
    return threadman.load();
}

void ThreadManager::Create()
{
    thread_log.open("VorpaThreadLog.txt", std::ios::out | std::ios::trunc);
    VORPA_ASSERT(thread_log.good());
    std::atexit(DestroyThreadManager);
}

void ThreadManager::Destroy()
{
    // Only the trace file is closed. The manager and its thread map stay allocated.
    if (ThreadManager* manager = threadman.load(std::memory_order_acquire)) {
        manager->CloseTraceFile();
    }
}

void ThreadManager::CloseTraceFile()
{
    std::lock_guard<std::mutex> guard(log_lock);
    thread_log.close();
    log_closed = true;
}

void ThreadManager::WriteTraceLine(const std::string& line)
{
    std::lock_guard<std::mutex> guard(log_lock);
    // Lines written after CloseTraceFile are dropped rather than sent to a closed stream.
    if (!log_closed) {
        thread_log << line << std::endl;
    }
}

THREAD_MAP ThreadManager::LiveThreads()
{
    std::lock_guard<std::mutex> guard(map_lock);
    // Returns a copy taken under map_lock, so the caller can walk it without holding the lock.
    return thread_map;
}

void ThreadManager::RegisterThread(VorpaThread* t)
{
    VORPA_ASSERT(t);
    std::lock_guard<std::mutex> guard(map_lock);
    thread_map[static_cast<std::int32_t>(t->GetVorpaId())] = t;
}

void ThreadManager::UnRegisterThread(VorpaThread* t)
{
    std::lock_guard<std::mutex> guard(map_lock);
    thread_map.erase(static_cast<std::int32_t>(t->GetVorpaId()));
}

void DestroyThreadManager()
{
    ThreadManager::Destroy();
}

std::ostream& ThreadLog()
{
    // Creates the manager on first use.
    return ThreadManager::Instance()->TraceStream();
}

VorpaConditionVar::VorpaConditionVar(std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true)
{
}

VorpaConditionVar::~VorpaConditionVar() = default;
