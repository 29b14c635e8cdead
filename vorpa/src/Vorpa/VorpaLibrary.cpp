/*
 * Holds one process-wide VorpaLibrary, made on first use, that maps driver names to creation
 * functions and caches the system each one made. System returns a cached system, or creates and
 * caches one through its registered creator. ForgetSystem drops cache entries for a system, and
 * Shutdown deletes every cached system and then the library itself.
 */
#include "Vorpa/VorpaLibrary.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/System.hpp"

#include <cstdio>
#include <iterator>

namespace Vorpa {

VorpaLibrary* VorpaLibrary::vorpa_lib = nullptr;

VorpaLibrary* VorpaLibrary::Vorpa()
{
    if (!vorpa_lib) {
        vorpa_lib = new VorpaLibrary();
    }
    return vorpa_lib;
}

int VorpaLibrary::RegisterSystemCreator(std::string driver, SYS_CREATION_FUNC sys_create_func)
{
    Vorpa()->sys_creation_map[driver] = sys_create_func;
    return 1;
}

VorpaSystem* VorpaLibrary::System(std::string driver)
{
    VorpaLibrary* lib = Vorpa();
    // "Any" yields whichever cached system the map gives first, or null when none is cached; it
    // never creates one.
    if (driver == "Any") {
        return lib->sys_map.empty() ? nullptr : lib->sys_map.begin()->second;
    }
    const auto found = lib->sys_map.find(driver);
    if (found != lib->sys_map.end()) {
        return found->second;
    }
    VorpaLog() << "Failed to find " << driver << " driver in library system map. Attempting creation." << std::endl;
    const auto creator = lib->sys_creation_map.find(driver);
    if (creator == lib->sys_creation_map.end()) {
        // A driver with neither a cached system nor a creator throws rather than returning null.
        throw VorpaException(StringPrintF(
            "Failed to create %s driver in VorpaLibrary::System. No creation function registered.", driver.c_str()));
    }
    VorpaSystem* sys = creator->second();
    lib->sys_map[driver] = sys;
    return sys;
}

bool VorpaLibrary::HasSystemCreator(const std::string& driver)
{
    return Vorpa()->sys_creation_map.count(driver) != 0;
}

void VorpaLibrary::ForgetSystem(VorpaSystem* sys)
{
    if (!vorpa_lib) {
        return;
    }
    for (auto it = vorpa_lib->sys_map.begin(); it != vorpa_lib->sys_map.end();) {
        // Every entry holding sys is erased, even if it is filed under several names.
        it = it->second == sys ? vorpa_lib->sys_map.erase(it) : std::next(it);
    }
}

// The map is emptied before the systems go, so that their destructors find
// nothing to forget.
void VorpaLibrary::Shutdown()
{
    SYS_MAP retired;
    retired.swap(sys_map);
    for (auto& entry : retired) {
        delete entry.second;
    }
    if (vorpa_lib == this) {
        vorpa_lib = nullptr;
    }
    delete this;
}

void VorpaLibrary::ShutdownVorpa()
{
    std::printf("**** SHUTDOWN VORPA ******\n");
    std::fflush(stdout);
    // Vorpa() makes a library if none exists, so this also runs when nothing was ever created.
    Vorpa()->Shutdown();
}

} // namespace Vorpa
