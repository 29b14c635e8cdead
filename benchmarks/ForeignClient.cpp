/*
 * Reads a child process's CPU time and memory from /proc, watches a window's flips through the X
 * DAMAGE extension, and reduces samples to a median and a max. StatSeconds parses a stat file for
 * both the whole-process figure and the per-thread split, which sorts each task as the main
 * thread, an llvmpipe thread or other. FrameWatch keeps an X connection of its own: WaitForFrame
 * takes one damage report and clears it, CountFrames merges reports under 4 ms apart into one
 * flip, and WaitForChange pairs a flip with a screenshot compare. WaitForBoard polls every
 * millisecond until three probe pixels match or the program ends.
 */
#include "ForeignClient.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelkbench {

namespace {

// Damage events closer than this belong to one flip.
constexpr double kSameFlip = 0.004;

// A file that cannot be opened gives an empty string, which StatSeconds turns into -1.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// User and system CPU of a process or thread from its stat file; -1 when it
// is gone.
double StatSeconds(const std::string& path)
{
    const std::string stat = ReadFile(path);
    // The command name may hold spaces and parentheses: the fields that
    // follow it start after the last ')'. utime and stime are the 12th and
    // 13th of them.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 0; i < 11; ++i) {
        fields >> field;
    }
    unsigned long long user = 0;
    unsigned long long system = 0;
    fields >> user >> system;
    // Both values are in clock ticks: with 100 ticks a second, 250 + 50 ticks give 3.0 seconds.
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ------------------------------------------------------------------- /proc

double CpuSeconds(pid_t pid)
{
    return StatSeconds("/proc/" + std::to_string(pid) + "/stat");
}

CpuSplit CpuByThread(pid_t pid)
{
    namespace fs = std::filesystem;
    CpuSplit split;
    // When the process has gone, the error code leaves the iterator empty instead of throwing, and
    // the split stays all zero.
    std::error_code gone;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", gone)) {
        // A thread that ends between the listing and the read gives -1, which is counted as 0.
        const double seconds = std::max(0.0, StatSeconds((task.path() / "stat").string()));
        // The main thread's task id is the process id.
        if (task.path().filename() == std::to_string(pid)) {
            split.main += seconds;
        } else if (ReadFile((task.path() / "comm").string()).rfind("llvmpipe", 0) == 0) {
            split.renderer += seconds;
        } else {
            split.other += seconds;
        }
    }
    return split;
}

// A thread that ends between the two snapshots drops out of the later one, so a field of the
// difference can go negative.
CpuSplit operator-(const CpuSplit& a, const CpuSplit& b)
{
    return CpuSplit{a.main - b.main, a.renderer - b.renderer, a.other - b.other};
}

long StatusKiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            // strtol skips the spaces after the colon and stops at " kB": "VmRSS:   5120 kB" gives
            // 5120.
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

// ------------------------------------------------------------------ frames

FrameWatch::FrameWatch(unsigned long window)
    : x(XOpenDisplay(nullptr))
{
    // When the display does not open or the server has no DAMAGE, damage stays 0 and Ready is
    // false.
    int error_base = 0;
    if (x != nullptr && XDamageQueryExtension(x, &damage_event, &error_base)) {
        // With ReportNonEmpty the server reports only when the damage goes from empty to
        // non-empty, which is why each report is subtracted.
        damage = XDamageCreate(x, window, XDamageReportNonEmpty);
        // The sync makes the damage object exist on the server before the first wait.
        XSync(x, False);
    }
}

FrameWatch::~FrameWatch()
{
    // Closing the connection also ends the damage object created on it.
    if (x != nullptr) {
        XCloseDisplay(x);
    }
}

// A report is taken off the window at once, so that the next flip reports
// again.
bool FrameWatch::WaitForFrame(double seconds)
{
    const Clock::time_point begin = Clock::now();
    for (double left = seconds; left > 0.0; left = seconds - SecondsSince(begin)) {
        // poll is used only when nothing is already queued; the time left is rounded to
        // milliseconds, so 0.0234 s waits 23 ms.
        if (XPending(x) == 0) {
            pollfd fd{ConnectionNumber(x), POLLIN, 0};
            if (poll(&fd, 1, int(left * 1000.0 + 0.5)) <= 0) {
                return false;
            }
        }
        XEvent event;
        XNextEvent(x, &event);
        // Any other event is dropped, and the loop goes on with the time that is left.
        if (event.type == damage_event + XDamageNotify) {
            XDamageSubtract(x, damage, 0, 0);
            XFlush(x);
            return true;
        }
    }
    return false;
}

int FrameWatch::CountFrames(double seconds)
{
    const Clock::time_point begin = Clock::now();
    // last starts one second back, so the first report always counts.
    Clock::time_point last = begin - std::chrono::seconds(1);
    int flips = 0;
    for (double left = seconds; left > 0.0; left = seconds - SecondsSince(begin)) {
        if (WaitForFrame(left)) {
            // last moves on every report, so a run of reports each 3 ms apart counts once, however
            // long the run lasts.
            flips += SecondsSince(last) >= kSameFlip ? 1 : 0;
            last = Clock::now();
        }
    }
    return flips;
}

bool WaitForChange(x11test::XSession& session, FrameWatch& frames, const x11test::Box& box, const x11test::Screenshot& before,
                   double seconds)
{
    const Clock::time_point begin = Clock::now();
    for (double left = seconds; left > 0.0; left = seconds - SecondsSince(begin)) {
        // A flip that leaves the box as it was does not end the wait.
        if (frames.WaitForFrame(left) && !session.Grab(box).SameAs(before, box)) {
            return true;
        }
    }
    return false;
}

BoardSeen WaitForBoard(x11test::XSession& session, e2e::ChildProgram& program, double seconds)
{
    // Each probe is a 1 x 1 box, and all three must be near their colour.
    static const std::vector<std::pair<x11test::Box, x11test::Rgb>> board = {
        {{775, 384, 1, 1}, {0, 255, 0}}, {{336, 432, 1, 1}, {255, 0, 255}}, {{432, 432, 1, 1}, {0, 255, 255}}};
    const Clock::time_point begin = Clock::now();
    BoardSeen seen;
    unsigned long window = 0;
    while (SecondsSince(begin) < seconds && program.Running()) {
        // The window is looked up only until it is found, and the mapped time is taken at that
        // moment.
        if (window == 0 && (window = session.FindWindow(static_cast<unsigned long>(program.Id()))) != 0) {
            seen.mapped = Clock::now();
            session.UseWindow(window);
        }
        const bool shown = window != 0 && std::all_of(board.begin(), board.end(), [&session](const auto& point) {
                               const x11test::Screenshot shot = session.Grab(point.first);
                               return !shot.Empty() && x11test::Near(shot.At(point.first.x, point.first.y), point.second);
                           });
        if (shown) {
            seen.window = window;
            return seen;
        }
        usleep(1000);
    }
    return seen;
}

// A program ended by a signal gives -1.
int ExitStatus(int wait_status)
{
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

// ------------------------------------------------------------------- figures

double Median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    // The vector is taken by value, so sorting it leaves the caller's samples alone: {3, 1, 2, 4}
    // sorts to 1, 2, 3, 4, mid is 2, and the median is (2 + 3) / 2 = 2.5.
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

double Max(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

} // namespace zelkbench
