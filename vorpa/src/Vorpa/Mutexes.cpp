/*
 * Wraps standard-library mutexes in registered VorpaMutex objects that record their state, owner
 * thread and lock count, and can write trace lines. Each lock path logs MTX_WAITLOCK, takes the
 * native lock through a Private hook, then logs MTX_ISLOCKED or MTX_FAILLOCK. Unlocking logs
 * MTX_UNLOCKED while the lock is still held, then releases it. CXX11Mutex picks one of four std
 * mutex kinds in Create and branches on its type tag for each operation. MutexManager passes lock
 * calls from a thread or MAIN_THREAD to the mutex, and keeps a map of live mutexes by id under its
 * own std::mutex.
 */
#include "Vorpa/Mutexes.hpp"

#include "Vorpa/Threads.hpp"

#include <chrono>
#include <cmath>
#include <limits>

const char* VorpaMutexStateStr(VORPA_MUTEX_STATE state)
{
    static const char* const names[NUM_MUTEX_STATES] = {"MTX_UNLOCKED", "MTX_WAITLOCK", "MTX_FAILLOCK", "MTX_ISLOCKED"};
    // A state outside the table gives the string "NUM_MUTEX_STATES".
    return state < NUM_MUTEX_STATES ? names[state] : "NUM_MUTEX_STATES";
}

VorpaMutex::VorpaMutex(std::string objclass, std::string objname, bool use_log)
    : VorpaObject(std::move(objclass), std::move(objname), use_log), owner(NOT_A_THREAD), log(use_log)
{
    // By this point the VorpaObject base constructor has registered the object, so GetVorpaId
    // already holds its id.
    MutexManager::Instance()->RegisterMutex(this);
}

VorpaMutex::~VorpaMutex()
{
    MutexManager::Instance()->UnRegisterMutex(this);
}

void VorpaMutex::AssertNoSelfDeadlock(VorpaThread* callthread, VORPA_MUTEX_STATE seen_state,
                                      VorpaThread* seen_owner) const
{
    // Checked only when a known thread finds the mutex locked by itself; that case is allowed only
    // for a recursive mutex.
    if (callthread != NOT_A_THREAD && seen_state == MTX_ISLOCKED && seen_owner == callthread) {
        VORPA_ASSERT(Recursive());
    }
}

void VorpaMutex::DoLock(VorpaThread* callthread, const char* callfunc)
{
    // State and owner are read before logging MTX_WAITLOCK, which overwrites state; otherwise the
    // check would always see MTX_WAITLOCK.
    const VORPA_MUTEX_STATE seen_state = state;
    VorpaThread* const seen_owner = owner;
    LogThreadState(callthread, callfunc, MTX_WAITLOCK);
    AssertNoSelfDeadlock(callthread, seen_state, seen_owner);
    PrivateLock();
    LogThreadState(callthread, callfunc, MTX_ISLOCKED);
}

bool VorpaMutex::DoLockWaitFor(VorpaThread* callthread, const char* callfunc, double timeout)
{
    AssertNoSelfDeadlock(callthread, state, owner);
    LogThreadState(callthread, callfunc, MTX_WAITLOCK);
    const bool locked = PrivateLockWaitFor(timeout);
    LogThreadState(callthread, callfunc, locked ? MTX_ISLOCKED : MTX_FAILLOCK);
    return locked;
}

bool VorpaMutex::DoTryLock(VorpaThread* callthread, const char* callfunc)
{
    AssertNoSelfDeadlock(callthread, state, owner);
    LogThreadState(callthread, callfunc, MTX_WAITLOCK);
    const bool locked = PrivateTryLock();
    LogThreadState(callthread, callfunc, locked ? MTX_ISLOCKED : MTX_FAILLOCK);
    return locked;
}

void VorpaMutex::DoUnLock(VorpaThread* callthread, const char* callfunc)
{
    VORPA_ASSERT(callthread == owner);
    // The bookkeeping runs before the native unlock, while this thread still holds the mutex.
    LogThreadState(callthread, callfunc, MTX_UNLOCKED);
    PrivateUnlock();
}

void VorpaMutex::LogThreadState(VorpaThread* t, const char* func, VORPA_MUTEX_STATE tstate)
{
    // Callers that pass NOT_A_THREAD, such as the object registry, update only the state: the
    // owner stays NOT_A_THREAD and lock_count is untouched.
    if (t == NOT_A_THREAD) {
        state = tstate;
        if (tstate == MTX_ISLOCKED) {
            owner = NOT_A_THREAD;
        }
    } else {
        // A null thread pointer skips the per-thread state but still gets the owner and count
        // bookkeeping.
        if (t != nullptr) {
            t->SetState(tstate);
            t->SetCaller(tstate == MTX_UNLOCKED ? "Unknown function" : func);
        }
        state = tstate;
        // For example, a recursive mutex locked twice by thread T has a count of 2. The first
        // unlock leaves 1 with T still the owner, and the second leaves 0 and clears the owner.
        if (tstate == MTX_ISLOCKED) {
            owner = t;
            ++lock_count;
        } else if (tstate == MTX_UNLOCKED) {
            --lock_count;
            VORPA_ASSERT(lock_count >= 0);
            if (!Recursive()) {
                VORPA_ASSERT(lock_count == 0);
            }
            if (lock_count == 0) {
                owner = NOT_A_THREAD;
            }
        }
    }
#ifdef VORPA_DEBUG_MUTEX_LOCKS
    // Trace lines come only in VORPA_DEBUG_MUTEX_LOCKS builds and only for mutexes made with
    // logging on.
    if (log) {
        WriteTraceLine(t, func, tstate);
    }
#endif
}

void VorpaMutex::WriteTraceLine(VorpaThread* t, const char* func, VORPA_MUTEX_STATE tstate) const
{
    // A null thread is labelled "Main Thread" with ID 0, and NOT_A_THREAD gets ID -1.
    std::string thread_name = "Main Thread";
    int thread_id = 0;
    if (t == NOT_A_THREAD) {
        thread_name = "NOT_A_THREAD";
        thread_id = -1;
    } else if (t != nullptr) {
        thread_name = t->FullName();
        thread_id = t->ID();
    }
    ThreadManager::Instance()->WriteTraceLine(StringPrintF("%50s ID %3d %s on %60s in function %-80s",
                                                           thread_name.c_str(), thread_id, VorpaMutexStateStr(tstate),
                                                           FullName(), func ? func : "(null)"));
}

CXX11Mutex::CXX11Mutex(std::string objname, bool use_log)
    : VorpaMutex("CXX11Mutex", std::move(objname), use_log)
{
}

CXX11Mutex::~CXX11Mutex()
{
    // The qualified call runs this class's Destroy, which during destruction is the version that
    // would run in any case.
    CXX11Mutex::Destroy();
}

bool CXX11Mutex::Create(bool multi_lockable, bool is_timed)
{
    // Destroyed first, so calling Create again replaces the old native mutex instead of leaking
    // it.
    Destroy();
    // For example, (true, false) gives a recursive untimed mutex, the kind the logger asks for.
    if (multi_lockable && is_timed) {
        lock.mtx_recursive_timed = new std::recursive_timed_mutex();
        type = MTX_RECURSIVE_TIMED;
    } else if (is_timed) {
        lock.mtx_timed = new std::timed_mutex();
        type = MTX_TIMED;
    } else if (multi_lockable) {
        lock.mtx_recursive = new std::recursive_mutex();
        type = MTX_RECURSIVE;
    } else {
        lock.mtx = new std::mutex();
        type = MTX_PLAIN;
    }
    // Allocation failure throws std::bad_alloc, so the result is always true.
    return true;
}

void CXX11Mutex::Destroy()
{
    switch (type) {
    case MTX_PLAIN: delete lock.mtx; break;
    case MTX_TIMED: delete lock.mtx_timed; break;
    case MTX_RECURSIVE: delete lock.mtx_recursive; break;
    case MTX_RECURSIVE_TIMED: delete lock.mtx_recursive_timed; break;
    // With no mutex there is nothing to delete, so a second Destroy returns here.
    case MTX_INVALID: return;
    }
    // The handle and tag are reset so that Valid() reports false afterwards.
    lock.mtx = nullptr;
    type = MTX_INVALID;
}

void CXX11Mutex::PrivateLock()
{
    VORPA_ASSERT(Valid());
    switch (type) {
    case MTX_PLAIN: lock.mtx->lock(); break;
    case MTX_TIMED: lock.mtx_timed->lock(); break;
    case MTX_RECURSIVE: lock.mtx_recursive->lock(); break;
    case MTX_RECURSIVE_TIMED: lock.mtx_recursive_timed->lock(); break;
    case MTX_INVALID: break;
    }
}

bool CXX11Mutex::PrivateTryLock()
{
    VORPA_ASSERT(Valid());
    switch (type) {
    case MTX_PLAIN: return lock.mtx->try_lock();
    case MTX_TIMED: return lock.mtx_timed->try_lock();
    case MTX_RECURSIVE: return lock.mtx_recursive->try_lock();
    case MTX_RECURSIVE_TIMED: return lock.mtx_recursive_timed->try_lock();
    case MTX_INVALID: break;
    }
    return false;
}

void CXX11Mutex::PrivateUnlock()
{
    VORPA_ASSERT(Valid());
    switch (type) {
    case MTX_PLAIN: lock.mtx->unlock(); break;
    case MTX_TIMED: lock.mtx_timed->unlock(); break;
    case MTX_RECURSIVE: lock.mtx_recursive->unlock(); break;
    case MTX_RECURSIVE_TIMED: lock.mtx_recursive_timed->unlock(); break;
    case MTX_INVALID: break;
    }
}

bool CXX11Mutex::PrivateLockWaitFor(double timeout)
{
    VORPA_ASSERT(Valid());
    if (!Timed()) {
        throw VorpaException("CXX11Mutex::PrivateLockWaitFor(double) : This is not a Timed() mutex!");
    }
    const std::chrono::milliseconds wait(TimedLockMilliseconds(timeout));
    if (type == MTX_TIMED) {
        return lock.mtx_timed->try_lock_for(wait);
    }
    return lock.mtx_recursive_timed->try_lock_for(wait);
}

std::int32_t TimedLockMilliseconds(double timeout)
{
    // Seconds to milliseconds, cut down to an int32 count. For example: 0.25 gives 250, 0.0015
    // gives 1, zero, negative or NaN gives 1, and 3e6 seconds clamps to the int32 maximum.
    const double ms = timeout * 1000.0;
    if (!(ms >= 1.0)) { // also not a number
        return 1;
    }
    if (ms >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(ms);
}

MutexManager* MutexManager::Instance()
{
    // Never destroyed: mutexes may be made and destroyed while the process exits.
    static auto* manager = new MutexManager();
    return manager;
}

void MutexManager::DoThreadLockOnMutex(VorpaThread* t, VorpaMutex* m, const char* callfunc)
{
    // Every entry point asserts both the mutex and the function name, which becomes the thread's
    // recorded caller.
    VORPA_ASSERT(m);
    VORPA_ASSERT(callfunc);
    m->DoLock(t, callfunc);
}

bool MutexManager::DoThreadTryLockOnMutex(VorpaThread* t, VorpaMutex* m, const char* callfunc)
{
    VORPA_ASSERT(m);
    VORPA_ASSERT(callfunc);
    return m->DoTryLock(t, callfunc);
}

bool MutexManager::DoThreadLockWaitOnMutex(VorpaThread* t, VorpaMutex* m, const char* callfunc, double timeout)
{
    VORPA_ASSERT(m);
    VORPA_ASSERT(callfunc);
    return m->DoLockWaitFor(t, callfunc, timeout);
}

void MutexManager::DoThreadUnLockOnMutex(VorpaThread* t, VorpaMutex* m, const char* callfunc)
{
    VORPA_ASSERT(m);
    VORPA_ASSERT(callfunc);
    m->DoUnLock(t, callfunc);
}

void MutexManager::DoLockOnMutex(VorpaMutex* m, const char* callfunc)
{
    // These variants lock on behalf of MAIN_THREAD.
    DoThreadLockOnMutex(MAIN_THREAD, m, callfunc);
}

bool MutexManager::DoTryLockOnMutex(VorpaMutex* m, const char* callfunc)
{
    return DoThreadTryLockOnMutex(MAIN_THREAD, m, callfunc);
}

bool MutexManager::DoLockWaitOnMutex(VorpaMutex* m, const char* callfunc, double timeout)
{
    return DoThreadLockWaitOnMutex(MAIN_THREAD, m, callfunc, timeout);
}

void MutexManager::DoUnLockOnMutex(VorpaMutex* m, const char* callfunc)
{
    DoThreadUnLockOnMutex(MAIN_THREAD, m, callfunc);
}

VorpaMutexLock::VorpaMutexLock(VorpaThread* callthread, VorpaMutex* m, const char* callfunc)
    : thread(callthread), mutex(m), func(callfunc)
{
    // A null mutex makes a holder that does nothing; the registry relies on this while its own
    // mutex does not exist yet.
    if (mutex != nullptr) {
        MutexManager::DoThreadLockOnMutex(thread, mutex, func);
    }
}

void VorpaMutexLock::Unlock()
{
    if (mutex != nullptr) {
        MutexManager::DoThreadUnLockOnMutex(thread, mutex, func);
        // Clearing the pointer makes any later Unlock do nothing, so the mutex is unlocked once.
        mutex = nullptr;
    }
}

VORPA_MUTEX_MAP MutexManager::LiveMutexes()
{
    std::lock_guard<std::mutex> guard(map_lock);
    // Returns a copy, so callers can walk the map without holding map_lock.
    return mutex_map;
}

void MutexManager::RegisterMutex(VorpaMutex* m)
{
    std::lock_guard<std::mutex> guard(map_lock);
    mutex_map[static_cast<std::int32_t>(m->GetVorpaId())] = m;
}

void MutexManager::UnRegisterMutex(VorpaMutex* m)
{
    std::lock_guard<std::mutex> guard(map_lock);
    mutex_map.erase(static_cast<std::int32_t>(m->GetVorpaId()));
}
