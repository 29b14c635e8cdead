/*
 * Builds the reasons given when an archive is refused: one fixed sentence for each ArchiveRefusal
 * value, and composed sentences for open failures, archives held elsewhere and PhysicsFS errors.
 */
#include "Vorpa/backends/Allegro5/Allegro5ArchiveRefusal.hpp"
#include "Vorpa/backends/Allegro5/Allegro5ArchiveBounds.hpp"

#include <system_error>

// The lines below name the bounds in figures.
static_assert(ArchiveBounds::kMostEntries == 24000 && ArchiveBounds::kMostPathBytes == 4194304,
              "the refusal lines name other bounds");

const char* RefusalReason(ArchiveRefusal refusal)
{
    switch (refusal) {
    case ArchiveRefusal::Unreadable:
        // Unreadable shares the fallback sentence below with any value that no case names.
        break;
    case ArchiveRefusal::DirectoryInDoubt:
        return "its directory is damaged or could be read in more than one way";
    case ArchiveRefusal::Zip64:
        return "it is a zip64 archive";
    case ArchiveRefusal::NameTwice:
        return "it holds a name twice";
    case ArchiveRefusal::EmptyComponent:
        return "a name in it has an empty component between two others";
    case ArchiveRefusal::TooManyEntries:
        // This figure and the one for path bytes are checked against ArchiveBounds by the
        // static_assert above, so changing a bound stops the build until this text is changed with
        // it.
        return "it holds more than 24,000 entries (its names and the folders they lie in)";
    case ArchiveRefusal::PathsTooLong:
        return "the paths of its entries add up to more than 4 MiB (4,194,304 bytes)";
    case ArchiveRefusal::SevenZipHeaderNotUnderstood:
        return "its 7z header is damaged or not understood";
    case ArchiveRefusal::SevenZipHeaderCoder:
        return "its 7z header is coded otherwise than by LZMA or LZMA2 alone";
    case ArchiveRefusal::SevenZipHeaderTooLarge:
        return "its 7z header is larger than the entries allowed could need";
    case ArchiveRefusal::CrowdedChains:
        return "its names crowd too few of PhysicsFS's 64 lists";
    case ArchiveRefusal::NotAnArchiveName:
        return "its name is not that of an archive";
    case ArchiveRefusal::NotARegularFile:
        return "it is not a regular file";
    }
    return "the archive is unreadable";
}

std::string CannotOpenReason(int error)
{
    // error is read as a generic, errno-style code, and the standard library supplies its message.
    return "it cannot be opened : " + std::generic_category().message(error);
}

std::string HeldOnThisThreadReason(const std::string& archive)
{
    return "the archive '" + archive + "' of another file system is mounted on this thread";
}

std::string StillHeldReason(const std::string& archive, const char* physfs_error)
{
    // physfs_error is appended as it stands and must not be null here, unlike in UnreadableReason.
    return "PhysicsFS still holds the archive '" + archive + "' : " + physfs_error;
}

std::string UnreadableReason(const char* physfs_error)
{
    // A null PhysicsFS message gives the bare fallback sentence, with no trailing colon.
    const std::string unreadable = RefusalReason(ArchiveRefusal::Unreadable);
    return physfs_error != nullptr ? unreadable + " : " + physfs_error : unreadable;
}
