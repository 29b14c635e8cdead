// Starts the system with its timer ticking into the system queue and returns
// from main without shutting anything down, as the client does.

#include "Vorpa/System.hpp"
#include "Vorpa/Timer.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <iostream>

int main()
{
    Allegro5System* sys = GetAllegro5System();
    if (!sys || !sys->InitializeSystem() || !sys->InitializeAll()) {
        return 2;
    }
    sys->GetSystemQueue();
    sys->GetSystemTimer()->RegisterTimerInput(sys->GetSystemQueue());
    sys->GetSystemTimer()->Start();
    if (sys->TimedWaitForSystemEventAndUpdateState(5.0).type != VORPA_EVENT_TIMER) {
        return 3;
    }
    std::cout << "end of main" << std::endl;
    return 0;
}
