/*
 * Drives the X server's XTEST extension over a connection of its own. The constructor opens it and
 * checks for the extension. Focus records the window's screen origin, which MoveTo adds to later
 * positions.
 */
#include "SyntheticX.hpp"

#include <allegro5/allegro_x.h>

#include <X11/Xlib.h>

#include <X11/extensions/XTest.h>

namespace a5test {

SyntheticX::SyntheticX()
    : x(XOpenDisplay(nullptr))
{
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    ready = x != nullptr && XTestQueryExtension(x, &event_base, &error_base, &major, &minor);
}

SyntheticX::~SyntheticX()
{
    if (x) {
        XCloseDisplay(x);
    }
}

void SyntheticX::Focus(ALLEGRO_DISPLAY* display)
{
    const Window window = al_get_x_window_id(display);
    Window child = 0;
    // Translating the window's (0, 0) into root coordinates gives its screen position.
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &origin_x, &origin_y, &child);
    XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
}

void SyntheticX::MoveTo(int px, int py)
{
    // Screen -1 is the current screen. With origin (100, 50), MoveTo(10, 10) puts the pointer at
    // (110, 60).
    XTestFakeMotionEvent(x, -1, origin_x + px, origin_y + py, CurrentTime);
    XFlush(x);
}

void SyntheticX::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(x, button, down ? True : False, CurrentTime);
    XFlush(x);
}

void SyntheticX::Key(unsigned long keysym, bool down)
{
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), down ? True : False, CurrentTime);
    XFlush(x);
}

} // namespace a5test
