#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ZIPDIRECTORY_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ZIPDIRECTORY_HPP

// What PhysicsFS's zip reader makes of a file: the central directory it reads,
// the names it gives the entries there, and which of them are links.
//
// PhysicsFS follows a zip's link whenever it is asked anything about it, and
// some targets send it round for ever, so the file system asks it only about
// names this reading knows to be no link. The reading fails closed: it
// knows a directory only when the file is of the one shape whose reading by
// PhysicsFS 3.0.2 leaves no choice (the last end record of the file's end is
// a plain one, whole, its comment reaching the end of the file, no zip64
// record or locator near it, and a directory of records that fill it exactly,
// none with a zip64 value or an extra field that its blocks do not fill, and
// no local header of theirs telling zip64).
// Anything else that PhysicsFS could take for a zip is not to be mounted at
// all. A file with no end record near its end is no zip to PhysicsFS:
// another reader (7z, which has no links) is what mounts it, and everything
// may be asked. A file that starts as a 7z is mounted only when its header
// is understood in full (plain, or compressed by LZMA or LZMA2 alone:
// Allegro5SevenZipHeader.hpp) and its names are held to the same bounds as a
// zip's, and to its rule on empty components: PhysicsFS makes the folders of
// a 7z's name with a call for each, one within another, so a deep name would
// end the program on its stack.
//
// PhysicsFS keeps every folder that a name lies in as an entry of its own,
// under its whole path, and its time grows as the square of its entries. The
// reading counts the entries PhysicsFS would make (each name and each folder
// the names lie in, once) and the bytes of their paths, and refuses the
// archive past either bound (Allegro5ArchiveBounds.hpp): both follow from the
// names alone, whatever tool wrote them. The file system keeps the same
// entries in its tree, so this bounds its reading of the archive as well.
// The reading stops at the first name past a bound, and so takes no longer
// than an archive within them. Once all names are in, the work PhysicsFS's
// lookups would do among them in its hash chains is bounded too
// (Allegro5HashChains.hpp): names chosen for one chain are refused. Every
// mount is bounded besides by the archive file's size
// (Allegro5MountBudget.hpp), which lets through every archive within these
// bounds.
//
// The reading looks at the last 128 KiB of the file, at the directory and at
// the local headers its records point to, each once, never outside the
// file, and keeps the directory's names, as a tree of their components, and
// what PhysicsFS will say of each entry's kind, size and time, so that it
// need not be asked: each of its lookups walks a chain of entries. A file
// whose local header PhysicsFS refuses (not there, or differing from the
// record in its version needed, method, CRC or sizes) is not there to it,
// and the file system skips it with a warning, as it skips every entry
// PhysicsFS cannot tell of. It reads the file that PhysicsFS is given,
// opened once: a file that is no regular file is not to be mounted
// (Allegro5RegularFile.hpp).

#include "Vorpa/backends/Allegro5/Allegro5ArchiveRefusal.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Allegro5RegularFile;

class Allegro5ZipDirectory {
public:
    // Knows nothing: the file is not to be mounted.
    Allegro5ZipDirectory() = default;
    // Reads the file's end and the directory it points to.
    explicit Allegro5ZipDirectory(const Allegro5RegularFile& file);
    // The file at the path, opened as the file system opens it.
    explicit Allegro5ZipDirectory(const std::string& file);

    // Whether PhysicsFS may be given the file: it is no zip to PhysicsFS,
    // or the directory PhysicsFS reads is known for certain.
    bool MayMount() const { return known != Known::Nothing; }
    // Why not, when it may not.
    ArchiveRefusal Refusal() const { return refusal; }

    // An entry PhysicsFS may be asked about, as a reading going down the
    // archive's folders reaches it: the root, a name of the directory that is
    // no link, or a folder that such a name lies in, none of them below a
    // link.
    class Place {
    public:
        bool operator==(const Place& other) const { return node == other.node; }

    private:
        friend class Allegro5ZipDirectory;
        explicit Place(std::size_t at) : node(at) {}
        std::size_t node;
    };

    // None when nothing may be asked.
    std::optional<Place> Root() const;
    // The entry of that name inside the folder (separators in any number,
    // as Allegro or an archive names it); none when it may not be asked
    // about. The work grows with the name's length alone.
    std::optional<Place> Below(Place folder, const std::string& name) const;
    // Below the root.
    std::optional<Place> Find(const std::string& name) const;
    bool MayAsk(const std::string& name) const { return Find(name).has_value(); }

    // What PhysicsFS says of an entry, as the directory's record and the
    // local header it points to give it.
    struct Facts {
        // A file whose local header PhysicsFS refuses is not there to it.
        bool exists = true;
        bool folder = true;
        std::uint64_t size = 0;
        // PhysicsFS reads a record's DOS time as local time.
        std::int64_t modified = 0;
    };
    // Of the entry at the place: a folder that only the names in it imply
    // is of time 0. None when the reading does not know, and PhysicsFS is
    // to be asked: about a name holding a NUL, a time near a change of the
    // local time's offset, and the names PhysicsFS keeps under other paths.
    std::optional<Facts> FactsOf(Place place) const;

    // What the reading keeps: the names of the directory, each once, and the
    // bytes of their components.
    std::size_t NamesKept() const { return named; }
    std::size_t BytesKept() const;
    // A 7z's names in its header's order, the order PhysicsFS adds them in,
    // as PhysicsFS converts them; none for another archive.
    const std::vector<std::string>& SevenZipHeaderNames() const { return seven_zip_names; }

private:
    enum class Known { NotAZip, Directory, Nothing };
    // A name of the directory or a folder that names lie in.
    struct Node {
        std::map<std::string, std::size_t, std::less<>> below;
        // The bytes of its path, separators between components.
        std::uint64_t path_bytes = 0;
        bool named = false;
        // Whether its entry may be a link.
        bool link = false;
        // Its record's, when it is named.
        std::optional<Facts> facts;
    };
    class Reading;

    // The names of the file's 7z header, when it is understood in full and
    // they are within the bounds; why not when they are not.
    static std::optional<std::vector<std::string>> SevenZipNamesWithinBound(const Allegro5RegularFile& file,
                                                                            ArchiveRefusal& why);

    Known known = Known::Nothing;
    ArchiveRefusal refusal = ArchiveRefusal::Unreadable;
    // The root first.
    std::vector<Node> nodes;
    std::size_t named = 0;
    std::vector<std::string> seven_zip_names;
};

// Whether a name (separators "/" or "\") has a component "." or "..": it
// may stand for another name, which its letters do not tell.
bool HoldsDots(const std::string& name);
bool IsDots(std::string_view component);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ZIPDIRECTORY_HPP
