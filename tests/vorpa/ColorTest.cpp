/*
 * Tests how VorpaColor stores channels built from integers, floats and text, and how the
 * process-wide premultiply switch affects them. The float channels are checked against the stored
 * integers divided by 255. Text that cannot be read ends the program when checks are fatal, and
 * otherwise throws after printing the error, so each form has one test that skips in the other
 * build mode. Tests that change the switch use a fixture that turns it back on.
 */
#include "Vorpa/Color.hpp"

#include "Vorpa/Exception.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <sstream>

using vorpatest::CoutCapture;
using vorpatest::RegexEscape;

namespace {

struct Channels {
    int r, g, b, a;
};

void ExpectChannels(const VorpaColor& c, Channels expected)
{
    EXPECT_EQ(c.R(), expected.r);
    EXPECT_EQ(c.G(), expected.g);
    EXPECT_EQ(c.B(), expected.b);
    EXPECT_EQ(c.A(), expected.a);
}

// The float channels follow the stored integer ones.
void ExpectFloatsFollowIntegers(const VorpaColor& c)
{
    // The division is done in double and then narrowed, and no clamp is applied, so a stored 300
    // gives a float channel above 1.
    EXPECT_FLOAT_EQ(c.fR(), static_cast<float>(c.R() / 255.0));
    EXPECT_FLOAT_EQ(c.fG(), static_cast<float>(c.G() / 255.0));
    EXPECT_FLOAT_EQ(c.fB(), static_cast<float>(c.B() / 255.0));
    EXPECT_FLOAT_EQ(c.fA(), static_cast<float>(c.A() / 255.0));
}

// Restores the switch for the tests that follow.
class PreMultiplied : public ::testing::Test {
protected:
    // Runs in the destructor, so the switch is turned back on even when an expectation fails.
    ~PreMultiplied() override { PreMultiplyAlpha(true); }
};

} // namespace

TEST(VorpaColor, DefaultIsTransparentBlack)
{
    const VorpaColor c;
    ExpectChannels(c, {0, 0, 0, 0});
    EXPECT_EQ(c.fR() + c.fG() + c.fB() + c.fA(), 0.0f);
}

TEST_F(PreMultiplied, IntegerConstruction)
{
    struct Case {
        bool premultiply;
        Channels in;
        Channels stored;
    };
    // With premultiplication, 255 at alpha 128 gives 255 * 128 / 255 = 128, and alpha itself is
    // never scaled. A negative channel becomes 0, and a negative alpha zeroes all four channels.
    // There is no upper clamp, so 300 stays 300. The product 2000000000 * 2 / 255 truncates to
    // 15686274 without overflowing int. The product 999999 * 999999 / 255 exceeds int, so the
    // channel saturates at 2147483647. With alpha 2147483647, a channel of 1 gives 8421504.
    const Case cases[] = {
        {true, {255, 0, 0, 128}, {128, 0, 0, 128}},
        {false, {255, 0, 0, 128}, {255, 0, 0, 128}},
        {true, {-5, 10, 20, 255}, {0, 10, 20, 255}},
        {true, {10, 20, 30, -1}, {0, 0, 0, 0}},
        {true, {300, 0, 0, 255}, {300, 0, 0, 255}},
        // The product of large channels does not overflow.
        {true, {20000000, 0, 0, 255}, {20000000, 0, 0, 255}},
        {true, {2000000000, 0, 0, 2}, {15686274, 0, 0, 2}},
        // A product beyond int saturates instead of wrapping negative.
        {true, {999999, 0, 0, 999999}, {2147483647, 0, 0, 999999}},
        {true, {2147483647, 0, 1, 2147483647}, {2147483647, 0, 8421504, 2147483647}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.r << "," << c.in.g << "," << c.in.b << "," << c.in.a
                                        << (c.premultiply ? " premultiplied" : ""));
        // Set before construction, because constructors read the switch.
        PreMultiplyAlpha(c.premultiply);
        const VorpaColor color(c.in.r, c.in.g, c.in.b, c.in.a);
        ExpectChannels(color, c.stored);
        ExpectFloatsFollowIntegers(color);
    }
}

TEST_F(PreMultiplied, SwitchIsOnAtStartAndReadOnlyByConstructors)
{
    // The switch starts on, so white at alpha 0 is stored with red 0.
    EXPECT_EQ(VorpaColor(255, 255, 255, 0).R(), 0);
    PreMultiplyAlpha(false);
    VorpaColor c(255, 0, 0, 128);
    EXPECT_FLOAT_EQ(c.fR(), 1.0f);
    // An explicit true premultiplies here even though the switch is off.
    c.SetColor(255, 0, 0, 128, true);
    EXPECT_EQ(c.R(), 128);
    PreMultiplyAlpha(true);
    EXPECT_EQ(VorpaColor(255, 0, 0, 128).R(), 128);
    // Turning the switch back on does not change a colour that already exists.
    EXPECT_EQ(c.R(), 128);
}

TEST_F(PreMultiplied, FloatConstructionTruncates)
{
    struct Case {
        bool premultiply;
        float in[4];
        float stored[4];
        Channels ints;
    };
    // The integers are the float channels times 255, truncated toward zero. For example, 0.25
    // gives 63.75, stored as 63, and -0.5 gives -127. The float channels themselves keep values
    // outside 0 to 1.
    const Case cases[] = {
        {true, {0.5f, 0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.5f}, {63, 63, 63, 127}},
        {false, {1.0f, 0.999f, -0.5f, 1.0f}, {1.0f, 0.999f, -0.5f, 1.0f}, {255, 254, -127, 255}},
        {false, {2.0f, 0.0f, 0.0f, 1.0f}, {2.0f, 0.0f, 0.0f, 1.0f}, {510, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        PreMultiplyAlpha(c.premultiply);
        const VorpaColor color(c.in[0], c.in[1], c.in[2], c.in[3]);
        EXPECT_FLOAT_EQ(color.fR(), c.stored[0]);
        EXPECT_FLOAT_EQ(color.fG(), c.stored[1]);
        EXPECT_FLOAT_EQ(color.fB(), c.stored[2]);
        EXPECT_FLOAT_EQ(color.fA(), c.stored[3]);
        ExpectChannels(color, c.ints);
    }
}

TEST_F(PreMultiplied, TextForms)
{
    struct Case {
        const char* text;
        bool premultiply;
        Channels stored;
    };
    const Channels magenta{255, 0, 255, 255};
    // Leading whitespace and trailing text are ignored, and numbers may be hex (0x10) or octal
    // (010 is 8). Premultiplication applies as with integers. Fewer than four numbers, a space
    // before a comma, an invalid digit such as 08, or a value that no int holds all give magenta
    // {255,0,255,255}, whatever the switch. Because such values are not read, -4294967041 gives
    // magenta instead of wrapping to 255.
    const Case cases[] = {
        {"  RGBA 10,20,30,255", true, {10, 20, 30, 255}},
        {"  RGBA 10,20,30,255", false, {10, 20, 30, 255}},
        {"RGBA 0x10,0x20,0x30,0xff", true, {16, 32, 48, 255}},
        {"RGBA 010,1,2,3 and more", false, {8, 1, 2, 3}},
        {"RGBA 255,0,0,128", true, {128, 0, 0, 128}},
        {"RGBA 1,2,3", true, magenta},
        {"RGBA 1 ,2,3,4", true, magenta},
        {"FRGBA x", true, magenta},
        {"FRGBA 0.5,0.5,0.5,0.5", true, {63, 63, 63, 127}},
        {"\tFRGBA 1,0,0,1", false, {255, 0, 0, 255}},
        {"RGBA -0x10, +7,\t010,0X", false, {0, 7, 8, 0}},
        {"RGBA 1,2,3,0xz", false, {1, 2, 3, 0}},
        {"RGBA 08,1,2,3", true, magenta},
        {"RGBA 1,2,3,", true, magenta},
        {"RGBA 1,2,3,-", true, magenta},
        // A number no int holds is not read: it neither wraps nor saturates.
        {"RGBA 2147483647,0,0,-2147483648", false, {2147483647, 0, 0, 0}},
        {"RGBA 300,0,0,-4294967041", true, magenta},
        {"RGBA 2147483648,0,0,255", true, magenta},
        {"RGBA 0x80000000,0,0,255", true, magenta},
        {"RGBA 1,2,3,99999999999999999999999", true, magenta},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PreMultiplyAlpha(c.premultiply);
        ExpectChannels(VorpaColor(std::string(c.text)), c.stored);
    }
}

TEST(VorpaColor, MagentaKeepsItsFloatChannels)
{
    // A fallback colour has float channels of exactly 1, 0, 1 and 1, not just values close to
    // them.
    const VorpaColor c(std::string("RGBA 1,2"));
    EXPECT_EQ(c.fR(), 1.0f);
    EXPECT_EQ(c.fG(), 0.0f);
    EXPECT_EQ(c.fB(), 1.0f);
    EXPECT_EQ(c.fA(), 1.0f);
}

TEST(VorpaColor, StreamsItsIntegerChannels)
{
    std::ostringstream os;
    // The stored integers are written as they are, so -3 shows as the clamped 0 while 300 stays
    // unclamped.
    os << VorpaColor(255, 0, 255, 255) << "|" << VorpaColor(-3, 300, 7, 255);
    EXPECT_EQ(os.str(), "RGBA = 255,0,255,255|RGBA = 0,300,7,255");
}

namespace {

// These forms are not recognised at all: a lowercase name, parentheses, empty text, and another
// colour model. They differ from badly formed numbers, which fall back to magenta.
const char* const unknown_forms[] = {"rgba 1,2,3,4", "RGBA(1,2,3,4)", "", "  HSV 1,2,3"};

std::string ParseError(const char* text)
{
    return std::string("VorpaColor(std::string) : Failed to parse VorpaColor '") + text + "'\n";
}

} // namespace

TEST(VorpaColor, UnknownFormEndsTheProgram)
{
    // The fatal output must start with the error prefix, and the message is escaped because the
    // pattern is a regular expression.
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    for (const char* text : unknown_forms) {
        VORPA_EXPECT_FATAL(VorpaColor{std::string(text)},
                           "^" + RegexEscape("VORPA ERROR    : " + ParseError(text)));
    }
}

TEST(VorpaColor, UnknownFormRaises)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    for (const char* text : unknown_forms) {
        // A fresh capture for each text, so each check sees only that text's output, printed with
        // the prefix and one more newline.
        CoutCapture out;
        try {
            VorpaColor c{std::string(text)};
            ADD_FAILURE() << "no exception for '" << text << "'";
        } catch (const VorpaException& e) {
            EXPECT_EQ(e.error, ParseError(text));
        }
        EXPECT_EQ(out.Text(), "VORPA ERROR    : " + ParseError(text) + "\n");
    }
}
