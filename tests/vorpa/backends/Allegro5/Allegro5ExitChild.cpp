// Starts the whole system with the backend's own window manager, opens a
// window and draws a frame in it, lets the timer tick into the system queue,
// and returns from main without shutting anything down, as the client does.

#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/System.hpp"
#include "Vorpa/Timer.hpp"
#include "Vorpa/WindowManager.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <iostream>

int main()
{
    Allegro5System* sys = GetAllegro5System();
    sys->Initialize(VORPA_FULL_SETUP);
    if (!sys->SystemUp() || !sys->GetWindowManager()) {
        return 2;
    }
    VorpaGraphicsContext* window =
        sys->GetWindowManager()->CreateWindow("exit window", 320, 240, VORPA_WINDOWED | VORPA_OPENGL);
    if (!window || !window->Valid()) {
        return 3;
    }
    window->Clear(VorpaColor(0, 0, 64, 255));
    window->DrawFilledRectangle(10, 20, 100, 50, VorpaColor(255, 255, 0, 255));
    window->FlipDisplay();
    sys->GetSystemTimer()->Start();
    // The window's own events may come first.
    for (int type = VORPA_EVENT_NONE + 1; type != VORPA_EVENT_TIMER;) {
        type = sys->TimedWaitForSystemEventAndUpdateState(5.0).type;
        if (type == VORPA_EVENT_NONE) {
            return 4;
        }
    }
    std::cout << "end of main" << std::endl;
    return 0;
}
