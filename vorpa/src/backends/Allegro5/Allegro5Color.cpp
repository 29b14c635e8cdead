/*
 * Converts colours between VorpaColor and Allegro: outward from the float components, back through
 * 8-bit channels, so a round trip rounds each channel to one of 256 steps.
 */
#include "Vorpa/backends/Allegro5/Allegro5Color.hpp"

ALLEGRO_COLOR GetAllegroColor(VorpaColor color)
{
    return al_map_rgba_f(color.fr, color.fg, color.fb, color.fa);
}

VorpaColor GetVorpaColor(ALLEGRO_COLOR color)
{
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 0;
    al_unmap_rgba(color, &r, &g, &b, &a);
    return VorpaColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a));
}
