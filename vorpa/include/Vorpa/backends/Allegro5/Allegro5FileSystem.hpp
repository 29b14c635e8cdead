#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5FILESYSTEM_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5FILESYSTEM_HPP

// The file system on Allegro 5's file-system entries. A regular file that
// its resource library names an archive becomes an archive entry (a FIFO, a
// socket or a device under such a name is a plain file); reading it
// mounts it with PhysicsFS and reads its contents through Allegro's
// PhysicsFS addon. Only PhysicsFS's readers of the types that
// library lists see an archive. One archive is mounted at a time, so an
// archive inside an archive is left unread.
//
// Entries inside an archive have paths below the archive file's own path
// ("/games/data.zip/maps/a.txt"). An archive is outside input: an entry
// whose name would place it anywhere but directly in the folder being read
// ("..", a name with a separator) is skipped with a warning, on the disk as
// in an archive, and so are an archive's links, the entries PhysicsFS
// lists but cannot tell of (a zip's file whose local header it refuses),
// and every entry of a zip whose directory cannot be
// told for sure, or whose entries pass the bounds on their number and on
// their paths' bytes (Allegro5ArchiveBounds.hpp, Allegro5ZipDirectory.hpp).
// So is every entry of a 7z whose header the file system does not understand
// in full (a header compressed by anything but one LZMA or LZMA2 coder among
// them), or whose names pass the same bounds (Allegro5SevenZipHeader.hpp).
// The refusal's line says which. Any archive is unreadable besides where its
// mount would make PhysicsFS keep more than a bound of the archive file's
// size: PhysicsFS starts with an allocator that counts what each mount keeps
// and fails it past that (Allegro5MountBudget.hpp).
//
// A tree is read a folder at a time from a list of those still to read, in
// the order of the subfolders' paths, then the archives', each folder's
// below it before the next; no call goes deeper with the tree. What a folder's
// reading needs (its path, the name Allegro knows it by, its place in the
// mounted zip's names) comes from its folder's, with one more component, and
// a link back up is told from the device and inode of the folders on the way
// down. The disk folder read last is held open, and its entries, and a
// folder below it read next, are asked about from it: down a chain our own
// questions do not climb the whole path. What an entry is (its kind, size
// and times, as Allegro makes them of the disk's status) comes from that one
// question. Allegro's listing still asks about each entry, and opens each
// folder, up the whole path, so a level of a deep chain costs two such looks,
// and a folder whose path passes the system's limit is listed as a folder
// but left unread, with a warning that names it. Inside an archive what an
// entry is comes from one question to PhysicsFS about a name the archive's
// directory holds, never from opening the entry (which, in a solid 7z, would
// decode the block up to it), so reading an archive costs its listing and
// one such question an entry; inside a zip, from what the reading of its
// directory and local headers knows PhysicsFS will say, the question asked
// only where it does not know (Allegro5ZipDirectory.hpp). Of a 7z, whose
// directory as read tells nothing of its entries, every folder is listed and
// every entry asked about as soon as the reading mounts it, the newest
// first, in the reverse of the order PhysicsFS adds them in from the header
// (each name after its folders not yet added): PhysicsFS puts a new entry at
// the head of its chain and moves one it finds there, so each is found past
// only the entries asked before it, where asked as PhysicsFS lists them,
// each folder's entries right after the folder, each would be found past the
// newer entries of the folders listed later too, and asked by path, as a
// header in path order names them, past every other entry of its chain. The
// folders are then listed in the order PhysicsFS added them.
//
// While an archive is mounted, the entries of the mounting thread come from
// it: a path below the archive's path names the entry inside, and any other
// path, or a link's in the archive, names nothing. Allegro's file and
// file-system interfaces belong to a thread, so mounting, reading and
// unmounting run on one thread; reading a tree does all three in one call
// and puts both standard interfaces back when it is done. A file system is
// meant for one reader at a time.
//
// The file systems of a process share PhysicsFS, which runs while any of
// them lives or a file opened inside an archive is open, and its search
// path, where an archive mounted by one would show its entries to the
// readings of all. So a mounted archive holds the
// process's one mount until it is unmounted: by UnmountArchive, by the end
// of the tree reading that mounted it, or by its file system's destruction.
// Until then another file system's mount on another thread waits for it,
// and on the holder's own thread, where it would wait for ever, is refused
// at once; its reading of the disk there, with no archive of its own, goes
// to the disk as ever. A caller that mounts an archive itself unmounts it
// before it waits for anything that another thread's mount may hold up. An
// archive PhysicsFS will not let go of, a file of it being open, keeps every
// mount out until its unmount succeeds.

#include "Vorpa/FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ZipDirectory.hpp"

#include <allegro5/allegro.h>

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ResourceLibrary;

class Allegro5FileSystem : public FileSystem {
protected:
    // Raises VorpaException for a null folder, a plain folder that is not a
    // directory, and a folder Allegro cannot make an entry for. A folder
    // that cannot be opened, an archive that cannot be mounted and an entry
    // that is skipped leave a warning and nothing read.
    void ReadDirectoryContents(Folder* folder, bool descend) override;

public:
    // The resource library says which files are archives, and must outlive
    // the file system; the system hands over its own. Without one the file
    // system asks the running system for its library at every read
    // (Allegro5System::Current); without a system no file is an archive.
    explicit Allegro5FileSystem(const ResourceLibrary* archive_types = nullptr);
    // Unmounts before PhysicsFS may stop.
    ~Allegro5FileSystem() override;

    using FileSystem::GetFileInfo;
    FSInfo GetFileInfo(const FilePath& path) override;
    std::shared_ptr<File> ReadFile(const FilePath& path) override;
    std::shared_ptr<Folder> ReadFolder(const FilePath& path, bool descending) override;
    // Puts back both standard interfaces of the calling thread.
    void UnmountArchive() override;
    // Switches the calling thread's file access into the archive; false, with
    // the reason in the log, when the resource library does not name the
    // file an archive, another file system holds the process's mount on this
    // thread, it is no regular file once links are followed, or PhysicsFS
    // cannot mount it (or would end the process on trying). Never waits for
    // the file; waits while another thread's file system holds the mount.
    bool MountArchive(const FilePath& path) override;

    // Allegro's result; while an archive is mounted, the directory is the
    // archive's.
    virtual bool ChangeFSDirectory(const std::string& directory);
    // Empty when Allegro cannot tell.
    virtual std::string CurrentFSDirectory();

    // Empty when the entry is null or does not exist. Neither checks the kind
    // of the entry.
    std::shared_ptr<Folder> ReadFolderInfo(ALLEGRO_FS_ENTRY* entry) const;
    std::shared_ptr<File> ReadFileInfo(ALLEGRO_FS_ENTRY* entry) const;

private:
    struct EntryDeleter {
        void operator()(ALLEGRO_FS_ENTRY* entry) const;
    };
    using Entry = std::unique_ptr<ALLEGRO_FS_ENTRY, EntryDeleter>;

    // The library given, or the running system's; null without either.
    const ResourceLibrary* Library() const;
    // Null when the path names nothing Allegro can reach now.
    Entry CreateEntry(const FilePath& path) const;
    // The name Allegro knows the entry at the path by; none for a path
    // outside the mounted archive while one is mounted.
    std::optional<std::string> EntryName(const FilePath& path) const;
    // Where an entry named by Allegro lies, the mounted archive's contents
    // placed below its path; none when the name holds "." or "..".
    std::optional<FilePath> PathOf(ALLEGRO_FS_ENTRY* entry) const;

    // A folder the reading is to read, with what it knows of it from the
    // folder it lies in: the name Allegro knows it by and, inside the mounted
    // archive, its place there; or the end of a folder's or an archive's
    // reading.
    struct Step;
    class HeldFolder;
    // A folder on the disk: its device and inode.
    using DiskIdentity = std::pair<dev_t, ino_t>;
    // The folders on the way down from the top of a reading, by device and
    // inode, as read from the disk.
    using WayDown = std::map<DiskIdentity, const Folder*>;

    // Reads the folder, then, descending, each folder below it in turn, one
    // step at a time, however deep the tree is.
    void ReadTree(Folder& top, bool descend);
    // The steps that read the folder's contents, in the order they are to be
    // taken: none when it is not read.
    std::vector<Step> Read(Step step, bool descend, WayDown& way_down, HeldFolder& held);
    bool Mount(ArchiveFile& archive);
    // The subfolders and archives read, by path, with what their own reading
    // needs. A disk folder is listed through Allegro's entry of it; a folder
    // inside the mounted archive needs none: PhysicsFS lists it by its name.
    std::map<std::string, Step> ReadEntries(Folder& folder, const FilePath& path, const HeldFolder& held,
                                            Entry directory, const std::string& name,
                                            std::optional<Allegro5ZipDirectory::Place> place, const char* kind);
    std::optional<Step> RegisterEntry(Folder& folder, const FilePath& path, const HeldFolder& held,
                                      const std::string& name, std::optional<Allegro5ZipDirectory::Place> place,
                                      const char* entry_name, Entry entry, const ResourceLibrary* archives);
    // Whether the folder on the disk is one of the folders on the way down to
    // it, as a link to a folder above makes it; otherwise it goes on the way.
    // The identity of the folder held open is taken as it is; the disk is
    // asked when there is none. Also the identity it goes on the way under,
    // when there is one.
    bool LeadsBack(const Folder& folder, const std::optional<DiskIdentity>& held_as, WayDown& way_down,
                   std::optional<DiskIdentity>& entered_as) const;

    const ResourceLibrary* const library;
    // The names inside the mounted archive that Allegro may ask PhysicsFS
    // about: no link.
    Allegro5ZipDirectory archive_names;
    // What PhysicsFS lists and says of the entries of an archive whose
    // directory tells nothing of them (a 7z), asked of it at once in the
    // order that walks its lists least, while the archive is read.
    struct PhysFSWalk;
    std::unique_ptr<PhysFSWalk> walked;
};

// The mode bits of an ALLEGRO_FILE_MODE set; whatever is no directory is a
// file.
FSMode GetFSModeFromAllegroFileMode(std::uint32_t mode);
// What Allegro says about an existing entry (a programming error otherwise),
// under the entry's own name or under the path given.
FSInfo GetFSInfo(ALLEGRO_FS_ENTRY* entry);
FSInfo GetFSInfo(ALLEGRO_FS_ENTRY* entry, const FilePath& path);

// The Allegro 5 system's file system, made on this request if need be; null
// when it is of another kind.
Allegro5FileSystem* GetAllegro5FileSystem();

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5FILESYSTEM_HPP
