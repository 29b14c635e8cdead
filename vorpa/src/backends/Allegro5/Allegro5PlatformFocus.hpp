#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP

// What Allegro 5 cannot do or check itself, asked of the window system:
// giving a window the keyboard focus, whether there is a window system to
// talk to at all, and what happens when it goes away or refuses a request.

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
// the process, and the program goes on.
void HandleWindowSystemErrors();

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
