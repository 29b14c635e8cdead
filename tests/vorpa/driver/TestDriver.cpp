// A system driver whose only link to the program is its registration: nothing
// refers to this file by name.

#include "TestDriver.hpp"

#include "Vorpa/VorpaLibrary.hpp"

namespace {

VorpaSystem* CreateTestSystem()
{
    return new RecordingSystem("TestDriver");
}

const int TESTDRIVER_REGISTERED = Vorpa::VorpaLibrary::RegisterSystemCreator("TestDriver", CreateTestSystem);

} // namespace
