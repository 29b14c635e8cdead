#ifndef VORPA_FILE_HPP
#define VORPA_FILE_HPP

// Files and folders as a file system describes them, and the path functions
// that take file names apart and make paths absolute.
//
// Paths may use "\" and "/" as separators, and a run of separators counts as
// one; every path the library builds uses "/". A path is absolute when it
// starts with a separator or with a drive ("C:"); relative paths are resolved
// against the process's current directory.

#include "Vorpa/StringWork.hpp"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------- paths

char NativePathSeparator();

// The text after the last separator; the whole path when it has none.
std::string GetFileName(const std::string& path);
// The text after the last "."; empty when there is none.
std::string GetFileExt(const std::string& filename);

// The texts between separators. A path that starts with a separator has an
// empty first component; a trailing separator adds no component.
std::vector<std::string> ExplodePath(const std::string& path);

// The components of the absolute path, drive (or the empty root component)
// first, with "." and ".." resolved. An empty path, or one made of "." only,
// names the current directory. Raises VorpaException when ".." would climb
// above the drive or the current directory cannot be read.
std::vector<std::string> GetAbsolutePath(const std::string& path);

// GetAbsolutePath joined with "/". The root of a drive keeps its separator
// ("/", "C:/"), so the result always names the same entry as the path.
std::string SanitizePath(const std::string& path);

// The process's current directory as the platform writes it; empty, with an
// error in the log, when the platform cannot tell it.
std::string CurrentDirectory();
std::string GetCWD();

// --------------------------------------------------------- entry model

enum FS_MODE_FLAGS {
    FS_MODE_READ = 1,
    FS_MODE_WRITE = 2,
    FS_MODE_EXECUTE = 4,
    FS_MODE_HIDDEN = 8,
    FS_MODE_SYSTEM = 16,
    FS_MODE_FILE = 32
};

class FSMode {
public:
    unsigned int mode = 0;

    explicit FSMode(int flags = 0);

    bool CanRead() const { return (mode & FS_MODE_READ) != 0; }
    bool CanWrite() const { return (mode & FS_MODE_WRITE) != 0; }
    bool CanExecute() const { return (mode & FS_MODE_EXECUTE) != 0; }
    bool IsHidden() const { return (mode & FS_MODE_HIDDEN) != 0; }
    bool IsSystem() const { return (mode & FS_MODE_SYSTEM) != 0; }
    bool IsFile() const { return (mode & FS_MODE_FILE) != 0; }
    // Whatever is not a file is a directory.
    bool IsDir() const { return !IsFile(); }
};

// An absolute path split into drive, folders and file. The root of a drive
// has a drive only: its File is empty and its Path ends in the separator.
//
// The path is kept as the text it reads as, with where its folders and its
// file begin: a path costs its length, a child's path is its folder's with
// one name added, and the paths of a tree cost what their texts do, however
// deep it goes.
class FilePath {
public:
    explicit FilePath(const std::string& path);

    // The path of the entry called name in the folder at this path: the same
    // as FilePath(Path() + "/" + name), without taking the whole path apart
    // again when name is one plain component.
    FilePath Child(const std::string& name) const;

    std::string Drive() const;  // drive + "/"
    std::string Folder() const; // Drive, then each folder and "/"
    std::string File() const;
    std::string Path() const;   // Folder + File
    // The folders between the drive and the file, outermost first.
    std::vector<std::string> Folders() const;

protected:
    void SetPathComponents(const std::vector<std::string>& components);

private:
    FilePath() = default;

    // Path(): the drive, "/", each folder followed by "/", then the file.
    std::string text = "/";
    std::size_t folders_at = 1; // just past the drive's separator
    std::size_t file_at = 1;
};

// What the platform says about one entry.
class FSInfo {
public:
    // The path is taken over: a deep one is long to copy.
    explicit FSInfo(FilePath path);
    FSInfo(FilePath path, bool exists, FSMode mode, std::time_t created, std::time_t modified,
           std::time_t accessed, std::uint64_t size);
    FSInfo(const FSInfo&) = default;
    FSInfo& operator=(const FSInfo&) = default;
    FSInfo(FSInfo&&) = default;
    FSInfo& operator=(FSInfo&&) = default;
    virtual ~FSInfo();

    std::string Path() const { return fpath.Path(); }
    bool Exists() const { return fexists; }
    FSMode Mode() const { return fmode; }
    std::time_t TimeCreated() const { return tcreate; }
    std::time_t TimeModified() const { return tmodify; }
    std::time_t TimeAccessed() const { return taccess; }
    std::uint64_t Size() const { return fsize; }

protected:
    FilePath fpath;
    bool fexists = false;
    FSMode fmode;
    std::time_t tcreate = 0;
    std::time_t tmodify = 0;
    std::time_t taccess = 0;
    std::uint64_t fsize = 0;
};

class File;
class Folder;
class ArchiveFile;

// Keyed by the entry's full path, so a folder lists its entries in path order.
typedef std::map<std::string, std::shared_ptr<File>> FILEMAP;
typedef std::map<std::string, std::shared_ptr<ArchiveFile>> ARCHIVEMAP;
typedef std::map<std::string, std::shared_ptr<Folder>> SUBFOLDERMAP;

// Entries have an identity in their tree: they are shared, never copied.
class File {
public:
    explicit File(FSInfo info);
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void SetParent(Folder* folder) { parent = folder; }
    // The folder the file is registered in; null before that and once the
    // folder is gone.
    Folder* Parent() const { return parent; }
    FSInfo Info() const { return finfo; }
    std::string Name() const { return fname; }
    std::string Ext() const { return fext; }
    std::string Path() const { return finfo.Path(); }

private:
    Folder* parent = nullptr;
    FSInfo finfo;
    std::string fname;
    std::string fext;
};

// A folder keeps its entries alive; an entry knows its folder through a plain
// pointer, which the folder clears when it goes while the entry lives on.
class Folder {
public:
    explicit Folder(FSInfo info);
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    virtual ~Folder();

    virtual std::string Path() const;

    Folder* Parent() const { return parent; }
    FSInfo Info() const { return finfo; }
    std::string Name() const { return fname; }
    FILEMAP Files() const { return files; }
    ARCHIVEMAP Archives() const { return archives; }
    SUBFOLDERMAP SubFolders() const { return subfolders; }

    // One log line per entry: names, indented by depth.
    void PrintContents(Indenter indent) const;
    // The folder's path, then the full path of each file, then the same for
    // each subfolder and archive.
    void PrintContentsAbsolute() const;

protected:
    friend class FileSystem;

    void RegisterFile(std::shared_ptr<File> f);
    void RegisterArchiveFile(std::shared_ptr<ArchiveFile> af);
    void RegisterSubFolder(std::shared_ptr<Folder> fl);

private:
    // Whether the folder lies anywhere below this one.
    bool Holds(const Folder* folder) const;
    // Moves the subfolders and archives out, no longer their parent.
    void HandOverFolders(std::vector<std::shared_ptr<Folder>>& to);
    // Calls the visit with this folder and each below it, and its depth
    // below this one, in the order of a printout.
    template <typename Visit>
    void EachFolder(Visit visit) const;

    Folder* parent = nullptr;
    FSInfo finfo;
    std::string fname;
    FILEMAP files;
    ARCHIVEMAP archives;
    SUBFOLDERMAP subfolders;
};

// An archive is a file and, once read, a folder of its own contents. Its
// folder in the tree is the one its file part is registered in.
class ArchiveFile : public File, public Folder {
public:
    explicit ArchiveFile(const FSInfo& info);
    ~ArchiveFile() override;

    std::string Path() const override { return File::Path(); }

    using File::Info;
    using File::Name;
    using File::Parent;
};

// A folder at the root of a drive.
class Drive : public Folder {
public:
    explicit Drive(const FSInfo& info);
};

// A file whose contents are held in memory. It reads and writes the file at
// its path on the disk; the contents may be changed in place between.
class MemFile : public File {
public:
    explicit MemFile(const FSInfo& info);

    void Clear();
    // The whole file, byte for byte; false, with the contents emptied and the
    // reason in the log, when it cannot be read.
    bool ReadFileIntoMemory();
    // Replaces the file with the contents; false, with the reason in the log,
    // when it cannot be written.
    bool WriteFileToDisk() const;

    unsigned char* Begin() { return fmem.data(); }
    unsigned char* End() { return fmem.data() + fmem.size(); }
    const unsigned char* Begin() const { return fmem.data(); }
    const unsigned char* End() const { return fmem.data() + fmem.size(); }
    std::size_t Size() const { return fmem.size(); }

protected:
    std::vector<unsigned char> fmem;
};

#endif // VORPA_FILE_HPP
