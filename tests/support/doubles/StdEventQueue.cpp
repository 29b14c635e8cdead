#include "StdEventQueue.hpp"

namespace vorpatest {

StdEventQueue::StdEventQueue(const std::string& name, bool delay_emitted_events)
    : VorpaEventHandler("StdEventQueue", name, delay_emitted_events)
{
}

StdEventQueue::~StdEventQueue()
{
    StdEventQueue::Destroy();
}

bool StdEventQueue::Create()
{
    owned_mutex = std::make_unique<CXX11Mutex>("StdEventQueue::mutex", true);
    owned_cond_var = std::make_unique<StdConditionVar>("StdEventQueue::cond_var");
    if (!owned_mutex->Create(false, false) || !owned_cond_var->Create()) {
        return false;
    }
    mutex = owned_mutex.get();
    cond_var = owned_cond_var.get();
    SetOurThread(MAIN_THREAD);
    return true;
}

void StdEventQueue::Destroy()
{
    StopHandlingEvents();
    mutex = nullptr;
    cond_var = nullptr;
    owned_cond_var.reset();
    owned_mutex.reset();
}

void TestSource::Emit(int type, VorpaThread* thread)
{
    VorpaEvent e;
    e.type = type;
    e.source = this;
    EmitEvent(e, thread);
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
