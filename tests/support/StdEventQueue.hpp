#ifndef VORPA_TESTS_STDEVENTQUEUE_HPP
#define VORPA_TESTS_STDEVENTQUEUE_HPP

// An event queue on a standard-library mutex and condition variable, for
// testing the queue logic without a platform backend. It has no feeding
// thread: events arrive through PushEvent or from sources it listens to.

#include "StdThreads.hpp"

#include "Vorpa/EventQueue.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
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
    // Stands in for the backend's feeding thread.
    void SetFeedingThread(VorpaThread* t) { SetOurThread(t); }
    // A wake-up with nothing queued, as a spurious one of the platform.
    void WakeWaitersWithoutEvent() { cond_var->BroadcastCondition(); }

private:
    std::unique_ptr<VorpaMutex> owned_mutex;
    std::unique_ptr<StdConditionVar> owned_cond_var;
};

// A plain source whose emission the tests drive.
class TestSource : public VorpaEventSource {
public:
    void Emit(int type, VorpaThread* thread = MAIN_THREAD);
};

// Counts what it receives; safe to call from several threads.
class RecordingListener : public VorpaEventListener {
public:
    void RespondToEvent(VorpaEvent e, VorpaThread* thread) override;

    int Count() const { return count; }
    std::vector<int> Types() const;

private:
    std::atomic<int> count{0};
    mutable std::mutex types_guard;
    std::vector<int> types;
};

} // namespace vorpatest

#endif // VORPA_TESTS_STDEVENTQUEUE_HPP
