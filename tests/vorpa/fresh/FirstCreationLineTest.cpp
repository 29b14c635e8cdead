// In a fresh process whose first log statement is an object's creation line,
// making the log must not wait for the registry's lock, and the ids stay those
// of a process that logged first.

#include "Vorpa/Logging.hpp"
#include "Vorpa/ObjectRegistry.hpp"

#include "VorpaTest.hpp"

#include <gtest/gtest.h>

TEST(FirstCreationLine, DoesNotHangAndKeepsTheIds)
{
    vorpatest::CoutCapture out;
    VorpaObject object("TestClass", "first", true);

    EXPECT_EQ(GetShortNameById(0), "VorpaObjectRegistry::registry_mutex");
    EXPECT_EQ(GetShortNameById(1), "VorpaLogMutex");
    EXPECT_EQ(object.GetVorpaId(), 2u);
    EXPECT_EQ(out.Text().rfind("VORPA_CREATE   : Creating TestClass object 'first' at ", 0), 0u) << out.Text();
}
