/*
 * Owns a standard mutex and condition variable for the queue from Create to Destroy, and lends
 * them to the base handler through its mutex and cond_var pointers, which Valid checks.
 */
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
    return true;
}

void StdEventQueue::Destroy()
{
    // Handling stops first, while the pointers still reach live objects.
    StopHandlingEvents();
    mutex = nullptr;
    cond_var = nullptr;
    owned_cond_var.reset();
    owned_mutex.reset();
}

} // namespace vorpatest
