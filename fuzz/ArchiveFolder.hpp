#ifndef VORPA_FUZZ_ARCHIVEFOLDER_HPP
#define VORPA_FUZZ_ARCHIVEFOLDER_HPP

#include <string>

// The bytes as the archives of a fresh folder (a zip and a 7z), which is read
// descending: the reading writes nothing, every entry lies below the entry it
// was found in, and the reading comes back (make fuzz gives each input
// seconds).
void ReadAsArchives(const std::string& bytes);

#endif // VORPA_FUZZ_ARCHIVEFOLDER_HPP
