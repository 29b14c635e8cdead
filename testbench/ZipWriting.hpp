#ifndef VORPA_TESTBENCH_ZIPWRITING_HPP
#define VORPA_TESTBENCH_ZIPWRITING_HPP

// Zips written byte by byte, for the tests of the file system, of what
// PhysicsFS reads of a zip, and for the fuzz target that builds zips: entries
// under exactly the names given, links, data in front of the archive, zip64
// ends, and the parts of a zip laid out in any order, any of them wrong.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorpatest {

struct ZipEntry {
    std::string name;
    std::string data;
    // A Unix file type and permissions (such as a symbolic link's, whose
    // data is its target); none for a plain entry.
    std::uint32_t unix_mode = 0;
    // The directory record's extra field and comment, as they stand.
    std::string extra{};
    std::string comment{};
    // The sizes say 0xFFFFFFFF: their values are in a
    // zip64 block of the extra field.
    bool zip64_sizes = false;
    // The local header's extra field, as it stands, and whether the local
    // header's sizes alone say 0xFFFFFFFF: zip64 told there only, as a
    // writer that streams may tell it.
    std::string local_extra{};
    bool local_zip64_sizes = false;
    // Deflated (as stored blocks of the deflate format, which any inflater
    // reads), so that its compressed size is not its size; stored unless told.
    bool deflated = false;
    // The DOS time and date: 1980-01-01 00:00 unless told.
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0x21;
};

constexpr std::uint32_t kSymbolicLink = 0120777;

// One part of a zip, where the file holds it. A part that counts entries or
// points at another part says what the zip's own layout makes true, unless
// it is given a value of its own.
struct ZipPart {
    enum class Kind {
        Bytes,          // the bytes given
        LocalEntries,   // every entry's local header and data: the archive's start
        DirectoryEntry, // the directory record of one entry
        Zip64End,       // a zip64 end record of the directory
        Locator,        // a zip64 end locator of the zip64 end record before it
        End,            // a plain end record of the directory
    };
    Kind kind = Kind::Bytes;
    std::string bytes;
    std::size_t entry = 0;
    // The counts of entries, the directory's size, and the offset: of the
    // directory in an end record, of the zip64 end record in a locator.
    std::optional<std::uint64_t> count;
    std::optional<std::uint64_t> size;
    std::optional<std::uint64_t> offset;
    // An end record's comment runs to the end of the file unless told.
    std::optional<std::uint16_t> comment_length;

    static ZipPart Of(Kind kind, std::size_t entry = 0);
    static ZipPart Raw(std::string bytes);
    // A part that says the values given in place of the layout's.
    static ZipPart Told(Kind kind, std::optional<std::uint64_t> count, std::optional<std::uint64_t> size = {},
                        std::optional<std::uint64_t> offset = {});
    // A plain end record whose values send the reader to the zip64 end.
    static ZipPart EndSayingZip64();
};

struct ZipShape {
    std::vector<ZipEntry> entries;
    std::vector<ZipPart> parts;
    // Bytes taken off the end of the file.
    std::size_t cut = 0;
};

// The file of the shape. Offsets count from the archive's start (the local
// entries, or the file's start without them); the directory runs from its
// first record to the end of its last, in file order.
std::string ZipBytes(const ZipShape& shape);

// A shape built from any bytes: entries with names that hold NULs, links to
// looping targets, extra fields whose blocks claim more than they hold,
// zip64 told in local headers alone, comments, and parts in any order and
// number, with the file cut short.
ZipShape ZipShapeFrom(const std::string& bytes);

struct ZipLayout {
    // Bytes before the archive, which its offsets do not count.
    std::string in_front;
    // A zip64 end record and its locator before the end record, which then
    // says to look there.
    bool zip64 = false;
};

// A well-made zip's shape: the entries stored, their directory, its end.
ZipShape ShapeOf(const std::vector<ZipEntry>& entries, const ZipLayout& layout = {});

// A zip with every entry stored as it is (or deflated when told), under
// exactly the name given.
std::string ZipOf(const std::vector<ZipEntry>& entries, const ZipLayout& layout = {});

// An extra field's block: its id and declared length, then the bytes it holds.
std::string ExtraBlock(std::uint16_t id, std::uint16_t declared, const std::string& bytes);

// A plain end record: the count of entries, the directory's size and offset,
// and the length of the comment that is to follow it.
std::string EndRecord(std::uint16_t entries, std::uint32_t size, std::uint32_t offset, std::uint16_t comment);

// The value's bytes, least significant first, added to the text.
void Put(std::string& out, std::uint64_t value, int bytes);

// The value's bytes, least significant first, in place of those at the
// position.
std::string Patched(std::string bytes, std::size_t at, std::uint64_t value, int width);

} // namespace vorpatest

#endif // VORPA_TESTBENCH_ZIPWRITING_HPP
