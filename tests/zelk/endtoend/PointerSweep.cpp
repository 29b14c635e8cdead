// Moves the pointer of the display of $DISPLAY back and forth across the
// top left 1024 x 768 pixels of the screen, through XTEST, until it is killed
// or its connection ends: a player's hand that never rests, for tests that
// need pointer motion to arrive while something else happens. Its own end,
// when the server goes away, is Xlib's affair and nobody's concern.

#include "XSession.hpp"

int main()
{
    x11test::XSession x;
    if (!x.Ready()) {
        return 2;
    }
    for (int step = 0;; step = (step + 1) % 1024) {
        const int back_and_forth = step < 512 ? step : 1023 - step;
        x.MoveToScreen(back_and_forth * 2, back_and_forth * 3 / 2);
    }
}
