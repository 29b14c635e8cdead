#include "ZipsInDoubt.hpp"

namespace a5test {

namespace {

using vorpatest::ZipEntry;
using vorpatest::ZipPart;
using Kind = vorpatest::ZipPart::Kind;

const ZipEntry kLoopingLink{"l", "/.x", vorpatest::kSymbolicLink};

// The parts, which end in a zip64 end record, its locator, and the signature
// of an end record alone.
std::string CutEndOf(const std::vector<ZipEntry>& entries, std::vector<ZipPart> parts)
{
    parts.push_back(ZipPart::Of(Kind::Locator));
    parts.push_back(ZipPart::Of(Kind::End));
    return vorpatest::ZipBytes({entries, parts, 22 - 4});
}

} // namespace

std::string CutEndAfterZip64()
{
    return CutEndOf({kLoopingLink}, {ZipPart::Of(Kind::LocalEntries), ZipPart::Of(Kind::DirectoryEntry),
                                     ZipPart::Of(Kind::Zip64End)});
}

std::string CutEndInComment()
{
    // The complete end record's directory names `l` a plain file; the zip64
    // end's, in its comment, names `l` a link.
    const ZipEntry plain{"l", "p"};
    const std::size_t local_entries = (30 + 1 + 1) + (30 + 1 + 3);
    const std::size_t record = 46 + 1;
    const std::vector<ZipPart> parts{ZipPart::Of(Kind::LocalEntries), ZipPart::Of(Kind::DirectoryEntry, 1),
                                     ZipPart::Told(Kind::End, 1, record, local_entries),
                                     ZipPart::Of(Kind::DirectoryEntry, 0),
                                     ZipPart::Told(Kind::Zip64End, 1, record, local_entries + record + 22)};
    return CutEndOf({kLoopingLink, plain}, parts);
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
    parts.insert(parts.end(),
                 {ZipPart::Told(Kind::Zip64End, 2), ZipPart::Of(Kind::Locator), ZipPart::EndSayingZip64()});
    return vorpatest::ZipBytes({{sized_in_block, plain, kLoopingLink}, parts, 0});
}

std::string LocatorFirstAtZip64End()
{
    const ZipPart locator = ZipPart::Told(Kind::Locator, {}, {}, 20 + 22);
    return vorpatest::ZipBytes({{}, {locator, ZipPart::Of(Kind::End), ZipPart::Of(Kind::Zip64End)}, 0});
}

std::string Zip64PartAloneBeforeTheEnd(Kind part)
{
    ZipEntry link = kLoopingLink;
    link.comment = vorpatest::ZipBytes({{}, {ZipPart::Of(part)}, 0});
    return vorpatest::ZipOf({{"ok.txt", "ok"}, link});
}

std::string CutEnd(const std::vector<ZipEntry>& entries)
{
    const std::string zip = vorpatest::ZipOf(entries);
    const std::string cut_end = vorpatest::EndRecord(0, 0, 0, 0).substr(0, 21);
    return vorpatest::Patched(zip, zip.size() - 2, cut_end.size(), 2) + cut_end;
}

std::string LocatorPastItsRecord(const std::vector<ZipEntry>& entries)
{
    // The end record, the locator and the zip64 end record before them.
    const std::string zip64 = vorpatest::ZipOf(entries, {"", true});
    const std::size_t record = zip64.size() - 22 - 20 - 56;
    return vorpatest::Patched(zip64, zip64.size() - 34, record + 1, 8);
}

} // namespace a5test
