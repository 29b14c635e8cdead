#ifndef VORPA_TESTS_TESTTIMER_HPP
#define VORPA_TESTS_TESTTIMER_HPP

// A timer without a native side: the test plays the native timer by adding
// pending ticks, which RefreshTimer counts, or by ticking at once.

#include "Vorpa/ProgramTime.hpp"
#include "Vorpa/Timer.hpp"

#include <atomic>
#include <string>

namespace vorpatest {

class ManualTimer : public VorpaTimer {
public:
    explicit ManualTimer(const std::string& name = "manual") : VorpaTimer("ManualTimer", name) {}

    // A new timer, as a backend makes one: stopped, its counts at zero, no
    // listeners of the one before.
    bool Create(double seconds_per_tick) override
    {
        if (refuse_creation || !(seconds_per_tick > 0.0)) {
            return false;
        }
        Destroy();
        spt = seconds_per_tick;
        previous_ticks = 0;
        current_ticks = 0;
        pending = 0;
        closed = false;
        valid = true;
        return true;
    }
    void Destroy() override
    {
        StopBroadcasting();
        running = false;
        valid = false;
    }
    // Closed, it has no worker to run it until it is created again.
    void Start() override { running = !closed; }
    void Stop() override { running = false; }
    void Close() override
    {
        running = false;
        closed = true;
    }
    // No tick comes by itself.
    bool WaitForTick(VorpaThread*) override { return false; }
    void* Source() override { return &native; }
    void RefreshTimer(VorpaThread* thread) override
    {
        for (int n = pending.exchange(0); n > 0; --n) {
            Tick(ProgramTime::Elapsed(), thread);
        }
    }
    bool Valid() override { return valid; }
    void RegisterTimerInput(VorpaEventHandler* queue) override { queue->ListenTo(this); }

    void AddPending(int ticks) { pending += ticks; }
    // Stands for a native timer that cannot be made: Create fails.
    bool refuse_creation = false;
    // What a worker thread does for a native tick.
    void TickNow(VorpaThread* thread) { Tick(ProgramTime::Elapsed(), thread); }

private:
    int native = 0;
    std::atomic<int> pending{0};
    bool valid = false;
    bool closed = false;
};

} // namespace vorpatest

#endif // VORPA_TESTS_TESTTIMER_HPP
