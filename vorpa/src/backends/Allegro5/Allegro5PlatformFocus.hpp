#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP

// What Allegro 5 cannot do or check itself, asked of the window system:
// giving a window the keyboard focus, whether there is a window system to
// talk to at all, what happens when it goes away (also while a window is being
// made) or refuses a request, and whether a window has been destroyed under
// the program.

#include <allegro5/allegro.h>

#include <memory>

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

// Held on the thread that asks Allegro for a display, for as long as it asks.
// When the window system goes away meanwhile, the platform's graphics library
// can fault (it takes an answer that never came for one), on that thread and
// before the handling above hears of the loss. While this lives, such a fault
// ends the process as a lost connection does: the same line on standard
// error, the same status. A fault with the connection still open, on another
// thread, or a fault signal sent by a process, stays what it is, handled as it
// was before (the sanitizers' report, or the end by that signal). The log is
// flushed when it is made; lines that other threads log meanwhile may be lost
// with such an end.
class WindowBeingMade {
public:
    WindowBeingMade();
    ~WindowBeingMade();
    WindowBeingMade(const WindowBeingMade&) = delete;
    WindowBeingMade& operator=(const WindowBeingMade&) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> watch;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PLATFORMFOCUS_HPP
