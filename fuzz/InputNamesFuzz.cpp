// Names of inputs for any source, state and value: every lookup stays inside
// its table, and describing an input never reads past one.

#include "Vorpa/Input.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::int32_t numbers[3] = {};
    std::memcpy(numbers, data, size < sizeof(numbers) ? size : sizeof(numbers));
    const int value = numbers[2];
    std::ostringstream os;
    for (const char* name : {vorpa_keycode_to_name(value), keycode_to_name(value), mouse_button_to_name(value),
                             joy_button_to_name(value)}) {
        os << (name ? name : "");
    }
    const auto src = static_cast<INPUTSRC>(numbers[0]);
    const auto state = static_cast<INPUTSTATE>(numbers[1]);
    if (numbers[0] >= 0 && numbers[0] < NUM_INPUT_SRCS) {
        const char* name = value_to_name_func[static_cast<std::size_t>(numbers[0])](value);
        os << (name ? name : "");
    }
    const Input input(src, state, value);
    input.DescribeTo(os);
    input.Shortname(os);
    os << input;
    return 0;
}
