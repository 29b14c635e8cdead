/*
 * Colours kept as int channels and as float channels, always set together so that the two forms
 * match. A module-wide switch, read by the constructors, decides whether red, green and blue are
 * multiplied by alpha. Text forms "RGBA r,g,b,a" and "FRGBA r,g,b,a" are read; any other start
 * throws.
 */
#include "Vorpa/Color.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/TextFile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Read only when a colour is constructed, so PreMultiplyAlpha affects only colours made
// afterwards.
bool pre_multiply_alpha = true;

// Formed in 64 bits: channels are not limited from above, and their product
// with alpha must not overflow. A result beyond int saturates rather than
// wrapping to a negative channel.
int PreMultiplied(int channel, int alpha)
{
    // Channel 200 with alpha 128 gives 25600 / 255 = 100.
    const std::int64_t product = static_cast<std::int64_t>(channel) * alpha / 255;
    return static_cast<int>(std::min<std::int64_t>(product, std::numeric_limits<int>::max()));
}

// Truncates toward zero; a value no int can hold (or NaN) must not reach the
// conversion, whose result would be undefined.
int FromFloatChannel(float channel)
{
    // 0.5 gives 127.5, stored as 127; NaN gives 0.
    const double scaled = static_cast<double>(channel) * 255.0;
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled <= static_cast<double>(std::numeric_limits<int>::min()) - 1.0) {
        return std::numeric_limits<int>::min();
    }
    if (scaled >= static_cast<double>(std::numeric_limits<int>::max()) + 1.0) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(scaled);
}

float FromIntChannel(int channel)
{
    // 255 gives 1.0, and 128 gives about 0.502.
    return static_cast<float>(static_cast<double>(channel) / 255.0);
}

int AtLeastZero(int value)
{
    return value < 0 ? 0 : value;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The four numbers of the text form after its "RGBA ", as "%i,%i,%i,%i"
// would read them; a number no int holds is not read.
bool ReadIntegerChannels(const char* text, int (&values)[4])
{
    for (int i = 0; i < 4; ++i) {
        // A comma must follow each of the first three numbers directly.
        if (i > 0 && *text++ != ',') {
            return false;
        }
        if (!ReadTextIntegerAnyBase(text, &values[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

void PreMultiplyAlpha(bool on)
{
    pre_multiply_alpha = on;
}

VorpaColor::VorpaColor(int red, int green, int blue, int alpha)
{
    SetColor(red, green, blue, alpha, pre_multiply_alpha);
}

VorpaColor::VorpaColor(float red, float green, float blue, float alpha)
{
    SetFloatColor(red, green, blue, alpha, pre_multiply_alpha);
}

VorpaColor::VorpaColor(std::string colorstr)
    : r(255), g(0), b(255), a(255), fr(1.0f), fg(0.0f), fb(1.0f), fa(1.0f)
{
    const char* text = SkipWhiteSpace(colorstr.c_str());
    if (StartsWith(text, "RGBA ")) {
        int values[4] = {0, 0, 0, 0};
        // If the numbers do not read, the colour keeps its initial values: 255, 0, 255, 255.
        if (ReadIntegerChannels(text + std::strlen("RGBA "), values)) {
            SetColor(values[0], values[1], values[2], values[3], pre_multiply_alpha);
        }
    } else if (StartsWith(text, "FRGBA ")) {
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // sscanf reads the prefix again and must fill all four floats.
        if (std::sscanf(text, "FRGBA %f,%f,%f,%f", &values[0], &values[1], &values[2], &values[3]) == 4) {
            SetFloatColor(values[0], values[1], values[2], values[3], pre_multiply_alpha);
        }
    } else {
        throw VorpaException(
            StringPrintF("VorpaColor(std::string) : Failed to parse VorpaColor '%s'\n", colorstr.c_str()));
    }
}

void VorpaColor::SetColor(int red, int green, int blue, int alpha, bool mult_alpha)
{
    // Negative channels become 0; there is no upper limit.
    red = AtLeastZero(red);
    green = AtLeastZero(green);
    blue = AtLeastZero(blue);
    alpha = AtLeastZero(alpha);
    if (mult_alpha) {
        r = PreMultiplied(red, alpha);
        g = PreMultiplied(green, alpha);
        b = PreMultiplied(blue, alpha);
    } else {
        r = red;
        g = green;
        b = blue;
    }
    a = alpha;
    // The floats come from the stored ints, so both forms describe the same colour.
    fr = FromIntChannel(r);
    fg = FromIntChannel(g);
    fb = FromIntChannel(b);
    fa = FromIntChannel(a);
}

void VorpaColor::SetFloatColor(float red, float green, float blue, float alpha, bool mult_alpha)
{
    // Float channels are not limited to 0..1.
    if (mult_alpha) {
        fr = red * alpha;
        fg = green * alpha;
        fb = blue * alpha;
    } else {
        fr = red;
        fg = green;
        fb = blue;
    }
    fa = alpha;
    r = FromFloatChannel(fr);
    g = FromFloatChannel(fg);
    b = FromFloatChannel(fb);
    a = FromFloatChannel(fa);
}

std::ostream& operator<<(std::ostream& os, const VorpaColor& color)
{
    // Only the int channels are written.
    return os << "RGBA = " << color.r << "," << color.g << "," << color.b << "," << color.a;
}
