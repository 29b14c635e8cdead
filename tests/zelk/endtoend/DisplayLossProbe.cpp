// A program on the library that talks to an X server of its own choosing:
// it starts the system with no display of its own (so that nothing but this
// program reads the connection), connects to the display named by its
// argument, says "connected", and once the server has closed its end writes
// a request to the connection, as Xlib's transport does when the server ends
// between its check that the connection can take more and its write; then it
// waits for the server's answer as a program would.

#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    Allegro5System* const a5sys = GetAllegro5System();
    if (argc != 2 || a5sys == nullptr || !a5sys->InitializeSystem()) {
        return 2;
    }
    Display* const x = XOpenDisplay(argv[1]);
    if (x == nullptr) {
        return 3;
    }
    std::puts("connected");
    std::fflush(stdout);
    pollfd connection{ConnectionNumber(x), POLLIN, 0};
    while (poll(&connection, 1, -1) < 0 || (connection.revents & POLLHUP) == 0) {
    }
    // The protocol's no-operation request: opcode 127, length one word.
    const unsigned char no_operation[4] = {127, 0, 1, 0};
    if (write(connection.fd, no_operation, sizeof no_operation) < 0) {
        XSync(x, False);
    }
    return EXIT_SUCCESS;
}
