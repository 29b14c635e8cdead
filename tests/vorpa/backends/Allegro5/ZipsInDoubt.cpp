#include "ZipsInDoubt.hpp"

#include "ZipWriting.hpp"

#include <vector>

namespace a5test {

namespace {

using vorpatest::ZipEntry;
using vorpatest::ZipPart;
using Kind = vorpatest::ZipPart::Kind;

const ZipEntry kLoopingLink{"l", "/.x", vorpatest::kSymbolicLink};

// The parts, a zip64 end record unless they end in one, its locator, and the
// signature of an end record alone.
std::string CutEndOf(const std::vector<ZipEntry>& entries, std::vector<ZipPart> parts, bool zip64_end)
{
    if (zip64_end) {
        parts.push_back(ZipPart::Of(Kind::Zip64End));
    }
    parts.push_back(ZipPart::Of(Kind::Locator));
    parts.push_back(ZipPart::Of(Kind::End));
    return vorpatest::ZipBytes({entries, parts, 22 - 4});
}

} // namespace

std::string CutEndAfterZip64()
{
    return CutEndOf({kLoopingLink}, {ZipPart::Of(Kind::LocalEntries), ZipPart::Of(Kind::DirectoryEntry)}, true);
}

std::string CutEndInComment()
{
    // The complete end record's directory names `l` a plain file; the zip64
    // end's, in its comment, names `l` a link.
    const ZipEntry plain{"l", "p"};
    const std::size_t local_entries = (30 + 1 + 1) + (30 + 1 + 3);
    const std::size_t record = 46 + 1;
    ZipPart end = ZipPart::Of(Kind::End);
    end.count = 1;
    end.size = record;
    end.offset = local_entries;
    ZipPart zip64_end = ZipPart::Of(Kind::Zip64End);
    zip64_end.count = 1;
    zip64_end.size = record;
    zip64_end.offset = local_entries + record + 22;
    const std::vector<ZipPart> parts{ZipPart::Of(Kind::LocalEntries), ZipPart::Of(Kind::DirectoryEntry, 1), end,
                                     ZipPart::Of(Kind::DirectoryEntry, 0), zip64_end};
    return CutEndOf({kLoopingLink, plain}, parts, false);
}

std::string Zip64BlockPastItsField()
{
    ZipEntry sized_in_block{"f", ""};
    sized_in_block.zip64_sizes = true;
    sized_in_block.extra = vorpatest::ExtraBlock(1, 16, std::string(4, '\0'));
    const ZipEntry plain{"l", "p"};
    const std::size_t plain_record = 46 + 1;
    std::vector<ZipPart> parts{ZipPart::Of(Kind::LocalEntries), ZipPart::Of(Kind::DirectoryEntry, 0),
                               ZipPart::Of(Kind::DirectoryEntry, 1), ZipPart::Raw(std::string(0x10000 - plain_record, '\0')),
                               ZipPart::Of(Kind::DirectoryEntry, 2)};
    // Two entries, as PhysicsFS reads them and as the lengths do.
    ZipPart zip64_end = ZipPart::Of(Kind::Zip64End);
    zip64_end.count = 2;
    ZipPart end = ZipPart::Of(Kind::End);
    end.count = 0xFFFF;
    end.size = 0xFFFFFFFFu;
    end.offset = 0xFFFFFFFFu;
    parts.insert(parts.end(), {zip64_end, ZipPart::Of(Kind::Locator), end});
    return vorpatest::ZipBytes({{sized_in_block, plain, kLoopingLink}, parts, 0});
}

std::string LocatorFirstAtZip64End()
{
    ZipPart locator = ZipPart::Of(Kind::Locator);
    locator.offset = 20 + 22;
    return vorpatest::ZipBytes({{}, {locator, ZipPart::Of(Kind::End), ZipPart::Of(Kind::Zip64End)}, 0});
}

} // namespace a5test
