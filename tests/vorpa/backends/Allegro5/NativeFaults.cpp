/*
 * Interposes Allegro's creation of threads, event queues, timers and displays. Each definition
 * finds the next definition of its name once through dlsym and passes calls on to it, unless the
 * calling thread's plan for that kind says to fail. A FailNative arms that plan on the
 * constructing thread for its lifetime. Fails first uses up the plan's passing calls, then counts
 * failures. Event queue creation and destruction also move a process-wide counter that
 * LiveEventQueues reads.
 */
#include "NativeFaults.hpp"

#include <allegro5/allegro.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace {

struct Plan {
    bool armed = false;
    int succeeding = 0;
    int failed = 0;
};

// One plan per Native value, indexed by it. Being thread_local, a plan affects only the thread
// that armed it.
thread_local Plan plans[4];

Plan& PlanOf(a5faults::Native what)
{
    return plans[static_cast<int>(what)];
}

// True when this call is to fail.
bool Fails(a5faults::Native what)
{
    Plan& plan = PlanOf(what);
    if (!plan.armed) {
        return false;
    }
    // With succeeding 2, calls one and two pass; every later call fails and adds one to failed.
    if (plan.succeeding > 0) {
        --plan.succeeding;
        return false;
    }
    ++plan.failed;
    return true;
}

// Atomic because queues may be made or destroyed on any thread.
std::atomic<int> live_queues{0};

template <class F>
F Real(const char* name)
{
    // RTLD_NEXT finds the definition after this one, which is Allegro's. Without it there is
    // nothing to forward to.
    void* const found = dlsym(RTLD_NEXT, name);
    if (!found) {
        std::abort();
    }
    return reinterpret_cast<F>(found);
}

} // namespace

namespace a5faults {

FailNative::FailNative(Native kind, int succeeding)
    : what(kind)
{
    // Replaces the whole plan, so failed restarts at zero. A second FailNative of the same kind
    // overwrites the first's plan.
    PlanOf(what) = Plan{true, succeeding, 0};
}

FailNative::~FailNative()
{
    // Disarms and clears the count, so Failed must be read before this.
    PlanOf(what) = Plan{};
}

int FailNative::Failed() const
{
    return PlanOf(what).failed;
}

int LiveEventQueues()
{
    return live_queues.load();
}

} // namespace a5faults

extern "C" {

ALLEGRO_THREAD* al_create_thread(void* (*proc)(ALLEGRO_THREAD*, void*), void* arg)
{
    using Create = ALLEGRO_THREAD* (*)(void* (*)(ALLEGRO_THREAD*, void*), void*);
    static const Create real = Real<Create>("al_create_thread");
    return Fails(a5faults::Native::Thread) ? nullptr : real(proc, arg);
}

ALLEGRO_EVENT_QUEUE* al_create_event_queue(void)
{
    using Create = ALLEGRO_EVENT_QUEUE* (*)();
    static const Create real = Real<Create>("al_create_event_queue");
    if (Fails(a5faults::Native::EventQueue)) {
        return nullptr;
    }
    ALLEGRO_EVENT_QUEUE* const queue = real();
    // Forced failures return before real, so only queues Allegro actually made are counted.
    if (queue) {
        ++live_queues;
    }
    return queue;
}

void al_destroy_event_queue(ALLEGRO_EVENT_QUEUE* queue)
{
    using Destroy = void (*)(ALLEGRO_EVENT_QUEUE*);
    static const Destroy real = Real<Destroy>("al_destroy_event_queue");
    if (queue) {
        --live_queues;
    }
    real(queue);
}

ALLEGRO_TIMER* al_create_timer(double speed_secs)
{
    using Create = ALLEGRO_TIMER* (*)(double);
    static const Create real = Real<Create>("al_create_timer");
    return Fails(a5faults::Native::Timer) ? nullptr : real(speed_secs);
}

ALLEGRO_DISPLAY* al_create_display(int w, int h)
{
    using Create = ALLEGRO_DISPLAY* (*)(int, int);
    static const Create real = Real<Create>("al_create_display");
    return Fails(a5faults::Native::Display) ? nullptr : real(w, h);
}

} // extern "C"
