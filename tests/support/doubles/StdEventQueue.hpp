#ifndef VORPA_TESTS_STDEVENTQUEUE_HPP
#define VORPA_TESTS_STDEVENTQUEUE_HPP

// An event queue on a standard-library mutex and condition variable, for
// testing the queue logic without a platform backend. It has no feeding
// thread: events arrive through PushEvent or from sources it listens to.

#include "StdThreads.hpp"

#include "Vorpa/EventQueue.hpp"

#include <memory>
#include <string>

namespace vorpatest {

class StdEventQueue : public VorpaEventHandler {
public:
    explicit StdEventQueue(const std::string& name = "StdEventQueue", bool delay_emitted_events = false);
    ~StdEventQueue() override;

    bool Create() override;
    void Destroy() override;
    bool Valid() override { return mutex != nullptr && cond_var != nullptr; }

    VorpaMutex* Mutex() const { return mutex; }
    // A wake-up with nothing queued, as a spurious one of the platform.
    void WakeWaitersWithoutEvent() { cond_var->BroadcastCondition(); }

private:
    std::unique_ptr<VorpaMutex> owned_mutex;
    std::unique_ptr<StdConditionVar> owned_cond_var;
};

} // namespace vorpatest

#endif // VORPA_TESTS_STDEVENTQUEUE_HPP
