// ZelkClient against the same work done with Allegro 5 alone
// (zelk_client_baseline), measured from outside under an X server, the two
// in turn in one run:
//   start-up   exec to the window mapped, and to the first flipped frame
//              that shows the board
//   idle CPU   user + system CPU of the whole process per flipped frame at
//              the 60 Hz redraw, the pointer away from the window
//   click      a synthetic click on E2 to the first flipped frame that shows
//              the square picked up
//   peak RSS   VmHWM once started and idle
// and whether Escape ends each with status 0. Needs an X display with XTEST
// and DAMAGE: `make bench` runs it under Xvfb. It ends with status 1 when a
// goal is missed, or a figure could not be measured: `make bench` then fails,
// having run every other benchmark before this one, and the lines above its
// verdicts say by how much (a loaded machine misses the goals in time).
//
//   zelk_client_display_benchmark [rounds]      (default 5)

#include "ClientRunFolder.hpp"
#include "ForeignClient.hpp"

#include "endtoend/ChildProgram.hpp"

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using zelkbench::Clock;
using zelkbench::FrameWatch;
using vorpatest::ClientRunFolder;

constexpr double kXBoardStartup = 0.23;
constexpr double kFramePeriod = 1.0 / 60.0;
constexpr double kIdleSeconds = 5.0;
constexpr int kClicks = 7;
// Beyond the screen: the server keeps the pointer at its far corner, away
// from the window.
constexpr int kFarAway = 1 << 14;

// E2, whose pawn can move; the strip along its left edge is where the
// picked-up square's frame shows, and no hover highlight reaches it.
constexpr int kE2X = 4 * 96 + 48;
constexpr int kE2Y = 6 * 96 + 48;
const x11test::Box kE2Strip{4 * 96, 6 * 96 + 14, 12, 68};

struct Program {
    const char* label;
    std::string path;
};

struct Figures {
    double mapped = -1.0;
    double startup = -1.0;
    double cpu_per_frame = -1.0;
    double frames_per_second = 0.0;
    zelkbench::CpuSplit split; // per frame
    long peak_kib = -1;
    std::vector<double> clicks;
    int exit_status = -1;
};

// Seconds from the click to the flipped frame that shows the square picked
// up; -1 when none came within a second. The pointer rests on E2 first, so
// that the hover highlights are already drawn; the right button puts the
// piece down again.
double ClickToFrame(x11test::XSession& session, FrameWatch& frames, int sample)
{
    session.MoveTo(kE2X + (sample % 2 == 0 ? -12 : 12), kE2Y);
    frames.CountFrames(10 * kFramePeriod);
    const x11test::Screenshot before = session.Grab(kE2Strip);
    const Clock::time_point pressed = Clock::now();
    session.Click(x11test::Button::Left);
    const bool shown = zelkbench::WaitForChange(session, frames, kE2Strip, before, 1.0);
    const double latency = shown ? zelkbench::SecondsSince(pressed) : -1.0;
    session.Click(x11test::Button::Right);
    frames.CountFrames(6 * kFramePeriod);
    return latency;
}

void MeasureIdle(FrameWatch& frames, pid_t pid, Figures& figures)
{
    frames.CountFrames(1.0); // settled
    const double cpu_before = zelkbench::CpuSeconds(pid);
    const zelkbench::CpuSplit split_before = zelkbench::CpuByThread(pid);
    const int flips = frames.CountFrames(kIdleSeconds);
    const double cpu = zelkbench::CpuSeconds(pid) - cpu_before;
    const zelkbench::CpuSplit split = zelkbench::CpuByThread(pid) - split_before;
    figures.frames_per_second = flips / kIdleSeconds;
    if (flips > 0) {
        figures.cpu_per_frame = cpu / flips;
        figures.split = {split.main / flips, split.renderer / flips, split.other / flips};
    }
    figures.peak_kib = zelkbench::StatusKiB(pid, "VmHWM");
}

Figures Measure(const Program& program, const ClientRunFolder& run)
{
    Figures figures;
    x11test::XSession session;
    if (!session.Ready()) {
        std::fprintf(stderr, "%s: no connection to the X server with XTEST\n", program.label);
        return figures;
    }
    session.MoveToScreen(kFarAway, kFarAway);
    const Clock::time_point start = Clock::now();
    e2e::ChildProgram process(program.path, run.Run(), {{"HOME", run.Home()}});
    const zelkbench::BoardSeen seen =
        process.Started() ? zelkbench::WaitForBoard(session, process, 20.0) : zelkbench::BoardSeen{};
    if (seen.window == 0) {
        std::fprintf(stderr, "%s: no board on the screen\n%s", program.label, process.Errors().c_str());
        return figures;
    }
    FrameWatch frames(seen.window);
    if (!frames.Ready()) {
        std::fprintf(stderr, "%s: no DAMAGE\n", program.label);
        return figures;
    }
    figures.startup = zelkbench::SecondsSince(start);
    figures.mapped = std::chrono::duration<double>(seen.mapped - start).count();
    MeasureIdle(frames, process.Id(), figures);
    for (int i = 0; i < kClicks; ++i) {
        figures.clicks.push_back(ClickToFrame(session, frames, i));
    }
    session.MoveToScreen(kFarAway, kFarAway);
    session.Tap(XK_Escape);
    const std::optional<int> status = process.WaitForExit(std::chrono::seconds(10));
    figures.exit_status = status ? zelkbench::ExitStatus(*status) : -1;
    return figures;
}

bool Measured(const Figures& f)
{
    return f.startup >= 0.0 && f.cpu_per_frame >= 0.0 && f.peak_kib > 0 && !f.clicks.empty();
}

void PrintRun(int round, const char* label, const Figures& f)
{
    std::printf("round %d %-10s mapped %7.1f ms  board %7.1f ms  idle %5.1f frames/s %6.2f ms CPU/frame "
                "(main %5.2f, llvmpipe %5.2f, other %5.2f)  VmHWM %7ld KiB  "
                "click->frame median %5.1f ms max %5.1f ms  exit status %d\n",
                round, label, 1e3 * f.mapped, 1e3 * f.startup, f.frames_per_second, 1e3 * f.cpu_per_frame,
                1e3 * f.split.main, 1e3 * f.split.renderer, 1e3 * f.split.other, f.peak_kib,
                1e3 * zelkbench::Median(f.clicks), 1e3 * zelkbench::Max(f.clicks), f.exit_status);
}

const char* Verdict(bool met)
{
    return met ? "goal met" : "GOAL MISSED";
}

struct Series {
    std::vector<double> client;
    std::vector<double> baseline;
    std::vector<double> ratios;

    void Add(double c, double b)
    {
        client.push_back(c);
        baseline.push_back(b);
        ratios.push_back(b > 0.0 ? c / b : 0.0);
    }
};

void PrintSeries(const char* what, const Series& s, double scale, const char* unit)
{
    std::printf("%-22s ZelkClient median %8.2f %s (max %8.2f)   raw Allegro median %8.2f %s (max %8.2f)   "
                "ratio median %.2f\n",
                what, scale * zelkbench::Median(s.client), unit, scale * zelkbench::Max(s.client),
                scale * zelkbench::Median(s.baseline), unit, scale * zelkbench::Max(s.baseline),
                zelkbench::Median(s.ratios));
}

// Returns whether every goal was met.
bool Summarize(const std::vector<std::pair<Figures, Figures>>& rounds)
{
    Series mapped, startup, cpu, main, renderer, other, peak;
    std::vector<double> client_clicks, baseline_clicks;
    bool clean = true;
    bool measured = true;
    for (const auto& [client, baseline] : rounds) {
        measured = measured && Measured(client) && Measured(baseline);
        mapped.Add(client.mapped, baseline.mapped);
        startup.Add(client.startup, baseline.startup);
        cpu.Add(client.cpu_per_frame, baseline.cpu_per_frame);
        main.Add(client.split.main, baseline.split.main);
        renderer.Add(client.split.renderer, baseline.split.renderer);
        other.Add(client.split.other, baseline.split.other);
        peak.Add(double(client.peak_kib), double(baseline.peak_kib));
        client_clicks.insert(client_clicks.end(), client.clicks.begin(), client.clicks.end());
        baseline_clicks.insert(baseline_clicks.end(), baseline.clicks.begin(), baseline.clicks.end());
        clean = clean && client.exit_status == 0 && baseline.exit_status == 0;
        for (double c : client.clicks) {
            clean = clean && c >= 0.0;
        }
    }
    std::printf("\n");
    PrintSeries("exec to window mapped", mapped, 1e3, "ms");
    PrintSeries("exec to board frame", startup, 1e3, "ms");
    PrintSeries("idle CPU per frame", cpu, 1e3, "ms");
    PrintSeries(" main thread", main, 1e3, "ms");
    PrintSeries(" llvmpipe threads", renderer, 1e3, "ms");
    PrintSeries(" other threads", other, 1e3, "ms");
    PrintSeries("peak RSS (VmHWM)", peak, 1.0 / 1024, "MiB");
    std::printf("%-22s ZelkClient median %8.2f ms (max %8.2f)   raw Allegro median %8.2f ms (max %8.2f)   %zu samples\n",
                "click to frame", 1e3 * zelkbench::Median(client_clicks), 1e3 * zelkbench::Max(client_clicks),
                1e3 * zelkbench::Median(baseline_clicks), 1e3 * zelkbench::Max(baseline_clicks),
                client_clicks.size());
    const bool mapped_quickly = measured && zelkbench::Median(mapped.client) <= kXBoardStartup;
    const bool quick = measured && zelkbench::Median(startup.client) <= kXBoardStartup;
    const bool lean = measured && zelkbench::Median(cpu.ratios) <= 1.2;
    const bool prompt = measured && zelkbench::Max(client_clicks) <= 2 * kFramePeriod;
    const bool small = measured && zelkbench::Median(peak.ratios) <= 1.1;
    std::printf("\nwindow mapped within %.2f s (XBoard maps its window in that): %s\n", kXBoardStartup,
                Verdict(mapped_quickly));
    std::printf("first board frame within %.2f s: %s\n", kXBoardStartup, Verdict(quick));
    std::printf("idle CPU per frame <= 1.2 x raw Allegro: %s\n", Verdict(lean));
    std::printf("click to frame within 2 frames (%.1f ms), every sample: %s\n", 2e3 * kFramePeriod, Verdict(prompt));
    std::printf("peak RSS <= 1.1 x raw Allegro: %s\n", Verdict(small));
    std::printf("Escape ends both with status 0 every round, every click seen: %s\n", Verdict(clean));
    return mapped_quickly && quick && lean && prompt && small && clean;
}

} // namespace

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::printf("zelk client benchmark: no X display, skipped (make bench runs it under Xvfb)\n");
        return 0;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    // Each round's line shows as soon as it is measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const ClientRunFolder run(vorpatest::TemporaryPath("zelk-bench"));
    std::printf("ZelkClient against raw Allegro 5, %d rounds in turn; pieces %s\n", rounds,
                run.HasTileSheet() ? "drawn" : "not drawn (no tile sheet in the build)");
    const Program client{"ZelkClient", ZELK_CLIENT};
    const Program baseline{"raw", ZELK_CLIENT_BASELINE};
    std::vector<std::pair<Figures, Figures>> results;
    for (int round = 1; round <= rounds; ++round) {
        // Each goes first in every other round: neither always finds a warm
        // file cache or a quiet server.
        const bool client_first = round % 2 == 1;
        Figures first = Measure(client_first ? client : baseline, run);
        Figures second = Measure(client_first ? baseline : client, run);
        results.emplace_back(client_first ? std::move(first) : std::move(second),
                             client_first ? std::move(second) : std::move(first));
        PrintRun(round, client.label, results.back().first);
        PrintRun(round, baseline.label, results.back().second);
    }
    return Summarize(results) ? 0 : 1;
}
