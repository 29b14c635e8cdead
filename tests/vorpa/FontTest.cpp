/*
 * Tests the global text helpers: message ids, the font defaults, font description and lookup by
 * name, and the argument checks of GetTextAttributes. Most cases run GetTextAttributes, which
 * splits text into lines and measures them with a TestFont whose glyphs are 8 wide and whose lines
 * are 16 high. With that font every width is 8 per character, and every height is 16 per line plus
 * the spacing between lines.
 */
#include "Vorpa/Font.hpp"

#include "Vorpa/Gui/Text/GlobalText.hpp"
#include "TestGraphics.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <sstream>

using vorpatest::LogCapture;
using vorpatest::TestFont;
using vorpatest::TestImage;

// Ids are handed out in sequence from 0, so this only passes if nothing earlier in the process has
// taken an id.
TEST(GlobalText, MessageIdsCountFromZero)
{
    EXPECT_EQ(GetNextFreeTextMessageId(), 0);
    EXPECT_EQ(GetNextFreeTextMessageId(), 1);
    EXPECT_EQ(GetNextFreeTextMessageId(), 2);
}

TEST(VorpaFont, DefaultSettings)
{
    EXPECT_EQ(DefaultFontPath(), "data/fonts/verdana.ttf");
    EXPECT_EQ(DefaultFontSize(), -20);
    EXPECT_EQ(DefaultFontFlags(), 0);
    // These setters change process-wide values, so any later test that reads the defaults sees
    // these new values.
    SetDefaultFontPath("Verdana.ttf");
    SetDefaultFontSize(-16);
    SetDefaultFontFlags(LOAD_FONT_MONOCHROME | LOAD_FONT_NO_KERNING);
    EXPECT_EQ(DefaultFontPath(), "Verdana.ttf");
    EXPECT_EQ(DefaultFontSize(), -16);
    EXPECT_EQ(DefaultFontFlags(), 3);
}

TEST(VorpaFont, Describes)
{
    LogCapture log;
    TestFont font("described");
    font.Load("Verdana.ttf", -16, LOAD_FONT_MONOCHROME, VIDEO_IMAGE);
    std::ostringstream os;
    // Indenter(1, 3) gives the three spaces of indent that lead the expected text.
    font.DescribeTo(os, Indenter(1, 3));
    EXPECT_EQ(os.str(), std::string("   ") + font.FullName() + ". Height = -16. Source file = \"Verdana.ttf\"");
}

TEST(VorpaFont, GetFontFindsFontsOnly)
{
    LogCapture log;
    TestFont font("findable");
    TestImage image("not a font");
    // Lookup by name only returns fonts: a live image with a matching name gives nullptr, the same
    // as an unknown name.
    EXPECT_EQ(GetFont("findable"), &font);
    EXPECT_EQ(GetFont("not a font"), nullptr);
    EXPECT_EQ(GetFont("nobody has this name"), nullptr);
}

namespace {

// The members are built in declaration order, before the constructor body runs, so the font exists
// when it is loaded. It must be loaded because GetTextAttributes asserts font->Valid().
class TextAttributes : public ::testing::Test {
protected:
    TextAttributes() { font.Load("fixed.ttf", -16, 0, MEMORY_IMAGE); }

    LogCapture log;
    TestFont font{"fixed", 8, 16};
};

} // namespace

TEST_F(TextAttributes, Table)
{
    struct Case {
        const char* text;
        int spacing;
        std::vector<std::string> lines;
        std::vector<int> widths;
        int maxwidth;
        int totalheight;
    };
    // Spacing only counts between lines. "a\nbbb\r\ncc" is 3 * 16 + 2 * 3 = 54 high, while
    // "a\rb\nc" at spacing -2 is 3 * 16 - 4 = 44. A lone "\r" splits a line and "\r\n" is one
    // break. A trailing "\n" adds no empty line. Empty text is one empty line, 0 wide and 16 high.
    const Case cases[] = {
        {"", 3, {""}, {0}, 0, 16},
        {"abc", 3, {"abc"}, {24}, 24, 16},
        {"abc", -7, {"abc"}, {24}, 24, 16},
        {"a\n", 3, {"a"}, {8}, 8, 16},
        {"a\nbbb\r\ncc", 3, {"a", "bbb", "cc"}, {8, 24, 16}, 24, 54},
        {"a\rb\nc", -2, {"a", "b", "c"}, {8, 8, 8}, 8, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" spacing " << c.spacing);
        // The outputs start out holding stale values, so the checks show that the vectors are
        // replaced rather than appended to.
        int nlines = -1;
        std::vector<std::string> lines{"stale"};
        std::vector<int> widths{99};
        int maxwidth = -1;
        int totalheight = -1;
        GetTextAttributes(c.text, &font, c.spacing, &nlines, &lines, &widths, &maxwidth, &totalheight);
        EXPECT_EQ(nlines, static_cast<int>(c.lines.size()));
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(maxwidth, c.maxwidth);
        EXPECT_EQ(totalheight, c.totalheight);
    }
}

TEST_F(TextAttributes, WritesOnlyTheOutputsGiven)
{
    int maxwidth = -1;
    int totalheight = -1;
    // "ab" and "cdef" are 16 and 32 wide, so the maximum is 32 and the height is 16 + 3 + 16 = 35.
    // Null outputs are skipped.
    GetTextAttributes("ab\ncdef", &font, 3, nullptr, nullptr, nullptr, &maxwidth, &totalheight);
    EXPECT_EQ(maxwidth, 32);
    EXPECT_EQ(totalheight, 35);

    int nlines = -1;
    // With zero spacing, three lines are 3 * 16 = 48 high.
    GetTextAttributes("a\nb\nc", &font, 0, &nlines, nullptr, nullptr, &maxwidth, &totalheight);
    EXPECT_EQ(nlines, 3);
    EXPECT_EQ(totalheight, 48);

    std::vector<std::string> lines;
    GetTextAttributes("x", &font, 0, nullptr, &lines, nullptr, &maxwidth, &totalheight);
    EXPECT_EQ(lines, std::vector<std::string>{"x"});
    // The 32 left by an earlier call is overwritten, not kept as a running maximum.
    EXPECT_EQ(maxwidth, 8);
}

// Only font, font validity, pmaxwidth and ptotalheight are required. Each case passes all the
// earlier requirements, so it fails on the next one. The expected messages are regular
// expressions, which is why the parentheses are escaped.
TEST(GlobalTextChecks, RequiredArgumentsInOrder)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    int out = 0;
    VORPA_EXPECT_FATAL(GetTextAttributes("a", nullptr, 0, nullptr, nullptr, nullptr, &out, &out),
                       "Assertion failed : font ");
    VORPA_EXPECT_FATAL({
        TestFont unloaded("unloaded");
        GetTextAttributes("a", &unloaded, 0, nullptr, nullptr, nullptr, &out, &out);
    }, "Assertion failed : font->Valid\\(\\) ");
    VORPA_EXPECT_FATAL({
        TestFont loaded("loaded");
        loaded.Load("f.ttf", -16, 0, MEMORY_IMAGE);
        GetTextAttributes("a", &loaded, 0, nullptr, nullptr, nullptr, nullptr, &out);
    }, "Assertion failed : pmaxwidth ");
    VORPA_EXPECT_FATAL({
        TestFont loaded("loaded");
        loaded.Load("f.ttf", -16, 0, MEMORY_IMAGE);
        GetTextAttributes("a", &loaded, 0, nullptr, nullptr, nullptr, &out, nullptr);
    }, "Assertion failed : ptotalheight ");
}
