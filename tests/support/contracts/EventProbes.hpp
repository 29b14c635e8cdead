#ifndef VORPA_TESTS_EVENTPROBES_HPP
#define VORPA_TESTS_EVENTPROBES_HPP

// A source and a listener of events that the tests drive and read, for any
// queue or timer, whichever backend made it.

#include "Vorpa/EventQueue.hpp"

#include <atomic>
#include <mutex>
#include <vector>

namespace vorpatest {

// An event of the type from the source, everything else as a new event has.
VorpaEvent EventOfType(int type, VorpaEventSource* source = nullptr);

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

#endif // VORPA_TESTS_EVENTPROBES_HPP
