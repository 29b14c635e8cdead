#ifndef ZELK_BENCHMARKS_FOREIGNCLIENT_HPP
#define ZELK_BENCHMARKS_FOREIGNCLIENT_HPP

// A chess program measured from outside, as a user's desktop sees it: started
// as a process of its own in a run directory, its window found on the X
// server by the process id it bears (_NET_WM_PID), its frames seen through the server's DAMAGE extension
// and its pixels read back, its input given through XTEST, its CPU time and
// memory read from /proc.

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

// Xlib's macros (None, Bool, Status, ...) would break whatever includes this.
struct _XDisplay;

namespace zelkbench {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start);

// A scratch folder of its own, removed at the end: a home whose ALSA default
// device is the null device (Xvfb has no sound card), and the run directory a
// client expects: DejaVu Sans as "Verdana.ttf" and, when the build made one,
// the tile sheet at its path.
class RunDirectory {
public:
    // tile_sheet: the build's tile sheet; when there is no such file the
    // pieces are not drawn.
    explicit RunDirectory(const std::string& tile_sheet);
    ~RunDirectory();
    RunDirectory(const RunDirectory&) = delete;
    RunDirectory& operator=(const RunDirectory&) = delete;

    const std::string& Home() const { return home; }
    const std::string& Run() const { return run; }
    bool HasTileSheet() const { return tiles; }

private:
    std::string root;
    std::string home;
    std::string run;
    bool tiles = false;
};

// CPU seconds of a process by thread: the main thread, the software
// renderer's threads (llvmpipe), and every other thread (the audio mixer,
// the event threads, the timer).
struct CpuSplit {
    double main = 0.0;
    double renderer = 0.0;
    double other = 0.0;

    double Total() const;
};

CpuSplit operator-(const CpuSplit& a, const CpuSplit& b);

// A program started in a folder with HOME set to another; its standard output
// and error go to files of the folder. Killed and reaped at the end if it is
// still running.
class ClientProcess {
public:
    ClientProcess(const std::string& program, const RunDirectory& where, const std::string& name);
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }
    // Just before the exec was asked for.
    Clock::time_point StartTime() const { return start; }

    // User and system CPU of the whole process, all its threads.
    double CpuSeconds() const;
    // The same of the threads still running, by kind.
    CpuSplit CpuByThread() const;
    // A line of /proc/<pid>/status in KiB ("VmHWM", "VmRSS"); -1 when gone.
    long StatusKiB(const std::string& field) const;

    // The exit status, or -1 when the process did not end within the time
    // (or was killed by a signal).
    int WaitForExit(double seconds);

    std::string StandardOutput() const;
    std::string StandardError() const;

private:
    pid_t pid = -1;
    bool reaped = false;
    Clock::time_point start;
    std::string out_path;
    std::string err_path;
};

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Each channel within a few steps: the renderer's rounding.
bool Near(Rgb a, Rgb b);
bool Near(const std::vector<Rgb>& a, const std::vector<Rgb>& b);

// The top-level window of another process, on a connection of our own.
class ClientWindow {
public:
    ClientWindow();
    ~ClientWindow();
    ClientWindow(const ClientWindow&) = delete;
    ClientWindow& operator=(const ClientWindow&) = delete;

    // The server has XTEST and DAMAGE, and the connection is open.
    bool Ready() const { return ready; }

    // Looks once for a mapped top-level window of that process; once found,
    // its frames are counted and positions are within it.
    bool Find(pid_t owner);
    bool Found() const { return window != 0; }
    // When Find first saw the window mapped.
    Clock::time_point FoundAt() const { return found_at; }

    // Waits until the window is found and shows the first position's board
    // (the green strip right of it, D4 in Black's magenta, E4 in White's
    // cyan, at scale 0.75), or the time runs out.
    bool WaitForBoard(pid_t owner, double seconds);
    // A rectangle of the window, row by row.
    std::vector<Rgb> Pixels(int x, int y, int w, int h);
    // Waits for a flipped frame in which the rectangle no longer holds those
    // pixels, or the time.
    bool WaitForChange(int x, int y, int w, int h, const std::vector<Rgb>& before, double seconds);

    // Waits for the next flip (the window's contents replaced) or the time.
    bool WaitForFrame(double seconds);
    // Flips over a span: frames within a few milliseconds of each other are
    // one flip.
    int CountFrames(double seconds);

    void MoveTo(int x, int y);
    void MoveOutside();
    void Button(unsigned button, bool down);
    void Click(unsigned button);
    // A key by its X key symbol (XK_Escape, ...), with modifier keys held.
    void Key(unsigned long keysym, const std::vector<unsigned long>& held = {});

private:
    bool Owned(unsigned long candidate, pid_t owner);
    void Track(unsigned long found);
    bool NextDamage(double seconds);

    _XDisplay* x = nullptr;
    bool ready = false;
    int damage_event = 0;
    unsigned long window = 0;
    Clock::time_point found_at;
    unsigned long damage = 0;
    int origin_x = 0;
    int origin_y = 0;
};

// Median and max of samples (0 for none).
double Median(std::vector<double> values);
double Max(const std::vector<double>& values);

} // namespace zelkbench

#endif // ZELK_BENCHMARKS_FOREIGNCLIENT_HPP
