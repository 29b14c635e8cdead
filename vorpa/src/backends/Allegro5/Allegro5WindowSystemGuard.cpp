#include "Allegro5WindowSystemGuard.hpp"

#include "Vorpa/Exception.hpp"

#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>

namespace {

struct XDisplayCloser {
    void operator()(Display* connection) const { XCloseDisplay(connection); }
};
using XConnection = std::unique_ptr<Display, XDisplayCloser>;

std::atomic_flag ending = ATOMIC_FLAG_INIT;

// One write, so that the line cannot be split by another thread's output.
// Only what a signal handler may call: a display name too long for the line
// is cut short.
void WriteLostLine(const char* display_name)
{
    constexpr char before[] = "The connection to the X display ";
    constexpr char after[] = " was lost; the program ends.\n";
    const char* name = display_name != nullptr ? display_name : "";
    char line[512];
    std::size_t length = 0;
    const auto append = [&line, &length](const char* text, std::size_t count) {
        std::memcpy(line + length, text, count);
        length += count;
    };
    append(before, sizeof before - 1);
    append(name, std::min(std::strlen(name), sizeof line - (sizeof before - 1) - (sizeof after - 1)));
    append(after, sizeof after - 1);
    static_cast<void>(write(STDERR_FILENO, line, length));
}

// The one thread that says the connection was lost; any other that finds it
// so waits for the process to end.
bool FirstToEnd()
{
    return !ending.test_and_set();
}

// The one that said it ends the process at once; it may be held, though: a
// fault inside a stdio call leaves the stream locked, and the other path
// flushes standard output before its line. The process ends anyway, the line
// then unsaid. Only what a signal handler may call.
[[noreturn]] void AwaitTheEnd()
{
    constexpr timespec kPatience{10, 0};
    timespec left = kPatience;
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    _exit(EXIT_FAILURE);
}

// Xlib's own handler calls exit() on the thread that found the connection
// broken: the exit-time handlers then shut the system down under the other
// threads, which still use it, and Allegro's uninstall waits for a lock that
// a thread inside an X call holds. Nothing can be saved once the server is
// gone, so the process ends as a fatal failure does: at once, without
// exit-time handlers. Xlib calls this on any thread, outside any signal
// handler, holding that connection's lock; it takes no lock of the library,
// whose holders may be waiting inside an X call.
[[noreturn]] int EndOnLostConnection(Display* display)
{
    if (!FirstToEnd()) {
        AwaitTheEnd();
    }
    std::fflush(stdout);
    WriteLostLine(display != nullptr ? DisplayString(display) : nullptr);
    EpicFail();
}

// The connection is a socket: a write to a server that has gone must come
// back to Xlib as an error, which reaches the handler above, and not end the
// process unannounced by the broken-pipe signal. A program that chose its own
// disposition for the signal keeps it.
void IgnoreBrokenPipes()
{
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_DFL) {
        signal(SIGPIPE, SIG_IGN);
    }
}

// ------------------------------ faults while Allegro asks the window system

// Asked for a window, Mesa's GLX reads the answers of the server through XCB
// and, when the connection has broken under it, takes the null answer of an
// extension query for an answer (glXGetFBConfigs, as Allegro asks it); so does
// Allegro's X11 touch driver with a connection that it never made: the process
// faults, near address 0, instead of reaching the handler above. Such a fault
// on a thread in a WindowSystemCall, with the connection to the server closed
// from its far end, ends the process as a lost connection does; every other
// fault stays what it is.
//
// Allegro keeps its connections to itself, so the thread in the call watches
// one of its own to the same server: the server's end of every connection
// closes when the server ends or the link to it drops, not at the same
// instant, and the handler waits a while for this one. The values below
// belong to the thread in the call; -1 and null on every other. They live in
// the program's own block of thread storage, so the handler reads them without
// a call that could allocate.
[[gnu::tls_model("initial-exec")]] thread_local int watched_connection = -1;
[[gnu::tls_model("initial-exec")]] thread_local const char* watched_display = nullptr;

// How long the handler waits for the watched connection to close before it
// takes the fault for one of its own kind.
constexpr long kCloseGraceMilliseconds = 2000;

constexpr std::array<int, 2> kFaults{SIGSEGV, SIGBUS};

// What the faults did before the first call took them over; written only
// while no call is watched.
std::array<struct sigaction, kFaults.size()> earlier_actions{};
std::mutex watchers_mutex;
int watchers = 0;

// A null answer read as a structure faults in the first page; a fault
// anywhere else is a fault of the code itself. Known before any fault.
std::atomic<std::uintptr_t> first_page_end{0};

long MillisecondsSince(const timespec& start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

enum class Peer { Closed, Open, Unknown };

// What one look at the connection says of its far end. What the server sent
// is dropped to see past it: after a fault the connection serves no more. A
// descriptor that is not a connected socket (a bug of ours, not a lost
// server) says nothing. Only what a signal handler may call.
Peer LookAtPeer(int connection, int wait_milliseconds)
{
    pollfd watch{connection, POLLIN, 0};
    const int ready = poll(&watch, 1, wait_milliseconds);
    if (ready < 0) {
        return errno == EINTR ? Peer::Open : Peer::Unknown;
    }
    if (ready == 0) {
        return Peer::Open;
    }
    if ((watch.revents & POLLNVAL) != 0) {
        return Peer::Unknown;
    }
    if ((watch.revents & (POLLHUP | POLLERR)) != 0) {
        return Peer::Closed;
    }
    char dropped[256];
    const ssize_t got = recv(connection, dropped, sizeof dropped, MSG_DONTWAIT);
    if (got == 0 || (got < 0 && (errno == ECONNRESET || errno == EPIPE))) {
        return Peer::Closed;
    }
    const bool pending = got > 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    return pending ? Peer::Open : Peer::Unknown;
}

// Whether the far end closed the connection within the grace.
bool ClosedFromFarEnd(int connection)
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long waited = 0; waited <= kCloseGraceMilliseconds; waited = MillisecondsSince(start)) {
        const Peer peer = LookAtPeer(connection, static_cast<int>(kCloseGraceMilliseconds - waited));
        if (peer != Peer::Open) {
            return peer == Peer::Closed;
        }
    }
    return false;
}

const struct sigaction* EarlierAction(int signal_number)
{
    const auto* const it = std::find(kFaults.begin(), kFaults.end(), signal_number);
    return &earlier_actions[static_cast<std::size_t>(it - kFaults.begin())];
}

// A fault at an address that the process has not mapped or may not touch, as
// the kernel reports it. Not a signal sent by a process, and not the fault of
// a pointer that is no address at all (garbage, a poisoned value: outside the
// canonical form), which comes with address 0 and so would seem near it.
bool FaultAtAnAddress(int signal_number, const siginfo_t& info)
{
    return signal_number == SIGSEGV ? info.si_code == SEGV_MAPERR || info.si_code == SEGV_ACCERR
                                    : info.si_code == BUS_ADRERR;
}

// A fault the program's code made where a null answer faults, on a thread in
// a call, with the server gone.
bool FaultOfALostServer(int signal_number, const siginfo_t& info)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info.si_addr);
    const int connection = watched_connection;
    return FaultAtAnAddress(signal_number, info) && address < first_page_end.load() && connection >= 0 &&
           ClosedFromFarEnd(connection);
}

#ifdef DEBUG
// Which fault ended the process, for the one who looks into it: hexadecimal
// written by hand, as a signal handler may.
void WriteFaultAddress(const void* address)
{
    char text[] = "The loss was met by a fault at 0x0000000000000000.\n";
    char* digit = std::strchr(text, '.') - 1;
    for (auto value = reinterpret_cast<std::uintptr_t>(address); value != 0; value >>= 4) {
        *digit-- = "0123456789abcdef"[value & 0xf];
    }
    static_cast<void>(write(STDERR_FILENO, text, sizeof text - 1));
}
#else
void WriteFaultAddress(const void* /*address*/) {}
#endif

// The line, then the end; else the handling from before this handler takes
// the fault: the instruction that faulted runs again under it, and a signal
// that was sent is sent again.
void OnFaultInWindowSystemCall(int signal_number, siginfo_t* info, void* /*context*/)
{
    const int saved_errno = errno;
    if (FaultOfALostServer(signal_number, *info)) {
        if (!FirstToEnd()) {
            AwaitTheEnd();
        }
        WriteLostLine(watched_display);
        WriteFaultAddress(info->si_addr);
        _exit(EXIT_FAILURE);
    }
    sigaction(signal_number, EarlierAction(signal_number), nullptr);
    if (info->si_code <= 0) {
        raise(signal_number);
    }
    errno = saved_errno;
}

bool OursNow(int signal_number)
{
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
           current.sa_sigaction == OnFaultInWindowSystemCall;
}

void TakeOverFaults()
{
    const std::lock_guard<std::mutex> hold(watchers_mutex);
    if (watchers++ > 0) {
        return;
    }
    first_page_end.store(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)));
    struct sigaction ours {};
    ours.sa_sigaction = OnFaultInWindowSystemCall;
    // On the thread's alternate stack when it has one (the sanitizers give
    // their threads one), so that a stack overflow is passed on too.
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    for (std::size_t i = 0; i < kFaults.size(); ++i) {
        sigaction(kFaults[i], &ours, &earlier_actions[i]);
    }
}

// A fault passed on, or a handler that someone set meanwhile, has taken our
// place: that one stays.
void GiveBackFaults()
{
    const std::lock_guard<std::mutex> hold(watchers_mutex);
    if (--watchers > 0) {
        return;
    }
    for (std::size_t i = 0; i < kFaults.size(); ++i) {
        if (OursNow(kFaults[i])) {
            sigaction(kFaults[i], &earlier_actions[i], nullptr);
        }
    }
}

} // namespace

struct WindowSystemCall::Watch {
    XConnection connection;
};

// The log is flushed first: the handler cannot flush it, and nothing of the
// library writes to it during the call on this thread. Without a connection of
// its own (none can be opened, or a call is made inside another) the thread is
// not watched: the fault stays a fault.
WindowSystemCall::WindowSystemCall()
{
    std::cout.flush();
    std::fflush(stdout);
    if (watched_connection >= 0) {
        return;
    }
    XConnection connection(XOpenDisplay(nullptr));
    if (connection == nullptr) {
        return;
    }
    // What the server had to say on opening is read, so that what the handler
    // finds there later is the server's end or nothing.
    XSync(connection.get(), False);
    watch = std::make_unique<Watch>(Watch{std::move(connection)});
    watched_display = DisplayString(watch->connection.get());
    watched_connection = ConnectionNumber(watch->connection.get());
    TakeOverFaults();
}

WindowSystemCall::~WindowSystemCall()
{
    if (watch == nullptr) {
        return;
    }
    GiveBackFaults();
    watched_connection = -1;
    watched_display = nullptr;
}

void HandleLostWindowSystem()
{
    XSetIOErrorHandler(EndOnLostConnection);
    IgnoreBrokenPipes();
}
