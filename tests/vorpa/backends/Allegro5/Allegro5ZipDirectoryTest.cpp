// What the file system learns of a zip before it lets PhysicsFS near it:
// which names may be asked about, held against what PhysicsFS itself lists
// of the same bytes, and what the reading keeps of a file built to make it
// keep much.

#include "Allegro5TestSupport.hpp"
#include "VorpaTest.hpp"
#include "ChosenNames.hpp"
#include "SevenZipWriting.hpp"
#include "ZipWriting.hpp"
#include "ZipsInDoubt.hpp"

#include "Vorpa/backends/Allegro5/Allegro5ArchiveBounds.hpp"
#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ZipDirectory.hpp"

#include <physfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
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

// A directory record with the extra field and the comment given.
ZipEntry Carrying(ZipEntry entry, std::string extra, std::string comment)
{
    entry.extra = std::move(extra);
    entry.comment = std::move(comment);
    return entry;
}

// The same entries, found by PhysicsFS and by the reading, in the archives
// whose directory the reading knows for certain.
TEST_F(Allegro5ZipDirectoryTest, TheNamesAreThoseOfTheDirectoryPhysFSReads)
{
    const std::vector<std::string> all{"/", "ok.txt", "/d", "d/x.txt", "//d//x.txt"};
    const std::vector<std::string> none{"link", "/link", "nothing", "d/y.txt", "o", "link/x"};
    const std::vector<std::string> listed{"d", "link", "ok.txt"};
    const std::string inner = ZipOf({{"in.txt", "in"}});
    const struct {
        std::string name;
        std::string bytes;
        std::vector<std::string> askable;
        std::vector<std::string> not_askable;
        std::vector<std::string> physfs_lists;
    } cases[] = {
        {"plain", ZipOf(kEntries), all, none, listed},
        {"in front", ZipOf(kEntries, {std::string(100, 'P'), false}), all, none, listed},
        {"NUL-named link", ZipOf({{"ok.txt", "ok"}, {std::string("l\0", 2), "/.x", kSymbolicLink}}), {"ok.txt"},
         {"l", "/l"}, {"l", "ok.txt"}},
        {"NUL in a plain name", ZipOf({{std::string("p\0more", 6), "p"}, {"l", "/.x", kSymbolicLink}}), {"p", "/p"},
         {"l"}, {"l", "p"}},
        {"entry comments",
         ZipOf({Carrying({"ok.txt", "ok"}, "", "a comment"), Carrying({"l", "/.x", kSymbolicLink}, "", "PK\x05\x06"),
                Carrying({"d/x.txt", "x"}, "", std::string(300, 'c'))}),
         {"ok.txt", "d", "d/x.txt"}, {"l"}, {"d", "l", "ok.txt"}},
        {"extra blocks", ZipOf({Carrying({"ok.txt", "ok"}, vorpatest::ExtraBlock(0x5455, 5, "\x03" "abcd"), ""),
                                {"l", "/.x", kSymbolicLink}}),
         {"ok.txt"}, {"l"}, {"l", "ok.txt"}},
        // Its end record lies in the data, before the outer one.
        // The Unix types of a folder and of a file, as zip -r writes them.
        {"typed folders",
         ZipOf({{"d/", "", 040755},
                {"d/x.txt", "x", 0100644},
                {"ok.txt", "ok", 0100644},
                {"link", "ok.txt", kSymbolicLink}}),
         all, none, listed},
        {"a zip stored last", ZipOf({{"ok.txt", "ok"}, {"inner.zip", inner}}), {"ok.txt", "inner.zip"},
         {"in.txt"}, {"inner.zip", "ok.txt"}},
        {"a file below a link", ZipOf({{"d", "/.x", kSymbolicLink}, {"d/x", "x"}}), {}, {"d", "d/x"},
         {"(not mounted)"}},
        // Its letters are a plain entry's; what they may stand for is the
        // link. PhysicsFS lists "." as a folder of its own.
        {"a dotted name beside a link", ZipOf({{"./l", "p"}, {"l", "/.x", kSymbolicLink}}), {},
         {".", "./l", "/./l", "l"}, {".", "l"}},
        {"no zip", vorpatest::SevenZipOfEmpty({"ok.txt"}), {"ok.txt", "link", "anything"}, {}, {"ok.txt"}},
    };
    for (const auto& c : cases) {
        const std::string file = Written("archive.zip", c.bytes);
        const Allegro5ZipDirectory directory(file);
        EXPECT_TRUE(directory.MayMount()) << c.name;
        for (const std::string& name : c.askable) {
            EXPECT_TRUE(directory.MayAsk(name)) << c.name << ": " << name;
        }
        for (const std::string& name : c.not_askable) {
            EXPECT_FALSE(directory.MayAsk(name)) << c.name << ": " << name;
        }
        EXPECT_EQ(PhysFSRoot(file), c.physfs_lists) << c.name;
    }
}

using Kind = vorpatest::ZipPart::Kind;
using vorpatest::ZipPart;

// The entries, one record each, and an end record told what to say.
std::string Ended(const std::vector<ZipEntry>& entries, const ZipPart& end, const std::string& after = "")
{
    vorpatest::ZipShape shape = vorpatest::ShapeOf(entries);
    shape.parts.back() = end;
    shape.parts.push_back(ZipPart::Raw(after));
    return vorpatest::ZipBytes(shape);
}

// Archives PhysicsFS could read otherwise than the reading, or that it
// cannot take at all, each holding a link `l` whose target sends PhysicsFS
// round for ever: not to be mounted, nothing to be asked.
TEST_F(Allegro5ZipDirectoryTest, AnArchiveWhoseDirectoryIsInDoubtIsNotToBeMounted)
{
    const ZipEntry link{"l", "/.x", kSymbolicLink};
    const ZipEntry plain{"l", "p"};
    const std::vector<ZipEntry> entries{{"ok.txt", "ok"}, link};
    const std::string zip64 = ZipOf(entries, {"", true});
    const std::size_t record = zip64.size() - 22 - 20 - 56;
    const std::string moved = zip64.substr(0, record + 56) + "data" + zip64.substr(record + 56);
    ZipEntry sized_as_zip64{"s", "s"};
    sized_as_zip64.zip64_sizes = true;
    const std::string plain_zip = ZipOf(entries);
    // Where the directory starts: after the local entries.
    const std::size_t local_entries = (30 + 6 + 2) + (30 + 1 + 3);
    // A comment that is itself an end record reaching the end of the file:
    // two end records PhysicsFS could take.
    const std::string second_end = vorpatest::EndRecord(0, 0, 0, 0);
    const ZipPart end = ZipPart::Of(Kind::End);
    ZipPart without_comment = end;
    without_comment.comment_length = 0;
    const struct {
        std::string name;
        std::string bytes;
    } cases[] = {
        {"cut end after a zip64 end", a5test::CutEndAfterZip64()},
        {"cut end in a comment", a5test::CutEndInComment()},
        {"zip64 block past its field", a5test::Zip64BlockPastItsField()},
        {"zip64", zip64},
        {"zip64 in front", ZipOf(entries, {std::string(100, 'P'), true})},
        {"zip64 record below the locator's offset", a5test::LocatorPastItsRecord(entries)},
        {"zip64 record searched for", Patched(moved, record, 0, 4)},
        {"locator first, past the end", zip64.substr(zip64.size() - 42)},
        {"locator first, at a zip64 end", a5test::LocatorFirstAtZip64End()},
        {"a locator alone", a5test::Zip64PartAloneBeforeTheEnd(Kind::Locator)},
        {"a zip64 end record alone", a5test::Zip64PartAloneBeforeTheEnd(Kind::Zip64End)},
        {"cut end", a5test::CutEnd(entries)},
        {"two ends", Ended(entries, end, second_end)},
        {"end out of reach", Ended(entries, without_comment, std::string(70000, 'x'))},
        {"more entries than records", Ended(entries, ZipPart::Told(Kind::End, 3, {}, {}))},
        {"records short of the directory", Ended(entries, ZipPart::Told(Kind::End, 1, {}, {}))},
        {"directory larger than the file", Ended(entries, ZipPart::Told(Kind::End, {}, 1000, {}))},
        {"directory offset past the end record", Ended(entries, ZipPart::Told(Kind::End, {}, {}, 0xFFFFFF00u))},
        {"directory running past the end record", Ended(entries, ZipPart::Told(Kind::End, {}, {}, local_entries + 1))},
        {"two disks", Patched(plain_zip, plain_zip.size() - 16, 1, 2)},
        {"counts that differ", Patched(plain_zip, plain_zip.size() - 14, 5, 2)},
        {"sizes that say zip64", ZipOf({sized_as_zip64, link})},
        {"a zip64 block", ZipOf({Carrying({"o", "o"}, vorpatest::ExtraBlock(1, 8, std::string(8, '\0')), ""), link})},
        {"a block past its field", ZipOf({Carrying({"o", "o"}, vorpatest::ExtraBlock(9, 16, "abcd"), ""), link})},
        {"a block a byte past its field", ZipOf({Carrying({"o", "o"}, vorpatest::ExtraBlock(9, 5, "abcd"), ""), link})},
        {"a block 4 bytes past its field",
         ZipOf({Carrying({"o", "o"}, vorpatest::ExtraBlock(9, 8, "abcd"), ""), link})},
        {"a field past its blocks", ZipOf({Carrying({"o", "o"}, vorpatest::ExtraBlock(9, 1, "a") + "xy", ""), link})},
        {"link, then plain", ZipOf({link, plain})},
        {"plain, then link", ZipOf({plain, link})},
        {"a link named with a dot", ZipOf({{"ok.txt", "ok"}, {"./l", "/.x", kSymbolicLink}})},
        {"a name that is nothing", ZipOf({{"ok.txt", "ok"}, {std::string("\0l", 2), "/.x", kSymbolicLink}})},
        // PhysicsFS makes a folder of each empty component between others.
        {"an empty component", ZipOf({{"ok.txt", "ok"}, {"a//l", "l"}})},
        {"an empty component between both separators", ZipOf({{"ok.txt", "ok"}, {"a/\\l", "l"}})},
        {"an empty component between backslashes", ZipOf({{"ok.txt", "ok"}, {"a\\\\l", "l"}})},
        {"a run of backslashes", ZipOf({{"ok.txt", "ok"}, {"a\\\\\\\\l", "l"}})},
        {"a run of backslashes in a folder's name", ZipOf({{"ok.txt", "ok"}, {"\\a\\\\\\b\\", ""}})},
    };
    for (const auto& c : cases) {
        const Allegro5ZipDirectory directory(Written("doubt.zip", c.bytes));
        EXPECT_FALSE(directory.MayMount()) << c.name;
        for (const char* name : {"/", "l", "ok.txt"}) {
            EXPECT_FALSE(directory.MayAsk(name)) << c.name << ": " << name;
        }
    }
}

// A zip as Python's zipfile writes it when an entry is opened for writing
// with force_zip64: "a.txt" (hello), zip64 told in its local header alone
// (version 4.5, sizes 0xFFFFFFFF, a zip64 block), then "b.txt" (plain).
const char kPythonForcedZip64[] =
    "\x50\x4B\x03\x04\x2D\x00\x00\x00\x00\x00\x00\x00\x21\x00\x86\xA6\x10\x36\xFF\xFF\xFF\xFF\xFF\xFF"
    "\xFF\xFF\x05\x00\x14\x00\x61\x2E\x74\x78\x74\x01\x00\x10\x00\x05\x00\x00\x00\x00\x00\x00\x00\x05"
    "\x00\x00\x00\x00\x00\x00\x00\x68\x65\x6C\x6C\x6F\x50\x4B\x03\x04\x14\x00\x00\x00\x00\x00\x93\x0C"
    "\x90\x5D\xCF\x62\x20\x19\x05\x00\x00\x00\x05\x00\x00\x00\x05\x00\x00\x00\x62\x2E\x74\x78\x74\x70"
    "\x6C\x61\x69\x6E\x50\x4B\x01\x02\x2D\x03\x2D\x00\x00\x00\x00\x00\x00\x00\x21\x00\x86\xA6\x10\x36"
    "\x05\x00\x00\x00\x05\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00"
    "\x00\x00\x61\x2E\x74\x78\x74\x50\x4B\x01\x02\x14\x03\x14\x00\x00\x00\x00\x00\x93\x0C\x90\x5D\xCF"
    "\x62\x20\x19\x05\x00\x00\x00\x05\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80"
    "\x01\x3C\x00\x00\x00\x62\x2E\x74\x78\x74\x50\x4B\x05\x06\x00\x00\x00\x00\x02\x00\x02\x00\x66\x00"
    "\x00\x00\x64\x00\x00\x00\x00\x00";

// An entry that tells zip64 in its local header alone, as the tool says.
ZipEntry ToldZip64Locally(bool sizes, std::string local_extra)
{
    ZipEntry entry{"z.txt", "zip64"};
    entry.local_zip64_sizes = sizes;
    entry.local_extra = std::move(local_extra);
    return entry;
}

// A zip64 block as a local header carries it: both sizes, eight bytes each.
const std::string kLocalZip64Block = vorpatest::ExtraBlock(1, 16, std::string(16, '\0'));

// A zip that tells zip64 in an entry's local header alone, where the
// directory says nothing of it, is a zip64 archive all the same; other
// blocks there are no reason to refuse one.
TEST_F(Allegro5ZipDirectoryTest, AZip64ToldInALocalHeaderAloneIsRefusedAsOne)
{
    const ZipEntry plain{"ok.txt", "ok"};
    const std::string time_block = vorpatest::ExtraBlock(0x5455, 5, "\x03" "abcd");
    const struct {
        std::string shape;
        std::string bytes;
        bool mounted;
    } cases[] = {
        {"Python's force_zip64", std::string(kPythonForcedZip64, sizeof(kPythonForcedZip64) - 1), false},
        {"sizes and a zip64 block", ZipOf({plain, ToldZip64Locally(true, kLocalZip64Block)}), false},
        {"sizes alone", ZipOf({plain, ToldZip64Locally(true, "")}), false},
        {"the compressed size alone", Patched(ZipOf({ToldZip64Locally(false, ""), plain}), 18, 0xFFFFFFFFu, 4), false},
        {"the size alone", Patched(ZipOf({ToldZip64Locally(false, ""), plain}), 22, 0xFFFFFFFFu, 4), false},
        {"a zip64 block alone", ZipOf({ToldZip64Locally(false, kLocalZip64Block), plain}), false},
        {"a zip64 block after another", ZipOf({plain, ToldZip64Locally(false, time_block + kLocalZip64Block)}),
         false},
        {"a zip64 block, data in front", ZipOf({plain, ToldZip64Locally(false, kLocalZip64Block)},
                                               {std::string(100, 'P'), false}),
         false},
        {"another block alone", ZipOf({plain, ToldZip64Locally(false, time_block)}), true},
    };
    for (const auto& c : cases) {
        const Allegro5ZipDirectory directory(Written("local.zip", c.bytes));
        EXPECT_EQ(directory.MayMount(), c.mounted) << c.shape;
        if (!c.mounted) {
            EXPECT_EQ(directory.Refusal(), ArchiveRefusal::Zip64) << c.shape;
        }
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

// The file system goes down an archive a component at a time: each step
// answers as the whole name does.
TEST_F(Allegro5ZipDirectoryTest, AStepBelowAnswersAsTheWholeName)
{
    const Allegro5ZipDirectory directory(
        Written("steps.zip", ZipOf({{"ok.txt", "ok"}, {"d/e/x.txt", "x"}, {"d/l", "/.x", kSymbolicLink},
                                    {"d/l/below", "b"}})));
    const struct {
        std::vector<std::string> steps;
        bool askable;
    } cases[] = {
        {{"d", "e", "x.txt"}, true}, {{"d", "e"}, true},      {{"d\\e", "x.txt"}, true},
        {{"ok.txt"}, true},          {{"d", "l"}, false},     {{"d", "l", "below"}, false},
        {{"d", "..", "ok.txt"}, false}, {{"d", ".", "e"}, false}, {{"e"}, false},
    };
    for (const auto& c : cases) {
        std::optional<Allegro5ZipDirectory::Place> place = directory.Root();
        std::string whole;
        for (const std::string& step : c.steps) {
            place = place ? directory.Below(*place, step) : std::nullopt;
            whole += "/" + step;
        }
        EXPECT_EQ(place.has_value(), c.askable) << whole;
        EXPECT_EQ(directory.MayAsk(whole), c.askable) << whole;
    }
}

// What PhysicsFS would keep of a name grows as the square of its depth: the
// reading stops at the first name past the bound and keeps nothing.
TEST_F(Allegro5ZipDirectoryTest, AZipOfNamesPastTheBoundIsNotToBeMountedAndNothingIsKept)
{
    const auto levels = [](int depth) {
        std::string name;
        for (int level = 0; level < depth; ++level) {
            name += "a/";
        }
        return name + "f";
    };
    const Allegro5ZipDirectory within(Written("within.zip", ZipOf({{levels(200), ""}})));
    EXPECT_TRUE(within.MayMount());
    EXPECT_TRUE(within.MayAsk(levels(200)));
    const Allegro5ZipDirectory longest(Written("longest.zip", ZipOf({{levels(32766), ""}})));
    EXPECT_FALSE(longest.MayMount());
    EXPECT_EQ(longest.Refusal(), ArchiveRefusal::PathsTooLong);
    EXPECT_EQ(longest.NamesKept(), 0u);
    EXPECT_EQ(longest.BytesKept(), 0u);
    EXPECT_FALSE(longest.MayAsk("a"));
}

// Names as a listing gives them, the separator between components given.
std::vector<std::string> Files(int count, const std::string& folder = "", const std::string& separator = "/")
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back((folder.empty() ? "" : folder + separator) + "f" + std::to_string(100000 + i));
    }
    return names;
}

// Files spread over folders of their own, in the order a tool lists them:
// each folder, then its files.
std::vector<std::string> FilesInFolders(int files, int folders, const std::string& separator = "/",
                                        bool folder_entries = false)
{
    std::vector<std::string> names;
    for (int folder = 0; folder < folders; ++folder) {
        const std::string name = "d" + std::to_string(1000 + folder);
        if (folder_entries) {
            names.push_back(name + separator);
        }
        const int here = files / folders + (folder < files % folders ? 1 : 0);
        const std::vector<std::string> in_folder = Files(here, name, separator);
        names.insert(names.end(), in_folder.begin(), in_folder.end());
    }
    return names;
}

// One name below levels of one-letter folders: the folders' paths take
// 1, 3, 5 ... bytes, and the name's the next odd number, (depth + 1)²
// bytes in all.
std::vector<std::string> Chain(int depth, const std::string& separator = "/")
{
    std::string name;
    for (int level = 0; level < depth; ++level) {
        name += "a" + separator;
    }
    return {name + "f"};
}

std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::vector<ZipEntry> ZipEntries(const std::vector<std::string>& names)
{
    std::vector<ZipEntry> entries;
    for (const std::string& name : names) {
        entries.push_back({name, ""});
    }
    return entries;
}

// 24,000 names of 174 bytes that share all but their last letters: chosen
// for one of PhysicsFS's chains, spread over all of them, or numbered as a
// tool numbers them (in half of the chains).
std::vector<std::string> Chosen(bool chained)
{
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(ArchiveBounds::kMostEntries); ++i) {
        names.push_back(vorpatest::ChosenName(166, i, chained));
    }
    return names;
}

std::vector<std::string> Numbered()
{
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(ArchiveBounds::kMostEntries); ++i) {
        names.push_back(std::string(163, 'p') + "f" + std::to_string(100000 + i) + ".txt");
    }
    return names;
}

// Folders of one file each (12,000 at both bounds), all their entries in
// one chain.
std::vector<std::string> FoldersOfOneFileInOneChain(int folders = static_cast<int>(ArchiveBounds::kMostEntries) / 2)
{
    std::vector<std::string> names;
    for (int i = 0; i < folders; ++i) {
        names.push_back(vorpatest::FileInFoldersChain(vorpatest::ChosenName(165, i, true)));
    }
    return names;
}

// Names of 174 bytes chosen for one chain.
std::vector<std::string> InOneChain(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(vorpatest::ChosenName(166, i, true));
    }
    return names;
}

// A site's pages: index.html in each of 12,000 folders, paths of 174 bytes.
std::vector<std::string> IndexInFolders()
{
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(ArchiveBounds::kMostEntries) / 2; ++i) {
        names.push_back(std::string(157, 'p') + std::to_string(100000 + i) + "/index.html");
    }
    return names;
}

// The bounds follow from the names alone: each name and each folder they
// lie in counted once, and the bytes of their paths, the same in a zip of
// either separator, with folder entries or without, and in a 7z of a plain
// header or a compressed one. A shape at a bound is mounted, one more entry
// or byte past it is not, and says which bound. Names at both bounds are
// mounted however a tool numbers them, and so is a site of index.html in
// each of its folders; names chosen to crowd one of PhysicsFS's chains are
// mounted up to the bound on work there, one more name or folder past it
// is not.
TEST_F(Allegro5ZipDirectoryTest, AnArchiveIsMountedOnlyWithinTheBoundsOnEntriesAndPaths)
{
    const int most = static_cast<int>(ArchiveBounds::kMostEntries);
    ASSERT_EQ(ArchiveBounds::kMostPathBytes, std::uint64_t{2048} * 2048);
    const struct {
        std::string shape;
        std::vector<std::string> names;
        std::optional<ArchiveRefusal> refused;
    } cases[] = {
        {"24,000 files in one folder", Files(most), std::nullopt},
        {"24,001 files in one folder", Files(most + 1), ArchiveRefusal::TooManyEntries},
        {"20,000 files in 200 folders", FilesInFolders(20000, 200), std::nullopt},
        {"23,800 files in 200 folders", FilesInFolders(most - 200, 200), std::nullopt},
        {"23,801 files in 200 folders", FilesInFolders(most - 199, 200), ArchiveRefusal::TooManyEntries},
        {"23,800 files in 200 folders, each listed", FilesInFolders(most - 200, 200, "/", true), std::nullopt},
        {"23,999 files beside a folder of one", Joined(Files(most - 2), {"d/f"}), std::nullopt},
        {"24,000 files beside a folder of one", Joined(Files(most - 1), {"d/f"}), ArchiveRefusal::TooManyEntries},
        {"a chain of 2,047 levels", Chain(2047), std::nullopt},
        {"a chain of 2,048 levels", Chain(2048), ArchiveRefusal::PathsTooLong},
        {"a chain of 2,047 levels and a file beside it", Joined(Chain(2047), {"g"}), ArchiveRefusal::PathsTooLong},
        {"a chain of 2,046 levels and a name of 4,095 bytes beside it",
         Joined(Chain(2046), {std::string(2048 * 2048 - 2047 * 2047, 'g')}), std::nullopt},
        {"a chain of 2,046 levels and a name of 4,096 bytes beside it",
         Joined(Chain(2046), {std::string(2048 * 2048 - 2047 * 2047 + 1, 'g')}), ArchiveRefusal::PathsTooLong},
        {"the same name twice", {"a/b", "a/b"}, ArchiveRefusal::NameTwice},
        {"24,000 names of 174 bytes chosen for one chain", Chosen(true), ArchiveRefusal::CrowdedChains},
        {"24,000 names of 174 bytes spread over the chains", Chosen(false), std::nullopt},
        {"24,000 numbered names of 174 bytes", Numbered(), std::nullopt},
        {"12,000 folders of one file chosen for one chain", FoldersOfOneFileInOneChain(),
         ArchiveRefusal::CrowdedChains},
        {"index.html in 12,000 folders", IndexInFolders(), std::nullopt},
        // At the bound on work in the chains, and just past it.
        {"4,485 names of 174 bytes chosen for one chain", InOneChain(4485), std::nullopt},
        {"4,486 names of 174 bytes chosen for one chain", InOneChain(4486), ArchiveRefusal::CrowdedChains},
        {"2,243 folders of one file chosen for one chain", FoldersOfOneFileInOneChain(2243), std::nullopt},
        {"2,244 folders of one file chosen for one chain", FoldersOfOneFileInOneChain(2244),
         ArchiveRefusal::CrowdedChains},
    };
    for (const auto& c : cases) {
        const auto expect = [&](const std::string& bytes, const std::string& as) {
            const Allegro5ZipDirectory directory(Written("bound.zip", bytes));
            EXPECT_EQ(directory.MayMount(), !c.refused) << c.shape << ", " << as;
            if (c.refused) {
                EXPECT_EQ(directory.Refusal(), *c.refused) << c.shape << ", " << as;
                EXPECT_EQ(directory.NamesKept(), 0u) << c.shape << ", " << as;
            }
        };
        expect(ZipOf(ZipEntries(c.names)), "zip");
        std::vector<std::string> backslashed = c.names;
        for (std::string& name : backslashed) {
            std::replace(name.begin(), name.end(), '/', '\\');
        }
        expect(ZipOf(ZipEntries(backslashed)), "zip made on DOS");
        // A 7z lists a folder without a separator after it.
        std::vector<std::string> seven_zip_names = c.names;
        for (std::string& name : seven_zip_names) {
            if (name.size() > 1 && name.back() == '/') {
                name.pop_back();
            }
        }
        expect(vorpatest::SevenZipOfEmpty(seven_zip_names), "7z");
        expect(vorpatest::SevenZipOfEmpty(seven_zip_names, vorpatest::HeaderPacking::Lzma), "LZMA-coded 7z");
    }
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

} // namespace
