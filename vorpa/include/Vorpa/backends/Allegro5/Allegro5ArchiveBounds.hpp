#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ARCHIVEBOUNDS_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ARCHIVEBOUNDS_HPP

// What an archive may hold to be mounted, told by its listing alone (why one
// is not: Allegro5ArchiveRefusal.hpp).
//
// PhysicsFS 3.0.2 files the entries of a mounted archive in a fixed 64 hash
// chains, so its mount and each listing take time that grows as the square
// of their number: 24,000 entries take it a second and a half (the
// folder-reading benchmark, PhysicsFS alone). An entry is a name of the archive or a folder
// that names lie in, each counted once. PhysicsFS also keeps each entry under
// its whole path, and makes the folders of a name with a call for each, one
// within another: the bytes of the entries' paths (each entry's path from
// the archive's root, separators between its components) added up are
// bounded too, which bounds the depth of a name (about 2,000 levels of
// one-letter folders) and what PhysicsFS keeps, whatever the names' letters
// and whatever tool wrote the archive.

#include <cstdint>

struct ArchiveBounds {
    static constexpr std::uint64_t kMostEntries = 24000;
    static constexpr std::uint64_t kMostPathBytes = 4 * 1024 * 1024;
    // The most a 7z's header, plain or decoded, takes for an archive within
    // the bounds: its names in UTF-16 (two bytes for each byte of their
    // paths at most, and a NUL each), and for each entry its times,
    // attributes, size and CRC, well within kSevenZipHeaderBytesPerEntry.
    static constexpr std::uint64_t kSevenZipHeaderBytesPerEntry = 128;
    static constexpr std::uint64_t kMostSevenZipHeader = 2 * (kMostPathBytes + kMostEntries) +
                                                         kSevenZipHeaderBytesPerEntry * kMostEntries + 64 * 1024;
    // The work PhysicsFS's lookups may do in its hash chains
    // (Allegro5HashChains.hpp), in bytes strcmp reads, each step along a
    // chain weighed as kChainVisitBytes: a step is a miss of the cache, as
    // dear as reading about a thousand bytes. The mount looks each entry up
    // before it adds it; the reading asks about each entry once more, in the
    // order that finds it soonest (Allegro5FileSystem.cpp), which costs
    // about as much again. Names numbered as a tool numbers them fill half
    // of the chains: 24,000 such names of 174 bytes sharing all but their
    // last letters come to 1.09e10, index.html in 12,000 folders of such
    // names to 1.09e10, 20,000 files in 200 folders to 7.4e9, and the same
    // 24,000 names chosen for one chain to 3.4e11 (PhysicsFS alone: 11 s).
    // The bound lets those through with a tenth to spare and no more: 4,485
    // names of 174 bytes in one chain are within it, 4,486 past it. The
    // worst shapes at it (in the fewest chains: 23,800 files of 200 folders
    // named a file of each folder in turn, 12,000 folders of one file,
    // 24,000 names) cost about what index.html in 12,000 folders costs, 1.7
    // to 2.5 times 24,000 names spread over the chains as the machine's load
    // goes (the folder-reading benchmark, BM_AtTheChainBound).
    static constexpr std::uint64_t kChainVisitBytes = 1024;
    static constexpr std::uint64_t kMostChainWork = std::uint64_t{12} * 1000 * 1000 * 1000;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ARCHIVEBOUNDS_HPP
