// What the file system reads of a 7z's header before it lets PhysicsFS near
// it: the names, from a header it understands in full, and nothing from
// any other; and whether those names are within a zip's bound.

#include "Allegro5TestSupport.hpp"
#include "ChosenNames.hpp"
#include "Crc32.hpp"
#include "ScratchFolder.hpp"
#include "SevenZipWriting.hpp"
#include "VorpaTest.hpp"

#include "Vorpa/backends/Allegro5/Allegro5ArchiveBounds.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MountBudget.hpp"
#include "Vorpa/backends/Allegro5/Allegro5RegularFile.hpp"
#include "Vorpa/backends/Allegro5/Allegro5SevenZipHeader.hpp"
#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ZipDirectory.hpp"

#include <physfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using vorpatest::HeaderPacking;
using vorpatest::SevenZipArchive;
using vorpatest::SevenZipCoding;
using vorpatest::SevenZipHeaderOfEmpty;
using vorpatest::SevenZipOf;
using vorpatest::SevenZipOfEmpty;
using vorpatest::SevenZipPacked;
using vorpatest::SevenZipPacking;

using a5test::ResetResidentMark;
using a5test::Resident;
using Names = std::vector<std::string>;

class Allegro5SevenZipHeaderTest : public testing::Test {
protected:
    Allegro5RegularFile Written(const std::string& bytes) const
    {
        const std::string path = scratch.Path("a" + std::to_string(written++) + ".7z");
        std::ofstream(path, std::ios::binary) << bytes;
        return Allegro5RegularFile(path);
    }

    vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("a5sevenzip")};
    mutable int written = 0;
};

const Names kFew{"x.txt", "d/y.txt", "d"};

std::string WithByte(std::string bytes, std::size_t at, char byte)
{
    bytes.at(at) = byte;
    return bytes;
}

// A header of the files whose names property holds the bytes as given.
std::string HeaderNaming(int files, const std::string& property)
{
    std::string header("\x01\x05", 2);
    header += static_cast<char>(files);
    header += '\x11';
    header += static_cast<char>(property.size());
    return header + property + std::string("\x00\x00", 2);
}

// The header coded as the packing says, the coding then changed.
template <typename Change>
std::string CodedAnew(const std::string& header, HeaderPacking packing, Change change)
{
    SevenZipPacking packed = SevenZipPacked(header, packing);
    change(packed.coding);
    return vorpatest::SevenZipOfPacked(packed);
}

TEST_F(Allegro5SevenZipHeaderTest, TheNamesOfAHeaderUnderstoodInFullAreRead)
{
    const std::string utf16("\x00\xE9\x00\x00\x00\x3D\xD8\x00\xDE\x00\x00\x00\xD8\x00\x00", 15);
    const struct {
        std::string shape;
        std::string bytes;
        Names names;
    } cases[] = {
        {"a plain header", SevenZipOfEmpty(kFew), kFew},
        {"an LZMA header", SevenZipOfEmpty(kFew, HeaderPacking::Lzma), kFew},
        {"an LZMA2 header", SevenZipOfEmpty(kFew, HeaderPacking::Lzma2), kFew},
        {"a stored file's header", SevenZipOf("x.txt", "inside"), {"x.txt"}},
        {"an LZMA header coded anew", CodedAnew(SevenZipHeaderOfEmpty(kFew), HeaderPacking::Lzma, [](auto&) {}), kFew},
        {"an LZMA2 header coded anew", CodedAnew(SevenZipHeaderOfEmpty(kFew), HeaderPacking::Lzma2, [](auto&) {}),
         kFew},
        {"no header", SevenZipArchive("", ""), {}},
        {"names beyond ASCII", SevenZipArchive("", HeaderNaming(3, utf16)),
         {"\xC3\xA9", "\xEF\x98\x80", "?"}},
    };
    for (const auto& c : cases) {
        const std::optional<SevenZipNames> read = ReadSevenZipNames(Written(c.bytes));
        ASSERT_TRUE(read) << c.shape;
        EXPECT_EQ(read->names, c.names) << c.shape;
    }
}

// The header coded from all its bytes but the last, a kEnd that the
// decoding would give were the missing bytes taken for zeros.
std::string CodedShortOfItsEnd(const std::string& header, HeaderPacking packing)
{
    SevenZipPacking packed = SevenZipPacked(header.substr(0, header.size() - 1), packing);
    packed.coding.unpacked_size = header.size();
    packed.coding.crc = vorpatest::Crc32(header);
    return vorpatest::SevenZipOfPacked(packed);
}

// A number as a 7z header writes it, at its widest: a first byte of eight
// leading ones, then eight bytes, least significant first.
std::string WideNumber(std::uint64_t value)
{
    std::string bytes("\xFF", 1);
    for (int i = 0; i < 8; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// A header of the files, of whose names the property holds the count given,
// each the same four letters.
std::string HeaderOfTheSameName(std::uint64_t files, std::uint64_t names)
{
    std::string property(1, '\0');
    property.reserve(1 + 10 * names);
    for (std::uint64_t i = 0; i < names; ++i) {
        property.append("a\0a\0a\0a\0\0\0", 10);
    }
    return std::string("\x01\x05", 2) + WideNumber(files) + '\x11' + WideNumber(property.size()) + property +
           std::string("\x00\x00", 2);
}

// A header of no file whose streams info counts that many packed streams.
std::string HeaderOfPackedStreams(std::uint64_t streams)
{
    std::string header("\x01\x04\x06\x00", 4);
    header += WideNumber(streams) + '\x09' + std::string(streams, '\x01') + '\x00';
    return header + std::string("\x00\x00", 2);
}

// A header of no file whose unpack info counts that many folders, each of
// one copying coder.
std::string HeaderOfFolders(std::uint64_t folders)
{
    std::string header("\x01\x04\x07\x0B", 4);
    header += WideNumber(folders) + '\0';
    for (std::uint64_t i = 0; i < folders; ++i) {
        header += std::string("\x01\x01\x00", 3);
    }
    header += '\x0C' + std::string(folders, '\0') + '\0';
    return header + std::string("\x00\x00", 2);
}

TEST_F(Allegro5SevenZipHeaderTest, AHeaderNotUnderstoodInFullGivesNoNames)
{
    const std::string plain = SevenZipOfEmpty(kFew);
    const std::string header = SevenZipHeaderOfEmpty(kFew);
    ASSERT_EQ(header.back(), '\0');
    // A name's letter: the header still parses, to other names.
    const std::size_t letter = plain.find(std::string("x\0.\0", 4));
    ASSERT_NE(letter, std::string::npos);
    const std::uint64_t most = ArchiveBounds::kMostEntries;
    constexpr ArchiveRefusal kDamaged = ArchiveRefusal::SevenZipHeaderNotUnderstood;
    const struct {
        std::string shape;
        std::string bytes;
        ArchiveRefusal refusal = kDamaged;
    } cases[] = {
        {"the signature alone", plain.substr(0, 6)},
        {"a start header of a wrong CRC", WithByte(plain, 8, static_cast<char>(plain[8] ^ 1))},
        {"a header of a wrong CRC", WithByte(plain, plain.size() - 4, 'z')},
        {"a header that parses, of a wrong CRC", WithByte(plain, letter, 'w')},
        {"a truncated header", plain.substr(0, plain.size() - 1)},
        {"a header that is none", SevenZipArchive("", std::string("\x02\x00", 2))},
        {"bytes after the header's end", SevenZipArchive("", header + '\0')},
        {"names not filling their property", SevenZipArchive("", HeaderNaming(1, std::string("\0a\0\0\0b\0", 7)))},
        {"names fewer than the files", SevenZipArchive("", HeaderNaming(2, std::string("\0a\0\0\0", 5)))},
        {"names kept elsewhere", SevenZipArchive("", HeaderNaming(1, std::string("\1a\0\0\0", 5)))},
        {"a header stored by the copying coder",
         CodedAnew(header, HeaderPacking::Lzma, [](SevenZipCoding& c) { c.coder = std::string("\x01\x00", 2); }),
         ArchiveRefusal::SevenZipHeaderCoder},
        {"an unknown coder", CodedAnew(header, HeaderPacking::Lzma, [](SevenZipCoding& c) { c.coder[2] = '\x02'; }),
         ArchiveRefusal::SevenZipHeaderCoder},
        {"LZMA after a cipher, as an encrypted header is coded", CodedAnew(header, HeaderPacking::Lzma, vorpatest::AfterACipher),
         ArchiveRefusal::SevenZipHeaderCoder},
        {"LZMA2 after a cipher", CodedAnew(header, HeaderPacking::Lzma2, vorpatest::AfterACipher),
         ArchiveRefusal::SevenZipHeaderCoder},
        {"an unpack size past what the bounds need", CodedAnew(header, HeaderPacking::Lzma,
                                                               [](SevenZipCoding& c) {
                                                                   c.unpacked_size =
                                                                       ArchiveBounds::kMostSevenZipHeader + 1;
                                                                   c.with_crc = false;
                                                               }),
         ArchiveRefusal::SevenZipHeaderTooLarge},
        {"an unpack size at what the bounds need, which the stream does not fill",
         CodedAnew(header, HeaderPacking::Lzma,
                   [](SevenZipCoding& c) {
                       c.unpacked_size = ArchiveBounds::kMostSevenZipHeader;
                       c.with_crc = false;
                   })},
        {"an unpack size the stream does not fill",
         CodedAnew(header, HeaderPacking::Lzma2, [&](SevenZipCoding& c) { c.unpacked_size = header.size() + 1; })},
        {"an LZMA stream short of its unpack size", CodedShortOfItsEnd(header, HeaderPacking::Lzma)},
        {"an LZMA2 stream short of its unpack size", CodedShortOfItsEnd(header, HeaderPacking::Lzma2)},
        {"a decoded header of a wrong CRC", CodedAnew(header, HeaderPacking::Lzma2, [](SevenZipCoding& c) { ++c.crc; })},
        {"a packed stream past the file",
         CodedAnew(header, HeaderPacking::Lzma, [](SevenZipCoding& c) { c.packed_size += 100; })},
        {"a header encoded twice", vorpatest::SevenZipEncodedTwice(header)},
        {"more files than entries are read", SevenZipArchive("", HeaderOfTheSameName(most + 1, 1)),
         ArchiveRefusal::TooManyEntries},
        {"more names than files", SevenZipArchive("", HeaderOfTheSameName(1, 2))},
        {"more packed streams than entries are read", SevenZipArchive("", HeaderOfPackedStreams(most + 1)),
         ArchiveRefusal::TooManyEntries},
        {"more folders than entries are read", SevenZipArchive("", HeaderOfFolders(most + 1)),
         ArchiveRefusal::TooManyEntries},
    };
    for (const auto& c : cases) {
        const Allegro5RegularFile file = Written(c.bytes);
        ArchiveRefusal refusal = ArchiveRefusal::Unreadable;
        EXPECT_FALSE(ReadSevenZipNames(file, &refusal)) << c.shape;
        EXPECT_EQ(refusal, c.refusal) << c.shape;
        const Allegro5ZipDirectory directory(file);
        EXPECT_FALSE(directory.MayMount()) << c.shape;
        EXPECT_EQ(directory.Refusal(), c.refusal) << c.shape;
    }
    // The same counts at the bound are read.
    for (const std::string& within : {HeaderOfPackedStreams(most), HeaderOfFolders(most)}) {
        EXPECT_TRUE(ReadSevenZipNames(Written(SevenZipArchive("", within))));
    }
}

// A header of no file whose streams info counts packed streams and gives
// neither their sizes nor their CRCs: three bytes, each an end, follow the
// count.
std::string HeaderOfUnsizedPackedStreams(std::uint64_t streams)
{
    return std::string("\x01\x04\x06\x00", 4) + WideNumber(streams) + std::string(3, '\0');
}

// A header of no file whose one folder is of the coders, each with its id,
// streams in and out and packed streams' indices as given, then unpack
// sizes for the streams out.
std::string HeaderOfAFolder(std::uint64_t coders, const std::string& coder, const std::string& bound,
                            std::uint64_t outs)
{
    std::string header("\x01\x04\x07\x0B\x01\x00", 6);
    header += WideNumber(coders);
    for (std::uint64_t i = 0; i < coders; ++i) {
        header += coder;
    }
    return header + bound + '\x0C' + std::string(outs, '\0') + std::string(3, '\0');
}

// That many copying coders, each bound to the next.
std::string HeaderOfChainedCoders(std::uint64_t coders)
{
    std::string pairs;
    for (std::uint64_t pair = 0; pair + 1 < coders; ++pair) {
        pairs += WideNumber(pair + 1) + WideNumber(pair);
    }
    return HeaderOfAFolder(coders, std::string("\x01\x00", 2), pairs, coders);
}

// One copying coder of that many streams in, each a packed stream.
std::string HeaderOfACoderOfStreams(std::uint64_t ins)
{
    std::string packed;
    for (std::uint64_t i = 0; i < ins; ++i) {
        packed += WideNumber(i);
    }
    return HeaderOfAFolder(1, std::string("\x11\x00", 2) + WideNumber(ins) + WideNumber(1), packed, 1);
}

// A header of no file whose two folders, of a copying coder each, unpack to
// that many substreams each, every size given.
std::string HeaderOfSubStreams(std::uint64_t each)
{
    std::string header("\x01\x04\x07\x0B\x02\x00\x01\x00\x01\x00\x0C\x00\x00\x00\x08\x0D", 16);
    header += WideNumber(each) + WideNumber(each) + '\x09' + std::string(2 * (each - 1), '\0');
    return header + std::string(3, '\0');
}

// A plain header of no file of exactly that many bytes, filled by an
// archive property.
std::string HeaderOfSize(std::uint64_t size)
{
    const std::uint64_t around = 3 + 9 + 2;
    return std::string("\x01\x02\x01", 3) + WideNumber(size - around) + std::string(size - around, 'p') +
           std::string("\x00\x00", 2);
}

// A header of the few names LZMA-coded, its packed stream padded with
// zeros to that size, past which the decoding never reads.
std::string PackedStreamOfSize(std::uint64_t size)
{
    SevenZipPacking packed = SevenZipPacked(SevenZipHeaderOfEmpty(kFew), HeaderPacking::Lzma);
    packed.packed.resize(size, '\0');
    packed.coding.packed_size = size;
    return vorpatest::SevenZipOfPacked(packed);
}

// Each count the header gives is held to a bound before anything is made
// of it: at the bound the header is read, one past it it is refused, and
// says why.
TEST_F(Allegro5SevenZipHeaderTest, EachCountAndSizeOfAHeaderIsReadUpToItsBoundAndRefusedPastIt)
{
    const std::uint64_t most = ArchiveBounds::kMostEntries;
    const std::uint64_t most_header = ArchiveBounds::kMostSevenZipHeader;
    const Names none;
    constexpr ArchiveRefusal kDamaged = ArchiveRefusal::SevenZipHeaderNotUnderstood;
    constexpr ArchiveRefusal kTooLarge = ArchiveRefusal::SevenZipHeaderTooLarge;
    const struct {
        std::string shape;
        std::string bytes;
        std::optional<Names> names; // none when refused
        ArchiveRefusal refusal = kDamaged;
    } cases[] = {
        {"as many packed streams as bytes left", SevenZipArchive("", HeaderOfUnsizedPackedStreams(3)), none},
        {"more packed streams than bytes left", SevenZipArchive("", HeaderOfUnsizedPackedStreams(4)), std::nullopt},
        {"a folder of 64 coders", SevenZipArchive("", HeaderOfChainedCoders(64)), none},
        {"a folder of 65 coders", SevenZipArchive("", HeaderOfChainedCoders(65)), std::nullopt},
        {"a coder of 64 streams in", SevenZipArchive("", HeaderOfACoderOfStreams(64)), none},
        {"a coder of 65 streams in", SevenZipArchive("", HeaderOfACoderOfStreams(65)), std::nullopt},
        {"two folders of 12,000 substreams", SevenZipArchive("", HeaderOfSubStreams(most / 2)), none},
        {"two folders of 12,001 substreams", SevenZipArchive("", HeaderOfSubStreams(most / 2 + 1)), std::nullopt,
         ArchiveRefusal::TooManyEntries},
        {"a plain header at the size bound", SevenZipArchive("", HeaderOfSize(most_header)), none},
        {"a plain header a byte past the size bound", SevenZipArchive("", HeaderOfSize(most_header + 1)),
         std::nullopt, kTooLarge},
        {"a packed header stream at twice the size bound", PackedStreamOfSize(2 * most_header), kFew},
        {"a packed header stream a byte past twice the size bound", PackedStreamOfSize(2 * most_header + 1),
         std::nullopt, kTooLarge},
    };
    for (const auto& c : cases) {
        ArchiveRefusal refusal = ArchiveRefusal::Unreadable;
        const std::optional<SevenZipNames> read = ReadSevenZipNames(Written(c.bytes), &refusal);
        EXPECT_EQ(read ? std::optional<Names>(read->names) : std::nullopt, c.names) << c.shape;
        EXPECT_EQ(refusal, c.names ? ArchiveRefusal::Unreadable : c.refusal) << c.shape;
    }
}

// A 1 MiB 7z whose LZMA-coded header decodes to three million names (30 MB)
// within the bound on a mount's memory: reading its names allocates little,
// refused before anything is decoded. In a child, whose most resident
// memory is that of this reading alone.
TEST_F(Allegro5SevenZipHeaderTest, AHeaderDecodingToMillionsOfNamesIsRefusedWithLittleAllocated)
{
    const std::uint64_t names = 3000000;
    const std::string header = HeaderOfTheSameName(names, names);
    const std::string padding(std::size_t{1} << 20, 'p');
    SevenZipPacking packed = SevenZipPacked(header, HeaderPacking::Lzma, padding.size());
    const std::string bytes = SevenZipArchive(padding + packed.packed, vorpatest::SevenZipEncodedHeader(packed.coding));
    ASSERT_LE(header.size(), Allegro5MountBudget::LimitFor(bytes.size()));
    const Allegro5RegularFile file = Written(bytes);
    EXPECT_EXIT(
        {
            const bool reset = ResetResidentMark();
            const std::uint64_t before = Resident("VmRSS");
            const Allegro5ZipDirectory directory(file);
            const std::uint64_t most = Resident("VmHWM");
            const std::uint64_t grown = most - std::min(before, most);
            std::fprintf(stderr, "the reading grew the resident memory by %llu bytes\n",
                         static_cast<unsigned long long>(grown));
            std::_Exit(reset && !directory.MayMount() && directory.Refusal() == ArchiveRefusal::SevenZipHeaderTooLarge &&
                               grown < (std::uint64_t{64} << 20)
                           ? 0
                           : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The process's address space now, in bytes; none when it cannot be told.
std::uint64_t AddressSpace()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::stoull(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// From now on the process's address space may grow by the bytes and no
// more; false when that cannot be set.
bool AddressSpaceGrowsAtMost(std::uint64_t bytes)
{
    const std::uint64_t now = AddressSpace();
    rlimit limit{};
    limit.rlim_cur = now + bytes;
    limit.rlim_max = limit.rlim_cur;
    return now != 0 && setrlimit(RLIMIT_AS, &limit) == 0;
}

// What a coded header claims is no measure of what reading it takes: an
// unpack size far past the bound is refused before anything is allocated
// for it, and the dictionary a coder claims is never reserved, only one as
// large as the decoded header. Each is read in a child whose address space
// may grow by 256 MiB and no more: a larger allocation fails there, where
// elsewhere the system would grant it unseen.
TEST_F(Allegro5SevenZipHeaderTest, NoMemoryAHeaderClaimsIsReserved)
{
    const std::string header = SevenZipHeaderOfEmpty(kFew);
    const struct {
        std::string shape;
        std::string bytes;
        bool read;
    } cases[] = {
        {"an unpack size of 1 TiB", CodedAnew(header, HeaderPacking::Lzma,
                                              [](SevenZipCoding& c) {
                                                  c.unpacked_size = std::uint64_t{1} << 40;
                                                  c.with_crc = false;
                                              }),
         false},
        // The five properties after the flags, id and their count: the
        // literal bits, then the dictionary's size.
        {"an LZMA dictionary of 4 GiB",
         CodedAnew(header, HeaderPacking::Lzma, [](SevenZipCoding& c) { c.coder.replace(6, 4, "\xFF\xFF\xFF\xFF"); }),
         true},
        {"an LZMA2 dictionary of 4 GiB",
         CodedAnew(header, HeaderPacking::Lzma2, [](SevenZipCoding& c) { c.coder.back() = 40; }), true},
    };
    for (const auto& c : cases) {
        const Allegro5RegularFile file = Written(c.bytes);
        EXPECT_EXIT(
            {
                if (!AddressSpaceGrowsAtMost(std::uint64_t{256} << 20)) {
                    std::_Exit(2);
                }
                const std::optional<SevenZipNames> read = ReadSevenZipNames(file);
                std::_Exit(read.has_value() == c.read && (!read || read->names == kFew) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.shape;
    }
}

std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// PhysicsFS makes a folder of a 7z name at every "/", an empty component
// too, and at no "\": the names' folder paths are held to a zip's bound. A
// name with an empty component between two others is refused as a zip's is,
// whichever separators make it.
TEST_F(Allegro5SevenZipHeaderTest, A7zIsMountedOnlyWhereItsNamesAreWithinAZipsBound)
{
    const struct {
        std::string shape;
        Names names;
        bool mounted;
        std::optional<ArchiveRefusal> refusal{};
    } cases[] = {
        {"a few names", kFew, true},
        {"a chain of 200 levels", {Repeated("a/", 200) + "f"}, true},
        {"a chain of 300 levels", {Repeated("a/", 300) + "f"}, true},
        {"a chain of 3,000 levels", {Repeated("a/", 3000) + "f"}, false},
        {"3,000 empty levels", {"a" + Repeated("/", 3000) + "f"}, false, ArchiveRefusal::EmptyComponent},
        {"3,000 empty levels in front", {Repeated("/", 3000) + "f"}, false, ArchiveRefusal::PathsTooLong},
        {"a chain of 3,000 levels of backslashes", {Repeated("a\\", 3000) + "f"}, true},
        {"3,000 backslashes", {"a" + Repeated("\\", 3000) + "f"}, false, ArchiveRefusal::EmptyComponent},
        {"the same name twice", {"a/b", "a/b"}, false, ArchiveRefusal::NameTwice},
        {"an empty component", {"ok.txt", "a//b"}, false, ArchiveRefusal::EmptyComponent},
        {"an empty component between both separators", {"a/\\b"}, false, ArchiveRefusal::EmptyComponent},
        {"an empty component between backslashes", {"a\\\\b"}, false, ArchiveRefusal::EmptyComponent},
        {"separators at either end", {"/a/b/", "//c//"}, true},
    };
    for (const auto& c : cases) {
        for (const HeaderPacking packing : {HeaderPacking::Plain, HeaderPacking::Lzma}) {
            const Allegro5ZipDirectory directory(Written(SevenZipOfEmpty(c.names, packing)));
            const std::string as = c.shape + (packing == HeaderPacking::Lzma ? ", compressed" : "");
            EXPECT_EQ(directory.MayMount(), c.mounted) << as;
            if (c.refusal) {
                EXPECT_EQ(directory.Refusal(), *c.refusal) << as;
            }
        }
    }
}

// PhysicsFS takes a file for a 7z only when the signature starts it.
TEST_F(Allegro5SevenZipHeaderTest, OnlyAFileStartingWithTheSignatureIsA7z)
{
    const std::string deep = SevenZipOfEmpty({Repeated("a/", 3000) + "f"});
    EXPECT_TRUE(SignedAsSevenZip(Written(deep)));
    EXPECT_FALSE(SignedAsSevenZip(Written(" " + deep)));
    EXPECT_FALSE(SignedAsSevenZip(Written("7z")));
    EXPECT_TRUE(Allegro5ZipDirectory(Written(" " + deep)).MayMount());
}

// Units of a name: its ASCII letters, then the units given.
std::u16string Units(const std::string& ascii, std::u16string units = u"")
{
    return std::u16string(ascii.begin(), ascii.end()) + units;
}

// PhysicsFS 3.0.2 turns a 7z's UTF-16 names into UTF-8 in a way of its own:
// a pair makes the point of its twenty bits without the 0x10000 that UTF-16
// adds, a surrogate without its other half, and a surrogate, U+FFFE or
// U+FFFF made by a pair, become "?", and a pair that makes U+0000 ends the
// name. The names are read as it keeps them, held against PhysicsFS itself
// (it knows the entry by that path) and against the file system's listing of
// the archive.
TEST_F(Allegro5SevenZipHeaderTest, TheNamesAreThoseOfPhysFS)
{
    a5test::StartedAllegro();
    Allegro5FileSystem* const files = GetAllegro5FileSystem();
    ASSERT_NE(files, nullptr);
    const struct {
        std::string shape;
        std::u16string units;
        std::string name;
    } cases[] = {
        {"letters of two and three bytes", Units("c", u"\u00E9\u0800\uFFFD"), "c\xC3\xA9\xE0\xA0\x80\xEF\xBF\xBD"},
        {"a byte order mark", Units("bom", u"\uFEFF"), "bom\xEF\xBB\xBF"},
        {"a lone high surrogate", Units("high", {0xD800, 'x'}), "high?x"},
        {"a lone low surrogate", Units("low", {0xDC00, 'x'}), "low?x"},
        {"a high surrogate ending the name", Units("end", {0xDBFF}), "end?"},
        {"two high surrogates", Units("two", {0xD800, 0xD801, 'x'}), "two??x"},
        {"a low surrogate before a high one", Units("swapped", {0xDC00, 0xD800, 'x'}), "swapped??x"},
        {"a high surrogate before a pair", Units("before", {0xD800, 0xD801, 0xDC00}), "before?\xD0\x80"},
        {"U+FFFE", Units("fffe", {0xFFFE}), "fffe?"},
        {"U+FFFF", Units("ffff", {0xFFFF}), "ffff?"},
        {"a pair", Units("pair", {0xD83D, 0xDE00}), "pair\xEF\x98\x80"},
        {"the highest pair", Units("highest", {0xDBFF, 0xDFFF}), "highest\xF3\xBF\xBF\xBF"},
        {"a pair of an ASCII letter", Units("ascii", {0xD800, 0xDC41}), "asciiA"},
        {"a pair of a surrogate", Units("surrogate", {0xD836, 0xDC00}), "surrogate?"},
        {"a pair of U+FFFF", Units("pairffff", {0xD83F, 0xDFFF}), "pairffff?"},
        {"a pair of a separator", Units("sep", {0xD800, 0xDC2F, 'x'}), "sep/x"},
        {"a pair of U+0000", Units("nul", {0xD800, 0xDC00, 'x'}), "nul"},
    };
    std::vector<std::u16string> all;
    for (const auto& c : cases) {
        all.push_back(c.units);
        const std::string archive = scratch.Path("physfs.7z");
        std::ofstream(archive, std::ios::binary) << vorpatest::SevenZipOfEmptyUtf16({c.units});
        const std::optional<SevenZipNames> read = ReadSevenZipNames(Allegro5RegularFile(archive));
        ASSERT_TRUE(read) << c.shape;
        EXPECT_EQ(read->names, Names{c.name}) << c.shape;
        ASSERT_NE(PHYSFS_mount(archive.c_str(), nullptr, 0), 0) << c.shape;
        EXPECT_NE(PHYSFS_exists(c.name.c_str()), 0) << c.shape;
        PHYSFS_unmount(archive.c_str());
    }
    const std::string folder = scratch.Path("listed");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/all.7z", std::ios::binary) << vorpatest::SevenZipOfEmptyUtf16(all);
    const std::shared_ptr<Folder> tree = files->ReadFolder(FilePath(folder), true);
    ASSERT_TRUE(tree);
    const ArchiveFile& listed = *tree->Archives().at(folder + "/all.7z");
    for (const auto& c : cases) {
        const bool below = c.name.find('/') != std::string::npos;
        const std::string path = folder + "/all.7z/" + c.name;
        EXPECT_EQ(below ? listed.SubFolders().at(folder + "/all.7z/sep")->Files().count(path)
                        : listed.Files().count(path),
                  1u)
            << c.shape;
    }
}

// Names PhysicsFS keeps as one are one name held twice.
TEST_F(Allegro5SevenZipHeaderTest, NamesPhysFSKeepsAsOneAreRefusedAsANameHeldTwice)
{
    const Allegro5ZipDirectory directory(
        Written(vorpatest::SevenZipOfEmptyUtf16({Units("a", {0xDC00}), Units("a", {0xDC01}), Units("a", {0xFFFF})})));
    EXPECT_FALSE(directory.MayMount());
    EXPECT_EQ(directory.Refusal(), ArchiveRefusal::NameTwice);
}

// The units of a path PhysicsFS keeps with one "?" for a surrogate: the
// surrogate of those that make it chosen so that its three bytes would put
// the path in the chain wanted, had PhysicsFS kept them.
std::u16string WithSurrogateSpreadInto(const std::string& path, std::uint32_t chain)
{
    const std::size_t at = path.find('?');
    for (char16_t unit = 0xDC00; unit < 0xE000; ++unit) {
        const std::string kept = path.substr(0, at) + "\xED" + static_cast<char>(0x80 | ((unit >> 6) & 0x3F)) +
                                 static_cast<char>(0x80 | (unit & 0x3F)) + path.substr(at + 1);
        if (vorpatest::PhysFSChainOfPath(kept) == chain) {
            return Units(path.substr(0, at)) + unit + Units(path.substr(at + 1));
        }
    }
    return Units(path);
}

// 24,000 names, and 12,000 folders of one file each, whose paths as
// PhysicsFS keeps them fall in one of its chains, each with a lone
// surrogate chosen to spread the paths its three bytes would make.
std::vector<std::u16string> SurrogatesCrowdingOneChain(bool folders)
{
    std::vector<std::u16string> names;
    const int count = static_cast<int>(ArchiveBounds::kMostEntries) / (folders ? 2 : 1);
    for (int i = 0; i < count; ++i) {
        const auto chain = static_cast<std::uint32_t>(i) % 64;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%06d?", i);
        const std::string kept = vorpatest::IntoChain(std::string(162, 'p') + digits, 0);
        const std::u16string spread = WithSurrogateSpreadInto(kept, chain);
        names.push_back(folders ? spread + Units(vorpatest::FileInFoldersChain(kept).substr(kept.size())) : spread);
    }
    return names;
}

TEST_F(Allegro5SevenZipHeaderTest, SurrogatesSpreadingNamesThatPhysFSKeepsInOneChainAreRefused)
{
    for (const bool folders : {false, true}) {
        const Allegro5ZipDirectory directory(
            Written(vorpatest::SevenZipOfEmptyUtf16(SurrogatesCrowdingOneChain(folders), HeaderPacking::Lzma)));
        EXPECT_FALSE(directory.MayMount()) << (folders ? "folders" : "names");
        EXPECT_EQ(directory.Refusal(), ArchiveRefusal::CrowdedChains) << (folders ? "folders" : "names");
    }
}

} // namespace
