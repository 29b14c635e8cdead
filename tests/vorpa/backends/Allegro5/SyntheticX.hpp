#ifndef VORPA_TESTS_SYNTHETICX_HPP
#define VORPA_TESTS_SYNTHETICX_HPP

// Input as a user would give it: events made by the X server itself through
// its XTEST extension, on a connection of their own, so they reach Allegro
// as real device input does.

#include <allegro5/allegro.h>

// Xlib's macros (None, Bool, Status, ...) would break whatever includes this.
struct _XDisplay;

namespace a5test {

class SyntheticX {
public:
    SyntheticX();
    ~SyntheticX();
    SyntheticX(const SyntheticX&) = delete;
    SyntheticX& operator=(const SyntheticX&) = delete;

    // The server has XTEST and the connection is open.
    bool Ready() const { return ready; }

    // Gives the display the input focus and waits until the server has done
    // it; later positions are within that display.
    void Focus(ALLEGRO_DISPLAY* display);
    // The pointer to (x, y) of the focused display.
    void MoveTo(int x, int y);
    void Button(unsigned button, bool down);
    // A key by its X key symbol (XK_a, XK_Control_L, ...).
    void Key(unsigned long keysym, bool down);

private:
    _XDisplay* x = nullptr;
    bool ready = false;
    int origin_x = 0;
    int origin_y = 0;
};

} // namespace a5test

#endif // VORPA_TESTS_SYNTHETICX_HPP
