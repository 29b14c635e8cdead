#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Allegro5PhysFSMount.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/ResourceLibrary.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/System.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ArchiveRefusal.hpp"
#include "Vorpa/backends/Allegro5/Allegro5RegularFile.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <physfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The disk, read without an archive of one's own, on a thread where another
// file system's archive is mounted, would be looked for in that archive:
// for the reading the thread's interfaces are the standard ones, and after it
// they are what they were.
class OnTheDisk {
public:
    explicit OnTheDisk(bool active) : standard(active)
    {
        if (standard) {
            al_set_standard_file_interface();
            al_set_standard_fs_interface();
        }
    }
    ~OnTheDisk()
    {
        if (standard) {
            al_set_new_file_interface(file);
            al_set_fs_interface(folders);
        }
    }
    OnTheDisk(const OnTheDisk&) = delete;
    OnTheDisk& operator=(const OnTheDisk&) = delete;

private:
    const ALLEGRO_FILE_INTERFACE* const file = al_get_new_file_interface();
    const ALLEGRO_FS_INTERFACE* const folders = al_get_fs_interface();
    const bool standard;
};

// Also when reading an archive raises: the thread must not be left reading
// from what the reading mounted.
class Unmounting {
public:
    Unmounting(FileSystem& mounting, bool active) : files(mounting), unmount(active) {}
    ~Unmounting()
    {
        if (unmount) {
            files.UnmountArchive();
        }
    }
    Unmounting(const Unmounting&) = delete;
    Unmounting& operator=(const Unmounting&) = delete;

private:
    FileSystem& files;
    const bool unmount;
};

// What the disk says of the entry at the path, links followed; none when
// there is no such entry (any more).
std::optional<struct stat> StatusOf(const char* path)
{
    struct stat status {};
    if (::stat(path, &status) != 0) {
        return std::nullopt;
    }
    return status;
}

// Allegro calls whatever is no folder a file; an archive's name on a FIFO, a
// socket or a device names no archive, and reading one would never end.
// Inside an archive every file is a regular one.
bool ReadsAsArchive(const FSInfo& info, bool regular, const ResourceLibrary* library)
{
    return regular && IsArchiveExtension(library, GetFileExt(GetFileName(info.Path())));
}

// The one line of every refusal to mount, with its reason.
void CannotMount(const FilePath& path, const std::string& reason)
{
    VorpaWarn() << "Allegro5FileSystem::MountArchive - cannot mount '" << path.Path() << "' : " << reason << std::endl;
}

// Lists what PhysicsFS would otherwise leave out in silence, or fail the
// whole listing at: links, which the reading skips with a warning of its own.
// Opening still refuses them once the listing is done.
class LinksListed {
public:
    LinksListed() : permitted(PHYSFS_symbolicLinksPermitted()) { PHYSFS_permitSymbolicLinks(1); }
    ~LinksListed() { PHYSFS_permitSymbolicLinks(permitted); }
    LinksListed(const LinksListed&) = delete;
    LinksListed& operator=(const LinksListed&) = delete;

private:
    const int permitted;
};

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string_view WithoutTrailingSeparators(std::string_view name)
{
    while (!name.empty() && IsSeparator(name.back())) {
        name.remove_suffix(1);
    }
    return name;
}

// The entry's own name when Allegro names it directly in the folder (the
// folder's name, separators, one component, perhaps separators after it);
// none for any other name, which would place it elsewhere.
std::optional<std::string> ComponentIn(const std::string& folder, const char* entry)
{
    const std::string_view above = WithoutTrailingSeparators(folder);
    std::string_view name = WithoutTrailingSeparators(entry);
    if (name.size() <= above.size() || name.compare(0, above.size(), above) != 0 ||
        !IsSeparator(name[above.size()])) {
        return std::nullopt;
    }
    name.remove_prefix(above.size());
    while (!name.empty() && IsSeparator(name.front())) {
        name.remove_prefix(1);
    }
    if (name.empty() || std::any_of(name.begin(), name.end(), IsSeparator) || IsDots(name)) {
        return std::nullopt;
    }
    return std::string(name);
}

// The entries PhysicsFS lists in a folder of the mounted archive, named as
// Allegro's listing names them: the folder's name, "/" and the entry's own,
// in byte order. Allegro's listing would make a path of every component of
// each entry's name, which down a deep chain costs the square of its depth,
// and have PhysicsFS grow its list a name at a time. None when PhysicsFS
// cannot list the folder.
std::optional<std::vector<std::string>> ListedByPhysFS(const std::string& folder)
{
    struct Listing {
        std::string above;
        std::vector<std::string> names;
    } listing{std::string(WithoutTrailingSeparators(folder)), {}};
    const auto add = [](void* data, const char*, const char* name) {
        auto& into = *static_cast<Listing*>(data);
        // Nothing may be thrown through PhysicsFS.
        try {
            into.names.push_back(into.above + "/" + name);
            // Allegro takes "." and ".." for folders, and names them so.
            if (IsDots(name)) {
                into.names.back() += '/';
            }
        } catch (const std::bad_alloc&) {
            return PHYSFS_ENUM_ERROR;
        }
        return PHYSFS_ENUM_OK;
    };
    if (PHYSFS_enumerate(folder.c_str(), add, &listing) == 0) {
        return std::nullopt;
    }
    std::sort(listing.names.begin(), listing.names.end());
    return std::move(listing.names);
}

// A folder on the disk by its device and inode.
std::pair<dev_t, ino_t> IdentityOf(const struct stat& status)
{
    return std::make_pair(status.st_dev, status.st_ino);
}

std::optional<std::pair<dev_t, ino_t>> IdentityOf(const std::string& path)
{
    const std::optional<struct stat> status = StatusOf(path.c_str());
    return status ? std::optional(IdentityOf(*status)) : std::nullopt;
}

std::optional<struct stat> StatusOf(int folder, const char* name)
{
    struct stat status {};
    if (::fstatat(folder, name, &status, 0) != 0) {
        return std::nullopt;
    }
    return status;
}

// Allegro tells no reason when it cannot open a folder of the disk; the
// disk does, for the whole path that Allegro opens it by: "File name too
// long" for a folder whose path passes the system's limit, which Allegro
// cannot read however deep it is read from.
std::string WhyNotOpened(const std::string& folder)
{
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened >= 0) {
        ::close(opened);
        return std::string();
    }
    return std::string(" : ") + std::strerror(errno);
}

void CannotOpen(const Folder& folder, const char* kind, const std::string& why)
{
    VorpaWarn() << "Allegro5FileSystem::ReadDirectoryContents - cannot open the " << kind << " '" << folder.Path()
                << "'" << why << std::endl;
}

void SkippedEntry(const char* entry, const std::string& folder)
{
    VorpaWarn() << "Allegro5FileSystem::ReadDirectoryContents - skipped the entry '" << entry << "' of '" << folder
                << "'" << std::endl;
}

// Sizes are 64-bit here; a negative one is a failure to tell.
std::uint64_t SizeOf(std::int64_t size)
{
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

// What Allegro says about an entry known to exist: asking again would cost
// the disk another look up the whole path.
FSInfo InfoOfExisting(ALLEGRO_FS_ENTRY* entry, FilePath path)
{
    return FSInfo(std::move(path), true, GetFSModeFromAllegroFileMode(al_get_fs_entry_mode(entry)),
                  al_get_fs_entry_ctime(entry), al_get_fs_entry_mtime(entry), al_get_fs_entry_atime(entry),
                  SizeOf(al_get_fs_entry_size(entry)));
}

// An entry of a folder being read, as the reading has found it.
struct Listed {
    FSInfo info;
    // No FIFO, socket or device, which could never be read to its end.
    bool regular = false;
};

// What Allegro's entry of the disk says, made from the status it makes it
// of: the owner's or the group's bits, hidden by a leading dot. Taken from a
// status asked of the folder held, it holds where Allegro's own asking, up
// the whole path, fails past the path limit, and calls a folder a file.
Listed ListedOnDisk(FilePath path, const std::string& component, const struct stat& status)
{
    std::uint32_t mode = S_ISDIR(status.st_mode) ? ALLEGRO_FILEMODE_ISDIR : ALLEGRO_FILEMODE_ISFILE;
    const auto either = [&status](mode_t owner, mode_t group) { return (status.st_mode & (owner | group)) != 0; };
    if (either(S_IRUSR, S_IRGRP)) {
        mode |= ALLEGRO_FILEMODE_READ;
    }
    if (either(S_IWUSR, S_IWGRP)) {
        mode |= ALLEGRO_FILEMODE_WRITE;
    }
    if (either(S_IXUSR, S_IXGRP)) {
        mode |= ALLEGRO_FILEMODE_EXECUTE;
    }
    if (component.front() == '.') {
        mode |= ALLEGRO_FILEMODE_HIDDEN;
    }
    return {FSInfo(std::move(path), true, GetFSModeFromAllegroFileMode(mode), status.st_ctime, status.st_mtime,
                   status.st_atime, SizeOf(status.st_size)),
            S_ISREG(status.st_mode) != 0};
}

// What PhysicsFS says of an entry; none when it knows no such entry.
std::optional<Allegro5ZipDirectory::Facts> AskedOfPhysFS(const char* name)
{
    PHYSFS_Stat status {};
    if (PHYSFS_stat(name, &status) == 0) {
        return std::nullopt;
    }
    Allegro5ZipDirectory::Facts facts;
    facts.folder = status.filetype == PHYSFS_FILETYPE_DIRECTORY;
    facts.size = facts.folder ? 0 : SizeOf(status.filesize);
    facts.modified = status.modtime;
    return facts;
}

// What Allegro's PhysicsFS entry says, from one look at PhysicsFS's
// directory, the look Allegro takes for the kind and again for each time:
// every time is the one PhysicsFS keeps, and the size the one the archive's
// directory gives, where Allegro opens the entry, which costs a solid 7z's
// decoding up to it and says nothing of an entry PhysicsFS cannot decode.
// The look is taken only where the archive's directory as read does not
// tell: each walks a chain of PhysicsFS's entries. None when PhysicsFS
// knows no such entry.
std::optional<Listed> ListedInArchive(FilePath path, const char* name,
                                      std::optional<Allegro5ZipDirectory::Facts> known)
{
    const std::optional<Allegro5ZipDirectory::Facts> facts = known ? known : AskedOfPhysFS(name);
    if (!facts || !facts->exists) {
        return std::nullopt;
    }
    const std::uint32_t mode = ALLEGRO_FILEMODE_READ | (facts->folder ? ALLEGRO_FILEMODE_ISDIR | ALLEGRO_FILEMODE_EXECUTE
                                                                      : ALLEGRO_FILEMODE_ISFILE);
    return Listed{FSInfo(std::move(path), true, GetFSModeFromAllegroFileMode(mode), facts->modified, facts->modified,
                         facts->modified, facts->size),
                  true};
}

// The order PhysicsFS 3.0.2 adds a 7z's entries in: each name in the
// header's order, after its folders not yet added, the shallowest first; and
// where each stands in it. Each is kept as a part of a header's name:
// copying the paths of a deep chain's folders would cost the square of its
// depth.
class AddedByPhysFS {
public:
    explicit AddedByPhysFS(const std::vector<std::string>& header_names)
    {
        for (const std::string_view name : header_names) {
            for (std::size_t slash = name.find('/');; slash = name.find('/', slash + 1)) {
                const std::string_view entry = name.substr(0, slash);
                if (places.emplace(entry, order.size()).second) {
                    order.push_back(entry);
                }
                if (slash == std::string_view::npos) {
                    break;
                }
            }
        }
    }

    const std::vector<std::string_view>& Order() const { return order; }
    // Of an entry named from the root, as PhysicsFS lists it; past every
    // entry added when PhysicsFS did not add it.
    std::size_t Place(std::string_view listed) const
    {
        const auto found = places.find(listed.substr(1));
        return found != places.end() ? found->second : order.size();
    }

private:
    std::vector<std::string_view> order;
    std::unordered_map<std::string_view, std::size_t> places;
};

} // namespace

// PhysicsFS 3.0.2 puts a new entry at the head of its chain, moves an entry
// it finds to the head, and finds one past those before it. Asked in the
// reverse of the order it added them, the newest first, every entry is found
// past only those asked before it in its chain, none newer being left in
// front of it: in its listings' order, a folder's entries asked right after
// the folder, an entry is found past every newer one of the folders listed
// after it too, which costs the most where the header names the files of
// many folders in turn. The chains are then in the order it added the
// entries, a folder before its files: the folders are listed in that order,
// each found past only the entries older than it. The facts are taken of
// what the listings hold, the entries the reading would skip left out; an
// entry listed that the header's names did not foretell is asked about as
// it is listed.
struct Allegro5FileSystem::PhysFSWalk {
    explicit PhysFSWalk(const std::vector<std::string>& header_names)
    {
        const LinksListed links;
        const AddedByPhysFS added(header_names);
        std::vector<std::optional<Allegro5ZipDirectory::Facts>> asked(added.Order().size());
        std::string name = "/";
        for (std::size_t place = asked.size(); place-- > 0;) {
            name.replace(1, std::string::npos, added.Order()[place]);
            asked[place] = AskedOfPhysFS(name.c_str());
        }
        std::set<std::pair<std::size_t, std::string>> folders{{0, "/"}};
        while (!folders.empty()) {
            const std::string folder = std::move(folders.begin()->second);
            folders.erase(folders.begin());
            for (std::string& entry : List(folder)) {
                const std::size_t place = added.Place(entry);
                const std::optional<Allegro5ZipDirectory::Facts> said =
                    place < asked.size() ? asked[place] : AskedOfPhysFS(entry.c_str());
                if (said && said->folder) {
                    folders.emplace(place, entry);
                }
                if (said) {
                    facts.emplace(std::move(entry), *said);
                }
            }
        }
    }

    // The folder's listing in byte order, taken, by the folder's name as the
    // reading knows it; none when PhysicsFS did not list it.
    std::optional<std::vector<std::string>> Listing(const std::string& folder)
    {
        const auto found = listings.find(folder);
        return found != listings.end() ? std::optional(std::move(found->second)) : std::nullopt;
    }
    // None when PhysicsFS knew no such entry, or it was not asked.
    std::optional<Allegro5ZipDirectory::Facts> FactsOf(const std::string& name) const
    {
        const auto found = facts.find(name);
        return found != facts.end() ? std::optional(found->second) : std::nullopt;
    }

private:
    // The entries of the folder the reading would not skip.
    std::vector<std::string> List(const std::string& folder)
    {
        std::optional<std::vector<std::string>> listed = ListedByPhysFS(folder);
        if (!listed) {
            return {};
        }
        std::vector<std::string> read;
        std::copy_if(listed->begin(), listed->end(), std::back_inserter(read),
                     [&folder](const std::string& name) { return ComponentIn(folder, name.c_str()).has_value(); });
        listings.emplace(folder, std::move(*listed));
        return read;
    }

    std::unordered_map<std::string, std::vector<std::string>> listings;
    std::unordered_map<std::string, Allegro5ZipDirectory::Facts> facts;
};

// ------------------------------------------------------------ entries

FSMode GetFSModeFromAllegroFileMode(std::uint32_t mode)
{
    int flags = 0;
    if ((mode & ALLEGRO_FILEMODE_READ) != 0) {
        flags |= FS_MODE_READ;
    }
    if ((mode & ALLEGRO_FILEMODE_WRITE) != 0) {
        flags |= FS_MODE_WRITE;
    }
    if ((mode & ALLEGRO_FILEMODE_EXECUTE) != 0) {
        flags |= FS_MODE_EXECUTE;
    }
    if ((mode & ALLEGRO_FILEMODE_HIDDEN) != 0) {
        flags |= FS_MODE_HIDDEN;
    }
    if ((mode & ALLEGRO_FILEMODE_ISDIR) == 0) {
        flags |= FS_MODE_FILE;
    }
    return FSMode(flags);
}

// A null entry has no name to report as missing: release answers with the
// root, not there. The other one checks that the entry exists.
FSInfo GetFSInfo(ALLEGRO_FS_ENTRY* entry)
{
    VORPA_REQUIRE_OR(entry, FSInfo(FilePath("/")));
    return GetFSInfo(entry, FilePath(al_get_fs_entry_name(entry)));
}

FSInfo GetFSInfo(ALLEGRO_FS_ENTRY* entry, const FilePath& path)
{
    VORPA_REQUIRE_OR(entry && al_fs_entry_exists(entry), FSInfo(path));
    return InfoOfExisting(entry, path);
}

Allegro5FileSystem* GetAllegro5FileSystem()
{
    Allegro5System* const sys = GetAllegro5System();
    return sys != nullptr ? dynamic_cast<Allegro5FileSystem*>(sys->GetFileSystem()) : nullptr;
}

void Allegro5FileSystem::EntryDeleter::operator()(ALLEGRO_FS_ENTRY* entry) const
{
    al_destroy_fs_entry(entry);
}

// ------------------------------------------------------------------ life

Allegro5FileSystem::Allegro5FileSystem(const ResourceLibrary* archive_types)
    : library(archive_types)
{
    StartPhysFS();
}

Allegro5FileSystem::~Allegro5FileSystem()
{
    UnmountArchive();
    StopPhysFS();
}

// ------------------------------------------------------------- mapping

const ResourceLibrary* Allegro5FileSystem::Library() const
{
    if (library != nullptr) {
        return library;
    }
    Allegro5System* const sys = Allegro5System::Current();
    return sys != nullptr ? sys->GetResourceLibrary() : nullptr;
}

std::optional<std::string> Allegro5FileSystem::EntryName(const FilePath& path) const
{
    const std::string text = path.Path();
    if (!archive_mounted) {
        return text;
    }
    const std::string archive = mount_file_path.Path();
    if (text == archive) {
        return std::string("/");
    }
    if (text.compare(0, archive.size() + 1, archive + "/") == 0 && archive_names.MayAsk(text.substr(archive.size()))) {
        return text.substr(archive.size());
    }
    return std::nullopt;
}

std::optional<FilePath> Allegro5FileSystem::PathOf(ALLEGRO_FS_ENTRY* entry) const
{
    const std::string name = al_get_fs_entry_name(entry);
    if (HoldsDots(name)) {
        return std::nullopt;
    }
    return FilePath(archive_mounted ? mount_file_path.Path() + "/" + name : name);
}

Allegro5FileSystem::Entry Allegro5FileSystem::CreateEntry(const FilePath& path) const
{
    const std::optional<std::string> name = EntryName(path);
    return Entry(name ? al_create_fs_entry(name->c_str()) : nullptr);
}

// ------------------------------------------------------------- reading

FSInfo Allegro5FileSystem::GetFileInfo(const FilePath& path)
{
    const OnTheDisk disk(!archive_mounted);
    const Entry entry = CreateEntry(path);
    return entry && al_fs_entry_exists(entry.get()) ? GetFSInfo(entry.get(), path) : FSInfo(path);
}

std::shared_ptr<File> Allegro5FileSystem::ReadFile(const FilePath& path)
{
    const FSInfo info = GetFileInfo(path);
    if (!info.Exists()) {
        VorpaWarn() << "Failed to read file '" << path.Path() << "' from filesystem." << std::endl;
        return nullptr;
    }
    return std::make_shared<File>(info);
}

std::shared_ptr<Folder> Allegro5FileSystem::ReadFolder(const FilePath& path, bool descending)
{
    const FSInfo info = GetFileInfo(path);
    if (!info.Exists()) {
        VorpaWarn() << "Failed to read directory '" << path.Path() << "' from filesystem." << std::endl;
        return nullptr;
    }
    auto folder = std::make_shared<Folder>(info);
    ReadDirectoryContents(folder.get(), descending);
    return folder;
}

std::shared_ptr<Folder> Allegro5FileSystem::ReadFolderInfo(ALLEGRO_FS_ENTRY* entry) const
{
    const std::optional<FilePath> path = entry && al_fs_entry_exists(entry) ? PathOf(entry) : std::nullopt;
    return path ? std::make_shared<Folder>(GetFSInfo(entry, *path)) : nullptr;
}

std::shared_ptr<File> Allegro5FileSystem::ReadFileInfo(ALLEGRO_FS_ENTRY* entry) const
{
    const std::optional<FilePath> path = entry && al_fs_entry_exists(entry) ? PathOf(entry) : std::nullopt;
    return path ? std::make_shared<File>(GetFSInfo(entry, *path)) : nullptr;
}

// The disk folder read last, held open so that its entries, and a folder
// below it read next, are asked about from it rather than up the whole path:
// down a chain of folders each level then costs the same. One at a time,
// however many folders wait to be read.
class Allegro5FileSystem::HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder() { Release(); }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // Holds the folder at the path in place of the one held, opened from that
    // one when it is the folder's own; the folder is known by the number its
    // reading got, its folder by the one the reading of its folder got.
    void Hold(std::uint64_t reading, std::uint64_t parent_reading, const FilePath& path)
    {
        const int opened = descriptor >= 0 && parent_reading == held_reading
                               ? ::openat(descriptor, path.File().c_str(), kFolderOnly)
                               : ::open(path.Path().c_str(), kFolderOnly);
        Release();
        descriptor = opened;
        held_reading = reading;
    }
    // Inside an archive there is no disk folder to hold.
    void Release()
    {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        descriptor = -1;
        held_reading = 0;
    }
    std::uint64_t Reading() const { return held_reading; }
    // Of the folder held; none when it could not be opened.
    std::optional<DiskIdentity> Identity() const
    {
        struct stat status {};
        if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
            return std::nullopt;
        }
        return IdentityOf(status);
    }
    // Of the entry of the folder held, links followed; asked up the whole
    // path when the folder could not be opened.
    std::optional<struct stat> StatusOf(const std::string& component, const char* whole_path) const
    {
        return descriptor >= 0 ? ::StatusOf(descriptor, component.c_str()) : ::StatusOf(whole_path);
    }

private:
    // Only a place to start from: needs no right to read the folder.
    static constexpr int kFolderOnly = O_PATH | O_DIRECTORY | O_CLOEXEC;

    int descriptor = -1;
    std::uint64_t held_reading = 0;
};

struct Allegro5FileSystem::Step {
    enum class Kind { Read, Leave, Unmount };
    Kind kind = Kind::Read;
    Folder* folder = nullptr;
    // The numbers of the folder's reading and of its folder's, by which a
    // folder held open is known.
    std::uint64_t reading = 0;
    std::uint64_t parent_reading = 0;
    // The folder's path, so that its entries' paths are made from it.
    std::optional<FilePath> path;
    std::string name;
    // Allegro's entry of the folder as its folder's listing gave it, so that
    // the disk is not asked about the whole path again.
    Entry entry;
    std::optional<Allegro5ZipDirectory::Place> place;
    // The folder's on the way down, which its end takes off.
    std::optional<DiskIdentity> identity;
};

void Allegro5FileSystem::ReadDirectoryContents(Folder* folder, bool descend)
{
    if (folder == nullptr) {
        throw VorpaException("Allegro5FileSystem::ReadDirectory - folder is NULL!\n");
    }
    ReadTree(*folder, descend);
}

void Allegro5FileSystem::ReadTree(Folder& top, bool descend)
{
    // Whatever is mounted at the end was mounted here, unless something was
    // mounted before.
    const OnTheDisk disk(!archive_mounted);
    const Unmounting unmount(*this, !archive_mounted);
    WayDown way_down;
    for (const Folder* above = top.Parent(); above != nullptr && !archive_mounted; above = above->Parent()) {
        if (const auto identity = IdentityOf(above->Path())) {
            way_down.emplace(*identity, above);
        }
    }
    Step first;
    first.folder = &top;
    first.path = FilePath(top.Path());
    if (const std::optional<std::string> name = EntryName(*first.path)) {
        first.name = *name;
        first.place = archive_mounted ? archive_names.Find(*name) : std::nullopt;
    }
    std::vector<Step> pending;
    pending.push_back(std::move(first));
    HeldFolder held;
    std::uint64_t readings = 0;
    while (!pending.empty()) {
        Step step = std::move(pending.back());
        pending.pop_back();
        if (step.kind == Step::Kind::Leave) {
            if (step.identity) {
                way_down.erase(*step.identity);
            }
        } else if (step.kind == Step::Kind::Unmount) {
            UnmountArchive();
        } else {
            step.reading = ++readings;
            std::vector<Step> next = Read(std::move(step), descend, way_down, held);
            std::move(next.begin(), next.end(), std::back_inserter(pending));
        }
    }
}

// The steps come last first: the end of the folder's reading, its archives,
// then its subfolders, so that the subfolders are read first, in path order.
std::vector<Allegro5FileSystem::Step> Allegro5FileSystem::Read(Step step, bool descend, WayDown& way_down,
                                                               HeldFolder& held)
{
    Folder& folder = *step.folder;
    const FilePath path = step.path ? std::move(*step.path) : FilePath(folder.Path());
    std::vector<Step> steps(1);
    std::map<std::string, Step> below;
    if (auto* const archive = dynamic_cast<ArchiveFile*>(&folder)) {
        if (!Mount(*archive)) {
            return {};
        }
        steps.front().kind = Step::Kind::Unmount;
        // A directory read that names nothing (a 7z's) tells nothing of the
        // entries PhysicsFS lists: it is asked about each.
        if (archive_names.NamesKept() == 0) {
            walked = std::make_unique<PhysFSWalk>(archive_names.SevenZipHeaderNames());
        }
        below = ReadEntries(folder, path, held, Entry(), "/", archive_names.Root(), "archive");
    } else {
        // One its folder's listing gave, with Allegro's entry, is a folder.
        if (!step.entry && !folder.Info().Mode().IsDir()) {
            throw VorpaException(StringPrintF(
                "Allegro5FileSystem::ReadDirectoryContents - folder entry '%s' is not a directory!\n",
                folder.Path().c_str()));
        }
        steps.front().kind = Step::Kind::Leave;
        if (archive_mounted) {
            held.Release();
        } else {
            held.Hold(step.reading, step.parent_reading, path);
        }
        if (LeadsBack(folder, held.Identity(), way_down, steps.front().identity)) {
            return {};
        }
        // Inside the archive PhysicsFS lists the folder by its name.
        if (!step.entry && !step.name.empty() && !archive_mounted) {
            step.entry.reset(al_create_fs_entry(step.name.c_str()));
        }
        below = ReadEntries(folder, path, held, std::move(step.entry), step.name, step.place, "folder");
    }
    if (!descend) {
        return steps;
    }
    const ARCHIVEMAP archives = folder.Archives();
    for (auto it = archives.rbegin(); it != archives.rend(); ++it) {
        Step read;
        read.folder = it->second.get();
        steps.push_back(std::move(read));
    }
    const SUBFOLDERMAP subfolders = folder.SubFolders();
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) {
        const auto found = below.find(it->first);
        if (found != below.end() && found->second.folder == it->second.get()) {
            found->second.parent_reading = step.reading;
            steps.push_back(std::move(found->second));
        }
    }
    return steps;
}

bool Allegro5FileSystem::Mount(ArchiveFile& archive)
{
    if (archive_mounted) {
        VorpaWarn() << "Allegro5FileSystem::ReadDirectoryContents - reading inside nested archives is not "
                       "currently possible"
                    << std::endl;
        return false;
    }
    // A damaged archive stays unread; MountArchive has said why.
    return MountArchive(FilePath(archive.Path()));
}

std::map<std::string, Allegro5FileSystem::Step> Allegro5FileSystem::ReadEntries(
    Folder& folder, const FilePath& path, const HeldFolder& held, Entry directory, const std::string& name,
    std::optional<Allegro5ZipDirectory::Place> place, const char* kind)
{
    if (!directory && !archive_mounted) {
        throw VorpaException(StringPrintF("Allegro5FileSystem::ReadDirectoryContents - failed to read %s path '%s'\n",
                                          kind, folder.Path().c_str()));
    }
    std::map<std::string, Step> below;
    const ResourceLibrary* const archives = Library();
    const auto take = [&](const char* entry_name, Entry entry) {
        if (std::optional<Step> read =
                RegisterEntry(folder, path, held, name, place, entry_name, std::move(entry), archives)) {
            below[read->folder->Path()] = std::move(*read);
        }
    };
    if (archive_mounted) {
        const LinksListed links;
        std::optional<std::vector<std::string>> listed = walked ? walked->Listing(name) : std::nullopt;
        if (!listed) {
            listed = ListedByPhysFS(name);
        }
        if (!listed) {
            CannotOpen(folder, kind, "");
            return below;
        }
        for (const std::string& entry_name : *listed) {
            take(entry_name.c_str(), Entry());
        }
        return below;
    }
    if (!al_open_directory(directory.get())) {
        CannotOpen(folder, kind, WhyNotOpened(name));
        return below;
    }
    while (Entry entry{al_read_directory(directory.get())}) {
        const char* const entry_name = al_get_fs_entry_name(entry.get());
        take(entry_name, std::move(entry));
    }
    // Destroying the folder's entry ends the reading.
    return below;
}

// An entry can vanish between the listing and the asking, and an archive
// can name anything. The entry's path, name and place come from its folder's
// and its own name, whatever the depth.
std::optional<Allegro5FileSystem::Step> Allegro5FileSystem::RegisterEntry(
    Folder& folder, const FilePath& path, const HeldFolder& held, const std::string& name,
    std::optional<Allegro5ZipDirectory::Place> place, const char* entry_name, Entry entry,
    const ResourceLibrary* archives)
{
    const std::optional<std::string> component = ComponentIn(name, entry_name);
    if (component && archive_mounted) {
        place = place ? archive_names.Below(*place, *component) : std::nullopt;
    }
    // Asked once more after the listing has looked, once: on the disk from
    // the folder held; inside an archive of PhysicsFS, about a name the
    // archive's directory holds.
    std::optional<Listed> listed;
    std::optional<FilePath> child;
    if (component && (!archive_mounted || place)) {
        child = path.Child(*component);
    }
    if (component && !archive_mounted) {
        if (const std::optional<struct stat> status = held.StatusOf(*component, entry_name)) {
            listed = ListedOnDisk(*child, *component, *status);
        }
    } else if (component && place) {
        std::optional<Allegro5ZipDirectory::Facts> known = archive_names.FactsOf(*place);
        if (!known && walked) {
            known = walked->FactsOf(entry_name);
        }
        listed = ListedInArchive(*child, entry_name, known);
    }
    if (!listed) {
        SkippedEntry(entry_name, folder.Path());
        return std::nullopt;
    }
    FSInfo& info = listed->info;
    Step read;
    if (info.Mode().IsDir()) {
        read.path = std::move(child);
        auto sub = std::make_shared<Folder>(std::move(info));
        read.folder = sub.get();
        read.name = entry_name;
        read.entry = std::move(entry);
        read.place = place;
        RegisterSubFolder(&folder, std::move(sub));
        return read;
    }
    if (ReadsAsArchive(info, listed->regular, archives)) {
        auto archive = std::make_shared<ArchiveFile>(info);
        read.folder = archive.get();
        RegisterArchiveFile(&folder, std::move(archive));
        return read;
    }
    RegisterFile(&folder, std::make_shared<File>(std::move(info)));
    return std::nullopt;
}

// A link to a folder above would be read without end; folders in an archive
// cannot link. The disk is asked up the whole path only about a folder that
// could not be held open.
bool Allegro5FileSystem::LeadsBack(const Folder& folder, const std::optional<DiskIdentity>& held_as,
                                   WayDown& way_down, std::optional<DiskIdentity>& entered_as) const
{
    std::optional<DiskIdentity> identity;
    if (!archive_mounted) {
        identity = held_as ? held_as : IdentityOf(folder.Path());
    }
    if (!identity) {
        return false;
    }
    const auto [at, entered] = way_down.emplace(*identity, &folder);
    if (entered) {
        entered_as = identity;
    } else {
        VorpaWarn() << "Allegro5FileSystem::ReadDirectoryContents - not descending into '" << folder.Path()
                    << "' : it leads back to '" << at->second->Path() << "'" << std::endl;
    }
    return !entered;
}

// ------------------------------------------------------------- archives

bool Allegro5FileSystem::MountArchive(const FilePath& path)
{
    UnmountArchive();
    const ResourceLibrary* const archives = Library();
    if (!IsArchiveExtension(archives, GetFileExt(path.File()))) {
        CannotMount(path, RefusalReason(ArchiveRefusal::NotAnArchiveName));
        return false;
    }
    MountClaim claim(*this);
    if (!claim.Refusal().empty()) {
        CannotMount(path, claim.Refusal());
        return false;
    }
    if (!KeepOnlyArchiveReaders(archives)) {
        return false;
    }
    const Allegro5RegularFile file(path.Path());
    if (!file.IsOpen()) {
        CannotMount(path, file.Failure());
        return false;
    }
    Allegro5ZipDirectory names(file);
    if (!names.MayMount()) {
        CannotMount(path, RefusalReason(names.Refusal()));
        return false;
    }
    // Clears what an earlier call left: a refusal without a code of its own
    // says that the archive is unreadable.
    PHYSFS_getLastErrorCode();
    if (!MountOpened(file, path.Path())) {
        CannotMount(path, UnreadableReason(PhysFSError(nullptr)));
        return false;
    }
    claim.Keep(path.Path());
    mount_file_path = path;
    archive_mounted = true;
    archive_names = std::move(names);
    UsePhysFSFiles();
    return true;
}

// al_set_physfs_file_interface installed both interfaces; restoring only the
// file interface would leave the thread's folder reads in PhysicsFS.
void Allegro5FileSystem::UnmountArchive()
{
    if (!archive_mounted) {
        return;
    }
    const bool unmounted = PHYSFS_unmount(mount_file_path.Path().c_str()) != 0;
    if (!unmounted) {
        VorpaWarn() << "Allegro5FileSystem::UnmountArchive - cannot unmount '" << mount_file_path.Path()
                    << "' : " << PhysFSError() << std::endl;
    }
    al_set_standard_file_interface();
    al_set_standard_fs_interface();
    archive_mounted = false;
    archive_names = Allegro5ZipDirectory();
    walked.reset();
    MountClaim::Release(*this, unmounted ? std::string() : mount_file_path.Path());
}

// ------------------------------------------------------ current directory

bool Allegro5FileSystem::ChangeFSDirectory(const std::string& directory)
{
    return al_change_directory(directory.c_str());
}

std::string Allegro5FileSystem::CurrentFSDirectory()
{
    char* const current = al_get_current_directory();
    if (current == nullptr) {
        return std::string();
    }
    std::string copy(current);
    al_free(current);
    return copy;
}
