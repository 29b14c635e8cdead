#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5REGULARFILE_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5REGULARFILE_HPP

// A file to be read as an archive, open only when it is a regular file once
// links are followed. Opening it never waits: a FIFO under an archive's name
// would block an ordinary open until a writer came, and reading a device or
// a FIFO never ends. What is opened is what is checked, and what the zip
// reading and PhysicsFS then read, so the file cannot be exchanged for
// another in between. Both read the file as large as it was when opened.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct PHYSFS_Io;

class Allegro5RegularFile {
public:
    explicit Allegro5RegularFile(const std::string& path);

    bool IsOpen() const { return descriptor != nullptr; }
    // Why the file is not open.
    const std::string& Failure() const { return failure; }
    std::uint64_t Size() const { return size; }

    // All the bytes asked for, from the offset on, or false.
    bool ReadAt(std::uint64_t offset, char* into, std::size_t count) const;

    struct IoDestroyer {
        void operator()(PHYSFS_Io* io) const;
    };
    using Io = std::unique_ptr<PHYSFS_Io, IoDestroyer>;
    // A reading of the open file for PhysicsFS to mount, and its duplicates,
    // all on the one descriptor, which closes with the last of them and of
    // the file objects; null when the file is not open. A mounted one is
    // PhysicsFS's to destroy.
    Io NewIo() const;

private:
    class Descriptor;

    std::shared_ptr<const Descriptor> descriptor;
    std::uint64_t size = 0;
    std::string failure;
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5REGULARFILE_HPP
