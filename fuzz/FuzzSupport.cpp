// The readers log every bad input they meet: with the log on, a fuzz run
// would spend its time writing to standard output.

#include "FuzzSupport.hpp"

#include "Vorpa/Logging.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    DisableLog();
    return 0;
}

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}
