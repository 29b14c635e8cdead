/*
 * Starts the backend's graphics addons for tests and reads single pixels back from images.
 */
#include "Allegro5WindowSupport.hpp"

#include "Allegro5TestSupport.hpp"

#include "Vorpa/backends/Allegro5/Allegro5Image.hpp"

#include <gtest/gtest.h>

namespace a5test {

Allegro5System* StartedGraphics()
{
    Allegro5System* sys = StartedAllegro();
    // Each addon's start is checked, but the system is returned even if one fails.
    EXPECT_TRUE(sys->InitializeImages());
    EXPECT_TRUE(sys->InitializeFonts());
    EXPECT_TRUE(sys->InitializeTTFFonts());
    EXPECT_TRUE(sys->InitializePrimitives());
    return sys;
}

Rgba PixelOf(VorpaImage* image, int x, int y)
{
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 0;
    // Reads through the image's Allegro bitmap and unpacks the colour into channels from 0 to 255.
    al_unmap_rgba(al_get_pixel(GetAllegroBitmap(image), x, y), &r, &g, &b, &a);
    return {r, g, b, a};
}

} // namespace a5test
