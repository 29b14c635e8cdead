// Zips built from the fuzzer's bytes as the archives of a folder: entries,
// links to looping targets, end records, zip64 records and locators, extra
// fields and comments, in any order and number, the file cut short. A
// mutation changes a part of the structure where the folder target's changes
// bytes, so that a reading of the structure that differs from PhysicsFS's
// shows as a hang or a crash.

#include "ArchiveFolder.hpp"
#include "ZipWriting.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string choices(reinterpret_cast<const char*>(data), size);
    ReadAsArchives(vorpatest::ZipBytes(vorpatest::ZipShapeFrom(choices)));
    return 0;
}
