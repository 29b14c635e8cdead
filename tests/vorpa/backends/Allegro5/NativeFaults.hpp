#ifndef VORPA_TESTS_NATIVEFAULTS_HPP
#define VORPA_TESTS_NATIVEFAULTS_HPP

// Native creations that fail on request. A program that compiles
// NativeFaults.cpp in defines Allegro's al_create_thread,
// al_create_event_queue, al_create_timer and al_create_display itself: its definitions take the
// place of Allegro's for the whole program, pass each call on to Allegro, and
// return null instead while the calling thread holds a FailNative for that
// kind. The queues are also counted, so a test can see that what was made was
// released.

namespace a5faults {

enum class Native { Thread, EventQueue, Timer, Display };

// The calling thread's calls of that kind fail, after `succeeding` of them
// have passed, for as long as this object lives.
class FailNative {
public:
    explicit FailNative(Native what, int succeeding = 0);
    ~FailNative();
    FailNative(const FailNative&) = delete;
    FailNative& operator=(const FailNative&) = delete;

    // How many calls failed.
    int Failed() const;

private:
    Native what;
};

// Event queues made and not yet destroyed, by any thread of the program.
int LiveEventQueues();

} // namespace a5faults

#endif // VORPA_TESTS_NATIVEFAULTS_HPP
