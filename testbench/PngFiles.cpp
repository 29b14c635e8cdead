/*
 * Builds PNG bytes from the signature and three chunks, each chunk being its big-endian length,
 * its type, its data and a CRC over type and data. The pixels go into a zlib stream of stored
 * blocks, so no compressor is needed, and the stream ends with the Adler-32 of the raw rows.
 * CutInsideImageData then truncates such bytes inside the first image-data chunk it finds.
 */
#include "PngFiles.hpp"

#include "Crc32.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace vorpatest {

namespace {

constexpr std::size_t kChunkHeader = 8;  // length and type
// Image data that still holds the compressed stream's header and the start
// of its first block, but not one whole row.
constexpr std::size_t kImageDataKept = 16;

std::uint32_t Adler32(const std::string& bytes)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char byte : bytes) {
        a = (a + static_cast<unsigned char>(byte)) % 65521U;
        b = (b + a) % 65521U;
    }
    return (b << 16) | a;
}

void AppendBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFFU));
    }
}

void AppendChunk(std::string& png, const std::string& type, const std::string& data)
{
    AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    png += type + data;
    AppendBigEndian(png, Crc32(type + data));
}

// A zlib stream of stored (uncompressed) blocks.
std::string Stored(const std::string& raw)
{
    constexpr std::size_t kMostInABlock = 65535;
    std::string out = "\x78\x01";
    std::size_t at = 0;
    // A do-while, so empty pixels still give one final block of length zero.
    do {
        const std::size_t n = std::min(kMostInABlock, raw.size() - at);
        const bool last = at + n == raw.size();
        out.push_back(last ? '\x01' : '\x00');
        const auto len = static_cast<std::uint16_t>(n);
        // Each block's length goes in twice, little-endian, the second time complemented.
        const auto nlen = static_cast<std::uint16_t>(~len);
        for (const std::uint16_t v : {len, nlen}) {
            out.push_back(static_cast<char>(v & 0xFFU));
            out.push_back(static_cast<char>(v >> 8));
        }
        out.append(raw, at, n);
        at += n;
    } while (at < raw.size());
    AppendBigEndian(out, Adler32(raw));
    return out;
}

} // namespace

std::string PlainPng(int width, int height)
{
    constexpr char kGrey = '\x80';
    std::string header;
    AppendBigEndian(header, static_cast<std::uint32_t>(width));
    AppendBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlace
    // Each row is its filter byte and four bytes a pixel: width 3 gives 13 bytes.
    std::string row(1, '\0');                            // no filter
    for (int x = 0; x < width; ++x) {
        row += std::string(3, kGrey) + '\xFF';
    }
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += row;
    }
    std::string png = "\x89PNG\r\n\x1A\n";
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", Stored(raw));
    AppendChunk(png, "IEND", "");
    return png;
}

std::string CutInsideImageData(const std::string& png)
{
    const std::size_t type = png.find("IDAT");
    if (type == std::string::npos || type < 4) {
        throw std::invalid_argument("a PNG without image data");
    }
    // The type sits four bytes into its chunk, after the length; from the chunk's start this keeps
    // the 8-byte header and 16 data bytes, so a type found at 37, as in PlainPng's output, cuts at
    // 57.
    return png.substr(0, type - 4 + kChunkHeader + kImageDataKept);
}

} // namespace vorpatest
