// A queue whose push throws for want of memory. Every allocation of this
// program goes through the operator new below, which fails on request: in a
// program of its own.

#include "EventProbes.hpp"
#include "StdThreads.hpp"

#include "Vorpa/EventQueue.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool fail_allocations = false;

} // namespace

void* operator new(std::size_t size)
{
    if (!fail_allocations) {
        if (void* p = std::malloc(size == 0 ? 1 : size)) {
            return p;
        }
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Counts the holds of its shared mutex.
class HoldCountingCondition : public vorpatest::StdConditionVar {
public:
    void LockSharedMutex() override
    {
        StdConditionVar::LockSharedMutex();
        ++holds;
    }
    void UnlockSharedMutex() override
    {
        --holds;
        StdConditionVar::UnlockSharedMutex();
    }

    int holds = 0;
};

class CountingQueue : public VorpaEventHandler {
public:
    CountingQueue() : VorpaEventHandler("CountingQueue", "counting", false)
    {
        lock.Create(false, false);
        condition.Create();
        mutex = &lock;
        cond_var = &condition;
    }
    ~CountingQueue() override { CountingQueue::Destroy(); }

    bool Create() override { return true; }
    void Destroy() override
    {
        StopHandlingEvents();
        mutex = nullptr;
        cond_var = nullptr;
    }
    bool Valid() override { return mutex != nullptr; }

    CXX11Mutex lock{"counting::mutex", false};
    HoldCountingCondition condition;
};

// The queue grows by blocks: pushes are made until one needs memory.
TEST(EventQueuePushFailureTest, APushThatThrowsLeavesNoLockHeld)
{
    vorpatest::TestSource source;
    CountingQueue queue;
    queue.ListenTo(&source);
    bool threw = false;
    for (int n = 0; n < 1000 && !threw; ++n) {
        fail_allocations = true;
        try {
            queue.PushEvent(vorpatest::EventOfType(VORPA_EVENT_KEY_DOWN), MAIN_THREAD);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        fail_allocations = false;
    }
    ASSERT_TRUE(threw);
    ASSERT_EQ(queue.condition.holds, 0);
    EXPECT_EQ(queue.lock.GetMutexState(), MTX_UNLOCKED);
    EXPECT_EQ(queue.WaitForEvent(0.0, MAIN_THREAD).type, VORPA_EVENT_KEY_DOWN);
}

} // namespace
