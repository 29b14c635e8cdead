// Path functions, the file-system entry model and folder trees built by hand.

#include "Vorpa/Exception.hpp"
#include "Vorpa/File.hpp"
#include "Vorpa/FileSystem.hpp"

#include "DoubleBackend.hpp"
#include "FileSystemContract.hpp"
#include "TestSystem.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using vorpatest::LinesOf;
using vorpatest::LogCapture;
using vorpatest::RegexEscape;
using vorpatest::TestFileSystem;
using Strings = std::vector<std::string>;

namespace {

// The front list is taken by value so the result is built in it and returned; Join({"a"}, {"b"})
// is {"a", "b"}.
Strings Join(Strings front, const Strings& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// Builds a climb of that many levels, so Climb(2) is "../../" and Climb(0) is empty.
std::string Climb(std::size_t levels)
{
    std::string up;
    for (std::size_t i = 0; i < levels; ++i) {
        up += "../";
    }
    return up;
}

// This is the exact message the resolver gives for a path it cannot place, including its trailing
// newline. Log lines add one more newline after it.
std::string CannotResolve(const std::string& path)
{
    return "GetAbsolutePathComponents - cannot resolve path '" + path + "'\n";
}

// Runs each test in the directory work/x of a tree of its own, so that
// relative paths resolve against a known place, and goes back afterwards.
class PathTest : public testing::Test {
protected:
    // The previous directory is saved before changing, so TearDown can restore it. The tree's root
    // is read first because work/x is created under it.
    void SetUp() override
    {
        previous = fs::current_path();
        root = tree.Path();
        fs::create_directories(root / "work" / "x");
        fs::current_path(root / "work" / "x");
        // Components are taken from the directory actually entered, so they begin with the empty
        // entry that marks the root.
        here = ExplodePath(fs::current_path().string());
    }

    // Restores the directory so later tests do not start inside this test's tree.
    void TearDown() override { fs::current_path(previous); }

    // The components of the current directory with a relative path behind.
    Strings Here(const Strings& relative) const { return Join(here, relative); }
    // The current directory as the standard library reports it, used to compare against sanitized
    // text.
    std::string HereText() const { return fs::current_path().string(); }

    // Member initializers run before SetUp, so the scratch tree already exists when SetUp asks for
    // its path.
    vorpatest::ScratchFolder tree{vorpatest::CurrentTestFolder("tree")};
    fs::path previous;
    fs::path root;
    // Components of work/x inside the tree, starting with the empty root entry.
    Strings here;
};

// A folder with its registration operations open, for the checks of the
// folder's own operations.
class OpenFolder : public Folder {
public:
    using Folder::Folder;
    using Folder::RegisterArchiveFile;
    using Folder::RegisterFile;
    using Folder::RegisterSubFolder;
};

// Builds an entry that exists, with the given mode, times 1, 2 and 3, and size 4; the file tests
// read that size back.
FSInfo Info(const std::string& path, int mode = FS_MODE_FILE)
{
    return FSInfo(FilePath(path), true, FSMode(mode), 1, 2, 3, 4);
}

std::shared_ptr<File> NewFile(const std::string& path)
{
    return std::make_shared<File>(Info(path));
}

// Folders get only the read bit. Without the file bit, FSMode counts them as directories.
std::shared_ptr<Folder> NewFolder(const std::string& path)
{
    return std::make_shared<Folder>(Info(path, FS_MODE_READ));
}

std::shared_ptr<ArchiveFile> NewArchive(const std::string& path)
{
    return std::make_shared<ArchiveFile>(Info(path));
}

// Collects keys in the map's own iteration order, so comparisons also check the order in which
// entries are kept.
template <typename Map>
Strings Keys(const Map& map)
{
    Strings keys;
    for (const auto& entry : map) {
        keys.push_back(entry.first);
    }
    return keys;
}

} // namespace

// ------------------------------------------------------------ name parts

TEST(PathParts, FileNamesAndExtensions)
{
    // The name is everything after the last separator of either kind, and it is empty after a
    // trailing separator. The extension is what follows the name's last dot and is empty when the
    // dot ends it, so archive.tar.gz gives gz.
    const struct {
        const char* path;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\a\\b.txt", "b.txt", "txt"},
        {"b.txt", "b.txt", "txt"},
        {"/x/y/", "", ""},
        {"C:\\a/mixed\\archive.tar.gz", "archive.tar.gz", "gz"},
        {"dir/name.", "name.", ""},
        {"dir/name", "name", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
        // The extension is taken from the name rather than the whole path.
        EXPECT_EQ(GetFileExt(GetFileName(c.path)), c.ext) << c.path;
    }
}

TEST(PathParts, TheSeparatorOfThisPlatformIsTheSlash)
{
    // The joined-path expectations below are written with this separator.
    EXPECT_EQ(NativePathSeparator(), '/');
}

TEST(PathParts, ExplodePathSplitsAtRunsOfEitherSeparator)
{
    // Runs of separators collapse into one split. A leading separator leaves an empty first
    // component marking the root, so "/" and "//" both give one empty component, and a
    // double-backslash server prefix gives the same leading empty entry. Dot components are kept,
    // not resolved.
    const struct {
        const char* path;
        Strings components;
    } cases[] = {
        {"C:/a//b/", {"C:", "a", "b"}},
        {"/x", {"", "x"}},
        {"", {}},
        {"a\\b/c", {"a", "b", "c"}},
        {"\\\\server\\share", {"", "server", "share"}},
        {"/", {""}},
        {"//", {""}},
        {"./a/../b", {".", "a", "..", "b"}},
        {"name", {"name"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExplodePath(c.path), c.components) << c.path;
    }
}

// ---------------------------------------------------- absolute paths

TEST_F(PathTest, AbsolutePathsStandOnTheirOwn)
{
    // Resolution drops "." and lets ".." remove the component before it. The sanitized text joins
    // with slashes and keeps a trailing slash for a bare drive or root. For "C:/a/../..x/./y/..",
    // a is removed, ..x stays as a name, and y is added then removed, leaving C:/..x.
    const struct {
        const char* path;
        Strings components;
        const char* sane;
    } cases[] = {
        {"C:\\games\\chess\\save.txt", {"C:", "games", "chess", "save.txt"}, "C:/games/chess/save.txt"},
        {"C:/a/./b", {"C:", "a", "b"}, "C:/a/b"},
        {"/home/u/f.txt", {"", "home", "u", "f.txt"}, "/home/u/f.txt"},
        {"//a//b//", {"", "a", "b"}, "/a/b"},
        {"d:\\", {"d:"}, "d:/"},
        {"C:", {"C:"}, "C:/"},
        {"/", {""}, "/"},
        // ".." in an absolute path climbs within that path.
        {"/a/b/../c", {"", "a", "c"}, "/a/c"},
        {"C:/a/../..x/./y/..", {"C:", "..x"}, "C:/..x"},
        {"/a/..", {""}, "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetAbsolutePath(c.path), c.components) << c.path;
        EXPECT_EQ(SanitizePath(c.path), c.sane) << c.path;
    }
}

TEST_F(PathTest, RelativePathsStandInTheCurrentDirectory)
{
    // The components of work, one level above the current directory.
    const Strings up(here.begin(), here.end() - 1);
    // Relative paths are joined to the current directory before resolving. So "a/b/../../../y"
    // climbs back out of b and a, then one level more, and lands in work.
    const struct {
        const char* path;
        Strings components;
    } cases[] = {
        {"saves\\g.txt", Here({"saves", "g.txt"})},
        {"saves//g.txt/", Here({"saves", "g.txt"})},
        {"./a/./b", Here({"a", "b"})},
        {"a/..", here},
        {"", here},
        {".", here},
        {"./.", here},
        {"../y", Join(up, {"y"})},
        {"a/b/../../../y", Join(up, {"y"})},
        // Only a letter and a colon make a drive.
        {"a:b/x", Here({"a:b", "x"})},
        {"12:/x", Here({"12:", "x"})},
        // A drive behind a "." is an ordinary name in the current directory.
        {"./C:", Here({"C:"})},
        {"./C:/..", here},
        {"./C:/x", Here({"C:", "x"})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetAbsolutePath(c.path), c.components) << c.path;
    }
    // Backslashes in relative input come out as slashes after the current directory.
    EXPECT_EQ(SanitizePath("saves\\g.txt"), HereText() + "/saves/g.txt");
    // An empty path sanitizes to the current directory itself.
    EXPECT_EQ(SanitizePath(""), HereText());
    // Climbing to the root is fine; the root stays absolute.
    EXPECT_EQ(SanitizePath(Climb(here.size() - 1) + "y"), "/y");
}

TEST_F(PathTest, TheCurrentDirectoryIsTheProcesssOwn)
{
    // Both calls report the process directory, which is absolute: its first component is the empty
    // root.
    EXPECT_EQ(CurrentDirectory(), HereText());
    EXPECT_EQ(GetCWD(), HereText());
    EXPECT_EQ(ExplodePath(CurrentDirectory()).front(), "");
}

TEST_F(PathTest, ACurrentDirectoryLongerThanAnyFixedBufferIsRead)
{
    fs::path deep = fs::current_path();
    // Adds 100-character names until the path is at least 1500 characters long.
    while (deep.string().size() < 1500) {
        deep /= std::string(100, 'd');
    }
    fs::create_directories(deep);
    fs::current_path(deep);
    EXPECT_EQ(CurrentDirectory(), deep.string());
    // Relative paths resolve against the long directory as well.
    EXPECT_EQ(SanitizePath("f.txt"), deep.string() + "/f.txt");
}

TEST_F(PathTest, AVanishedCurrentDirectoryIsAnErrorNotAPath)
{
    fs::create_directories(root / "gone");
    fs::current_path(root / "gone");
    // The process stays in a directory that no longer exists.
    fs::remove(root / "gone");
    LogCapture log;
    EXPECT_EQ(CurrentDirectory(), "");
    // rfind from position 0 checks only that the log starts with this prefix; the reason text that
    // follows is left unchecked.
    EXPECT_EQ(log.Text().rfind("VORPA ERROR    : CurrentDirectory - cannot read the current directory : ", 0), 0u)
        << log.Text();
    // Absolute paths need no current directory.
    EXPECT_EQ(SanitizePath("/a/b"), "/a/b");
}

TEST_F(PathTest, UnresolvablePathsEndTheProgram)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // Each path climbs above its root. In "/a/../../b", the first .. removes a and the second
    // would remove the root itself.
    for (const std::string path : {"/..", "C:/../x", "/a/../../b", "C:\\a\\..\\..\\b"}) {
        VORPA_EXPECT_FATAL(GetAbsolutePath(path), "VORPA ERROR    : " + RegexEscape(CannotResolve(path)));
    }
    // Climbing one level above the root would drop the root and leave the
    // relative path "y".
    VORPA_EXPECT_FATAL(SanitizePath(Climb(ExplodePath(CurrentDirectory()).size()) + "y"),
                       "VORPA ERROR    : GetAbsolutePathComponents - cannot resolve path '(\\.\\./)+y'\n");
    // FilePath resolves on construction, so a climb of 100 levels from the current directory fails
    // as well.
    VORPA_EXPECT_FATAL(FilePath(Climb(100) + "y"), "cannot resolve path '(\\.\\./)+y'");
    // A relative path needs the current directory, so once that directory is removed even "x"
    // cannot be resolved.
    VORPA_EXPECT_FATAL(
        {
            fs::create_directories("gone");
            fs::current_path("gone");
            fs::remove(fs::current_path());
            SanitizePath("x");
        },
        "VORPA ERROR    : " + RegexEscape(CannotResolve("x")));
}

TEST_F(PathTest, UnresolvablePathsRaise)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    // Climbing here.size() levels removes every folder of the current directory and then the root;
    // one level fewer ends at the root. With components {"", "a", "b"}, three climbs would remove
    // b, then a, then the root.
    const std::string too_high = Climb(here.size()) + "y";
    // All items of the list must share one type, hence too_high.c_str(); each item is copied into
    // the std::string path.
    for (const std::string path : {"/..", "C:/../x", "/a/../../b", "C:\\a\\..\\..\\b", too_high.c_str()}) {
        LogCapture log;
        try {
            SanitizePath(path);
            ADD_FAILURE() << "no exception for '" << path << "'";
        } catch (const VorpaException& e) {
            EXPECT_EQ(e.error, CannotResolve(path));
        }
        // Raising also logs the message once, followed by the log's own newline.
        EXPECT_EQ(log.Text(), "VORPA ERROR    : " + CannotResolve(path) + "\n");
    }
    fs::create_directories(root / "gone");
    fs::current_path(root / "gone");
    fs::remove(root / "gone");
    LogCapture log;
    // When checks are not fatal, the vanished-directory case raises instead of returning a path.
    EXPECT_THROW(SanitizePath("x"), VorpaException);
    EXPECT_NE(log.Text().find(CannotResolve("x")), std::string::npos);
}

// ------------------------------------------------------------ FilePath

TEST_F(PathTest, FilePathSplitsDriveFoldersAndFile)
{
    // The current directory's folders, the first component being the root.
    const Strings cwd(here.begin() + 1, here.end());
    // Drive is the root with its separator, and Folders lists what lies between drive and file.
    // Folder is the drive plus folders with a trailing separator, and File is the last component,
    // so a trailing separator does not stop "u" from being the file. The empty path stands for the
    // current directory, whose last name is x; dropping one character from HereText leaves its
    // folder with the trailing separator.
    const struct {
        std::string path;
        std::string drive;
        Strings folders;
        std::string folder;
        std::string file;
        std::string full;
    } cases[] = {
        {"C:\\games\\chess\\save.txt", "C:/", {"games", "chess"}, "C:/games/chess/", "save.txt",
         "C:/games/chess/save.txt"},
        {"/home/u/f.txt", "/", {"home", "u"}, "/home/u/", "f.txt", "/home/u/f.txt"},
        {"/home/u/", "/", {"home"}, "/home/", "u", "/home/u"},
        {"/top", "/", {}, "/", "top", "/top"},
        // The root of a drive has no file, and its path keeps the separator.
        {"/", "/", {}, "/", "", "/"},
        {"C:\\", "C:/", {}, "C:/", "", "C:/"},
        {"saves/g.txt", "/", Join(cwd, {"saves"}), HereText() + "/saves/", "g.txt", HereText() + "/saves/g.txt"},
        {"", "/", Strings(cwd.begin(), cwd.end() - 1), HereText().substr(0, HereText().size() - 1), "x",
         HereText()},
    };
    for (const auto& c : cases) {
        const FilePath path(c.path);
        EXPECT_EQ(path.Drive(), c.drive) << c.path;
        EXPECT_EQ(path.Folders(), c.folders) << c.path;
        EXPECT_EQ(path.Folder(), c.folder) << c.path;
        EXPECT_EQ(path.File(), c.file) << c.path;
        EXPECT_EQ(path.Path(), c.full) << c.path;
    }
}

// A child path is built from its folder's without parsing the whole text
// again; it must name exactly what the text of both joined names.
TEST_F(PathTest, AChildPathIsTheFolderPathAndTheNameJoined)
{
    const std::string parents[] = {"/", "C:\\", "C:", "/top", "/home/u", "C:/games/chess", "saves", "/a/b/c/d/e"};
    const std::string names[] = {
        "f.txt", "archive.tar.gz", ".hidden", "...", "ends.", "with space", "C:", "..",  ".",
        "",      "a/b",            "a\\b",  "/x",  "x/",    "//",         "a//b", "./y", "../y",
    };
    for (const std::string& parent_text : parents) {
        const FilePath parent(parent_text);
        for (const std::string& name : names) {
            // A root parent has an empty file part. Any name starting with ".." is skipped for it,
            // including "...".
            const bool climbs_above_root = parent.File().empty() && name.rfind("..", 0) == 0;
            if (climbs_above_root) {
                continue;
            }
            // The reference parses the joined text in full. Child must agree with it on every
            // part, including for names with separators, dots, a drive, or nothing at all.
            const FilePath joined(parent.Path() + "/" + name);
            const FilePath child = parent.Child(name);
            const std::string what = parent.Path() + " + " + name;
            EXPECT_EQ(child.Drive(), joined.Drive()) << what;
            EXPECT_EQ(child.Folders(), joined.Folders()) << what;
            EXPECT_EQ(child.Folder(), joined.Folder()) << what;
            EXPECT_EQ(child.File(), joined.File()) << what;
            EXPECT_EQ(child.Path(), joined.Path()) << what;
        }
    }
    // A child of a root gets no doubled separator, its folder keeps the drive's separator, and
    // ".." removes the parent's last name.
    EXPECT_EQ(FilePath("/").Child("x").Path(), "/x");
    EXPECT_EQ(FilePath("C:/").Child("x").Folder(), "C:/");
    EXPECT_EQ(FilePath("/a/b").Child("c").Folder(), "/a/b/");
    EXPECT_EQ(FilePath("/a/b").Child("..").Path(), "/a");
}

TEST(FilePath, CopiesAndAssignmentsTakeEveryPart)
{
    const FilePath original("C:/a/b/c.txt");
    FilePath copy(original);
    EXPECT_EQ(copy.Path(), "C:/a/b/c.txt");
    // Assigning a path with no folders must clear the folders copied earlier, and assigning the
    // original back must restore all of them.
    copy = FilePath("/x");
    EXPECT_EQ(copy.Path(), "/x");
    EXPECT_EQ(copy.Folder(), "/");
    EXPECT_EQ(copy.Folders(), Strings{});
    copy = original;
    EXPECT_EQ(copy.Folders(), (Strings{"a", "b"}));
    EXPECT_EQ(copy.Folder(), "C:/a/b/");
    EXPECT_EQ(copy.File(), "c.txt");
}

// ------------------------------------------------------ FSMode and FSInfo

TEST(FSMode, EachBitAnswersItsQuestion)
{
    const FSMode none(0);
    // Mode 0 has no file bit and counts as a directory, while the file bit alone makes a file.
    EXPECT_TRUE(none.IsDir());
    EXPECT_FALSE(none.IsFile() || none.CanRead() || none.CanWrite() || none.CanExecute() || none.IsHidden() ||
                 none.IsSystem());
    const FSMode file(FS_MODE_FILE);
    EXPECT_TRUE(file.IsFile());
    EXPECT_FALSE(file.IsDir());
    const struct {
        int bit;
        bool (FSMode::*test)() const;
    } bits[] = {
        {FS_MODE_READ, &FSMode::CanRead},     {FS_MODE_WRITE, &FSMode::CanWrite},
        {FS_MODE_EXECUTE, &FSMode::CanExecute}, {FS_MODE_HIDDEN, &FSMode::IsHidden},
        {FS_MODE_SYSTEM, &FSMode::IsSystem},  {FS_MODE_FILE, &FSMode::IsFile},
    };
    // Each query is true for its bit alone and false for 63 with only that bit cleared, so other
    // bits being set do not make it true.
    for (const auto& b : bits) {
        EXPECT_TRUE((FSMode(b.bit).*b.test)()) << b.bit;
        EXPECT_FALSE((FSMode(63 & ~b.bit).*b.test)()) << b.bit;
    }
    // The raw mode is kept as given.
    EXPECT_EQ(FSMode(33).mode, 33u);
}

TEST(FSInfo, HoldsWhatThePlatformSaid)
{
    // An info built from a path alone reports a missing entry with zero mode, times and size.
    const FSInfo unknown(FilePath("/no/such"));
    EXPECT_EQ(unknown.Path(), "/no/such");
    EXPECT_FALSE(unknown.Exists());
    EXPECT_EQ(unknown.Mode().mode, 0u);
    EXPECT_EQ(unknown.TimeCreated(), 0);
    EXPECT_EQ(unknown.TimeModified(), 0);
    EXPECT_EQ(unknown.TimeAccessed(), 0);
    EXPECT_EQ(unknown.Size(), 0u);

    // A size of 2 to the 40th does not fit in 32 bits, so reading it back shows the size is kept
    // whole. The backslash path is normalized to slashes.
    const FSInfo known(FilePath("C:\\big.bin"), true, FSMode(FS_MODE_FILE | FS_MODE_READ), 10, 20, 30,
                       std::uint64_t{1} << 40);
    // Assigning over an info with nothing known must take every field of the known one.
    FSInfo copy = unknown;
    copy = known;
    EXPECT_EQ(copy.Path(), "C:/big.bin");
    EXPECT_TRUE(copy.Exists());
    EXPECT_EQ(copy.Mode().mode, 33u);
    EXPECT_EQ(copy.TimeCreated(), 10);
    EXPECT_EQ(copy.TimeModified(), 20);
    EXPECT_EQ(copy.TimeAccessed(), 30);
    EXPECT_EQ(copy.Size(), std::uint64_t{1} << 40);
}

// --------------------------------------------------------- entries

TEST(File, NameAndExtensionComeFromThePath)
{
    // The extension is only the part after the last dot, and an entry not yet registered has no
    // parent.
    const File archive(Info("C:/a/archive.tar.gz"));
    EXPECT_EQ(archive.Name(), "archive.tar.gz");
    EXPECT_EQ(archive.Ext(), "gz");
    EXPECT_EQ(archive.Path(), "C:/a/archive.tar.gz");
    EXPECT_EQ(archive.Info().Size(), 4u);
    EXPECT_EQ(archive.Parent(), nullptr);
    const File plain(Info("/a/README"));
    EXPECT_EQ(plain.Name(), "README");
    EXPECT_EQ(plain.Ext(), "");
}

// Entries are keyed by full path. Registering a second file with the same path therefore replaces
// the first, and the first's parent is cleared.
TEST(Folder, RegistersItsEntriesByFullPath)
{
    TestFileSystem files;
    const auto root = NewFolder("/root");
    const auto first = NewFile("/root/a.txt");
    const auto second = NewFile("/root/a.txt");
    const auto sub = NewFolder("/root/sub");
    const auto archive = NewArchive("/root/pack.zip");
    files.RegisterFile(root.get(), first);
    files.RegisterFile(root.get(), second);
    files.RegisterSubFolder(root.get(), sub);
    files.RegisterArchiveFile(root.get(), archive);

    ASSERT_EQ(Keys(root->Files()), Strings{"/root/a.txt"});
    EXPECT_EQ(root->Files().at("/root/a.txt"), second);
    EXPECT_EQ(second->Parent(), root.get());
    EXPECT_EQ(first->Parent(), nullptr); // replaced: no longer in the folder
    EXPECT_EQ(root->SubFolders().at("/root/sub"), sub);
    EXPECT_EQ(sub->Parent(), root.get());
    EXPECT_EQ(root->Archives().at("/root/pack.zip"), archive);
    EXPECT_EQ(archive->Parent(), root.get());
    EXPECT_EQ(root->Name(), "root");
    EXPECT_EQ(root->Path(), "/root");
    EXPECT_EQ(root->Parent(), nullptr);
}

TEST(Folder, AnArchiveIsAFileAndAFolder)
{
    TestFileSystem files;
    const auto archive = NewArchive("C:/a/pack.tar.gz");
    const Folder& as_folder = *archive;
    EXPECT_EQ(as_folder.Path(), "C:/a/pack.tar.gz");
    EXPECT_EQ(archive->Path(), "C:/a/pack.tar.gz");
    EXPECT_EQ(archive->Name(), "pack.tar.gz");
    EXPECT_EQ(archive->Ext(), "gz");
    EXPECT_EQ(as_folder.Name(), "pack.tar.gz");
    // An archive also takes entries as a folder, through the same registration.
    files.RegisterFile(archive.get(), NewFile("/inner.txt"));
    EXPECT_EQ(Keys(archive->Files()), Strings{"/inner.txt"});
}

TEST(Folder, EntriesThatOutliveTheirFolderForgetIt)
{
    TestFileSystem files;
    auto root = NewFolder("/root");
    const auto file = NewFile("/root/f");
    const auto sub = NewFolder("/root/sub");
    const auto archive = NewArchive("/root/p.zip");
    files.RegisterFile(root.get(), file);
    files.RegisterSubFolder(root.get(), sub);
    files.RegisterArchiveFile(root.get(), archive);
    // Moved on to another folder: that one is its folder now.
    const auto other = NewFolder("/other");
    const auto moved = NewFile("/root/g");
    // moved is registered in root and then in other, so its parent is other by the time root goes
    // away.
    files.RegisterFile(root.get(), moved);
    files.RegisterFile(other.get(), moved);

    // Releasing the test's hold destroys root, and each entry still held elsewhere whose parent
    // was root loses that parent.
    root.reset();

    EXPECT_EQ(file->Parent(), nullptr);
    EXPECT_EQ(sub->Parent(), nullptr);
    EXPECT_EQ(archive->Parent(), nullptr);
    EXPECT_EQ(moved->Parent(), other.get());
}

// Only the folders that no one else holds are taken apart with the folder
// above them: one the caller still holds, at any depth, keeps its subfolders
// and archives, and they keep it as their folder.
TEST(Folder, AFolderStillHeldKeepsItsFoldersWhenItsFolderGoes)
{
    TestFileSystem files;
    auto root = NewFolder("/root");
    auto mid = NewFolder("/root/mid");
    auto sub = NewFolder("/root/sub");
    auto deep = NewFolder("/root/mid/deep");
    files.RegisterSubFolder(root.get(), mid);
    files.RegisterSubFolder(root.get(), sub);
    files.RegisterSubFolder(mid.get(), deep);
    // Each held folder gets a two-level chain of subfolders, an archive and a file. below is
    // handed over by move, so the held folder is its only holder.
    for (Folder* const held : {sub.get(), deep.get()}) {
        auto below = NewFolder(held->Path() + "/below");
        files.RegisterSubFolder(below.get(), NewFolder(held->Path() + "/below/further"));
        files.RegisterSubFolder(held, std::move(below));
        files.RegisterArchiveFile(held, NewArchive(held->Path() + "/p.zip"));
        files.RegisterFile(held, NewFile(held->Path() + "/f"));
    }
    // The test drops mid first, leaving root as its only holder, while deep is still held by the
    // test through its own pointer.
    mid.reset();

    // Destroying root takes mid apart with it. sub and deep survive with their contents and only
    // lose their parent.
    root.reset();

    for (Folder* const held : {sub.get(), deep.get()}) {
        const std::string path = held->Path();
        EXPECT_EQ(held->Parent(), nullptr) << path;
        ASSERT_EQ(Keys(held->SubFolders()), Strings{path + "/below"}) << path;
        const Folder& below = *held->SubFolders().at(path + "/below");
        EXPECT_EQ(below.Parent(), held) << path;
        EXPECT_EQ(Keys(below.SubFolders()), Strings{path + "/below/further"}) << path;
        ASSERT_EQ(Keys(held->Archives()), Strings{path + "/p.zip"}) << path;
        EXPECT_EQ(held->Archives().at(path + "/p.zip")->File::Parent(), held) << path;
        EXPECT_EQ(Keys(held->Files()), Strings{path + "/f"}) << path;
    }
}

TEST(Folder, AFolderCannotHoldItself)
{
    TestFileSystem files;
    const auto root = NewFolder("/root");
    const auto sub = NewFolder("/root/sub");
    files.RegisterSubFolder(root.get(), sub);
    LogCapture log;
    // sub already sits under root, so holding root would make a loop, and holding root in itself
    // is refused the same way. Each refusal logs the path of the folder that was offered.
    files.RegisterSubFolder(sub.get(), root);
    files.RegisterSubFolder(root.get(), root);
    EXPECT_EQ(LinesOf(log.Text()), (Strings{
                                        "VORPA ERROR    : Folder::RegisterSubFolder - '/root' cannot hold itself",
                                        "VORPA ERROR    : Folder::RegisterSubFolder - '/root' cannot hold itself",
                                    }));
    EXPECT_TRUE(sub->SubFolders().empty());
    EXPECT_EQ(root->SubFolders().size(), 1u);
    EXPECT_EQ(root->Parent(), nullptr);

    const auto archive = NewArchive("/root/sub/p.zip");
    files.RegisterArchiveFile(sub.get(), archive);
    log.Clear();
    // An archive offered to itself is refused as well, and its archive map stays empty.
    files.RegisterArchiveFile(archive.get(), archive);
    EXPECT_EQ(log.Text(), "VORPA ERROR    : Folder::RegisterArchiveFile - '/root/sub/p.zip' cannot hold itself\n");
    EXPECT_TRUE(archive->Archives().empty());

    // An archive's contents have no way up to the folder holding it.
    log.Clear();
    files.RegisterSubFolder(archive.get(), root);
    EXPECT_EQ(log.Text(), "VORPA ERROR    : Folder::RegisterSubFolder - '/root' cannot hold itself\n");
    EXPECT_TRUE(archive->SubFolders().empty());

    // A folder registered in two places keeps only its last parent, which
    // must not hide the first one.
    const auto other = NewFolder("/other");
    files.RegisterSubFolder(other.get(), sub);
    log.Clear();
    files.RegisterSubFolder(sub.get(), root);
    EXPECT_EQ(log.Text(), "VORPA ERROR    : Folder::RegisterSubFolder - '/root' cannot hold itself\n");
    EXPECT_TRUE(sub->SubFolders().empty());
}

TEST(Folder, PrintContentsListsNamesByDepthInPathOrder)
{
    TestFileSystem files;
    const auto root = NewFolder("/root");
    files.RegisterFile(root.get(), NewFile("/root/b.txt"));
    files.RegisterFile(root.get(), NewFile("/root/a.txt"));
    LogCapture log;
    // Indenter(0, 3) starts at depth zero and indents three spaces per level, as the output shows.
    // The files print in path order under their folder's name.
    root->PrintContents(Indenter(0, 3));
    EXPECT_EQ(log.Text(), "root\n   a.txt\n   b.txt\n");

    const auto sub = NewFolder("/root/sub");
    const auto archive = NewArchive("/root/p.zip");
    files.RegisterSubFolder(root.get(), sub);
    files.RegisterArchiveFile(root.get(), archive);
    files.RegisterFile(sub.get(), NewFile("/root/sub/c"));
    files.RegisterFile(archive.get(), NewFile("/inside"));
    log.Clear();
    // Under a folder, its files come first, then its subfolders, then its archives, each followed
    // by its own contents one level deeper.
    root->PrintContents(Indenter(1, 2));
    EXPECT_EQ(LinesOf(log.Text()), (Strings{"  root", "    a.txt", "    b.txt", "    sub", "      c", "    p.zip",
                                            "      inside"}));
    log.Clear();
    // The absolute form prints full paths and marks folders and archives with " : ".
    root->PrintContentsAbsolute();
    EXPECT_EQ(LinesOf(log.Text()), (Strings{"/root : ", "/root/a.txt", "/root/b.txt", "/root/sub : ",
                                            "/root/sub/c", "/root/p.zip : ", "/inside"}));
}

TEST(Folder, RegisteringNothingIsAProgrammingError)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    TestFileSystem files;
    // OpenFolder makes the folder's own registration calls reachable, so each null check is hit
    // directly as well as through the file system.
    const auto root = std::make_shared<OpenFolder>(Info("/root", 0));
    // Each assertion text starts with the expression that was null, so the pattern shows which
    // check fired.
    VORPA_EXPECT_FATAL(files.RegisterFile(nullptr, NewFile("/f")), "Assertion failed : parent ");
    VORPA_EXPECT_FATAL(files.RegisterFile(root.get(), nullptr), "Assertion failed : file ");
    VORPA_EXPECT_FATAL(files.RegisterArchiveFile(root.get(), nullptr), "Assertion failed : afile ");
    VORPA_EXPECT_FATAL(files.RegisterSubFolder(root.get(), nullptr), "Assertion failed : sub ");
    VORPA_EXPECT_FATAL(root->RegisterFile(nullptr), "Assertion failed : f ");
    VORPA_EXPECT_FATAL(root->RegisterArchiveFile(nullptr), "Assertion failed : af ");
    VORPA_EXPECT_FATAL(root->RegisterSubFolder(nullptr), "Assertion failed : fl ");
}

TEST(Folder, RegisteringNothingChangesNothing)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    TestFileSystem files;
    const auto root = std::make_shared<OpenFolder>(Info("/root", 0));
    // When checks are not fatal, each null registration is ignored and the folder stays empty.
    files.RegisterFile(nullptr, NewFile("/f"));
    files.RegisterFile(root.get(), nullptr);
    files.RegisterArchiveFile(root.get(), nullptr);
    files.RegisterSubFolder(root.get(), nullptr);
    root->RegisterFile(nullptr);
    root->RegisterArchiveFile(nullptr);
    root->RegisterSubFolder(nullptr);
    EXPECT_TRUE(root->Files().empty());
    EXPECT_TRUE(root->Archives().empty());
    EXPECT_TRUE(root->SubFolders().empty());
}

// ------------------------------------------------------------ in memory

TEST(MemFile, ReadsTheWholeFileAndWritesItBack)
{
    const vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("mem")};
    const std::string path = scratch.Path("bytes.bin");
    // The content holds a NUL byte, so its length is given explicitly to keep it whole. It also
    // holds a high byte and a CR LF pair that binary mode must keep.
    const std::string content("a\0b\xFF\r\nz", 7);
    std::ofstream(path, std::ios::binary) << content;
    MemFile file(Info(path));
    // Making the MemFile reads nothing; the bytes arrive only through ReadFileIntoMemory.
    EXPECT_EQ(file.Size(), 0u);
    ASSERT_TRUE(file.ReadFileIntoMemory());
    EXPECT_EQ(std::string(file.Begin(), file.End()), content);
    EXPECT_EQ(file.Size(), content.size());

    *file.Begin() = 'A';
    // The first byte was changed in the buffer, and writing saves the whole buffer back.
    ASSERT_TRUE(file.WriteFileToDisk());
    EXPECT_EQ(vorpatest::ReadWholeFile(path), "A" + content.substr(1));
    // Clearing empties the buffer, and writing it afterwards leaves an empty file on disk.
    file.Clear();
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Begin(), file.End());
    ASSERT_TRUE(file.WriteFileToDisk());
    EXPECT_EQ(vorpatest::ReadWholeFile(path), "");
}

TEST(MemFile, WhatCannotBeReadOrWrittenIsAWarning)
{
    const vorpatest::ScratchFolder scratch{vorpatest::CurrentTestFolder("mem")};
    std::ofstream(scratch.Path("kept.txt")) << "kept";
    // A missing file cannot be read but can be created, so writing it succeeds. A file in a
    // missing folder, and the folder itself, fail both ways, each with a warning naming the path.
    const struct {
        std::string path;
        bool writable;
    } cases[] = {
        {scratch.Path("missing.txt"), true},
        {scratch.Path("no/such/folder.txt"), false},
        {scratch.Path(), false}, // a folder
    };
    for (const auto& c : cases) {
        MemFile file(Info(c.path));
        LogCapture log;
        EXPECT_FALSE(file.ReadFileIntoMemory()) << c.path;
        EXPECT_EQ(file.Size(), 0u);
        EXPECT_EQ(log.Text(), "VORPA WARN     : MemFile::ReadFileIntoMemory - cannot read '" + c.path + "'\n");
        log.Clear();
        EXPECT_EQ(file.WriteFileToDisk(), c.writable) << c.path;
        if (!c.writable) {
            EXPECT_EQ(log.Text(), "VORPA WARN     : MemFile::WriteFileToDisk - cannot write '" + c.path + "'\n");
        }
    }
    // A failed read leaves nothing of an earlier one.
    MemFile file(Info(scratch.Path("kept.txt")));
    // After a good read the file is removed, so the next read fails and must drop the bytes held
    // from before.
    ASSERT_TRUE(file.ReadFileIntoMemory());
    fs::remove(scratch.Path("kept.txt"));
    LogCapture log;
    EXPECT_FALSE(file.ReadFileIntoMemory());
    EXPECT_EQ(file.Size(), 0u);
}

// ------------------------------------------------------------ file system

TEST_F(PathTest, TheFileSystemAsksWithAbsolutePaths)
{
    // TestFileSystem records each path it is asked about. The list below shows that "." parts,
    // backslashes, relative names and a null pointer all reach it as absolute paths.
    TestFileSystem files;
    EXPECT_FALSE(files.ArchiveMounted());
    // Before any mount, the mount path is the current directory.
    EXPECT_EQ(files.MountPath(), HereText());
    files.AddEntry(Info("/data/a.txt"));
    EXPECT_TRUE(files.GetFileInfo("/data/./a.txt").Exists());
    EXPECT_TRUE(files.GetFileInfo(std::string("\\data\\a.txt")).Exists());
    EXPECT_FALSE(files.GetFileInfo("missing").Exists());
    // A null name reaches the query as the current directory.
    EXPECT_FALSE(files.GetFileInfo(static_cast<const char*>(nullptr)).Exists());
    EXPECT_EQ(files.info_requests,
              (Strings{"/data/a.txt", "/data/a.txt", HereText() + "/missing", HereText()}));
}

// Files and folders are read as every file system reads them (the contract
// suite); an archive is the fake's own kind of entry.
TEST(FileSystem, ArchivesAreReadAndMountedThroughTheRegistrations)
{
    TestFileSystem files;
    files.AddEntry(Info("/data", FS_MODE_READ));
    files.AddEntry(Info("/data/a.txt"));
    // The third argument makes this entry one of the fake's archives, which the folder read lists
    // separately.
    files.AddEntry(Info("/data/pack.zip"), true);

    // Plain files and archives come back in separate maps of the folder that was read.
    const std::shared_ptr<Folder> flat = files.ReadFolder(FilePath("/data"), false);
    ASSERT_TRUE(flat);
    EXPECT_EQ(Keys(flat->Files()), (Strings{"/data/a.txt"}));
    ASSERT_EQ(flat->Archives().size(), 1u);
    EXPECT_EQ(flat->Archives().begin()->first, "/data/pack.zip");

    // Mounting moves the mount path from the current directory to the archive.
    EXPECT_TRUE(files.MountArchive(FilePath("/data/pack.zip")));
    EXPECT_TRUE(files.ArchiveMounted());
    EXPECT_EQ(files.MountPath(), "/data/pack.zip");
    // A failed mount of a plain file also ends the earlier mount, as ArchiveMounted then shows.
    EXPECT_FALSE(files.MountArchive(FilePath("/data/a.txt")));
    EXPECT_FALSE(files.ArchiveMounted());
}

// Runs the shared file-system contract suite against the double backend.
INSTANTIATE_TYPED_TEST_SUITE_P(Doubles, FileSystemContract, vorpatest::DoubleBackend);
