#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5COLOR_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5COLOR_HPP

// Conversions between the library's colour and Allegro 5's.

#include "Vorpa/Color.hpp"

#include <allegro5/allegro.h>

// From the float channels; the integer ones are not read.
ALLEGRO_COLOR GetAllegroColor(VorpaColor color);

// For a straight (not premultiplied) colour, such as al_map_rgba or
// al_color_hsv make: the result goes through VorpaColor's integer
// constructor, which premultiplies while PreMultiplyAlpha is on.
//
// A pixel read back from a bitmap drawn with the premultiplied blender is
// premultiplied already: the image code builds its colour from al_unmap_rgba
// with SetColor(r, g, b, a, false) instead of calling this, so alpha is not
// applied twice.
VorpaColor GetVorpaColor(ALLEGRO_COLOR color);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5COLOR_HPP
