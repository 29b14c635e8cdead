// How a process with a system ends: each case runs in a child process of its
// own, whose exit status and output are checked.

#include "TestSystem.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>

using vorpatest::RegexEscape;
using vorpatest::TestSystem;

namespace {

const std::string kShutdownLine = "VORPA INFO : Shutting down Vorpa DLL during atexit.\n";

TEST(SystemProcessTest, EverySystemWritesTheShutdownLineAtProcessExit)
{
    EXPECT_EXIT(
        {
            vorpatest::JoinOutputToErrorStream();
            TestSystem first("first");
            TestSystem second("second");
            std::cout << "end of main" << std::endl;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "end of main\n" + RegexEscape(kShutdownLine + kShutdownLine) + "$");
}

// The fatal-failure routine ends the process with status 1, runs no exit
// handler (so no shutdown line either) and raises no signal.
TEST(SystemProcessTest, AnAbortAfterStartUpEndsWithFailureStatus)
{
    VORPA_EXPECT_FATAL(
        {
            TestSystem sys;
            sys.InitializeSystem();
            std::abort();
        },
        "Vorpa : Initialized system.\n$");
}

TEST(SystemProcessTest, TerminateAfterStartUpEndsWithFailureStatus)
{
    VORPA_EXPECT_FATAL(
        {
            TestSystem sys;
            sys.InitializeSystem();
            // Without the terminate handler, terminate would abort and the
            // abort handler would answer instead.
            std::signal(SIGABRT, SIG_DFL);
            std::terminate();
        },
        "Vorpa : Initialized system.\n$");
}

// What start-up changes: before it, an abort is the signal's.
TEST(SystemProcessTest, AnAbortBeforeStartUpIsTheSignal)
{
    EXPECT_EXIT(
        {
            TestSystem sys;
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

} // namespace
