#ifndef VORPA_TESTS_ALLEGRO5TESTSUPPORT_HPP
#define VORPA_TESTS_ALLEGRO5TESTSUPPORT_HPP

// Helpers of the backend's tests.

#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <string>
#include <vector>

namespace a5test {

// The backend's system with Allegro installed (only the system part: no
// addons, no devices). Headless, Allegro's system still installs.
Allegro5System* StartedAllegro();

// The backend's system with the core's test doubles in place of the parts the
// backend does not have yet (the window manager), so
// that the whole start-up runs. A program registers it under the driver name
// "Allegro5" before anything asks for that driver.
VorpaSystem* CreateAllegro5SystemWithDoubles();

// Xvfb has no sound card: ALSA's default device becomes the null device, in
// a home folder of the test's own (in the working folder), which child
// processes inherit.
void UseNullAudioDevice();

// The lines of the core in a log, normalised, the same for every backend: the
// start-up steps and Shutdown's own line. Object lines and the backends' own
// lines differ by design.
std::vector<std::string> CoreLogLines(const std::string& text);

} // namespace a5test

#endif // VORPA_TESTS_ALLEGRO5TESTSUPPORT_HPP
