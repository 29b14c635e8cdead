#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP

// What Allegro 5 cannot do or check itself, asked of the window system:
// giving a window the keyboard focus, whether Allegro has a connection to a
// window system at all, what happens when it goes away (also while Allegro is
// asking it something) or refuses a request, and whether a window has been
// destroyed under the program.

#include <allegro5/allegro.h>

#include <memory>

// False when the platform refused or there is no window system to ask.
bool GiveInputFocus(ALLEGRO_DISPLAY* display);

// Whether Allegro's own connection to the window system was made when its
// system was installed. Asks that connection: hold a WindowSystemCall.
bool AllegroHasWindowSystem();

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

// Held on the thread that asks Allegro something that goes to the window
// system through Allegro's own connection (installing the system and its
// input devices, making a window), for as long as it asks. When the window
// system goes away meanwhile, Allegro or the platform's graphics library can
// fault (they take an answer that never came for one, or use a connection
// that was never made), on that thread and before the handling above hears of
// the loss. While this lives, such a fault (one at an address in the first
// page, as a null answer gives) ends the process as a lost connection does:
// the same line on standard error, the same status. Any other fault, a fault
// with the connection still open, on another thread, or a fault signal sent
// by a process, stays what it is, handled as it was before (the sanitizers'
// report, or the end by that signal). The log is flushed when it is made;
// lines that other threads log meanwhile may be lost with such an end.
class WindowSystemCall {
public:
    WindowSystemCall();
    ~WindowSystemCall();
    WindowSystemCall(const WindowSystemCall&) = delete;
    WindowSystemCall& operator=(const WindowSystemCall&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
