/*
 * Checks the string helpers: printf-style formatting limited by a process-wide buffer size,
 * splitting by lines, delimiters and tokens, small parsers for quotes, parentheses and white
 * space, offset-based search, replacement, menu-text underlines, path pieces, number formatting
 * and the Indenter. Most tests are tables run through one assertion, with the input streamed into
 * the failure message. Tests that change STRINGPRINTF_BUFFER_SIZE hold a BufferSizeGuard so later
 * tests see the saved size again.
 */
#include "Vorpa/StringWork.hpp"

#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <list>
#include <sstream>
#include <vector>

using Lines = std::vector<std::string>;

namespace {

// Restores the process-wide buffer size, whatever a test set it to.
class BufferSizeGuard {
public:
    // Reads the atomic once when built and writes it back when destroyed, so the size returns even
    // if an ASSERT ends the test early.
    BufferSizeGuard() : saved(STRINGPRINTF_BUFFER_SIZE.load()) {}
    ~BufferSizeGuard() { STRINGPRINTF_BUFFER_SIZE = saved; }

private:
    std::uint32_t saved;
};

std::string AddressText(const void* p)
{
    std::ostringstream os;
    os << std::hex << reinterpret_cast<std::uintptr_t>(p);
    const std::string digits = os.str();
    // Left-pads the hex digits with zeros to two per pointer byte, 16 for an 8-byte pointer, the
    // width StringPrintF uses for %p.
    return std::string(sizeof(void*) * 2 - digits.size(), '0') + digits;
}

} // namespace

TEST(StringPrintF, FormatsLikePrintfForEveryOtherConversion)
{
    const long long big = -1234567890123LL;
    const wchar_t* wide = L"wide";
    EXPECT_EQ(StringPrintF("%d|%5i|%-4d|%+d|%05d", 42, -7, 3, 9, 12), "42|   -7|3   |+9|00012");
    EXPECT_EQ(StringPrintF("%u %x %X %o %#x", 4000000000u, 255u, 255u, 8u, 16u), "4000000000 ff FF 10 0x10");
    // Values are narrowed as printf does: 300 as %hhd prints 44 (300-256) and 70000 as %hd prints
    // 4464 (70000-65536); %zu of sizeof(int) expects a 4-byte int.
    EXPECT_EQ(StringPrintF("%ld %lld %lu %zu %hhd %hd", -5L, big, 7UL, sizeof(int), 300, 70000),
              "-5 -1234567890123 7 4 44 4464");
    EXPECT_EQ(StringPrintF("%.2f %e %g %10.3lf %Lg", 3.14159, 1.5, 0.0001, 2.0, 1.25L),
              "3.14 1.500000e+00 0.0001      2.000 1.25");
    EXPECT_EQ(StringPrintF("%c%c %s %.3s %8s %-3s| %ls", 'o', 'k', "text", "abcdef", "right", "l", wide),
              "ok text abc    right l  | wide");
    // A negative precision from %.* counts as none, so all of "all" prints; a width of 3 with "-"
    // left-aligns 2 as "2  ".
    EXPECT_EQ(StringPrintF("%*d|%-*d|%.*f|%.*s", 4, 1, 3, 2, 1, 2.25, -1, "all"), "   1|2  |2.2|all");
    EXPECT_EQ(StringPrintF("100%% of %s", "it"), "100% of it");
    EXPECT_EQ(StringPrintF("no conversions"), "no conversions");
    EXPECT_EQ(StringPrintF("%s", ""), "");
}

TEST(StringPrintF, AddressesAreZeroPaddedLowerCaseHexWithoutPrefix)
{
    const void* p = reinterpret_cast<const void*>(std::uintptr_t{0xABCDEF12});
    const std::string digits(sizeof(void*) * 2, '0');
    // digits.substr(8) is the zeros beyond the eight given digits, eight of them for an 8-byte
    // pointer; %p adds no "0x", and a null pointer prints as all zeros.
    EXPECT_EQ(StringPrintF("%p", p), digits.substr(8) + "abcdef12");
    EXPECT_EQ(StringPrintF("%p", nullptr), digits);
    EXPECT_EQ(StringPrintF("at 0x%p with eid %d", p, 3), "at 0x" + digits.substr(8) + "abcdef12 with eid 3");

    int local = 0;
    EXPECT_EQ(StringPrintF("%p", static_cast<void*>(&local)), AddressText(&local));
    // Width applies to the padded text: with 16 digits, 20 columns leave 4 spaces, before the
    // digits or after them with "-".
    EXPECT_EQ(StringPrintF("[%20p][%-20p]", p, p),
              "[    " + digits.substr(8) + "abcdef12][" + digits.substr(8) + "abcdef12    ]");
    EXPECT_EQ(StringPrintF("%s %p %d %p", "a", nullptr, -1, p),
              "a " + digits + " -1 " + digits.substr(8) + "abcdef12");
}

TEST(StringPrintF, CutsOffAtTheBufferSize)
{
    BufferSizeGuard guard;
    const std::string long_text(2000, 'x');
    // With the default size, output stops after 1023 characters; anything later, such as "tail",
    // is lost.
    EXPECT_EQ(StringPrintF("%s", long_text.c_str()), long_text.substr(0, 1023));
    EXPECT_EQ(StringPrintF("%s%s", long_text.c_str(), "tail"), long_text.substr(0, 1023));

    STRINGPRINTF_BUFFER_SIZE = 5;
    // A size of 5 keeps 4 characters, one place going to the terminator; %p output is cut the same
    // way, "ab" plus two zeros. Sizes 1 and 0 both give an empty string.
    EXPECT_EQ(StringPrintF("%d", 123456789), "1234");
    EXPECT_EQ(StringPrintF("ab%p", nullptr), "ab00");
    STRINGPRINTF_BUFFER_SIZE = 1;
    EXPECT_EQ(StringPrintF("%s", "anything"), "");
    STRINGPRINTF_BUFFER_SIZE = 0;
    EXPECT_EQ(StringPrintF("%s", "anything"), "");
}

TEST(StringPrintF, NeverWritesThroughPercentN)
{
    int count = 7;
    // %n takes its argument but stores nothing: count stays 7 and the output shows no trace of the
    // conversion.
    EXPECT_EQ(StringPrintF("ab%ncd", &count), "abcd");
    EXPECT_EQ(count, 7);
}

TEST(Lines, CountAndSplit)
{
    struct Case {
        const char* text;
        int count;
        Lines lines;
    };
    // The count is line breaks plus one, where "\r\n" is one break, a lone "\r" is one, and "\n\r"
    // is two. Splitting drops the empty line after a final break ("a\n" gives {"a"}) but keeps
    // empty lines inside.
    const Case cases[] = {
        {"", 1, {""}},
        {"one", 1, {"one"}},
        {"a\nb", 2, {"a", "b"}},
        {"a\r\n", 2, {"a"}},
        {"a\n", 2, {"a"}},
        {"\n", 2, {""}},
        {"a\n\nb", 3, {"a", "", "b"}},
        {"a\rb\r\nc\n", 4, {"a", "b", "c"}},
        {"\r\r", 3, {"", ""}},
        {"\n\r", 3, {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountNewLines(c.text), c.count) << '"' << c.text << '"';
        EXPECT_EQ(SplitByNewLines(c.text), c.lines) << '"' << c.text << '"';
    }
}

TEST(Split, ByDelimiterString)
{
    struct Case {
        const char* text;
        const char* delimiter;
        Lines pieces;
    };
    // Empty text gives no pieces, an empty delimiter gives the text whole, a trailing delimiter
    // adds no empty piece but a leading one does, and "a:::b" by "::" matches from the left,
    // leaving ":b".
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a::b", "::", {"a", "b"}},
        {"a,b,", ",", {"a", "b"}},
        {",a", ",", {"", "a"}},
        {"", ",", {}},
        {"a,b", "", {"a,b"}},
        {"abc", "-", {"abc"}},
        {"a:::b", "::", {"a", ":b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitByDelimiterString(c.text, c.delimiter), c.pieces) << c.text << " by " << c.delimiter;
    }
}

TEST(Split, TokenizeKeepsEmptyTokens)
{
    using Tokens = std::list<std::string>;
    // Unlike SplitByDelimiterString, a trailing separator yields an empty token and empty text
    // yields one empty token; the embedded NUL ends the text, so "c" is never reached.
    EXPECT_EQ(TokenizeString("a b  c", ' '), (Tokens{"a", "b", "", "c"}));
    EXPECT_EQ(TokenizeString("a,", ','), (Tokens{"a", ""}));
    EXPECT_EQ(TokenizeString("", ','), (Tokens{""}));
    EXPECT_EQ(TokenizeString(std::string("a,b\0,c", 6), ','), (Tokens{"a", "b"}));
}

TEST(ReadingParts, UntilArgumentsAndQuotes)
{
    EXPECT_EQ(ReadStringUntil("key=value", '='), "key");
    EXPECT_EQ(ReadStringUntil("novalue", '='), "novalue");

    // No nesting is tracked: the text runs from the first open mark to the first close mark, so
    // "f(a(b)c)" gives "a(b"; without a close mark the rest is taken, without an open mark
    // nothing.
    EXPECT_EQ(GetArgumentList("f(a, b) (c)", '(', ')'), "a, b");
    EXPECT_EQ(GetArgumentList("f(a(b)c)", '(', ')'), "a(b");
    EXPECT_EQ(GetArgumentList("f(open", '(', ')'), "open");
    EXPECT_EQ(GetArgumentList("none", '(', ')'), "");

    std::string out = "stale";
    const char* text = "\"quoted text\" rest";
    // The result points just past the closing quote, 13 characters into the text. An unterminated
    // quote still copies the rest but returns null; text without an opening quote clears out; null
    // text gives null.
    EXPECT_EQ(CopyQuotedString(text, out), text + 13);
    EXPECT_EQ(out, "quoted text");
    EXPECT_EQ(CopyQuotedString("\"unterminated", out), nullptr);
    EXPECT_EQ(out, "unterminated");
    EXPECT_EQ(CopyQuotedString("no quote", out), nullptr);
    EXPECT_EQ(out, "");
    EXPECT_EQ(CopyQuotedString(nullptr, out), nullptr);
}

TEST(ReadingParts, WhiteSpace)
{
    const char* text = " \t\n\v\f\rword ";
    // The six C white-space characters are skipped; the result points at the first other
    // character, or at the terminator when all are blank.
    EXPECT_EQ(SkipWhiteSpace(text), text + 6);
    EXPECT_EQ(*SkipWhiteSpace("   "), '\0');
    const char high[] = "\xA0x"; // not white space, and must not be read as a negative index
    EXPECT_EQ(SkipWhiteSpace(high), high);

    char blanks[] = "   ";
    // Trims in place by moving the terminator; an all-blank string becomes empty and leading
    // blanks stay.
    TrimTrailingWhiteSpace(blanks);
    EXPECT_STREQ(blanks, "");
    char word[] = " word \t\r\n";
    TrimTrailingWhiteSpace(word);
    EXPECT_STREQ(word, " word");
}

TEST(ReadingParts, MatchingParenthesis)
{
    // The text must start with '('; nesting is counted, so in "(a(b)c)d)" the inner pair is
    // skipped and the outer closes at index 6; an unbalanced text gives -1.
    EXPECT_EQ(MatchingParenthesisIndex("()"), 1);
    EXPECT_EQ(MatchingParenthesisIndex("(a(b)c)d)"), 6);
    EXPECT_EQ(MatchingParenthesisIndex("((x)"), -1);
    EXPECT_EQ(MatchingParenthesisIndex("("), -1);
}

TEST(ReadingParts, MatchingParenthesisAssertsItsPreconditions)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // The expected text is a regular expression, hence the escaped brackets and parenthesis.
    VORPA_EXPECT_FATAL(MatchingParenthesisIndex("x()"), "Assertion failed : cstr\\[0\\] == '\\('");
    VORPA_EXPECT_FATAL(MatchingParenthesisIndex(nullptr), "Assertion failed : cstr in file");
}

TEST(Search, ForwardAndReverse)
{
    // Results are offsets from the start position, not absolute indexes: from 3 in "hello" the 'l'
    // at 3 is 0, and "abc" found at index 3 from 1 gives 2. An empty pattern is found at once,
    // except at the end of the text.
    EXPECT_EQ(StringSearch("hello", 0, 'l'), 2);
    EXPECT_EQ(StringSearch("hello", 3, 'l'), 0);
    EXPECT_EQ(StringSearch("hello", 4, 'l'), -1);
    EXPECT_EQ(StringSearch("hello", 0, 'z'), -1);

    EXPECT_EQ(StringSearch("abcabc", 1, "abc"), 2);
    EXPECT_EQ(StringSearch("abcabc", 0, "abc"), 0);
    EXPECT_EQ(StringSearch("abcabc", 0, "abd"), -1);
    EXPECT_EQ(StringSearch("abc", 2, ""), 0);
    EXPECT_EQ(StringSearch("abc", 3, ""), -1);

    // Searching back from index 4 gives the negative distance: 'c' at 4 is 0 and 'a' at 0 is -4. A
    // character found only at the start position gives 0, the one before it -1; "not found" is 1,
    // not -1.
    EXPECT_EQ(ReverseStringSearch("a/b/c", 4, 'c'), 0);
    EXPECT_EQ(ReverseStringSearch("a/b/c", 4, '/'), -1);
    EXPECT_EQ(ReverseStringSearch("a/b/c", 2, '/'), -1);
    EXPECT_EQ(ReverseStringSearch("a/b/c", 4, 'a'), -4);
    EXPECT_EQ(ReverseStringSearch("a/b/c", 4, 'z'), 1);
}

TEST(Changing, Replace)
{
    struct Case {
        const char* text;
        const char* search;
        const char* replacement;
        const char* result;
    };
    // Inserted text is not searched again, so "aaa" becomes six a's; matches do not overlap, so
    // "aaaa" with "aa" becomes "aa"; an empty pattern leaves the text alone.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"},
        {"xabyab", "ab", "Z", "xZyZ"},
        {"abc", "", "Z", "abc"},
        {"abc", "d", "Z", "abc"},
        {"a.b.c", ".", "", "abc"},
        {"aaaa", "aa", "a", "aa"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Replace(c.text, c.search, c.replacement), c.result) << c.text;
    }
}

TEST(Changing, CStrDupCopiesIntoMallocMemory)
{
    // The copy is malloc memory, freed here with std::free.
    char* copy = CStrDup("copy me");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "copy me");
    std::free(copy);
    EXPECT_EQ(CStrDup(nullptr), nullptr);
}

TEST(Changing, GuiTextAndUnderline)
{
    struct Case {
        const char* menu;
        const char* text;
        const char* underline;
    };
    // "&" marks the next character for underlining and "&&" is a literal "&"; a final "&"
    // vanishes. The underline text has one place per visible character, '_' under the marked one
    // and a space elsewhere.
    const Case cases[] = {
        {"&File", "File", "_   "},
        {"&&", "&", " "},
        {"Save &As", "Save As", "     _ "},
        {"Fish && &Chips", "Fish & Chips", "       _    "},
        {"End&", "End", "   "},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetGuiText(c.menu), c.text) << c.menu;
        EXPECT_EQ(GetGuiUnderlineText(c.menu), c.underline) << c.menu;
    }
}

TEST(Paths, Strings)
{
    // The extension is whatever follows the last '.', even a dot in a directory name: "dir.d/file"
    // gives "d/file".
    EXPECT_EQ(GetFileExtension("dir.d/file.tar.gz"), "gz");
    EXPECT_EQ(GetFileExtension("dir.d/file"), "d/file");
    EXPECT_EQ(GetFileExtension("file."), "");
    EXPECT_EQ(GetFileExtension("file"), "");

    EXPECT_EQ(RemoveTrailingSlash("a/b/"), "a/b");
    EXPECT_EQ(RemoveTrailingSlash("a\\b\\"), "a\\b");
    // Only one trailing slash is removed, either kind.
    EXPECT_EQ(RemoveTrailingSlash("a//"), "a/");
    EXPECT_EQ(RemoveTrailingSlash("a"), "a");
    EXPECT_EQ(RemoveTrailingSlash(""), "");

    EXPECT_EQ(FixFilenameSlashes("a/b\\c/"), "a\\b\\c\\");

    // Only backslashes count as separators here, so a path with forward slashes comes back whole.
    EXPECT_EQ(GetShortFileName("C:\\dir\\file.txt"), "file.txt");
    EXPECT_EQ(GetShortFileName("dir/sub/file.txt"), "dir/sub/file.txt");
    EXPECT_EQ(GetShortFileName("dir\\"), "");
    EXPECT_EQ(GetShortFileName(""), "");

    EXPECT_EQ(StripFileName("dir/sub/file.txt"), "dir/sub");
    // The name is cut at the last separator of either kind, and that separator goes too.
    EXPECT_EQ(StripFileName("C:\\dir/x\\file"), "C:\\dir/x");
    EXPECT_EQ(StripFileName("file"), "");
}

TEST(Numbers, FormatDouble)
{
    struct Case {
        double value;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Numbers use an integer exponent with no "+" or leading zeros; the switch to exponent form
    // sits between the values these cases pin: 999 stays, 1000 becomes 1e3, 0.03125 stays,
    // 0.0078125 becomes 7.8125e-3. Inexact values such as 0.1 show the digits of the binary
    // double.
    const Case cases[] = {
        {0.0, "0"},
        {0.5, "0.5"},
        {250.0, "250"},
        {999.0, "999"},
        {1000.0, "1e3"},
        {1024.0, "1.024e3"},
        {12345.0, "1.2345e4"},
        {100.5, "100.5"},
        {0.03125, "0.03125"},
        {0.01, "0.0100000000000000002081668171172"},
        {0.0078125, "7.8125e-3"},
        {-2.5, "-2.5"},
        {-0.5, "-0.5"},
        {0.1, "0.100000000000000005551115123126"},
        {1e-5, "1.00000000000000008180305391403e-5"},
        {1e100, "1.00000000000000001590289110976e100"},
        {inf, ""},
        {-inf, "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDouble(c.value), c.text) << c.value;
    }
}

TEST(Numbers, FormatDoubleStringReadsAnyPrintfText)
{
    // Reads printf output: "+" and leading exponent zeros are dropped, "E" becomes "e", trailing
    // fraction zeros go, and an exponent with no digits disappears.
    EXPECT_EQ(FormatDoubleString("1.5e+03"), "1.5e3");
    EXPECT_EQ(FormatDoubleString("2E-07"), "2e-7");
    EXPECT_EQ(FormatDoubleString("-12.50"), "-12.5");
    EXPECT_EQ(FormatDoubleString("5e"), "5");
}

TEST(Numbers, MakeDoubleString)
{
    // The third argument is how many digits stand before the point: "1024" with one and exponent 3
    // gives "1.024e3", "05" with one gives "0.5"; exponent 0 prints no exponent.
    EXPECT_EQ(MakeDoubleString(false, "1024", 1, 3), "1.024e3");
    EXPECT_EQ(MakeDoubleString(true, "25", 2, 0), "-25");
    EXPECT_EQ(MakeDoubleString(false, "5", 1, -4), "5e-4");
    EXPECT_EQ(MakeDoubleString(false, "05", 1, 0), "0.5");
}

TEST(Indenter, LevelsAndSpaces)
{
    // A negative level is clamped to 0 and zero spaces to one, so two increments give two spaces;
    // decrementing at level 0 stays at 0, and postfix forms return the state before the change.
    Indenter clamped(-2, 0);
    EXPECT_EQ(clamped.indent_level, 0u);
    EXPECT_EQ(clamped.num_spaces, 1u);
    EXPECT_EQ(clamped.indent, "");
    ++ ++clamped;
    EXPECT_EQ(clamped.indent, "  ");

    Indenter standard;
    EXPECT_EQ(standard.num_spaces, 3u);
    --standard;
    EXPECT_EQ(standard.indent_level, 0u);
    const Indenter before = standard++;
    EXPECT_EQ(before.indent, "");
    EXPECT_EQ(standard.indent, "   ");
    const Indenter deeper = standard--;
    EXPECT_EQ(deeper.indent, "   ");
    EXPECT_EQ(standard.indent, "");

    standard.SetLevel(2);
    standard.SetSpaces(2);
    std::ostringstream os;
    os << standard << "x";
    // The indent is rebuilt on each change as level times spaces: level 2 with 2 spaces gives four
    // spaces before "x".
    EXPECT_EQ(os.str(), "    x");
    standard.SetSpaces(0);
    EXPECT_EQ(standard.indent, "");
}
