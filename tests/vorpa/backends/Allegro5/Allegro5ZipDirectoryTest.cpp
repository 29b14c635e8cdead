// What the file system learns of a zip before it lets PhysicsFS near it:
// which names may be asked about, held against what PhysicsFS itself lists
// of the same bytes, and what the reading keeps of a file built to make it
// keep much.

#include "Allegro5TestSupport.hpp"
#include "VorpaTest.hpp"
#include "ZipWriting.hpp"

#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ZipDirectory.hpp"

#include <physfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vorpatest::kSymbolicLink;
using vorpatest::Patched;
using vorpatest::ZipEntry;
using vorpatest::ZipOf;

class Allegro5ZipDirectoryTest : public testing::Test {
protected:
    // PhysicsFS runs while the system's file system lives.
    void SetUp() override
    {
        a5test::StartedAllegro();
        ASSERT_NE(GetAllegro5FileSystem(), nullptr);
    }

    std::string Written(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(scratch.Path(name), std::ios::binary) << bytes;
        return scratch.Path(name);
    }

    vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("a5zip")};
};

PHYSFS_EnumerateCallbackResult Listed(void* names, const char* /*folder*/, const char* name)
{
    static_cast<std::vector<std::string>*>(names)->push_back(name);
    return PHYSFS_ENUM_OK;
}

// What PhysicsFS lists at the archive's root, sorted; listing follows no link.
std::vector<std::string> PhysFSRoot(const std::string& archive)
{
    std::vector<std::string> names;
    if (PHYSFS_mount(archive.c_str(), nullptr, 0) == 0) {
        return {"(not mounted)"};
    }
    const int permitted = PHYSFS_symbolicLinksPermitted();
    PHYSFS_permitSymbolicLinks(1);
    PHYSFS_enumerate("/", Listed, &names);
    PHYSFS_permitSymbolicLinks(permitted);
    PHYSFS_unmount(archive.c_str());
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<ZipEntry> kEntries{{"ok.txt", "ok"}, {"link", "ok.txt", kSymbolicLink}, {"d/x.txt", "x"}};

// The same entries, found by PhysicsFS (and by the reading) however the
// archive ends; where PhysicsFS's choice of directory cannot be told, or the
// directory is not whole, nothing may be asked.
TEST_F(Allegro5ZipDirectoryTest, TheNamesAreThoseOfTheDirectoryPhysFSReads)
{
    const std::string plain = ZipOf(kEntries);
    // A comment that is itself an end record reaching the end of the file:
    // two end records PhysicsFS could take.
    const std::string second_end = vorpatest::EndRecord(0, 0, 0, 0);
    std::string two_ends = plain.substr(0, plain.size() - 2);
    vorpatest::Put(two_ends, second_end.size(), 2);
    two_ends += second_end;
    const std::string too_many = Patched(Patched(plain, plain.size() - 14, 4, 2), plain.size() - 12, 4, 2);
    const std::vector<std::string> all{"/", "ok.txt", "/d", "d/x.txt", "//d//x.txt"};
    const std::vector<std::string> none{"link", "/link", "nothing", "d/y.txt", "o"};
    const std::vector<std::string> listed{"d", "link", "ok.txt"};
    const struct {
        std::string name;
        std::string bytes;
        std::vector<std::string> askable;
        std::vector<std::string> not_askable;
        std::vector<std::string> physfs_lists;
    } cases[] = {
        {"plain", plain, all, none, listed},
        {"in front", ZipOf(kEntries, {std::string(100, 'P'), false}), all, none, listed},
        {"zip64", ZipOf(kEntries, {"", true}), all, none, listed},
        {"zip64 in front", ZipOf(kEntries, {std::string(100, 'P'), true}), all, none, listed},
        {"NUL", ZipOf({{"ok.txt", "ok"}, {std::string("l\0", 2), "/.x", kSymbolicLink}}), {"ok.txt"}, {"l", "/l"},
         {"l", "ok.txt"}},
        {"two ends", two_ends, {}, {"ok.txt", "link", "d", "/"}, {}},
        {"too many entries", too_many, {}, {"ok.txt", "link", "d"}, {"(not mounted)"}},
        {"no zip", "7z\xBC\xAF\x27\x1C but no more", {"ok.txt", "link", "anything"}, {}, {"(not mounted)"}},
    };
    for (const auto& c : cases) {
        const std::string file = Written("archive.zip", c.bytes);
        const Allegro5ZipDirectory directory(file);
        for (const std::string& name : c.askable) {
            EXPECT_TRUE(directory.MayAsk(name)) << c.name << ": " << name;
        }
        for (const std::string& name : c.not_askable) {
            EXPECT_FALSE(directory.MayAsk(name)) << c.name << ": " << name;
        }
        EXPECT_FALSE(directory.EndsPhysFS()) << c.name;
        EXPECT_EQ(PhysFSRoot(file), c.physfs_lists) << c.name;
    }
}

// Central directory records in the data in front of an empty zip, one
// starting every 11 bytes, each a link with a name of almost 64 KiB: PhysicsFS
// reads none of them, and the file system once kept them all (1.4 GB for
// 300 KB of them).
std::string LinkRecordsInFrontOfAnEmptyZip(std::size_t size)
{
    // The signature, then bytes that every 11th record reads as the low byte
    // of its name's length (0xFF its high byte, as each record's mode is read
    // from the same bytes: 0xA1FF, a link).
    const std::string period("PK\x01\x02\x14\x03\x10\xFF\xA1\x00\x00", 11);
    std::string bytes;
    while (bytes.size() + period.size() + 22 <= size) {
        bytes += period;
    }
    return bytes + vorpatest::EndRecord(0, 0, 0, 0);
}

TEST_F(Allegro5ZipDirectoryTest, TheReadingKeepsNoMoreThanTheDirectoryHolds)
{
    const std::string crafted = Written("crafted.zip", LinkRecordsInFrontOfAnEmptyZip(std::size_t{1} << 20));
    const Allegro5ZipDirectory empty(crafted);
    EXPECT_EQ(empty.NamesKept(), 0u);
    EXPECT_EQ(empty.BytesKept(), 0u);
    EXPECT_EQ(PhysFSRoot(crafted), std::vector<std::string>{});

    std::vector<ZipEntry> entries;
    for (int i = 0; i < 2000; ++i) {
        entries.push_back({std::to_string(i) + std::string(500, 'n'), "", i % 2 == 0 ? kSymbolicLink : 0});
    }
    const std::string many = ZipOf(entries);
    const Allegro5ZipDirectory full(Written("many.zip", many));
    EXPECT_EQ(full.NamesKept(), entries.size());
    EXPECT_LE(full.BytesKept(), many.size() / 2);
    EXPECT_TRUE(full.MayAsk("1" + std::string(500, 'n')));
    EXPECT_FALSE(full.MayAsk("0" + std::string(500, 'n')));
}

// The crafted file read as a tree: mounted, empty, and read at once.
TEST_F(Allegro5ZipDirectoryTest, AnArchiveWithRecordsInFrontIsReadAsPhysFSReadsIt)
{
    Written("crafted.zip", LinkRecordsInFrontOfAnEmptyZip(std::size_t{1} << 20));
    const std::shared_ptr<Folder> tree = GetAllegro5FileSystem()->ReadFolder(FilePath(scratch.Path()), true);
    ASSERT_TRUE(tree);
    const ArchiveFile& archive = *tree->Archives().at(scratch.Path("crafted.zip"));
    EXPECT_TRUE(archive.Files().empty());
    EXPECT_TRUE(archive.SubFolders().empty());
}

// PhysicsFS 3.0.2 fails an assertion, which ends the process, on mounting a
// zip64 end whose record it finds (or would have to search for) below the
// locator's offset, or whose locator starts the file (both as the folder fuzz
// target found).
TEST_F(Allegro5ZipDirectoryTest, AZip64LocatorPhysFSCannotTakeIsNotToBeMounted)
{
    const std::string zip64 = ZipOf(kEntries, {"", true});
    const std::size_t record = zip64.size() - 22 - 20 - 56;
    for (const std::size_t recorded : {record - 100, record, record + 1, zip64.size() - 23}) {
        const std::string bytes = Patched(zip64, zip64.size() - 22 - 12, recorded, 8);
        EXPECT_EQ(Allegro5ZipDirectory(Written("z.zip", bytes)).EndsPhysFS(), recorded > record) << recorded;
    }
    // No record at the offset, none right before the locator: PhysicsFS
    // would search.
    const std::string moved = zip64.substr(0, record + 56) + "data" + zip64.substr(record + 56);
    EXPECT_TRUE(Allegro5ZipDirectory(Written("moved.zip", Patched(moved, record, 0, 4))).EndsPhysFS());
    EXPECT_TRUE(Allegro5ZipDirectory(Written("start.zip", zip64.substr(zip64.size() - 42))).EndsPhysFS());
    const std::string plain_end = std::string(20, 'x') + vorpatest::EndRecord(0, 0, 0, 0);
    EXPECT_FALSE(Allegro5ZipDirectory(Written("plain.zip", plain_end)).EndsPhysFS());
}

} // namespace
