#ifndef VORPA_TESTS_VORPATEST_HPP
#define VORPA_TESTS_VORPATEST_HPP

// Shared helpers of the test programs.

#include <gtest/gtest.h>

#include <cstdio>
#include <iosfwd>
#include <sstream>
#include <string>
#include <vector>

namespace vorpatest {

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

} // namespace vorpatest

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
