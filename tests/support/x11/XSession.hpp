#ifndef VORPA_TESTS_XSESSION_HPP
#define VORPA_TESTS_XSESSION_HPP

// A window seen and driven from outside, as a user and a window manager
// would: found by its process, given the input focus, sent pointer and key
// input that the X server makes itself (XTEST), so that it reaches the
// program as real device input does, asked to close, resized, and read back
// from the screen, the pointer's own image included.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status, ...) stay out of the tests.
struct _XDisplay;

namespace x11test {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Every channel within the tolerance.
bool Near(Rgb a, Rgb b, int tolerance = 3);

// A rectangle of pixels: x, y of its top left corner, width, height.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A box of the window's pixels at one moment, read in window coordinates;
// points outside the box read as black.
class Screenshot {
public:
    Screenshot() = default;
    // Pixels as the X server keeps them, row by row, with the masks of
    // their red, green and blue bits.
    Screenshot(const Box& where, std::vector<std::uint32_t> raw, unsigned long red, unsigned long green,
               unsigned long blue);

    bool Empty() const { return pixels.empty(); }
    Rgb At(int x, int y) const;
    // How many pixels of the box pass the test.
    int Count(const Box& box, const std::function<bool(Rgb)>& test) const;
    bool SameAs(const Screenshot& other, const Box& box) const;
    // A binary PPM, for a person to look at when a test fails.
    bool Save(const std::string& path) const;

private:
    Box area;
    std::vector<std::uint32_t> pixels;
    unsigned long masks[3] = {0, 0, 0};
    int shifts[3] = {0, 0, 0};
};

enum class Button : unsigned { Left = 1, Right = 3 };

class XSession {
public:
    // A connection of its own to the display of $DISPLAY.
    XSession();
    // A connection of its own to the named display (":5").
    explicit XSession(const std::string& display_name);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // The display is open and has the XTEST extension.
    bool Ready() const { return ready; }

    // The id of the mapped top-level window that the process made, or 0.
    unsigned long FindWindow(unsigned long process);
    // Later window coordinates, input and screenshots are the window's; it
    // gets the input focus, as a click on it would give it.
    void UseWindow(unsigned long id);

    // The pointer to a point of the screen, or of the window in use.
    void MoveToScreen(int x, int y);
    void MoveTo(int x, int y);
    // Each waits until the server has made the event.
    void Button(x11test::Button button, bool down);
    // A key by its X key symbol (XK_a, XK_Control_L, ...).
    void Key(unsigned long keysym, bool down);
    void Click(x11test::Button button);
    // Presses the key while holding the modifiers (X key symbols: XK_r,
    // XK_Control_L, ...), then lets all go in reverse order.
    void Tap(unsigned long keysym, std::initializer_list<unsigned long> modifiers = {});
    // What a window manager sends when the user closes the window.
    void RequestClose();
    // What another client may do to any window: destroy it outright, without
    // asking its program.
    void DestroyWindow();
    // What a window manager does when the user drags the window's edge.
    void Resize(int width, int height);

    Screenshot Grab(const Box& box);
    // Whether the pointer, where it stands, shows any pixel that is not
    // fully transparent, as the X server draws it; false on a server
    // without the XFixes extension.
    bool PointerShows();

private:
    // Null: the display of $DISPLAY.
    explicit XSession(const char* display_name);

    _XDisplay* x = nullptr;
    bool ready = false;
    unsigned long window = 0;
    int origin_x = 0;
    int origin_y = 0;
};

} // namespace x11test

#endif // VORPA_TESTS_XSESSION_HPP
