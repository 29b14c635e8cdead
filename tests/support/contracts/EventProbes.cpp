/*
 * Builds events of a chosen type and source, lets a test source emit them, and records each
 * received type under a mutex so several threads may deliver to one listener.
 */
#include "EventProbes.hpp"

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

void RecordingListener::RespondToEvent(VorpaEvent e, VorpaThread*)
{
    std::lock_guard<std::mutex> hold(types_guard);
    types.push_back(e.type);
    ++count;
}

std::vector<int> RecordingListener::Types() const
{
    std::lock_guard<std::mutex> hold(types_guard);
    return types;
}

} // namespace vorpatest
