#ifndef VORPA_TESTBENCH_FAILUREHANDLERS_HPP
#define VORPA_TESTBENCH_FAILUREHANDLERS_HPP

// A system's start-up points the abort signal and terminate at the library's
// fatal-failure routine for good, which ends the process with status 1 and
// says nothing more. A test program, whose later failures must still report
// themselves, and a fuzz target, whose findings libFuzzer must report and
// keep, start the system while one of these lives.

#include <csignal>
#include <exception>

namespace vorpatest {

// Puts back, whole, the abort signal's action and the terminate handler it
// found when it goes.
class KeepFailureHandlers {
public:
    KeepFailureHandlers();
    ~KeepFailureHandlers();
    KeepFailureHandlers(const KeepFailureHandlers&) = delete;
    KeepFailureHandlers& operator=(const KeepFailureHandlers&) = delete;

private:
    struct sigaction abort_action {};
    std::terminate_handler terminate_handler;
};

} // namespace vorpatest

#endif // VORPA_TESTBENCH_FAILUREHANDLERS_HPP
