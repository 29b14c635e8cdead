/*
 * Writes 7z archives as a start header, then the packed bytes, then a header at their end, with
 * numbers in the format's variable-length form or fixed little-endian widths. A header can be
 * plain, or itself compressed by liblzma into packed bytes and described by an encoded header
 * giving coder, sizes and CRC. SevenZipPacked and SevenZipEncodedHeader are the two steps of that,
 * and SevenZipEncodedTwice chains them. SevenZipSolid gathers file data into one stream and lists
 * entries without data through bit properties.
 */
#include "SevenZipWriting.hpp"

#include "Crc32.hpp"
#include "ZipWriting.hpp"

#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace vorpatest {

namespace {

// The format's number: a first byte whose leading ones count the bytes that
// follow (least significant first), its other bits the value's highest.
void PutNumber(std::string& out, std::uint64_t value)
{
    // Counts the bytes that follow, each extra one allowing seven more bits: 200 needs one and
    // gives 0x80 then 0xC8, while 100 needs none and is its own byte.
    int extra = 0;
    while (extra < 8 && value >= (std::uint64_t{1} << (7 * (extra + 1)))) {
        ++extra;
    }
    // Sets the top extra bits of the first byte; at eight the whole byte is ones and all eight
    // value bytes follow.
    const unsigned ones = (0xFF00u >> extra) & 0xFFu;
    const std::uint64_t high = extra < 8 ? value >> (8 * extra) : 0;
    out += static_cast<char>(ones | static_cast<unsigned>(high));
    Put(out, value, extra);
}

// Each name and its terminating NUL in UTF-16, least significant byte first.
std::string NamesProperty(const std::vector<std::u16string>& names)
{
    std::string utf16;
    for (const std::u16string& name : names) {
        for (const char16_t unit : name + u'\0') {
            Put(utf16, unit, 2);
        }
    }
    std::string property(1, '\x11');
    // The size also counts the zero byte put before the names.
    PutNumber(property, utf16.size() + 1);
    return property + '\0' + utf16;
}

// Each byte of the names a unit of its own.
std::vector<std::u16string> Units(const std::vector<std::string>& names)
{
    std::vector<std::u16string> units;
    for (const std::string& name : names) {
        std::u16string unit_a_byte;
        for (const unsigned char byte : name) {
            unit_a_byte += static_cast<char16_t>(byte);
        }
        units.push_back(std::move(unit_a_byte));
    }
    return units;
}

// A property of one bit a file, every bit set.
std::string AllSet(char id, std::size_t files)
{
    // Bits fill from the most significant end, so 10 files give 0xFF then 0xC0.
    std::string bits((files + 7) / 8, '\xFF');
    if (files % 8 != 0) {
        bits.back() = static_cast<char>((0xFF00u >> (files % 8)) & 0xFFu);
    }
    std::string property(1, id);
    PutNumber(property, bits.size());
    return property + bits;
}

// The bytes as a raw LZMA or LZMA2 stream, and the coder's properties: five
// bytes for LZMA, the dictionary's size in one for LZMA2.
std::pair<std::string, std::string> Packed(const std::string& bytes, lzma_vli filter)
{
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, 6) != 0) {
        throw std::runtime_error("no LZMA preset");
    }
    const lzma_filter filters[] = {{filter, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    // Room for incompressible input plus some overhead; if the output doesn't fit, coding doesn't
    // reach the stream end and this throws.
    std::string packed(bytes.size() + bytes.size() / 2 + 1024, '\0');
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK) {
        throw std::runtime_error("no LZMA encoder");
    }
    stream.next_in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    stream.avail_in = bytes.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(&packed[0]);
    stream.avail_out = packed.size();
    const lzma_ret ended = lzma_code(&stream, LZMA_FINISH);
    // Shrinks the buffer to what the encoder wrote, before the stream is freed.
    packed.resize(packed.size() - stream.avail_out);
    lzma_end(&stream);
    if (ended != LZMA_STREAM_END) {
        throw std::runtime_error("LZMA encoding failed");
    }
    std::string properties;
    if (filter == LZMA_FILTER_LZMA1) {
        // One byte combines the literal and position settings, then the dictionary size follows in
        // four bytes.
        properties += static_cast<char>((options.pb * 5 + options.lp) * 9 + options.lc);
        Put(properties, options.dict_size, 4);
    } else {
        // The smallest size LZMA2 names (2 or 3 times a power of two) that
        // holds the dictionary.
        int code = 0;
        // Tries 4096, 6144, 8192, 12288 and so on up to code 40; an 8 MiB dictionary stops at 22.
        while (code < 40 && (std::uint64_t{2u | (code & 1u)} << (code / 2 + 11)) < options.dict_size) {
            ++code;
        }
        properties += static_cast<char>(code);
    }
    return {packed, properties};
}

// A property of one bit an item, set where the call says so.
template <typename Set>
std::string Bits(char id, std::size_t items, Set set)
{
    std::string bits((items + 7) / 8, '\0');
    for (std::size_t i = 0; i < items; ++i) {
        if (set(i)) {
            // Bits run from each byte's most significant end, as in AllSet.
            bits[i / 8] = static_cast<char>(bits[i / 8] | (0x80 >> (i % 8)));
        }
    }
    std::string property(1, id);
    PutNumber(property, bits.size());
    return property + bits;
}

// A property of a value of the width for each item, all of them defined
// and held in the header.
std::string EachDefined(char id, const std::vector<std::uint64_t>& values, int width)
{
    std::string property(1, id);
    // The size counts the two bytes written next plus each value's width.
    PutNumber(property, 2 + values.size() * static_cast<std::size_t>(width));
    property += std::string("\x01\x00", 2);
    for (const std::uint64_t value : values) {
        Put(property, value, width);
    }
    return property;
}

// The streams of the files with data: one packed stream, one folder of one
// coder, a substream a file with its CRC.
std::string SolidStreams(const std::vector<const SevenZipEntry*>& files, HeaderPacking coding, std::string& packed)
{
    std::string data;
    for (const SevenZipEntry* file : files) {
        // The data of all files as one stream, in the order given.
        data += file->data;
    }
    std::string coder("\x01\x00", 2);
    // Plain keeps the data unpacked; the other packings take their coder from SevenZipPacked.
    packed = data;
    if (coding != HeaderPacking::Plain) {
        SevenZipPacking packing = SevenZipPacked(data, coding);
        coder = packing.coding.coder;
        packed = std::move(packing.packed);
    }
    std::string streams("\x04\x06\x00\x01\x09", 5); // packed: at 0, one stream
    PutNumber(streams, packed.size());
    streams += std::string("\x00\x07\x0B\x01\x00\x01", 6) + coder + '\x0C';
    PutNumber(streams, data.size());
    streams += std::string("\x00\x08\x0D", 3);
    PutNumber(streams, files.size());
    streams += '\x09';
    // Writes every substream's size but the last, which is what remains of the folder's unpacked
    // size.
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        PutNumber(streams, files[i]->data.size());
    }
    streams += std::string("\x0A\x01", 2);
    for (const SevenZipEntry* file : files) {
        // value_or computes the data's CRC even when a given one is used; only the given one is
        // written.
        Put(streams, file->crc.value_or(Crc32(file->data)), 4);
    }
    return streams + std::string("\x00\x00", 2);
}

} // namespace

std::string SevenZipArchive(const std::string& packed, const std::string& next_header)
{
    std::string start;
    // The next header's offset counts from the end of the start header, so it equals the packed
    // bytes' size.
    Put(start, packed.size(), 8);
    Put(start, next_header.size(), 8);
    Put(start, Crc32(next_header), 4);
    std::string file("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    // The start header's own CRC comes before it, right after the signature.
    Put(file, Crc32(start), 4);
    return file + start + packed + next_header;
}

std::string SevenZipEncodedHeader(const SevenZipCoding& coding)
{
    std::string encoded("\x17\x06", 2);
    PutNumber(encoded, coding.packed_at);
    encoded += "\x01\x09"; // one stream
    PutNumber(encoded, coding.packed_size);
    encoded += std::string("\x00\x07\x0B\x01\x00", 5);
    // The coder count: the first coder plus those in more_coders.
    PutNumber(encoded, 1 + coding.more_coders.size());
    encoded += coding.coder;
    for (const std::string& coder : coding.more_coders) {
        encoded += coder;
    }
    encoded += coding.bind_pairs + '\x0C';
    PutNumber(encoded, coding.unpacked_size);
    // Unpack sizes follow in coder order, the first coder's and then the others'.
    for (const std::uint64_t size : coding.more_unpacked_sizes) {
        PutNumber(encoded, size);
    }
    if (coding.with_crc) {
        encoded += "\x0A\x01";
        Put(encoded, coding.crc, 4);
    }
    return encoded + std::string("\x00\x00", 2);
}

void AfterACipher(SevenZipCoding& coding)
{
    // Uses packed_size, so call this once the coding's sizes are set; any extra coders already
    // there are replaced.
    coding.more_coders = {std::string("\x24\x06\xF1\x07\x01\x0A\x53\x07", 8) + std::string(8, '\x5A')};
    // The first coder's stream in, the second's out.
    coding.bind_pairs = std::string("\x00\x01", 2);
    // The cipher's unpacked size is the packed stream's size.
    coding.more_unpacked_sizes = {coding.packed_size};
}

SevenZipPacking SevenZipPacked(const std::string& header, HeaderPacking packing, std::uint64_t packed_at)
{
    const bool lzma = packing == HeaderPacking::Lzma;
    SevenZipPacking packed;
    std::string properties;
    // Anything but Lzma is coded with LZMA2.
    std::tie(packed.packed, properties) = Packed(header, lzma ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2);
    SevenZipCoding& coding = packed.coding;
    coding.coder = lzma ? std::string("\x23\x03\x01\x01\x05", 5) + properties : "\x21\x21\x01" + properties;
    // packed_at is where these bytes will sit within the archive's packed bytes;
    // SevenZipEncodedTwice puts the second packing after the first.
    coding.packed_at = packed_at;
    coding.packed_size = packed.packed.size();
    coding.unpacked_size = header.size();
    coding.with_crc = true;
    // The CRC and unpacked size are those of the plain header.
    coding.crc = Crc32(header);
    return packed;
}

std::string SevenZipOfPacked(const SevenZipPacking& packed)
{
    return SevenZipArchive(packed.packed, SevenZipEncodedHeader(packed.coding));
}

std::string SevenZipEncodedTwice(const std::string& header)
{
    const SevenZipPacking inner = SevenZipPacked(header, HeaderPacking::Lzma);
    // The outer packing encodes the inner encoded header and lies after the inner packed bytes, so
    // its offset is their size.
    const SevenZipPacking outer =
        SevenZipPacked(SevenZipEncodedHeader(inner.coding), HeaderPacking::Lzma, inner.packed.size());
    // The decoded outer header names the inner packed stream at offset 0.
    return SevenZipArchive(inner.packed + outer.packed, SevenZipEncodedHeader(outer.coding));
}

std::string SevenZipOf(const std::string& name, const std::string& data)
{
    std::string header("\x01\x04", 2);
    header += std::string("\x06\x00\x01\x09", 4); // packed: at 0, one stream
    PutNumber(header, data.size());
    header += std::string("\x00\x07\x0B\x01\x00\x01\x01\x00\x0C", 9); // one folder, copied
    PutNumber(header, data.size());
    header += std::string("\x00\x08\x0A\x01", 4);
    Put(header, Crc32(data), 4);
    // The single name is widened to UTF-16 one byte per unit.
    header += std::string("\x00\x00\x05\x01", 4) + NamesProperty(Units({name})) + std::string("\x00\x00", 2);
    return SevenZipArchive(data, header);
}

std::string SevenZipHeaderOfEmpty(const std::vector<std::string>& names)
{
    return SevenZipHeaderOfEmptyUtf16(Units(names));
}

std::string SevenZipHeaderOfEmptyUtf16(const std::vector<std::u16string>& names)
{
    std::string header("\x01\x05", 2);
    PutNumber(header, names.size());
    // Both bit properties are set for every name, as SevenZipSolid sets them for an empty file.
    header += AllSet('\x0E', names.size()) + AllSet('\x0F', names.size()) + NamesProperty(names);
    return header + std::string("\x00\x00", 2);
}

std::string SevenZipOfEmpty(const std::vector<std::string>& names, HeaderPacking packing)
{
    return SevenZipOfEmptyUtf16(Units(names), packing);
}

std::string SevenZipOfEmptyUtf16(const std::vector<std::u16string>& names, HeaderPacking packing)
{
    const std::string header = SevenZipHeaderOfEmptyUtf16(names);
    if (packing == HeaderPacking::Plain) {
        // A plain header needs no packed bytes.
        return SevenZipArchive("", header);
    }
    return SevenZipOfPacked(SevenZipPacked(header, packing));
}

std::string SevenZipSolid(const std::vector<SevenZipEntry>& entries, HeaderPacking coding, std::int64_t modified)
{
    // A folder, or a file with no data, takes no part in the stream.
    const auto empty = [](const SevenZipEntry& entry) { return entry.folder || entry.data.empty(); };
    std::vector<const SevenZipEntry*> files;
    std::vector<const SevenZipEntry*> empties;
    std::vector<std::string> names;
    for (const SevenZipEntry& entry : entries) {
        (empty(entry) ? empties : files).push_back(&entry);
        names.push_back(entry.name);
    }
    std::string packed;
    std::string header(1, '\x01');
    // With no data at all, the header has no streams section and the packed bytes stay empty.
    if (!files.empty()) {
        header += SolidStreams(files, coding, packed);
    }
    header += '\x05';
    PutNumber(header, entries.size());
    if (!empties.empty()) {
        header += Bits('\x0E', entries.size(), [&](std::size_t i) { return empty(entries[i]); });
        // This property has one bit per empty entry, in their order, not one per entry.
        header += Bits('\x0F', empties.size(), [&](std::size_t i) { return !empties[i]->folder; });
    }
    header += NamesProperty(Units(names));
    // Windows' file times count tenths of microseconds from 1601.
    const std::uint64_t filetime = (static_cast<std::uint64_t>(modified) + 11644473600u) * 10000000u;
    header += EachDefined('\x14', std::vector<std::uint64_t>(entries.size(), filetime), 8);
    std::vector<std::uint64_t> attributes;
    for (const SevenZipEntry& entry : entries) {
        attributes.push_back(entry.folder ? 0x10 : 0x20);
    }
    header += EachDefined('\x15', attributes, 4);
    return SevenZipArchive(packed, header + std::string("\x00\x00", 2));
}

} // namespace vorpatest
