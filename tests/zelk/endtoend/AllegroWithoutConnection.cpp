// Preloaded into a program: Allegro's first X connection, the one its system
// opens as it starts, is refused as a server that is going would refuse it;
// every other connection, Allegro's later ones and the program's own, is made.
// The program then runs on a live server with an Allegro that has none.

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace {

bool CalledFromAllegro(const void* return_address)
{
    Dl_info caller{};
    return dladdr(return_address, &caller) != 0 && caller.dli_fname != nullptr &&
           std::strstr(caller.dli_fname, "liballegro.so") != nullptr;
}

std::atomic<bool> allegro_refused{false};

} // namespace

extern "C" Display* XOpenDisplay(const char* name)
{
    using Open = Display* (*)(const char*);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    if (CalledFromAllegro(__builtin_return_address(0)) && !allegro_refused.exchange(true)) {
        return nullptr;
    }
    return real(name);
}
