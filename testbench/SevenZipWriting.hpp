#ifndef VORPA_TESTBENCH_SEVENZIPWRITING_HPP
#define VORPA_TESTBENCH_SEVENZIPWRITING_HPP

// 7z archives written byte by byte, for the tests and the benchmark of the
// file system: one file stored as it is, many empty files under exactly
// the names given (ASCII, or UTF-16 units of any value), their header plain
// or LZMA- or LZMA2-compressed, or many files in one solid stream; and the pieces to build others of,
// headers of other codings among them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorpatest {

// One file of the name, its data stored as it is, the header after it.
std::string SevenZipOf(const std::string& name, const std::string& data);

enum class HeaderPacking { Plain, Lzma, Lzma2 };

// Empty files of the names, in the order given: a header and nothing else.
std::string SevenZipOfEmpty(const std::vector<std::string>& names, HeaderPacking packing = HeaderPacking::Plain);

// The plain header of empty files of the names.
std::string SevenZipHeaderOfEmpty(const std::vector<std::string>& names);

// The same of names given as their UTF-16 units, whatever the units.
std::string SevenZipOfEmptyUtf16(const std::vector<std::u16string>& names,
                                 HeaderPacking packing = HeaderPacking::Plain);
std::string SevenZipHeaderOfEmptyUtf16(const std::vector<std::u16string>& names);

// The signature and the start header, the packed bytes after it and the
// next header after them.
std::string SevenZipArchive(const std::string& packed, const std::string& next_header);

// A header encoded as one packed stream at the offset into the packed
// bytes, of the size, unpacked by one coder (its flag byte, id and properties as
// written) into the bytes, their CRC given when there is one. Coders after
// the first (as written) make one folder with it, their streams bound by
// the pairs (as written), each with its unpack size after the first's.
struct SevenZipCoding {
    std::string coder;
    std::uint64_t packed_at = 0;
    std::uint64_t packed_size = 0;
    std::uint64_t unpacked_size = 0;
    bool with_crc = false;
    std::uint32_t crc = 0;
    std::vector<std::string> more_coders{};
    std::string bind_pairs{};
    std::vector<std::uint64_t> more_unpacked_sizes{};
};
std::string SevenZipEncodedHeader(const SevenZipCoding& coding);

// The coding's coder made to read the out of a cipher (AES-256 with
// SHA-256, its properties as written for a password), which reads the
// packed stream: a folder of two coders, as 7-Zip codes an encrypted header
// (`7z a -p -mhe=on`).
void AfterACipher(SevenZipCoding& coding);

// The coding of the header by the packing (not plain), its CRC given, and
// the packed bytes, to be put at the offset into those of the archive.
struct SevenZipPacking {
    SevenZipCoding coding;
    std::string packed;
};
SevenZipPacking SevenZipPacked(const std::string& header, HeaderPacking packing, std::uint64_t packed_at = 0);

// An archive of the packed bytes and the header they encode.
std::string SevenZipOfPacked(const SevenZipPacking& packed);

// An archive whose header is encoded twice, LZMA-compressed: the decoded
// header is itself an encoded one.
std::string SevenZipEncodedTwice(const std::string& header);

// An entry of a solid 7z: a file, its data, or a folder. The header gives
// the file's data the CRC given in place of the data's own, when there is one.
struct SevenZipEntry {
    std::string name;
    std::string data;
    bool folder = false;
    std::optional<std::uint32_t> crc{};
};

// The entries, in the order given, as the 7z tool writes them by default:
// the files' data one after another in one block (LZMA- or LZMA2-coded,
// copied when plain), each file's CRC, empty files and folders as entries
// without data, and every entry modified at the Unix time given.
std::string SevenZipSolid(const std::vector<SevenZipEntry>& entries, HeaderPacking coding,
                          std::int64_t modified = 0);

} // namespace vorpatest

#endif // VORPA_TESTBENCH_SEVENZIPWRITING_HPP
