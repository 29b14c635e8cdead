#ifndef ZELK_BENCHMARKS_FOREIGNCLIENT_HPP
#define ZELK_BENCHMARKS_FOREIGNCLIENT_HPP

// What the measurements of a chess program from outside add to the
// end-to-end tests' helpers (a program started as a user starts it, its
// window found and driven through XTEST and read back): the program's CPU
// time and memory from /proc, and its frames as the X server sees them
// arrive (DAMAGE). The programs run in a ClientRunFolder (testbench).

#include "XSession.hpp"
#include "endtoend/ChildProgram.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

// Xlib's macros (None, Bool, Status, ...) would break whatever includes this.
struct _XDisplay;

namespace zelkbench {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);

// User and system CPU of the whole process, all its threads; -1 when gone.
double CpuSeconds(pid_t pid);

// CPU seconds of the threads still running, by kind: the main thread, the
// software renderer's threads (llvmpipe), and every other thread (the audio
// mixer, the event threads, the timer).
struct CpuSplit {
    double main = 0.0;
    double renderer = 0.0;
    double other = 0.0;
};

CpuSplit CpuByThread(pid_t pid);
CpuSplit operator-(const CpuSplit& a, const CpuSplit& b);

// A line of /proc/<pid>/status in KiB ("VmHWM", "VmRSS"); -1 when gone.
long StatusKiB(pid_t pid, const std::string& field);

// The flips of one window, on a connection of our own: each time the
// window's contents are replaced the server reports it.
class FrameWatch {
public:
    explicit FrameWatch(unsigned long window);
    ~FrameWatch();
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;

    // The server has DAMAGE and the connection is open.
    bool Ready() const { return damage != 0; }

    // Waits for the next flip or the time.
    bool WaitForFrame(double seconds);
    // Flips over a span: reports within a few milliseconds of each other are
    // one flip.
    int CountFrames(double seconds);

private:
    _XDisplay* x = nullptr;
    int damage_event = 0;
    unsigned long damage = 0;
};

// Waits for a flip after which the box of the window no longer looks as it
// did, or the time.
bool WaitForChange(x11test::XSession& session, FrameWatch& frames, const x11test::Box& box, const x11test::Screenshot& before,
                   double seconds);

struct BoardSeen {
    unsigned long window = 0; // 0 when the time ran out
    Clock::time_point mapped;
};

// Waits until the process has mapped its window and the window shows the
// first position's board (the green strip right of it, D4 in Black's
// magenta, E4 in White's cyan, at scale 0.75); the session uses the window
// from when it is mapped. A program that has ended is waited for no more.
BoardSeen WaitForBoard(x11test::XSession& session, e2e::ChildProgram& program, double seconds);

// The exit status of a program that ended, or -1.
int ExitStatus(int wait_status);

// Median and max of samples (0 for none).
double Median(std::vector<double> values);
double Max(const std::vector<double>& values);

} // namespace zelkbench

#endif // ZELK_BENCHMARKS_FOREIGNCLIENT_HPP
