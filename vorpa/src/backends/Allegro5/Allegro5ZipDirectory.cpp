#include "Vorpa/backends/Allegro5/Allegro5ZipDirectory.hpp"

#include "Vorpa/backends/Allegro5/Allegro5ArchiveBounds.hpp"
#include "Vorpa/backends/Allegro5/Allegro5HashChains.hpp"
#include "Vorpa/backends/Allegro5/Allegro5RegularFile.hpp"
#include "Vorpa/backends/Allegro5/Allegro5SevenZipHeader.hpp"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kEndRecord = 0x06054B50u;
constexpr std::uint32_t kEnd64Locator = 0x07064B50u;
constexpr std::uint32_t kEnd64Record = 0x06064B50u;
constexpr std::uint32_t kDirectoryEntry = 0x02014B50u;
constexpr std::uint32_t kLocalHeader = 0x04034B50u;
constexpr std::uint64_t kEndRecordSize = 22;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kBlockHeaderSize = 4;
constexpr std::uint64_t kZip64Block = 0x0001;
constexpr std::uint64_t kSaysZip64 = 0xFFFFFFFFu;
constexpr std::uint64_t kDiskSaysZip64 = 0xFFFF;
constexpr std::uint32_t kFileType = 0170000;
constexpr std::uint32_t kRegularFile = 0100000;
constexpr std::uint32_t kFolder = 0040000;
// PhysicsFS 3.0.2 finds an end record as far as 65,775 bytes from the end of
// the file, and a plain one it takes lies within 65,557 (its comment is at
// most 65,535 bytes long): twice 64 KiB leaves no record it finds unseen.
constexpr std::uint64_t kSearched = 2 * 65536;

std::uint64_t LittleEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// How the components of a name are told apart. A zip's are read as
// PhysicsFS reads them: both separators count, as it reads the names of
// entries made on DOS, and empty components at either end are nothing (one
// between two others makes the archive's reading in doubt). PhysicsFS makes
// a folder of a 7z's name at every "/", of an empty component too, and
// never at a "\\".
enum class Separated { AsZip, AsSevenZip };

// The components of a name as an archive's directory or a listing gives it,
// in order, until the call says to stop. False when the call stopped.
template <typename Call>
bool EachComponent(std::string_view name, Call call, Separated separated = Separated::AsZip)
{
    const bool zip = separated == Separated::AsZip;
    for (std::size_t start = 0;;) {
        std::size_t end = name.find_first_of(zip ? "\\/" : "/", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        if ((end > start || !zip) && !call(name.substr(start, end - start))) {
            return false;
        }
        if (end == name.size()) {
            return true;
        }
        start = end + 1;
    }
}

// The end of the file, where PhysicsFS looks for its end records.
struct FileEnd {
    std::uint64_t size = 0;
    std::uint64_t start = 0;
    std::vector<unsigned char> bytes;

    // Within the end, as every field of the records sought here lies.
    std::uint64_t Number(std::uint64_t at, int width) const
    {
        return LittleEndian(bytes.data() + (at - start), width);
    }

    // Where the signature starts, in file order.
    std::vector<std::uint64_t> Signatures(std::uint32_t signature) const
    {
        std::vector<std::uint64_t> found;
        for (std::uint64_t at = start; at + 4 <= size; ++at) {
            if (Number(at, 4) == signature) {
                found.push_back(at);
            }
        }
        return found;
    }

    // A plain end record that PhysicsFS takes: whole, its comment reaching
    // the end of the file exactly.
    bool TakenAsPlainEnd(std::uint64_t end) const
    {
        return end + kEndRecordSize <= size && end + kEndRecordSize + Number(end + 20, 2) == size;
    }
};

std::optional<FileEnd> ReadEnd(const Allegro5RegularFile& file)
{
    FileEnd end;
    end.size = file.Size();
    end.start = end.size > kSearched ? end.size - kSearched : 0;
    end.bytes.resize(static_cast<std::size_t>(end.size - end.start));
    if (!file.ReadAt(end.start, reinterpret_cast<char*>(end.bytes.data()), end.bytes.size())) {
        return std::nullopt;
    }
    return end;
}

struct DirectoryPlace {
    std::uint64_t start;
    std::uint64_t size;
    std::uint64_t entries;
    // The data in front of the archive, which its offsets do not count.
    std::uint64_t in_front;
};

// PhysicsFS takes the last end record it finds. Only a plain one, the one
// record that could be taken, one disk's, leaves nothing to choose: zip64
// ends are read through offsets that PhysicsFS follows in ways of its own.
// The directory ends where the end record starts, whatever its offset says:
// a smaller offset means data in front of the archive.
std::optional<DirectoryPlace> OnlyPlainEnd(const FileEnd& end, const std::vector<std::uint64_t>& records,
                                           ArchiveRefusal& why)
{
    if (!end.Signatures(kEnd64Record).empty() || !end.Signatures(kEnd64Locator).empty()) {
        why = ArchiveRefusal::Zip64;
        return std::nullopt;
    }
    why = ArchiveRefusal::DirectoryInDoubt;
    const std::uint64_t last = records.back();
    const auto taken = [&end](std::uint64_t record) { return end.TakenAsPlainEnd(record); };
    if (!taken(last) || std::count_if(records.begin(), records.end(), taken) != 1) {
        return std::nullopt;
    }
    const std::uint64_t disks = end.Number(last + 4, 4);
    const std::uint64_t entries = end.Number(last + 10, 2);
    const std::uint64_t size = end.Number(last + 12, 4);
    const std::uint64_t offset = end.Number(last + 16, 4);
    if (disks != 0 || end.Number(last + 8, 2) != entries || offset + size > last) {
        return std::nullopt;
    }
    return DirectoryPlace{last - size, size, entries, last - size - offset};
}

// Sizes, offset or disk that say "see the zip64 block": PhysicsFS then reads
// the extra field in ways of its own.
bool SaysZip64(const unsigned char* entry)
{
    return LittleEndian(entry + 20, 4) == kSaysZip64 || LittleEndian(entry + 24, 4) == kSaysZip64 ||
           LittleEndian(entry + 42, 4) == kSaysZip64 || LittleEndian(entry + 34, 2) == kDiskSaysZip64;
}

// The ids of the extra field's blocks in order, until the call says to
// stop. False when it stopped, or when the blocks do not fill the field
// exactly.
template <typename Call>
bool EachBlock(const std::string& extra, Call call)
{
    const auto* const bytes = reinterpret_cast<const unsigned char*>(extra.data());
    std::size_t at = 0;
    while (at < extra.size()) {
        if (extra.size() - at < kBlockHeaderSize) {
            return false;
        }
        const std::uint64_t length = LittleEndian(bytes + at + 2, 2);
        if (!call(LittleEndian(bytes + at, 2)) || length > extra.size() - at - kBlockHeaderSize) {
            return false;
        }
        at += kBlockHeaderSize + static_cast<std::size_t>(length);
    }
    return true;
}

// Blocks that fill the extra field exactly, none of them a zip64 block.
bool BlocksFill(const std::string& extra, ArchiveRefusal& why)
{
    return EachBlock(extra, [&why](std::uint64_t id) {
        if (id == kZip64Block) {
            why = ArchiveRefusal::Zip64;
        }
        return id != kZip64Block;
    });
}

// A zip64 block among those the lengths reach, whether or not they fill
// the field.
bool HoldsZip64Block(const std::string& extra)
{
    bool zip64 = false;
    EachBlock(extra, [&zip64](std::uint64_t id) {
        zip64 = id == kZip64Block;
        return !zip64;
    });
    return zip64;
}

// What a local header tells, read once however many records point to it.
struct LocalHeader {
    // Signed as one, and whole within the file.
    bool found = false;
    // A writer that cannot seek back, or is told to, may say zip64 in an
    // entry's local header alone (Python's zipfile with force_zip64 does:
    // sizes that say "see the zip64 block", and the block), which PhysicsFS
    // reads past in ways of its own.
    bool zip64 = false;
    std::uint64_t version = 0;
    std::uint64_t method = 0;
    std::uint64_t crc = 0;
    std::uint64_t compressed = 0;
    std::uint64_t uncompressed = 0;

    // Whether PhysicsFS can tell of a file whose record points here: it
    // reads the local header to stat the file, and fails the file alone
    // when the header is not there or differs from the record in its version
    // needed, method, CRC or sizes (a CRC or size of 0 there agrees with any).
    bool TakenFor(const unsigned char* entry) const
    {
        const auto agrees = [](std::uint64_t local, std::uint64_t record) { return local == 0 || local == record; };
        return found && version == LittleEndian(entry + 6, 2) && method == LittleEndian(entry + 10, 2) &&
               agrees(crc, LittleEndian(entry + 16, 4)) && agrees(compressed, LittleEndian(entry + 20, 4)) &&
               agrees(uncompressed, LittleEndian(entry + 24, 4));
    }
};

// The local headers that the records point to, each read once: many
// records may point to one, whose extra field may be 64 KiB of blocks.
class LocalHeaders {
public:
    LocalHeaders(const Allegro5RegularFile& opened, std::uint64_t in_front) : file(opened), base(in_front) {}

    const LocalHeader& Of(const unsigned char* entry)
    {
        const std::uint64_t at = base + LittleEndian(entry + 42, 4);
        const auto found = read.find(at);
        return found != read.end() ? found->second : read.emplace(at, ReadAt(at)).first->second;
    }

private:
    LocalHeader ReadAt(std::uint64_t at) const
    {
        unsigned char bytes[kLocalHeaderSize];
        LocalHeader local;
        if (!file.ReadAt(at, reinterpret_cast<char*>(bytes), kLocalHeaderSize) ||
            LittleEndian(bytes, 4) != kLocalHeader) {
            return local;
        }
        local.found = true;
        local.version = LittleEndian(bytes + 4, 2);
        local.method = LittleEndian(bytes + 8, 2);
        local.crc = LittleEndian(bytes + 14, 4);
        local.compressed = LittleEndian(bytes + 18, 4);
        local.uncompressed = LittleEndian(bytes + 22, 4);
        std::string extra(LittleEndian(bytes + 28, 2), '\0');
        const std::uint64_t extra_at = at + kLocalHeaderSize + LittleEndian(bytes + 26, 2);
        local.zip64 = local.compressed == kSaysZip64 || local.uncompressed == kSaysZip64 ||
                      (!extra.empty() && file.ReadAt(extra_at, &extra[0], extra.size()) && HoldsZip64Block(extra));
        return local;
    }

    const Allegro5RegularFile& file;
    const std::uint64_t base;
    std::unordered_map<std::uint64_t, LocalHeader> read;
};

// A file or folder by its Unix type, or no type at all; anything else may be
// a link to PhysicsFS.
bool MayBeLink(const unsigned char* entry)
{
    const auto type = static_cast<std::uint32_t>(LittleEndian(entry + 38, 4) >> 16) & kFileType;
    return type != 0 && type != kRegularFile && type != kFolder;
}

} // namespace

// Builds the tree of names as the directory's records give them, counting
// the entries PhysicsFS makes and the bytes of their paths.
class Allegro5ZipDirectory::Reading {
public:
    Reading(std::vector<Node>& tree, std::size_t& names, Separated components = Separated::AsZip)
        : nodes(tree), named(names), separated(components)
    {
        nodes.assign(1, Node());
    }

    // The entry under the name PhysicsFS gives it: up to the first NUL. False
    // for a name that is nothing, a second entry of a name (PhysicsFS refuses
    // some such archives and takes one of the two in others), a link whose
    // name PhysicsFS could resolve to another, and a name that takes the
    // entries or their paths past the bounds.
    bool Named(std::string_view name, bool link, std::optional<Facts> facts = std::nullopt)
    {
        name = name.substr(0, name.find('\0'));
        if (HoldsEmptyComponent(name)) {
            return Refuse(ArchiveRefusal::EmptyComponent);
        }
        std::size_t at = 0;
        const bool walked = EachComponent(name, [&](std::string_view component) {
            if (link && IsDots(component)) {
                return Refuse(ArchiveRefusal::DirectoryInDoubt);
            }
            const std::optional<std::size_t> below = Below(at, component);
            at = below.value_or(at);
            return below.has_value();
        }, separated);
        if (!walked) {
            return false;
        }
        if (at == 0) {
            return Refuse(ArchiveRefusal::DirectoryInDoubt);
        }
        if (nodes[at].named) {
            return Refuse(ArchiveRefusal::NameTwice);
        }
        // PhysicsFS makes a folder of a file's record that comes after names
        // below it, of the record's time, its local header unread. (A name
        // below a file's record that came first fails the whole mount.)
        if (facts && !facts->folder && !nodes[at].below.empty()) {
            facts->folder = true;
            facts->exists = true;
            facts->size = 0;
        }
        nodes[at].named = true;
        nodes[at].link = link;
        nodes[at].facts = facts;
        ++named;
        return true;
    }

    // Why the last name was refused.
    ArchiveRefusal Refusal() const { return refusal; }

    // Once every name is in: whether PhysicsFS's lookups among the entries
    // stay within the bound on their work in its chains; why not when not.
    bool ChainsWithinBound(ArchiveRefusal& why) const
    {
        if (ChainWork(EntryPaths(), ArchiveBounds::kChainVisitBytes) <= ArchiveBounds::kMostChainWork) {
            return true;
        }
        why = ArchiveRefusal::CrowdedChains;
        return false;
    }

private:
    // As PhysicsFS keeps them: "/" between the components, the root none.
    std::vector<std::string> EntryPaths() const
    {
        std::vector<std::string> paths(nodes.size());
        std::vector<std::size_t> pending{0};
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            for (const auto& [component, below] : nodes[at].below) {
                paths[below] = at == 0 ? component : paths[at] + "/" + component;
                pending.push_back(below);
            }
        }
        paths.erase(paths.begin());
        return paths;
    }

    bool Refuse(ArchiveRefusal why)
    {
        refusal = why;
        return false;
    }

    // PhysicsFS makes a folder of each empty component between two others,
    // one stack frame each as it makes them, where a zip's reading counts
    // none: such a name is in doubt. A folder's entry ends in a separator,
    // and one in front is taken off. The file system cannot name such a
    // folder of a 7z either (a "\\" beside a "/" reads as one more
    // separator), and would drop what lies below it: a 7z's name is held to
    // the same rule, whatever PhysicsFS makes of its "\\".
    static bool HoldsEmptyComponent(std::string_view name)
    {
        const std::size_t first = name.find_first_not_of("\\/");
        const std::size_t last = name.find_last_not_of("\\/");
        if (first == std::string_view::npos) {
            return false;
        }
        const std::string_view inner = name.substr(first, last - first + 1);
        for (std::size_t at = 1; at < inner.size(); ++at) {
            const auto separator = [](char c) { return c == '/' || c == '\\'; };
            if (separator(inner[at]) && separator(inner[at - 1])) {
                return true;
            }
        }
        return false;
    }

    // The folder's entry of that component, made if need be; none when
    // making it passes a bound.
    std::optional<std::size_t> Below(std::size_t folder, std::string_view component)
    {
        const auto found = nodes[folder].below.find(component);
        if (found != nodes[folder].below.end()) {
            return found->second;
        }
        if (nodes.size() > ArchiveBounds::kMostEntries) {
            Refuse(ArchiveRefusal::TooManyEntries);
            return std::nullopt;
        }
        Node node;
        node.path_bytes = (folder == 0 ? 0 : nodes[folder].path_bytes + 1) + component.size();
        path_bytes += node.path_bytes;
        if (path_bytes > ArchiveBounds::kMostPathBytes) {
            Refuse(ArchiveRefusal::PathsTooLong);
            return std::nullopt;
        }
        nodes.push_back(std::move(node));
        nodes[folder].below.emplace(std::string(component), nodes.size() - 1);
        return nodes.size() - 1;
    }

    std::vector<Node>& nodes;
    std::size_t& named;
    const Separated separated;
    std::uint64_t path_bytes = 0;
    ArchiveRefusal refusal = ArchiveRefusal::DirectoryInDoubt;
};

namespace {

// The file read from an offset on, a block at a time, as the records of a
// directory are.
class InOrder {
public:
    InOrder(const Allegro5RegularFile& opened, std::uint64_t from) : file(opened), next(from) {}

    bool Read(char* into, std::size_t count) { return Take(into, count); }
    bool Skip(std::size_t count) { return Take(nullptr, count); }

private:
    static constexpr std::uint64_t kBlock = 65536;

    bool Take(char* into, std::size_t count)
    {
        while (count > 0) {
            if (taken == held.size() && !Refill()) {
                return false;
            }
            const std::size_t part = std::min(count, held.size() - taken);
            if (into != nullptr) {
                std::copy_n(held.data() + taken, part, into);
                into += part;
            }
            taken += part;
            count -= part;
        }
        return true;
    }

    bool Refill()
    {
        held.resize(static_cast<std::size_t>(std::min(kBlock, file.Size() - std::min(next, file.Size()))));
        taken = 0;
        if (held.empty() || !file.ReadAt(next, held.data(), held.size())) {
            return false;
        }
        next += held.size();
        return true;
    }

    const Allegro5RegularFile& file;
    std::uint64_t next;
    std::vector<char> held;
    std::size_t taken = 0;
};

// A DOS time and date, read as PhysicsFS reads them: in local time, fields
// out of their ranges carried over as mktime carries them. None near a
// change of the local time's offset from UTC: mktime's answer for an hour
// that the change repeats or skips depends on its previous call, which the
// mount's own pass over the records, after this one, makes otherwise. In
// the years DOS times span, no zone of the time-zone database changes its
// offset by more than a day, nor twice within four days: an offset that is
// the same two days either side holds for the whole of that time.
std::optional<std::int64_t> LocalTimeOfDos(std::uint64_t time, std::uint64_t date)
{
    constexpr std::time_t kTwoDays = 2 * 24 * 60 * 60;
    std::tm when{};
    when.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    when.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    when.tm_mday = static_cast<int>(date & 0x1F);
    when.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    when.tm_min = static_cast<int>((time >> 5) & 0x3F);
    when.tm_sec = static_cast<int>((time & 0x1F) * 2);
    when.tm_isdst = -1;
    const std::time_t at = std::mktime(&when);
    for (const std::time_t near : {at - kTwoDays, at + kTwoDays}) {
        std::tm there{};
        if (localtime_r(&near, &there) == nullptr || there.tm_gmtoff != when.tm_gmtoff) {
            return std::nullopt;
        }
    }
    return static_cast<std::int64_t>(at);
}

// A name that ends in "/" is a folder's, and a file is there to PhysicsFS
// only when it takes its local header. PhysicsFS keeps a name with a
// separator in front, or a backslash, under another path than its
// components' here (it finds no entry of "/abs", and keeps a time of its
// own for "c\\"), and a name holding a NUL under the path up to the NUL,
// which may be a folder's of another time: it is asked about those.
std::optional<Allegro5ZipDirectory::Facts> RecordFacts(const unsigned char* entry, std::string_view name,
                                                       const LocalHeader& local)
{
    const std::string_view asked("\\\0", 2);
    if (name.empty() || name.front() == '/' || name.find_first_of(asked) != std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> modified =
        LocalTimeOfDos(LittleEndian(entry + 12, 2), LittleEndian(entry + 14, 2));
    if (!modified) {
        return std::nullopt;
    }
    Allegro5ZipDirectory::Facts facts;
    facts.folder = name.back() == '/';
    facts.exists = facts.folder || local.TakenFor(entry);
    facts.size = facts.folder ? 0 : LittleEndian(entry + 24, 4);
    facts.modified = *modified;
    return facts;
}

// Every entry PhysicsFS reads, the records filling the directory exactly.
// False at the first record whose reading is in any doubt, saying why.
template <typename Names>
bool ReadNames(const Allegro5RegularFile& file, const DirectoryPlace& place, Names& names, ArchiveRefusal& why)
{
    InOrder in(file, place.start);
    LocalHeaders locals(file, place.in_front);
    std::uint64_t read = 0;
    why = ArchiveRefusal::DirectoryInDoubt;
    for (std::uint64_t i = 0; i < place.entries; ++i) {
        unsigned char entry[kEntrySize];
        if (!in.Read(reinterpret_cast<char*>(entry), kEntrySize) || LittleEndian(entry, 4) != kDirectoryEntry) {
            return false;
        }
        const LocalHeader& local = locals.Of(entry);
        if (SaysZip64(entry) || local.zip64) {
            why = ArchiveRefusal::Zip64;
            return false;
        }
        std::string name(LittleEndian(entry + 28, 2), '\0');
        std::string extra(LittleEndian(entry + 30, 2), '\0');
        const std::uint64_t comment = LittleEndian(entry + 32, 2);
        read += kEntrySize + name.size() + extra.size() + comment;
        if (read > place.size || !in.Read(&name[0], name.size()) || !in.Read(&extra[0], extra.size()) ||
            !in.Skip(static_cast<std::size_t>(comment))) {
            return false;
        }
        if (!BlocksFill(extra, why)) {
            return false;
        }
        if (!names.Named(name, MayBeLink(entry), RecordFacts(entry, name, local))) {
            why = names.Refusal();
            return false;
        }
    }
    return read == place.size;
}

} // namespace

Allegro5ZipDirectory::Allegro5ZipDirectory(const std::string& file) : Allegro5ZipDirectory(Allegro5RegularFile(file))
{
}

// A 7z has no links, so none of its names needs to be known to be asked
// about: they are held to a zip's bounds and kept as the header gives them,
// for the order of asking PhysicsFS about its entries.
std::optional<std::vector<std::string>>
Allegro5ZipDirectory::SevenZipNamesWithinBound(const Allegro5RegularFile& file, ArchiveRefusal& why)
{
    std::optional<SevenZipNames> read = ReadSevenZipNames(file, &why);
    if (!read) {
        return std::nullopt;
    }
    std::vector<Node> tree;
    std::size_t names = 0;
    Reading reading(tree, names, Separated::AsSevenZip);
    for (const std::string& name : read->names) {
        if (!reading.Named(name, false)) {
            why = reading.Refusal();
            return std::nullopt;
        }
    }
    if (!reading.ChainsWithinBound(why)) {
        return std::nullopt;
    }
    return std::move(read->names);
}

// PhysicsFS may take a file that starts as a 7z for one, whatever its end.
Allegro5ZipDirectory::Allegro5ZipDirectory(const Allegro5RegularFile& file)
{
    if (SignedAsSevenZip(file)) {
        std::optional<std::vector<std::string>> names = SevenZipNamesWithinBound(file, refusal);
        if (!names) {
            return;
        }
        seven_zip_names = std::move(*names);
    }
    const std::optional<FileEnd> end = ReadEnd(file);
    if (!end) {
        refusal = ArchiveRefusal::Unreadable;
        return;
    }
    const std::vector<std::uint64_t> records = end->Signatures(kEndRecord);
    if (records.empty()) {
        known = Known::NotAZip;
        return;
    }
    const std::optional<DirectoryPlace> place = OnlyPlainEnd(*end, records, refusal);
    if (!place) {
        return;
    }
    Reading reading(nodes, named);
    if (ReadNames(file, *place, reading, refusal) && reading.ChainsWithinBound(refusal)) {
        known = Known::Directory;
    } else {
        nodes.clear();
        named = 0;
    }
}

// A zip whose directory is not known has no tree: for one that is no zip to
// PhysicsFS, every place is the root.
std::optional<Allegro5ZipDirectory::Place> Allegro5ZipDirectory::Root() const
{
    return known == Known::Nothing ? std::nullopt : std::optional<Place>(Place(0));
}

std::optional<Allegro5ZipDirectory::Place> Allegro5ZipDirectory::Below(Place folder, const std::string& name) const
{
    std::size_t at = folder.node;
    const bool walked = EachComponent(name, [&](std::string_view component) {
        // Matched by its letters, such a name could pass where the name it
        // stands for is a link.
        if (IsDots(component)) {
            return false;
        }
        if (known != Known::Directory) {
            return true;
        }
        const auto found = nodes[at].below.find(component);
        if (found == nodes[at].below.end() || nodes[found->second].link) {
            return false;
        }
        at = found->second;
        return true;
    });
    return walked ? std::optional<Place>(Place(at)) : std::nullopt;
}

std::optional<Allegro5ZipDirectory::Place> Allegro5ZipDirectory::Find(const std::string& name) const
{
    const std::optional<Place> root = Root();
    return root ? Below(*root, name) : std::nullopt;
}

std::optional<Allegro5ZipDirectory::Facts> Allegro5ZipDirectory::FactsOf(Place place) const
{
    if (known != Known::Directory || place.node == 0) {
        return std::nullopt;
    }
    const Node& node = nodes[place.node];
    return node.named ? node.facts : std::optional<Facts>(Facts());
}

std::size_t Allegro5ZipDirectory::BytesKept() const
{
    std::size_t bytes = 0;
    for (const Node& node : nodes) {
        for (const auto& below : node.below) {
            bytes += below.first.size();
        }
    }
    return bytes;
}

bool IsDots(std::string_view component)
{
    return component == "." || component == "..";
}

bool HoldsDots(const std::string& name)
{
    return !EachComponent(name, [](std::string_view component) { return !IsDots(component); });
}
