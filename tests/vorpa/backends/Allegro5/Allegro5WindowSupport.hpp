#ifndef VORPA_TESTS_ALLEGRO5WINDOWSUPPORT_HPP
#define VORPA_TESTS_ALLEGRO5WINDOWSUPPORT_HPP

// Helpers of the window, drawing, image and font tests.

#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <ostream>

namespace a5test {

// The system with images, fonts, TrueType fonts and primitives.
Allegro5System* StartedGraphics();

// The channels of a pixel as Allegro stores them.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    friend std::ostream& operator<<(std::ostream& out, const Rgba& c)
    {
        return out << "{" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << "}";
    }
};
Rgba PixelOf(VorpaImage* image, int x, int y);

} // namespace a5test

#endif // VORPA_TESTS_ALLEGRO5WINDOWSUPPORT_HPP
