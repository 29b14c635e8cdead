#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5MOUNTBUDGET_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5MOUNTBUDGET_HPP

// What PhysicsFS may keep of an archive while it mounts it, whatever the
// archive's type.
//
// PhysicsFS keeps every folder that a name lies in as an entry of its own,
// under its whole path, so a name of many levels costs it memory that grows
// as the square of its depth. The file system reads the names of a zip
// (Allegro5ZipDirectory.hpp) and of a 7z (Allegro5SevenZipHeader.hpp)
// before PhysicsFS does, and bounds them, but not what PhysicsFS keeps of
// them beside: it gives PhysicsFS an allocator that counts, and bounds each
// mount by the archive file's size. While a budget stands on a thread,
// PhysicsFS's allocations on that thread are counted as long as they live,
// and one that would take the live bytes past the budget's limit fails:
// PhysicsFS then gives up the mount as out of memory, having kept nothing.
// Outside a budget, and on every other thread, nothing is limited.
//
// The bound, 32 times the file's size and 32 MiB more, lets through every
// archive within the bounds on entries and their paths
// (Allegro5ArchiveBounds.hpp), however small its file: PhysicsFS keeps some
// 130 bytes for each entry beside its path, and decodes a 7z's compressed
// header, no larger than such an archive needs, with blocks of this
// allocator. Archives of many names in short folder chains, and nothing
// else, keep some 20 times their size; archives of flat names, or that hold
// any data, far less.

#include <cstdint>

// Gives PhysicsFS the counting allocator; only before PHYSFS_init, as
// PhysicsFS takes an allocator then or never. False when PhysicsFS refused
// it (it is running already).
bool InstallPhysFSBudget();

class Allegro5MountBudget {
public:
    // What a mount of an archive file of the size may keep: kKeptPerFileByte
    // times its size, and kKeptAllowance more.
    static std::uint64_t LimitFor(std::uint64_t file_size);

    // The thread's allocations through PhysicsFS are counted against the
    // limit until the budget ends; the one before it comes back then.
    explicit Allegro5MountBudget(std::uint64_t limit);
    ~Allegro5MountBudget();
    Allegro5MountBudget(const Allegro5MountBudget&) = delete;
    Allegro5MountBudget& operator=(const Allegro5MountBudget&) = delete;

    // Whether an allocation was refused.
    bool Refused() const { return refused; }
    // The bytes allocated under the budget that live now, and the most that
    // ever did at once.
    std::uint64_t Live() const { return live; }
    std::uint64_t Peak() const { return peak; }

    static constexpr std::uint64_t kKeptPerFileByte = 32;
    static constexpr std::uint64_t kKeptAllowance = 32 * 1024 * 1024;

private:
    friend struct BudgetAccounting;
    const std::uint64_t id;
    const std::uint64_t limit;
    std::uint64_t live = 0;
    std::uint64_t peak = 0;
    bool refused = false;
    Allegro5MountBudget* const before;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5MOUNTBUDGET_HPP
