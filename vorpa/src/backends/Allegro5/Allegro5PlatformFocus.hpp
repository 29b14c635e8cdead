#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP

// Allegro 5 cannot give a window the keyboard focus; the platform can.

#include <allegro5/allegro.h>

// False when the platform refused or there is no window system to ask.
bool GiveInputFocus(ALLEGRO_DISPLAY* display);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
