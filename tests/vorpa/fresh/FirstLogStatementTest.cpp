// In a fresh process whose first log statement comes before any other object,
// the registry's own mutex is object 0 and the log's mutex object 1.

#include "Vorpa/Logging.hpp"
#include "Vorpa/ObjectRegistry.hpp"

#include <gtest/gtest.h>

#include <regex>

TEST(FirstLogStatement, RegistryMutexIsZeroAndLogMutexIsOne)
{
    VorpaLog() << "first statement" << std::endl;

    EXPECT_EQ(CurrentId(), 2u);
    EXPECT_TRUE(std::regex_match(GetFullNameById(0),
                                 std::regex("CXX11Mutex VorpaObjectRegistry::registry_mutex : \\(EID    0 at 0x[0-9a-f]{16}\\)")))
        << GetFullNameById(0);
    EXPECT_TRUE(std::regex_match(GetFullNameById(1),
                                 std::regex("CXX11Mutex VorpaLogMutex : \\(EID    1 at 0x[0-9a-f]{16}\\)")))
        << GetFullNameById(1);
}
