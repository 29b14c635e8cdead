// Soak of the input road under an X server: 10,000 pointer motions and 1,000
// key presses, given one at a time through XTEST to a live display, each
// taken from the system queue by the main thread as the client takes it.
// Prints the resident memory before and after (once warm) and the mean time
// from handing the event to the X server to taking it from the system queue.
// Without an X display it says so and does nothing: scripts/input-soak.sh
// runs it under an Xvfb of its own.

#include "Allegro5TestSupport.hpp"
#include "XSession.hpp"

#include "Vorpa/InputHandler.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/VorpaLibrary.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_x.h>

#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr int kMotions = 10000;
constexpr int kKeyPresses = 1000;
constexpr int kWarmUp = 1000;

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// Seconds from the call to the event taken that matches; -1 when it did not
// come within a second.
double TakeMatching(VorpaSystem& sys, double sent, const std::function<bool(const VorpaEvent&)>& match)
{
    for (;;) {
        const VorpaEvent e = sys.TimedWaitForSystemEventAndUpdateState(1.0);
        if (e.type == VORPA_EVENT_NONE) {
            return -1.0;
        }
        if (match(e)) {
            return al_get_time() - sent;
        }
    }
}

struct Run {
    double total = 0.0;
    int arrived = 0;
};

// Point i of a walk over the display that never stays in place.
void MoveAlong(x11test::XSession& x, int i)
{
    x.MoveTo(10 + i % 200, 10 + (i / 200) % 150 + (i % 2));
}

Run Motions(VorpaSystem& sys, x11test::XSession& x, int first, int count)
{
    Run run;
    for (int i = first; i < first + count; ++i) {
        const double sent = al_get_time();
        MoveAlong(x, i);
        const double took =
            TakeMatching(sys, sent, [](const VorpaEvent& e) { return e.type == VORPA_EVENT_MOUSE_AXES; });
        if (took >= 0.0) {
            run.total += took;
            ++run.arrived;
        }
    }
    return run;
}

Run KeyPresses(VorpaSystem& sys, x11test::XSession& x, int count)
{
    Run run;
    const auto key_a = [](int type) {
        return [type](const VorpaEvent& e) { return e.type == type && e.keyboard.keycode == VORPA_KEY_A; };
    };
    for (int i = 0; i < count; ++i) {
        double sent = al_get_time();
        x.Key(XK_a, true);
        const double down = TakeMatching(sys, sent, key_a(VORPA_EVENT_KEY_DOWN));
        sent = al_get_time();
        x.Key(XK_a, false);
        const double up = TakeMatching(sys, sent, key_a(VORPA_EVENT_KEY_UP));
        if (down >= 0.0 && up >= 0.0) {
            run.total += down + up;
            run.arrived += 2;
        }
    }
    return run;
}

void Report(const char* what, const Run& run, int sent)
{
    std::printf("%-12s %6d of %6d arrived, mean X event -> taken from the system queue: %.1f us\n", what,
                run.arrived, sent, run.arrived ? 1e6 * run.total / run.arrived : 0.0);
}

} // namespace

int main()
{
    const char* display_name = std::getenv("DISPLAY");
    if (!display_name || !*display_name) {
        std::printf("allegro5 input soak: no X display, skipped (scripts/input-soak.sh runs it under Xvfb)\n");
        return 0;
    }
    DisableLog();
    Vorpa::VorpaLibrary::RegisterSystemCreator("Allegro5", a5test::CreateAllegro5SystemWithDoubles);
    Allegro5System* sys = GetAllegro5System();
    if (!sys->InitializeSystem() || !sys->InstallKeyboard() || !sys->InstallMouse() || !sys->FinalizeSystem()) {
        std::fprintf(stderr, "the system did not start\n");
        return 1;
    }
    ALLEGRO_DISPLAY* display = al_create_display(320, 240);
    x11test::XSession x;
    if (!display || !x.Ready()) {
        std::fprintf(stderr, "no display or no XTEST\n");
        return 1;
    }
    x.UseWindow(al_get_x_window_id(display));

    Motions(*sys, x, 0, kWarmUp);
    KeyPresses(*sys, x, kWarmUp / 10);
    const long before = ResidentKiB();
    const Run motions = Motions(*sys, x, kWarmUp, kMotions);
    const Run keys = KeyPresses(*sys, x, kKeyPresses);
    const long after = ResidentKiB();

    Report("motions", motions, kMotions);
    Report("key events", keys, 2 * kKeyPresses);
    std::printf("resident memory once warm: %ld KiB before, %ld KiB after (%+ld KiB)\n", before, after,
                after - before);

    al_destroy_display(display);
    sys->Shutdown();
    return motions.arrived == kMotions && keys.arrived == 2 * kKeyPresses ? 0 : 1;
}
