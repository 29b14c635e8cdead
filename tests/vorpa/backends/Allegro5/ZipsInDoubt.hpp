#ifndef VORPA_TESTS_ALLEGRO5_ZIPSINDOUBT_HPP
#define VORPA_TESTS_ALLEGRO5_ZIPSINDOUBT_HPP

// Zips whose directory PhysicsFS 3.0.2 reads otherwise than the lengths and
// end records say, each holding a link `l` to "/.x", which PhysicsFS follows
// for ever when it is asked about `l`: the file system must not mount them.

#include "ZipWriting.hpp"

#include <string>
#include <vector>

namespace a5test {

// A zip64 end record and its locator, then only the first bytes of the end
// record: PhysicsFS follows the locator (as found, 161 bytes).
std::string CutEndAfterZip64();

// The same cut end in the comment of a complete end record before it.
std::string CutEndInComment();

// A zip64 archive whose first entry's sizes are in a zip64 block that
// declares 16 bytes in an extra field of 8: PhysicsFS reads its next entry
// 65,536 bytes later than the lengths say, a link `l` where the lengths say
// `l` is a plain file.
std::string Zip64BlockPastItsField();

// A plain zip of the entries whose comment ends in the first bytes of an end
// record: the last end record is cut short.
std::string CutEnd(const std::vector<vorpatest::ZipEntry>& entries);

// A zip64 zip of the entries whose locator points one byte past the zip64
// end record right before it: PhysicsFS 3.0.2 fails an assertion on mounting
// it, which ends the process.
std::string LocatorPastItsRecord(const std::vector<vorpatest::ZipEntry>& entries);

// A zip64 locator that starts the file, pointing at the zip64 end record
// that is the comment of the end record after it: PhysicsFS 3.0.2 fails an
// assertion on mounting it, which ends the process.
std::string LocatorFirstAtZip64End();

// A plain zip whose last directory record has for its comment the zip64
// part alone (a locator or a zip64 end record), right before the end record,
// where PhysicsFS looks for the zip64 end: it follows the locator alone to a
// record that is not there; the record alone it passes over, but no zip64
// part near the end is left for it to choose.
std::string Zip64PartAloneBeforeTheEnd(vorpatest::ZipPart::Kind part);

} // namespace a5test

#endif // VORPA_TESTS_ALLEGRO5_ZIPSINDOUBT_HPP
