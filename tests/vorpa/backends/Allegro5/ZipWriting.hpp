#ifndef VORPA_TESTS_ALLEGRO5_ZIPWRITING_HPP
#define VORPA_TESTS_ALLEGRO5_ZIPWRITING_HPP

// Zips written byte by byte, for the tests of the file system and of what
// PhysicsFS reads of a zip: entries under exactly the names given, links, data
// in front of the archive and zip64 ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace a5test {

struct ZipEntry {
    std::string name;
    std::string data;
    // A Unix file type and permissions (such as a symbolic link's, whose
    // data is its target); none for a plain entry.
    std::uint32_t unix_mode = 0;
};

constexpr std::uint32_t kSymbolicLink = 0120777;

struct ZipLayout {
    // Bytes before the archive, which its offsets do not count.
    std::string in_front;
    // A zip64 end record and its locator before the end record, which then
    // says to look there.
    bool zip64 = false;
};

// A zip with every entry stored as it is, under exactly the name given.
std::string ZipOf(const std::vector<ZipEntry>& entries, const ZipLayout& layout = {});

// A plain end record: the count of entries, the directory's size and offset,
// and the length of the comment that is to follow it.
std::string EndRecord(std::uint16_t entries, std::uint32_t size, std::uint32_t offset, std::uint16_t comment);

// The value's bytes, least significant first, added to the text.
void Put(std::string& out, std::uint64_t value, int bytes);

// The value's bytes, least significant first, in place of those at the
// position.
std::string Patched(std::string bytes, std::size_t at, std::uint64_t value, int width);

} // namespace a5test

#endif // VORPA_TESTS_ALLEGRO5_ZIPWRITING_HPP
