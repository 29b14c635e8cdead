// Soak of ZelkClient under an X server, driven from outside as a player
// would: 10,000 synthetic mouse events, among them 500 moves played by
// clicks (the knights out and back, B1-C3, B8-C6, C3-B1, C6-B8, legal for
// ever), a new game by Ctrl+R after every 101 moves (Black to move), the
// pointer wandering over the empty middle of the board between moves. Each
// move and each new game is awaited on the screen (the side list turns to
// the other side) before the next: the keyboard and the mouse reach the
// client's queue through threads of their own, so a key and a click sent
// together may arrive in either order. The log must hold every move at the
// end. Prints the resident memory every 25 moves, the first warm sample
// against the last; then Escape must end the client with status 0. Needs an
// X display with XTEST and DAMAGE: `make soak` runs it under Xvfb.

#include "ClientRunFolder.hpp"
#include "ForeignClient.hpp"

#include "endtoend/ChildProgram.hpp"

#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using zelkbench::Clock;
using zelkbench::FrameWatch;
using vorpatest::ClientRunFolder;

constexpr int kMoves = 500;
constexpr int kMouseEvents = 10000;
constexpr int kEventsPerMove = kMouseEvents / kMoves;
constexpr int kEventsToPlay = 6; // two motions, two clicks
constexpr int kWanderPerMove = kEventsPerMove - kEventsToPlay;
constexpr int kGameLength = 101; // odd: Black is to move when it ends
constexpr int kSampleEvery = 25;
constexpr int kWarmAfter = 50;
const char* const kPlayed = "Advance Human Player return true";
const char* const kRefused = "Advance Human Player return false";

// The first line of the side list: the side to move.
const x11test::Box kSideToMove{784, 8, 64, 16};
constexpr int kFarAway = 1 << 14;

struct Square {
    int col;
    int row;
};

struct Move {
    Square from;
    Square to;
};

const std::array<Move, 4> kKnightsOutAndBack = {{{{1, 0}, {2, 2}}, {{1, 7}, {2, 5}}, {{2, 2}, {1, 0}}, {{2, 5}, {1, 7}}}};

int CentreX(Square s)
{
    return s.col * 96 + 48;
}

int CentreY(Square s)
{
    return (7 - s.row) * 96 + 48;
}

// Over ranks 4 and 5, which the knights never reach: no piece under the
// pointer, and never the square of the next move.
void Wander(x11test::XSession& session, int move)
{
    for (int i = 0; i < kWanderPerMove; ++i) {
        const int step = move * kWanderPerMove + i;
        session.MoveTo(8 + (step * 37) % 752, 300 + (step * 13) % 170);
    }
}

void Play(x11test::XSession& session, const Move& move)
{
    session.MoveTo(CentreX(move.from), CentreY(move.from));
    session.Click(x11test::Button::Left);
    session.MoveTo(CentreX(move.to), CentreY(move.to));
    session.Click(x11test::Button::Left);
}

bool NewGame(x11test::XSession& session, FrameWatch& frames)
{
    const x11test::Screenshot side = session.Grab(kSideToMove);
    session.Tap(XK_r, {XK_Control_L});
    return zelkbench::WaitForChange(session, frames, kSideToMove, side, 5.0);
}

int Occurrences(const std::string& text, const std::string& wanted)
{
    int count = 0;
    for (std::size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + wanted.size())) {
        ++count;
    }
    return count;
}

struct Sample {
    int moves;
    long rss_kib;
};

// Plays every move; false, with the reason on standard error, at the first
// that does not show.
bool Soak(x11test::XSession& session, FrameWatch& frames, pid_t client, std::vector<Sample>& samples)
{
    int phase = 0; // of the knights' round trip, from a new game
    for (int move = 0; move < kMoves; ++move) {
        Wander(session, move);
        const x11test::Screenshot side = session.Grab(kSideToMove);
        Play(session, kKnightsOutAndBack[std::size_t(phase++ % 4)]);
        if (!zelkbench::WaitForChange(session, frames, kSideToMove, side, 5.0)) {
            std::fprintf(stderr, "move %d was not played\n", move + 1);
            return false;
        }
        // The new game shows as White's list again.
        if (phase == kGameLength) {
            if (!NewGame(session, frames)) {
                std::fprintf(stderr, "no new game after move %d\n", move + 1);
                return false;
            }
            phase = 0;
        }
        if ((move + 1) % kSampleEvery == 0) {
            samples.push_back({move + 1, zelkbench::StatusKiB(client, "VmRSS")});
        }
    }
    return true;
}

void PrintMemory(const std::vector<Sample>& samples, pid_t client)
{
    std::printf("VmRSS:");
    long warm = -1;
    for (const Sample& s : samples) {
        std::printf(" %d:%ld", s.moves, s.rss_kib);
        warm = s.moves == kWarmAfter ? s.rss_kib : warm;
    }
    const long last = samples.back().rss_kib;
    std::printf(" (moves:KiB)\nresident memory once warm (after %d moves) %ld KiB, at the end %ld KiB (%+ld KiB)\n",
                kWarmAfter, warm, last, last - warm);
    std::printf("peak resident memory (VmHWM) %ld KiB\n", zelkbench::StatusKiB(client, "VmHWM"));
}

} // namespace

int main()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::printf("zelk client soak: no X display, skipped (make soak runs it under Xvfb)\n");
        return 0;
    }
    x11test::XSession session;
    if (!session.Ready()) {
        std::fprintf(stderr, "no connection to the X server with XTEST\n");
        return 1;
    }
    const ClientRunFolder run(vorpatest::TemporaryPath("zelk-bench"));
    session.MoveToScreen(kFarAway, kFarAway);
    e2e::ChildProgram client(ZELK_CLIENT, run.Run(), {{"HOME", run.Home()}});
    const zelkbench::BoardSeen seen =
        client.Started() ? zelkbench::WaitForBoard(session, client, 20.0) : zelkbench::BoardSeen{};
    FrameWatch frames(seen.window);
    if (seen.window == 0 || !frames.Ready()) {
        std::fprintf(stderr, "no board on the screen, or no DAMAGE\n%s", client.Errors().c_str());
        return 1;
    }
    std::vector<Sample> samples{{0, zelkbench::StatusKiB(client.Id(), "VmRSS")}};
    const Clock::time_point begin = Clock::now();
    const bool soaked = Soak(session, frames, client.Id(), samples);
    std::printf("%d mouse events, %d moves played in %.1f s\n", samples.back().moves * kEventsPerMove,
                samples.back().moves, zelkbench::SecondsSince(begin));
    PrintMemory(samples, client.Id());
    session.Tap(XK_Escape);
    const std::optional<int> ended = client.WaitForExit(std::chrono::seconds(10));
    const int status = ended ? zelkbench::ExitStatus(*ended) : -1;
    const std::string log = client.Output();
    const int played = Occurrences(log, kPlayed);
    const int refused = Occurrences(log, kRefused);
    std::printf("Escape: exit status %d; the log holds %d moves played, %d refused\n", status, played, refused);
    return soaked && status == 0 && played == kMoves && refused == 0 ? 0 : 1;
}
