#ifndef VORPA_TESTS_EVENTPROBES_HPP
#define VORPA_TESTS_EVENTPROBES_HPP

// A source and a listener of events that the tests drive and read, for any
// queue, timer or window, whichever backend made it.

#include "Vorpa/EventQueue.hpp"

#include <condition_variable>
#include <functional>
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

// A plain source that can be told to stop broadcasting, as a source's own
// destruction would.
class StoppableSource : public TestSource {
public:
    using VorpaEventSource::StopBroadcasting;
};

// Every event its sources emit, from whichever thread, with that thread.
class RecordingListener : public VorpaEventListener {
public:
    struct Heard {
        VorpaEvent event;
        VorpaThread* thread;
    };

    // It leaves its sources before what it recorded goes.
    ~RecordingListener() override;
    void RespondToEvent(VorpaEvent e, VorpaThread* thread) override;

    int Count() const;
    std::vector<int> Types() const;
    // The first event of that type (and window, when given) heard so far or
    // within the seconds given; false when none came.
    bool WaitFor(int type, const VorpaGraphicsContext* window, double seconds, Heard* heard = nullptr);
    // The first event heard so far or within the seconds given that is wanted.
    bool WaitFor(const std::function<bool(const VorpaEvent&)>& wanted, double seconds, Heard* heard = nullptr);
    void Forget();

private:
    mutable std::mutex guard;
    std::condition_variable arrived;
    std::vector<Heard> events;
};

} // namespace vorpatest

#endif // VORPA_TESTS_EVENTPROBES_HPP
