#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5SEVENZIPHEADER_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5SEVENZIPHEADER_HPP

// The names of a 7z's entries, read from its header before PhysicsFS sees the
// file, so that the names' depth can be bounded as a zip's is
// (Allegro5ZipDirectory.hpp): PhysicsFS makes each folder of a name with a
// call of its own, one within another, so a name deep enough ends the
// program on its stack, and its time grows as the square of the depth.
//
// PhysicsFS takes a file for a 7z only when the signature starts it. The
// reading fails closed: it knows the names only when it understands the
// whole header, with its CRCs as stored. A header may be stored plain, or
// compressed by one LZMA or LZMA2 coder alone, decoded here with liblzma
// and then a plain header; any other coding of it is not understood. Every
// property of the entries carries its size, so only their names are read.
//
// What the reading allocates is bounded whatever the file: a header larger
// than any of an archive within the bounds on entries and their paths
// (Allegro5ArchiveBounds.hpp) is neither read nor decoded, and the reading
// stops at the first count of entries' items past the bound on entries and
// at the first name that takes the paths past theirs.

#include "Vorpa/backends/Allegro5/Allegro5ArchiveRefusal.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Allegro5RegularFile;

// Whether the file begins with a 7z's signature.
bool SignedAsSevenZip(const Allegro5RegularFile& file);

struct SevenZipNames {
    // The bytes of the plain header they were read from.
    std::uint64_t header_size = 0;
    // As PhysicsFS 3.0.2 keeps them: the header's UTF-16 in UTF-8, its
    // surrogates and U+FFFE and U+FFFF as PhysicsFS turns them
    // (Allegro5SevenZipHeader.cpp).
    std::vector<std::string> names;
};

// None when the file is no 7z, its header is not understood in full or its
// names are past a bound; the refusal, when asked, then says why.
std::optional<SevenZipNames> ReadSevenZipNames(const Allegro5RegularFile& file, ArchiveRefusal* refusal = nullptr);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5SEVENZIPHEADER_HPP
