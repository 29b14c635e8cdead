#ifndef VORPA_TESTBENCH_TIMESCALE_HPP
#define VORPA_TESTBENCH_TIMESCALE_HPP

// Every time limit of the suite only catches a hang: it is at least ten
// times what its wait takes on a quiet machine. A machine slower than that
// lengthens them all by one factor, VORPA_TEST_TIME_SCALE in the
// environment, which the build sets for every test (its CMake variable of
// the same name) and the suite's scripts read too.

#include <chrono>

namespace vorpatest {

// The factor: a positive number, 1 when the variable is unset or unreadable.
double TimeScale();

// A limit given for the quiet machine, lengthened by the factor.
template <class Rep, class Period>
std::chrono::milliseconds Scaled(std::chrono::duration<Rep, Period> limit)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double, std::milli>(limit) * TimeScale());
}

inline double Scaled(double seconds)
{
    return seconds * TimeScale();
}

} // namespace vorpatest

#endif // VORPA_TESTBENCH_TIMESCALE_HPP
