#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP

// What Allegro 5 cannot do or check itself, asked of the window system:
// giving a window the keyboard focus, whether Allegro has a connection to a
// window system at all, what happens when it refuses a request, and whether a
// window has been destroyed under the program. What happens when it goes
// away: Allegro5WindowSystemGuard.hpp.

#include <allegro5/allegro.h>

// False when the platform refused or there is no window system to ask.
bool GiveInputFocus(ALLEGRO_DISPLAY* display);

// Whether Allegro's own connection to the window system was made when its
// system was installed. Asks that connection.
bool AllegroHasWindowSystem();

// From now on a request the server refuses is written as one line on standard
// error, once for each kind of refusal (the error, the request and its minor
// number) in the process, for the first 64 kinds (none after), and the
// program goes on. (A lost connection: Allegro5WindowSystemGuard.hpp.)
void HandleRefusedRequests();

// Whether the server has refused a request because the display's window does
// not exist: another client destroyed it. Known from the refusals that the
// handler above has met, so only once the refusal of a request naming the
// window has reached the program (a flip of the display makes such a request;
// the refusal comes back with the next reply the connection waits for).
bool WindowDestroyedElsewhere(ALLEGRO_DISPLAY* display);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
