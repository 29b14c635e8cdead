#ifndef VORPA_TIMER_HPP
#define VORPA_TIMER_HPP

// The abstract periodic timer. A backend ticks it on its worker thread while
// the counting operations run on any thread: the counts are atomic, and a
// take reads the current count once, so no tick falls between the result and
// the new starting point.

#include "Vorpa/EventQueue.hpp"
#include "Vorpa/Object.hpp"

#include <atomic>
#include <cstdint>
#include <string>

class VorpaTimer : public VorpaObject, public VorpaEventSource {
public:
    VorpaTimer(std::string objclass, std::string objname);
    ~VorpaTimer() override = default;

    // A period that is not greater than 0 is refused. Not started.
    virtual bool Create(double seconds_per_tick) = 0;
    virtual void Destroy() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Stops the timer's worker.
    virtual void Close() = 0;
    // True once the next tick has come; false at once when the timer does
    // not run, and when it is stopped, closed or destroyed during the wait.
    virtual bool WaitForTick(VorpaThread* thread) = 0;
    // The native timer, passed in every timer event as its raw source.
    virtual void* Source() = 0;
    // Counts the native ticks not yet counted, one Tick each.
    virtual void RefreshTimer(VorpaThread* thread) = 0;
    virtual bool Valid() = 0;
    virtual bool Running() { return running; }
    virtual void RegisterTimerInput(VorpaEventHandler* queue) = 0;

    static int NextId();

    std::uint64_t Count();
    std::uint64_t TicksPassed();
    double TimePassed();
    std::int32_t TakeAllTicks();
    double TakeAllTime();

    // Counts pending native ticks.
    void ReadEvents();
    // Changes the seconds each tick counts for (not the native timer's rate),
    // counted ticks stay; refuses a value not above 0.
    bool SetSecondsPerTick(double seconds_per_tick);
    // Forgets the ticks not yet taken.
    void ClearTicks();

    double SecondsPerTick() const { return spt; }
    int ID() const { return id; }
    double SPT() const { return spt; }

protected:
    // One tick: counts it and emits its timer event on the calling thread.
    void Tick(double timestamp, VorpaThread* thread);

    const int id;
    std::atomic<double> spt{0.0};
    std::atomic<std::uint64_t> previous_ticks{0};
    std::atomic<std::uint64_t> current_ticks{0};
    std::atomic<bool> running{false};

private:
    std::uint64_t UntakenTicks() const;
    std::uint64_t TakeTicks();
};

#endif // VORPA_TIMER_HPP
