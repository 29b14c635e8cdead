#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5WINDOWMANAGER_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5WINDOWMANAGER_HPP

// The window manager on Allegro 5. Its thread, "A5WM::manager_thread", reads
// the display events of every window, keeps the active window in step with
// the focus and emits each event from its window (the system queue listens
// there), under its own thread identity. It also serves the close handshake
// by which a closing window makes sure that no event of its display is left
// to handle before the display goes.
//
// Its own messages travel on the window channel, whose queue also reads the
// display events, and are told from them by source, never by number: 1024
// is also the number of other backend messages.
//
// A window's display events reach the thread only once the core has filed
// the window, so no focus change can name a window the core does not know.
// Display events of kinds the library has no meaning for (Allegro 5.2 also
// reports displays connected and disconnected) are logged and dropped.

#include "Vorpa/WindowManager.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MessageChannel.hpp"

#include <allegro5/allegro.h>

#include <map>
#include <string>

class Allegro5GraphicsContext;

extern const int VORPA_EVENT_WM_CLOSE_WINDOW;
extern const int VORPA_EVENT_WM_CLOSE_WINDOW_RECEIVED;
extern const int VORPA_EVENT_WM_DESTROY;

class Allegro5WindowManager : public VorpaWindowManager {
public:
    // Creates at once; a failure is logged and leaves the manager not valid.
    Allegro5WindowManager(VorpaSystem* sys, std::string objname);
    ~Allegro5WindowManager() override;

    bool Create();
    // Create made the queues, the mutex and the thread.
    bool Valid() const { return manager_thread != nullptr; }
    // Closes every window, ends the thread and releases the queues.
    void Destroy();
    // Null, with a warning, for a display not known here.
    VorpaGraphicsContext* GetAssociatedContext(ALLEGRO_DISPLAY* display);
    // The system it was made for, which its windows belong to.
    VorpaSystem* System() const { return parent_system; }

protected:
    // Null, with an error line, when no display can be made: a display is a
    // platform resource, and its refusal is no misuse.
    VorpaGraphicsContext* PrivateCreateWindow(std::string objname, int width, int height, int flags) override;
    // Gives the window's native window the keyboard focus; always -1.
    int PrivateGiveWindowFocus(int window_eid) override;
    void PrivateWindowFiled(VorpaGraphicsContext* window) override;

    friend class Allegro5GraphicsContext;
    void AddDisplay(VorpaGraphicsContext* window, ALLEGRO_DISPLAY* display);
    void RemoveDisplay(ALLEGRO_DISPLAY* display);
    // Returns once the manager thread has dropped the window's display
    // events; never on the manager thread.
    void SignalClose(Allegro5GraphicsContext* window);
    // VORPA_EVENT_NONE for a display event the library has no meaning for.
    VorpaEvent GetVorpaDisplayEvent(ALLEGRO_EVENT ev);

private:
    friend void* A5WindowManagerProcess(VorpaThread* thread, void* data);
    // False once the destroy message has been handled.
    bool HandleMessage(const VorpaEvent& ee);
    void HandleDisplayEvent(const VorpaEvent& ee, ALLEGRO_EVENT_TYPE native_type);
    void ReleaseQueues();
    // Logs the reason, releases what Create made; false.
    bool FailCreate(const char* reason);

    std::map<ALLEGRO_DISPLAY*, VorpaGraphicsContext*> display_context_map;
    // The manager thread reads the display events of every filed window and
    // the manager's messages here.
    Allegro5MessageChannel window_channel;
    // A closing window waits here for the manager thread's answer.
    Allegro5MessageChannel response_channel;
};

void* A5WindowManagerProcess(VorpaThread* thread, void* data);

// The window manager that lives now; null when there is none. For programs
// and tests: the manager hands itself to the windows it makes, and they to
// their images.
Allegro5WindowManager* GetAllegro5WindowManager();

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5WINDOWMANAGER_HPP
