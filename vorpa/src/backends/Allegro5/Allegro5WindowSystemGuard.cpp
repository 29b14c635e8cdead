#include "Allegro5WindowSystemGuard.hpp"

#include "Vorpa/Exception.hpp"

#include <X11/Xlib.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>

namespace {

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
// on a thread in a WindowSystemCall, with one of the process's connections to
// the server closed from its far end, ends the process as a lost connection
// does; every other fault stays what it is.
//
// Allegro keeps its connections to itself, and a connection can be lost alone
// (a TCP display's connection reset) while the server and the others live:
// the handler looks at every connection of the process to the server, found
// by the address of the server's end, which the calls' own connection to it
// (the watch) tells. The server's end of every connection closes when the
// server ends or the link to it drops, not at the same instant, and the
// handler waits a while for one of them.
//
// The watch is an XCB connection: made in a single round trip, closed without
// one, and closing it never reaches Xlib's handler of a lost connection above.

// How long the handler waits for a connection to close before it takes the
// fault for one of its own kind.
constexpr long kCloseGraceMilliseconds = 2000;

// More connections to one server than this are not looked at.
constexpr std::size_t kMostConnections = 64;

// What the handler knows of the watch: written only while no thread is in a
// call (under calls_mutex), read by the handler only on a thread in one.
struct WatchFacts {
    int connection = -1;
    // The display's name as the lost line gives it, cut short if need be.
    char display[512] = "";
    sockaddr_storage server{};
    socklen_t server_length = 0;
};
WatchFacts watch_facts;

// How many calls the thread is in, one inside another. In the program's own
// block of thread storage, so that the handler reads it without a call that
// could allocate.
[[gnu::tls_model("initial-exec")]] thread_local int calls_on_this_thread = 0;

struct XcbDisconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

std::mutex calls_mutex;
// Threads in a call; the watch, open while the faults are ours.
int calls = 0;
std::unique_ptr<xcb_connection_t, XcbDisconnect> watch;

constexpr std::array<int, 2> kFaults{SIGSEGV, SIGBUS};

// What the faults did before the calls took them over; written only while no
// thread is in a call.
std::array<struct sigaction, kFaults.size()> earlier_actions{};

// A null answer read as a structure faults in the first page; a fault
// anywhere else is a fault of the code itself. Known before any fault.
std::atomic<std::uintptr_t> first_page_end{0};

long MillisecondsSince(const timespec& start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

struct Name {
    const char* text;
    std::size_t length;
};

// A local socket's name: a path, or an abstract name after a zero byte (a
// local server listens on both, and its clients may take either).
Name LocalName(const sockaddr_storage& address, socklen_t length)
{
    const auto& local = reinterpret_cast<const sockaddr_un&>(address);
    const std::size_t room = std::min<std::size_t>(length - offsetof(sockaddr_un, sun_path), sizeof local.sun_path);
    if (room > 0 && local.sun_path[0] == '\0') {
        return {local.sun_path + 1, room - 1};
    }
    return {local.sun_path, strnlen(local.sun_path, room)};
}

bool SameServer(const sockaddr_storage& peer, socklen_t peer_length)
{
    const sockaddr_storage& server = watch_facts.server;
    if (peer.ss_family != server.ss_family || peer_length < offsetof(sockaddr_un, sun_path)) {
        return false;
    }
    if (server.ss_family == AF_UNIX) {
        const Name ours = LocalName(server, watch_facts.server_length);
        const Name theirs = LocalName(peer, peer_length);
        return ours.length == theirs.length && std::memcmp(ours.text, theirs.text, ours.length) == 0;
    }
    if (server.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(server);
        const auto& b = reinterpret_cast<const sockaddr_in&>(peer);
        return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
    }
    if (server.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(server);
        const auto& b = reinterpret_cast<const sockaddr_in6&>(peer);
        return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
    }
    return false;
}

// The descriptor that a name in /proc/self/fd stands for; -1 for the others.
int DescriptorNamed(const char* name)
{
    int number = 0;
    for (const char* digit = name; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9' || number > 1'000'000'000 / 10) {
            return -1;
        }
        number = number * 10 + (*digit - '0');
    }
    return *name != '\0' ? number : -1;
}

bool ConnectedToTheServer(int descriptor)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    return getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && SameServer(peer, length);
}

// The process's connections to the watched server, the watch first, each to
// be polled for its far end's close. Only what a signal handler may call.
std::size_t ConnectionsToTheServer(std::array<pollfd, kMostConnections>& found)
{
    std::size_t count = 0;
    found[count++] = {watch_facts.connection, POLLRDHUP, 0};
    const int folder = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return count;
    }
    alignas(dirent64) char entries[1024];
    ssize_t got = 0;
    while (count < found.size() && (got = getdents64(folder, entries, sizeof entries)) > 0) {
        unsigned short entry_length = 0;
        for (ssize_t at = 0; at < got && count < found.size(); at += entry_length) {
            std::memcpy(&entry_length, entries + at + offsetof(dirent64, d_reclen), sizeof entry_length);
            const int descriptor = DescriptorNamed(entries + at + offsetof(dirent64, d_name));
            if (descriptor >= 0 && descriptor != folder && descriptor != watch_facts.connection &&
                ConnectedToTheServer(descriptor)) {
                found[count++] = {descriptor, POLLRDHUP, 0};
            }
            if (entry_length == 0) {
                break;
            }
        }
    }
    close(folder);
    return count;
}

// Whether the far end closed one of the connections within the grace: its
// end of file or its reset, seen without reading what the server sent. A
// descriptor that is no longer open (a bug of ours, not a lost server) says
// nothing. Only what a signal handler may call.
bool OneClosedFromFarEnd(std::array<pollfd, kMostConnections>& connections, std::size_t count)
{
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (long waited = 0; waited <= kCloseGraceMilliseconds; waited = MillisecondsSince(start)) {
        const int ready = poll(connections.data(), count, static_cast<int>(kCloseGraceMilliseconds - waited));
        if (ready == 0 || (ready < 0 && errno != EINTR)) {
            return false;
        }
        for (std::size_t i = 0; i < count && ready > 0; ++i) {
            if ((connections[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
                return true;
            }
            if ((connections[i].revents & POLLNVAL) != 0) {
                connections[i].fd = -1;
            }
        }
    }
    return false;
}

bool ServerLost()
{
    std::array<pollfd, kMostConnections> connections{};
    const std::size_t count = ConnectionsToTheServer(connections);
    return OneClosedFromFarEnd(connections, count);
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
    return FaultAtAnAddress(signal_number, info) && address < first_page_end.load() && calls_on_this_thread > 0 &&
           watch_facts.connection >= 0 && ServerLost();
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
        WriteLostLine(watch_facts.display);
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
    for (std::size_t i = 0; i < kFaults.size(); ++i) {
        if (OursNow(kFaults[i])) {
            sigaction(kFaults[i], &earlier_actions[i], nullptr);
        }
    }
}

// On the server that Xlib would take: the display that DISPLAY names. Holding
// calls_mutex, with no thread in a call.
void OpenWatch()
{
    std::unique_ptr<xcb_connection_t, XcbDisconnect> connection(xcb_connect(nullptr, nullptr));
    if (connection == nullptr || xcb_connection_has_error(connection.get()) != 0) {
        return;
    }
    WatchFacts facts;
    facts.connection = xcb_get_file_descriptor(connection.get());
    facts.server_length = sizeof facts.server;
    if (getpeername(facts.connection, reinterpret_cast<sockaddr*>(&facts.server), &facts.server_length) != 0) {
        facts.server_length = 0;
    }
    const char* const name = std::getenv("DISPLAY");
    std::strncpy(facts.display, name != nullptr ? name : "", sizeof facts.display - 1);
    watch_facts = facts;
    watch = std::move(connection);
}

// Holding calls_mutex, with no thread in a call.
void CloseWatch()
{
    watch_facts = WatchFacts{};
    watch.reset();
}

// The thread's first call. Without a watch (no server answers) the calls are
// not watched: a fault stays a fault.
void JoinTheCalls()
{
    const std::lock_guard<std::mutex> hold(calls_mutex);
    if (calls++ > 0) {
        return;
    }
    OpenWatch();
    if (watch != nullptr) {
        TakeOverFaults();
    }
}

void LeaveTheCalls()
{
    const std::lock_guard<std::mutex> hold(calls_mutex);
    if (--calls > 0) {
        return;
    }
    if (watch != nullptr) {
        GiveBackFaults();
        CloseWatch();
    }
}

} // namespace

// The log is flushed first: the handler cannot flush it, and nothing of the
// library writes to it during the call on this thread.
WindowSystemCall::WindowSystemCall()
{
    std::cout.flush();
    std::fflush(stdout);
    if (calls_on_this_thread++ == 0) {
        JoinTheCalls();
    }
}

WindowSystemCall::~WindowSystemCall()
{
    if (--calls_on_this_thread == 0) {
        LeaveTheCalls();
    }
}

void HandleLostWindowSystem()
{
    XSetIOErrorHandler(EndOnLostConnection);
    IgnoreBrokenPipes();
}
