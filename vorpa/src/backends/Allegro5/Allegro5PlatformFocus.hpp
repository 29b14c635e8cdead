#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP

// What Allegro 5 cannot do or check itself, asked of the window system:
// giving a window the keyboard focus, and whether there is a window system
// to talk to at all.

#include <allegro5/allegro.h>

// False when the platform refused or there is no window system to ask.
bool GiveInputFocus(ALLEGRO_DISPLAY* display);

// Whether a connection to the window system can be opened now.
bool WindowSystemReachable();

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
