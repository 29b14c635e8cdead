// The 7z header reader on files made from the fuzzer's bytes. Its first
// byte says how the rest makes the file, so that mutations reach past the
// CRCs that guard each layer:
//   0  the rest is the whole file;
//   1  the rest is the next header, stored plain behind a start header whose
//      CRCs hold;
//   2  the rest names a coding and carries the packed bytes: a byte choosing
//      LZMA (even) or LZMA2 (odd), the coder's properties (5 bytes or 1),
//      the unpacked size (8 bytes), a byte whose lowest bit says whether a
//      CRC follows, the CRC (4 bytes), the packed bytes; a missing byte
//      counts as 0.
// Whatever the bytes, the reading comes back (make fuzz gives each input
// seconds), knows names only of a file signed as a 7z, and holds no more
// than what it decoded can give: each name takes two bytes of the header at
// least, and no UTF-16 unit becomes more than three bytes of UTF-8.

#include "FuzzSupport.hpp"
#include "SevenZipWriting.hpp"

#include "Vorpa/backends/Allegro5/Allegro5MountBudget.hpp"
#include "Vorpa/backends/Allegro5/Allegro5RegularFile.hpp"
#include "Vorpa/backends/Allegro5/Allegro5SevenZipHeader.hpp"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace {

// The fuzzer's bytes taken from the front, zeros once they run out.
class Choices {
public:
    explicit Choices(std::string from) : bytes(std::move(from)) {}

    std::string Take(std::size_t count)
    {
        std::string taken = at < bytes.size() ? bytes.substr(at, count) : std::string();
        at += count;
        taken.resize(count, '\0');
        return taken;
    }
    std::uint64_t Number(int count)
    {
        const std::string taken = Take(static_cast<std::size_t>(count));
        std::uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i) {
            value = (value << 8) | static_cast<std::uint8_t>(taken[static_cast<std::size_t>(i)]);
        }
        return value;
    }
    std::string Rest() const { return at < bytes.size() ? bytes.substr(at) : std::string(); }

private:
    const std::string bytes;
    std::size_t at = 0;
};

std::string CodedHeader(Choices& choices)
{
    vorpatest::SevenZipCoding coding;
    const bool lzma = choices.Number(1) % 2 == 0;
    coding.coder = lzma ? std::string("\x23\x03\x01\x01\x05", 5) + choices.Take(5) : "\x21\x21\x01" + choices.Take(1);
    coding.unpacked_size = choices.Number(8);
    coding.with_crc = choices.Number(1) % 2 == 1;
    coding.crc = static_cast<std::uint32_t>(choices.Number(4));
    const std::string packed = choices.Rest();
    coding.packed_size = packed.size();
    return vorpatest::SevenZipArchive(packed, vorpatest::SevenZipEncodedHeader(coding));
}

std::string FileFrom(const std::string& bytes)
{
    Choices choices(bytes);
    switch (choices.Number(1) % 3) {
    case 0:
        return choices.Rest();
    case 1:
        return vorpatest::SevenZipArchive("", choices.Rest());
    default:
        return CodedHeader(choices);
    }
}

std::string ScratchFile()
{
    static const vorpatest::ScratchFolder folder(vorpatest::TemporaryPath("vorpa-sevenzip-fuzz"));
    return folder.Path("a.7z");
}

void CheckWithinHeader(const SevenZipNames& read, std::uint64_t file_size)
{
    Check(read.header_size <= Allegro5MountBudget::LimitFor(file_size));
    Check(read.names.size() <= read.header_size / 2);
    std::uint64_t bytes = 0;
    for (const std::string& name : read.names) {
        bytes += name.size();
    }
    Check(bytes <= read.header_size / 2 * 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = ScratchFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << FileFrom(std::string(reinterpret_cast<const char*>(data), size));
    const Allegro5RegularFile file(path);
    Check(file.IsOpen());
    const std::optional<SevenZipNames> read = ReadSevenZipNames(file);
    if (read) {
        Check(SignedAsSevenZip(file));
        CheckWithinHeader(*read, file.Size());
    }
    return 0;
}
