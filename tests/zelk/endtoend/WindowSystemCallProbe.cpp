// A program on the library that holds the backend's guard of calls to the
// window system, as the making of a window does, and faults inside it as the
// test asks, on the X display named by its second argument. Its system starts
// with no display of its own, so that nothing but the guard hears of the
// server's end. The first argument says what it does once it has said
// "watching":
//   near        waits for the server's end, then faults near address 0, as a
//               null answer read as a structure does
//   far         the same, with a fault far from address 0
//   non-canonical  the same, with a read through a pointer that is no
//               address at all (garbage, a poisoned value): the fault comes
//               without an address
//   sent        waits for a signal
//   again-near  as near, in a second guard made after a first one has gone
//   again-up    in a second guard as well, faults near address 0 at once,
//               with the server still there
//   closed      closes the guard's own connection, as a bug of the program
//               could, and faults near address 0 at once
//   own-handler sets a fault handler of its own inside the guard, which
//               writes "own handler" and ends with status 7; faults after
//               the guard has gone
//   stuck       as near, while another thread, which has met the loss first
//               and says so, waits for standard output, which this one
//               holds locked

#include "Allegro5WindowSystemGuard.hpp"

#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <thread>

namespace {

// Until the server has closed the connection from its end.
void AwaitServerEnd(int connection)
{
    for (;;) {
        pollfd watch{connection, POLLIN, 0};
        if (poll(&watch, 1, -1) <= 0) {
            continue;
        }
        char dropped[256];
        if ((watch.revents & (POLLHUP | POLLERR)) != 0 || recv(connection, dropped, sizeof dropped, 0) <= 0) {
            return;
        }
    }
}

void FaultAt(std::uintptr_t address)
{
    static_cast<void>(*reinterpret_cast<volatile const int*>(address));
}

// An address of a page that no access may touch.
std::uintptr_t FarAddress()
{
    void* const page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? 0 : reinterpret_cast<std::uintptr_t>(page) + 64;
}

// Where a null pointer to Xlib's display structure is read through.
constexpr std::uintptr_t kNearAddress = 0x968;

// Outside the canonical form of an x86-64 address, whether with 48 or 57 bits.
constexpr std::uintptr_t kNonCanonicalAddress = 0xdead000000000968;

std::uintptr_t FaultAddress(const std::string& mode, std::uintptr_t far)
{
    return mode == "far" ? far : mode == "non-canonical" ? kNonCanonicalAddress : kNearAddress;
}

// Every socket of the process but the program's own connection: the guard's.
void CloseOtherSockets(int own)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir("/proc/self/fd"), closedir);
    std::vector<int> sockets;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        char target[64] = "";
        if (readlink(path.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("socket:", 0) == 0) {
            sockets.push_back(std::atoi(entry->d_name));
        }
    }
    for (int fd : sockets) {
        if (fd != own) {
            close(fd);
        }
    }
}

void OwnHandler(int /*signal_number*/)
{
    static const char said[] = "own handler\n";
    static_cast<void>(write(STDERR_FILENO, said, sizeof said - 1));
    _exit(7);
}

// A thread that waits for events on a connection of its own and so meets the
// server's end, which ends the process from there.
void WaitForEventsOn(Display* connection)
{
    XEvent event;
    for (;;) {
        XNextEvent(connection, &event);
    }
}

} // namespace

int main(int argc, char** argv)
{
    Allegro5System* const a5sys = GetAllegro5System();
    if (argc != 3 || a5sys == nullptr || !a5sys->InitializeSystem()) {
        return 2;
    }
    const std::string mode = argv[1];
    setenv("DISPLAY", argv[2], 1);
    Display* const own = XOpenDisplay(nullptr);
    const std::uintptr_t far = FarAddress();
    if (own == nullptr || far == 0) {
        return 3;
    }
    if (mode == "own-handler") {
        {
            const WindowSystemCall guarded;
            signal(SIGSEGV, OwnHandler);
        }
        std::puts("watching");
        std::fflush(stdout);
        FaultAt(far);
        return 4;
    }
    Display* const listened = mode == "stuck" ? XOpenDisplay(nullptr) : nullptr;
    if (mode.rfind("again-", 0) == 0) {
        const WindowSystemCall first;
    }
    const WindowSystemCall guarded;
    std::puts("watching");
    std::fflush(stdout);
    if (mode == "sent") {
        for (;;) {
            pause();
        }
    }
    if (mode == "closed") {
        CloseOtherSockets(ConnectionNumber(own));
    }
    if (mode == "stuck") {
        flockfile(stdout);
        std::thread(WaitForEventsOn, listened).detach();
    }
    if (mode != "again-up" && mode != "closed") {
        AwaitServerEnd(ConnectionNumber(own));
    }
    if (mode == "stuck") {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    FaultAt(FaultAddress(mode, far));
    return 4;
}
