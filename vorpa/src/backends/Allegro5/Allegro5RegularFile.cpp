#include "Vorpa/backends/Allegro5/Allegro5RegularFile.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ArchiveRefusal.hpp"

#include <physfs.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

class Allegro5RegularFile::Descriptor {
public:
    explicit Descriptor(int opened) : number(opened) {}
    ~Descriptor() { close(number); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Number() const { return number; }

private:
    const int number;
};

namespace {

// What PhysicsFS holds of a reading: its interface, and the place it reads
// at, its own, so that duplicates share the descriptor and nothing else.
struct Reading {
    explicit Reading(Allegro5RegularFile opened) : file(std::move(opened)) {}

    PHYSFS_Io io{};
    const Allegro5RegularFile file;
    std::uint64_t at = 0;
};

Reading& Of(PHYSFS_Io* io)
{
    return *static_cast<Reading*>(io->opaque);
}

PHYSFS_sint64 Read(PHYSFS_Io* io, void* into, PHYSFS_uint64 length)
{
    Reading& reading = Of(io);
    const std::uint64_t count = std::min<std::uint64_t>(length, reading.file.Size() - reading.at);
    // Far more than PhysicsFS asks for at once, and within what the result
    // can say.
    const auto most = static_cast<std::uint64_t>(std::numeric_limits<PHYSFS_sint64>::max());
    const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(count, most));
    if (!reading.file.ReadAt(reading.at, static_cast<char*>(into), taken)) {
        PHYSFS_setErrorCode(PHYSFS_ERR_IO);
        return -1;
    }
    reading.at += taken;
    return static_cast<PHYSFS_sint64>(taken);
}

PHYSFS_sint64 Write(PHYSFS_Io* /*io*/, const void* /*bytes*/, PHYSFS_uint64 /*length*/)
{
    PHYSFS_setErrorCode(PHYSFS_ERR_READ_ONLY);
    return -1;
}

int Seek(PHYSFS_Io* io, PHYSFS_uint64 offset)
{
    Reading& reading = Of(io);
    if (offset > reading.file.Size()) {
        PHYSFS_setErrorCode(PHYSFS_ERR_PAST_EOF);
        return 0;
    }
    reading.at = offset;
    return 1;
}

PHYSFS_sint64 Tell(PHYSFS_Io* io)
{
    return static_cast<PHYSFS_sint64>(Of(io).at);
}

PHYSFS_sint64 Length(PHYSFS_Io* io)
{
    return static_cast<PHYSFS_sint64>(Of(io).file.Size());
}

// A duplicate starts at the start, as the file opened again would.
PHYSFS_Io* Duplicate(PHYSFS_Io* io)
{
    try {
        return Of(io).file.NewIo().release();
    } catch (const std::bad_alloc&) {
        PHYSFS_setErrorCode(PHYSFS_ERR_OUT_OF_MEMORY);
        return nullptr;
    }
}

int Flush(PHYSFS_Io* /*io*/)
{
    return 1;
}

void Destroy(PHYSFS_Io* io)
{
    delete &Of(io);
}

// Reads up to the count from the offset on; fewer only at the end of the
// file, -1 on failure.
std::int64_t ReadFrom(int descriptor, std::uint64_t offset, char* into, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = pread(descriptor, into + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got < 0 ? -1 : static_cast<std::int64_t>(done);
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

} // namespace

// Without O_NONBLOCK opening a FIFO waits for a writer, and without
// O_NOCTTY opening a terminal could make it the process's.
Allegro5RegularFile::Allegro5RegularFile(const std::string& path)
{
    const int number = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (number < 0) {
        failure = CannotOpenReason(errno);
        return;
    }
    auto opened = std::make_shared<const Descriptor>(number);
    struct stat status {};
    if (fstat(number, &status) != 0) {
        failure = CannotOpenReason(errno);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        failure = RefusalReason(ArchiveRefusal::NotARegularFile);
        return;
    }
    descriptor = std::move(opened);
    size = static_cast<std::uint64_t>(status.st_size);
}

bool Allegro5RegularFile::ReadAt(std::uint64_t offset, char* into, std::size_t count) const
{
    const auto most = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    return IsOpen() && offset <= most && count <= most - offset &&
           ReadFrom(descriptor->Number(), offset, into, count) == static_cast<std::int64_t>(count);
}

void Allegro5RegularFile::IoDestroyer::operator()(PHYSFS_Io* io) const
{
    io->destroy(io);
}

Allegro5RegularFile::Io Allegro5RegularFile::NewIo() const
{
    if (!IsOpen()) {
        return nullptr;
    }
    auto reading = std::make_unique<Reading>(*this);
    PHYSFS_Io& io = reading->io;
    io.version = 0;
    io.opaque = reading.get();
    io.read = Read;
    io.write = Write;
    io.seek = Seek;
    io.tell = Tell;
    io.length = Length;
    io.duplicate = Duplicate;
    io.flush = Flush;
    io.destroy = Destroy;
    // The reading is the interface's now: its destroy deletes it.
    reading.release();
    return Io(&io);
}
