// The readers log every bad input they meet: with the log on, a fuzz run
// would spend its time writing to standard output.

#include "Vorpa/Logging.hpp"

#include <cstddef>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    DisableLog();
    return 0;
}
