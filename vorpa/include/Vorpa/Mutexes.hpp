#ifndef VORPA_MUTEXES_HPP
#define VORPA_MUTEXES_HPP

// Two kinds of lock, by what they guard:
// - VorpaMutex, a named, registered lock, for every lock that is traced or
//   shared with the backend (the log's, the object registry's, each event
//   queue's, the window manager's and each window's). Beside the real lock it
//   keeps a record of who holds it (state of the latest transition, owner,
//   lock count) and, in the debug configuration, checks self-deadlock and
//   unlocks by a thread that does not own the lock, and writes one trace line
//   per transition of a traced mutex to the lock-trace file. It is locked only
//   through MutexManager, naming the calling thread and the calling function:
//   for a scope, with a VorpaMutexLock; across calls, with the macros below.
// - std::mutex (with std::lock_guard) for a private leaf lock: one that guards
//   a single structure of one class, is never held while other code runs and
//   is never seen by the backend (the mutex census below, which a VorpaMutex
//   would have to register with, the thread manager's tables, a source's
//   listener list, the system's guard of its window manager).

#include "Vorpa/Exception.hpp"
#include "Vorpa/Object.hpp"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class VorpaThread;

enum VORPA_MUTEX_TYPE : std::uint32_t {
    MTX_INVALID = 0,
    MTX_PLAIN = 1,
    MTX_TIMED = 2,
    MTX_RECURSIVE = 3,
    MTX_RECURSIVE_TIMED = 4
};

enum VORPA_MUTEX_STATE : std::uint32_t {
    MTX_UNLOCKED = 0,
    MTX_WAITLOCK = 1, // a thread is about to wait for the lock
    MTX_FAILLOCK = 2, // a try or timed lock did not get it
    MTX_ISLOCKED = 3,
    NUM_MUTEX_STATES = 4
};

const char* VorpaMutexStateStr(VORPA_MUTEX_STATE state);

// Thread identities of the locking calls. Macros, so that they are constants
// usable during static initialization.
// The main thread, which has no VorpaThread object.
#define MAIN_THREAD (static_cast<VorpaThread*>(nullptr))
// A caller whose locks are not tracked.
#define NOT_A_THREAD (reinterpret_cast<VorpaThread*>(static_cast<std::intptr_t>(-1)))

class VorpaMutex : public VorpaObject {
public:
    VorpaMutex(std::string objclass, std::string objname, bool use_log);
    ~VorpaMutex() override;

    VorpaMutex(const VorpaMutex&) = delete;
    VorpaMutex& operator=(const VorpaMutex&) = delete;

    virtual bool Create(bool multi_lockable, bool is_timed) = 0;
    virtual void Destroy() = 0;

    bool Valid() const { return type != MTX_INVALID; }
    bool Timed() const { return type == MTX_TIMED || type == MTX_RECURSIVE_TIMED; }
    bool Recursive() const { return type == MTX_RECURSIVE || type == MTX_RECURSIVE_TIMED; }
    VORPA_MUTEX_STATE GetMutexState() const { return state; }
    VorpaThread* Owner() const { return owner; }
    int LockCount() const { return lock_count; }

    void TurnLogOn() { log = true; }
    void TurnLogOff() { log = false; }

protected:
    friend class MutexManager;

    virtual void PrivateLock() = 0;
    virtual bool PrivateLockWaitFor(double timeout) = 0;
    virtual bool PrivateTryLock() = 0;
    virtual void PrivateUnlock() = 0;

    // The callers' function texts must outlive the call: they are
    // VORPA__FUNC literals, kept by a thread as its latest caller.
    void DoLock(VorpaThread* callthread, const char* callfunc);
    bool DoLockWaitFor(VorpaThread* callthread, const char* callfunc, double timeout);
    bool DoTryLock(VorpaThread* callthread, const char* callfunc);
    void DoUnLock(VorpaThread* callthread, const char* callfunc);
    void DoLock(const char* callfunc) { DoLock(MAIN_THREAD, callfunc); }
    bool DoLockWaitFor(const char* callfunc, double timeout) { return DoLockWaitFor(MAIN_THREAD, callfunc, timeout); }
    bool DoTryLock(const char* callfunc) { return DoTryLock(MAIN_THREAD, callfunc); }
    void DoUnLock(const char* callfunc) { DoUnLock(MAIN_THREAD, callfunc); }

    void LogThreadState(VorpaThread* t, const char* func, VORPA_MUTEX_STATE tstate);

    std::atomic<VORPA_MUTEX_TYPE> type{MTX_INVALID};

private:
    void AssertNoSelfDeadlock(VorpaThread* callthread, VORPA_MUTEX_STATE seen_state, VorpaThread* seen_owner) const;
    void WriteTraceLine(VorpaThread* t, const char* func, VORPA_MUTEX_STATE tstate) const;

    std::atomic<VORPA_MUTEX_STATE> state{MTX_UNLOCKED};
    std::atomic<int> lock_count{0};
    std::atomic<VorpaThread*> owner;
    std::atomic<bool> log;
};

// A VorpaMutex on the standard library's four mutex kinds.
class CXX11Mutex : public VorpaMutex {
public:
    CXX11Mutex(std::string objname, bool use_log);
    ~CXX11Mutex() override;

    // Both flags: recursive timed; is_timed: timed; multi_lockable: recursive;
    // neither: plain. Any earlier lock is destroyed first.
    bool Create(bool multi_lockable, bool is_timed) override;
    void Destroy() override;

protected:
    void PrivateLock() override;
    bool PrivateLockWaitFor(double timeout) override;
    bool PrivateTryLock() override;
    void PrivateUnlock() override;

private:
    union MTX {
        std::mutex* mtx;
        std::timed_mutex* mtx_timed;
        std::recursive_mutex* mtx_recursive;
        std::recursive_timed_mutex* mtx_recursive_timed;
    } lock{nullptr};
};

// Seconds to the whole milliseconds a timed lock waits: truncated, at least 1,
// and no more than a 32-bit count holds.
std::int32_t TimedLockMilliseconds(double timeout);

typedef std::map<std::int32_t, VorpaMutex*> VORPA_MUTEX_MAP;

// The census of live mutexes, and the entry points of every lock and unlock.
class MutexManager {
public:
    static MutexManager* Instance();

    static void DoThreadLockOnMutex(VorpaThread* t, VorpaMutex* m, const char* callfunc);
    static bool DoThreadTryLockOnMutex(VorpaThread* t, VorpaMutex* m, const char* callfunc);
    static bool DoThreadLockWaitOnMutex(VorpaThread* t, VorpaMutex* m, const char* callfunc, double timeout);
    static void DoThreadUnLockOnMutex(VorpaThread* t, VorpaMutex* m, const char* callfunc);

    static void DoLockOnMutex(VorpaMutex* m, const char* callfunc);
    static bool DoTryLockOnMutex(VorpaMutex* m, const char* callfunc);
    static bool DoLockWaitOnMutex(VorpaMutex* m, const char* callfunc, double timeout);
    static void DoUnLockOnMutex(VorpaMutex* m, const char* callfunc);

    // A copy of the census, taken under its lock.
    VORPA_MUTEX_MAP LiveMutexes();

private:
    friend class VorpaMutex;

    MutexManager() = default;
    void RegisterMutex(VorpaMutex* m);
    void UnRegisterMutex(VorpaMutex* m);

    std::mutex map_lock;
    VORPA_MUTEX_MAP mutex_map;
};

// Holds a VorpaMutex from its construction to the end of the scope, or to an
// earlier Unlock, on behalf of the given thread identity and calling function
// (VORPA__FUNC, which outlives the holder). A null mutex is no lock: owners
// whose mutex the backend has not made yet work unlocked.
class VorpaMutexLock {
public:
    VorpaMutexLock(VorpaThread* callthread, VorpaMutex* m, const char* callfunc);
    ~VorpaMutexLock() { Unlock(); }

    VorpaMutexLock(const VorpaMutexLock&) = delete;
    VorpaMutexLock& operator=(const VorpaMutexLock&) = delete;

    // Lets the lock go before the scope ends; the destructor then does nothing.
    void Unlock();
    bool Holds() const { return mutex != nullptr; }

private:
    VorpaThread* thread;
    VorpaMutex* mutex;
    const char* func;
};

#define LockMutex(m) MutexManager::DoLockOnMutex((m), VORPA__FUNC)
#define TryLockMutex(m) MutexManager::DoTryLockOnMutex((m), VORPA__FUNC)
#define UnLockMutex(m) MutexManager::DoUnLockOnMutex((m), VORPA__FUNC)
#define ThreadLockMutex(t, m) MutexManager::DoThreadLockOnMutex((t), (m), VORPA__FUNC)
#define ThreadTryLockMutex(t, m) MutexManager::DoThreadTryLockOnMutex((t), (m), VORPA__FUNC)
#define ThreadUnLockMutex(t, m) MutexManager::DoThreadUnLockOnMutex((t), (m), VORPA__FUNC)
// Lock and unlock the enclosing object's member `mutex`, when it has one.
#define LockOurMutex(t)                 \
    do {                                \
        if (mutex) {                    \
            ThreadLockMutex((t), mutex); \
        }                               \
    } while (0)
#define UnLockOurMutex(t)                 \
    do {                                  \
        if (mutex) {                      \
            ThreadUnLockMutex((t), mutex); \
        }                                 \
    } while (0)

#endif // VORPA_MUTEXES_HPP
