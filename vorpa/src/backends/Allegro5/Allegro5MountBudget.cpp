#include "Vorpa/backends/Allegro5/Allegro5MountBudget.hpp"

#include <physfs.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Each block starts with what it is and whose budget counts it, in a header
// that keeps the block after it aligned as malloc's are.
struct BlockHeader {
    std::uint64_t size;
    // 0: counted by no budget.
    std::uint64_t budget;
};
constexpr std::size_t kHeaderSize =
    (sizeof(BlockHeader) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

thread_local Allegro5MountBudget* current = nullptr;
std::atomic<std::uint64_t> next_id{1};

unsigned char* HeaderOf(void* block)
{
    return static_cast<unsigned char*>(block) - kHeaderSize;
}

BlockHeader Read(const unsigned char* at)
{
    BlockHeader header{};
    std::memcpy(&header, at, sizeof(header));
    return header;
}

void* Stamped(unsigned char* at, std::uint64_t size, std::uint64_t budget)
{
    const BlockHeader header{size, budget};
    std::memcpy(at, &header, sizeof(header));
    return at + kHeaderSize;
}

bool TooLarge(PHYSFS_uint64 size)
{
    return size > std::numeric_limits<std::size_t>::max() - kHeaderSize;
}

} // namespace

// What a budget's blocks take from it and give back.
struct BudgetAccounting {
    // The bytes of a block of the header's that the thread's budget counts.
    static std::uint64_t CountedOf(const BlockHeader& header)
    {
        return current != nullptr && header.budget == current->id ? header.size : 0;
    }

    // Whether the thread's budget, if any, has room for a block of the size
    // in place of the bytes it counted of the block before.
    static bool HasRoom(std::uint64_t counted_before, std::uint64_t size)
    {
        Allegro5MountBudget* const budget = current;
        if (budget == nullptr || size <= counted_before ||
            size - counted_before <= budget->limit - budget->live) {
            return true;
        }
        budget->refused = true;
        return false;
    }

    static void* Counted(unsigned char* at, std::uint64_t counted_before, std::uint64_t size)
    {
        Allegro5MountBudget* const budget = current;
        if (budget == nullptr) {
            return Stamped(at, size, 0);
        }
        budget->live = budget->live - counted_before + size;
        budget->peak = budget->live > budget->peak ? budget->live : budget->peak;
        return Stamped(at, size, budget->id);
    }

    static void* Malloc(PHYSFS_uint64 size)
    {
        if (TooLarge(size) || !HasRoom(0, size)) {
            return nullptr;
        }
        auto* const at = static_cast<unsigned char*>(std::malloc(kHeaderSize + size));
        return at != nullptr ? Counted(at, 0, size) : nullptr;
    }

    // A block that the standing budget counts is counted at its new size;
    // any other (allocated before it, or outside it) is counted from now on
    // as a new one. On failure the block stays as it was, counted as it was.
    static void* Realloc(void* block, PHYSFS_uint64 size)
    {
        if (block == nullptr) {
            return Malloc(size);
        }
        unsigned char* const at = HeaderOf(block);
        const std::uint64_t counted_before = CountedOf(Read(at));
        if (TooLarge(size) || !HasRoom(counted_before, size)) {
            return nullptr;
        }
        auto* const moved = static_cast<unsigned char*>(std::realloc(at, kHeaderSize + size));
        return moved != nullptr ? Counted(moved, counted_before, size) : nullptr;
    }

    static void Free(void* block)
    {
        if (block == nullptr) {
            return;
        }
        unsigned char* const at = HeaderOf(block);
        if (current != nullptr) {
            current->live -= CountedOf(Read(at));
        }
        std::free(at);
    }
};

bool InstallPhysFSBudget()
{
    PHYSFS_Allocator allocator{};
    allocator.Malloc = &BudgetAccounting::Malloc;
    allocator.Realloc = &BudgetAccounting::Realloc;
    allocator.Free = &BudgetAccounting::Free;
    return PHYSFS_setAllocator(&allocator) != 0;
}

std::uint64_t Allegro5MountBudget::LimitFor(std::uint64_t file_size)
{
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    return file_size > (most - kKeptAllowance) / kKeptPerFileByte ? most
                                                                   : file_size * kKeptPerFileByte + kKeptAllowance;
}

Allegro5MountBudget::Allegro5MountBudget(std::uint64_t most)
    : id(next_id.fetch_add(1)), limit(most), before(current)
{
    current = this;
}

Allegro5MountBudget::~Allegro5MountBudget()
{
    current = before;
}
