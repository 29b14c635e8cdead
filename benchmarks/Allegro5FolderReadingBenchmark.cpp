// Reading a tree, descending, over its depth and its number of names: a zip
// of many leaves under one folder of some depth, and folders on the disk, a
// chain of some depth with many files at its end. The bytes counted are those
// of the names read (the zip's directory names; the disk entries' paths below
// the folder read), so that a cost per byte that stays flat from 1 KB to 1 MB
// shows the reading linear in them. The baselines: PhysicsFS alone on the
// same zips, and the standard library's walk of the same folders.

#include "ScratchFolder.hpp"
#include "SevenZipWriting.hpp"
#include "ZipWriting.hpp"

#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ResourceLibrary.hpp"

#include <allegro5/allegro.h>
#include <benchmark/benchmark.h>
#include <physfs.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct Reader {
    Reader()
    {
        if (!al_init()) {
            std::fprintf(stderr, "Allegro does not start\n");
        }
    }
    Allegro5ResourceLibrary library;
    Allegro5FileSystem files{&library};
    vorpatest::ScratchFolder scratch{vorpatest::TemporaryPath("vorpa-folder-bench")};
};

Reader& TheReader()
{
    static Reader reader;
    return reader;
}

std::string Chain(std::int64_t depth)
{
    std::string chain;
    for (std::int64_t level = 0; level < depth; ++level) {
        chain += "d/";
    }
    return chain;
}

std::string LeafName(std::int64_t i)
{
    char name[32];
    std::snprintf(name, sizeof name, "leaf%011lld", static_cast<long long>(i));
    return name;
}

std::size_t Count(const Folder& folder)
{
    std::size_t count = folder.Files().size();
    std::vector<std::shared_ptr<Folder>> pending;
    for (const auto& sub : folder.SubFolders()) {
        pending.push_back(sub.second);
    }
    for (const auto& archive : folder.Archives()) {
        pending.push_back(archive.second);
    }
    while (!pending.empty()) {
        const std::shared_ptr<Folder> next = pending.back();
        pending.pop_back();
        count += 1 + next->Files().size();
        for (const auto& sub : next->SubFolders()) {
            pending.push_back(sub.second);
        }
    }
    return count;
}

void ReadTree(benchmark::State& state, const std::string& folder, std::size_t expected, std::int64_t bytes)
{
    Reader& reader = TheReader();
    for (auto _ : state) {
        const std::shared_ptr<Folder> tree = reader.files.ReadFolder(FilePath(folder), true);
        if (!tree || Count(*tree) != expected) {
            state.SkipWithError("the tree read is not the one written");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["names"] = static_cast<double>(expected);
}

struct ZipTree {
    std::string folder;
    std::int64_t bytes = 0;
};

// Arguments: the depth of the folder, the number of leaves in it.
ZipTree WrittenZip(const benchmark::State& state)
{
    const std::int64_t depth = state.range(0);
    const std::int64_t leaves = state.range(1);
    ZipTree tree;
    tree.folder = TheReader().scratch.Path("zip-" + std::to_string(depth) + "-" + std::to_string(leaves));
    std::vector<vorpatest::ZipEntry> entries;
    for (std::int64_t i = 0; i < leaves; ++i) {
        entries.push_back({Chain(depth) + LeafName(i), ""});
        tree.bytes += static_cast<std::int64_t>(entries.back().name.size());
    }
    fs::create_directories(tree.folder);
    std::ofstream(tree.folder + "/pack.zip", std::ios::binary) << vorpatest::ZipOf(entries);
    return tree;
}

void BM_ZipLeavesUnderOneFolder(benchmark::State& state)
{
    const ZipTree tree = WrittenZip(state);
    // The archive, its folders and its leaves.
    ReadTree(state, tree.folder, static_cast<std::size_t>(1 + state.range(0) + state.range(1)), tree.bytes);
}

// PhysicsFS alone on the same zip: mounted, each folder listed, each entry
// asked about once.
void BM_ZipLeavesUnderOneFolderPhysFSAlone(benchmark::State& state)
{
    const ZipTree tree = WrittenZip(state);
    TheReader();
    const std::string zip = tree.folder + "/pack.zip";
    for (auto _ : state) {
        if (PHYSFS_mount(zip.c_str(), nullptr, 0) == 0) {
            state.SkipWithError("PhysicsFS does not mount the zip");
            break;
        }
        std::vector<std::string> pending{"/"};
        std::size_t names = 0;
        while (!pending.empty()) {
            const std::string folder = pending.back();
            pending.pop_back();
            char** const listed = PHYSFS_enumerateFiles(folder.c_str());
            for (char** name = listed; name != nullptr && *name != nullptr; ++name) {
                const std::string path = (folder == "/" ? "/" : folder + "/") + *name;
                PHYSFS_Stat stat;
                if (PHYSFS_stat(path.c_str(), &stat) != 0 && stat.filetype == PHYSFS_FILETYPE_DIRECTORY) {
                    pending.push_back(path);
                }
                ++names;
            }
            PHYSFS_freeList(listed);
        }
        PHYSFS_unmount(zip.c_str());
        benchmark::DoNotOptimize(names);
    }
    state.SetBytesProcessed(state.iterations() * tree.bytes);
}

// About 1 KB, 16 KB, 256 KB and 1 MB of names at each depth.
#define VORPA_ZIP_SHAPES(benchmark_)                                                                               \
    BENCHMARK(benchmark_)                                                                                          \
        ->Args({1, 57})                                                                                            \
        ->Args({1, 910})                                                                                           \
        ->Args({1, 14564})                                                                                         \
        ->Args({1, 58254})                                                                                         \
        ->Args({64, 7})                                                                                            \
        ->Args({64, 114})                                                                                          \
        ->Args({64, 1828})                                                                                         \
        ->Args({64, 7313})                                                                                         \
        ->Unit(benchmark::kMillisecond)

VORPA_ZIP_SHAPES(BM_ZipLeavesUnderOneFolder);
VORPA_ZIP_SHAPES(BM_ZipLeavesUnderOneFolderPhysFSAlone);

// The chain's folders below the top, then the leaves at its end: their paths
// below the top.
std::vector<std::string> ChainNames(std::int64_t depth, std::int64_t leaves)
{
    std::vector<std::string> names;
    std::string below;
    for (std::int64_t level = 0; level < depth; ++level) {
        below += (below.empty() ? "" : "/") + std::string("d");
        names.push_back(below);
    }
    for (std::int64_t i = 0; i < leaves; ++i) {
        names.push_back((below.empty() ? "" : below + "/") + LeafName(i));
    }
    return names;
}

struct DiskTree {
    std::string top;
    std::size_t names = 0;
    std::int64_t bytes = 0;
};

// Arguments: the depth of the chain, the number of leaves at its end.
DiskTree WrittenChain(const benchmark::State& state)
{
    const std::int64_t depth = state.range(0);
    const std::int64_t leaves = state.range(1);
    DiskTree tree;
    tree.top = TheReader().scratch.Path("disk-" + std::to_string(depth) + "-" + std::to_string(leaves));
    const bool written = fs::exists(tree.top);
    fs::create_directories(tree.top);
    for (const std::string& name : ChainNames(depth, leaves)) {
        const std::string path = tree.top + "/" + name;
        if (!written) {
            if (static_cast<std::int64_t>(tree.names) < depth) {
                // The standard library's gives up long before the path limit.
                ::mkdir(path.c_str(), 0700);
            } else {
                std::ofstream{path};
            }
        }
        ++tree.names;
        tree.bytes += static_cast<std::int64_t>(name.size());
    }
    return tree;
}

void BM_DiskChainWithLeaves(benchmark::State& state)
{
    const DiskTree tree = WrittenChain(state);
    ReadTree(state, tree.top, tree.names, tree.bytes);
}

// The same folders walked by the standard library, entries counted.
void BM_DiskChainWithLeavesStdWalk(benchmark::State& state)
{
    const DiskTree tree = WrittenChain(state);
    for (auto _ : state) {
        std::size_t names = 0;
        for (auto it = fs::recursive_directory_iterator(tree.top); it != fs::recursive_directory_iterator(); ++it) {
            ++names;
        }
        if (names != tree.names) {
            state.SkipWithError("the walk is not of the tree written");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * tree.bytes);
}

// About 1 KB, 16 KB, 256 KB and 1 MB of names: deep chains alone, and leaves
// in one folder.
#define VORPA_DISK_SHAPES(benchmark_)                                                                              \
    BENCHMARK(benchmark_)                                                                                          \
        ->Args({32, 0})                                                                                            \
        ->Args({128, 0})                                                                                           \
        ->Args({512, 0})                                                                                           \
        ->Args({1000, 0})                                                                                          \
        ->Args({1, 64})                                                                                            \
        ->Args({1, 1024})                                                                                          \
        ->Args({1, 16384})                                                                                         \
        ->Args({1, 65536})                                                                                         \
        ->Unit(benchmark::kMillisecond)

VORPA_DISK_SHAPES(BM_DiskChainWithLeaves)->Args({1800, 0});
VORPA_DISK_SHAPES(BM_DiskChainWithLeavesStdWalk)->Args({1800, 0});

// An archive of one name of many one-letter levels beside a file on the
// disk: a deep one read, a deeper one refused.
void ReadArchiveOfOneDeepName(benchmark::State& state, const std::string& kind, const std::string& bytes)
{
    const std::string folder = TheReader().scratch.Path(kind + "-chain-" + std::to_string(state.range(0)));
    fs::create_directories(folder);
    std::ofstream(folder + "/pack." + kind, std::ios::binary) << bytes;
    std::ofstream(folder + "/beside.txt") << "b";
    std::size_t names = 0;
    for (auto _ : state) {
        const std::shared_ptr<Folder> tree = TheReader().files.ReadFolder(FilePath(folder), true);
        names = tree ? Count(*tree) : 0;
    }
    state.counters["names"] = static_cast<double>(names);
}

void BM_ZipOfOneDeepName(benchmark::State& state)
{
    ReadArchiveOfOneDeepName(state, "zip", vorpatest::ZipOf({{Chain(state.range(0)) + "f", ""}}));
}

// A 7z's names are read, its header decoded if need be, and held to a
// zip's bound before PhysicsFS sees the file: the deep ones are refused
// in the time the reading takes, compressed header or not.
void BM_SevenZipOfOneDeepName(benchmark::State& state)
{
    const auto packing = state.range(1) != 0 ? vorpatest::HeaderPacking::Lzma : vorpatest::HeaderPacking::Plain;
    ReadArchiveOfOneDeepName(state, "7z", vorpatest::SevenZipOfEmpty({Chain(state.range(0)) + "f"}, packing));
}
BENCHMARK(BM_SevenZipOfOneDeepName)
    ->Args({200, 0})
    ->Args({3000, 0})
    ->Args({32766, 0})
    ->Args({65536, 0})
    ->Args({3000, 1})
    ->Args({32766, 1})
    ->Args({60000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ZipOfOneDeepName)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(3000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(32766)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
