#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ZIPDIRECTORY_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ZIPDIRECTORY_HPP

// What PhysicsFS's zip reader makes of a file: the central directory it reads,
// the names it gives the entries there, and which of them are links.
//
// PhysicsFS follows a zip's link whenever it is asked anything about it, and
// some targets send it round for ever, so the file system asks it only about
// names this reading knows to be no link. PhysicsFS reads the directory that
// the last end record of the file points to; when the file holds more than one
// end record PhysicsFS could take, or the directory cannot be read to its
// end, nothing is known and nothing may be asked. A file with no end record
// PhysicsFS could take is no zip to it: another reader (7z, which has no
// links) is what mounted it, and everything may be asked.
//
// The reading looks at the last 65 KiB of the file and at the directory alone,
// never outside the file, and keeps the directory's names and nothing more.

#include <cstddef>
#include <map>
#include <string>

class Allegro5ZipDirectory {
public:
    // Knows nothing: nothing may be asked.
    Allegro5ZipDirectory() = default;
    // Reads the file's end records and the directory they point to.
    explicit Allegro5ZipDirectory(const std::string& file);

    // PhysicsFS 3.0.2 can end the process (a failed assertion) on mounting
    // a file whose zip64 end locator starts the file, or whose zip64 end
    // record it has to search for, being neither at the locator's offset
    // nor right before the locator: such a file must not be mounted.
    bool EndsPhysFS() const { return ends_physfs; }

    // Whether PhysicsFS may be asked about the entry of that name (as Allegro
    // or an archive names it, separators in any number): the root, a name of
    // the directory that is no link, or a folder that such a name lies in.
    bool MayAsk(const std::string& name) const;

    // What the reading keeps: the names of the directory, each once.
    std::size_t NamesKept() const { return names.size(); }
    std::size_t BytesKept() const;

private:
    enum class Known { NotAZip, Directory, Nothing };

    Known known = Known::Nothing;
    bool ends_physfs = false;
    // Every name of the directory, and whether an entry of that name is a link.
    std::map<std::string, bool> names;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ZIPDIRECTORY_HPP
