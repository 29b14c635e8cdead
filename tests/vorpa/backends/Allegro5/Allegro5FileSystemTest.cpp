// The file system on Allegro 5 and PhysicsFS, on trees that each test builds
// in a scratch folder: folders flat and descending, names with spaces and
// beyond ASCII, sizes beyond 32 bits, archives (zips written here) mounted
// and read, and what cannot be read. Headless: Allegro's system installs
// without a display.

#include "Allegro5TestSupport.hpp"
#include "FileSystemContract.hpp"
#include "VorpaTest.hpp"
#include "ChosenNames.hpp"
#include "Crc32.hpp"
#include "SevenZipWriting.hpp"
#include "ZipWriting.hpp"
#include "ZipsInDoubt.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ArchiveBounds.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ArchiveRefusal.hpp"
#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MountBudget.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ResourceLibrary.hpp"

#include <allegro5/allegro.h>
#include <physfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using vorpatest::kSymbolicLink;
using vorpatest::Patched;
using vorpatest::HeaderPacking;
using vorpatest::Put;
using vorpatest::SevenZipOf;
using vorpatest::SevenZipEncodedTwice;
using vorpatest::SevenZipHeaderOfEmpty;
using vorpatest::SevenZipOfEmpty;
using vorpatest::SevenZipOfPacked;
using vorpatest::SevenZipPacked;
using vorpatest::SevenZipPacking;
using vorpatest::SevenZipEntry;
using vorpatest::SevenZipSolid;
using vorpatest::ZipEntry;
using vorpatest::ZipOf;

// ------------------------------------------------------------ trees

template <typename Map>
std::vector<std::string> Keys(const Map& map)
{
    std::vector<std::string> keys;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    return keys;
}

// The line that says why the archive is not mounted.
std::string Refused(const std::string& archive, ArchiveRefusal why)
{
    return "VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" + archive + "' : " +
           RefusalReason(why) + "\n";
}

// Every path in the tree below the folder, the folder's own first.
void CollectPaths(const Folder& folder, std::vector<std::string>& paths)
{
    paths.push_back(folder.Path());
    for (const auto& file : folder.Files()) {
        paths.push_back(file.second->Path());
    }
    for (const auto& sub : folder.SubFolders()) {
        CollectPaths(*sub.second, paths);
    }
    for (const auto& archive : folder.Archives()) {
        CollectPaths(*archive.second, paths);
    }
}

// What an entry is, in one line.
std::string Described(const FSInfo& info)
{
    return info.Path() + (info.Exists() ? " exists" : " missing") + " mode " + std::to_string(info.Mode().mode) +
           " created " + std::to_string(info.TimeCreated()) + " modified " + std::to_string(info.TimeModified()) +
           " accessed " + std::to_string(info.TimeAccessed()) + " size " + std::to_string(info.Size());
}

// What the reading registered of each entry below the folder.
std::vector<FSInfo> InfosBelow(const Folder& top)
{
    std::vector<FSInfo> infos;
    std::vector<const Folder*> pending{&top};
    while (!pending.empty()) {
        const Folder& folder = *pending.back();
        pending.pop_back();
        for (const auto& file : folder.Files()) {
            infos.push_back(file.second->Info());
        }
        for (const auto& sub : folder.SubFolders()) {
            infos.push_back(sub.second->Info());
            pending.push_back(sub.second.get());
        }
        for (const auto& archive : folder.Archives()) {
            infos.push_back(archive.second->File::Info());
            pending.push_back(archive.second.get());
        }
    }
    return infos;
}

// Where what the reading registered differs from what Allegro says, asked
// about each entry by its path: one line each.
std::string UnlikeAllegros(Allegro5FileSystem& files, const std::vector<FSInfo>& infos)
{
    std::string unlike;
    for (const FSInfo& read : infos) {
        const std::string asked = Described(files.GetFileInfo(FilePath(read.Path())));
        if (Described(read) != asked) {
            unlike += "read  " + Described(read) + "\nasked " + asked + "\n";
        }
    }
    return unlike;
}

// A call that never returns would hang the test: past the deadline the
// program ends with the failure. Every call that may wait in a mount's
// claim for another file system's archive is made through it.
template <typename Call>
auto ReturnsWithin(std::chrono::seconds deadline, Call call)
{
    const vorpatest::Watchdog dog("The file system", static_cast<double>(deadline.count()));
    return call();
}

// The thread's interfaces as Allegro hands them out; reading an archive must
// leave them as it found them.
struct Interfaces {
    const ALLEGRO_FILE_INTERFACE* file = al_get_new_file_interface();
    const ALLEGRO_FS_INTERFACE* folders = al_get_fs_interface();
    bool operator==(const Interfaces& other) const { return file == other.file && folders == other.folders; }
    bool operator!=(const Interfaces& other) const { return !(*this == other); }
};

class Allegro5FileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        a5test::StartedAllegro();
        files = GetAllegro5FileSystem();
        ASSERT_NE(files, nullptr);
    }

    std::string Path(const std::string& entry) const { return scratch.Path(entry); }

    void Write(const std::string& entry, const std::string& content) const
    {
        fs::create_directories(fs::path(Path(entry)).parent_path());
        std::ofstream(Path(entry), std::ios::binary) << content;
    }

    void Zip(const std::string& entry, const std::vector<ZipEntry>& entries) const { Write(entry, ZipOf(entries)); }

    std::shared_ptr<Folder> Read(const std::string& entry, bool descending) const
    {
        return files->ReadFolder(FilePath(Path(entry)), descending);
    }

    vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("a5fs")};
    Allegro5FileSystem* files = nullptr;
    const Interfaces standard;
};

// ------------------------------------------------------------ the system

TEST_F(Allegro5FileSystemTest, TheSystemHandsOutTheBackendsFileSystemAndResourceLibrary)
{
    Allegro5System* const sys = GetAllegro5System();
    EXPECT_EQ(sys->GetFileSystem(), files);
    EXPECT_NE(dynamic_cast<Allegro5ResourceLibrary*>(sys->GetResourceLibrary()), nullptr);
}

TEST(Allegro5FileSystem, ModeBitsFollowAllegrosWithEveryNonDirectoryAFile)
{
    const struct {
        std::uint32_t allegro;
        unsigned int mode;
    } cases[] = {
        {0, FS_MODE_FILE},
        {ALLEGRO_FILEMODE_READ | ALLEGRO_FILEMODE_ISFILE, FS_MODE_READ | FS_MODE_FILE},
        {ALLEGRO_FILEMODE_WRITE, FS_MODE_WRITE | FS_MODE_FILE},
        {ALLEGRO_FILEMODE_EXECUTE | ALLEGRO_FILEMODE_HIDDEN, FS_MODE_EXECUTE | FS_MODE_HIDDEN | FS_MODE_FILE},
        {ALLEGRO_FILEMODE_ISDIR, 0},
        {ALLEGRO_FILEMODE_READ | ALLEGRO_FILEMODE_EXECUTE | ALLEGRO_FILEMODE_ISDIR, FS_MODE_READ | FS_MODE_EXECUTE},
        {ALLEGRO_FILEMODE_ISDIR | ALLEGRO_FILEMODE_ISFILE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFSModeFromAllegroFileMode(c.allegro).mode, c.mode) << c.allegro;
    }
}

// Asking about an entry that names nothing is the caller's mistake: in a
// shipped program one line, and an answer that says nothing is there.
TEST_F(Allegro5FileSystemTest, InformationOfNoEntryIsRefused)
{
    ALLEGRO_FS_ENTRY* const missing = al_create_fs_entry(Path("missing").c_str());
    ASSERT_NE(missing, nullptr);
    const struct {
        ALLEGRO_FS_ENTRY* entry;
        std::string condition;
    } cases[] = {
        {nullptr, "entry"},
        {missing, "entry && al_fs_entry_exists(entry)"},
    };
    for (const auto& c : cases) {
        if (vorpatest::kChecksAreFatal) {
            VORPA_EXPECT_FATAL(GetFSInfo(c.entry), "Assertion failed : " + vorpatest::RegexEscape(c.condition));
            continue;
        }
        vorpatest::LogCapture log;
        EXPECT_FALSE(GetFSInfo(c.entry).Exists());
        EXPECT_EQ(vorpatest::LinesOf(log.Text()).size(), 1u) << log.Text();
        EXPECT_NE(log.Text().find("Precondition failed : " + c.condition + " in file "), std::string::npos)
            << log.Text();
    }
    al_destroy_fs_entry(missing);
}

// ------------------------------------------------------------ folders

TEST_F(Allegro5FileSystemTest, ReadsFoldersFlatOrDescendingWhateverTheNames)
{
    Write("tree/a file.txt", "spaced");
    Write("tree/\xC3\xA4\xC3\xB6.dat", "umlauts");
    Write("tree/\xE6\x97\xA5\xE6\x9C\xAC dir/deep/x", "");
    const std::string tree = Path("tree");
    const std::string sub = tree + "/\xE6\x97\xA5\xE6\x9C\xAC dir";

    const std::shared_ptr<Folder> flat = Read("tree", false);
    ASSERT_TRUE(flat);
    EXPECT_EQ(Keys(flat->Files()), (std::vector<std::string>{tree + "/a file.txt", tree + "/\xC3\xA4\xC3\xB6.dat"}));
    EXPECT_EQ(Keys(flat->SubFolders()), std::vector<std::string>{sub});
    EXPECT_TRUE(flat->SubFolders().at(sub)->SubFolders().empty());
    const File& spaced = *flat->Files().at(tree + "/a file.txt");
    EXPECT_EQ(spaced.Name(), "a file.txt");
    EXPECT_EQ(spaced.Info().Size(), 6u);
    EXPECT_TRUE(spaced.Info().Mode().IsFile());
    EXPECT_TRUE(spaced.Info().Mode().CanRead());
    EXPECT_EQ(spaced.Parent(), flat.get());
    EXPECT_TRUE(flat->Info().Mode().IsDir());

    const std::shared_ptr<Folder> deep = Read("tree", true);
    ASSERT_TRUE(deep);
    const Folder& deeper = *deep->SubFolders().at(sub)->SubFolders().at(sub + "/deep");
    EXPECT_EQ(Keys(deeper.Files()), std::vector<std::string>{sub + "/deep/x"});
    EXPECT_TRUE(deep->Archives().empty());
}

// The library's paths take a backslash for a separator, so such a name on
// the disk would place its entry in another folder, or above the one read.
TEST_F(Allegro5FileSystemTest, ADiskNameThatResolvesElsewhereIsSkipped)
{
    Write("tree/ok.txt", "");
    Write("tree/a/in.txt", "");
    Write("tree/a\\b", "");
    Write("tree/c\\d/inside.txt", "");
    Write("tree/..\\up.txt", "");
    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = Read("tree", true);
    ASSERT_TRUE(tree);
    std::vector<std::string> paths;
    CollectPaths(*tree, paths);
    EXPECT_EQ(paths,
              (std::vector<std::string>{Path("tree"), Path("tree/ok.txt"), Path("tree/a"), Path("tree/a/in.txt")}));
    for (const char* name : {"a\\b", "c\\d", "..\\up.txt"}) {
        EXPECT_NE(log.Text().find("VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - skipped the entry '" +
                                  Path("tree/") + name + "' of '" + Path("tree") + "'\n"),
                  std::string::npos)
            << log.Text();
    }
    EXPECT_EQ(vorpatest::LinesOf(log.Text()).size(), 3u) << log.Text();
}

// Listed, but nothing there when asked about: a link to nothing, and the
// entries of a folder that may be listed but not searched, stand for an
// entry removed between the listing and the asking.
TEST_F(Allegro5FileSystemTest, AnEntryListedButNotThereWhenAskedIsSkipped)
{
    Write("tree/ok.txt", "");
    Write("tree/blind/in.txt", "");
    Write("tree/blind/sub/deeper.txt", "");
    fs::create_symlink(Path("nowhere"), Path("tree/dangling"));
    fs::create_directory_symlink(Path("nowhere/either"), Path("tree/dangling_folder"));
    const bool superuser = geteuid() == 0;
    fs::permissions(Path("tree/blind"), fs::perms::owner_read);
    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = Read("tree", true);
    fs::permissions(Path("tree/blind"), fs::perms::owner_all);
    ASSERT_TRUE(tree);
    EXPECT_EQ(Keys(tree->Files()), std::vector<std::string>{Path("tree/ok.txt")});
    EXPECT_EQ(Keys(tree->SubFolders()), std::vector<std::string>{Path("tree/blind")});
    std::vector<std::string> skipped{Path("tree/dangling"), Path("tree/dangling_folder")};
    if (!superuser) {
        const Folder& blind = *tree->SubFolders().at(Path("tree/blind"));
        EXPECT_TRUE(blind.Files().empty());
        EXPECT_TRUE(blind.SubFolders().empty());
        skipped.push_back(Path("tree/blind/in.txt"));
        skipped.push_back(Path("tree/blind/sub"));
    }
    for (const std::string& entry : skipped) {
        const std::string folder = entry.substr(0, entry.rfind('/'));
        EXPECT_NE(log.Text().find("VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - skipped the entry '" +
                                  entry + "' of '" + folder + "'\n"),
                  std::string::npos)
            << log.Text();
    }
    EXPECT_EQ(vorpatest::LinesOf(log.Text()).size(), skipped.size()) << log.Text();
}

TEST_F(Allegro5FileSystemTest, SizesBeyondThirtyTwoBitsArriveWhole)
{
    // Sparse: nothing is written to the disk but the length.
    const std::uint64_t size = (std::uint64_t{5} << 30) + 3;
    Write("big/huge.bin", "");
    fs::resize_file(Path("big/huge.bin"), size);
    EXPECT_EQ(files->GetFileInfo(Path("big/huge.bin")).Size(), size);
    const std::shared_ptr<File> file = files->ReadFile(FilePath(Path("big/huge.bin")));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Info().Size(), size);
    const std::shared_ptr<Folder> folder = Read("big", false);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Files().at(Path("big/huge.bin"))->Info().Size(), size);
}

TEST_F(Allegro5FileSystemTest, WhatDoesNotExistIsAWarningAndNothingElse)
{
    const FSInfo info = files->GetFileInfo(Path("missing"));
    EXPECT_FALSE(info.Exists());
    EXPECT_EQ(info.Path(), Path("missing"));
    EXPECT_EQ(info.Size(), 0u);
    vorpatest::LogCapture log;
    EXPECT_FALSE(files->ReadFolder(FilePath(Path("missing/deeper")), true));
    EXPECT_EQ(log.Text(),
              "VORPA WARN     : Failed to read directory '" + Path("missing/deeper") + "' from filesystem.\n");
    EXPECT_FALSE(fs::exists(Path("missing")));
}

TEST_F(Allegro5FileSystemTest, AFileReadAsAFolderEndsTheProgram)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    Write("plain.txt", "x");
    VORPA_EXPECT_FATAL(Read("plain.txt", true),
                       vorpatest::RegexEscape("Allegro5FileSystem::ReadDirectoryContents - folder entry '" +
                                              Path("plain.txt") + "' is not a directory!"));
}

TEST_F(Allegro5FileSystemTest, AFileReadAsAFolderRaises)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    Write("plain.txt", "x");
    vorpatest::LogCapture log;
    try {
        Read("plain.txt", true);
        ADD_FAILURE() << "no exception";
    } catch (const VorpaException& e) {
        EXPECT_EQ(e.error, "Allegro5FileSystem::ReadDirectoryContents - folder entry '" + Path("plain.txt") +
                               "' is not a directory!\n");
    }
    EXPECT_EQ(vorpatest::ReadWholeFile(Path("plain.txt")), "x");
}

TEST_F(Allegro5FileSystemTest, AnUnreadableFolderIsAWarningAndTheRestIsRead)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the superuser from reading";
    }
    Write("tree/locked/hidden.txt", "");
    Write("tree/open.txt", "");
    fs::permissions(Path("tree/locked"), fs::perms::none);
    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = Read("tree", true);
    fs::permissions(Path("tree/locked"), fs::perms::owner_all);
    ASSERT_TRUE(tree);
    EXPECT_EQ(Keys(tree->Files()), std::vector<std::string>{Path("tree/open.txt")});
    EXPECT_TRUE(tree->SubFolders().at(Path("tree/locked"))->Files().empty());
    EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - cannot open the folder '" +
                              Path("tree/locked") + "' : Permission denied\n");
}

// Reads a folder of a tree it has listed, as reading the tree would.
class ListingFileSystem : public Allegro5FileSystem {
public:
    using Allegro5FileSystem::ReadDirectoryContents;
};

TEST_F(Allegro5FileSystemTest, ALinkToAFolderAboveIsNotDescendedInto)
{
    Write("tree/a/in.txt", "");
    fs::create_directory_symlink("..", Path("tree/a/up"));
    fs::create_directory_symlink(Path("tree/a"), Path("tree/a/self"));
    fs::create_directory_symlink(Path("tree/a"), Path("tree/beside"));
    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = Read("tree", true);
    ASSERT_TRUE(tree);
    const Folder& a = *tree->SubFolders().at(Path("tree/a"));
    EXPECT_EQ(Keys(a.SubFolders()), (std::vector<std::string>{Path("tree/a/self"), Path("tree/a/up")}));
    EXPECT_TRUE(a.SubFolders().at(Path("tree/a/self"))->Files().empty());
    EXPECT_TRUE(a.SubFolders().at(Path("tree/a/up"))->SubFolders().empty());
    // A link to a folder beside is no loop: it is read like any other.
    EXPECT_EQ(Keys(tree->SubFolders().at(Path("tree/beside"))->Files()),
              std::vector<std::string>{Path("tree/beside/in.txt")});
    const std::string prefix = "VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - not descending into '";
    EXPECT_NE(log.Text().find(prefix + Path("tree/a/self") + "' : it leads back to '" + Path("tree/a") + "'\n"),
              std::string::npos)
        << log.Text();
    EXPECT_NE(log.Text().find(prefix + Path("tree/a/up") + "' : it leads back to '" + Path("tree") + "'\n"),
              std::string::npos)
        << log.Text();
}

// A folder of a tree read before, read again, knows the folders above it:
// a link in it to one of them is not descended into either.
TEST_F(Allegro5FileSystemTest, ALinkToAFolderAboveIsNotDescendedIntoWhenASubfolderIsReadAgain)
{
    Write("tree/a/b/in.txt", "");
    fs::create_directory_symlink("..", Path("tree/a/b/parent"));
    fs::create_directory_symlink("../..", Path("tree/a/b/top"));
    ListingFileSystem own;
    const std::shared_ptr<Folder> tree = own.ReadFolder(FilePath(Path("tree")), true);
    ASSERT_TRUE(tree);
    const std::shared_ptr<Folder> b = tree->SubFolders().at(Path("tree/a"))->SubFolders().at(Path("tree/a/b"));
    vorpatest::LogCapture log;
    own.ReadDirectoryContents(b.get(), true);
    EXPECT_EQ(Keys(b->Files()), std::vector<std::string>{Path("tree/a/b/in.txt")});
    EXPECT_EQ(Keys(b->SubFolders()), (std::vector<std::string>{Path("tree/a/b/parent"), Path("tree/a/b/top")}));
    for (const auto& link : b->SubFolders()) {
        EXPECT_TRUE(link.second->SubFolders().empty()) << link.first;
        EXPECT_TRUE(link.second->Files().empty()) << link.first;
    }
    const std::string prefix = "VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - not descending into '";
    EXPECT_EQ(log.Text(), prefix + Path("tree/a/b/parent") + "' : it leads back to '" + Path("tree/a") + "'\n" +
                              prefix + Path("tree/a/b/top") + "' : it leads back to '" + Path("tree") + "'\n");
}

// The folder read last is asked about its entries, and a folder below it
// is opened from it; a folder elsewhere of the same name, read next, is not
// to be taken for the one below, even where the one below exists.
TEST_F(Allegro5FileSystemTest, AFolderIsReadAsItselfWhateverWasReadBeforeIt)
{
    Write("tree/a/b/in_a_b.txt", "");
    fs::create_directory_symlink("..", Path("tree/a/b/b"));
    Write("tree/b/only_in_b.txt", "");
    Write("tree/b/b/in_b_b.txt", "");
    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = Read("tree", true);
    ASSERT_TRUE(tree);
    std::vector<std::string> paths;
    CollectPaths(*tree, paths);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{Path("tree"), Path("tree/a"), Path("tree/a/b"), Path("tree/a/b/b"),
                                               Path("tree/a/b/in_a_b.txt"), Path("tree/b"), Path("tree/b/b"),
                                               Path("tree/b/b/in_b_b.txt"), Path("tree/b/only_in_b.txt")}));
    EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - not descending into '" +
                              Path("tree/a/b/b") + "' : it leads back to '" + Path("tree/a") + "'\n");
}

TEST_F(Allegro5FileSystemTest, TheCurrentDirectoryIsAllegros)
{
    const std::string before = files->CurrentFSDirectory();
    EXPECT_EQ(before, fs::current_path().string());
    ASSERT_TRUE(files->ChangeFSDirectory(scratch.Path()));
    EXPECT_EQ(files->CurrentFSDirectory(), scratch.Path());
    EXPECT_FALSE(files->ChangeFSDirectory(Path("missing")));
    EXPECT_EQ(files->CurrentFSDirectory(), scratch.Path());
    ASSERT_TRUE(files->ChangeFSDirectory(before));
}

TEST_F(Allegro5FileSystemTest, NoEntryReadsAsNothing)
{
    EXPECT_FALSE(files->ReadFileInfo(nullptr));
    EXPECT_FALSE(files->ReadFolderInfo(nullptr));
    ALLEGRO_FS_ENTRY* const missing = al_create_fs_entry(Path("missing").c_str());
    EXPECT_FALSE(files->ReadFileInfo(missing));
    EXPECT_FALSE(files->ReadFolderInfo(missing));
    al_destroy_fs_entry(missing);
    ALLEGRO_FS_ENTRY* const here = al_create_fs_entry(scratch.Path().c_str());
    const std::shared_ptr<Folder> folder = files->ReadFolderInfo(here);
    al_destroy_fs_entry(here);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->Path(), scratch.Path());
    EXPECT_TRUE(folder->Files().empty());
}

// ------------------------------------------------------------ archives

TEST_F(Allegro5FileSystemTest, AnArchiveInTheTreeIsReadAsAFolderBelowItsPath)
{
    Zip("tree/pack.zip", {{"x.txt", "inside"}, {"dir/", ""}, {"dir/y.txt", "deeper"}});
    Zip("tree/SHOUT.ZIP", {{"z.txt", "z"}});
    Write("tree/sub/after.txt", "");
    const std::string pack = Path("tree/pack.zip");

    const std::shared_ptr<Folder> flat = Read("tree", false);
    ASSERT_TRUE(flat);
    EXPECT_EQ(Keys(flat->Archives()), (std::vector<std::string>{Path("tree/SHOUT.ZIP"), pack}));
    EXPECT_TRUE(flat->Files().empty());
    EXPECT_TRUE(flat->Archives().at(pack)->Files().empty());

    const std::shared_ptr<Folder> tree = Read("tree", true);
    ASSERT_TRUE(tree);
    const ArchiveFile& archive = *tree->Archives().at(pack);
    EXPECT_EQ(archive.Path(), pack);
    EXPECT_EQ(archive.Ext(), "zip");
    EXPECT_EQ(Keys(archive.Files()), std::vector<std::string>{pack + "/x.txt"});
    const File& inside = *archive.Files().at(pack + "/x.txt");
    EXPECT_EQ(inside.Info().Size(), 6u);
    EXPECT_TRUE(inside.Info().Mode().IsFile());
    EXPECT_EQ(Keys(archive.SubFolders().at(pack + "/dir")->Files()), std::vector<std::string>{pack + "/dir/y.txt"});
    EXPECT_EQ(Keys(tree->Archives().at(Path("tree/SHOUT.ZIP"))->Files()),
              std::vector<std::string>{Path("tree/SHOUT.ZIP/z.txt")});
    EXPECT_EQ(Keys(tree->SubFolders().at(Path("tree/sub"))->Files()),
              std::vector<std::string>{Path("tree/sub/after.txt")});
    EXPECT_EQ(Interfaces(), standard);
}

// Restoring only the file interface left the thread's folder reads in
// PhysicsFS, where the disk's folders are not.
TEST_F(Allegro5FileSystemTest, FoldersAreReadFromTheDiskAfterAnArchive)
{
    Zip("tree/pack.zip", {{"x.txt", "inside"}});
    Write("other/o.txt", "");
    ASSERT_TRUE(Read("tree", true));
    EXPECT_EQ(Interfaces(), standard);
    const std::shared_ptr<Folder> other = Read("other", true);
    ASSERT_TRUE(other);
    EXPECT_EQ(Keys(other->Files()), std::vector<std::string>{Path("other/o.txt")});

    ASSERT_TRUE(files->MountArchive(FilePath(Path("tree/pack.zip"))));
    files->UnmountArchive();
    EXPECT_EQ(Interfaces(), standard);
    EXPECT_TRUE(files->GetFileInfo(Path("other/o.txt")).Exists());
}

TEST_F(Allegro5FileSystemTest, AMountedArchiveIsAllTheThreadSees)
{
    Zip("a.zip", {{"a.txt", "a"}});
    Zip("b.zip", {{"b.txt", "b"}});
    Write("disk.txt", "");
    // Its path begins with the archive's, and what follows names an entry
    // inside; it lies beside the archive all the same.
    Write("a.zipa.txt", "from the disk");
    ASSERT_TRUE(files->MountArchive(FilePath(Path("a.zip"))));
    EXPECT_TRUE(files->GetFileInfo(Path("a.zip/a.txt")).Exists());
    EXPECT_FALSE(files->GetFileInfo(Path("disk.txt")).Exists());
    EXPECT_FALSE(files->GetFileInfo(Path("a.zipa.txt")).Exists());
    EXPECT_NE(Interfaces(), standard);

    ASSERT_TRUE(files->MountArchive(FilePath(Path("b.zip"))));
    EXPECT_FALSE(files->GetFileInfo(Path("a.zip/a.txt")).Exists());
    EXPECT_FALSE(files->GetFileInfo(Path("b.zip/a.txt")).Exists());
    EXPECT_TRUE(files->GetFileInfo(Path("b.zip/b.txt")).Exists());
    EXPECT_EQ(PHYSFS_getMountPoint(Path("a.zip").c_str()), nullptr);

    files->UnmountArchive();
    EXPECT_EQ(PHYSFS_getMountPoint(Path("b.zip").c_str()), nullptr);
    EXPECT_TRUE(files->GetFileInfo(Path("disk.txt")).Exists());
    EXPECT_EQ(files->GetFileInfo(Path("a.zipa.txt")).Size(), 13u);
    EXPECT_FALSE(files->GetFileInfo(Path("b.zip/b.txt")).Exists());
    EXPECT_EQ(Interfaces(), standard);
}

// Read inside the archive the caller mounted, a folder leaves the archive
// mounted, every entry of it still there to be asked about and read again.
TEST_F(Allegro5FileSystemTest, AFolderReadInsideAnArchiveTheCallerMountedLeavesItMounted)
{
    Zip("pack.zip", {{"x.txt", "x"}, {"d/y.txt", "y"}, {"d/e/z.txt", "z"}, {"f/w.txt", "w"}});
    const std::string pack = Path("pack.zip");
    ASSERT_TRUE(files->MountArchive(FilePath(pack)));
    for (int round = 0; round < 2; ++round) {
        const std::shared_ptr<Folder> d = files->ReadFolder(FilePath(pack + "/d"), true);
        ASSERT_TRUE(d) << round;
        std::vector<std::string> paths;
        CollectPaths(*d, paths);
        EXPECT_EQ(paths, (std::vector<std::string>{pack + "/d", pack + "/d/y.txt", pack + "/d/e", pack + "/d/e/z.txt"}))
            << round;
        EXPECT_NE(PHYSFS_getMountPoint(pack.c_str()), nullptr) << round;
        EXPECT_NE(Interfaces(), standard) << round;
        for (const char* entry : {"/x.txt", "/d", "/d/y.txt", "/d/e/z.txt", "/f", "/f/w.txt"}) {
            EXPECT_TRUE(files->GetFileInfo(FilePath(pack + entry)).Exists()) << round << entry;
        }
    }
    const std::shared_ptr<Folder> whole = files->ReadFolder(FilePath(pack), true);
    ASSERT_TRUE(whole);
    std::vector<std::string> all;
    CollectPaths(*whole, all);
    EXPECT_EQ(all, (std::vector<std::string>{pack, pack + "/x.txt", pack + "/d", pack + "/d/y.txt", pack + "/d/e",
                                             pack + "/d/e/z.txt", pack + "/f", pack + "/f/w.txt"}));
    files->UnmountArchive();
    EXPECT_EQ(Interfaces(), standard);
    EXPECT_FALSE(files->GetFileInfo(FilePath(pack + "/x.txt")).Exists());
}

TEST_F(Allegro5FileSystemTest, AnArchiveInsideAnArchiveIsLeftUnread)
{
    Zip("tree/outer.zip", {{"inner.zip", ZipOf({{"deep.txt", "deep"}})}, {"o.txt", "o"}});
    const std::string outer = Path("tree/outer.zip");
    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = Read("tree", true);
    ASSERT_TRUE(tree);
    const ArchiveFile& archive = *tree->Archives().at(outer);
    EXPECT_EQ(Keys(archive.Files()), std::vector<std::string>{outer + "/o.txt"});
    ASSERT_EQ(Keys(archive.Archives()), std::vector<std::string>{outer + "/inner.zip"});
    EXPECT_TRUE(archive.Archives().at(outer + "/inner.zip")->Files().empty());
    EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - reading inside nested "
                          "archives is not currently possible\n");
    EXPECT_EQ(Interfaces(), standard);
}

// PhysicsFS keeps such names from opening, but lists them: the reader must
// not take them for paths.
TEST_F(Allegro5FileSystemTest, NamesThatClimbOutOfAnArchiveAreSkipped)
{
    Zip("tree/evil.zip", {{"../x", "evil"}, {"ok.txt", "ok"}, {"d/../../y", "evil"}, {"..", "evil"}});
    Write("tree/x", "disk");
    const std::string evil = Path("tree/evil.zip");

    ASSERT_TRUE(files->MountArchive(FilePath(evil)));
    for (const char* name : {"../x", "/../x", "d/../../y", ".."}) {
        EXPECT_EQ(al_fopen(name, "rb"), nullptr) << name;
    }
    files->UnmountArchive();

    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = Read("tree", true);
    ASSERT_TRUE(tree);
    std::vector<std::string> inside;
    CollectPaths(*tree->Archives().at(evil), inside);
    EXPECT_EQ(inside, (std::vector<std::string>{evil, evil + "/ok.txt", evil + "/d"}));
    EXPECT_NE(log.Text().find("skipped the entry '/../' of '" + evil + "'"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("skipped the entry '/d/../' of '" + evil + "/d'"), std::string::npos) << log.Text();
    EXPECT_EQ(Keys(tree->Files()), std::vector<std::string>{Path("tree/x")});
    EXPECT_EQ(vorpatest::ReadWholeFile(Path("tree/x")), "disk");
    EXPECT_FALSE(fs::exists(Path("y")));
    EXPECT_EQ(Interfaces(), standard);
}

TEST_F(Allegro5FileSystemTest, ADamagedArchiveIsAWarningAndStaysUnread)
{
    const std::string whole = ZipOf({{"a.txt", "a"}});
    Write("tree/garbage.zip", "this is no archive at all");
    Write("tree/cut.zip", whole.substr(0, whole.size() / 2));
    Write("tree/empty.7z", "");
    Write("tree/sub/s.txt", "");
    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = Read("tree", true);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Archives().size(), 3u);
    for (const auto& archive : tree->Archives()) {
        EXPECT_TRUE(archive.second->Files().empty()) << archive.first;
        EXPECT_TRUE(archive.second->SubFolders().empty()) << archive.first;
        EXPECT_NE(log.Text().find("VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" +
                                  archive.first + "' : "),
                  std::string::npos)
            << log.Text();
    }
    EXPECT_EQ(Keys(tree->SubFolders().at(Path("tree/sub"))->Files()), std::vector<std::string>{Path("tree/sub/s.txt")});
    EXPECT_FALSE(files->MountArchive(FilePath(Path("tree/garbage.zip"))));
    EXPECT_EQ(Interfaces(), standard);
    EXPECT_TRUE(files->GetFileInfo(Path("tree/sub/s.txt")).Exists());
    EXPECT_EQ(vorpatest::ReadWholeFile(Path("tree/garbage.zip")), "this is no archive at all");
}

// PhysicsFS's listing of a folder failed as a whole at one entry it cannot
// open, and left out links without a word.
TEST_F(Allegro5FileSystemTest, AnArchiveKeepsItsGoodEntriesBesideTheOnesItSkips)
{
    const struct {
        std::vector<ZipEntry> entries;
        std::vector<std::string> kept; // below the archive, in reading order
        std::string skipped;           // as the warning names it
        std::string in;                // the folder it was skipped in, below the archive
    } cases[] = {
        {{{"ok.txt", "ok"}, {"/abs", "abs"}}, {"/ok.txt"}, "/abs", ""},
        {{{"ok.txt", "ok"}, {"link", "ok.txt", kSymbolicLink}}, {"/ok.txt"}, "/link", ""},
        {{{"ok.txt", "ok"}, {"link", "../../outside", kSymbolicLink}}, {"/ok.txt"}, "/link", ""},
        // PhysicsFS never returns from following this one.
        {{{"ok.txt", "ok"}, {"link", "../..?etc/passwd", kSymbolicLink}}, {"/ok.txt"}, "/link", ""},
        {{{"d/", ""}, {"d/in.txt", "in"}, {"d/up", "..", kSymbolicLink}, {"ok.txt", "ok"}},
         {"/ok.txt", "/d", "/d/in.txt"}, "/d/up", "/d"},
        // PhysicsFS lists the link by its name up to the NUL, and never
        // returns from following it.
        {{{"ok.txt", "ok"}, {std::string("l\0", 2), "/.x", kSymbolicLink}}, {"/ok.txt"}, "/l", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = "case" + std::to_string(n++);
        Zip(folder + "/pack.zip", c.entries);
        Write(folder + "/outside", "disk");
        const std::string pack = Path(folder + "/pack.zip");
        vorpatest::LogCapture log;
        const std::shared_ptr<Folder> tree = ReturnsWithin(std::chrono::seconds(60), [&] { return Read(folder, true); });
        ASSERT_TRUE(tree);
        std::vector<std::string> inside;
        CollectPaths(*tree->Archives().at(pack), inside);
        std::vector<std::string> expected{pack};
        for (const std::string& kept : c.kept) {
            expected.push_back(pack + kept);
        }
        EXPECT_EQ(inside, expected) << c.skipped;
        EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - skipped the entry '" +
                                  c.skipped + "' of '" + pack + c.in + "'\n");
        EXPECT_EQ(PHYSFS_symbolicLinksPermitted(), 0);
        EXPECT_EQ(Interfaces(), standard);

        // Mounted on the thread that asks, where the archive is all it sees.
        const std::vector<bool> exist = ReturnsWithin(std::chrono::seconds(60), [&] {
            std::vector<bool> found{files->MountArchive(FilePath(pack))};
            for (const std::string& entry : {pack + c.skipped, pack + "/ok.txt"}) {
                found.push_back(files->GetFileInfo(FilePath(entry)).Exists());
            }
            files->UnmountArchive();
            return found;
        });
        EXPECT_EQ(exist, (std::vector<bool>{true, false, true})) << c.skipped;
    }
}

// PhysicsFS would refuse the first, whose comment ends in the first bytes of
// an end record, without an error code of its own, and end the process (a
// failed assertion) on mounting the second, whose zip64 locator points one
// byte past the record right before it: the zip reading refuses both before
// PhysicsFS sees them, and says why.
TEST_F(Allegro5FileSystemTest, AnArchivePhysFSCannotReadIsRefusedWithItsReason)
{
    const std::vector<vorpatest::ZipEntry> entries{{"a.txt", "a"}};
    const struct {
        std::string name;
        std::string bytes;
        ArchiveRefusal refusal;
    } cases[] = {
        {"cut.zip", a5test::CutEnd(entries), ArchiveRefusal::DirectoryInDoubt},
        {"locator.zip", a5test::LocatorPastItsRecord(entries), ArchiveRefusal::Zip64},
    };
    for (const auto& c : cases) {
        Write(c.name, c.bytes);
        vorpatest::LogCapture log;
        EXPECT_FALSE(files->MountArchive(FilePath(Path(c.name))));
        EXPECT_EQ(log.Text(), Refused(Path(c.name), c.refusal));
        EXPECT_EQ(Interfaces(), standard);
    }
}

// Each holds a link that PhysicsFS, asked about it, follows for ever, in a
// directory that PhysicsFS reads otherwise than its lengths say: the archive
// is not mounted, and the folder around it is read.
TEST_F(Allegro5FileSystemTest, AZipWhoseDirectoryIsInDoubtIsUnreadableAndTheFolderIsRead)
{
    const struct {
        std::string name;
        std::string bytes;
        ArchiveRefusal refusal;
    } cases[] = {
        {"cut_end.zip", a5test::CutEndAfterZip64(), ArchiveRefusal::Zip64},
        {"cut_end_in_comment.zip", a5test::CutEndInComment(), ArchiveRefusal::Zip64},
        {"zip64_block.zip", a5test::Zip64BlockPastItsField(), ArchiveRefusal::Zip64},
        {"locator_first.zip", a5test::LocatorFirstAtZip64End(), ArchiveRefusal::Zip64},
        {"locator_alone.zip", a5test::Zip64PartAloneBeforeTheEnd(vorpatest::ZipPart::Kind::Locator),
         ArchiveRefusal::Zip64},
        {"link_then_plain.zip", ZipOf({{"l", "/.x", kSymbolicLink}, {"l", "p"}}), ArchiveRefusal::NameTwice},
        {"plain_then_link.zip", ZipOf({{"l", "p"}, {"l", "/.x", kSymbolicLink}}), ArchiveRefusal::NameTwice},
        {"cut_end_plain.zip", a5test::CutEnd({{"a.txt", "a"}, {"l", "/.x", kSymbolicLink}}),
         ArchiveRefusal::DirectoryInDoubt},
        {"empty_component.zip", ZipOf({{"a//l", "/.x", kSymbolicLink}}), ArchiveRefusal::EmptyComponent},
    };
    for (const auto& c : cases) {
        const std::string folder = "in_doubt_" + c.name;
        Write(folder + "/" + c.name, c.bytes);
        Write(folder + "/beside.txt", "b");
        vorpatest::LogCapture log;
        const std::shared_ptr<Folder> tree =
            ReturnsWithin(std::chrono::seconds(20), [&] { return Read(folder, true); });
        ASSERT_TRUE(tree) << c.name;
        const std::string archive = Path(folder + "/" + c.name);
        EXPECT_TRUE(tree->Archives().at(archive)->Files().empty()) << c.name;
        EXPECT_EQ(Keys(tree->Files()), std::vector<std::string>{Path(folder + "/beside.txt")}) << c.name;
        EXPECT_EQ(log.Text(), Refused(archive, c.refusal));
        EXPECT_EQ(Interfaces(), standard);
    }
}

// ------------------------------------------------------------ no regular files

void MakeFifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

// A socket's path may be no longer than 107 bytes, which a scratch folder's
// may be already: it is bound through the folder's descriptor.
void MakeSocket(const std::string& path)
{
    const int folder = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int bound = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(folder, 0);
    ASSERT_GE(bound, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string short_path = "/proc/self/fd/" + std::to_string(folder) + "/" + fs::path(path).filename().string();
    ASSERT_LT(short_path.size(), sizeof(address.sun_path));
    short_path.copy(address.sun_path, short_path.size());
    EXPECT_EQ(bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << path;
    close(bound);
    close(folder);
}

void LinkTo(const std::string& target, const std::string& path)
{
    fs::create_symlink(target, path);
}

const std::string kNotRegular = "it is not a regular file";

// Opening a FIFO for reading waited for a writer, for ever, and a device read
// as an archive would never end: under an archive's name each is the file it
// is, a mount of it is refused at once, and the folder around it is read.
TEST_F(Allegro5FileSystemTest, WhatIsNoRegularFileIsNoArchiveAndTheFolderIsRead)
{
    const std::string fifo_elsewhere = Path("elsewhere/fifo");
    Write("elsewhere/x", "");
    MakeFifo(fifo_elsewhere);
    const struct {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string refusal;
    } cases[] = {
        {"a.zip", MakeFifo, kNotRegular},
        {"b.7z", MakeFifo, kNotRegular},
        {"e.zip", [&](const std::string& path) { LinkTo(fifo_elsewhere, path); }, kNotRegular},
        {"c.zip", [](const std::string& path) { LinkTo("/dev/null", path); }, kNotRegular},
        {"z.zip", [](const std::string& path) { LinkTo("/dev/zero", path); }, kNotRegular},
        {"s.zip", MakeSocket, "it cannot be opened : No such device or address"},
    };
    for (const auto& c : cases) {
        const std::string folder = "not_regular_" + c.name;
        Write(folder + "/beside.txt", "b");
        Zip(folder + "/good.zip", {{"g.txt", "g"}});
        const std::string odd = Path(folder + "/" + c.name);
        c.make(odd);
        vorpatest::LogCapture log;
        const std::shared_ptr<Folder> tree =
            ReturnsWithin(std::chrono::seconds(20), [&] { return Read(folder, true); });
        ASSERT_TRUE(tree) << c.name;
        std::vector<std::string> listed{Path(folder + "/beside.txt"), odd};
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(Keys(tree->Files()), listed) << c.name;
        const std::string good = Path(folder + "/good.zip");
        ASSERT_EQ(Keys(tree->Archives()), std::vector<std::string>{good}) << c.name;
        EXPECT_EQ(Keys(tree->Archives().at(good)->Files()), std::vector<std::string>{good + "/g.txt"}) << c.name;
        EXPECT_EQ(log.Text(), "") << c.name;

        const bool mounted =
            ReturnsWithin(std::chrono::seconds(20), [&] { return files->MountArchive(FilePath(odd)); });
        EXPECT_FALSE(mounted) << c.name;
        EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" + odd + "' : " +
                                  c.refusal + "\n");
        EXPECT_EQ(PHYSFS_getMountPoint(odd.c_str()), nullptr);
        EXPECT_EQ(Interfaces(), standard);
    }
}

// The reading asks the disk about each entry once, from the folder it holds
// open, and makes of that what Allegro makes of its own asking: the
// permissions of owner or group, hidden by a leading dot, the kind and size
// behind a link, and a FIFO a file.
TEST_F(Allegro5FileSystemTest, AnEntryOnTheDiskIsWhatAllegroSaysOfIt)
{
    const struct {
        const char* name;
        mode_t mode;
    } modes[] = {{"none", 0},        {"owner_r", 0400}, {"group_r", 0040}, {"other_r", 0004}, {"owner_w", 0200},
                 {"group_w", 0020}, {"other_w", 0002}, {"owner_x", 0100}, {"group_x", 0010}, {"other_x", 0001},
                 {"all", 0777},     {".hidden", 0644}, {"x.y.", 0640}};
    for (const auto& m : modes) {
        Write(std::string("tree/") + m.name, "three");
        ASSERT_EQ(chmod(Path(std::string("tree/") + m.name).c_str(), m.mode), 0);
    }
    Write("tree/empty.txt", "");
    Write("tree/sub/in.txt", "");
    Write("tree/.hidden_sub/in.txt", "");
    fs::create_directory(Path("tree/closed"));
    ASSERT_EQ(chmod(Path("tree/closed").c_str(), 0), 0);
    LinkTo("all", Path("tree/to_file"));
    LinkTo("sub", Path("tree/to_folder"));
    MakeFifo(Path("tree/fifo"));
    const std::shared_ptr<Folder> tree = Read("tree", false);
    ASSERT_TRUE(tree);
    const std::vector<FSInfo> infos = InfosBelow(*tree);
    EXPECT_EQ(infos.size(), std::size(modes) + 7);
    EXPECT_EQ(UnlikeAllegros(*files, infos), "");
    EXPECT_EQ(tree->SubFolders().at(Path("tree/to_folder"))->Info().Mode().mode,
              unsigned{FS_MODE_READ | FS_MODE_WRITE | FS_MODE_EXECUTE});
    EXPECT_EQ(tree->Files().at(Path("tree/to_file"))->Info().Size(), 5u);
}

// Listed as a zip, a FIFO by the time it is read.
TEST_F(Allegro5FileSystemTest, AnArchiveThatBecameAFifoIsRefusedAtOnce)
{
    Zip("tree/pack.zip", {{"x.txt", "x"}});
    ListingFileSystem own;
    const std::shared_ptr<Folder> tree = own.ReadFolder(FilePath(Path("tree")), false);
    ASSERT_TRUE(tree);
    const std::string pack = Path("tree/pack.zip");
    const std::shared_ptr<ArchiveFile> archive = tree->Archives().at(pack);
    fs::remove(pack);
    MakeFifo(pack);
    vorpatest::LogCapture log;
    ReturnsWithin(std::chrono::seconds(20), [&] { own.ReadDirectoryContents(archive.get(), true); });
    EXPECT_TRUE(archive->Files().empty());
    EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" + pack + "' : " +
                              kNotRegular + "\n");
    EXPECT_EQ(Interfaces(), standard);
}

std::string HeldOnThisThread(const std::string& refused, const std::string& held)
{
    return "VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" + refused + "' : the archive '" +
           held + "' of another file system is mounted on this thread\n";
}

// PhysicsFS, given a second archive under a name it has mounted, keeps the
// first and says all is well.
TEST_F(Allegro5FileSystemTest, AnArchiveMountedByAnotherFileSystemIsNotMountedAgain)
{
    Zip("a.zip", {{"a.txt", "a"}});
    const std::string zip = Path("a.zip");
    Allegro5FileSystem other;
    ASSERT_TRUE(other.MountArchive(FilePath(zip)));
    vorpatest::LogCapture log;
    EXPECT_FALSE(ReturnsWithin(std::chrono::seconds(20), [&] { return files->MountArchive(FilePath(zip)); }));
    EXPECT_EQ(log.Text(), HeldOnThisThread(zip, zip));
    EXPECT_TRUE(other.GetFileInfo(Path("a.zip/a.txt")).Exists());
    other.UnmountArchive();
    ASSERT_TRUE(ReturnsWithin(std::chrono::seconds(20), [&] { return files->MountArchive(FilePath(zip)); }));
    EXPECT_TRUE(files->GetFileInfo(Path("a.zip/a.txt")).Exists());
    files->UnmountArchive();
    EXPECT_EQ(Interfaces(), standard);
}

std::string ReadWhole(const char* name)
{
    ALLEGRO_FILE* const file = al_fopen(name, "rb");
    if (file == nullptr) {
        return "(not opened)";
    }
    std::string bytes;
    char block[4096];
    for (std::size_t got = 0; (got = al_fread(file, block, sizeof(block))) > 0;) {
        bytes.append(block, got);
    }
    al_fclose(file);
    return bytes;
}

// PhysicsFS reads what it mounted through the file that was opened and
// checked, each entry it opens through a reading of its own.
TEST_F(Allegro5FileSystemTest, AnArchivesEntriesReadWholeThroughTheFileOpened)
{
    const std::string large(200000, 'y');
    Zip("pack.zip", {{"x.txt", "inside"}, {"d/y.txt", large}});
    ASSERT_TRUE(files->MountArchive(FilePath(Path("pack.zip"))));
    EXPECT_EQ(ReadWhole("x.txt"), "inside");
    EXPECT_EQ(ReadWhole("d/y.txt"), large);
    ALLEGRO_FILE* const first = al_fopen("x.txt", "rb");
    ALLEGRO_FILE* const second = al_fopen("x.txt", "rb");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    char a[3] = {};
    char b[6] = {};
    EXPECT_EQ(al_fread(first, a, sizeof(a)), sizeof(a));
    EXPECT_EQ(al_fread(second, b, sizeof(b)), sizeof(b));
    EXPECT_EQ(al_fread(first, a, sizeof(a)), sizeof(a));
    EXPECT_EQ(std::string(a, sizeof(a)) + std::string(b, sizeof(b)), "ideinside");
    al_fclose(first);
    al_fclose(second);
    files->UnmountArchive();
    EXPECT_EQ(Interfaces(), standard);
}

// PhysicsFS 3.0.2 leaks on opening an entry of a 7z (in a program of its own
// too), as Allegro does to learn its size, which the reading no longer asks:
// the reading runs in a child that ends without the leak check, as the tests
// that ask Allegro do, and says by its status what it read.
TEST_F(Allegro5FileSystemTest, A7zIsReadThroughTheFileOpened)
{
    Write("tree/pack.7z", SevenZipOf("x.txt", "inside"));
    const std::string pack = Path("tree/pack.7z");
    EXPECT_EXIT(
        {
            const std::shared_ptr<Folder> tree = Read("tree", true);
            const std::shared_ptr<ArchiveFile> archive = tree ? tree->Archives().at(pack) : nullptr;
            const bool listed =
                archive && Keys(archive->Files()) == std::vector<std::string>{pack + "/x.txt"} &&
                archive->Files().at(pack + "/x.txt")->Info().Size() == 6u && Interfaces() == standard;
            std::_Exit(listed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

ZipEntry Dated(ZipEntry entry, std::uint16_t dos_time, std::uint16_t dos_date)
{
    entry.dos_time = dos_time;
    entry.dos_date = dos_date;
    return entry;
}

// Folders named and implied, files stored and coded in one block, empty
// files, times (a zip's out of their fields' ranges too, a folder named
// after its files): what the reading registers of each entry, from the
// archive's directory as read or one look at PhysicsFS's, is what Allegro
// says when asked about it by its path, which opens a file to tell its
// size. In a child, for the 7z's leak.
TEST_F(Allegro5FileSystemTest, AnArchivesEntryIsWhatAllegroSaysOfIt)
{
    const std::vector<SevenZipEntry> solid = {{"d", "", true},      {"d/a.txt", "alpha"}, {"d/e", "", true},
                                              {"d/e/b.txt", "beta"}, {"d/empty.txt", ""},  {"f/g/c.txt", "gamma!"},
                                              {"top.txt", "top"}};
    const struct {
        const char* name;
        std::string bytes;
        std::size_t entries;
    } cases[] = {
        {"named.zip", ZipOf({{"x.txt", "inside"}, {"dir/", ""}, {"dir/y.txt", "deeper"}, {"void/", ""}}), 4},
        {"implied.zip", ZipOf({{"a/b/c.txt", "c"}, {"top.txt", ""}}), 4},
        {"timed.zip", ZipOf({Dated({"d/late.txt", "late"}, 0xBBDF, 0x52CF), Dated({"d/", ""}, 0x6D8F, 0x2A9F),
                             Dated({"odd.txt", "odd"}, 0xFFFF, 0xFE00), Dated({"e/", ""}, 0, 0)}),
         4},
        {"dos.zip", ZipOf({{"a\\b.txt", "b"}, {"c\\", ""}}), 3},
        {"one.7z", SevenZipOf("dir/one.txt", "one"), 2},
        {"empty.7z", SevenZipOfEmpty({"e/f", "g"}), 3},
        {"solid.7z", SevenZipSolid(solid, HeaderPacking::Lzma, 1700000000), 9},
        {"solid2.7z", SevenZipSolid(solid, HeaderPacking::Lzma2, 1600000000), 9},
        {"copied.7z", SevenZipSolid(solid, HeaderPacking::Plain), 9},
    };
    for (const auto& c : cases) {
        Write(std::string("tree/") + c.name, c.bytes);
    }
    EXPECT_EXIT(
        {
            // PhysicsFS reads a zip's times as local ones.
            setenv("TZ", "America/New_York", 1);
            tzset();
            const std::shared_ptr<Folder> tree = Read("tree", true);
            std::string unlike = tree ? "" : "no tree\n";
            for (const auto& c : cases) {
                const std::string archive = Path(std::string("tree/") + c.name);
                const std::vector<FSInfo> infos =
                    tree ? InfosBelow(*tree->Archives().at(archive)) : std::vector<FSInfo>();
                if (infos.size() != c.entries) {
                    unlike += archive + " : " + std::to_string(infos.size()) + " entries\n";
                }
                if (!files->MountArchive(FilePath(archive))) {
                    unlike += archive + " : not mounted\n";
                }
                unlike += UnlikeAllegros(*files, infos);
                files->UnmountArchive();
            }
            std::fprintf(stderr, "%s", unlike.c_str());
            std::_Exit(unlike.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A file of a solid 7z whose CRC the header gives wrong: PhysicsFS lists
// it and cannot open it, so Allegro, which opens a file to tell its size,
// says none; the reading never opens an entry, and gives the size the header
// gives. In a child, for the 7z's leak.
TEST_F(Allegro5FileSystemTest, AnArchivesEntryIsNeverOpenedToTellWhatItIs)
{
    Write("tree/pack.7z", SevenZipSolid({{"good.txt", "good"}, {"bad.txt", "twelve bytes", false, 0u}},
                                        HeaderPacking::Lzma, 1700000000));
    const std::string pack = Path("tree/pack.7z");
    EXPECT_EXIT(
        {
            const std::shared_ptr<Folder> tree = Read("tree", true);
            const std::shared_ptr<ArchiveFile> archive = tree ? tree->Archives().at(pack) : nullptr;
            const auto size = [&](const char* name) {
                return archive ? archive->Files().at(pack + "/" + name)->Info().Size() : std::uint64_t{0};
            };
            const bool read = size("good.txt") == 4u && size("bad.txt") == 12u;
            const bool mounted = files->MountArchive(FilePath(pack));
            const bool unopened = files->GetFileInfo(FilePath(pack + "/good.txt")).Size() == 4u &&
                                  files->GetFileInfo(FilePath(pack + "/bad.txt")).Size() == 0u;
            files->UnmountArchive();
            std::fprintf(stderr, "read %d, mounted %d, Allegro cannot open it %d\n", read, mounted, unopened);
            std::_Exit(read && mounted && unopened ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// What the reading of a mounted zip lists below it, by name ("/" after a
// folder's) in byte order, then, for any entry listed otherwise than Allegro
// says of it on the same mount, both: PhysicsFS reads a zip's times in its
// mount's own pass. "(not mounted)" when it cannot be mounted.
std::vector<std::string> ListedOnItsMount(Allegro5FileSystem& files, const std::string& pack)
{
    if (!files.MountArchive(FilePath(pack))) {
        return {"(not mounted)"};
    }
    const std::shared_ptr<Folder> read = files.ReadFolder(FilePath(pack), true);
    const std::vector<FSInfo> infos = read ? InfosBelow(*read) : std::vector<FSInfo>();
    std::vector<std::string> listed;
    for (const FSInfo& info : infos) {
        listed.push_back(info.Path().substr(pack.size() + 1) + (info.Mode().IsDir() ? "/" : ""));
    }
    std::sort(listed.begin(), listed.end());
    const std::string unlike = UnlikeAllegros(files, infos);
    if (!unlike.empty()) {
        listed.push_back(unlike);
    }
    files.UnmountArchive();
    return listed;
}

// PhysicsFS reads a file's local header to stat it, and fails the file
// alone when the header differs from its record in a field it checks: the
// listing skips such a file with the warning, and lists every other. Its
// sizes differ, deflated, so that a check of one against the other fails.
TEST_F(Allegro5FileSystemTest, AZipsFileWhoseLocalHeaderPhysFSRefusesIsSkippedWithTheWarning)
{
    ZipEntry file{"f.txt", "deflated, and not smaller"};
    file.deflated = true;
    const std::string zip = ZipOf({file, {"d/", ""}, {"ok.txt", "ok"}});
    // One stored block: 5 bytes of its header, then the data.
    const std::size_t packed = 5 + file.data.size();
    const std::size_t record = zip.find("PK\x01\x02");
    const std::size_t folder_local = zip.find("PK\x03\x04", 1);
    const std::size_t folder_record = zip.find("PK\x01\x02", record + 1);
    const std::vector<std::string> all{"d/", "f.txt", "ok.txt"};
    const std::vector<std::string> without{"d/", "ok.txt"};
    const struct {
        std::string shape;
        std::string bytes;
        std::vector<std::string> listed;
    } cases[] = {
        {"as written", zip, all},
        {"no signature", Patched(zip, 0, 0, 4), without},
        {"another version needed", Patched(zip, 4, 10, 2), without},
        {"stored", Patched(zip, 8, 0, 2), without},
        {"another CRC", Patched(zip, 14, 1, 4), without},
        {"the size for the compressed size", Patched(zip, 18, file.data.size(), 4), without},
        {"the compressed size for the size", Patched(zip, 22, packed, 4), without},
        {"an offset past the end", Patched(zip, record + 42, zip.size(), 4), without},
        {"an offset into the directory", Patched(zip, record + 42, record, 4), without},
        {"a header the end cuts", Patched(zip, record + 42, zip.size() - 29, 4), without},
        // Fields PhysicsFS does not check there, and values that it takes
        // for the record's.
        {"other flags, time and date", Patched(Patched(zip, 6, 8, 2), 10, 0x12345678u, 4), all},
        {"CRC and sizes of 0", Patched(Patched(zip, 14, 0, 4), 18, 0, 8), all},
        {"other lengths of name and extra field", Patched(zip, 26, 0x00010003u, 4), all},
        {"a folder's header unsigned", Patched(zip, folder_local, 0, 4), all},
        {"a folder's offset past the end", Patched(zip, folder_record + 42, zip.size(), 4), all},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string pack = Path("local" + std::to_string(n++) + ".zip");
        Write(GetFileName(pack), c.bytes);
        vorpatest::LogCapture log;
        EXPECT_EQ(ListedOnItsMount(*files, pack), c.listed) << c.shape;
        const std::string warning =
            "VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - skipped the entry '/f.txt' of '" + pack +
            "'\n";
        EXPECT_EQ(log.Text(), c.listed == all ? "" : warning) << c.shape;
    }
}

// The same entry, listed and asked about on the same mount, whatever the
// record's name and time make PhysicsFS make of it: in New York's time, as
// PhysicsFS reads a zip's, where the hour that ends summer time is repeated
// and mktime reads 01:30 as the hour its previous call lay in. The zips'
// order makes the previous call of the listing's reading and PhysicsFS's own
// lie on either side of the change. In a child, for the time zone.
TEST_F(Allegro5FileSystemTest, AZipsEntriesAreListedAsPhysFSSaysOnTheSameMount)
{
    constexpr std::uint16_t kHalfPastOne = 0x0BC0;
    constexpr std::uint16_t kNoon = 0x6000;
    const auto repeated = [](const char* name) { return Dated({name, "r"}, kHalfPastOne, 0x5161); };
    const ZipEntry winter = Dated({"winter.txt", "w"}, kNoon, 0x522F);
    const ZipEntry summer = Dated({"summer.txt", "s"}, kNoon, 0x50E1);
    ZipEntry deflated{"deflated.txt", std::string(70000, 'z')};
    deflated.deflated = true;
    const std::string file_after = ZipOf({Dated({"a/b", "b"}, kNoon, 0x50E1), Dated({"a", "file"}, kNoon, 0x522F)});
    const struct {
        std::string shape;
        std::string bytes;
        std::vector<std::string> listed;
    } cases[] = {
        {"repeated hour, then summer", ZipOf({repeated("r.txt"), summer}), {"r.txt", "summer.txt"}},
        {"repeated hour, then winter", ZipOf({repeated("r.txt"), winter}), {"r.txt", "winter.txt"}},
        {"winter, then the repeated hour", ZipOf({winter, repeated("r.txt")}), {"r.txt", "winter.txt"}},
        {"summer, then the repeated hour", ZipOf({summer, repeated("r.txt")}), {"r.txt", "summer.txt"}},
        {"deflated", ZipOf({deflated, {"stored.txt", "stored"}}), {"deflated.txt", "stored.txt"}},
        // PhysicsFS keeps each at the name up to its NUL, and tells a folder
        // by the record's last byte.
        {"NUL, then a separator", ZipOf({Dated({std::string("dnul\0/", 6), "hello"}, kNoon, 0x522F)}), {"dnul/"}},
        {"a separator, then NUL", ZipOf({Dated({std::string("anul/\0x", 7), "hello"}, kNoon, 0x522F)}), {"anul/"}},
        // A file's record after a name below it is a folder of its time;
        // before one, it fails the mount.
        {"a file after a name below it", file_after, {"a/", "a/b"}},
        {"a file after names below it, unsigned", Patched(file_after, file_after.find("PK\x03\x04", 1), 0, 4),
         {"a/", "a/b"}},
        {"a file between names below it", ZipOf({{"a/b", "b"}, {"a", "file"}, {"a/c", "c"}}), {"a/", "a/b", "a/c"}},
        {"a file before a name below it", ZipOf({{"a", "file"}, {"a/b", "b"}}), {"(not mounted)"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        Write("same" + std::to_string(n++) + ".zip", c.bytes);
    }
    EXPECT_EXIT(
        {
            setenv("TZ", "America/New_York", 1);
            tzset();
            std::string unlike;
            int at = 0;
            for (const auto& c : cases) {
                const std::vector<std::string> listed =
                    ListedOnItsMount(*files, Path("same" + std::to_string(at++) + ".zip"));
                if (listed != c.listed) {
                    unlike += c.shape + ":";
                    for (const std::string& line : listed) {
                        unlike += " " + line;
                    }
                    unlike += "\n";
                }
            }
            std::fprintf(stderr, "%s", unlike.c_str());
            std::_Exit(unlike.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// ------------------------------------------------------------ depth

// The folder's entries and those of every folder below it, one folder at a
// time, however deep.
std::size_t EntriesBelow(const Folder& top)
{
    std::size_t count = 0;
    std::vector<std::shared_ptr<Folder>> pending;
    const auto take = [&](const Folder& folder) {
        count += folder.Files().size() + folder.SubFolders().size() + folder.Archives().size();
        for (const auto& sub : folder.SubFolders()) {
            pending.push_back(sub.second);
        }
        for (const auto& archive : folder.Archives()) {
            pending.push_back(archive.second);
        }
    };
    take(top);
    while (!pending.empty()) {
        const std::shared_ptr<Folder> next = std::move(pending.back());
        pending.pop_back();
        take(*next);
    }
    return count;
}

// Levels of one-letter folders, each followed by the separator.
std::string Levels(int depth, const std::string& separator = "/")
{
    std::string levels;
    for (int level = 0; level < depth; ++level) {
        levels += "a" + separator;
    }
    return levels;
}

std::vector<ZipEntry> LeavesUnder(const std::string& folder, int leaves)
{
    std::vector<ZipEntry> entries;
    for (int i = 0; i < leaves; ++i) {
        entries.push_back({folder + "leaf" + std::to_string(1000 + i), ""});
    }
    return entries;
}

std::vector<ZipEntry> SeparateChains(int chains, int depth)
{
    std::vector<ZipEntry> entries;
    for (int i = 0; i < chains; ++i) {
        entries.push_back({"c" + std::to_string(1000 + i) + "/" + Levels(depth) + "f", ""});
    }
    return entries;
}

// Files spread over folders of their own, each folder listed before its
// files.
std::vector<ZipEntry> FilesInFolders(int files, int folders)
{
    std::vector<ZipEntry> entries;
    for (int folder = 0; folder < folders; ++folder) {
        const std::string name = "d" + std::to_string(1000 + folder) + "/";
        entries.push_back({name, ""});
        for (int i = folder; i < files; i += folders) {
            entries.push_back({name + "f" + std::to_string(100000 + i), "x"});
        }
    }
    return entries;
}

// PhysicsFS keeps every folder a name lies in under its whole path, so what
// it keeps of a name grows as the square of its depth, and its time as the
// square of its entries: a zip is mounted only within the bounds on its
// entries (its names and the folders they lie in, 24,000) and on the bytes
// of their paths (4 MiB, a chain of 2,047 one-letter levels), whatever its
// directory's size, and is otherwise refused with the bound it passes, the
// folder around it read.
TEST_F(Allegro5FileSystemTest, AZipIsMountedOnlyWithinTheBoundsOnEntriesAndPaths)
{
    const struct {
        std::string shape;
        std::vector<ZipEntry> entries;
        std::size_t read; // entries below the archive; none when refused
        ArchiveRefusal refusal = ArchiveRefusal::Unreadable;
    } cases[] = {
        {"a chain of 100 levels", {{Levels(100) + "f", ""}}, 101},
        {"a chain of 200 levels", {{Levels(200) + "f", ""}}, 201},
        {"a chain of 300 levels", {{Levels(300) + "f", ""}}, 301},
        {"a chain of 2,047 levels", {{Levels(2047) + "f", ""}}, 2048},
        {"a chain of 2,048 levels", {{Levels(2048) + "f", ""}}, 0, ArchiveRefusal::PathsTooLong},
        {"the longest name a zip holds", {{Levels(32766) + "f", ""}}, 0, ArchiveRefusal::PathsTooLong},
        {"300 leaves under a folder 1,000 levels deep", LeavesUnder(Levels(1000), 300), 1300},
        {"2 leaves under a folder 1,000 levels deep", LeavesUnder(Levels(1000), 2), 1002},
        {"200 chains of 5 levels", SeparateChains(200, 5), 200 * 7},
        {"200 chains of 20 levels", SeparateChains(200, 20), 200 * 22},
        {"a chain of 100 levels of backslashes", {{Levels(100, "\\") + "f", ""}}, 101},
        {"a chain of 2,000 levels of backslashes", {{Levels(2000, "\\") + "f", ""}}, 2001},
        {"a chain of 2,048 levels of backslashes", {{Levels(2048, "\\") + "f", ""}}, 0,
         ArchiveRefusal::PathsTooLong},
        {"a chain of 2,000 levels of both separators", {{Levels(1000, "\\/") + "f", ""}}, 0,
         ArchiveRefusal::EmptyComponent},
        {"23,800 files in 200 folders", FilesInFolders(23800, 200), 24000},
        {"23,801 files in 200 folders", FilesInFolders(23801, 200), 0, ArchiveRefusal::TooManyEntries},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = "shape" + std::to_string(n++);
        Zip(folder + "/deep.zip", c.entries);
        Zip(folder + "/ok.zip", {{"ok.txt", "ok"}});
        Write(folder + "/beside.txt", "b");
        vorpatest::LogCapture log;
        const std::shared_ptr<Folder> tree =
            ReturnsWithin(std::chrono::seconds(120), [&] { return Read(folder, true); });
        ASSERT_TRUE(tree) << c.shape;
        const std::string archive = Path(folder + "/deep.zip");
        EXPECT_EQ(EntriesBelow(*tree->Archives().at(archive)), c.read) << c.shape;
        EXPECT_EQ(log.Text(), c.read != 0 ? std::string() : Refused(archive, c.refusal)) << c.shape;
        EXPECT_EQ(Keys(tree->Files()), std::vector<std::string>{Path(folder + "/beside.txt")}) << c.shape;
        EXPECT_EQ(Keys(tree->Archives().at(Path(folder + "/ok.zip"))->Files()),
                  std::vector<std::string>{Path(folder + "/ok.zip/ok.txt")})
            << c.shape;
        EXPECT_EQ(Interfaces(), standard);
    }
}

std::vector<std::string> NamesOf(const std::vector<ZipEntry>& entries)
{
    std::vector<std::string> names;
    for (const ZipEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

// The files' names alone: the 7z written holds empty files only, and a
// folder's name would name one.
std::vector<std::string> NamesInFolders(int files, int folders)
{
    std::vector<std::string> names;
    for (const ZipEntry& entry : FilesInFolders(files, folders)) {
        if (entry.name.back() != '/') {
            names.push_back(entry.name);
        }
    }
    return names;
}

// A 7z is mounted only where its header is understood in full and its names
// are within a zip's bounds; what PhysicsFS keeps of it is bounded besides
// by the file's size while it mounts it. Any other 7z is refused with its
// reason, the folder around it read, even where a compressed header of a few
// hundred bytes names a deep chain. Each reading runs in a child (PhysicsFS
// leaks on the 7z entries that Allegro opens), which says by its status
// whether the tree was as told, and what it was otherwise.
TEST_F(Allegro5FileSystemTest, A7zIsMountedOnlyWithinTheBoundsOnEntriesAndPaths)
{
    const std::vector<std::string> few{Levels(10) + "f", "x.txt", "d/y.txt"};
    const std::string header = SevenZipHeaderOfEmpty(few);
    SevenZipPacking copied;
    copied.packed = header;
    copied.coding = {std::string("\x01\x00", 2), 0, header.size(), header.size()};
    SevenZipPacking past_bound = SevenZipPacked(header, HeaderPacking::Lzma);
    past_bound.coding.unpacked_size = ArchiveBounds::kMostSevenZipHeader + 1;
    past_bound.coding.with_crc = false;
    std::string wrong_crc = SevenZipOfEmpty(few);
    wrong_crc.back() ^= 1;
    const std::string whole = SevenZipOfEmpty(few);
    constexpr ArchiveRefusal kTooLong = ArchiveRefusal::PathsTooLong;
    constexpr ArchiveRefusal kDamaged = ArchiveRefusal::SevenZipHeaderNotUnderstood;
    const struct {
        std::string shape;
        std::string archive;
        std::size_t read; // entries below the archive; none when refused
        ArchiveRefusal refusal = ArchiveRefusal::Unreadable;
    } cases[] = {
        {"a chain of 10 levels and two more files", SevenZipOfEmpty(few), 14},
        {"200 chains of 5 levels", SevenZipOfEmpty(NamesOf(SeparateChains(200, 5))), 200 * 7},
        {"100 chains of 5 levels", SevenZipOfEmpty(NamesOf(SeparateChains(100, 5))), 100 * 7},
        {"a chain of 200 levels", SevenZipOfEmpty({Levels(200) + "f"}), 201},
        {"a chain of 500 levels", SevenZipOfEmpty({Levels(500) + "f"}), 501},
        {"a chain of 2,048 levels", SevenZipOfEmpty({Levels(2048) + "f"}), 0, kTooLong},
        {"a chain of 3,000 levels", SevenZipOfEmpty({Levels(3000) + "f"}), 0, kTooLong},
        {"a chain of 30,000 levels", SevenZipOfEmpty({Levels(30000) + "f"}), 0, kTooLong},
        {"a compressed chain of 10 levels and two more files", SevenZipOfEmpty(few, HeaderPacking::Lzma), 14},
        {"an LZMA2 chain of 10 levels and two more files", SevenZipOfEmpty(few, HeaderPacking::Lzma2), 14},
        {"a compressed chain of 3,000 levels", SevenZipOfEmpty({Levels(3000) + "f"}, HeaderPacking::Lzma), 0,
         kTooLong},
        {"a compressed chain of 30,000 levels", SevenZipOfEmpty({Levels(30000) + "f"}, HeaderPacking::Lzma), 0,
         kTooLong},
        {"2,000 files in 20 folders", SevenZipOfEmpty(NamesInFolders(2000, 20)), 2020},
        {"23,801 files in 200 folders", SevenZipOfEmpty(NamesInFolders(23801, 200)), 0,
         ArchiveRefusal::TooManyEntries},
        {"a header of a wrong CRC", wrong_crc, 0, kDamaged},
        {"a header stored by the copying coder", SevenZipOfPacked(copied), 0, ArchiveRefusal::SevenZipHeaderCoder},
        {"an unpack size past what the bounds need", SevenZipOfPacked(past_bound), 0,
         ArchiveRefusal::SevenZipHeaderTooLarge},
        {"a truncated header", whole.substr(0, whole.size() - 2), 0, kDamaged},
        {"a header encoded twice", SevenZipEncodedTwice(header), 0, kDamaged},
        // PhysicsFS makes a folder of the empty component that the reading
        // could not name, and the name below it was dropped.
        {"a name with an empty component", SevenZipOfEmpty({"ok.txt", "a//b"}), 0, ArchiveRefusal::EmptyComponent},
        {"a name with an empty component between both separators", SevenZipOfEmpty({"a/\\b"}, HeaderPacking::Lzma),
         0, ArchiveRefusal::EmptyComponent},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = "seven" + std::to_string(n++);
        Write(folder + "/deep.7z", c.archive);
        Write(folder + "/beside.txt", "b");
        const std::string archive = Path(folder + "/deep.7z");
        const std::string refusal = Refused(archive, c.refusal);
        EXPECT_EXIT(
            {
                vorpatest::LogCapture log;
                const std::shared_ptr<Folder> tree =
                    ReturnsWithin(std::chrono::seconds(120), [&] { return Read(folder, true); });
                const std::size_t read = tree ? EntriesBelow(*tree->Archives().at(archive)) : 0;
                const bool as_told = tree && read == c.read &&
                                     log.Text() == (c.read != 0 ? std::string() : refusal) &&
                                     Keys(tree->Files()) == std::vector<std::string>{Path(folder + "/beside.txt")} &&
                                     Interfaces() == standard;
                std::fprintf(stderr, "read %zu entries, logged '%s'\n", read, log.Text().c_str());
                std::_Exit(as_told ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.shape;
    }
}

// Entries of names at both bounds (24,000 of 174 bytes sharing all but
// their last letters), as a flat 7z, a 7z of 12,000 folders of one file and
// a zip.
std::vector<std::string> ChosenNames(bool chained, bool folders_of_one_file)
{
    std::vector<std::string> names;
    for (int i = 0; i < (folders_of_one_file ? 12000 : 24000); ++i) {
        names.push_back(folders_of_one_file
                            ? vorpatest::FileInFoldersChain(vorpatest::ChosenName(165, i, chained))
                            : vorpatest::ChosenName(166, i, chained));
    }
    return names;
}

std::string ZipOfEmpty(const std::vector<std::string>& names)
{
    std::vector<ZipEntry> entries;
    for (const std::string& name : names) {
        entries.push_back({name, ""});
    }
    return ZipOf(entries);
}

// Chosen for one of PhysicsFS's chains, names would make each of its
// lookups walk every entry and read their shared prefix: the archive is
// refused before PhysicsFS sees it, with the line as the README gives it,
// and the folder around it read, where the same names spread over the
// chains are read.
TEST_F(Allegro5FileSystemTest, NamesCrowdingPhysFSsChainsAreRefusedAndTheirSpreadTwinsRead)
{
    const struct {
        std::string shape;
        std::string name;
        std::string archive;
        std::size_t read; // entries below the archive; none when refused
    } cases[] = {
        {"a 7z of 12,000 folders of one file in one chain", "folders.7z",
         SevenZipOfEmpty(ChosenNames(true, true), HeaderPacking::Lzma), 0},
        {"a 7z of 24,000 names in one chain", "flat.7z", SevenZipOfEmpty(ChosenNames(true, false), HeaderPacking::Lzma),
         0},
        {"a zip of 24,000 names in one chain", "flat.zip", ZipOfEmpty(ChosenNames(true, false)), 0},
        {"a zip of the same names spread over the chains", "spread.zip", ZipOfEmpty(ChosenNames(false, false)),
         24000},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = "chosen" + std::to_string(n++);
        Write(folder + "/" + c.name, c.archive);
        Write(folder + "/beside.txt", "b");
        const std::string archive = Path(folder + "/" + c.name);
        vorpatest::LogCapture log;
        const std::shared_ptr<Folder> tree =
            ReturnsWithin(std::chrono::seconds(300), [&] { return Read(folder, true); });
        ASSERT_TRUE(tree) << c.shape;
        EXPECT_EQ(EntriesBelow(*tree->Archives().at(archive)), c.read) << c.shape;
        EXPECT_EQ(log.Text(), c.read != 0 ? std::string()
                                          : "VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" +
                                                archive + "' : its names crowd too few of PhysicsFS's 64 lists\n")
            << c.shape;
        EXPECT_EQ(Keys(tree->Files()), std::vector<std::string>{Path(folder + "/beside.txt")}) << c.shape;
        EXPECT_EQ(Interfaces(), standard);
    }
}

// The first column of each row of the README's table of the reasons a
// mount is refused for.
std::vector<std::string> ReasonsInTheReadme()
{
    std::ifstream readme(VORPA_README);
    std::vector<std::string> reasons;
    bool in_table = false;
    for (std::string line; std::getline(readme, line);) {
        const std::size_t bar = line.find('|');
        const std::string row = bar == std::string::npos ? std::string() : line.substr(bar);
        if (row.rfind("| reason |", 0) == 0) {
            in_table = true;
        } else if (in_table && row.empty()) {
            break;
        } else if (in_table && row.rfind("|---", 0) != 0) {
            reasons.push_back(row.substr(2, row.find(" |", 2) - 2));
        }
    }
    return reasons;
}

// Whether the line's reason is the row's: the same words, or the system's
// or PhysicsFS's own after them where the row leaves room (" : ...") or
// says so.
bool ReasonOfTheRow(const std::string& reason, const std::string& row)
{
    const std::string more = "...";
    const bool room = row.size() >= more.size() && row.compare(row.size() - more.size(), more.size(), more) == 0;
    const std::string words = room ? row.substr(0, row.size() - more.size()) : row + " : ";
    return reason == row || reason.rfind(words, 0) == 0;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each refused mount's line, word for word, its reason written out here and
// not taken from the code, so that the code's words cannot change unseen;
// and each reason a row of the README's table, each row a reason here, so
// that the README's cannot either. A reason added is a case here and a row
// there.
TEST_F(Allegro5FileSystemTest, EachRefusalLineIsWordForWordTheReadmes)
{
    const auto bytes = [](std::string written) {
        return [written](const std::string& path) { WriteBytes(path, written); };
    };
    ZipEntry local_zip64{"z.txt", "z"};
    local_zip64.local_zip64_sizes = true;
    const std::vector<std::string> few{"x.txt", "d/y.txt"};
    std::string wrong_crc = SevenZipOfEmpty(few);
    wrong_crc.back() ^= 1;
    SevenZipPacking copied;
    copied.packed = SevenZipHeaderOfEmpty(few);
    copied.coding = {std::string("\x01\x00", 2), 0, copied.packed.size(), copied.packed.size()};
    SevenZipPacking past_bound = SevenZipPacked(SevenZipHeaderOfEmpty(few), HeaderPacking::Lzma);
    past_bound.coding.unpacked_size = ArchiveBounds::kMostSevenZipHeader + 1;
    past_bound.coding.with_crc = false;
    SevenZipPacking ciphered = SevenZipPacked(SevenZipHeaderOfEmpty(few), HeaderPacking::Lzma);
    vorpatest::AfterACipher(ciphered.coding);
    const struct {
        std::string name;
        std::function<void(const std::string&)> make;
        std::string reason; // as the line gives it
    } cases[] = {
        {"many.7z", bytes(SevenZipOfEmpty(NamesInFolders(23801, 200))),
         "it holds more than 24,000 entries (its names and the folders they lie in)"},
        {"deep.zip", bytes(ZipOf({{Levels(2048) + "f", ""}})),
         "the paths of its entries add up to more than 4 MiB (4,194,304 bytes)"},
        {"twice.zip", bytes(ZipOf({{"a", "1"}, {"a", "2"}})), "it holds a name twice"},
        {"empty.zip", bytes(ZipOf({{"a//b", ""}})), "a name in it has an empty component between two others"},
        {"empty.7z", bytes(SevenZipOfEmpty({"a//b"})), "a name in it has an empty component between two others"},
        {"zip64.zip", bytes(ZipOf({{"a", "1"}}, {"", true})), "it is a zip64 archive"},
        {"local_zip64.zip", bytes(ZipOf({local_zip64})), "it is a zip64 archive"},
        {"cut.zip", bytes(a5test::CutEnd({{"a.txt", "a"}})),
         "its directory is damaged or could be read in more than one way"},
        {"crc.7z", bytes(wrong_crc), "its 7z header is damaged or not understood"},
        {"copied.7z", bytes(SevenZipOfPacked(copied)), "its 7z header is coded otherwise than by LZMA or LZMA2 alone"},
        {"ciphered.7z", bytes(SevenZipOfPacked(ciphered)),
         "its 7z header is coded otherwise than by LZMA or LZMA2 alone"},
        {"large.7z", bytes(SevenZipOfPacked(past_bound)), "its 7z header is larger than the entries allowed could need"},
        {"crowded.7z", bytes(SevenZipOfEmpty(ChosenNames(true, false), HeaderPacking::Lzma)),
         "its names crowd too few of PhysicsFS's 64 lists"},
        {"a.txt", bytes(ZipOf({{"a", "1"}})), "its name is not that of an archive"},
        {"fifo.zip", MakeFifo, "it is not a regular file"},
        {"gone.zip", [](const std::string&) {}, "it cannot be opened : No such file or directory"},
        {"garbage.zip", bytes("this is no archive at all"), "the archive is unreadable : unsupported"},
    };
    const std::vector<std::string> rows = ReasonsInTheReadme();
    std::set<std::string> rows_held;
    for (const auto& c : cases) {
        const std::string path = Path(c.name);
        c.make(path);
        vorpatest::LogCapture log;
        EXPECT_FALSE(ReturnsWithin(std::chrono::seconds(60), [&] { return files->MountArchive(FilePath(path)); }))
            << c.name;
        EXPECT_EQ(log.Text(),
                  "VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" + path + "' : " + c.reason + "\n")
            << c.name;
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&c](const std::string& words) { return ReasonOfTheRow(c.reason, words); });
        EXPECT_NE(row, rows.end()) << "no row of the README gives the reason '" << c.reason << "'";
        if (row != rows.end()) {
            rows_held.insert(*row);
        }
        EXPECT_EQ(Interfaces(), standard);
    }
    for (const std::string& row : rows) {
        EXPECT_NE(rows_held.find(row), rows_held.end()) << "no case holds the README's row: " << row;
    }
}

bool AlignedAsMalloc(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t) == 0;
}

// PhysicsFS allocates through the file system's allocator: under a budget
// the thread's live blocks count, a block allocated before it counts once
// reallocated, another thread's count not at all, and a refused allocation
// or reallocation leaves everything as it was.
TEST_F(Allegro5FileSystemTest, AMountBudgetCountsItsThreadsLiveBlocksAlone)
{
    const PHYSFS_Allocator* const physfs = PHYSFS_getAllocator();
    ASSERT_NE(physfs, nullptr);
    void* const before = physfs->Malloc(100);
    void* inside = nullptr;
    {
        Allegro5MountBudget budget(1000);
        void* const block = physfs->Malloc(400);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(AlignedAsMalloc(block));
        std::memset(block, 'b', 400);
        std::thread([&] {
            void* const elsewhere = physfs->Malloc(5000);
            EXPECT_NE(elsewhere, nullptr);
            physfs->Free(elsewhere);
        }).join();
        EXPECT_EQ(budget.Live(), 400u);
        inside = physfs->Realloc(before, 500);
        ASSERT_NE(inside, nullptr);
        EXPECT_TRUE(AlignedAsMalloc(inside));
        EXPECT_EQ(budget.Live(), 900u);
        EXPECT_FALSE(budget.Refused());
        EXPECT_EQ(physfs->Malloc(200), nullptr);
        EXPECT_EQ(physfs->Realloc(block, 600), nullptr);
        EXPECT_TRUE(budget.Refused());
        EXPECT_EQ(budget.Live(), 900u);
        EXPECT_EQ(std::string(static_cast<const char*>(block), 400), std::string(400, 'b'));
        void* const smaller = physfs->Realloc(block, 300);
        ASSERT_NE(smaller, nullptr);
        EXPECT_EQ(budget.Live(), 800u);
        physfs->Free(smaller);
        EXPECT_EQ(budget.Live(), 500u);
        EXPECT_EQ(budget.Peak(), 900u);
    }
    // Outside the budget its blocks live on, counted by no one.
    void* const grown = physfs->Realloc(inside, 1 << 20);
    ASSERT_NE(grown, nullptr);
    physfs->Free(grown);
}

// A budget gives every byte up to its limit, and not one more. A budget that
// starts within another counts alone while it stands; once it ends, the one
// around it counts again.
TEST_F(Allegro5FileSystemTest, AMountBudgetGivesItsLimitExactlyAndANestedOneHandsBack)
{
    const PHYSFS_Allocator* const physfs = PHYSFS_getAllocator();
    ASSERT_NE(physfs, nullptr);
    Allegro5MountBudget outer(1000);
    void* const first = physfs->Malloc(600);
    ASSERT_NE(first, nullptr);
    {
        Allegro5MountBudget inner(100);
        void* const exact = physfs->Malloc(100);
        EXPECT_NE(exact, nullptr);
        EXPECT_EQ(physfs->Malloc(1), nullptr);
        EXPECT_TRUE(inner.Refused());
        EXPECT_EQ(inner.Live(), 100u);
        physfs->Free(exact);
        EXPECT_EQ(inner.Live(), 0u);
    }
    EXPECT_EQ(outer.Live(), 600u);
    EXPECT_FALSE(outer.Refused());
    void* const rest = physfs->Malloc(400);
    EXPECT_NE(rest, nullptr);
    EXPECT_EQ(outer.Live(), 1000u);
    EXPECT_EQ(physfs->Malloc(1), nullptr);
    EXPECT_TRUE(outer.Refused());
    physfs->Free(rest);
    EXPECT_EQ(outer.Live(), 600u);
    void* const grown = physfs->Realloc(first, 1000);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(outer.Live(), 1000u);
    void* const past = physfs->Realloc(grown, 1001);
    EXPECT_EQ(past, nullptr);
    physfs->Free(past != nullptr ? past : grown);
    EXPECT_EQ(outer.Live(), 0u);
    EXPECT_EQ(outer.Peak(), 1000u);
}

// A block allocated before a budget was never counted by it: freed inside
// it, it leaves the count as it was, and the limit gives no byte more.
TEST_F(Allegro5FileSystemTest, ABlockFromBeforeABudgetFreedInsideItLeavesItsCountAndLimit)
{
    const PHYSFS_Allocator* const physfs = PHYSFS_getAllocator();
    ASSERT_NE(physfs, nullptr);
    void* const before = physfs->Malloc(50);
    ASSERT_NE(before, nullptr);
    Allegro5MountBudget budget(1000);
    void* const counted = physfs->Malloc(400);
    ASSERT_NE(counted, nullptr);
    physfs->Free(before);
    EXPECT_EQ(budget.Live(), 400u);
    void* const rest = physfs->Malloc(600);
    EXPECT_NE(rest, nullptr);
    void* const past = physfs->Malloc(1);
    EXPECT_EQ(past, nullptr);
    EXPECT_TRUE(budget.Refused());
    EXPECT_EQ(budget.Live(), 1000u);
    physfs->Free(past);
    physfs->Free(rest);
    physfs->Free(counted);
    EXPECT_EQ(budget.Live(), 0u);
}

// Runs the call on a thread of a small stack (256 KiB), where a call a
// level of a deep tree would overflow it.
void OnASmallStack(const std::function<void()>& call, std::size_t stack = std::size_t{256} * 1024)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stack), 0);
    pthread_t thread;
    const auto run = [](void* given) -> void* {
        (*static_cast<const std::function<void()>*>(given))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&call)), 0);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
}

// A chain of 1,800 one-letter folders (near the path limit), beside a
// zip with leaves under a folder 1,000 levels deep: read, descending,
// printed and dropped on a thread of a small stack.
TEST_F(Allegro5FileSystemTest, ATreeOfAnyDepthIsReadAndDroppedOnASmallStack)
{
    const int depth = 1800;
    ASSERT_LT(Path("tree").size() + 2 * depth + std::string("/end.txt").size(), std::size_t{PATH_MAX});
    // The standard library's making of folders gives up long before the
    // path limit.
    std::string chain = Path("tree");
    ASSERT_EQ(mkdir(chain.c_str(), 0700), 0);
    for (int level = 0; level < depth; ++level) {
        chain += "/d";
        ASSERT_EQ(mkdir(chain.c_str(), 0700), 0) << level;
    }
    std::ofstream(chain + "/end.txt") << "end";
    Zip("tree/deep.zip", LeavesUnder(Levels(1000), 300));
    std::size_t read = 0;
    vorpatest::LogCapture log;
    OnASmallStack([&] {
        Allegro5FileSystem own;
        std::shared_ptr<Folder> tree = own.ReadFolder(FilePath(Path("tree")), true);
        read = tree ? EntriesBelow(*tree) : 0;
        if (tree) {
            tree->PrintContents(Indenter(0, 1));
            tree->PrintContentsAbsolute();
        }
        tree.reset();
    });
    const std::size_t entries = depth + 1 + 1 + 1000 + 300;
    EXPECT_EQ(read, entries);
    // A line for each entry and for the top, in each printout.
    EXPECT_EQ(vorpatest::LinesOf(log.Text()).size(), 2 * (entries + 1));
}

// A chain of one-letter folders "a" below the top, a file at its bottom,
// deeper than a path may be long: made, and removed, a level at a time from
// the folder above, as the standard library's whole paths cannot.
class ChainPastThePathLimit {
public:
    ChainPastThePathLimit(const std::string& path, int depth, const std::string& file) : top(path), leaf(file)
    {
        if (mkdir(top.c_str(), 0700) != 0) {
            return;
        }
        int folder = open(top.c_str(), kFolder);
        for (; folder >= 0 && made < depth; ++made) {
            const int below = mkdirat(folder, "a", 0700) == 0 ? openat(folder, "a", kFolder) : -1;
            close(folder);
            folder = below;
        }
        const int written = folder >= 0 ? openat(folder, leaf.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) : -1;
        whole = made == depth && written >= 0;
        if (written >= 0) {
            close(written);
        }
        if (folder >= 0) {
            close(folder);
        }
    }

    ~ChainPastThePathLimit()
    {
        int folder = open(top.c_str(), kFolder);
        for (int level = 0; folder >= 0 && level < made; ++level) {
            const int below = openat(folder, "a", kFolder);
            close(folder);
            folder = below;
        }
        if (folder >= 0) {
            unlinkat(folder, leaf.c_str(), 0);
        }
        for (; folder >= 0 && made > 0; --made) {
            const int above = openat(folder, "..", kFolder);
            close(folder);
            folder = above;
            if (folder >= 0) {
                unlinkat(folder, "a", AT_REMOVEDIR);
            }
        }
        if (folder >= 0) {
            close(folder);
        }
    }

    ChainPastThePathLimit(const ChainPastThePathLimit&) = delete;
    ChainPastThePathLimit& operator=(const ChainPastThePathLimit&) = delete;

    bool Whole() const { return whole; }

private:
    static constexpr int kFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

    const std::string top;
    const std::string leaf;
    int made = 0;
    bool whole = false;
};

// Allegro asks about an entry, and opens a folder, by its whole path, which
// fails past the limit: the folder there was listed as a file, and the
// levels below it and the file at the bottom dropped without a word. A
// folder is a folder at every level, and what is not read is named.
TEST_F(Allegro5FileSystemTest, AFolderPastThePathLimitIsAFolderAndAWarningNamesItUnread)
{
    const int depth = 3000;
    const ChainPastThePathLimit chain(Path("deep"), depth, "end.txt");
    ASSERT_TRUE(chain.Whole());
    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = Read("deep", true);
    ASSERT_TRUE(tree);
    const Folder* folder = tree.get();
    int levels = 0;
    for (;;) {
        const std::string below = folder->Path() + "/a";
        ASSERT_EQ(folder->Files().count(below), 0u) << "listed as a file at level " << levels + 1;
        const SUBFOLDERMAP subfolders = folder->SubFolders();
        if (subfolders.empty()) {
            break;
        }
        ASSERT_EQ(Keys(subfolders), std::vector<std::string>{below});
        folder = subfolders.at(below).get();
        ++levels;
    }
    if (levels == depth) {
        EXPECT_EQ(Keys(folder->Files()), std::vector<std::string>{folder->Path() + "/end.txt"});
        EXPECT_EQ(log.Text(), "");
    } else {
        EXPECT_GE(folder->Path().size() + 1, std::size_t{PATH_MAX});
        EXPECT_TRUE(folder->Files().empty());
        EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::ReadDirectoryContents - cannot open the folder '" +
                                  folder->Path() + "' : File name too long\n");
    }
}

// PhysicsFS makes the folders of a 7z's name with a call for each, one
// within another, of an empty component too: a 7z of a name thousands of
// levels deep, its header plain or compressed, is refused before PhysicsFS
// reads it, on a thread of a small stack too, and the folder around it
// read; one of empty components between others for that alone, as a zip's.
// In a child, where an overflow ends no other test.
TEST_F(Allegro5FileSystemTest, ADeepArchiveIsRefusedOnASmallStack)
{
    constexpr ArchiveRefusal kTooLong = ArchiveRefusal::PathsTooLong;
    const struct {
        std::string folder;
        std::string name;
        HeaderPacking packing;
        ArchiveRefusal refusal = kTooLong;
        const char* archive = "deep.7z";
    } cases[] = {
        {"deep3000", Levels(3000) + "f", HeaderPacking::Plain},
        {"deep3000z", Levels(3000) + "f", HeaderPacking::Lzma},
        {"deep30000", Levels(30000) + "f", HeaderPacking::Plain},
        {"deep30000z", Levels(30000) + "f", HeaderPacking::Lzma},
        {"empty30000", "a" + std::string(30000, '/') + "f", HeaderPacking::Plain, ArchiveRefusal::EmptyComponent},
        {"emptyfront30000", std::string(30000, '/') + "f", HeaderPacking::Plain},
        // PhysicsFS makes a folder of each empty component of a zip's name
        // too, where the zip reading counted none.
        {"zipempty30000", "a" + std::string(30000, '/') + "f", HeaderPacking::Plain, ArchiveRefusal::EmptyComponent,
         "deep.zip"},
        {"zipbackslashes30000", "a" + std::string(30000, '\\') + "f", HeaderPacking::Plain,
         ArchiveRefusal::EmptyComponent, "deep.zip"},
        {"zipmixed30000", "a" + std::string(15000, '/') + std::string(15000, '\\') + "f", HeaderPacking::Plain,
         ArchiveRefusal::EmptyComponent, "deep.zip"},
    };
    for (const auto& c : cases) {
        const std::string& folder = c.folder;
        const std::string archive = Path(folder + "/" + c.archive);
        if (std::string(c.archive) == "deep.zip") {
            Zip(folder + "/" + c.archive, {{c.name, ""}});
        } else {
            Write(folder + "/" + c.archive, SevenZipOfEmpty({c.name}, c.packing));
        }
        Write(folder + "/beside.txt", "b");
        EXPECT_EXIT(
            {
                vorpatest::LogCapture log;
                bool as_told = false;
                OnASmallStack([&] {
                    Allegro5FileSystem own;
                    const std::shared_ptr<Folder> tree = own.ReadFolder(FilePath(Path(folder)), true);
                    as_told = tree && EntriesBelow(*tree->Archives().at(archive)) == 0 &&
                              Keys(tree->Files()) == std::vector<std::string>{Path(folder + "/beside.txt")};
                });
                as_told = as_told && log.Text() == Refused(archive, c.refusal);
                std::fprintf(stderr, "logged '%s'\n", log.Text().c_str());
                std::_Exit(as_told ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << folder;
    }
}

// The small stack the deepest names within the bounds are read on: under
// ThreadSanitizer, whose frames PhysicsFS's calls go through, four times as
// large.
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t kStackForTheDeepest = std::size_t{1024} * 1024;
#else
constexpr std::size_t kStackForTheDeepest = std::size_t{256} * 1024;
#endif

// The deepest names within the bound on paths make PhysicsFS go as many
// calls deep as it makes folders: 2,048 levels of one-letter folders, and
// in a 7z, where every "/" makes one, 2,895 levels of a name that starts
// with separators (between two others they are refused).
// Mounted and read on a thread of a small stack too, in a child, where an
// overflow ends no other test.
TEST_F(Allegro5FileSystemTest, TheDeepestNamesWithinTheBoundsAreReadOnASmallStack)
{
    // Paths of 0, 1, ... 2,894 bytes for the folders, 2,896 for the name:
    // 4,191,961 bytes, and a folder more would take 4,195,857.
    const std::string separators = std::string(2895, '/') + "f";
    const struct {
        std::string folder;
        std::string archive;
        std::size_t read; // entries below the archive; none for the 7z of separators
    } cases[] = {
        {"deep2047zip", ZipOf({{Levels(2047) + "f", ""}}), 2048},
        {"deep2047z", SevenZipOfEmpty({Levels(2047) + "f"}, HeaderPacking::Lzma), 2048},
        {"separators2895", SevenZipOfEmpty({separators}), 0},
    };
    for (const auto& c : cases) {
        const std::string archive = Path(c.folder + "/" + (c.archive.compare(0, 2, "7z") == 0 ? "deep.7z" : "deep.zip"));
        Write(c.folder + "/" + GetFileName(archive), c.archive);
        EXPECT_EXIT(
            {
                vorpatest::LogCapture log;
                std::size_t read = 0;
                OnASmallStack([&] {
                    Allegro5FileSystem own;
                    const std::shared_ptr<Folder> tree = own.ReadFolder(FilePath(Path(c.folder)), true);
                    read = tree ? EntriesBelow(*tree->Archives().at(archive)) : 0;
                }, kStackForTheDeepest);
                // The 7z's folders of empty names are skipped as names that place
                // them elsewhere; the archive is mounted all the same.
                const bool as_told = (c.read == 0 || read == c.read) &&
                                     log.Text().find("cannot mount") == std::string::npos;
                std::fprintf(stderr, "read %zu entries, logged '%s'\n", read, log.Text().c_str());
                std::_Exit(as_told ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.folder;
    }
}

// The most the reading of an archive at a bound, or of the deepest chain,
// may grow the resident memory by: their paths kept once each come to a few
// MiB, where paths kept as lists of components and copied whole at every
// level took over 100 MiB. A sanitizer keeps memory of its own beside each
// byte used, and AddressSanitizer keeps what is freed for a while before it
// gives it out again, so that what a reading allocates and frees counts
// too: a list grown a name at a time, or a path made of every component of
// every name, took 600 MiB to 1.5 GiB.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::uint64_t kMostGrowthAtTheBounds = std::uint64_t{256} << 20;
#else
constexpr std::uint64_t kMostGrowthAtTheBounds = std::uint64_t{48} << 20;
#endif

// Every entry's path holds the paths of the folders above it: down a chain
// of one-letter folders, the deepest within the bound on paths (2,047
// levels in a 7z) or as deep as the disk lets a path be, the paths add up
// to a few MiB, and a reading that keeps or copies more than each path once
// costs the square of the depth; 24,000 names in one folder, the bound on
// entries, cost what a reading allocates for each. In a child, whose most
// resident memory is that of this reading alone.
TEST_F(Allegro5FileSystemTest, ArchivesAtTheBoundsAndTheDeepestChainsCostNoMoreMemoryThanTheirPaths)
{
    Write("deep7z/deep.7z", SevenZipOfEmpty({Levels(2047) + "f"}, HeaderPacking::Lzma));
    std::vector<std::string> names;
    for (int i = 0; i < 24000; ++i) {
        names.push_back("leaf" + std::to_string(100000 + i));
    }
    Write("wide7z/wide.7z", SevenZipOfEmpty(names, HeaderPacking::Lzma));
    const ChainPastThePathLimit disk(Path("deepdisk"), 3000, "end.txt");
    ASSERT_TRUE(disk.Whole());
    const struct {
        std::string folder;
        std::size_t least; // entries read at least
    } cases[] = {
        {"deep7z", 1 + 2048},
        {"wide7z", 1 + 24000},
        // As far as the path limit lets the disk be read: two bytes a level.
        {"deepdisk", (PATH_MAX - Path("deepdisk").size()) / 2 - 2},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                const bool reset = a5test::ResetResidentMark();
                const std::uint64_t before = a5test::Resident("VmRSS");
                std::size_t read = 0;
                {
                    Allegro5FileSystem own;
                    const std::shared_ptr<Folder> tree = own.ReadFolder(FilePath(Path(c.folder)), true);
                    read = tree ? EntriesBelow(*tree) : 0;
                }
                const std::uint64_t most = a5test::Resident("VmHWM");
                const std::uint64_t grown = most - std::min(before, most);
                std::fprintf(stderr, "read %zu entries, the resident memory grew by %llu MiB\n", read,
                             static_cast<unsigned long long>(grown >> 20));
                std::_Exit(reset && read >= c.least && grown <= kMostGrowthAtTheBounds ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.folder;
    }
}

// PhysicsFS stopped under a mounted archive would leave the thread's
// interfaces pointing into it.
TEST_F(Allegro5FileSystemTest, AFileSystemDestroyedWithAnArchiveMountedUnmountsIt)
{
    Zip("a.zip", {{"a.txt", "a"}});
    auto own = std::make_unique<Allegro5FileSystem>();
    ASSERT_TRUE(own->MountArchive(FilePath(Path("a.zip"))));
    EXPECT_NE(PHYSFS_getMountPoint(Path("a.zip").c_str()), nullptr);
    own.reset();
    EXPECT_EQ(PHYSFS_getMountPoint(Path("a.zip").c_str()), nullptr);
    EXPECT_EQ(Interfaces(), standard);
    // The system's file system still has PhysicsFS.
    EXPECT_NE(PHYSFS_isInit(), 0);
    ASSERT_TRUE(
        ReturnsWithin(std::chrono::seconds(20), [&] { return files->MountArchive(FilePath(Path("a.zip"))); }));
    EXPECT_TRUE(files->GetFileInfo(Path("a.zip/a.txt")).Exists());
    files->UnmountArchive();
}

// Each thread has interfaces of its own: an archive read on one leaves the
// other's alone.
TEST_F(Allegro5FileSystemTest, AnArchiveIsReadOnTheThreadThatReads)
{
    Zip("tree/pack.zip", {{"x.txt", "inside"}});
    std::shared_ptr<Folder> tree;
    Interfaces after_on_reader;
    std::thread reader([&] {
        Allegro5FileSystem own;
        tree = own.ReadFolder(FilePath(Path("tree")), true);
        after_on_reader = Interfaces();
    });
    reader.join();
    ASSERT_TRUE(tree);
    EXPECT_EQ(Keys(tree->Archives().at(Path("tree/pack.zip"))->Files()),
              std::vector<std::string>{Path("tree/pack.zip/x.txt")});
    EXPECT_EQ(after_on_reader, standard);
    EXPECT_EQ(Interfaces(), standard);
}

// ------------------------------------------------------------ sharing

// PhysicsFS's search path is the process's: a second file system's archive,
// mounted in front of the first's, answered for names of the first's.
// The thread's interfaces, switched into the first's archive, took the
// second's disk paths to names inside it.
TEST_F(Allegro5FileSystemTest, AnotherFileSystemsMountOnTheHoldersThreadIsRefused)
{
    // Names inside that are the disk folder's path, and a file beside it.
    const std::string tree = Path("tree");
    Zip("a.zip", {{"same.txt", "1"}, {tree.substr(1) + "/foreign.txt", "a"}, {tree.substr(1) + "/disk.txt", ""}});
    Zip("tree/b.zip", {{"same.txt", std::string(1000, 'b')}, {"b.txt", "b"}});
    Write("tree/disk.txt", "disk");
    const std::string a = Path("a.zip");
    const std::string b = Path("tree/b.zip");
    ASSERT_TRUE(files->MountArchive(FilePath(a)));
    Allegro5FileSystem other;
    vorpatest::LogCapture log;
    EXPECT_FALSE(ReturnsWithin(std::chrono::seconds(20), [&] { return other.MountArchive(FilePath(b)); }));
    EXPECT_EQ(log.Text(), HeldOnThisThread(b, a));
    EXPECT_EQ(PHYSFS_getMountPoint(b.c_str()), nullptr);
    EXPECT_EQ(files->GetFileInfo(a + "/same.txt").Size(), 1u);
    EXPECT_FALSE(files->GetFileInfo(a + "/b.txt").Exists());

    // Its reading there finds the disk, and leaves the thread in the archive.
    log.Clear();
    const std::shared_ptr<Folder> read =
        ReturnsWithin(std::chrono::seconds(20), [&] { return other.ReadFolder(FilePath(tree), true); });
    ASSERT_TRUE(read);
    std::vector<std::string> paths;
    CollectPaths(*read, paths);
    EXPECT_EQ(paths, (std::vector<std::string>{tree, Path("tree/disk.txt"), b}));
    EXPECT_EQ(other.GetFileInfo(Path("tree/disk.txt")).Size(), 4u);
    EXPECT_EQ(log.Text(), HeldOnThisThread(b, a));
    EXPECT_EQ(files->GetFileInfo(a + "/same.txt").Size(), 1u);
    EXPECT_NE(Interfaces(), standard);

    files->UnmountArchive();
    EXPECT_EQ(Interfaces(), standard);
    ASSERT_TRUE(ReturnsWithin(std::chrono::seconds(20), [&] { return other.MountArchive(FilePath(b)); }));
    EXPECT_EQ(other.GetFileInfo(b + "/same.txt").Size(), 1000u);
    other.UnmountArchive();
    EXPECT_EQ(Interfaces(), standard);
}

// Another file system reads the disk through the standard interfaces, and
// gives the thread back both of its own after: a file inside the archive
// mounted on the thread opens as before.
TEST_F(Allegro5FileSystemTest, AFileInsideTheArchiveStillMountedOpensAfterAnotherFileSystemReadsTheDisk)
{
    Zip("a.zip", {{"a.txt", "inside"}});
    Write("tree/disk.txt", "disk");
    Allegro5FileSystem other;
    const std::map<std::string, std::function<bool()>> readings = {
        {"GetFileInfo", [&] { return other.GetFileInfo(Path("tree/disk.txt")).Exists(); }},
        {"ReadFolder", [&] { return other.ReadFolder(FilePath(Path("tree")), true) != nullptr; }},
    };
    for (const auto& [name, reading] : readings) {
        ASSERT_TRUE(files->MountArchive(FilePath(Path("a.zip")))) << name;
        EXPECT_TRUE(reading()) << name;
        EXPECT_EQ(ReadWhole("a.txt"), "inside") << name;
        files->UnmountArchive();
        EXPECT_EQ(Interfaces(), standard) << name;
    }
}

// A flag one thread raises and another waits for, for a while or for good.
class Signal {
public:
    void Raise()
    {
        {
            const std::lock_guard<std::mutex> lock(guard);
            raised = true;
        }
        changed.notify_all();
    }
    void Await()
    {
        std::unique_lock<std::mutex> lock(guard);
        changed.wait(lock, [&] { return raised; });
    }
    bool AwaitFor(std::chrono::milliseconds most)
    {
        std::unique_lock<std::mutex> lock(guard);
        return changed.wait_for(lock, most, [&] { return raised; });
    }

private:
    std::mutex guard;
    std::condition_variable changed;
    bool raised = false;
};

// Reads the archives of a tree as any file system does, and after mounting
// one says so and reads it only when told to.
class PausingFileSystem : public Allegro5FileSystem {
public:
    bool MountArchive(const FilePath& path) override
    {
        const bool done = Allegro5FileSystem::MountArchive(path);
        mounted.Raise();
        go_on.Await();
        return done;
    }

    Signal mounted;
    Signal go_on;
};

// An archive mounted on another thread while a reading goes on went in front
// of the one read: the reading, asking about a name of its own archive, got
// the other's link there, which PhysicsFS follows for ever, and never
// returned. The other mount waits for the reading's archive instead.
TEST_F(Allegro5FileSystemTest, AMountWaitsForTheArchiveAnotherThreadHoldsMounted)
{
    const std::vector<std::vector<ZipEntry>> looping = {
        {{"ok.txt", "ok"}, {"link", "../..?etc/passwd", kSymbolicLink}},
        {{"ok.txt", "ok"}, {std::string("l\0", 2), "/.x", kSymbolicLink}},
    };
    Zip("tree/own.zip", {{"own.txt", "own"}, {"link", "plain"}, {"l", "plain"}});
    const std::string own = Path("tree/own.zip");
    int n = 0;
    for (const std::vector<ZipEntry>& entries : looping) {
        const std::string other = Path("looping" + std::to_string(n++) + ".zip");
        Write(fs::path(other).filename().string(), ZipOf(entries));
        vorpatest::LogCapture log;
        PausingFileSystem reading;
        Allegro5FileSystem mounting;
        std::shared_ptr<Folder> tree;
        bool other_mounted = false;
        ReturnsWithin(std::chrono::seconds(60), [&] {
            Signal read;
            std::thread reader([&] {
                tree = reading.ReadFolder(FilePath(Path("tree")), true);
                read.Raise();
            });
            reading.mounted.Await();
            Signal tried;
            std::thread mounter([&] {
                other_mounted = mounting.MountArchive(FilePath(other));
                tried.Raise();
                read.Await();
                mounting.UnmountArchive();
            });
            // Long enough for a mount that does not wait.
            tried.AwaitFor(std::chrono::milliseconds(1000));
            reading.go_on.Raise();
            reader.join();
            mounter.join();
        });
        EXPECT_TRUE(other_mounted) << other;
        ASSERT_TRUE(tree) << other;
        std::vector<std::string> inside;
        CollectPaths(*tree->Archives().at(own), inside);
        EXPECT_EQ(inside, (std::vector<std::string>{own, own + "/l", own + "/link", own + "/own.txt"})) << other;
        EXPECT_EQ(log.Text(), "") << other;
        EXPECT_EQ(Interfaces(), standard);
    }
}

// The mount was held under the id of the thread that mounted it, which the
// system gives to the next thread made once that one has ended: the new
// thread's mount was refused at once, as on the holder's own thread, where
// it is to wait as on any other.
TEST_F(Allegro5FileSystemTest, AMountWaitsForTheArchiveOfAThreadThatEndedWhateverIdTheNextThreadIsGiven)
{
    Zip("a.zip", {{"a.txt", "a"}});
    Zip("b.zip", {{"b.txt", "b"}});
    Allegro5FileSystem holding;
    Allegro5FileSystem waiting;
    vorpatest::LogCapture log;
    std::thread::id ended;
    std::thread::id next_id;
    bool held = false;
    bool mounted = false;
    bool read = false;
    bool waited = false;
    // The watchdog's thread is made first, so that it cannot take the ended
    // thread's id.
    ReturnsWithin(std::chrono::seconds(60), [&] {
        std::thread([&] {
            ended = std::this_thread::get_id();
            held = holding.MountArchive(FilePath(Path("a.zip")));
        }).join();
        Signal tried;
        std::thread next([&] {
            next_id = std::this_thread::get_id();
            mounted = waiting.MountArchive(FilePath(Path("b.zip")));
            tried.Raise();
            read = waiting.GetFileInfo(Path("b.zip/b.txt")).Exists();
            waiting.UnmountArchive();
        });
        // Long enough for a mount that does not wait.
        waited = !tried.AwaitFor(std::chrono::milliseconds(1000));
        holding.UnmountArchive();
        next.join();
    });
    ASSERT_TRUE(held);
    ASSERT_EQ(next_id, ended) << "the new thread was given an id of its own: the test holds nothing";
    EXPECT_TRUE(waited);
    EXPECT_TRUE(mounted);
    EXPECT_TRUE(read);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Interfaces(), standard);
}

// Two file systems, each reading a tree with an archive of its own on a
// thread of its own, round after round: each saw the other's archive's
// entries among its own whenever both were mounted at once.
TEST_F(Allegro5FileSystemTest, FileSystemsOnTwoThreadsEachReadTheirOwnArchivesAlone)
{
    constexpr int kRounds = 50;
    const std::vector<std::string> names = {"first", "second"};
    std::vector<std::vector<std::string>> expected;
    for (const std::string& name : names) {
        Zip(name + "/" + name + ".zip", {{name + ".txt", name},
                                         {name + "_dir/", ""},
                                         {name + "_dir/" + name + "_in.txt", name},
                                         {"both.txt", name}});
        Write(name + "/" + name + "_disk.txt", name);
        const std::string archive = Path(name + "/" + name + ".zip");
        std::vector<std::string> paths{Path(name), Path(name + "/" + name + "_disk.txt"), archive,
                                       archive + "/both.txt", archive + "/" + name + ".txt",
                                       archive + "/" + name + "_dir", archive + "/" + name + "_dir/" + name + "_in.txt",
                                       std::to_string(name.size())};
        expected.push_back(paths);
    }
    std::vector<std::vector<std::string>> foreign(names.size());
    vorpatest::LogCapture log;
    ReturnsWithin(std::chrono::seconds(120), [&] {
        std::vector<std::thread> readers;
        for (std::size_t i = 0; i < names.size(); ++i) {
            readers.emplace_back([&, i] {
                Allegro5FileSystem own;
                for (int round = 0; round < kRounds; ++round) {
                    const std::shared_ptr<Folder> tree = own.ReadFolder(FilePath(Path(names[i])), true);
                    std::vector<std::string> paths;
                    if (tree && !tree->Archives().empty()) {
                        CollectPaths(*tree, paths);
                        // A name both archives hold, as large as the name of the tree.
                        const ArchiveFile* const archive = tree->Archives().begin()->second.get();
                        const auto inside = archive->Files();
                        const auto both = inside.find(archive->Path() + "/both.txt");
                        if (both != inside.end()) {
                            paths.push_back(std::to_string(both->second->Info().Size()));
                        }
                    }
                    if (paths != expected[i]) {
                        foreign[i] = paths;
                    }
                }
            });
        }
        for (std::thread& reader : readers) {
            reader.join();
        }
    });
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(foreign[i].empty()) << names[i] << " read " << testing::PrintToString(foreign[i]);
    }
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Interfaces(), standard);
}

// An archive with a file of it open stays in PhysicsFS's search path after
// its unmount: a mount made then listed its entries beside the new one's.
TEST_F(Allegro5FileSystemTest, AnArchivePhysFSStillHoldsKeepsEveryMountOut)
{
    Zip("a.zip", {{"a.txt", "a"}});
    Zip("tree/b.zip", {{"b.txt", "b"}});
    const std::string a = Path("a.zip");
    const std::string b = Path("tree/b.zip");
    ASSERT_TRUE(files->MountArchive(FilePath(a)));
    ALLEGRO_FILE* const open = al_fopen("a.txt", "rb");
    ASSERT_NE(open, nullptr);
    vorpatest::LogCapture log;
    files->UnmountArchive();
    const std::string still_open = PHYSFS_getErrorByCode(PHYSFS_ERR_FILES_STILL_OPEN);
    EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::UnmountArchive - cannot unmount '" + a + "' : " +
                              still_open + "\n");
    log.Clear();
    Allegro5FileSystem other;
    const std::shared_ptr<Folder> refused =
        ReturnsWithin(std::chrono::seconds(20), [&] { return other.ReadFolder(FilePath(Path("tree")), true); });
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Archives().at(b)->Files().empty());
    EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" + b +
                              "' : PhysicsFS still holds the archive '" + a + "' : " + still_open + "\n");
    EXPECT_EQ(Interfaces(), standard);

    al_fclose(open);
    log.Clear();
    const std::shared_ptr<Folder> tree =
        ReturnsWithin(std::chrono::seconds(20), [&] { return other.ReadFolder(FilePath(Path("tree")), true); });
    ASSERT_TRUE(tree);
    EXPECT_EQ(Keys(tree->Archives().at(b)->Files()), std::vector<std::string>{b + "/b.txt"});
    EXPECT_EQ(PHYSFS_getMountPoint(a.c_str()), nullptr);
    EXPECT_EQ(log.Text(), "");
}

// ------------------------------------------------------------ readers

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// A Build engine group file: a type PhysicsFS reads but no archive here.
std::string GroupFileOf(const std::string& name, const std::string& data)
{
    std::string group = "KenSilverman";
    Put(group, 1, 4);
    group += name + std::string(12 - name.size(), '\0');
    Put(group, static_cast<std::uint32_t>(data.size()), 4);
    return group + data;
}

// PhysicsFS offers a file to each of its readers whatever the file's name;
// one of them, of a type that is no archive here, never returns on the first
// bytes below.
TEST_F(Allegro5FileSystemTest, AnArchiveIsSeenOnlyByTheReadersOfTheListedTypes)
{
    const struct {
        std::string name;
        std::string bytes;
    } cases[] = {
        {"loops.zip", FromHex("44484661000000000000000000000000efffffff")},
        {"group.zip", GroupFileOf("x.txt", "x")},
        {"group.7z", GroupFileOf("x.txt", "x")},
    };
    for (const auto& c : cases) {
        Write("tree/" + c.name, c.bytes);
    }
    Write("tree/good.zip", ZipOf({{"g.txt", "g"}}));
    vorpatest::LogCapture log;
    const std::shared_ptr<Folder> tree = ReturnsWithin(std::chrono::seconds(60), [&] { return Read("tree", true); });
    ASSERT_TRUE(tree);
    for (const auto& c : cases) {
        const std::string archive = Path("tree/" + c.name);
        EXPECT_TRUE(tree->Archives().at(archive)->Files().empty()) << c.name;
        EXPECT_NE(log.Text().find("VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" + archive +
                                  "' : "),
                  std::string::npos)
            << log.Text();
    }
    EXPECT_EQ(Keys(tree->Archives().at(Path("tree/good.zip"))->Files()),
              std::vector<std::string>{Path("tree/good.zip/g.txt")});
}

TEST_F(Allegro5FileSystemTest, OnlyAFileNamedAsAListedArchiveIsMounted)
{
    const std::string zip = ZipOf({{"x.txt", "x"}});
    Write("pack.dat", zip);
    Write("pack", zip);
    for (const char* name : {"pack.dat", "pack"}) {
        vorpatest::LogCapture log;
        EXPECT_FALSE(files->MountArchive(FilePath(Path(name))));
        EXPECT_EQ(log.Text(), "VORPA WARN     : Allegro5FileSystem::MountArchive - cannot mount '" + Path(name) +
                                  "' : its name is not that of an archive\n");
        EXPECT_EQ(PHYSFS_getMountPoint(Path(name).c_str()), nullptr);
        EXPECT_EQ(Interfaces(), standard);
    }
}

// ------------------------------------------------------------ contract

struct Allegro5Files {
    static std::unique_ptr<FileSystem> MakeFileSystem()
    {
        a5test::StartedAllegro();
        return std::make_unique<Allegro5FileSystem>();
    }

    static void AddFolder(FileSystem&, const std::string& path) { fs::create_directories(path); }

    static void AddFile(FileSystem&, const std::string& path) { std::ofstream(path) << "x"; }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Allegro5, FileSystemContract, Allegro5Files);
