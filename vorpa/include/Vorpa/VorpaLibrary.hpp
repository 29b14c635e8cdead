#ifndef VORPA_VORPALIBRARY_HPP
#define VORPA_VORPALIBRARY_HPP

// The driver registry: a backend registers a creation function under its
// driver name while static objects are initialized; the first request for the
// name creates the system. The registry owns the systems it created.

#include <map>
#include <string>

class VorpaSystem;

typedef VorpaSystem* (*SYS_CREATION_FUNC)();
typedef std::map<std::string, SYS_CREATION_FUNC> SYS_CREATION_MAP;
typedef std::map<std::string, VorpaSystem*> SYS_MAP;

namespace Vorpa {

class VorpaLibrary {
public:
    VorpaLibrary(const VorpaLibrary&) = delete;
    VorpaLibrary& operator=(const VorpaLibrary&) = delete;
    ~VorpaLibrary() = default;

    static VorpaLibrary* Vorpa();
    // A later registration under the same name replaces the earlier one.
    static int RegisterSystemCreator(std::string driver, SYS_CREATION_FUNC sys_create_func);
    // "Any" gives the first system created, by driver name, and creates none.
    static VorpaSystem* System(std::string driver);
    static bool HasSystemCreator(const std::string& driver);
    // A system deleted by anyone but the library must not be handed out again.
    static void ForgetSystem(VorpaSystem* sys);
    static void ShutdownVorpa();

    // Deletes the systems and this instance.
    void Shutdown();

private:
    VorpaLibrary() = default;

    // Constant-initialized, so registering works from any static initializer.
    static VorpaLibrary* vorpa_lib;

    SYS_CREATION_MAP sys_creation_map;
    SYS_MAP sys_map;
};

} // namespace Vorpa

#endif // VORPA_VORPALIBRARY_HPP
