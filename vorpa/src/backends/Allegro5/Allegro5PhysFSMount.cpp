#include "Allegro5PhysFSMount.hpp"

#include "Vorpa/File.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/ResourceLibrary.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ArchiveRefusal.hpp"
#include "Vorpa/backends/Allegro5/Allegro5MountBudget.hpp"
#include "Vorpa/backends/Allegro5/Allegro5RegularFile.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_physfs.h>
#include <physfs.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Guards PhysicsFS's start and stop, its search path and the holder below.
std::mutex physfs_guard;
int physfs_users = 0;

// PhysicsFS's search path is the process's, and every mount goes in front of
// it: a reading of one archive would list another's entries as its own, and
// ask PhysicsFS about the other's links. So PhysicsFS holds the archive of
// one file system at a time, until that one unmounts it. Under physfs_guard.
// An archive that PhysicsFS would not let go of (a file of it was open) is
// still in the path: no mount is had until it can be unmounted.
struct MountHolder {
    const FileSystem* files = nullptr;
    // The mounting thread's number (ThisThreadsNumber).
    std::uint64_t thread = 0;
    std::string archive;
    std::string lingering;
};
MountHolder mount_holder;
std::condition_variable mount_released;

// A thread's id is given to a thread made after it has ended: a mount held
// by an ended thread would be taken for the next one's own. A number counted
// up for each thread is never given again.
std::uint64_t ThisThreadsNumber()
{
    static std::atomic<std::uint64_t> last{0};
    thread_local const std::uint64_t number = ++last;
    return number;
}

// Whether PhysicsFS holds no archive that it would not let go of: it is
// unmounted now if it can be. Under physfs_guard.
bool LetGoOfLingering()
{
    const char* const lingering = mount_holder.lingering.c_str();
    if (!mount_holder.lingering.empty() && PHYSFS_getMountPoint(lingering) != nullptr &&
        PHYSFS_unmount(lingering) == 0) {
        return false;
    }
    mount_holder.lingering.clear();
    return true;
}

// Stopping frees every file PhysicsFS has open, under whoever still reads
// it (a font keeps its file for its life): with one open, PhysicsFS runs on
// past the last file system, until that file closes. Under physfs_guard.
void StopPhysFSIfUnused()
{
    if (physfs_users == 0 && PHYSFS_isInit() != 0 && LetGoOfLingering()) {
        PHYSFS_deinit();
    }
}

bool CloseThenStopPhysFSIfUnused(ALLEGRO_FILE* file);

// Allegro's file access through PhysicsFS, but for the closing of a file,
// which may be the last that kept PhysicsFS running. Made the first time a
// thread's access is switched into PhysicsFS; the same for every thread.
struct PhysFSFiles {
    PhysFSFiles()
    {
        al_set_physfs_file_interface();
        allegros = al_get_new_file_interface();
        ours = *allegros;
        ours.fi_fclose = CloseThenStopPhysFSIfUnused;
    }

    const ALLEGRO_FILE_INTERFACE* allegros = nullptr;
    ALLEGRO_FILE_INTERFACE ours{};
};

const PhysFSFiles& PhysFSFileAccess()
{
    static const PhysFSFiles files;
    return files;
}

bool CloseThenStopPhysFSIfUnused(ALLEGRO_FILE* file)
{
    const bool closed = PhysFSFileAccess().allegros->fi_fclose(file);
    const std::lock_guard<std::mutex> lock(physfs_guard);
    StopPhysFSIfUnused();
    return closed;
}

} // namespace

// ------------------------------------------------------------------ life

void StartPhysFS()
{
    const std::lock_guard<std::mutex> lock(physfs_guard);
    ++physfs_users;
    if (PHYSFS_isInit() == 0 && (!InstallPhysFSBudget() || PHYSFS_init(nullptr) == 0)) {
        VorpaError() << "Allegro5FileSystem - PhysicsFS failed to start : " << PhysFSError() << std::endl;
    }
}

void StopPhysFS()
{
    const std::lock_guard<std::mutex> lock(physfs_guard);
    --physfs_users;
    StopPhysFSIfUnused();
}

// PhysicsFS refuses some things without an error code, which it would call
// "no error".
const char* PhysFSError(const char* without_code)
{
    const PHYSFS_ErrorCode code = PHYSFS_getLastErrorCode();
    const char* const text = code != PHYSFS_ERR_OK ? PHYSFS_getErrorByCode(code) : nullptr;
    return text != nullptr ? text : without_code;
}

void UsePhysFSFiles()
{
    al_set_physfs_file_interface();
    al_set_new_file_interface(&PhysFSFileAccess().ours);
}

// ------------------------------------------------------------- mounting

bool IsArchiveExtension(const ResourceLibrary* library, const std::string& ext)
{
    return library != nullptr && library->DeduceResourceType(ext) == RT_ARCHIVE;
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
// unmounting names. Under a name mounted already (by another user of
// PhysicsFS in the process) PhysicsFS would keep its own mount, answer that
// all is well and leave the reading given to no one. What PhysicsFS keeps of
// the archive is bounded by the file's size, whatever its type: past that the
// mount fails as out of memory, which says only that the archive is
// unreadable.
bool MountOpened(const Allegro5RegularFile& file, const std::string& path)
{
    Allegro5RegularFile::Io io = file.NewIo();
    const std::lock_guard<std::mutex> lock(physfs_guard);
    if (PHYSFS_getMountPoint(path.c_str()) != nullptr) {
        PHYSFS_setErrorCode(PHYSFS_ERR_DUPLICATE);
        return false;
    }
    const Allegro5MountBudget budget(Allegro5MountBudget::LimitFor(file.Size()));
    if (PHYSFS_mountIo(io.get(), path.c_str(), nullptr, 0) == 0) {
        if (budget.Refused()) {
            PHYSFS_getLastErrorCode();
        }
        return false;
    }
    // Unmounting destroys it.
    io.release();
    return true;
}

// ---------------------------------------------------------------- claim

MountClaim::MountClaim(const FileSystem& mounting) : files(mounting)
{
    std::unique_lock<std::mutex> lock(physfs_guard);
    const std::uint64_t here = ThisThreadsNumber();
    mount_released.wait(lock, [&] { return mount_holder.files == nullptr || mount_holder.thread == here; });
    if (mount_holder.files != nullptr) {
        refusal = HeldOnThisThreadReason(mount_holder.archive);
        return;
    }
    if (!LetGoOfLingering()) {
        refusal = StillHeldReason(mount_holder.lingering, PhysFSError());
        return;
    }
    mount_holder.files = &files;
    mount_holder.thread = here;
}

MountClaim::~MountClaim()
{
    if (refusal.empty() && !kept) {
        Release(files);
    }
}

void MountClaim::Keep(const std::string& archive)
{
    const std::lock_guard<std::mutex> lock(physfs_guard);
    mount_holder.archive = archive;
    kept = true;
}

void MountClaim::Release(const FileSystem& holder, const std::string& lingering)
{
    {
        const std::lock_guard<std::mutex> lock(physfs_guard);
        if (mount_holder.files != &holder) {
            return;
        }
        mount_holder = MountHolder();
        mount_holder.lingering = lingering;
    }
    mount_released.notify_all();
}
