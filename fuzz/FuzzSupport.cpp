// The readers log every bad input they meet: with the log on, a fuzz run
// would spend its time writing to standard output.

#include "FuzzSupport.hpp"

#include "Vorpa/Logging.hpp"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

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

ScratchFolder::ScratchFolder(const std::string& prefix)
    : path(std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid())))
{
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
