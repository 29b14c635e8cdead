// This program names no symbol of the backend: only the driver's static
// registration, kept because the backend's archive is linked whole, can make
// the system.

#include "VorpaTest.hpp"

#include "Vorpa/System.hpp"
#include "Vorpa/VorpaLibrary.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(Allegro5DriverTest, TheDriverIsFoundByNameAlone)
{
    vorpatest::LogCapture quiet;
    VorpaSystem* sys = Vorpa::VorpaLibrary::System("Allegro5");
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(std::string(sys->ClassName()), "Allegro5System");
    EXPECT_EQ(std::string(sys->ShortName()), "A5SYS");
    EXPECT_EQ(std::string(sys->GetSystemName()), "Allegro5");
    EXPECT_EQ(Vorpa::VorpaLibrary::System("Allegro5"), sys);
}
