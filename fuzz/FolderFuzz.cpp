// Any bytes as the archives of a folder.

#include "ArchiveFolder.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadAsArchives(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
