#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PHYSFSMOUNT_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PHYSFSMOUNT_HPP

// PhysicsFS in the process: its start and stop, shared by every file system,
// and its one mount, which one file system at a time may hold.
//
// PhysicsFS is one per process: it starts with the first file system and
// stops with the last, or, when a file opened inside an archive outlives
// them all (a font keeps its file for its life), once that file is closed.
// Its search path is the process's too, so a mount is claimed before it is
// made (MountClaim) and given back at the unmount. Everything here takes
// one lock of its own; the file systems' reading takes none.

#include <cstdint>
#include <string>

class Allegro5RegularFile;
class FileSystem;
class ResourceLibrary;

void StartPhysFS();
void StopPhysFS();

// PhysicsFS's last error, or the text given when it has none.
const char* PhysFSError(const char* without_code = "unknown error");

// Whether the resource library lists the extension as an archive's. Without
// a library no file is an archive.
bool IsArchiveExtension(const ResourceLibrary* library, const std::string& ext);

// Withdraws every reader of PhysicsFS that reads no archive type of the
// library; false when one could not be withdrawn.
bool KeepOnlyArchiveReaders(const ResourceLibrary* library);

// Mounts the checked file's bytes under its path, within the budget its size
// allows; false with PhysicsFS's error set when PhysicsFS refuses.
bool MountOpened(const Allegro5RegularFile& file, const std::string& path);

// As al_set_physfs_file_interface for the calling thread, but a file opened
// through it stops PhysicsFS at its close when nothing else uses it.
void UsePhysFSFiles();

// The process's one mount, taken for a file system's mount: waits while
// another file system holds it on another thread, which unmounts in time;
// on the holder's own thread waiting would never end, and the claim is
// refused at once. Given back when the mount fails, or at the unmount.
class MountClaim {
public:
    explicit MountClaim(const FileSystem& mounting);
    ~MountClaim();
    MountClaim(const MountClaim&) = delete;
    MountClaim& operator=(const MountClaim&) = delete;

    // Why the mount cannot be had; empty when it is this claim's.
    const std::string& Refusal() const { return refusal; }
    // Held on by the archive mounted under it, past the claim.
    void Keep(const std::string& archive);

    // Names the archive PhysicsFS still holds, if it does.
    static void Release(const FileSystem& holder, const std::string& lingering = std::string());

private:
    const FileSystem& files;
    std::string refusal;
    bool kept = false;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5PHYSFSMOUNT_HPP
