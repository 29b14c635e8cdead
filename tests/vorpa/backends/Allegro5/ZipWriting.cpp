/*
 * Builds zips byte by byte, least significant byte first, with Put writing every number. ZipOf
 * writes each entry's local header and data while collecting its directory record, then appends
 * the directory and an end record. Zip64End instead gives a zip64 end record, its locator and a
 * plain end record whose fields are at their maximum. Patched overwrites bytes of a finished zip
 * for callers that corrupt one on purpose.
 */
#include "ZipWriting.hpp"

#include "Crc32.hpp"

namespace a5test {

namespace {

std::string Zip64End(std::uint64_t entries, std::uint64_t size, std::uint64_t offset)
{
    std::string end;
    // The locator points at the zip64 record, which starts right after the directory. A directory
    // at 33 of 47 bytes gives 80.
    const auto record = offset + size;
    Put(end, 0x06064B50u, 4);
    Put(end, 44, 8);  // what follows this field
    Put(end, 45, 2);  // made by
    Put(end, 45, 2);  // needed
    Put(end, 0, 4);   // this disk
    Put(end, 0, 4);   // the directory's disk
    Put(end, entries, 8);
    Put(end, entries, 8);
    Put(end, size, 8);
    Put(end, offset, 8);
    Put(end, 0x07064B50u, 4);
    Put(end, 0, 4);   // the record's disk
    Put(end, record, 8);
    Put(end, 1, 4);   // disks
    // The plain end record's all-ones fields send a reader to the locator before it.
    return end + EndRecord(0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu, 0);
}

} // namespace

void Put(std::string& out, std::uint64_t value, int bytes)
{
    // Put(out, 0x1234, 2) appends 0x34, then 0x12.
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
}

std::string Patched(std::string bytes, std::size_t at, std::uint64_t value, int width)
{
    std::string replacement;
    Put(replacement, value, width);
    // replace clamps its count at the end, so a value running past the end adds its remaining
    // bytes there.
    return bytes.replace(at, replacement.size(), replacement);
}

std::string EndRecord(std::uint16_t entries, std::uint32_t size, std::uint32_t offset, std::uint16_t comment)
{
    std::string end;
    Put(end, 0x06054B50u, 4);
    // Both disk numbers are zero: the archive is a single disk.
    Put(end, 0, 2);
    Put(end, 0, 2);
    Put(end, entries, 2);
    Put(end, entries, 2);
    Put(end, size, 4);
    Put(end, offset, 4);
    Put(end, comment, 2);
    return end;
}

std::string ZipOf(const std::vector<ZipEntry>& entries, const ZipLayout& layout)
{
    std::string zip;
    std::string directory;
    for (const ZipEntry& entry : entries) {
        // Counted from the first local header; in_front is added only at the end, so it never
        // enters an offset.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const auto size = static_cast<std::uint32_t>(entry.data.size());
        const auto name_size = static_cast<std::uint32_t>(entry.name.size());
        // Version 2.0, no flags, stored, 1980-01-01 00:00.
        std::string common;
        // These fields stand in the same order in a local header and in a directory record, so one
        // string serves both.
        Put(common, 20, 2);
        Put(common, 0, 2);
        Put(common, 0, 2);
        Put(common, 0, 2);
        Put(common, 0x21, 2);
        Put(common, vorpatest::Crc32(entry.data), 4);
        Put(common, size, 4);
        Put(common, size, 4);
        Put(common, name_size, 2);
        Put(common, 0, 2);
        Put(zip, 0x04034B50u, 4);
        // A local header is 30 bytes before name and data. Entry "a" holding "xy" therefore takes
        // 33 bytes.
        zip += common + entry.name + entry.data;
        Put(directory, 0x02014B50u, 4);
        // Made by Unix when the entry has a Unix mode, which the upper half
        // of the external attributes then holds.
        Put(directory, entry.unix_mode != 0 ? 0x0314 : 20, 2);
        directory += common;
        Put(directory, 0, 2);  // comment
        Put(directory, 0, 2);  // disk
        Put(directory, 0, 2);  // internal attributes
        Put(directory, entry.unix_mode << 16, 4);
        Put(directory, offset, 4);
        directory += entry.name;
    }
    // The directory follows the last entry's data. Its records are 46 bytes plus the name.
    const auto directory_offset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    // The count is narrowed to 16 bits and is passed on to Zip64End as well.
    const auto count = static_cast<std::uint16_t>(entries.size());
    const auto size = static_cast<std::uint32_t>(directory.size());
    zip += layout.zip64 ? Zip64End(count, size, directory_offset) : EndRecord(count, size, directory_offset, 0);
    return layout.in_front + zip;
}

} // namespace a5test
