/*
 * A test event source, and a listener that records every event with its thread under a mutex and
 * wakes waiters on each arrival. WaitFor searches what is already recorded before it waits, so an
 * event that came before the call still counts.
 */
#include "EventProbes.hpp"

#include "TimeScale.hpp"

#include <algorithm>
#include <chrono>

namespace vorpatest {

VorpaEvent EventOfType(int type, VorpaEventSource* source)
{
    VorpaEvent e;
    e.type = type;
    e.source = source;
    return e;
}

void TestSource::Emit(int type, VorpaThread* thread)
{
    EmitEvent(EventOfType(type, this), thread);
}

RecordingListener::~RecordingListener()
{
    StopListening();
}

void RecordingListener::RespondToEvent(VorpaEvent e, VorpaThread* thread)
{
    {
        std::lock_guard<std::mutex> hold(guard);
        events.push_back({e, thread});
    }
    // Notified after the lock is released, so a woken waiter can take it at once.
    arrived.notify_all();
}

int RecordingListener::Count() const
{
    std::lock_guard<std::mutex> hold(guard);
    return static_cast<int>(events.size());
}

std::vector<int> RecordingListener::Types() const
{
    std::lock_guard<std::mutex> hold(guard);
    std::vector<int> types;
    for (const Heard& h : events) {
        types.push_back(h.event.type);
    }
    return types;
}

bool RecordingListener::WaitFor(int type, const VorpaGraphicsContext* window, double seconds, Heard* heard)
{
    // A null window matches the events of any window.
    return WaitFor(
        [&](const VorpaEvent& e) { return e.type == type && (window == nullptr || e.window == window); }, seconds,
        heard);
}

bool RecordingListener::WaitFor(const std::function<bool(const VorpaEvent&)>& wanted, double seconds, Heard* heard)
{
    std::unique_lock<std::mutex> hold(guard);
    const auto match = [&] {
        return std::find_if(events.begin(), events.end(), [&](const Heard& h) { return wanted(h.event); });
    };
    // The predicate is checked before sleeping and after each wake, so spurious wakes are ignored.
    // The timeout passes through Scaled.
    const bool found = arrived.wait_for(hold, std::chrono::duration<double>(Scaled(seconds)),
                                        [&] { return match() != events.end(); });
    // The search runs again under the lock, which is still held, to copy the first match.
    if (found && heard != nullptr) {
        *heard = *match();
    }
    return found;
}

void RecordingListener::Forget()
{
    std::lock_guard<std::mutex> hold(guard);
    events.clear();
}

} // namespace vorpatest
