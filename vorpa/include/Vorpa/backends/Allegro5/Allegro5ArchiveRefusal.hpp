#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ARCHIVEREFUSAL_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ARCHIVEREFUSAL_HPP

// Why an archive is not mounted: every reason that the refusal's one line,
// "Allegro5FileSystem::MountArchive - cannot mount '<path>' : <reason>",
// can give, whichever step refused it (the archive's name, the process's one
// mount, opening the file, the reading of its names against the bounds of
// Allegro5ArchiveBounds.hpp, PhysicsFS itself). The README's table of
// reasons lists the same texts.

#include <string>

enum class ArchiveRefusal {
    // Nothing more can be said: the file cannot be read, or PhysicsFS refused it.
    Unreadable,
    // A zip's end records or directory that PhysicsFS could read otherwise
    // than the reading does, or a name that could stand for another.
    DirectoryInDoubt,
    Zip64,
    NameTwice,
    EmptyComponent,
    TooManyEntries,
    PathsTooLong,
    SevenZipHeaderNotUnderstood,
    SevenZipHeaderCoder,
    SevenZipHeaderTooLarge,
    CrowdedChains,
    NotAnArchiveName,
    NotARegularFile,
};

// The reason as the refusal's log line gives it.
const char* RefusalReason(ArchiveRefusal refusal);

// The reasons that name what the refusal met.
// The file could not be opened or asked about, for the system's error.
std::string CannotOpenReason(int error);
// The mounting thread holds the mount for another file system.
std::string HeldOnThisThreadReason(const std::string& archive);
// PhysicsFS keeps an archive that it would not unmount (a file of it is open).
std::string StillHeldReason(const std::string& archive, const char* physfs_error);
// PhysicsFS's mount failed; its own error follows the words, where it has one
// (null: none).
std::string UnreadableReason(const char* physfs_error);

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5ARCHIVEREFUSAL_HPP
