/*
 * Drives and observes a real X display for tests. Each XSession opens its own connection and
 * registers it with a process-wide error handler that swallows errors on session connections and
 * passes others to the prior handler. FindWindow locates a program's top-level window by its
 * _NET_WM_PID. UseWindow then fixes the window and its root origin, which MoveTo, Grab,
 * RequestClose, DestroyWindow and Resize rely on. Input goes through XTEST, with an XSync after
 * each request so the server has processed it on return. Grab copies window areas into a
 * Screenshot, which decodes channels with the image's masks.
 */
#include "XSession.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace x11test {

namespace {

// A window that goes away between two requests of a session is no failure of
// the test. A request of the program under test that the server refuses still
// reaches the handler that was in place before the first session (the
// program's own), as it would without the tests' sessions.
struct SessionErrors {
    // Protects sessions and previous, which the handler reads from whatever thread Xlib reports an
    // error on.
    std::mutex guard;
    // Open session connections, one entry per join.
    std::vector<Display*> sessions;
    // The handler that was in place when the first session joined.
    XErrorHandler previous = nullptr;
};

SessionErrors& Errors()
{
    // Never destroyed: X may report an error while the program exits.
    alignas(SessionErrors) static unsigned char storage[sizeof(SessionErrors)];
    // Placement new into static storage means the destructor never runs, so the handler can still
    // lock guard during exit.
    static SessionErrors* const errors = new (storage) SessionErrors;
    return *errors;
}

int IgnoreSessionErrors(Display* display, XErrorEvent* error)
{
    // The handler is copied under the lock and called after it is released, so the program's
    // handler never runs while guard is held.
    XErrorHandler previous = nullptr;
    {
        SessionErrors& errors = Errors();
        const std::lock_guard<std::mutex> hold(errors.guard);
        if (std::find(errors.sessions.begin(), errors.sessions.end(), display) != errors.sessions.end()) {
            return 0;
        }
        previous = errors.previous;
    }
    return previous ? previous(display, error) : 0;
}

void JoinSessions(Display* display)
{
    // Only the first join installs the handler, so previous is always the one from before any
    // session.
    SessionErrors& errors = Errors();
    const std::lock_guard<std::mutex> hold(errors.guard);
    if (errors.sessions.empty()) {
        errors.previous = XSetErrorHandler(IgnoreSessionErrors);
    }
    errors.sessions.push_back(display);
}

// The last session gone, the handler before it comes back, unless the program
// has put one of its own in place meanwhile.
void LeaveSessions(Display* display)
{
    SessionErrors& errors = Errors();
    const std::lock_guard<std::mutex> hold(errors.guard);
    // Each leave removes a single entry for this display.
    errors.sessions.erase(std::find(errors.sessions.begin(), errors.sessions.end(), display));
    if (errors.sessions.empty()) {
        // Restoring returns the handler that was current. If that is not ours, the program
        // replaced it, and putting it back keeps the program's choice.
        const XErrorHandler current = XSetErrorHandler(errors.previous);
        if (current != IgnoreSessionErrors) {
            XSetErrorHandler(current);
        }
    }
}

struct XFreeDeleter {
    // Lets a unique_ptr release Xlib-allocated memory with XFree.
    void operator()(void* data) const { XFree(data); }
};

// The process id that the window's program gives it, or 0.
unsigned long WindowProcess(Display* x, Window w)
{
    const Atom net_wm_pid = XInternAtom(x, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Asks for one 32-bit item at offset 0 without deleting the property. A missing property
    // leaves data null and gives 0.
    if (XGetWindowProperty(x, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) !=
            Success ||
        data == nullptr) {
        return 0;
    }
    // From here on, data is freed on every return path.
    const std::unique_ptr<unsigned char, XFreeDeleter> owned(data);
    // Xlib hands 32-bit items over as longs.
    return type == XA_CARDINAL && format == 32 && count == 1 ? *reinterpret_cast<const unsigned long*>(data) : 0;
}

// Counts the zero bits below the mask's lowest set bit. 0xFF0000 gives 16, and 0 gives 0.
int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

bool Near(Rgb a, Rgb b, int tolerance)
{
    // The test is per channel, so a tolerance of 0 means exact equality.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

Screenshot::Screenshot(const Box& where, std::vector<std::uint32_t> raw, unsigned long red, unsigned long green,
                       unsigned long blue)
    : area(where), pixels(std::move(raw)), masks{red, green, blue}, shifts{ShiftOf(red), ShiftOf(green), ShiftOf(blue)}
{
}

Rgb Screenshot::At(int x, int y) const
{
    // Coordinates share the box's frame. With area.x=10, At(12,5) reads column 2, row 5. Points
    // outside the area give a default Rgb.
    const int column = x - area.x;
    const int row = y - area.y;
    if (column < 0 || row < 0 || column >= area.width || row >= area.height) {
        return {};
    }
    const std::uint32_t pixel = pixels[static_cast<std::size_t>(row) * area.width + column];
    // With a red mask of 0xFF0000 and the pixel 0x123456, red is 0x12.
    const auto channel = [&](int i) { return static_cast<int>((pixel & masks[i]) >> shifts[i]); };
    return Rgb{channel(0), channel(1), channel(2)};
}

int Screenshot::Count(const Box& box, const std::function<bool(Rgb)>& test) const
{
    // Points of box outside the area are tested as default Rgb values.
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            count += test(At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool Screenshot::SameAs(const Screenshot& other, const Box& box) const
{
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            // Points outside either screenshot compare as default values.
            if (!Near(At(x, y), other.At(x, y), 0)) {
                return false;
            }
        }
    }
    return true;
}

bool Screenshot::Save(const std::string& path) const
{
    // fclose runs on every return once the file is open.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        return false;
    }
    // Binary PPM: the header, then three bytes per pixel, row by row.
    std::fprintf(file.get(), "P6\n%d %d\n255\n", area.width, area.height);
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const Rgb p = At(x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(p.r), static_cast<unsigned char>(p.g),
                                          static_cast<unsigned char>(p.b)};
            std::fwrite(rgb, 1, sizeof rgb, file.get());
        }
    }
    return true;
}

// A null name makes XOpenDisplay use the DISPLAY environment variable.
XSession::XSession() : XSession(nullptr) {}

XSession::XSession(const std::string& display_name) : XSession(display_name.c_str()) {}

XSession::XSession(const char* display_name) : x(XOpenDisplay(display_name))
{
    if (x != nullptr) {
        JoinSessions(x);
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // ready requires both an open connection and the XTEST extension.
    ready = x != nullptr && XTestQueryExtension(x, &event_base, &error_base, &major, &minor);
}

XSession::~XSession()
{
    if (x != nullptr) {
        // The display is closed before leaving, so errors raised during close are still swallowed.
        XCloseDisplay(x);
        LeaveSessions(x);
    }
}

unsigned long XSession::FindWindow(unsigned long process)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are searched, and the first viewable one with the matching
    // process id is returned. The result is 0 when none matches or the query fails.
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) {
        return 0;
    }
    const std::unique_ptr<Window, XFreeDeleter> owned(children);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(x, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            WindowProcess(x, children[i]) == process) {
            return children[i];
        }
    }
    return 0;
}

void XSession::UseWindow(unsigned long id)
{
    window = id;
    Window child = 0;
    // origin is the window's (0,0) in root coordinates, which MoveTo and Grab add to window
    // positions.
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &origin_x, &origin_y, &child);
    XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
}

void XSession::MoveToScreen(int sx, int sy)
{
    // Screen -1 makes XTEST use the pointer's current screen.
    XTestFakeMotionEvent(x, -1, sx, sy, CurrentTime);
    XSync(x, False);
}

void XSession::MoveTo(int wx, int wy)
{
    MoveToScreen(origin_x + wx, origin_y + wy);
}

void XSession::Button(x11test::Button button, bool down)
{
    // The enum value is passed as the X button number.
    XTestFakeButtonEvent(x, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    XSync(x, False);
}

void XSession::Key(unsigned long keysym, bool down)
{
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), down ? True : False, CurrentTime);
    XSync(x, False);
}

void XSession::Click(x11test::Button button)
{
    Button(button, true);
    Button(button, false);
}

void XSession::Tap(unsigned long keysym, std::initializer_list<unsigned long> modifiers)
{
    // Modifiers go down in order and come up in reverse. For example, Tap(c, {Control_L, Shift_L})
    // sends Control down, Shift down, c down, c up, Shift up, Control up.
    for (unsigned long modifier : modifiers) {
        Key(modifier, true);
    }
    Key(keysym, true);
    Key(keysym, false);
    for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier) {
        Key(*modifier, false);
    }
}

void XSession::RequestClose()
{
    // Sends the WM_DELETE_WINDOW protocol message that a window manager's close sends, with
    // CurrentTime as its timestamp.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
}

void XSession::DestroyWindow()
{
    // Destroys the window from outside the program, and errors on this connection are swallowed.
    XDestroyWindow(x, window);
    XSync(x, False);
}

void XSession::Resize(int width, int height)
{
    XResizeWindow(x, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(x, False);
}

bool XSession::PointerShows()
{
    // A null cursor image counts as hidden.
    const std::unique_ptr<XFixesCursorImage, XFreeDeleter> image(XFixesGetCursorImage(x));
    if (!image) {
        return false;
    }
    // Each pixel is ARGB in the low 32 bits of an unsigned long.
    const unsigned long* const pixels = image->pixels;
    const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
    // The pointer shows when any pixel has a nonzero alpha byte.
    return std::any_of(pixels, pixels + count, [](unsigned long argb) { return (argb >> 24 & 0xFF) != 0; });
}

namespace {

// Xvfb answers one request for the whole window (3 MB) about fifty times
// slower than the same area asked for in bands of a quarter of it.
constexpr int kBandRows = 192;

void CopyPixels(XImage* image, int rows, int width, std::uint32_t* out)
{
    for (int row = 0; row < rows; ++row) {
        std::uint32_t* const line = out + static_cast<std::size_t>(row) * width;
        // Little-endian 32-bit rows are copied whole; any other layout goes pixel by pixel through
        // XGetPixel.
        if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
            std::memcpy(line, image->data + row * image->bytes_per_line, sizeof(std::uint32_t) * width);
        } else {
            for (int column = 0; column < width; ++column) {
                line[column] = static_cast<std::uint32_t>(XGetPixel(image, column, row));
            }
        }
    }
}

} // namespace

// Read from the root window: it is always viewable, and nothing covers the
// window under test. The pixels are only copied here and read one by one
// later, which keeps a grab quick enough to poll.
Screenshot XSession::Grab(const Box& box)
{
    std::vector<std::uint32_t> raw(static_cast<std::size_t>(box.width) * box.height);
    unsigned long masks[3] = {0, 0, 0};
    // A height of 480 is read in bands of 192, 192 and 96 rows. A failed band returns an empty
    // Screenshot, and the masks kept are those of the last band.
    for (int top = 0; top < box.height; top += kBandRows) {
        const int rows = std::min(kBandRows, box.height - top);
        XImage* const image = XGetImage(x, DefaultRootWindow(x), origin_x + box.x, origin_y + box.y + top,
                                        static_cast<unsigned>(box.width), static_cast<unsigned>(rows), AllPlanes,
                                        ZPixmap);
        if (image == nullptr) {
            return {};
        }
        CopyPixels(image, rows, box.width, raw.data() + static_cast<std::size_t>(top) * box.width);
        masks[0] = image->red_mask;
        masks[1] = image->green_mask;
        masks[2] = image->blue_mask;
        XDestroyImage(image);
    }
    return Screenshot(box, std::move(raw), masks[0], masks[1], masks[2]);
}

} // namespace x11test
