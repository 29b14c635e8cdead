/*
 * Tests the C++11 mutex wrapper together with the mutex manager's bookkeeping: owner thread, lock
 * count, the state each mutex reports, and the state and latest caller recorded on a StdThread.
 * Locks go through the manager's entry points, either for the main thread through LockMutex and
 * its siblings or on behalf of a named StdThread. Tests that run only when checks are fatal expect
 * misuse to end the program. Their counterparts, skipped in that mode, expect a thrown
 * VorpaException and an error line instead. TraceLines reads the log file that traced mutexes
 * write.
 */
#include "Vorpa/Mutexes.hpp"

#include "StdThreads.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/Threads.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

using vorpatest::LinesOf;
using vorpatest::LogCapture;
using vorpatest::StdThread;

namespace {

std::vector<std::string> TraceLines()
{
    // Reads the whole file on every call, so the tests count lines before and after instead of
    // assuming an empty file.
    return LinesOf(vorpatest::ReadWholeFile("VorpaThreadLog.txt"));
}

} // namespace

TEST(CXX11Mutex, CreatesTheKindItsFlagsAskFor)
{
    struct Case {
        bool multi_lockable;
        bool is_timed;
        VORPA_MUTEX_TYPE type;
    };
    // multi_lockable picks a recursive mutex and is_timed picks a timed one, giving the four
    // kinds.
    const Case cases[] = {
        {false, false, MTX_PLAIN},
        {false, true, MTX_TIMED},
        {true, false, MTX_RECURSIVE},
        {true, true, MTX_RECURSIVE_TIMED},
    };
    for (const Case& c : cases) {
        // A mutex stays invalid until Create and becomes invalid again after Destroy.
        CXX11Mutex m("kind", false);
        EXPECT_FALSE(m.Valid());
        ASSERT_TRUE(m.Create(c.multi_lockable, c.is_timed));
        EXPECT_TRUE(m.Valid());
        EXPECT_EQ(m.Recursive(), c.multi_lockable);
        EXPECT_EQ(m.Timed(), c.is_timed);
        EXPECT_STREQ(m.ClassName(), "CXX11Mutex");
        LockMutex(&m);
        UnLockMutex(&m);
        m.Destroy();
        EXPECT_FALSE(m.Valid());
    }
}

TEST(CXX11Mutex, RecursiveBookkeeping)
{
    CXX11Mutex m("recursive", false);
    m.Create(true, false);
    StdThread t("bookkeeper");
    ThreadLockMutex(&t, &m);
    EXPECT_EQ(t.State(), MTX_ISLOCKED);
    EXPECT_STREQ(t.LatestCaller(), VORPA__FUNC);
    ThreadLockMutex(&t, &m);
    ThreadUnLockMutex(&t, &m);
    // Two locks and one unlock leave t as owner with count 1, while the reported state already
    // follows the latest transition, MTX_UNLOCKED.
    EXPECT_EQ(m.LockCount(), 1);
    EXPECT_EQ(m.Owner(), &t);
    EXPECT_EQ(m.GetMutexState(), MTX_UNLOCKED);
    // After an unlock, the thread's latest caller reads "Unknown function".
    EXPECT_STREQ(t.LatestCaller(), "Unknown function");
    ThreadUnLockMutex(&t, &m);
    // The second unlock brings the count to 0 and resets the owner to NOT_A_THREAD.
    EXPECT_EQ(m.LockCount(), 0);
    EXPECT_EQ(m.Owner(), NOT_A_THREAD);
}

TEST(CXX11Mutex, UntrackedCallersKeepNoCount)
{
    CXX11Mutex m("untracked", false);
    m.Create(false, false);
    // Locking for NOT_A_THREAD changes the state but records no owner and no count.
    MutexManager::DoThreadLockOnMutex(NOT_A_THREAD, &m, VORPA__FUNC);
    EXPECT_EQ(m.GetMutexState(), MTX_ISLOCKED);
    EXPECT_EQ(m.Owner(), NOT_A_THREAD);
    EXPECT_EQ(m.LockCount(), 0);
    MutexManager::DoThreadUnLockOnMutex(NOT_A_THREAD, &m, VORPA__FUNC);
    EXPECT_EQ(m.GetMutexState(), MTX_UNLOCKED);
}

TEST(CXX11Mutex, FailedTryAndTimedLocksChangeOnlyTheState)
{
    for (const bool timed : {false, true}) {
        CXX11Mutex m("contended", false);
        m.Create(false, true);
        LockMutex(&m);
        StdThread t("contender");
        const char* tried = nullptr;
        // The attempt runs on a second OS thread while the main thread holds the lock, so a try
        // and a timed wait can each fail.
        std::thread other([&] {
            tried = VORPA__FUNC;
            const bool locked = timed ? MutexManager::DoThreadLockWaitOnMutex(&t, &m, tried, 0.01)
                                      : MutexManager::DoThreadTryLockOnMutex(&t, &m, tried);
            EXPECT_FALSE(locked);
        });
        other.join();
        // Only the states change: the main thread still owns the mutex with count 1, and t records
        // the failed caller.
        EXPECT_EQ(m.GetMutexState(), MTX_FAILLOCK);
        EXPECT_EQ(m.Owner(), MAIN_THREAD);
        EXPECT_EQ(m.LockCount(), 1);
        EXPECT_EQ(t.State(), MTX_FAILLOCK);
        EXPECT_EQ(t.LatestCaller(), tried);
        UnLockMutex(&m);
        // Once the mutex is unlocked, both a try lock and a timed lock succeed.
        EXPECT_TRUE(TryLockMutex(&m));
        UnLockMutex(&m);
        EXPECT_TRUE(MutexManager::DoLockWaitOnMutex(&m, VORPA__FUNC, 0.01));
        UnLockMutex(&m);
    }
}

TEST(CXX11Mutex, TimedLockMilliseconds)
{
    struct Case {
        double seconds;
        std::int32_t ms;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Seconds are truncated to whole milliseconds, so 1.9999 gives 1999 and 0.0025 gives 2.
    // Anything below 1 becomes 1, including zero, negatives, minus infinity and NaN, and anything
    // past the int32 range, infinity included, becomes its maximum.
    const Case cases[] = {
        {0.0004, 1}, {0.0, 1}, {-1.0, 1}, {0.0019, 1}, {0.0025, 2}, {1.9999, 1999}, {3.0, 3000},
        {1e12, std::numeric_limits<std::int32_t>::max()}, {inf, std::numeric_limits<std::int32_t>::max()},
        {-inf, 1}, {std::nan(""), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimedLockMilliseconds(c.seconds), c.ms) << c.seconds;
    }
}

TEST(MutexManager, CountsLiveMutexes)
{
    auto m = std::make_unique<CXX11Mutex>("census", false);
    const auto id = static_cast<std::int32_t>(m->GetVorpaId());
    // Construction alone, without Create, enters the mutex in the manager's live map under its id,
    // and destruction removes it.
    EXPECT_EQ(MutexManager::Instance()->LiveMutexes().at(id), m.get());
    m.reset();
    EXPECT_EQ(MutexManager::Instance()->LiveMutexes().count(id), 0u);
}

TEST(VorpaMutexLock, HoldsForItsScopeOnBehalfOfTheNamedThread)
{
    CXX11Mutex m("scoped", false);
    m.Create(false, false);
    StdThread t("holder");
    const char* const func = VORPA__FUNC;
    {
        // Locks on behalf of t with func as t's caller and unlocks when the scope ends, after
        // which the main thread can take it.
        VorpaMutexLock hold(&t, &m, func);
        EXPECT_TRUE(hold.Holds());
        EXPECT_EQ(m.Owner(), &t);
        EXPECT_EQ(m.LockCount(), 1);
        EXPECT_EQ(t.State(), MTX_ISLOCKED);
        EXPECT_EQ(t.LatestCaller(), func);
    }
    EXPECT_EQ(m.Owner(), NOT_A_THREAD);
    EXPECT_EQ(m.LockCount(), 0);
    EXPECT_EQ(t.State(), MTX_UNLOCKED);
    EXPECT_TRUE(TryLockMutex(&m));
    UnLockMutex(&m);
}

// The main thread takes the lock after the early release; a holder that let
// go a second time would take the main thread's lock away (in the debug
// configuration, fail the owner check).
TEST(VorpaMutexLock, EarlyUnlockReleasesOnce)
{
    CXX11Mutex m("released", false);
    m.Create(true, false);
    StdThread t("early");
    {
        VorpaMutexLock hold(&t, &m, VORPA__FUNC);
        hold.Unlock();
        EXPECT_FALSE(hold.Holds());
        EXPECT_EQ(m.LockCount(), 0);
        hold.Unlock();
        // The second Unlock left the count at 0, so this lock by the main thread is the only one
        // remaining.
        LockMutex(&m);
    }
    EXPECT_EQ(m.Owner(), MAIN_THREAD);
    EXPECT_EQ(m.LockCount(), 1);
    UnLockMutex(&m);
}

// The manager's entry points refuse a null mutex in the debug configuration:
// the holder must not reach them.
TEST(VorpaMutexLock, NullMutexIsNoLock)
{
    // Holds is false for a null mutex and Unlock does nothing.
    VorpaMutexLock hold(MAIN_THREAD, nullptr, VORPA__FUNC);
    EXPECT_FALSE(hold.Holds());
    hold.Unlock();
}

TEST(CXX11Mutex, PlainSelfDeadlockEndsTheProgram)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    CXX11Mutex m("plain", false);
    m.Create(false, false);
    // Relocking a plain mutex from its owning thread, by lock or by try lock, fails the
    // Recursive() check.
    VORPA_EXPECT_FATAL({
        LockMutex(&m);
        LockMutex(&m);
    }, "Assertion failed : Recursive\\(\\)");
    VORPA_EXPECT_FATAL({
        LockMutex(&m);
        TryLockMutex(&m);
    }, "Assertion failed : Recursive\\(\\)");
}

TEST(CXX11Mutex, UnlockByAnotherThreadEndsTheProgram)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    CXX11Mutex m("owned", false);
    m.Create(true, false);
    // The main thread unlocking a mutex that t holds fails the owner check.
    VORPA_EXPECT_FATAL({
        StdThread t("holder");
        ThreadLockMutex(&t, &m);
        UnLockMutex(&m);
    }, "Assertion failed : callthread == owner");
}

TEST(CXX11Mutex, TimedLockOnAnUntimedMutexEndsTheProgram)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    CXX11Mutex m("untimed", false);
    m.Create(true, false);
    VORPA_EXPECT_FATAL(MutexManager::DoLockWaitOnMutex(&m, VORPA__FUNC, 1.0),
                       "VORPA ERROR    : CXX11Mutex::PrivateLockWaitFor\\(double\\) : This is not a Timed\\(\\) mutex!");
}

TEST(CXX11Mutex, TracedMutexWritesOneLinePerTransition)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    LogCapture quiet; // the traced mutex also logs its creation
    CXX11Mutex traced("traced", true);
    traced.Create(false, false);
    CXX11Mutex untraced("untraced", false);
    untraced.Create(false, false);
    const std::size_t before = TraceLines().size();

    LockMutex(&untraced);
    UnLockMutex(&untraced);
    LockMutex(&traced);
    UnLockMutex(&traced);

    const std::vector<std::string> lines = TraceLines();
    // Only the traced mutex writes, three lines for one lock and unlock: waiting, locked and
    // unlocked.
    ASSERT_EQ(lines.size(), before + 3);
    const char* func = VORPA__FUNC;
    // Right-aligns the thread name in 50 columns, pads the id to 3, right-aligns the mutex name in
    // 60 columns and left-aligns the function in 80.
    const auto line = [&](VORPA_MUTEX_STATE state) {
        return StringPrintF("%50s ID %3d %s on %60s in function %-80s", "Main Thread", 0, VorpaMutexStateStr(state),
                            traced.FullName(), func);
    };
    EXPECT_EQ(lines[before], line(MTX_WAITLOCK));
    EXPECT_EQ(lines[before + 1], line(MTX_ISLOCKED));
    EXPECT_EQ(lines[before + 2], line(MTX_UNLOCKED));
    // Checks the alignment directly: 39 spaces and the 11 characters of "Main Thread" fill the 50
    // columns.
    EXPECT_EQ(lines[before + 2].substr(0, 62), std::string(39, ' ') + "Main Thread ID   0 MTX_");
}

TEST(CXX11Mutex, TimedLockOnAnUntimedMutexThrows)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    LogCapture log;
    CXX11Mutex m("untimed", false);
    m.Create(true, false);
    // Without fatal checks, the same misuse throws and logs exactly one error line.
    EXPECT_THROW(MutexManager::DoLockWaitOnMutex(&m, VORPA__FUNC, 1.0), VorpaException);
    EXPECT_EQ(log.Text(), "VORPA ERROR    : CXX11Mutex::PrivateLockWaitFor(double) : This is not a Timed() mutex!\n");
}

TEST(CXX11Mutex, ReleaseWritesNoTraceLines)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    LogCapture quiet;
    ThreadManager::Instance();
    CXX11Mutex traced("traced", true);
    traced.Create(false, false);
    LockMutex(&traced);
    UnLockMutex(&traced);
    // Without fatal checks, the traced mutex writes no lines even though the log file exists.
    EXPECT_TRUE(std::ifstream("VorpaThreadLog.txt").good());
    EXPECT_TRUE(TraceLines().empty());
}
