// The one factor of the suite's time limits: the environment's number when
// it is a positive one, and 1 when the variable is unset or unreadable, so
// that a test program started by hand, outside ctest, waits as long as the
// suite does on a quiet machine, never not at all.

#include "TimeScale.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr const char* kVariable = "VORPA_TEST_TIME_SCALE";

// The variable as each test sets it; as it was once the test has ended.
class TimeScaleTest : public testing::Test {
protected:
    ~TimeScaleTest() override { Set(before); }

    static void Set(const std::optional<std::string>& value)
    {
        if (value) {
            setenv(kVariable, value->c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }

private:
    static std::optional<std::string> Current()
    {
        const char* value = std::getenv(kVariable);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

    const std::optional<std::string> before = Current();
};

TEST_F(TimeScaleTest, TheFactorIsTheEnvironmentsPositiveNumberAndOneOtherwise)
{
    const struct {
        std::optional<std::string> set;
        double factor;
    } cases[] = {
        {std::nullopt, 1.0}, {"3", 3.0}, {"1", 1.0},  {"2.5", 2.5},  {"12", 12.0}, {"", 1.0},
        {"slow", 1.0},       {"3x", 1.0}, {"0", 1.0}, {"-2", 1.0},   {"inf", 1.0}, {"nan", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set ? "set to \"" + *c.set + "\"" : std::string("unset"));
        Set(c.set);
        EXPECT_DOUBLE_EQ(vorpatest::TimeScale(), c.factor);
        EXPECT_EQ(vorpatest::Scaled(std::chrono::seconds(10)),
                  std::chrono::milliseconds(static_cast<long long>(10000 * c.factor)));
        EXPECT_DOUBLE_EQ(vorpatest::Scaled(4.0), 4.0 * c.factor);
    }
}

} // namespace
