#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5WINDOWSYSTEMGUARD_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5WINDOWSYSTEMGUARD_HPP

// The window system going away under the program: its server ended, a
// forwarded display dropped, also while Allegro is asking it something.

// From now on a lost connection to the window system ends the process,
// whichever thread finds it: the log flushed, one line on standard error that
// says so, a failure status.
void HandleLostWindowSystem();

// Held on the thread that asks Allegro something that goes to the window
// system through Allegro's own connections and not through Xlib alone
// (making a window), for as long as it asks. When the window
// system goes away meanwhile, or one of the process's connections to it is
// lost alone, Allegro or the platform's graphics library can fault (they take
// an answer that never came for one, or use a connection that was never
// made), on that thread and before the handling above hears of the loss.
// While this lives, such a fault (one at an address in the first page, as a
// null answer gives) ends the process as a lost connection does: the same
// line on standard error, the same status. Any other fault (a pointer that is
// no address at all among them), a fault with every connection to the server
// still open, on another thread, or a fault signal sent by a process, stays
// what it is, handled as it was before (the sanitizers' report, or the end by
// that signal). The log is flushed when it is made; lines that other threads
// log meanwhile may be lost with such an end.
//
// The calls watch a connection of their own to the server: opened by a call
// when no other is in progress, shared by those made meanwhile on other
// threads, closed when the last of them ends.
class WindowSystemCall {
public:
    WindowSystemCall();
    ~WindowSystemCall();
    WindowSystemCall(const WindowSystemCall&) = delete;
    WindowSystemCall& operator=(const WindowSystemCall&) = delete;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5WINDOWSYSTEMGUARD_HPP
