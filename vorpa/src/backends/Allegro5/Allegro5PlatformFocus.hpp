#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP

// What Allegro 5 cannot do or check itself, asked of the window system:
// giving a window the keyboard focus, whether there is a window system to
// talk to at all, what happens when it goes away or refuses a request, and
// whether a window has been destroyed under the program.

#include <allegro5/allegro.h>

// False when the platform refused or there is no window system to ask.
bool GiveInputFocus(ALLEGRO_DISPLAY* display);

// Whether a connection to the window system can be opened now.
bool WindowSystemReachable();

// From now on a lost connection to the window system (its server ended, a
// forwarded display dropped) ends the process, whichever thread finds it:
// the log flushed, one line on standard error that says so, a failure status.
// A request the server refuses is written as one line on standard error, once
// for each kind of refusal (the error, the request and its minor number) in
// the process, for the first 64 kinds (none after), and the program goes on.
void HandleWindowSystemErrors();

// Whether the server has refused a request because the display's window does
// not exist: another client destroyed it. Known from the refusals that the
// handlers above have met, so only once the refusal of a request naming the
// window has reached the program (a flip of the display makes such a request;
// the refusal comes back with the next reply the connection waits for).
bool WindowDestroyedElsewhere(ALLEGRO_DISPLAY* display);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
