// The colour's text form, and the integer setter with any four ints: integer
// channels never go negative, and the float channels follow them.

#include "FuzzSupport.hpp"

#include "Vorpa/Color.hpp"
#include "Vorpa/Exception.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void CheckChannels(const VorpaColor& c)
{
    const int channels[] = {c.R(), c.G(), c.B(), c.A()};
    const float floats[] = {c.fR(), c.fG(), c.fB(), c.fA()};
    for (int i = 0; i < 4; ++i) {
        Check(channels[i] >= 0);
        Check(floats[i] == static_cast<float>(static_cast<double>(channels[i]) / 255.0));
    }
}

// The integer form's channels start out magenta or come from SetColor.
bool IsIntegerForm(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    return start != std::string::npos && text.compare(start, 5, "RGBA ") == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const VorpaColor color(text);
        if (IsIntegerForm(text)) {
            CheckChannels(color);
        }
    } catch (const VorpaException&) {
        // Neither text form: refused, as it should be.
    }
    int values[4] = {};
    if (size >= sizeof(values)) {
        std::memcpy(values, data, sizeof(values));
        for (const bool premultiply : {true, false}) {
            VorpaColor color;
            color.SetColor(values[0], values[1], values[2], values[3], premultiply);
            CheckChannels(color);
        }
    }
    return 0;
}
