#ifndef VORPA_THREADS_HPP
#define VORPA_THREADS_HPP

// The library's abstract thread and condition variable (a backend implements
// both), and the census of live threads, which owns the lock-trace file.

#include "Vorpa/Mutexes.hpp"
#include "Vorpa/Object.hpp"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

class VorpaThread;

typedef void* (*VORPA_THREAD_PROCESS)(VorpaThread* thread, void* data);

// The result a finished-thread query gives when there is no native thread.
#define THREAD_NOT_VALID (reinterpret_cast<void*>(static_cast<std::intptr_t>(-1)))

class VorpaThread : public VorpaObject {
public:
    VorpaThread(std::string objclass, std::string objname);
    ~VorpaThread() override;

    VorpaThread(const VorpaThread&) = delete;
    VorpaThread& operator=(const VorpaThread&) = delete;

    // Prepares (does not start) a native thread running process(this, data);
    // an earlier native thread of this object is destroyed first.
    virtual bool Create(VORPA_THREAD_PROCESS process, void* data) = 0;
    // Joins a running thread, then releases what Create made.
    virtual void Destroy() = 0;
    // Returns once the thread reports that it runs.
    virtual void Start() = 0;
    virtual void SignalToStop() = 0;
    // SignalToStop, then FinishThread.
    virtual void* Join() = 0;
    // Waits for the body to return and gives its result; THREAD_NOT_VALID
    // without a native thread.
    virtual void* FinishThread() = 0;
    virtual bool ShouldStop() = 0;
    virtual bool Running() = 0;
    virtual bool Complete() = 0;
    virtual bool Valid() = 0;

    int ID() const { return thread_id; }
    VORPA_MUTEX_STATE State() const { return mutex_state; }
    VorpaMutex* OurMutex() const { return our_mutex; }
    const char* LatestCaller() const { return latest_func_caller; }

    // Diagnostics recorded by a mutex for the thread that made a transition.
    void SetState(VORPA_MUTEX_STATE state) { mutex_state = state; }
    void SetCaller(const char* func) { latest_func_caller = func; }

    // Lock on behalf of this thread. The lock forms remember the mutex they
    // got in our_mutex, which the unlock form checks in the debug configuration.
    void DoLockOnMutex(VorpaMutex* m, const char* func);
    bool DoTryLockOnMutex(VorpaMutex* m, const char* func);
    bool DoLockWaitOnMutex(VorpaMutex* m, const char* func, double timeout);
    void DoUnLockOnMutex(VorpaMutex* m, const char* func);

private:
    static std::atomic<int> new_thread_id;

    const int thread_id;
    std::atomic<VORPA_MUTEX_STATE> mutex_state{MTX_UNLOCKED};
    std::atomic<VorpaMutex*> our_mutex{nullptr};
    std::atomic<const char*> latest_func_caller{nullptr};
};

typedef std::map<std::int32_t, VorpaThread*> THREAD_MAP;

// The census of live threads and the lock-trace file "VorpaThreadLog.txt".
//
// The manager is created at first use and never destroyed, because threads may
// outlive main. At process exit the trace file is closed; trace lines written
// after that are dropped, and the file is never opened (or truncated) again.
class ThreadManager {
public:
    static ThreadManager* Instance();
    // Closes the trace file for good.
    static void Destroy();

    // Writes one whole line (and flushes it) unless the file was closed.
    void WriteTraceLine(const std::string& line);
    // The trace stream itself; writers must not interleave with WriteTraceLine.
    std::ostream& TraceStream() { return thread_log; }

    THREAD_MAP LiveThreads();

private:
    friend class VorpaThread;

    ThreadManager() = default;
    void Create();
    void CloseTraceFile();
    void RegisterThread(VorpaThread* t);
    void UnRegisterThread(VorpaThread* t);

    std::mutex map_lock;
    THREAD_MAP thread_map;
    std::mutex log_lock;
    std::ofstream thread_log;
    bool log_closed = false;
};

void DestroyThreadManager();
std::ostream& ThreadLog();

// The abstract condition variable with a mutex of its own (the shared mutex).
//
// A waiter that tests a condition must test and start waiting as one step, or
// a signal sent between the two is lost (a signal wakes only a thread that
// already waits). For that: LockSharedMutex, test, WaitForConditionLocked
// (which releases the shared mutex while it waits and holds it again when it
// returns), test again, UnlockSharedMutex. Whoever changes the condition does
// so holding the shared mutex, then signals.
class VorpaConditionVar : public VorpaObject {
public:
    VorpaConditionVar(std::string objclass, std::string objname);
    ~VorpaConditionVar() override;

    VorpaConditionVar(const VorpaConditionVar&) = delete;
    VorpaConditionVar& operator=(const VorpaConditionVar&) = delete;

    virtual bool Create() = 0;
    virtual void Destroy() = 0;
    virtual bool Valid() = 0;
    // Lock the shared mutex, wait for a signal, unlock.
    virtual void WaitForCondition() = 0;
    // The same, giving up wait_time seconds after the call: 0 when woken,
    // non-zero when the time ran out.
    virtual int WaitForConditionUntil(double wait_time) = 0;
    virtual void SignalCondition() = 0;
    virtual void BroadcastCondition() = 0;
    virtual void LockSharedMutex() = 0;
    virtual void UnlockSharedMutex() = 0;

    // Entered and left with the shared mutex held by the caller.
    virtual void WaitForConditionLocked() = 0;
    virtual int WaitForConditionUntilLocked(double wait_time) = 0;
};

// Holds a condition variable's shared mutex from its construction to the end
// of the scope, or to an earlier Unlock, so that an exception cannot leave it
// held. A null condition variable is no lock.
class VorpaConditionLock {
public:
    explicit VorpaConditionLock(VorpaConditionVar* c) : cond(c)
    {
        if (cond) {
            cond->LockSharedMutex();
        }
    }
    ~VorpaConditionLock() { Unlock(); }

    VorpaConditionLock(const VorpaConditionLock&) = delete;
    VorpaConditionLock& operator=(const VorpaConditionLock&) = delete;

    // Lets the lock go before the scope ends; the destructor then does nothing.
    void Unlock()
    {
        if (cond) {
            cond->UnlockSharedMutex();
            cond = nullptr;
        }
    }

private:
    VorpaConditionVar* cond;
};

#endif // VORPA_THREADS_HPP
