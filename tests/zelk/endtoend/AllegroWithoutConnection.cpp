// Preloaded into a program: one of Allegro's X connections, by default the
// first, the one its system opens as it starts, is refused as a server that
// is going would refuse it; every other connection, Allegro's others and the
// program's own, is made. The program then runs on a live server with an
// Allegro that has none of its own, or, with ZELK_REFUSED_ALLEGRO_CONNECTION=2,
// with an Allegro whose system cannot start for want of its second.

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

bool CalledFromAllegro(const void* return_address)
{
    Dl_info caller{};
    return dladdr(return_address, &caller) != 0 && caller.dli_fname != nullptr &&
           std::strstr(caller.dli_fname, "liballegro.so") != nullptr;
}

int RefusedConnection()
{
    const char* const chosen = std::getenv("ZELK_REFUSED_ALLEGRO_CONNECTION");
    return chosen != nullptr ? std::atoi(chosen) : 1;
}

std::atomic<int> allegro_connections{0};

} // namespace

extern "C" Display* XOpenDisplay(const char* name)
{
    using Open = Display* (*)(const char*);
    static const auto real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    if (CalledFromAllegro(__builtin_return_address(0)) && ++allegro_connections == RefusedConnection()) {
        return nullptr;
    }
    return real(name);
}
