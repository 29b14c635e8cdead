#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5EVENTCONVERSION_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5EVENTCONVERSION_HPP

// Native events as the library's. Allegro's type numbers are the library's,
// so the type passes through unchanged with the time stamp; the data of the
// kinds the library knows is copied over:
//
//   joystick 1-4    slot number of the native joystick (-1 and no slot for
//                   one in no slot), stick, axis, button, position
//   keyboard 10-12  key code, character, modifiers; repeat of a character
//                   event (11) only, the one kind Allegro sets it on
//   mouse 20-25     x, y, z, w, their deltas, button (not the pressure)
//   timer 30        the native timer as raw source, the count; no core timer
//   display 40-49   position, size, orientation
//   touch 50-53     id, position, deltas, primary
//
// Any other type keeps only the type and time stamp. The source always stays
// null: the caller sets it. The event threads of the backend convert here, so
// nothing here takes a lock of a queue: a window is looked up under the
// system's window guard and a joystick slot under the joystick table's lock,
// both safe while the main thread shuts the system down.

#include "Vorpa/Events.hpp"

#include <allegro5/allegro.h>

class Allegro5System;

// The display part of an event: position, size and orientation.
void FillVorpaDisplayData(VorpaEvent& e, const ALLEGRO_DISPLAY_EVENT& native);

// The window comes from the running Allegro 5 system (never made here):
// keyboard, mouse, display and touch events take the window of their display
// (none, with a warning, for a display it does not know), all others the
// active window. Without a system, or while it has no window manager, there
// is none.
VorpaEvent GetVorpaEvent(ALLEGRO_EVENT native);
// The same with the windows of the system given; none without one.
VorpaEvent GetVorpaEvent(ALLEGRO_EVENT native, Allegro5System* system);

// The same conversion without any window: window and source stay null.
VorpaEvent GetVorpaInputEvent(ALLEGRO_EVENT native);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5EVENTCONVERSION_HPP
