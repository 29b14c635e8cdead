#include "SevenZipWriting.hpp"

#include "Crc32.hpp"
#include "ZipWriting.hpp"

#include <lzma.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace vorpatest {

namespace {

// The format's number: a first byte whose leading ones count the bytes that
// follow (least significant first), its other bits the value's highest.
void PutNumber(std::string& out, std::uint64_t value)
{
    int extra = 0;
    while (extra < 8 && value >= (std::uint64_t{1} << (7 * (extra + 1)))) {
        ++extra;
    }
    const unsigned ones = (0xFF00u >> extra) & 0xFFu;
    const std::uint64_t high = extra < 8 ? value >> (8 * extra) : 0;
    out += static_cast<char>(ones | static_cast<unsigned>(high));
    Put(out, value, extra);
}

// Each name and its terminating NUL in UTF-16, least significant byte first.
std::string NamesProperty(const std::vector<std::string>& names)
{
    std::string utf16;
    for (const std::string& name : names) {
        for (const char letter : name + '\0') {
            utf16 += std::string{letter, '\0'};
        }
    }
    std::string property(1, '\x11');
    PutNumber(property, utf16.size() + 1);
    return property + '\0' + utf16;
}

// A property of one bit a file, every bit set.
std::string AllSet(char id, std::size_t files)
{
    std::string bits((files + 7) / 8, '\xFF');
    if (files % 8 != 0) {
        bits.back() = static_cast<char>((0xFF00u >> (files % 8)) & 0xFFu);
    }
    std::string property(1, id);
    PutNumber(property, bits.size());
    return property + bits;
}

// The signature, the start header pointing past the data at the header.
std::string Archive(const std::string& data, const std::string& header)
{
    std::string start;
    Put(start, data.size(), 8);
    Put(start, header.size(), 8);
    Put(start, Crc32(header), 4);
    std::string file("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    Put(file, Crc32(start), 4);
    return file + start + data + header;
}

// The bytes as a raw LZMA stream, and the coder's five bytes of properties.
std::pair<std::string, std::string> Lzma(const std::string& bytes)
{
    lzma_options_lzma options{};
    if (lzma_lzma_preset(&options, 6) != 0) {
        throw std::runtime_error("no LZMA preset");
    }
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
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
    packed.resize(packed.size() - stream.avail_out);
    lzma_end(&stream);
    if (ended != LZMA_STREAM_END) {
        throw std::runtime_error("LZMA encoding failed");
    }
    std::string properties(1, static_cast<char>((options.pb * 5 + options.lp) * 9 + options.lc));
    Put(properties, options.dict_size, 4);
    return {packed, properties};
}

} // namespace

std::string SevenZipOf(const std::string& name, const std::string& data)
{
    std::string header("\x01\x04", 2);
    header += std::string("\x06\x00\x01\x09", 4); // packed: at 0, one stream
    PutNumber(header, data.size());
    header += std::string("\x00\x07\x0B\x01\x00\x01\x01\x00\x0C", 9); // one folder, copied
    PutNumber(header, data.size());
    header += std::string("\x00\x08\x0A\x01", 4);
    Put(header, Crc32(data), 4);
    header += std::string("\x00\x00\x05\x01", 4) + NamesProperty({name}) + std::string("\x00\x00", 2);
    return Archive(data, header);
}

std::string SevenZipOfEmpty(const std::vector<std::string>& names, HeaderPacking packing)
{
    std::string header("\x01\x05", 2);
    PutNumber(header, names.size());
    header += AllSet('\x0E', names.size()) + AllSet('\x0F', names.size()) + NamesProperty(names);
    header += std::string("\x00\x00", 2);
    if (packing == HeaderPacking::Plain) {
        return Archive("", header);
    }
    const auto [packed, properties] = Lzma(header);
    std::string encoded("\x17\x06\x00\x01\x09", 5); // packed at 0: one stream
    PutNumber(encoded, packed.size());
    encoded += std::string("\x00\x07\x0B\x01\x00\x01\x23\x03\x01\x01\x05", 11) + properties + '\x0C';
    PutNumber(encoded, header.size());
    encoded += std::string("\x00\x00", 2);
    return Archive(packed, encoded);
}

} // namespace vorpatest
