// Starts the whole system (the core's doubles standing in for the parts the
// backend does not have yet) with its timer ticking into the system queue,
// and returns from main without shutting anything down, as the client does.

#include "Allegro5TestSupport.hpp"

#include "Vorpa/System.hpp"
#include "Vorpa/Timer.hpp"
#include "Vorpa/VorpaLibrary.hpp"

#include <iostream>

int main()
{
    Vorpa::VorpaLibrary::RegisterSystemCreator("Allegro5", a5test::CreateAllegro5SystemWithDoubles);
    Allegro5System* sys = GetAllegro5System();
    sys->Initialize(VORPA_FULL_SETUP);
    if (!sys->SystemUp()) {
        return 2;
    }
    sys->GetSystemTimer()->Start();
    if (sys->TimedWaitForSystemEventAndUpdateState(5.0).type != VORPA_EVENT_TIMER) {
        return 3;
    }
    std::cout << "end of main" << std::endl;
    return 0;
}
