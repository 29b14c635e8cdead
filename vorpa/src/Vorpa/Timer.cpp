#include "Vorpa/Timer.hpp"

#include "Vorpa/Mutexes.hpp"

VorpaTimer::VorpaTimer(std::string objclass, std::string objname)
    : VorpaObject(std::move(objclass), std::move(objname), true), id(NextId())
{
}

int VorpaTimer::NextId()
{
    static std::atomic<int> next_timer_id{0};
    return next_timer_id++;
}

void VorpaTimer::Tick(double timestamp, VorpaThread* thread)
{
    const std::uint64_t count = ++current_ticks;
    VorpaEvent e;
    e.type = VORPA_EVENT_TIMER;
    e.source = this;
    e.window = nullptr;
    e.timestamp = timestamp;
    e.timer = TIMER_EVENT_DATA(this, Source(), static_cast<std::int64_t>(count));
    EmitEvent(e, thread);
}

std::uint64_t VorpaTimer::Count()
{
    RefreshTimer(MAIN_THREAD);
    return current_ticks;
}

// The mark is read before the count: a take on another thread only ever
// moves the mark up to a count already reached, so the difference cannot wrap.
std::uint64_t VorpaTimer::UntakenTicks() const
{
    const std::uint64_t mark = previous_ticks;
    return current_ticks - mark;
}

// Moves the mark to the count as one step, so two takers never count a tick
// twice nor move the mark backwards.
std::uint64_t VorpaTimer::TakeTicks()
{
    std::uint64_t mark = previous_ticks;
    std::uint64_t now = current_ticks;
    while (!previous_ticks.compare_exchange_weak(mark, now)) {
        now = current_ticks;
    }
    return now - mark;
}

std::uint64_t VorpaTimer::TicksPassed()
{
    RefreshTimer(MAIN_THREAD);
    return UntakenTicks();
}

double VorpaTimer::TimePassed()
{
    RefreshTimer(MAIN_THREAD);
    return static_cast<double>(UntakenTicks()) * spt;
}

std::int32_t VorpaTimer::TakeAllTicks()
{
    RefreshTimer(MAIN_THREAD);
    return static_cast<std::int32_t>(TakeTicks());
}

double VorpaTimer::TakeAllTime()
{
    RefreshTimer(MAIN_THREAD);
    return static_cast<double>(TakeTicks()) * spt;
}

void VorpaTimer::ReadEvents()
{
    RefreshTimer(MAIN_THREAD);
}

bool VorpaTimer::SetSecondsPerTick(double seconds_per_tick)
{
    if (!(seconds_per_tick > 0.0)) {
        return false;
    }
    spt = seconds_per_tick;
    return true;
}

void VorpaTimer::ClearTicks()
{
    RefreshTimer(MAIN_THREAD);
    previous_ticks = current_ticks.load();
}
