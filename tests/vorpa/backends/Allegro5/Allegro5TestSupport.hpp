#ifndef VORPA_TESTS_ALLEGRO5TESTSUPPORT_HPP
#define VORPA_TESTS_ALLEGRO5TESTSUPPORT_HPP

// Helpers of the backend's tests.

#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace a5test {

// The backend's system with Allegro installed (only the system part: no
// addons, no devices). Headless, Allegro's system still installs.
Allegro5System* StartedAllegro();

// The backend's system with the doubles' window manager, whose windows need
// no display. A program registers it under the driver name "Allegro5" before
// anything asks for that driver.
VorpaSystem* CreateAllegro5SystemWithDoubles();

// The lines of the core in a log, normalised, the same for every backend: the
// start-up steps and Shutdown's own line. Object lines and the backends' own
// lines differ by design.
std::vector<std::string> CoreLogLines(const std::string& text);

// The resident memory of the process in bytes, as its status gives it:
// "VmRSS" now, "VmHWM" the most since the mark was last reset.
std::uint64_t Resident(const std::string& field);

// From now on the most resident memory is counted anew.
bool ResetResidentMark();

} // namespace a5test

#endif // VORPA_TESTS_ALLEGRO5TESTSUPPORT_HPP
