/*
 * Checks the logger. A statement is opened at a level, writes that level's prefix and text, and is
 * dropped when its level is below the global one. LogCapture collects output for comparison. The
 * tests cover writing to stdout by default and turning logging off and back on with the level
 * restored. They also cover the formatting of values, null texts and objects, whole lines from
 * several threads, and extra file outputs opened by SendOutputToFile.
 */
#include "Vorpa/Logging.hpp"

#include "Vorpa/Object.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>
#include <vector>

using vorpatest::LinesOf;
using vorpatest::LogCapture;

TEST(Log, EachLevelWritesItsPrefix)
{
    struct Case {
        std::function<VorpaLogGuard()> open;
        const char* expected;
    };
    // Each case opens a statement at one level, paired with the full line it must produce. The
    // last case uses a custom prefix.
    const Case cases[] = {
        {VorpaLog, "text\n"},
        {VorpaInfo, "text\n"},
        {VorpaWarn, "VORPA WARN     : text\n"},
        {VorpaError, "VORPA ERROR    : text\n"},
        {VorpaCritical, "VORPA CRITICAL : text\n"},
        {[] { return VorpaPrefix("VORPA_CREATE   : "); }, "VORPA_CREATE   : text\n"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so each text holds just that one line.
        LogCapture log;
        c.open() << "text" << std::endl;
        EXPECT_EQ(log.Text(), c.expected);
    }
}

TEST(Log, GoesToStandardOutputByDefault)
{
    vorpatest::CoutCapture out;
    VorpaWarn() << "to stdout " << 42 << std::endl;
    EXPECT_EQ(out.Text(), "VORPA WARN     : to stdout 42\n");
}

TEST(Log, BelowTheGlobalLevelNothingIsWritten)
{
    LogCapture log;
    // At error level only error and critical statements pass.
    GetVorpaLogger().SetGlobalLoggingLevel(VORPA_LOG_ERROR);
    VorpaInfo() << "info" << std::endl;
    VorpaWarn() << "warn" << std::endl;
    VorpaError() << "error" << std::endl;
    VorpaCritical() << "critical" << std::endl;
    EXPECT_EQ(log.Text(), "VORPA ERROR    : error\nVORPA CRITICAL : critical\n");
}

TEST(Log, DisableSilencesEverythingAndEnableRestoresTheLevel)
{
    LogCapture log;
    GetVorpaLogger().SetGlobalLoggingLevel(VORPA_LOG_WARN);
    // While disabled, even critical and custom-prefix statements write nothing.
    DisableLog();
    VorpaCritical() << "critical" << std::endl;
    VorpaPrefix("VORPA_CREATE   : ") << "created" << std::endl;
    EXPECT_EQ(log.Text(), "");

    EnableLog();
    // EnableLog restores the level saved when logging was disabled.
    EXPECT_EQ(GetVorpaLogger().GlobalLoggingLevel(), VORPA_LOG_WARN);
    VorpaInfo() << "info" << std::endl;
    VorpaWarn() << "warn" << std::endl;
    EXPECT_EQ(log.Text(), "VORPA WARN     : warn\n");

    // The second switch-off saves the switched-off level.
    DisableLog();
    DisableLog();
    EnableLog();
    EXPECT_EQ(GetVorpaLogger().GlobalLoggingLevel(), VORPA_LOG_NONE);
    VorpaCritical() << "still off" << std::endl;
    EXPECT_EQ(log.Text(), "VORPA WARN     : warn\n");
}

TEST(Log, WritesValuesObjectsAndNullTexts)
{
    LogCapture log;
    const char* none = nullptr;
    Indenter indent(2, 2);
    // Indenter(2, 2) leads with four spaces, and a null char pointer prints (null).
    VorpaInfo() << indent << "n=" << 7 << ' ' << 2.5 << " s=" << std::string("str") << " " << none << std::endl;
    VorpaInfo() << "still writing" << std::endl;
    // A text ending in a line feed, followed by endl, gives an empty line.
    VorpaInfo() << "ends in a line feed\n" << std::endl;
    EXPECT_EQ(log.Text(), "    n=7 2.5 s=str (null)\nstill writing\nends in a line feed\n\n");

    log.Clear();
    VorpaObject object("LogTestObject", "described", false);
    // Printing an object writes its full name and ends in a line feed even without endl.
    VorpaInfo() << object;
    // DescribeTo on a warning statement writes the prefix, then three spaces of indent.
    object.DescribeTo(VorpaWarn(), Indenter(1, 3));
    EXPECT_EQ(log.Text(), std::string(object.FullName()) + "\nVORPA WARN     :    " + object.FullName() + "\n");
}

TEST(Log, StatementsOfSeveralThreadsNeverMix)
{
    LogCapture log;
    constexpr int kThreads = 4;
    constexpr int kStatements = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kStatements; ++i) {
                VorpaWarn() << "thread " << t << " statement " << i << " part " << 'a' << " part " << 2.5 << std::endl;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<std::string> lines = LinesOf(log.Text());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kStatements));
    // Each line must be exactly one statement; text from two threads mixed in one line breaks the
    // match.
    const std::regex whole("VORPA WARN     : thread ([0-9]) statement ([0-9]+) part a part 2\\.5");
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        const int t = std::stoi(m[1]);
        // Line numbers per thread must count up from 0: 4 threads of 1000 statements each.
        EXPECT_EQ(std::stoi(m[2]), next[t]++) << "statements of one thread keep their order";
    }
}

TEST(Log, EachStatementKeepsItsOwnLevelAcrossThreads)
{
    LogCapture log;
    GetVorpaLogger().SetGlobalLoggingLevel(VORPA_LOG_WARN);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                // Half of each thread's statements are info and must be dropped even while other
                // threads write warnings: 4 threads × 250 kept gives 1000 lines.
                if ((i + t) % 2 == 0) {
                    VorpaInfo() << "filtered " << i << std::endl;
                } else {
                    VorpaWarn() << "kept " << i << std::endl;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<std::string> lines = LinesOf(log.Text());
    EXPECT_EQ(lines.size(), 1000u);
    for (const std::string& line : lines) {
        ASSERT_EQ(line.rfind("VORPA WARN     : kept ", 0), 0u) << line;
    }
}

TEST(Log, SendOutputToFile)
{
    LogCapture log;
    // A path in a missing folder fails and adds no output.
    EXPECT_FALSE(SendOutputToFile("no/such/folder/log.txt", "header", false));
    VorpaInfo() << "only captured" << std::endl;
    EXPECT_EQ(log.Text(), "only captured\n");

    const std::string path = (std::filesystem::current_path() / "log-output.txt").string();
    ASSERT_TRUE(SendOutputToFile(path, "first header", false));
    VorpaWarn() << "to both" << std::endl;
    // true appends this header after the earlier lines. The false call that follows truncates the
    // file, leaving only the third header and later text.
    ASSERT_TRUE(SendOutputToFile(path, "second header", true));
    VorpaInfo() << "appended" << std::endl;
    ASSERT_TRUE(SendOutputToFile(path, "third header", false));
    VorpaInfo() << "after truncation" << std::endl;
    GetVorpaLogger().RemoveOutput(GetVorpaLogger());

    EXPECT_EQ(vorpatest::ReadWholeFile(path), "third header\nafter truncation\n");
    // The capture sees every statement but none of the headers.
    EXPECT_EQ(log.Text(), "only captured\nVORPA WARN     : to both\nappended\nafter truncation\n");
}

TEST(Log, SendOutputToFileAppends)
{
    LogCapture log;
    const std::string path = (std::filesystem::current_path() / "log-append.txt").string();
    ASSERT_TRUE(SendOutputToFile(path, "one", false));
    VorpaInfo() << "line" << std::endl;
    ASSERT_TRUE(SendOutputToFile(path, "two", true));
    GetVorpaLogger().RemoveOutput(GetVorpaLogger());
    // Appending keeps the first header and the line, then adds the second header.
    EXPECT_EQ(vorpatest::ReadWholeFile(path), "one\nline\ntwo\n");
}
