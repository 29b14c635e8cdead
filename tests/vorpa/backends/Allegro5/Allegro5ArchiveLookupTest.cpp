// Each question to PhysicsFS about an entry walks one of its hash chains,
// which names can be chosen to fill: the reading of a zip asks it nothing
// about an entry that the zip's directory and local headers tell. In this
// program PHYSFS_stat is one that notes each call and passes it on.

#include "Allegro5TestSupport.hpp"
#include "VorpaTest.hpp"
#include "SevenZipWriting.hpp"
#include "ZipWriting.hpp"

#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"

#include <physfs.h>

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::atomic<bool> noting{false};
std::vector<std::string> asked;

} // namespace

extern "C" int PHYSFS_stat(const char* name, PHYSFS_Stat* stat)
{
    using Stat = int (*)(const char*, PHYSFS_Stat*);
    static const auto physfs = reinterpret_cast<Stat>(dlsym(RTLD_NEXT, "PHYSFS_stat"));
    if (noting) {
        asked.emplace_back(name);
    }
    return physfs(name, stat);
}

namespace {

std::size_t EntriesBelow(const Folder& folder)
{
    std::size_t count = folder.Files().size();
    for (const auto& sub : folder.SubFolders()) {
        count += 1 + EntriesBelow(*sub.second);
    }
    return count;
}

TEST(Allegro5ArchiveLookupTest, AZipsEntriesAreReadWithoutAskingPhysFSAboutEach)
{
    a5test::StartedAllegro();
    Allegro5FileSystem* const files = GetAllegro5FileSystem();
    ASSERT_NE(files, nullptr);
    const vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("a5lookup")};
    std::vector<vorpatest::ZipEntry> entries{{"listed/", ""}, {"listed/a.txt", "a"}};
    for (int i = 0; i < 100; ++i) {
        entries.push_back({"f" + std::to_string(i % 10) + "/n" + std::to_string(i), std::string(i, 'x')});
    }
    // A file PhysicsFS makes a folder of, and one whose local header it
    // refuses, unsigned.
    entries.push_back({"g/h", "h"});
    entries.push_back({"g", "file"});
    entries.push_back({"unsigned.txt", "u"});
    const std::string zip = vorpatest::ZipOf(entries);
    std::ofstream(scratch.Path("names.zip"), std::ios::binary)
        << vorpatest::Patched(zip, zip.rfind("PK\x03\x04"), 0, 4);
    noting = true;
    const std::shared_ptr<Folder> tree = files->ReadFolder(FilePath(scratch.Path()), true);
    noting = false;
    ASSERT_TRUE(tree);
    EXPECT_EQ(EntriesBelow(*tree->Archives().at(scratch.Path("names.zip"))), 114u);
    EXPECT_EQ(asked, std::vector<std::string>());
}

// A 7z's directory tells nothing of its entries, and PhysicsFS is asked
// about each, once: the newest first, in the reverse of the order it adds
// them in from the header, each name after its folders not yet added. It
// puts a new entry at the head of its chain and moves one it finds there,
// so that each is found past only those asked before it, where asked as it
// lists them, each folder's entries after the folder, an entry would be
// found past the newer entries of the folders listed after its own, and
// asked in path order, as the header gives them, past every other entry of
// its chain. The header names the files of its folders in turn.
TEST(Allegro5ArchiveLookupTest, A7zsEntriesAreAskedAboutOnceEachNewestFirst)
{
    a5test::StartedAllegro();
    Allegro5FileSystem* const files = GetAllegro5FileSystem();
    ASSERT_NE(files, nullptr);
    const vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("a5lookup7z")};
    std::ofstream(scratch.Path("names.7z"), std::ios::binary)
        << vorpatest::SevenZipOfEmpty({"a/1", "b/1", "a/2", "b/2/x", "c"});
    asked.clear();
    noting = true;
    const std::shared_ptr<Folder> tree = files->ReadFolder(FilePath(scratch.Path()), true);
    noting = false;
    ASSERT_TRUE(tree);
    EXPECT_EQ(EntriesBelow(*tree->Archives().at(scratch.Path("names.7z"))), 8u);
    EXPECT_EQ(asked, (std::vector<std::string>{"/c", "/b/2/x", "/b/2", "/a/2", "/b/1", "/b", "/a/1", "/a"}));
}

} // namespace
