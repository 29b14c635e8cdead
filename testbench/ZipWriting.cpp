/*
 * Builds zip files from a shape, which is a list of entries and a list of parts; each part is raw
 * bytes, all local entries, one directory record, a zip64 end record, its locator or an end
 * record. LayOut sizes every part before any is written, so records carry the offsets and counts
 * the shape actually holds unless a part is told other values. ZipShapeFrom reads a shape from
 * arbitrary bytes, one choice per byte, and ZipOf lays out entries in the usual order. ZipBytes
 * writes either kind and cuts the result short by the shape's cut.
 */
#include "ZipWriting.hpp"

#include "Crc32.hpp"

#include <algorithm>
#include <utility>

namespace vorpatest {

namespace {

// Written in a 32-bit size field when zip64 gives the value.
constexpr std::uint32_t kSaysZip64 = 0xFFFFFFFFu;
// Fixed sizes of what LocalEntry, DirectoryRecord, Zip64EndRecord, Locator and EndRecord write
// before their variable parts; PartSize lays parts out with these, so they must match those
// writers field for field.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kRecordSize = 46;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kEndSize = 22;

// The entry's data as the zip holds it: deflated, a stored block of at most
// 65,535 bytes after another, the last one marked.
std::string Packed(const ZipEntry& entry)
{
    if (!entry.deflated) {
        return entry.data;
    }
    constexpr std::size_t kMostInBlock = 0xFFFF;
    std::string packed;
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(kMostInBlock, entry.data.size() - at);
        // The do-while gives empty data one last block of length zero.
        Put(packed, at + length == entry.data.size() ? 1 : 0, 1);
        Put(packed, length, 2);
        // Each block carries its length and its complement, two bytes each.
        Put(packed, ~length & 0xFFFFu, 2);
        packed += entry.data.substr(at, length);
        at += length;
    } while (at < entry.data.size());
    return packed;
}

// Version 2.0, no flags, stored or deflated, the DOS time and date, then the
// data's CRC, sizes (0xFFFFFFFF each when zip64 tells them) and the name's
// length, as a local header and a directory record both begin.
std::string SharedFields(const ZipEntry& entry, bool zip64_sizes)
{
    std::string fields;
    Put(fields, 20, 2);
    Put(fields, 0, 2);
    Put(fields, entry.deflated ? 8 : 0, 2);
    Put(fields, entry.dos_time, 2);
    Put(fields, entry.dos_date, 2);
    // The CRC is always of the unpacked data.
    Put(fields, Crc32(entry.data), 4);
    Put(fields, zip64_sizes ? kSaysZip64 : Packed(entry).size(), 4);
    Put(fields, zip64_sizes ? kSaysZip64 : entry.data.size(), 4);
    Put(fields, entry.name.size(), 2);
    return fields;
}

std::string LocalEntry(const ZipEntry& entry)
{
    std::string local;
    Put(local, 0x04034B50u, 4);
    // Either flag makes the local header say zip64; the directory record follows only zip64_sizes.
    local += SharedFields(entry, entry.zip64_sizes || entry.local_zip64_sizes);
    Put(local, entry.local_extra.size(), 2);
    return local + entry.name + entry.local_extra + Packed(entry);
}

// Made by Unix when the entry has a Unix mode, which the upper half of the
// external attributes then holds.
std::string DirectoryRecord(const ZipEntry& entry, std::uint64_t offset)
{
    std::string record;
    Put(record, 0x02014B50u, 4);
    Put(record, entry.unix_mode != 0 ? 0x0314 : 20, 2);
    record += SharedFields(entry, entry.zip64_sizes);
    Put(record, entry.extra.size(), 2);
    Put(record, entry.comment.size(), 2);
    Put(record, 0, 2); // disk
    Put(record, 0, 2); // internal attributes
    // The mode fills the upper 16 bits of the external attributes; no mode leaves them zero.
    Put(record, std::uint64_t{entry.unix_mode} << 16, 4);
    // Only the low four bytes of the offset are written.
    Put(record, offset, 4);
    return record + entry.name + entry.extra + entry.comment;
}

std::string Zip64EndRecord(std::uint64_t entries, std::uint64_t size, std::uint64_t offset)
{
    std::string end;
    Put(end, 0x06064B50u, 4);
    // 44: the record's size without its signature and this field.
    Put(end, kZip64EndSize - 12, 8); // what follows this field
    Put(end, 45, 2);                 // made by
    Put(end, 45, 2);                 // needed
    Put(end, 0, 4);                  // this disk
    Put(end, 0, 4);                  // the directory's disk
    Put(end, entries, 8);
    Put(end, entries, 8);
    Put(end, size, 8);
    Put(end, offset, 8);
    return end;
}

std::string Locator(std::uint64_t record)
{
    std::string locator;
    Put(locator, 0x07064B50u, 4);
    Put(locator, 0, 4); // the record's disk
    Put(locator, record, 8);
    Put(locator, 1, 4); // disks
    return locator;
}

// Where the shape's parts fall in the file, and what its layout makes of
// the offsets and counts.
struct Layout {
    // Each part's offset in the full file, before the cut.
    std::vector<std::size_t> starts;
    std::size_t total = 0;
    // Where the first run of local entries starts, which is the archive's start that record
    // offsets count from.
    std::size_t base = 0;
    // Each entry's local header offset within the file, taken from the first LocalEntries part
    // only.
    std::vector<std::size_t> entry_offsets;
    // Runs from the first directory record that writes bytes to the end of the last, including
    // whatever parts lie between.
    std::size_t directory_start = 0;
    std::size_t directory_end = 0;
    std::size_t records = 0;

    // The offset below counts from the base: base 10 and a directory at 100 give 90, and a
    // directory before the base counts from the file's start.
    std::uint64_t DirectorySize() const { return directory_end - directory_start; }
    // From the archive's start, or from the file's when the directory lies
    // before it.
    std::uint64_t DirectoryOffset() const { return directory_start - std::min(base, directory_start); }
};

// Must equal what LocalEntry writes for the entry.
std::size_t LocalSize(const ZipEntry& entry)
{
    return kLocalHeaderSize + entry.name.size() + entry.local_extra.size() + Packed(entry).size();
}

const ZipEntry* EntryOf(const ZipShape& shape, const ZipPart& part)
{
    // Any part.entry picks an entry by its remainder, so 7 with three entries is entry 1; with no
    // entries it gives nullptr.
    return shape.entries.empty() ? nullptr : &shape.entries[part.entry % shape.entries.size()];
}

std::size_t PartSize(const ZipShape& shape, const ZipPart& part)
{
    switch (part.kind) {
    case ZipPart::Kind::Bytes:
        return part.bytes.size();
    case ZipPart::Kind::LocalEntries: {
        std::size_t size = 0;
        // Each LocalEntries part writes every entry's local header and data again.
        for (const ZipEntry& entry : shape.entries) {
            size += LocalSize(entry);
        }
        return size;
    }
    case ZipPart::Kind::DirectoryEntry: {
        const ZipEntry* const entry = EntryOf(shape, part);
        // A record with no entry writes nothing.
        return entry == nullptr ? 0 : kRecordSize + entry->name.size() + entry->extra.size() + entry->comment.size();
    }
    case ZipPart::Kind::Zip64End:
        return kZip64EndSize;
    case ZipPart::Kind::Locator:
        return kLocatorSize;
    case ZipPart::Kind::End:
        return kEndSize;
    }
    return 0;
}

Layout LayOut(const ZipShape& shape)
{
    Layout layout;
    bool local_seen = false;
    bool directory_seen = false;
    for (const ZipPart& part : shape.parts) {
        const std::size_t size = PartSize(shape, part);
        layout.starts.push_back(layout.total);
        // Only the first LocalEntries part fixes the base and the offsets that records point to;
        // later copies don't move them.
        if (part.kind == ZipPart::Kind::LocalEntries && !local_seen) {
            local_seen = true;
            layout.base = layout.total;
            std::size_t at = layout.total;
            for (const ZipEntry& entry : shape.entries) {
                layout.entry_offsets.push_back(at);
                at += LocalSize(entry);
            }
        }
        if (part.kind == ZipPart::Kind::DirectoryEntry && size > 0) {
            // The directory starts at the first record and ends at the last, so parts between them
            // count in its size.
            layout.directory_start = directory_seen ? layout.directory_start : layout.total;
            layout.directory_end = layout.total + size;
            directory_seen = true;
            ++layout.records;
        }
        layout.total += size;
    }
    return layout;
}

std::string EndOf(const ZipPart& part, const Layout& layout, std::size_t at, std::size_t file_size)
{
    const std::size_t after = at + kEndSize;
    // The rest of the file after this record, capped at 0xFFFF and counted after the cut: a record
    // at 50 in a 100-byte file says 28.
    const std::size_t to_the_end = file_size > after ? std::min<std::size_t>(file_size - after, 0xFFFF) : 0;
    // Told values win; the others come from the layout, cut to the record's 16- and 32-bit fields.
    return EndRecord(static_cast<std::uint16_t>(part.count.value_or(layout.records)),
                     static_cast<std::uint32_t>(part.size.value_or(layout.DirectorySize())),
                     static_cast<std::uint32_t>(part.offset.value_or(layout.DirectoryOffset())),
                     part.comment_length.value_or(static_cast<std::uint16_t>(to_the_end)));
}

std::string Zip64EndOf(const ZipPart& part, const Layout& layout)
{
    return Zip64EndRecord(part.count.value_or(layout.records), part.size.value_or(layout.DirectorySize()),
                          part.offset.value_or(layout.DirectoryOffset()));
}

// Reads a shape's choices from bytes; past their end every choice is zero.
class Choices {
public:
    // Holds a reference, so the bytes must outlive the Choices.
    explicit Choices(const std::string& from) : bytes(from) {}

    bool Done() const { return at >= bytes.size(); }
    std::uint8_t Byte() { return Done() ? 0 : static_cast<std::uint8_t>(bytes[at++]); }
    std::uint64_t Number(int width)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            value |= std::uint64_t{Byte()} << (8 * i);
        }
        return value;
    }
    std::string Text(std::size_t length)
    {
        // Once done, the text is empty; near the end it is shorter than asked.
        const std::string text = Done() ? std::string() : bytes.substr(at, length);
        at += text.size();
        return text;
    }
    template <typename T, std::size_t N>
    const T& OneOf(const T (&options)[N])
    {
        // The byte's remainder picks an option, so every byte picks one.
        return options[Byte() % N];
    }
    // A value of one, two, four or eight bytes.
    std::uint64_t Value() { return Number(1 << (Byte() % 4)); }

private:
    const std::string& bytes;
    std::size_t at = 0;
};

const char* const kNames[] = {"l", "ok.txt", "d/x", "d", "d/", "L", "l/x", "..", "./l", "a\\b", "", "/l"};
// Targets PhysicsFS follows without end, and some it does not.
const char* const kTargets[] = {"/.x", ".x", "l", "/", ".", "..", "d", "d/x", "ok.txt", "/l"};

ZipEntry EntryFrom(Choices& choices)
{
    // Each bit of flags adds one feature and reads further choices in this order; reordering the
    // reads would make the same bytes give another entry.
    const std::uint8_t flags = choices.Byte();
    ZipEntry entry;
    entry.name = choices.OneOf(kNames);
    if ((flags & 1) != 0) {
        // A NUL and up to three bytes after the name.
        entry.name += '\0' + choices.Text(choices.Byte() % 4);
    }
    if ((flags & 2) != 0) {
        entry.unix_mode = kSymbolicLink;
        // A link's data is its target.
        entry.data = choices.OneOf(kTargets);
    } else {
        // Bit 4 chooses a regular file's mode, or no mode at all.
        entry.unix_mode = (flags & 4) != 0 ? 0100644 : 0;
        entry.data = choices.Text(choices.Byte() % 8);
    }
    entry.zip64_sizes = (flags & 8) != 0;
    if ((flags & 16) != 0) {
        const std::uint16_t id = (choices.Byte() & 1) != 0 ? 0x0001 : 0x5455;
        // The declared length is chosen apart from the up to 31 bytes that follow, so the two may
        // disagree.
        const std::uint16_t declared = choices.Byte();
        entry.extra = ExtraBlock(id, declared, choices.Text(choices.Byte() % 32));
    }
    if ((flags & 32) != 0) {
        // Up to seven bytes with no block header of their own.
        entry.extra += choices.Text(choices.Byte() % 8);
    }
    if ((flags & 64) != 0) {
        entry.comment = choices.Text(choices.Byte() % 16);
    }
    if ((flags & 128) != 0) {
        entry.local_zip64_sizes = (choices.Byte() & 1) != 0;
        // A local extra that declares 16 bytes, with up to 19 after it.
        entry.local_extra = ExtraBlock(0x0001, 16, choices.Text(choices.Byte() % 20));
    }
    return entry;
}

// The part, with the values the choices tell it to say.
ZipPart ToldBy(Choices& choices, ZipPart part)
{
    // Each bit names one value the part then says in place of the layout's.
    const std::uint8_t told = choices.Byte();
    if ((told & 1) != 0) {
        part.count = choices.Value();
    }
    if ((told & 2) != 0) {
        part.size = choices.Value();
    }
    if ((told & 4) != 0) {
        part.offset = choices.Value();
    }
    if ((told & 8) != 0) {
        // Always two bytes, unlike the chosen widths of the other values.
        part.comment_length = static_cast<std::uint16_t>(choices.Number(2));
    }
    return part;
}

// Caps the raw bytes of all parts of a shape at 1 MiB.
constexpr std::size_t kBytesAtMost = std::size_t{1} << 20;

std::size_t BytesIn(const ZipShape& shape)
{
    std::size_t bytes = 0;
    for (const ZipPart& part : shape.parts) {
        bytes += part.bytes.size();
    }
    return bytes;
}

void AddPartFrom(Choices& choices, ZipShape& shape)
{
    using Kind = ZipPart::Kind;
    ZipPart part;
    // Every call reads at least this byte, so ZipShapeFrom's loop ends.
    switch (choices.Byte() % 9) {
    case 0:
        // Up to 255 bytes, fewer near the end of the choices.
        part.bytes = choices.Text(choices.Byte());
        break;
    case 1: {
        // Long enough to carry a record past what 16-bit lengths reach, and
        // no more than a few such in a file, which is written for every input.
        const std::size_t low = choices.Number(2);
        // Low 0x0100 with the bit set wants 0x10100 bytes, all of one chosen value, but gets only
        // what the cap leaves.
        const std::size_t wanted = low + ((choices.Byte() & 1) != 0 ? 0x10000 : 0);
        const std::size_t room = kBytesAtMost - std::min(kBytesAtMost, BytesIn(shape));
        part.bytes = std::string(std::min(wanted, room), static_cast<char>(choices.Byte()));
        break;
    }
    case 2:
        part.kind = Kind::LocalEntries;
        break;
    case 3:
        part.kind = Kind::DirectoryEntry;
        part.entry = choices.Byte();
        break;
    case 4:
        for (std::size_t i = 0; i < shape.entries.size(); ++i) {
            // A record for every entry, in order, as a complete directory would have.
            shape.parts.push_back(ZipPart::Of(Kind::DirectoryEntry, i));
        }
        return;
    case 5:
        part = ToldBy(choices, ZipPart::Of(Kind::Zip64End));
        break;
    case 6:
        part = ToldBy(choices, ZipPart::Of(Kind::Locator));
        break;
    case 7:
        part = ToldBy(choices, ZipPart::Of(Kind::End));
        break;
    default:
        // Each such choice cuts up to 255 more bytes off the end.
        shape.cut += choices.Byte();
        return;
    }
    shape.parts.push_back(part);
}

} // namespace

ZipPart ZipPart::Of(Kind kind, std::size_t entry)
{
    ZipPart part;
    part.kind = kind;
    part.entry = entry;
    return part;
}

ZipPart ZipPart::Raw(std::string bytes)
{
    ZipPart part;
    part.bytes = std::move(bytes);
    return part;
}

ZipPart ZipPart::Told(Kind kind, std::optional<std::uint64_t> count, std::optional<std::uint64_t> size,
                      std::optional<std::uint64_t> offset)
{
    ZipPart part = Of(kind);
    part.count = count;
    part.size = size;
    part.offset = offset;
    return part;
}

ZipPart ZipPart::EndSayingZip64()
{
    // An end record whose count and 32-bit fields are all ones, as when zip64 holds the real
    // values.
    return Told(Kind::End, 0xFFFF, kSaysZip64, kSaysZip64);
}

// Little-endian: the low bytes of value, at most eight of them.
void Put(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
}

std::string Patched(std::string bytes, std::size_t at, std::uint64_t value, int width)
{
    std::string replacement;
    Put(replacement, value, width);
    // Overwrites width bytes at the offset in a copy; an offset past the end throws
    // std::out_of_range.
    return bytes.replace(at, replacement.size(), replacement);
}

std::string EndRecord(std::uint16_t entries, std::uint32_t size, std::uint32_t offset, std::uint16_t comment)
{
    std::string end;
    Put(end, 0x06054B50u, 4);
    // This disk and the directory's disk are both zero; the count is written once for this disk
    // and once in total.
    Put(end, 0, 2);
    Put(end, 0, 2);
    Put(end, entries, 2);
    Put(end, entries, 2);
    Put(end, size, 4);
    Put(end, offset, 4);
    Put(end, comment, 2);
    return end;
}

std::string ExtraBlock(std::uint16_t id, std::uint16_t declared, const std::string& bytes)
{
    std::string block;
    Put(block, id, 2);
    Put(block, declared, 2);
    return block + bytes;
}

std::string ZipBytes(const ZipShape& shape)
{
    // Lays out first, so record offsets, the directory's size and the end record's comment length
    // are all known while writing in one pass.
    const Layout layout = LayOut(shape);
    // A cut longer than the file leaves it empty.
    const std::size_t file_size = layout.total - std::min(shape.cut, layout.total);
    std::string zip;
    std::size_t last_zip64_end = 0;
    for (std::size_t i = 0; i < shape.parts.size(); ++i) {
        const ZipPart& part = shape.parts[i];
        const std::size_t at = layout.starts[i];
        switch (part.kind) {
        case ZipPart::Kind::Bytes:
            zip += part.bytes;
            break;
        case ZipPart::Kind::LocalEntries:
            for (const ZipEntry& entry : shape.entries) {
                zip += LocalEntry(entry);
            }
            break;
        case ZipPart::Kind::DirectoryEntry:
            if (const ZipEntry* const entry = EntryOf(shape, part)) {
                const std::size_t index = part.entry % shape.entries.size();
                // With no LocalEntries part there are no offsets, and the record points at 0.
                const std::size_t local = index < layout.entry_offsets.size() ? layout.entry_offsets[index] : 0;
                zip += DirectoryRecord(*entry, local - std::min(layout.base, local));
            }
            break;
        case ZipPart::Kind::Zip64End:
            // Relative to the base, and kept for a later Locator that isn't told its offset; with
            // no zip64 end record before it, the Locator points at 0.
            last_zip64_end = at - std::min(layout.base, at);
            zip += Zip64EndOf(part, layout);
            break;
        case ZipPart::Kind::Locator:
            zip += Locator(part.offset.value_or(last_zip64_end));
            break;
        case ZipPart::Kind::End:
            zip += EndOf(part, layout, at, file_size);
            break;
        }
    }
    // The cut drops the tail of what was written.
    zip.resize(file_size);
    return zip;
}

ZipShape ZipShapeFrom(const std::string& bytes)
{
    Choices choices(bytes);
    ZipShape shape;
    // The first byte gives zero to four entries; their choices come next, then parts until the
    // bytes run out.
    const int entries = choices.Byte() % 5;
    for (int i = 0; i < entries; ++i) {
        shape.entries.push_back(EntryFrom(choices));
    }
    while (!choices.Done()) {
        AddPartFrom(choices, shape);
    }
    return shape;
}

ZipShape ShapeOf(const std::vector<ZipEntry>& entries, const ZipLayout& layout)
{
    using Kind = ZipPart::Kind;
    ZipShape shape;
    shape.entries = entries;
    // Bytes in front move the base, so offsets still count from the archive's start.
    if (!layout.in_front.empty()) {
        shape.parts.push_back(ZipPart::Raw(layout.in_front));
    }
    shape.parts.push_back(ZipPart::Of(Kind::LocalEntries));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        shape.parts.push_back(ZipPart::Of(Kind::DirectoryEntry, i));
    }
    if (layout.zip64) {
        shape.parts.push_back(ZipPart::Of(Kind::Zip64End));
        shape.parts.push_back(ZipPart::Of(Kind::Locator));
    }
    // With zip64, the end record says only that the zip64 end record holds the values.
    shape.parts.push_back(layout.zip64 ? ZipPart::EndSayingZip64() : ZipPart::Of(Kind::End));
    return shape;
}

std::string ZipOf(const std::vector<ZipEntry>& entries, const ZipLayout& layout)
{
    return ZipBytes(ShapeOf(entries, layout));
}

} // namespace vorpatest
