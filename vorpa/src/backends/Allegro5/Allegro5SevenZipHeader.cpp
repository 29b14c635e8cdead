#include "Vorpa/backends/Allegro5/Allegro5SevenZipHeader.hpp"

#include "Vorpa/backends/Allegro5/Allegro5ArchiveBounds.hpp"
#include "Vorpa/backends/Allegro5/Allegro5RegularFile.hpp"

#include <lzma.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr char kSignature[] = {'7', 'z', '\xBC', '\xAF', '\x27', '\x1C'};
constexpr std::uint64_t kStartSize = 32;

// A larger header, plain or decoded, is not read at all; a packed one takes
// no more than twice its decoding.
constexpr std::uint64_t kMostHeaderSize = ArchiveBounds::kMostSevenZipHeader;
constexpr std::uint64_t kMostPackedHeaderSize = 2 * kMostHeaderSize;
// 7-Zip's own limit on the coders of a folder and on the streams of a coder.
constexpr std::uint64_t kMostCoders = 64;

enum Id : std::uint8_t {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kAdditionalStreamsInfo = 0x03,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0A,
    kFolder = 0x0B,
    kCodersUnpackSize = 0x0C,
    kNumUnpackStream = 0x0D,
    kName = 0x11,
    kEncodedHeader = 0x17,
};

std::uint64_t LittleEndian(const char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

std::uint32_t Crc32(const std::string& bytes)
{
    return lzma_crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0);
}

// The header's bytes read in order. A read past the end fails the cursor for
// good and gives zeros, so a reading checks it once it is done; every loop
// over a count read from the bytes stops at the failure, and a count of
// items that take a byte each is no larger than the bytes left.
class Cursor {
public:
    explicit Cursor(const std::string& bytes) : data(bytes) {}

    bool Ok() const { return ok; }
    bool AtEnd() const { return ok && at == data.size(); }
    std::uint64_t Left() const { return ok ? data.size() - at : 0; }
    bool Fail() { return ok = false; }
    // Fails for that reason, the first one given.
    bool Refuse(ArchiveRefusal why)
    {
        if (ok) {
            refusal = why;
        }
        return Fail();
    }
    ArchiveRefusal Refusal() const { return refusal; }

    std::uint8_t Byte()
    {
        if (Left() < 1) {
            Fail();
            return 0;
        }
        return static_cast<std::uint8_t>(data[at++]);
    }

    // The first byte's leading ones count the bytes that follow, least
    // significant first; its other bits are the value's highest.
    std::uint64_t Number()
    {
        const std::uint8_t first = Byte();
        std::uint64_t value = 0;
        std::uint8_t mask = 0x80;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0) {
                return value | (std::uint64_t{first & (mask - 1u)} << (8 * i));
            }
            value |= std::uint64_t{Byte()} << (8 * i);
            mask >>= 1;
        }
        return value;
    }

    std::uint64_t Count()
    {
        const std::uint64_t count = Number();
        if (count > Left()) {
            Fail();
        }
        return ok ? count : 0;
    }

    // A count of entries' items: past the bound on entries, no archive
    // within it.
    std::uint64_t EntryCount()
    {
        const std::uint64_t count = Number();
        if (count > ArchiveBounds::kMostEntries) {
            Refuse(ArchiveRefusal::TooManyEntries);
        } else if (count > Left()) {
            Fail();
        }
        return ok ? count : 0;
    }

    // A count of coders or of a coder's streams.
    std::uint64_t CoderCount()
    {
        const std::uint64_t count = Count();
        if (count > kMostCoders) {
            Fail();
        }
        return ok ? count : 0;
    }

    std::string Bytes(std::uint64_t count)
    {
        if (count > Left()) {
            Fail();
            return std::string();
        }
        std::string bytes = data.substr(at, count);
        at += count;
        return bytes;
    }

    void Skip(std::uint64_t count)
    {
        if (count > Left()) {
            Fail();
        } else {
            at += count;
        }
    }

private:
    const std::string& data;
    std::size_t at = 0;
    bool ok = true;
    ArchiveRefusal refusal = ArchiveRefusal::SevenZipHeaderNotUnderstood;
};

// Digests of the items: a byte saying all are there, or a bit for each, then
// the CRCs of those there.
std::vector<std::optional<std::uint32_t>> Digests(Cursor& in, std::uint64_t items)
{
    std::vector<bool> there;
    if (in.Byte() == 0) {
        if ((items + 7) / 8 > in.Left()) {
            in.Fail();
            return {};
        }
        const std::string bits = in.Bytes((items + 7) / 8);
        for (std::uint64_t i = 0; i < items; ++i) {
            there.push_back(((static_cast<unsigned char>(bits[i / 8]) << (i % 8)) & 0x80) != 0);
        }
    } else if (items <= in.Left()) {
        there.assign(items, true);
    }
    std::vector<std::optional<std::uint32_t>> digests;
    for (std::size_t i = 0; i < there.size() && in.Ok(); ++i) {
        digests.push_back(there[i] ? std::optional<std::uint32_t>(LittleEndian(in.Bytes(4).c_str(), 4))
                                   : std::nullopt);
    }
    if (digests.size() != items) {
        in.Fail();
    }
    return digests;
}

struct Coder {
    std::string id;
    std::string properties;
    std::uint64_t ins = 1;
    std::uint64_t outs = 1;
};

struct Folder {
    std::vector<Coder> coders;
    std::vector<std::uint64_t> unpack_sizes;
    std::optional<std::uint32_t> crc;
};

struct Streams {
    std::uint64_t pack_position = 0;
    std::vector<std::uint64_t> pack_sizes;
    std::vector<Folder> folders;
};

bool ReadPackInfo(Cursor& in, Streams& streams)
{
    streams.pack_position = in.Number();
    streams.pack_sizes.assign(in.EntryCount(), 0);
    for (std::uint8_t id = in.Byte(); in.Ok() && id != kEnd; id = in.Byte()) {
        if (id == kSize) {
            for (std::uint64_t& size : streams.pack_sizes) {
                size = in.Number();
            }
        } else if (id == kCrc) {
            Digests(in, streams.pack_sizes.size());
        } else {
            return in.Fail();
        }
    }
    return in.Ok();
}

// Coders, each of an id, streams in and out and properties, bound to one
// another by pairs, and the packed streams they read.
bool ReadFolder(Cursor& in, Folder& folder)
{
    std::uint64_t ins = 0;
    std::uint64_t outs = 0;
    folder.coders.resize(in.CoderCount());
    for (Coder& coder : folder.coders) {
        const std::uint8_t flags = in.Byte();
        if ((flags & 0xC0) != 0) {
            return in.Fail();
        }
        coder.id = in.Bytes(flags & 0x0F);
        if ((flags & 0x10) != 0) {
            coder.ins = in.CoderCount();
            coder.outs = in.CoderCount();
        }
        if ((flags & 0x20) != 0) {
            coder.properties = in.Bytes(in.Count());
        }
        ins += coder.ins;
        outs += coder.outs;
        // Every stream out has an unpack size to come, every one in but one
        // an index.
        if (outs > in.Left() || ins > in.Left() + outs) {
            return in.Fail();
        }
    }
    if (outs == 0 || ins < outs) {
        return in.Fail();
    }
    for (std::uint64_t pair = 0; pair + 1 < outs && in.Ok(); ++pair) {
        in.Number();
        in.Number();
    }
    const std::uint64_t packed = ins - (outs - 1);
    for (std::uint64_t i = 0; packed > 1 && i < packed && in.Ok(); ++i) {
        in.Number();
    }
    folder.unpack_sizes.assign(outs, 0);
    return in.Ok();
}

bool ReadUnpackInfo(Cursor& in, Streams& streams)
{
    if (in.Byte() != kFolder) {
        return in.Fail();
    }
    streams.folders.resize(in.EntryCount());
    if (in.Byte() != 0) {
        return in.Fail();
    }
    for (Folder& folder : streams.folders) {
        if (!ReadFolder(in, folder)) {
            return false;
        }
    }
    if (in.Byte() != kCodersUnpackSize) {
        return in.Fail();
    }
    for (Folder& folder : streams.folders) {
        for (std::uint64_t& size : folder.unpack_sizes) {
            size = in.Number();
        }
    }
    for (std::uint8_t id = in.Byte(); in.Ok() && id != kEnd; id = in.Byte()) {
        if (id != kCrc) {
            return in.Fail();
        }
        const auto digests = Digests(in, streams.folders.size());
        for (std::size_t i = 0; i < digests.size(); ++i) {
            streams.folders[i].crc = digests[i];
        }
    }
    return in.Ok();
}

// How many streams each folder unpacks to, their sizes and the CRCs not
// known from the folders already.
bool ReadSubStreams(Cursor& in, const Streams& streams)
{
    std::vector<std::uint64_t> counts(streams.folders.size(), 1);
    std::uint8_t id = in.Byte();
    if (id == kNumUnpackStream) {
        std::uint64_t streamed = 0;
        for (std::uint64_t& count : counts) {
            count = in.EntryCount();
            streamed += count;
            if (streamed > ArchiveBounds::kMostEntries) {
                return in.Refuse(ArchiveRefusal::TooManyEntries);
            }
        }
        id = in.Byte();
    }
    if (id == kSize) {
        for (const std::uint64_t count : counts) {
            for (std::uint64_t i = 1; i < count && in.Ok(); ++i) {
                in.Number();
            }
        }
        id = in.Byte();
    }
    if (id == kCrc) {
        std::uint64_t unknown = 0;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            unknown += counts[i] == 1 && streams.folders[i].crc ? 0 : counts[i];
        }
        Digests(in, unknown);
        id = in.Byte();
    }
    return id == kEnd ? in.Ok() : in.Fail();
}

bool ReadStreams(Cursor& in, Streams& streams)
{
    std::uint8_t id = in.Byte();
    if (id == kPackInfo) {
        if (!ReadPackInfo(in, streams)) {
            return false;
        }
        id = in.Byte();
    }
    if (id == kUnpackInfo) {
        if (!ReadUnpackInfo(in, streams)) {
            return false;
        }
        id = in.Byte();
    }
    if (id == kSubStreamsInfo) {
        if (!ReadSubStreams(in, streams)) {
            return false;
        }
        id = in.Byte();
    }
    return id == kEnd ? in.Ok() : in.Fail();
}

void PutUtf8(std::string& out, std::uint32_t point)
{
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool IsHighSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(std::uint32_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// A name's letters turned into UTF-8 as PhysicsFS 3.0.2 turns them, so that
// the bounds are held on the paths it keeps: a high surrogate and the low
// one after it make the point of their ten bits each, without the 0x10000
// that UTF-16 adds (U+1F600 becomes U+F600); a surrogate without its other
// half, and a point that is a surrogate, U+FFFE or U+FFFF, becomes "?"; a
// pair that makes U+0000 ends the name there.
class PhysFSUtf8 {
public:
    // The unit and the one after it, in the name; how many of the two it took.
    int Put(std::uint32_t unit, std::optional<std::uint32_t> next)
    {
        if (IsHighSurrogate(unit) && next && IsLowSurrogate(*next)) {
            PutPoint(((unit - 0xD800) << 10) | (*next - 0xDC00));
            return 2;
        }
        PutPoint(IsHighSurrogate(unit) || IsLowSurrogate(unit) ? '?' : unit);
        return 1;
    }

    // The name so far, and a new one begun.
    std::string Take()
    {
        ended = false;
        return std::move(name);
    }
    std::size_t Size() const { return name.size(); }

private:
    void PutPoint(std::uint32_t point)
    {
        if (ended) {
            return;
        }
        if (point == 0) {
            ended = true;
        } else if (IsHighSurrogate(point) || IsLowSurrogate(point) || point == 0xFFFE || point == 0xFFFF) {
            name += '?';
        } else {
            PutUtf8(name, point);
        }
    }

    std::string name;
    bool ended = false;
};

// The names property: not external, then one name a file in UTF-16, least
// significant byte first, each ended by a NUL, filling it exactly. Each name
// is an entry's path, so their bytes are held to the bound on paths as they
// are read.
bool ReadNames(Cursor& in, const std::string& property, std::uint64_t files, std::vector<std::string>& names)
{
    if (property.empty() || property[0] != 0 || property.size() % 2 != 1) {
        return in.Fail();
    }
    PhysFSUtf8 name;
    std::uint64_t bytes = 0;
    for (std::size_t at = 1; at < property.size();) {
        if (names.size() == files) {
            return in.Fail();
        }
        if (bytes + name.Size() > ArchiveBounds::kMostPathBytes) {
            return in.Refuse(ArchiveRefusal::PathsTooLong);
        }
        const auto unit = static_cast<std::uint32_t>(LittleEndian(&property[at], 2));
        const std::optional<std::uint32_t> next =
            at + 3 < property.size() ? std::optional(static_cast<std::uint32_t>(LittleEndian(&property[at + 2], 2)))
                                     : std::nullopt;
        if (unit == 0) {
            bytes += name.Size();
            names.push_back(name.Take());
            at += 2;
        } else {
            at += 2 * static_cast<std::size_t>(name.Put(unit, next));
        }
    }
    return names.size() == files ? true : in.Fail();
}

// The files' properties, each of a type and a size; only the names are read.
bool ReadFiles(Cursor& in, std::vector<std::string>& names)
{
    const std::uint64_t files = in.EntryCount();
    bool named = false;
    for (std::uint64_t type = in.Number(); in.Ok() && type != kEnd; type = in.Number()) {
        const std::string property = in.Bytes(in.Number());
        if (type == kName && (named || !ReadNames(in, property, files, names))) {
            return in.Fail();
        }
        named = named || type == kName;
    }
    return in.Ok() && (named || files == 0);
}

std::optional<std::vector<std::string>> ReadHeader(const std::string& header, ArchiveRefusal& why)
{
    Cursor in(header);
    const std::optional<std::vector<std::string>> none;
    why = ArchiveRefusal::SevenZipHeaderNotUnderstood;
    if (in.Byte() != kHeader) {
        return none;
    }
    std::uint8_t id = in.Byte();
    if (id == kArchiveProperties) {
        for (std::uint64_t type = in.Number(); in.Ok() && type != 0; type = in.Number()) {
            in.Skip(in.Number());
        }
        id = in.Byte();
    }
    for (const std::uint8_t streams_id : {kAdditionalStreamsInfo, kMainStreamsInfo}) {
        Streams streams;
        if (id == streams_id) {
            if (!ReadStreams(in, streams)) {
                why = in.Refusal();
                return none;
            }
            id = in.Byte();
        }
    }
    std::vector<std::string> names;
    if (id == kFilesInfo) {
        if (!ReadFiles(in, names)) {
            why = in.Refusal();
            return none;
        }
        id = in.Byte();
    }
    if (id != kEnd || !in.AtEnd()) {
        return none;
    }
    return names;
}

struct OptionsFree {
    void operator()(void* options) const { std::free(options); }
};

struct StreamEnd {
    void operator()(lzma_stream* stream) const { lzma_end(stream); }
};

// The coder's filter for liblzma: LZMA or LZMA2 and nothing else. The
// dictionary need not be larger than what is decoded.
std::optional<lzma_filter> FilterOf(const Coder& coder, std::uint64_t size)
{
    lzma_filter filter{};
    if (coder.id == std::string("\x03\x01\x01", 3) && coder.properties.size() == 5) {
        filter.id = LZMA_FILTER_LZMA1;
    } else if (coder.id == "\x21" && coder.properties.size() == 1) {
        filter.id = LZMA_FILTER_LZMA2;
    } else {
        return std::nullopt;
    }
    if (coder.ins != 1 || coder.outs != 1 ||
        lzma_properties_decode(&filter, nullptr, reinterpret_cast<const std::uint8_t*>(coder.properties.data()),
                               coder.properties.size()) != LZMA_OK) {
        return std::nullopt;
    }
    auto* const options = static_cast<lzma_options_lzma*>(filter.options);
    if (options->dict_size > size) {
        options->dict_size = static_cast<std::uint32_t>(std::max<std::uint64_t>(size, LZMA_DICT_SIZE_MIN));
    }
    return filter;
}

// Exactly the size's bytes decoded from the packed ones.
std::optional<std::string> Decoded(const lzma_filter& filter, const std::string& packed, std::uint64_t size)
{
    const lzma_filter filters[] = {filter, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    const std::unique_ptr<lzma_stream, StreamEnd> ending(&stream);
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
        return std::nullopt;
    }
    std::string decoded(static_cast<std::size_t>(size), '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t*>(packed.data());
    stream.avail_in = packed.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(&decoded[0]);
    stream.avail_out = decoded.size();
    lzma_ret coded = LZMA_OK;
    while (coded == LZMA_OK && stream.avail_out > 0) {
        coded = lzma_code(&stream, LZMA_RUN);
    }
    if (stream.avail_out != 0 || (coded != LZMA_OK && coded != LZMA_STREAM_END)) {
        return std::nullopt;
    }
    return decoded;
}

// The bytes within the file, or none.
std::optional<std::string> ReadBytes(const Allegro5RegularFile& file, std::uint64_t offset, std::uint64_t count)
{
    if (offset > file.Size() || count > file.Size() - offset) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(count), '\0');
    if (!file.ReadAt(offset, &bytes[0], bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

// An encoded header: one packed stream, decoded by one LZMA or LZMA2 coder
// into no more than a header within the bounds takes, its CRC as stored.
// Nothing is read or decoded of a larger one. Several coders (as an
// encrypted header's, a cipher then LZMA) are another coding of it.
std::optional<std::string> DecodedHeader(const Allegro5RegularFile& file, const std::string& encoded,
                                         ArchiveRefusal& why)
{
    Cursor in(encoded);
    Streams streams;
    const std::optional<std::string> none;
    why = ArchiveRefusal::SevenZipHeaderNotUnderstood;
    if (in.Byte() != kEncodedHeader || !ReadStreams(in, streams) || !in.AtEnd() || streams.pack_sizes.size() != 1 ||
        streams.folders.size() != 1) {
        return none;
    }
    if (streams.folders[0].coders.size() != 1) {
        why = ArchiveRefusal::SevenZipHeaderCoder;
        return none;
    }
    const Folder& folder = streams.folders[0];
    const std::uint64_t size = folder.unpack_sizes.at(0);
    if (size > kMostHeaderSize || streams.pack_sizes[0] > kMostPackedHeaderSize) {
        why = ArchiveRefusal::SevenZipHeaderTooLarge;
        return none;
    }
    const std::optional<lzma_filter> filter = FilterOf(folder.coders[0], size);
    if (!filter) {
        why = ArchiveRefusal::SevenZipHeaderCoder;
        return none;
    }
    const std::unique_ptr<void, OptionsFree> options(filter->options);
    const std::optional<std::string> packed =
        streams.pack_position > file.Size()
            ? none
            : ReadBytes(file, kStartSize + streams.pack_position, streams.pack_sizes[0]);
    std::optional<std::string> decoded = packed ? Decoded(*filter, *packed, size) : none;
    if (!decoded || (folder.crc && Crc32(*decoded) != *folder.crc)) {
        return none;
    }
    return decoded;
}

std::optional<SevenZipNames> ReadNamesOf(const Allegro5RegularFile& file, ArchiveRefusal& why)
{
    const std::optional<std::string> start = ReadBytes(file, 0, kStartSize);
    if (!start || start->compare(0, sizeof(kSignature), kSignature, sizeof(kSignature)) != 0 ||
        LittleEndian(&(*start)[8], 4) != Crc32(start->substr(12))) {
        return std::nullopt;
    }
    const std::uint64_t offset = LittleEndian(&(*start)[12], 8);
    const std::uint64_t size = LittleEndian(&(*start)[20], 8);
    if (size == 0) {
        return SevenZipNames();
    }
    if (size > kMostHeaderSize) {
        why = ArchiveRefusal::SevenZipHeaderTooLarge;
        return std::nullopt;
    }
    std::optional<std::string> header =
        offset > file.Size() ? std::nullopt : ReadBytes(file, kStartSize + offset, size);
    if (!header || Crc32(*header) != LittleEndian(&(*start)[28], 4)) {
        return std::nullopt;
    }
    if (!header->empty() && static_cast<std::uint8_t>((*header)[0]) == kEncodedHeader) {
        header = DecodedHeader(file, *header, why);
    }
    std::optional<std::vector<std::string>> names = header ? ReadHeader(*header, why) : std::nullopt;
    if (!names) {
        return std::nullopt;
    }
    return SevenZipNames{header->size(), std::move(*names)};
}

} // namespace

bool SignedAsSevenZip(const Allegro5RegularFile& file)
{
    const std::optional<std::string> start = ReadBytes(file, 0, sizeof(kSignature));
    return start && *start == std::string(kSignature, sizeof(kSignature));
}

std::optional<SevenZipNames> ReadSevenZipNames(const Allegro5RegularFile& file, ArchiveRefusal* refusal)
{
    ArchiveRefusal why = ArchiveRefusal::SevenZipHeaderNotUnderstood;
    std::optional<SevenZipNames> read = ReadNamesOf(file, why);
    if (!read && refusal != nullptr) {
        *refusal = why;
    }
    return read;
}
