#include "Vorpa/VorpaLibrary.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/System.hpp"

#include <cstdio>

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
        throw VorpaException(StringPrintF(
            "Failed to create %s driver in VorpaLibrary::System. No creation function registered.", driver.c_str()));
    }
    VorpaSystem* sys = creator->second();
    lib->sys_map[driver] = sys;
    return sys;
}

void VorpaLibrary::Shutdown()
{
    for (auto& entry : sys_map) {
        delete entry.second;
    }
    sys_map.clear();
    if (vorpa_lib == this) {
        vorpa_lib = nullptr;
    }
    delete this;
}

void VorpaLibrary::ShutdownVorpa()
{
    std::printf("**** SHUTDOWN VORPA ******\n");
    std::fflush(stdout);
    Vorpa()->Shutdown();
}

} // namespace Vorpa
