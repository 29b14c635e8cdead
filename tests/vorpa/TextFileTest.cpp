#include "Vorpa/TextFile.hpp"

#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <vector>

using vorpatest::TempFile;
using Lines = std::vector<std::string>;

namespace {

FilePtr Open(const TempFile& file)
{
    return FilePtr(std::fopen(file.Path().c_str(), "rb"));
}

// Every line GetLinePN returns with the file, until it returns null.
Lines ReadAll(std::FILE* f)
{
    Lines lines;
    std::string line = "stale";
    while (GetLinePN(f, line) != nullptr) {
        lines.push_back(line);
        if (lines.size() > 100) {
            break;
        }
    }
    EXPECT_EQ(line, "");
    return lines;
}

Lines ReadAll(std::istream& is)
{
    Lines lines;
    std::string line;
    while (GetLinePN(is, line)) {
        lines.push_back(line);
        if (lines.size() > 100) {
            break;
        }
    }
    EXPECT_EQ(line, "");
    return lines;
}

struct LineCase {
    const char* content;
    Lines from_file;   // the file reader adds the empty read at the end
    Lines from_stream;
};

const LineCase kLineCases[] = {
    {"one\ntwo\nthree\n", {"one", "two", "three", ""}, {"one", "two", "three"}},
    {"a\r\nb\r\n", {"a", "b", ""}, {"a", "b"}},
    {"a\rb\rc", {"a", "b", "c"}, {"a", "b", "c"}},
    {"last", {"last"}, {"last"}},
    {"x\r", {"x", ""}, {"x"}},
    {"\n\n", {"", "", ""}, {"", ""}},
    {"", {""}, {}},
};

} // namespace

TEST(GetLinePN, FileAcceptsEveryLineEnd)
{
    for (const LineCase& c : kLineCases) {
        TempFile file(c.content);
        FilePtr f = Open(file);
        ASSERT_TRUE(f);
        EXPECT_EQ(ReadAll(f.get()), c.from_file) << '"' << c.content << '"';
    }
}

TEST(GetLinePN, StreamAcceptsEveryLineEndAndEnds)
{
    for (const LineCase& c : kLineCases) {
        std::istringstream is(c.content);
        EXPECT_EQ(ReadAll(is), c.from_stream) << '"' << c.content << '"';
        EXPECT_TRUE(is.fail());
    }
}

TEST(GetLinePN, StreamAfterLoneCrAtTheEndFails)
{
    std::istringstream is("x\r");
    std::string line;
    EXPECT_TRUE(GetLinePN(is, line));
    EXPECT_EQ(line, "x");
    EXPECT_TRUE(is.eof());
    EXPECT_FALSE(GetLinePN(is, line));
    EXPECT_EQ(line, "");
}

TEST(GetLinePN, NullFile)
{
    std::string line = "stale";
    EXPECT_EQ(GetLinePN(static_cast<std::FILE*>(nullptr), line), nullptr);
    EXPECT_EQ(line, "");
}

TEST(Fpeek, LooksAheadWithoutConsuming)
{
    TempFile file("ab");
    FilePtr f = Open(file);
    EXPECT_EQ(fpeek(f.get()), 'a');
    EXPECT_EQ(std::fgetc(f.get()), 'a');
    EXPECT_EQ(fpeek(f.get()), 'b');
    EXPECT_EQ(std::fgetc(f.get()), 'b');
    EXPECT_EQ(fpeek(f.get()), EOF);
    EXPECT_FALSE(std::feof(f.get()));
    EXPECT_EQ(fpeek(nullptr), EOF);
}

TEST(Fpeek, PipeKeepsTheCharacter)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "xy\r\nz", 5), 5);
    close(fds[1]);
    FilePtr f(fdopen(fds[0], "r"));
    EXPECT_EQ(fpeek(f.get()), 'x');
    EXPECT_EQ(ReadAll(f.get()), (Lines{"xy", "z"}));
}

TEST(SkipWhiteSpace, FileStopsAtTheFirstOtherCharacter)
{
    TempFile file(" \t\n\f\r\vx");
    FilePtr f = Open(file);
    SkipWhiteSpace(f.get());
    EXPECT_EQ(std::fgetc(f.get()), '\v');

    TempFile blank("  ");
    FilePtr g = Open(blank);
    SkipWhiteSpace(g.get());
    EXPECT_EQ(std::fgetc(g.get()), EOF);
}

TEST(ReadTextInteger, ReadsDecimalIntegers)
{
    struct Case {
        const char* content;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {" 42\n", true, 42},
        {"\n-17 x", true, -17},
        {"+8", true, 8},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"x", false, -1},
        {"", false, -1},
        {"-", false, -1},
        {"99999999999999999999", false, -1},
    };
    for (const Case& c : cases) {
        TempFile file(c.content);
        FilePtr f = Open(file);
        int value = -1;
        EXPECT_EQ(ReadTextInteger(f.get(), &value), c.ok) << c.content;
        EXPECT_EQ(value, c.value) << c.content;
    }
}

TEST(ReadTextInteger, LeavesTheNextCharacter)
{
    TempFile file("12,34");
    FilePtr f = Open(file);
    int value = 0;
    EXPECT_TRUE(ReadTextInteger(f.get(), &value));
    EXPECT_EQ(std::fgetc(f.get()), ',');
    EXPECT_TRUE(ReadTextInteger(f.get(), &value));
    EXPECT_EQ(value, 34);
}

TEST(ReadTextIntegerAnyBase, ReadsAsPercentIWithoutWrapping)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
        const char* rest;
    };
    const Case cases[] = {
        {" 42,", true, 42, ","},
        {"\t-17x", true, -17, "x"},
        {"0x1F", true, 31, ""},
        {"-0X10 ", true, -16, " "},
        {"017", true, 15, ""},
        {"08", true, 0, "8"},
        {"0x", true, 0, ""},
        {"0", true, 0, ""},
        {"2147483647", true, 2147483647, ""},
        {"-2147483648", true, -2147483647 - 1, ""},
        {"0x7fffffff", true, 2147483647, ""},
        {"2147483648", false, -1, ""},
        {"-4294967041", false, -1, ""},
        {"0x100000000", false, -1, ""},
        {"99999999999999999999999,", false, -1, ","},
        {"", false, -1, ""},
        {"-", false, -1, ""},
        {"x", false, -1, "x"},
    };
    for (const Case& c : cases) {
        const char* text = c.text;
        int value = -1;
        EXPECT_EQ(ReadTextIntegerAnyBase(text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_STREQ(text, c.rest) << c.text;
    }
}

TEST(ReadTextInteger, AssertsItsArguments)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    int value = 0;
    VORPA_EXPECT_FATAL(ReadTextInteger(nullptr, &value), "Assertion failed : f in file");
    TempFile file("1");
    VORPA_EXPECT_FATAL(ReadTextInteger(Open(file).get(), nullptr), "Assertion failed : store in file");
}

TEST(SkipSeparators, SkipsBothKinds)
{
    EXPECT_EQ(SkipSeparators("a//b", 1), 3u);
    EXPECT_EQ(SkipSeparators("a//b", 5), 5u);
    EXPECT_EQ(SkipSeparators("a\\/b", 1), 3u);
    EXPECT_EQ(SkipSeparators("a//", 1), 3u);
    EXPECT_EQ(SkipSeparators("ab", 0), 0u);
}
