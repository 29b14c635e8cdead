#include "Vorpa/backends/Allegro5/Allegro5ZipDirectory.hpp"

#include "Vorpa/File.hpp"

#include <cstdint>
#include <fstream>
#include <istream>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t kEndRecord = 0x06054B50u;
constexpr std::uint32_t kEnd64Locator = 0x07064B50u;
constexpr std::uint32_t kEnd64Record = 0x06064B50u;
constexpr std::uint32_t kDirectoryEntry = 0x02014B50u;
constexpr std::uint64_t kEndRecordSize = 22;
constexpr std::uint64_t kLocatorSize = 20;
// Where PhysicsFS looks for a zip64 end record when the locator's offset
// does not hold one: right before the locator, without extensible data.
constexpr std::uint64_t kEnd64Before = kLocatorSize + 56;
constexpr std::size_t kEntrySize = 46;
constexpr std::uint32_t kFileType = 0170000;
constexpr std::uint32_t kLink = 0120000;
// PhysicsFS finds end records a little over 64 KiB from the end of the file;
// looking further only finds more of them to choose from, which leaves
// nothing known.
constexpr std::uint64_t kSearched = 65536 + kEndRecordSize + 1024;

std::uint64_t LittleEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// An archive's name for an entry, as its directory or a listing gives it:
// its components without empty ones. Both separators count, as PhysicsFS
// reads the names of entries made on DOS.
std::string EntryKey(const std::string& name)
{
    std::string key;
    for (const std::string& component : ExplodePath(name)) {
        if (!component.empty()) {
            key += (key.empty() ? "" : "/") + component;
        }
    }
    return key;
}

struct DirectoryPlace {
    std::uint64_t start;
    std::uint64_t entries;
};

// The file's bytes by position, never past its end. The end of the file,
// where the end records are sought, is read once.
class ZipBytes {
public:
    explicit ZipBytes(const std::string& path) : in(path, std::ios::binary)
    {
        if (!in.seekg(0, std::ios::end)) {
            return;
        }
        const std::streamoff length = in.tellg();
        if (length < 0) {
            return;
        }
        size = static_cast<std::uint64_t>(length);
        search_start = size > kSearched ? size - kSearched : 0;
        end_start = search_start > kEnd64Before ? search_start - kEnd64Before : 0;
        end.resize(static_cast<std::size_t>(size - end_start));
        opened = Read(end_start, end.size(), end.data());
    }

    bool Opened() const { return opened; }
    std::uint64_t Size() const { return size; }

    // The little-endian number of `width` bytes at the position.
    std::optional<std::uint64_t> Number(std::uint64_t at, int width)
    {
        unsigned char bytes[8];
        const auto count = static_cast<std::size_t>(width);
        if (at > size || count > size - at) {
            return std::nullopt;
        }
        if (at >= end_start) {
            return LittleEndian(end.data() + (at - end_start), width);
        }
        return Read(at, count, bytes) ? std::optional<std::uint64_t>(LittleEndian(bytes, width)) : std::nullopt;
    }

    bool Holds(std::uint64_t at, std::uint32_t signature)
    {
        const std::optional<std::uint64_t> found = Number(at, 4);
        return found && *found == signature;
    }

    // Where an end record's signature starts, in the searched end of the file.
    std::vector<std::uint64_t> EndRecords() const
    {
        std::vector<std::uint64_t> found;
        for (std::uint64_t at = search_start; at + 4 <= size; ++at) {
            if (LittleEndian(end.data() + (at - end_start), 4) == kEndRecord) {
                found.push_back(at);
            }
        }
        return found;
    }

    // The stream, to be read on from the position.
    std::istream& From(std::uint64_t at)
    {
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        return in;
    }

private:
    bool Read(std::uint64_t at, std::size_t count, unsigned char* into)
    {
        return static_cast<bool>(From(at).read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count)));
    }

    std::ifstream in;
    bool opened = false;
    std::uint64_t size = 0;
    std::uint64_t search_start = 0;
    std::uint64_t end_start = 0;
    std::vector<unsigned char> end;
};

bool HasLocator(ZipBytes& bytes, std::uint64_t end)
{
    return end >= kLocatorSize && bytes.Holds(end - kLocatorSize, kEnd64Locator);
}

// PhysicsFS takes a zip64 end without looking at the comment's length, and
// a plain end only when its comment reaches the end of the file exactly.
bool MayBeTaken(ZipBytes& bytes, std::uint64_t end)
{
    if (end + kEndRecordSize > bytes.Size()) {
        return false;
    }
    const std::optional<std::uint64_t> comment = bytes.Number(end + 20, 2);
    return HasLocator(bytes, end) || (comment && end + kEndRecordSize + *comment == bytes.Size());
}

// The zip64 end record of the locator before the end record: at the
// locator's offset, or else right before the locator, the data in front of
// the archive then being the difference. PhysicsFS searches further back when
// neither holds one; what it finds there is not followed here.
std::optional<std::uint64_t> Zip64Record(ZipBytes& bytes, std::uint64_t end, std::uint64_t recorded)
{
    if (bytes.Holds(recorded, kEnd64Record)) {
        return recorded;
    }
    if (end < kEnd64Before || end - kEnd64Before < recorded || !bytes.Holds(end - kEnd64Before, kEnd64Record)) {
        return std::nullopt;
    }
    return end - kEnd64Before;
}

// Where PhysicsFS 3.0.2 can fail an assertion, which ends the process: a
// zip64 locator at the very start of the file, and one whose record it has
// to search for (it fails on a record found below the locator's offset).
bool AbortsPhysFS(ZipBytes& bytes, std::uint64_t end)
{
    if (!HasLocator(bytes, end)) {
        return false;
    }
    const std::optional<std::uint64_t> recorded = bytes.Number(end - 12, 8);
    return end == kLocatorSize || !recorded || !Zip64Record(bytes, end, *recorded);
}

std::optional<DirectoryPlace> Zip64Place(ZipBytes& bytes, std::uint64_t end)
{
    const std::optional<std::uint64_t> recorded = bytes.Number(end - 12, 8);
    const std::optional<std::uint64_t> record = recorded ? Zip64Record(bytes, end, *recorded) : std::nullopt;
    if (!record) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> entries = bytes.Number(*record + 32, 8);
    const std::optional<std::uint64_t> offset = bytes.Number(*record + 48, 8);
    const std::uint64_t in_front = *record - *recorded;
    if (!entries || !offset || *offset > std::numeric_limits<std::uint64_t>::max() - in_front) {
        return std::nullopt;
    }
    return DirectoryPlace{*offset + in_front, *entries};
}

// The directory ends where the end record starts, whatever its offset says:
// a smaller offset means data in front of the archive.
std::optional<DirectoryPlace> PlainPlace(ZipBytes& bytes, std::uint64_t end)
{
    const std::optional<std::uint64_t> entries = bytes.Number(end + 10, 2);
    const std::optional<std::uint64_t> size = bytes.Number(end + 12, 4);
    const std::optional<std::uint64_t> offset = bytes.Number(end + 16, 4);
    if (!entries || !size || !offset || *offset + *size > end) {
        return std::nullopt;
    }
    return DirectoryPlace{end - *size, *entries};
}

// Every entry PhysicsFS reads, named as it names them: up to the first NUL.
// False when the directory cannot be read to its last entry.
bool ReadNames(ZipBytes& bytes, const DirectoryPlace& place, std::map<std::string, bool>& names)
{
    if (place.start > bytes.Size()) {
        return false;
    }
    std::istream& in = bytes.From(place.start);
    for (std::uint64_t i = 0; i < place.entries; ++i) {
        unsigned char entry[kEntrySize];
        if (!in.read(reinterpret_cast<char*>(entry), kEntrySize) || LittleEndian(entry, 4) != kDirectoryEntry) {
            return false;
        }
        std::string name(LittleEndian(entry + 28, 2), '\0');
        if (!in.read(&name[0], static_cast<std::streamsize>(name.size()))) {
            return false;
        }
        in.ignore(static_cast<std::streamsize>(LittleEndian(entry + 30, 2) + LittleEndian(entry + 32, 2)));
        const std::size_t nul = name.find('\0');
        if (nul != std::string::npos) {
            name.resize(nul);
        }
        const bool link = ((LittleEndian(entry + 38, 4) >> 16) & kFileType) == kLink;
        bool& named_link = names[EntryKey(name)];
        named_link = named_link || link;
    }
    return true;
}

} // namespace

Allegro5ZipDirectory::Allegro5ZipDirectory(const std::string& file)
{
    ZipBytes bytes(file);
    if (!bytes.Opened()) {
        return;
    }
    std::vector<std::uint64_t> taken;
    for (const std::uint64_t end : bytes.EndRecords()) {
        ends_physfs = ends_physfs || AbortsPhysFS(bytes, end);
        if (MayBeTaken(bytes, end)) {
            taken.push_back(end);
        }
    }
    if (taken.empty()) {
        known = Known::NotAZip;
        return;
    }
    if (taken.size() > 1) {
        return;
    }
    const std::uint64_t end = taken.front();
    const std::optional<DirectoryPlace> place = HasLocator(bytes, end) ? Zip64Place(bytes, end) : PlainPlace(bytes, end);
    if (place && ReadNames(bytes, *place, names)) {
        known = Known::Directory;
    } else {
        names.clear();
    }
}

bool Allegro5ZipDirectory::MayAsk(const std::string& name) const
{
    if (known != Known::Directory) {
        return known == Known::NotAZip;
    }
    const std::string key = EntryKey(name);
    if (key.empty()) {
        return true;
    }
    const auto named = names.find(key);
    if (named != names.end()) {
        return !named->second;
    }
    const std::string folder = key + "/";
    const auto below = names.lower_bound(folder);
    return below != names.end() && below->first.compare(0, folder.size(), folder) == 0;
}

std::size_t Allegro5ZipDirectory::BytesKept() const
{
    std::size_t bytes = 0;
    for (const auto& name : names) {
        bytes += name.first.size();
    }
    return bytes;
}
