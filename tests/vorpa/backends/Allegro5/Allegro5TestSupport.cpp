/*
 * Builds the backend's system for tests, either started in place or with the doubles' window
 * manager. It also filters a log down to the core's lines and reads or resets the process's
 * resident memory through Linux's /proc files.
 */
#include "Allegro5TestSupport.hpp"

#include "TestWindow.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <fstream>

namespace a5test {

namespace {

class Allegro5SystemWithDoubles : public Allegro5System {
private:
    // Every window manager this system makes is the doubles' one, given this system as its owner.
    VorpaWindowManager* PrivateCreateWindowManager() override { return new vorpatest::TestWindowManager(this); }
};

} // namespace

VorpaSystem* CreateAllegro5SystemWithDoubles()
{
    return new Allegro5SystemWithDoubles();
}

std::vector<std::string> CoreLogLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : vorpatest::NormalizedLogLines(text)) {
        // rfind(prefix, 0) == 0 tests for a prefix; Shutdown's line must match whole.
        if (line.rfind("Vorpa : ", 0) == 0 || line.rfind("VORPA ERROR    : Vorpa : ", 0) == 0 ||
            line == "VorpaSystem::Shutdown called") {
            lines.push_back(line);
        }
    }
    return lines;
}

Allegro5System* StartedAllegro()
{
    Allegro5System* sys = GetAllegro5System();
    // Initialises only when the system is not yet up, so repeated calls share one start.
    if (!sys->SystemUp()) {
        vorpatest::KeepFailureHandlers keep;
        EXPECT_TRUE(sys->InitializeSystem());
    }
    return sys;
}

std::uint64_t Resident(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            // strtoull skips the spaces and stops at " kB": "VmHWM:   2048 kB" gives 2048 * 1024 =
            // 2097152 bytes. The result is 0 when the file or field is missing.
            return std::strtoull(line.c_str() + field.size() + 1, nullptr, 10) * 1024;
        }
    }
    return 0;
}

bool ResetResidentMark()
{
    return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush);
}

} // namespace a5test
