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
// none with a zip64 value or an extra field that its blocks do not fill).
// Anything else that PhysicsFS could take for a zip is not to be mounted at
// all. A file with no end record near its end is no zip to PhysicsFS:
// another reader (7z, which has no links) is what mounts it, and everything
// may be asked.
//
// The reading looks at the last 128 KiB of the file and at the directory
// alone, never outside the file, and keeps the directory's names and nothing
// more. It reads the file that PhysicsFS is given, opened once: a file that
// is no regular file is not to be mounted (Allegro5RegularFile.hpp).

#include <cstddef>
#include <map>
#include <string>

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

    // Whether PhysicsFS may be asked about the entry of that name (as Allegro
    // or an archive names it, separators in any number): the root, a name of
    // the directory that is no link, or a folder that such a name lies in,
    // none of them below a link.
    bool MayAsk(const std::string& name) const;

    // What the reading keeps: the names of the directory, each once.
    std::size_t NamesKept() const { return names.size(); }
    std::size_t BytesKept() const;

private:
    enum class Known { NotAZip, Directory, Nothing };

    Known known = Known::Nothing;
    // Every name of the directory, and whether its entry may be a link.
    std::map<std::string, bool> names;
};

// Whether a name (separators "/" or "\") has a component "." or "..": it
// may stand for another name, which its letters do not tell.
bool HoldsDots(const std::string& name);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ZIPDIRECTORY_HPP
