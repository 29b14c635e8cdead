#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/ResourceLibrary.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/System.hpp"
#include "Vorpa/backends/Allegro5/Allegro5RegularFile.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <allegro5/allegro_physfs.h>
#include <physfs.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// PhysicsFS is one per process: it starts with the first file system and
// stops with the last.
std::mutex physfs_guard;
int physfs_users = 0;

constexpr const char* kUnreadable = "the archive is unreadable";

// PhysicsFS refuses some things without an error code, which it would call
// "no error".
const char* PhysFSError(const char* without_code = "unknown error")
{
    const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    const char* const text = code != PHYSFS_ERR_OK ? PHYSFS_getErrorByCode(code) : nullptr;
    return text != nullptr ? text : without_code;
}

void StartPhysFS()
{
    const std::lock_guard<std::mutex> lock(physfs_guard);
    ++physfs_users;
    if (PHYSFS_isInit() == 0 && PHYSFS_init(nullptr) == 0) {
        VorpaError() << "Allegro5FileSystem - PhysicsFS failed to start : " << PhysFSError() << std::endl;
    }
}

void StopPhysFS()
{
    const std::lock_guard<std::mutex> lock(physfs_guard);
    if (--physfs_users == 0 && PHYSFS_isInit() != 0) {
        PHYSFS_deinit();
    }
}

// Also when reading the archive raises: the thread must not be left reading
// from it.
class Unmounting {
public:
    explicit Unmounting(FileSystem& mounted) : files(mounted) {}
    ~Unmounting() { files.UnmountArchive(); }
    Unmounting(const Unmounting&) = delete;
    Unmounting& operator=(const Unmounting&) = delete;

private:
    FileSystem& files;
};

// Without a library no file is an archive.
bool IsArchiveExtension(const ResourceLibrary* library, const std::string& ext)
{
    return library != nullptr && library->DeduceResourceType(ext) == RT_ARCHIVE;
}

// Allegro calls whatever is no folder a file; an archive's name on a FIFO, a
// socket or a device names no archive, and reading one would never end.
// Inside an archive every file is one.
bool ReadsAsArchive(const FSInfo& info, bool in_archive, const ResourceLibrary* library)
{
    std::error_code failed;
    return IsArchiveExtension(library, GetFileExt(GetFileName(info.Path()))) &&
           (in_archive || fs::is_regular_file(info.Path(), failed));
}

// PhysicsFS offers a file to each reader it has, whatever the file's name,
// and the readers of types that are no archive here are not to be trusted
// with outside bytes: one of them never returns on some. PhysicsFS starts
// with all of its readers, so this runs before every mount.
bool KeepOnlyArchiveReaders(const ResourceLibrary* library)
{
    const std::lock_guard<std::mutex> lock(physfs_guard);
    std::vector<std::string> others;
    for (const PHYSFS_ArchiveInfo** reader = PHYSFS_supportedArchiveTypes(); reader != nullptr && *reader != nullptr;
         ++reader) {
        if (!IsArchiveExtension(library, (*reader)->extension)) {
            others.emplace_back((*reader)->extension);
        }
    }
    bool kept = true;
    for (const std::string& other : others) {
        if (PHYSFS_deregisterArchiver(other.c_str()) == 0) {
            VorpaWarn() << "Allegro5FileSystem::MountArchive - cannot withdraw PhysicsFS's reader of '" << other
                        << "' : " << PhysFSError() << std::endl;
            kept = false;
        }
    }
    return kept;
}

// PhysicsFS reads the file that was checked, and knows it by its path, which
// unmounting names. Under a name mounted already (by another file system of
// the process) PhysicsFS would keep its own mount, answer that all is well
// and leave the reading given to no one.
bool MountOpened(const Allegro5RegularFile& file, const std::string& path)
{
    Allegro5RegularFile::Io io = file.NewIo();
    const std::lock_guard<std::mutex> lock(physfs_guard);
    if (PHYSFS_getMountPoint(path.c_str()) != nullptr) {
        PHYSFS_setErrorCode(PHYSFS_ERR_DUPLICATE);
        return false;
    }
    if (PHYSFS_mountIo(io.get(), path.c_str(), nullptr, 0) == 0) {
        return false;
    }
    // Unmounting destroys it.
    io.release();
    return true;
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

// Compared as the paths resolve, so that the root needs no case of its own.
bool DirectlyIn(const FilePath& path, const std::string& folder)
{
    return FilePath(path.Folder()).Path() == folder;
}

void SkippedEntry(ALLEGRO_FS_ENTRY* entry, const std::string& folder)
{
    VorpaWarn() << "Allegro5FileSystem::ReadDirectoryContents - skipped the entry '" << al_get_fs_entry_name(entry)
                << "' of '" << folder << "'" << std::endl;
}

} // namespace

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
    // Sizes are 64-bit here; a negative one would be Allegro's failure.
    const off_t size = al_get_fs_entry_size(entry);
    return FSInfo(path, true, GetFSModeFromAllegroFileMode(al_get_fs_entry_mode(entry)),
                  al_get_fs_entry_ctime(entry), al_get_fs_entry_mtime(entry), al_get_fs_entry_atime(entry),
                  size > 0 ? static_cast<std::uint64_t>(size) : 0);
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

void Allegro5FileSystem::ReadDirectoryContents(Folder* folder, bool descend)
{
    if (folder == nullptr) {
        throw VorpaException("Allegro5FileSystem::ReadDirectory - folder is NULL!\n");
    }
    if (auto* const archive = dynamic_cast<ArchiveFile*>(folder)) {
        ReadArchive(*archive, descend);
        return;
    }
    if (!folder->Info().Mode().IsDir()) {
        throw VorpaException(StringPrintF(
            "Allegro5FileSystem::ReadDirectoryContents - folder entry '%s' is not a directory!\n",
            folder->Path().c_str()));
    }
    ReadEntries(*folder, "folder");
    if (descend) {
        ReadBelow(*folder);
    }
}

void Allegro5FileSystem::ReadArchive(ArchiveFile& archive, bool descend)
{
    if (archive_mounted) {
        VorpaWarn() << "Allegro5FileSystem::ReadDirectoryContents - reading inside nested archives is not "
                       "currently possible"
                    << std::endl;
        return;
    }
    // A damaged archive stays unread; MountArchive has said why.
    if (!MountArchive(FilePath(archive.Path()))) {
        return;
    }
    const Unmounting unmount(*this);
    ReadEntries(archive, "archive");
    if (descend) {
        ReadBelow(archive);
    }
}

void Allegro5FileSystem::ReadEntries(Folder& folder, const char* kind)
{
    const Entry directory = CreateEntry(FilePath(folder.Path()));
    if (!directory) {
        throw VorpaException(StringPrintF("Allegro5FileSystem::ReadDirectoryContents - failed to read %s path '%s'\n",
                                          kind, folder.Path().c_str()));
    }
    std::optional<LinksListed> links;
    if (archive_mounted) {
        links.emplace();
    }
    if (!al_open_directory(directory.get())) {
        VorpaWarn() << "Allegro5FileSystem::ReadDirectoryContents - cannot open the " << kind << " '"
                    << folder.Path() << "'" << std::endl;
        return;
    }
    const ResourceLibrary* const archives = Library();
    while (const Entry entry{al_read_directory(directory.get())}) {
        RegisterEntry(folder, entry.get(), archives);
    }
    // Destroying the folder's entry ends the reading.
}

// An entry can vanish between the listing and the asking, and an archive
// can name anything.
void Allegro5FileSystem::RegisterEntry(Folder& folder, ALLEGRO_FS_ENTRY* entry, const ResourceLibrary* archives)
{
    const bool askable = !archive_mounted || archive_names.MayAsk(al_get_fs_entry_name(entry));
    const std::optional<FilePath> path = askable && al_fs_entry_exists(entry) ? PathOf(entry) : std::nullopt;
    if (!path || !DirectlyIn(*path, folder.Path())) {
        SkippedEntry(entry, folder.Path());
        return;
    }
    const FSInfo info = GetFSInfo(entry, *path);
    if (info.Mode().IsDir()) {
        RegisterSubFolder(&folder, std::make_shared<Folder>(info));
    } else if (ReadsAsArchive(info, archive_mounted, archives)) {
        RegisterArchiveFile(&folder, std::make_shared<ArchiveFile>(info));
    } else {
        RegisterFile(&folder, std::make_shared<File>(info));
    }
}

void Allegro5FileSystem::ReadBelow(Folder& folder)
{
    for (const auto& sub : folder.SubFolders()) {
        if (!LeadsBack(*sub.second)) {
            ReadDirectoryContents(sub.second.get(), true);
        }
    }
    for (const auto& archive : folder.Archives()) {
        ReadDirectoryContents(archive.second.get(), true);
    }
}

// A link to a folder above would be read without end; folders in an archive
// cannot link.
bool Allegro5FileSystem::LeadsBack(const Folder& folder) const
{
    if (archive_mounted) {
        return false;
    }
    for (const Folder* above = folder.Parent(); above != nullptr; above = above->Parent()) {
        std::error_code failed;
        if (fs::equivalent(folder.Path(), above->Path(), failed)) {
            VorpaWarn() << "Allegro5FileSystem::ReadDirectoryContents - not descending into '" << folder.Path()
                        << "' : it leads back to '" << above->Path() << "'" << std::endl;
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------- archives

bool Allegro5FileSystem::MountArchive(const FilePath& path)
{
    UnmountArchive();
    const ResourceLibrary* const archives = Library();
    if (!IsArchiveExtension(archives, GetFileExt(path.File()))) {
        VorpaWarn() << "Allegro5FileSystem::MountArchive - cannot mount '" << path.Path()
                    << "' : its name is not that of an archive" << std::endl;
        return false;
    }
    if (!KeepOnlyArchiveReaders(archives)) {
        return false;
    }
    const Allegro5RegularFile file(path.Path());
    if (!file.IsOpen()) {
        VorpaWarn() << "Allegro5FileSystem::MountArchive - cannot mount '" << path.Path() << "' : " << file.Failure()
                    << std::endl;
        return false;
    }
    Allegro5ZipDirectory names(file);
    // Clears what an earlier call left: a refusal without a code of its own,
    // and the one made here, say that the archive is unreadable.
    PHYSFS_getLastErrorCode();
    if (!names.MayMount() || !MountOpened(file, path.Path())) {
        VorpaWarn() << "Allegro5FileSystem::MountArchive - cannot mount '" << path.Path()
                    << "' : " << PhysFSError(kUnreadable) << std::endl;
        return false;
    }
    mount_file_path = path;
    archive_mounted = true;
    archive_names = std::move(names);
    al_set_physfs_file_interface();
    return true;
}

// al_set_physfs_file_interface installed both interfaces; restoring only the
// file interface would leave the thread's folder reads in PhysicsFS.
void Allegro5FileSystem::UnmountArchive()
{
    if (!archive_mounted) {
        return;
    }
    if (PHYSFS_unmount(mount_file_path.Path().c_str()) == 0) {
        VorpaWarn() << "Allegro5FileSystem::UnmountArchive - cannot unmount '" << mount_file_path.Path()
                    << "' : " << PhysFSError() << std::endl;
    }
    al_set_standard_file_interface();
    al_set_standard_fs_interface();
    archive_mounted = false;
    archive_names = Allegro5ZipDirectory();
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
