#ifndef VORPA_TESTS_VORPATEST_HPP
#define VORPA_TESTS_VORPATEST_HPP

// Helpers shared by every test program, the chess tests included.

#include "FailureHandlers.hpp"
#include "ScratchFolder.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class VorpaThread;

namespace vorpatest {

// Whether a failed check of the library ends the program (the debug
// configuration) or lets the call go on to its release behaviour. Tests of
// either behaviour are compiled in both configurations and skip themselves
// in the other one, so that neither can go stale unnoticed.
#ifdef DEBUG
inline constexpr bool kChecksAreFatal = true;
#else
inline constexpr bool kChecksAreFatal = false;
#endif

// For the child of a death test: the log writes to standard output while
// GoogleTest reads standard error, so standard output is joined to it. Any
// exit handler that runs turns the exit status into 42, which shows that a
// fatal failure did not end the process at once.
void PrepareFatalChild();

// For the child of an exit test that reads what the log writes: standard
// output joins standard error, which GoogleTest reads.
void JoinOutputToErrorStream();

constexpr int kExitHandlerStatus = 42;

// Escapes a literal text for use in a death-test regular expression.
std::string RegexEscape(const std::string& text);

// Collects what is written to std::cout while it lives.
class CoutCapture {
public:
    CoutCapture();
    ~CoutCapture();
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;

    std::string Text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};

// Collects what the log writes while it lives, in place of standard output,
// and leaves the log at information level with standard output afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const { return captured.str(); }
    void Clear() { captured.str(std::string()); }

private:
    std::ostringstream captured;
};

// Ends the test program with a line naming what it watches when its scope is
// not left within the time given (for a quiet machine, lengthened by the
// suite's time scale): a deadlock fails the test at once, by name, instead of
// hanging it until ctest's time-out.
class Watchdog {
public:
    Watchdog(std::string what, double quiet_seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex guard;
    std::condition_variable left;
    bool done = false;
    std::thread watching;
};

// The lines of a text, without their line ends.
std::vector<std::string> LinesOf(const std::string& text);

// A file with the given content, removed when the object dies.
class TempFile {
public:
    explicit TempFile(const std::string& content);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
};

// A name for a scratch folder of the current test's own (ScratchFolder.hpp)
// in the working folder: the prefix, a dash and the test's name.
std::string CurrentTestFolder(const std::string& prefix);

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Runs the body on the thread (through its Create and Start) and waits until
// it has returned.
void RunOnThread(VorpaThread& thread, const std::function<void(VorpaThread* self)>& body);

// The log's lines without the blank line after each creation line, and with
// the creation lines cut before the address and id, which vary: the log of
// one system can be compared with that of another.
std::vector<std::string> NormalizedLogLines(const std::string& text);

// The core's lines of the start-up steps of the parts given (start-up flags),
// in the order Initialize takes them; a part among the failing ones logs its
// failure. The steps of the mouse, the joystick and touch come after the
// system queue is made, the finishing line after the window manager.
std::vector<std::string> StartUpStepLines(int parts, int failing = 0);
inline const std::string kFinalizedLine = "Vorpa : Finalized the system state.";

// The lists one after the other.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts);

// The live registered objects of the class, by the class name they were
// registered with.
int LiveObjectsOfClass(const std::string& class_name);

} // namespace vorpatest

// Skips the rest of the test unless failed checks end the program.
#define VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL()                                   \
    do {                                                                       \
        if (!::vorpatest::kChecksAreFatal) {                                   \
            GTEST_SKIP() << "the debug checks are off in this configuration";  \
        }                                                                      \
    } while (false)

// Skips the rest of the test when failed checks end the program.
#define VORPA_SKIP_IF_CHECKS_ARE_FATAL()                                              \
    do {                                                                              \
        if (::vorpatest::kChecksAreFatal) {                                           \
            GTEST_SKIP() << "the debug checks end the program in this configuration"; \
        }                                                                             \
    } while (false)

// The statement must end the process through the library's fatal failure:
// status 1, no exit handler run, and standard error (with the log) matching
// the regular expression.
#define VORPA_EXPECT_FATAL(statement, regex)                               \
    EXPECT_EXIT(                                                           \
        {                                                                  \
            ::vorpatest::PrepareFatalChild();                              \
            statement;                                                     \
        },                                                                 \
        ::testing::ExitedWithCode(1), regex)

#endif // VORPA_TESTS_VORPATEST_HPP
