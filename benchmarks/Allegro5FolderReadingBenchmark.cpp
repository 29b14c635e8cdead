// Reading a tree, descending, over its depth and its number of names: a zip
// of many leaves under one folder of some depth, and folders on the disk, a
// chain of some depth with many files at its end. The bytes counted are those
// of the names read (the zip's directory names; the disk entries' paths below
// the folder read), so that a cost per byte that stays flat from 1 KB to 1 MB
// shows the reading linear in them. The baselines: PhysicsFS alone on the
// same zips, and the standard library's walk of the same folders.
//
// Archives are read up to the bound on their entries (24,000, names and the
// folders they lie in): a wide 7z of names in one folder, zips of 7-level
// chains under folders of their own (with either separator), and files in
// folders as a zip and as a solid 7z, each from about 1,000 entries to the
// bound, and the deepest chain of folders, one name, as a 7z and as a zip.
// Their counter "per_entry" is the time of a reading over its entries,
// which stays flat where the reading is linear; PhysicsFS alone (mounted,
// each folder listed, each entry asked about once) is beside each.
//
// Names chosen for one of PhysicsFS's hash chains, at both bounds, as 7z
// and zip, are read or refused beside their twins spread over the chains,
// and beside PhysicsFS alone on each; and the worst shapes the bound on
// work in the chains lets through, and the users' shapes nearest it, are
// read beside the reference shape (24,000 names spread over the chains).

#include "ChosenNames.hpp"
#include "ScratchFolder.hpp"
#include "SevenZipWriting.hpp"
#include "ZipWriting.hpp"

#include "Vorpa/backends/Allegro5/Allegro5ArchiveBounds.hpp"
#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5HashChains.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ResourceLibrary.hpp"

#include <allegro5/allegro.h>
#include <benchmark/benchmark.h>
#include <physfs.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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
    // Shapes measured per entry have no bytes of names to report.
    if (bytes > 0) {
        state.SetBytesProcessed(state.iterations() * bytes);
    }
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

// PhysicsFS alone on the archive: mounted, each folder listed, each entry
// asked about once. Links permitted, as the file system's listing permits
// them: otherwise PhysicsFS asks about every folder up each name it is
// given, which down a deep chain costs it more than all the rest.
void PhysFSAlone(benchmark::State& state, const std::string& zip)
{
    TheReader();
    const int links = PHYSFS_symbolicLinksPermitted();
    PHYSFS_permitSymbolicLinks(1);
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
    PHYSFS_permitSymbolicLinks(links);
}

void BM_ZipLeavesUnderOneFolderPhysFSAlone(benchmark::State& state)
{
    const ZipTree tree = WrittenZip(state);
    PhysFSAlone(state, tree.folder + "/pack.zip");
    state.SetBytesProcessed(state.iterations() * tree.bytes);
}

// About 1 KB, 16 KB, 256 KB and 1 MB of names at the depth of 64, and
// names in one folder up to the bound on entries.
#define VORPA_ZIP_SHAPES(benchmark_)                                                                               \
    BENCHMARK(benchmark_)                                                                                          \
        ->Args({1, 57})                                                                                            \
        ->Args({1, 910})                                                                                           \
        ->Args({1, 3999})                                                                                          \
        ->Args({1, 11999})                                                                                         \
        ->Args({1, 23999})                                                                                         \
        ->Args({64, 7})                                                                                            \
        ->Args({64, 114})                                                                                          \
        ->Args({64, 1828})                                                                                         \
        ->Args({64, 7313})                                                                                         \
        ->Unit(benchmark::kMillisecond)

VORPA_ZIP_SHAPES(BM_ZipLeavesUnderOneFolder);
VORPA_ZIP_SHAPES(BM_ZipLeavesUnderOneFolderPhysFSAlone);

// An archive of the shape written in a folder of its own, once.
struct ArchiveTree {
    std::string folder;
    std::string archive;
    std::size_t entries = 0;
};

ArchiveTree WrittenArchive(const std::string& name, const std::string& kind, std::size_t entries,
                           const std::function<std::string()>& bytes)
{
    ArchiveTree tree;
    tree.folder = TheReader().scratch.Path(name);
    tree.archive = tree.folder + "/pack." + kind;
    tree.entries = entries;
    if (!fs::exists(tree.archive)) {
        fs::create_directories(tree.folder);
        std::ofstream(tree.archive, std::ios::binary) << bytes();
    }
    return tree;
}

// The time of an iteration over the entries read.
void CountPerEntry(benchmark::State& state, std::size_t entries)
{
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["per_entry"] = benchmark::Counter(static_cast<double>(entries),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void ReadArchive(benchmark::State& state, const ArchiveTree& tree)
{
    // The archive itself and its entries.
    ReadTree(state, tree.folder, 1 + tree.entries, 0);
    CountPerEntry(state, tree.entries);
}

void ReadArchiveWithPhysFSAlone(benchmark::State& state, const ArchiveTree& tree)
{
    PhysFSAlone(state, tree.archive);
    CountPerEntry(state, tree.entries);
}

// Argument: the number of names, in one folder, of empty files; the header
// LZMA-compressed, as the 7z tool writes it.
ArchiveTree WideSevenZip(const benchmark::State& state)
{
    const std::int64_t names = state.range(0);
    return WrittenArchive("wide-7z-" + std::to_string(names), "7z", static_cast<std::size_t>(names), [names] {
        std::vector<std::string> all;
        for (std::int64_t i = 0; i < names; ++i) {
            all.push_back(LeafName(i));
        }
        return vorpatest::SevenZipOfEmpty(all, vorpatest::HeaderPacking::Lzma);
    });
}

void BM_WideSevenZip(benchmark::State& state) { ReadArchive(state, WideSevenZip(state)); }
void BM_WideSevenZipPhysFSAlone(benchmark::State& state) { ReadArchiveWithPhysFSAlone(state, WideSevenZip(state)); }

#define VORPA_WIDE_SHAPES(benchmark_)                                                                              \
    BENCHMARK(benchmark_)->Arg(1000)->Arg(4000)->Arg(12000)->Arg(24000)->Unit(benchmark::kMillisecond)

VORPA_WIDE_SHAPES(BM_WideSevenZip);
VORPA_WIDE_SHAPES(BM_WideSevenZipPhysFSAlone);

// Arguments: the number of chains, each a folder of its own, seven levels of
// one-letter folders below it and a file at the end (nine entries); whether
// the separator is the backslash, as a zip made on DOS names them.
ArchiveTree ZipChains(const benchmark::State& state)
{
    const std::int64_t chains = state.range(0);
    const bool dos = state.range(1) != 0;
    const std::string separator = dos ? "\\" : "/";
    return WrittenArchive("zip-chains-" + std::to_string(chains) + (dos ? "-dos" : ""), "zip",
                          static_cast<std::size_t>(9 * chains), [chains, separator] {
                              std::vector<vorpatest::ZipEntry> entries;
                              for (std::int64_t i = 0; i < chains; ++i) {
                                  std::string name = "c" + std::to_string(100000 + i);
                                  for (int level = 0; level < 7; ++level) {
                                      name += separator + "a";
                                  }
                                  entries.push_back({name + separator + "f", ""});
                              }
                              return vorpatest::ZipOf(entries);
                          });
}

void BM_ZipChains(benchmark::State& state) { ReadArchive(state, ZipChains(state)); }
void BM_ZipChainsPhysFSAlone(benchmark::State& state) { ReadArchiveWithPhysFSAlone(state, ZipChains(state)); }

// About 1,000, 4,000, 12,000 and 24,000 entries.
#define VORPA_CHAIN_SHAPES(benchmark_)                                                                             \
    BENCHMARK(benchmark_)                                                                                          \
        ->Args({112, 0})                                                                                           \
        ->Args({445, 0})                                                                                           \
        ->Args({1334, 0})                                                                                          \
        ->Args({2666, 0})                                                                                          \
        ->Args({112, 1})                                                                                           \
        ->Args({2666, 1})                                                                                          \
        ->Unit(benchmark::kMillisecond)

VORPA_CHAIN_SHAPES(BM_ZipChains);
VORPA_CHAIN_SHAPES(BM_ZipChainsPhysFSAlone);

// A zip of about 1 MB whose 20,000 records all point to one local header,
// its extra field 64 KiB of empty blocks: the header is read once, not once
// a record.
ArchiveTree RecordsSharingALocalHeader()
{
    constexpr std::size_t kRecords = 20000;
    return WrittenArchive("zip-one-local-header", "zip", kRecords, [] {
        vorpatest::ZipShape shape;
        for (std::size_t i = 0; i < kRecords; ++i) {
            shape.entries.push_back({"n" + std::to_string(100000 + i), ""});
        }
        vorpatest::ZipEntry first = shape.entries.front();
        for (std::size_t block = 0; block < 0xFFFF / 4; ++block) {
            first.local_extra += vorpatest::ExtraBlock(0xCAFE, 0, "");
        }
        const std::string alone = vorpatest::ZipOf({first});
        shape.parts.push_back(vorpatest::ZipPart::Raw(alone.substr(0, alone.find("PK\x01\x02"))));
        for (std::size_t i = 0; i < kRecords; ++i) {
            shape.parts.push_back(vorpatest::ZipPart::Of(vorpatest::ZipPart::Kind::DirectoryEntry, i));
        }
        shape.parts.push_back(vorpatest::ZipPart::Of(vorpatest::ZipPart::Kind::End));
        return vorpatest::ZipBytes(shape);
    });
}

void BM_ZipRecordsSharingALocalHeader(benchmark::State& state) { ReadArchive(state, RecordsSharingALocalHeader()); }
void BM_ZipRecordsSharingALocalHeaderPhysFSAlone(benchmark::State& state)
{
    ReadArchiveWithPhysFSAlone(state, RecordsSharingALocalHeader());
}

BENCHMARK(BM_ZipRecordsSharingALocalHeader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipRecordsSharingALocalHeaderPhysFSAlone)->Unit(benchmark::kMillisecond);

// Arguments: the number of small files, the number of folders they are
// spread over (20,000 in 200: a user's collection); the second kind, a solid
// 7z, holds their data in one LZMA stream, as the 7z tool writes by default.
std::vector<std::pair<std::string, std::string>> FilesInFolders(std::int64_t files, std::int64_t folders)
{
    std::vector<std::pair<std::string, std::string>> all;
    for (std::int64_t folder = 0; folder < folders; ++folder) {
        for (std::int64_t i = folder; i < files; i += folders) {
            all.emplace_back("d" + std::to_string(1000 + folder) + "/" + LeafName(i), "data " + std::to_string(i));
        }
    }
    return all;
}

ArchiveTree FilesInFoldersArchive(const benchmark::State& state, const std::string& kind)
{
    const std::int64_t files = state.range(0);
    const std::int64_t folders = state.range(1);
    return WrittenArchive("files-" + kind + "-" + std::to_string(files) + "-" + std::to_string(folders), kind,
                          static_cast<std::size_t>(files + folders), [files, folders, kind] {
                              const auto all = FilesInFolders(files, folders);
                              if (kind == "7z") {
                                  std::vector<vorpatest::SevenZipEntry> solid;
                                  for (const auto& file : all) {
                                      solid.push_back({file.first, file.second});
                                  }
                                  return vorpatest::SevenZipSolid(solid, vorpatest::HeaderPacking::Lzma);
                              }
                              std::vector<vorpatest::ZipEntry> entries;
                              for (const auto& file : all) {
                                  entries.push_back({file.first, file.second});
                              }
                              return vorpatest::ZipOf(entries);
                          });
}

void BM_FilesInFoldersZip(benchmark::State& state) { ReadArchive(state, FilesInFoldersArchive(state, "zip")); }
void BM_FilesInFoldersZipPhysFSAlone(benchmark::State& state)
{
    ReadArchiveWithPhysFSAlone(state, FilesInFoldersArchive(state, "zip"));
}
void BM_FilesInFoldersSolidSevenZip(benchmark::State& state) { ReadArchive(state, FilesInFoldersArchive(state, "7z")); }
void BM_FilesInFoldersSolidSevenZipPhysFSAlone(benchmark::State& state)
{
    ReadArchiveWithPhysFSAlone(state, FilesInFoldersArchive(state, "7z"));
}

// About 1,000, 4,000, 12,000 entries, the user's 20,000 files in 200
// folders, and the bound.
#define VORPA_FILES_SHAPES(benchmark_)                                                                             \
    BENCHMARK(benchmark_)                                                                                          \
        ->Args({1000, 10})                                                                                         \
        ->Args({4000, 40})                                                                                         \
        ->Args({12000, 120})                                                                                       \
        ->Args({20000, 200})                                                                                       \
        ->Args({23760, 240})                                                                                       \
        ->Unit(benchmark::kMillisecond)

VORPA_FILES_SHAPES(BM_FilesInFoldersZip);
VORPA_FILES_SHAPES(BM_FilesInFoldersZipPhysFSAlone);
VORPA_FILES_SHAPES(BM_FilesInFoldersSolidSevenZip);
VORPA_FILES_SHAPES(BM_FilesInFoldersSolidSevenZipPhysFSAlone);

// Arguments: the depth of a chain of one-letter folders with a file at its
// end, the one name of the archive; whether it is a 7z (its header
// LZMA-compressed) or a zip. At 2,047 levels the paths of its entries come
// to the bound on paths: each entry's path is as long as its depth, so a
// reading that costs more than its paths' bytes shows as a time per entry
// that grows with the depth.
ArchiveTree DeepChain(const benchmark::State& state)
{
    const std::int64_t depth = state.range(0);
    const bool seven_zip = state.range(1) != 0;
    const std::string kind = seven_zip ? "7z" : "zip";
    return WrittenArchive("deep-" + kind + "-" + std::to_string(depth), kind, static_cast<std::size_t>(depth + 1),
                          [depth, seven_zip] {
                              const std::string name = Chain(depth) + "f";
                              return seven_zip ? vorpatest::SevenZipOfEmpty({name}, vorpatest::HeaderPacking::Lzma)
                                               : vorpatest::ZipOf({{name, ""}});
                          });
}

void BM_DeepChain(benchmark::State& state) { ReadArchive(state, DeepChain(state)); }
void BM_DeepChainPhysFSAlone(benchmark::State& state) { ReadArchiveWithPhysFSAlone(state, DeepChain(state)); }

#define VORPA_DEEP_SHAPES(benchmark_)                                                                              \
    BENCHMARK(benchmark_)                                                                                          \
        ->Args({256, 1})                                                                                           \
        ->Args({1024, 1})                                                                                          \
        ->Args({2047, 1})                                                                                          \
        ->Args({256, 0})                                                                                           \
        ->Args({1024, 0})                                                                                          \
        ->Args({2047, 0})                                                                                          \
        ->Unit(benchmark::kMillisecond)

VORPA_DEEP_SHAPES(BM_DeepChain);
VORPA_DEEP_SHAPES(BM_DeepChainPhysFSAlone);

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

// Names chosen for one of PhysicsFS's 64 chains, with a long prefix they
// share, beside their twins spread over the chains. Arguments: the shape,
// whether its names are chained. Every shape is at
// both bounds (24,000 entries of about 174 bytes): a 7z of 12,000 folders of
// one file each (the file in its folder's chain), a 7z of 24,000 names in
// one folder, and a zip of those names, stored, about 10 MB.
enum ChosenShape : std::int64_t { kFoldersOfOneFile, kFlatSevenZip, kFlatZip };

ArchiveTree ChosenNamesArchive(const benchmark::State& state)
{
    const auto shape = static_cast<ChosenShape>(state.range(0));
    const bool chained = state.range(1) != 0;
    const std::string kind = shape == kFlatZip ? "zip" : "7z";
    const std::string name = "chosen-" + std::to_string(shape) + (chained ? "-chained" : "-spread");
    return WrittenArchive(name, kind, 24000, [shape, chained] {
        std::vector<std::string> names;
        for (std::int64_t i = 0; i < (shape == kFoldersOfOneFile ? 12000 : 24000); ++i) {
            names.push_back(shape == kFoldersOfOneFile
                                ? vorpatest::FileInFoldersChain(vorpatest::ChosenName(165, i, chained))
                                : vorpatest::ChosenName(166, i, chained));
        }
        if (shape != kFlatZip) {
            return vorpatest::SevenZipOfEmpty(names, vorpatest::HeaderPacking::Lzma);
        }
        std::vector<vorpatest::ZipEntry> entries;
        for (const std::string& path : names) {
            entries.push_back({path, ""});
        }
        return vorpatest::ZipOf(entries);
    });
}

// Read or refused: the counter says which, by the entries read.
void BM_ChosenNames(benchmark::State& state)
{
    const ArchiveTree tree = ChosenNamesArchive(state);
    std::size_t read = 0;
    for (auto _ : state) {
        const std::shared_ptr<Folder> folder = TheReader().files.ReadFolder(FilePath(tree.folder), true);
        read = folder ? Count(*folder) - 1 : 0;
    }
    state.counters["entries_read"] = static_cast<double>(read);
}

void BM_ChosenNamesPhysFSAlone(benchmark::State& state)
{
    ReadArchiveWithPhysFSAlone(state, ChosenNamesArchive(state));
}

#define VORPA_CHOSEN_SHAPES(benchmark_)                                                                            \
    BENCHMARK(benchmark_)                                                                                          \
        ->ArgsProduct({{kFoldersOfOneFile, kFlatSevenZip, kFlatZip}, {1, 0}})                                      \
        ->Iterations(1)                                                                                            \
        ->Unit(benchmark::kMillisecond)

VORPA_CHOSEN_SHAPES(BM_ChosenNames);
VORPA_CHOSEN_SHAPES(BM_ChosenNamesPhysFSAlone);

} // namespace

// The worst shapes within the bound on work in PhysicsFS's chains, as 7z
// archives of empty files, their headers LZMA-compressed: each holds as
// much as the bounds let it, and crowds as few chains as the bound on work
// lets it, beside the reference shape (24,000 names of 174 bytes spread over
// the chains) and beside PhysicsFS alone on each. No archive within the
// bounds is to cost more than half as much again as the reference shape.
// Arguments: the shape, the length of its names.
enum BoundShape : std::int64_t {
    // 24,000 names spread over the chains: the reference.
    kSpreadNames,
    // 24,000 names over as few chains as the bound lets them.
    kNamesInFewChains,
    // As many names of the length as the bound lets into one chain.
    kNamesInOneChain,
    // 12,000 folders of one file each, the file in its folder's chain, over
    // as few chains as the bound lets them.
    kFoldersInFewChains,
    // 20,000 files in 200 folders, the header naming a file of each folder in
    // turn: the order PhysicsFS keeps them in is not the order of their
    // folders.
    kFilesOfFoldersInTurn,
    // index.html in each of 12,000 folders.
    kIndexInFolders,
    // 24,000 names numbered as a tool numbers them, in half of the chains.
    kNumberedNames,
    // 23,800 files in 200 folders, named a file of each folder in turn, over
    // as few chains as the bound lets them.
    kFilesOfFoldersInTurnInFewChains,
};

// The entries the names make: the names and the folders they lie in.
std::vector<std::string> EntriesOf(const std::vector<std::string>& names)
{
    std::vector<std::string> entries;
    for (const std::string& name : names) {
        for (std::size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1)) {
            entries.push_back(name.substr(0, at));
        }
        entries.push_back(name);
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

bool WithinTheChainBound(const std::vector<std::string>& names)
{
    return ChainWork(EntriesOf(names), ArchiveBounds::kChainVisitBytes) <= ArchiveBounds::kMostChainWork;
}

std::string Numbered(std::size_t prefix, std::int64_t i)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(i));
    return std::string(prefix, 'p') + digits;
}

// The names the call makes for a count of chains, over the fewest chains
// that keep them within the bound.
std::vector<std::string> OverFewestChains(const std::function<std::vector<std::string>(std::uint32_t)>& names)
{
    for (std::uint32_t chains = 1; chains < kPhysFSChains; ++chains) {
        std::vector<std::string> made = names(chains);
        if (WithinTheChainBound(made)) {
            return made;
        }
    }
    return names(kPhysFSChains);
}

std::vector<std::string> BoundShapeNames(BoundShape shape, std::int64_t length)
{
    const std::int64_t most = static_cast<std::int64_t>(ArchiveBounds::kMostEntries);
    std::vector<std::string> names;
    switch (shape) {
    case kSpreadNames:
        for (std::int64_t i = 0; i < most; ++i) {
            names.push_back(vorpatest::ChosenName(static_cast<std::size_t>(length) - 8, i, false));
        }
        return names;
    case kNamesInFewChains:
        return OverFewestChains([&](std::uint32_t chains) {
            std::vector<std::string> made;
            for (std::int64_t i = 0; i < most; ++i) {
                made.push_back(vorpatest::IntoChain(Numbered(static_cast<std::size_t>(length) - 8, i),
                                                    static_cast<std::uint32_t>(i) % chains));
            }
            return made;
        });
    case kNamesInOneChain: {
        const std::int64_t fit = std::min<std::int64_t>(most, ArchiveBounds::kMostPathBytes / length);
        std::int64_t low = 1;
        std::int64_t high = fit;
        const auto first = [&](std::int64_t count) {
            std::vector<std::string> made;
            for (std::int64_t i = 0; i < count; ++i) {
                made.push_back(vorpatest::IntoChain(Numbered(static_cast<std::size_t>(length) - 8, i), 0));
            }
            return made;
        };
        while (low < high) {
            const std::int64_t middle = (low + high + 1) / 2;
            if (WithinTheChainBound(first(middle))) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return first(low);
    }
    case kFoldersInFewChains:
        return OverFewestChains([&](std::uint32_t chains) {
            std::vector<std::string> made;
            for (std::int64_t i = 0; i < most / 2; ++i) {
                made.push_back(vorpatest::FileInFoldersChain(vorpatest::IntoChain(
                    Numbered(static_cast<std::size_t>(length) - 11, i), static_cast<std::uint32_t>(i) % chains)));
            }
            return made;
        });
    case kFilesOfFoldersInTurn:
        for (std::int64_t i = 0; i < 20000; ++i) {
            names.push_back("d" + std::to_string(1000 + i % 200) + "/" +
                            Numbered(static_cast<std::size_t>(length) - 12, i));
        }
        return names;
    case kIndexInFolders:
        for (std::int64_t i = 0; i < most / 2; ++i) {
            names.push_back(Numbered(static_cast<std::size_t>(length) - 17, i) + "/index.html");
        }
        return names;
    case kFilesOfFoldersInTurnInFewChains:
        return OverFewestChains([&](std::uint32_t chains) {
            std::vector<std::string> made;
            for (std::int64_t i = 0; i < most - 200; ++i) {
                const std::string folder = vorpatest::IntoChain("d" + std::to_string(1000 + i % 200), 0);
                made.push_back(vorpatest::IntoChain(folder + "/" + Numbered(static_cast<std::size_t>(length) - 20, i),
                                                    static_cast<std::uint32_t>(i) % chains));
            }
            return made;
        });
    case kNumberedNames:
        for (std::int64_t i = 0; i < most; ++i) {
            names.push_back(Numbered(static_cast<std::size_t>(length) - 10, i) + ".txt");
        }
        return names;
    }
    return names;
}

ArchiveTree BoundShapeArchive(const benchmark::State& state)
{
    const auto shape = static_cast<BoundShape>(state.range(0));
    const std::int64_t length = state.range(1);
    const std::vector<std::string> names = BoundShapeNames(shape, length);
    return WrittenArchive("bound-" + std::to_string(shape) + "-" + std::to_string(length), "7z",
                          EntriesOf(names).size(),
                          [&names] { return vorpatest::SevenZipOfEmpty(names, vorpatest::HeaderPacking::Lzma); });
}

void CountChainWork(benchmark::State& state, const ArchiveTree& tree)
{
    const std::vector<std::string> names = BoundShapeNames(static_cast<BoundShape>(state.range(0)), state.range(1));
    state.counters["work"] = static_cast<double>(ChainWork(EntriesOf(names), ArchiveBounds::kChainVisitBytes));
    state.counters["entries"] = static_cast<double>(tree.entries);
}

// Read, not refused: the entries read are all of the archive's.
void BM_AtTheChainBound(benchmark::State& state)
{
    const ArchiveTree tree = BoundShapeArchive(state);
    ReadArchive(state, tree);
    CountChainWork(state, tree);
}

void BM_AtTheChainBoundPhysFSAlone(benchmark::State& state)
{
    const ArchiveTree tree = BoundShapeArchive(state);
    ReadArchiveWithPhysFSAlone(state, tree);
    CountChainWork(state, tree);
}

#define VORPA_BOUND_SHAPES(benchmark_)                                                                             \
    BENCHMARK(benchmark_)                                                                                          \
        ->Args({kSpreadNames, 174})                                                                                \
        ->Args({kNamesInFewChains, 174})                                                                           \
        ->Args({kNamesInOneChain, 174})                                                                            \
        ->Args({kNamesInOneChain, 685})                                                                            \
        ->Args({kNamesInOneChain, 2000})                                                                           \
        ->Args({kFoldersInFewChains, 174})                                                                         \
        ->Args({kFilesOfFoldersInTurn, 174})                                                                       \
        ->Args({kIndexInFolders, 174})                                                                             \
        ->Args({kNumberedNames, 174})                                                                              \
        ->Args({kFilesOfFoldersInTurnInFewChains, 174})                                                            \
        ->Iterations(1)                                                                                            \
        ->Repetitions(3)                                                                                           \
        ->Unit(benchmark::kMillisecond)

VORPA_BOUND_SHAPES(BM_AtTheChainBound);
VORPA_BOUND_SHAPES(BM_AtTheChainBoundPhysFSAlone);
