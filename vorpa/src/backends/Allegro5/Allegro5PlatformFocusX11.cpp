#include "Allegro5PlatformFocus.hpp"

#include <allegro5/allegro_x.h>

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstddef>
#include <memory>

namespace {

struct XDisplayCloser {
    void operator()(Display* connection) const { XCloseDisplay(connection); }
};
using XConnection = std::unique_ptr<Display, XDisplayCloser>;

// Values that the X error handler records on any thread, without a lock:
// values are only added, each in the first free slot, so that two threads
// adding the same value meet in the same slot and only one of them adds it.
template <std::size_t N>
class AddOnlySet {
public:
    // True when the value was not there and now is; false when it was there
    // already or no slot is left. The value is not 0.
    bool Add(unsigned long value)
    {
        for (std::atomic<unsigned long>& slot : slots) {
            unsigned long held = 0;
            if (slot.compare_exchange_strong(held, value) || held == value) {
                return held == 0;
            }
        }
        return false;
    }

private:
    std::array<std::atomic<unsigned long>, N> slots{};
};

// A refusal repeats with every frame drawn to a window that has gone: each
// kind is written once. More kinds than this in one process are not written.
AddOnlySet<64> refusals_written;

// The latest values that the X error handler recorded, without a lock: a
// new value takes the oldest slot. A window that has gone is named again by
// every request made of it, so it is among them whenever its owner looks,
// right after such a request, however many windows went before it.
template <std::size_t N>
class LatestValues {
public:
    void Add(unsigned long value)
    {
        if (!Holds(value)) {
            slots[next.fetch_add(1) % N].store(value);
        }
    }

    // Every flip of every window asks: nearly always nothing was recorded.
    bool Holds(unsigned long value) const
    {
        return next.load() != 0 &&
               std::any_of(slots.begin(), slots.end(),
                           [value](const std::atomic<unsigned long>& slot) { return slot.load() == value; });
    }

private:
    std::array<std::atomic<unsigned long>, N> slots{};
    std::atomic<std::size_t> next{0};
};

// The X windows that the server has lately said do not exist.
LatestValues<16> windows_gone;

// A kind of refusal: the error and the request refused, major and minor.
unsigned long KindOf(const XErrorEvent& error)
{
    return static_cast<unsigned long>(error.error_code) | static_cast<unsigned long>(error.request_code) << 8 |
           static_cast<unsigned long>(error.minor_code) << 16;
}

void WriteRefusedLine(Display* display, const XErrorEvent& error)
{
    char reason[128] = "";
    XGetErrorText(display, error.error_code, reason, sizeof reason);
    char line[256];
    const int length = std::snprintf(line, sizeof line,
                                     "The X server refused a request (%s; request %d.%d); the program goes on.\n",
                                     reason, error.request_code, error.minor_code);
    if (length > 0) {
        static_cast<void>(write(STDERR_FILENO, line, std::min(static_cast<std::size_t>(length), sizeof line - 1)));
    }
}

// A request the server refused: a window that another client destroyed, a
// drawable that went while a drawing to it was on its way. Xlib's own handler
// calls exit() inside the X call that met the refusal, on whatever thread
// made it, with that connection's lock and often Allegro's held: the
// exit-time handlers then wait for those locks, and the process hangs where it
// should have ended. A refused request changes nothing on the server, so the
// program goes on, and one line says what was refused. A window that the
// server names as not there is recorded for its owner to find
// (WindowDestroyedElsewhere). Xlib calls this on any thread, holding that
// connection's lock: no lock of the library is taken here, whose holders may
// be waiting inside an X call.
int ReportRefusedRequest(Display* display, XErrorEvent* error)
{
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && error->resourceid != 0) {
        windows_gone.Add(error->resourceid);
    }
    if (refusals_written.Add(KindOf(*error))) {
        WriteRefusedLine(display, *error);
    }
    return 0;
}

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

bool WindowDestroyedElsewhere(ALLEGRO_DISPLAY* display)
{
    const XID window = al_get_x_window_id(display);
    return window != 0 && windows_gone.Holds(window);
}

// Allegro tells no program whether its system made its X connection: without
// one it runs on without a window system, and its X11 drivers that need the
// connection then use the one it never made (the touch driver faults). It
// counts the monitors through that connection, and counts none without it: a
// documented question that is asked of the very connection the drivers use,
// where a connection of ours would only say that the server is there now.
bool AllegroHasWindowSystem()
{
    return al_get_num_video_adapters() > 0;
}

void HandleRefusedRequests()
{
    XSetErrorHandler(ReportRefusedRequest);
}
