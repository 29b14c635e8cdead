#include "Allegro5PlatformFocus.hpp"

#include <allegro5/allegro_x.h>

#include <X11/Xlib.h>

#include <memory>

namespace {

struct XDisplayCloser {
    void operator()(Display* connection) const { XCloseDisplay(connection); }
};
using XConnection = std::unique_ptr<Display, XDisplayCloser>;

} // namespace

// Allegro keeps its X connection to itself: a connection of our own asks the
// server, which serves every client's windows alike. The focus change then
// reaches Allegro as an ordinary focus event.
bool GiveInputFocus(ALLEGRO_DISPLAY* display)
{
    const XID window = al_get_x_window_id(display);
    const XConnection connection(XOpenDisplay(nullptr));
    if (connection == nullptr || window == 0) {
        return false;
    }
    XSetInputFocus(connection.get(), window, RevertToParent, CurrentTime);
    XSync(connection.get(), False);
    return true;
}

bool WindowSystemReachable()
{
    return XConnection(XOpenDisplay(nullptr)) != nullptr;
}
