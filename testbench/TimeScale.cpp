#include "TimeScale.hpp"

#include <cmath>
#include <cstdlib>

namespace vorpatest {

double TimeScale()
{
    const char* text = std::getenv("VORPA_TEST_TIME_SCALE");
    if (text == nullptr) {
        return 1.0;
    }
    char* end = nullptr;
    const double factor = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
}

} // namespace vorpatest
