/*
 * Writes the fuzzer's bytes twice, as a.zip and b.7z, into a freshly emptied "in" folder under one
 * scratch folder. It then reads that folder descending through the library's file system. When no
 * exception escapes, the result must list both files as archives, and every file, subfolder and
 * archive must lie below the folder it was found in. Each file and subfolder must also point back
 * to that folder as its parent. Whether or not the read succeeds, the scratch tree must afterwards
 * hold exactly the bytes it held before. Files() starts the system on its first call only.
 */
#include "ArchiveFolder.hpp"

#include "FailureHandlers.hpp"
#include "FuzzSupport.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// The resource library of the running system says which files are archives.
// libFuzzer's crash handlers outlive the system's start-up, so that a failed
// check or an escaped exception ends in its report.
Allegro5FileSystem& Files()
{
    // The lambda runs once per process; the start-up sits in its own scope so that kept has
    // restored the handlers before Check can abort.
    static Allegro5FileSystem* const files = [] {
        Allegro5System* const sys = GetAllegro5System();
        bool started = false;
        {
            const vorpatest::KeepFailureHandlers kept;
            started = sys != nullptr && sys->InitializeSystem();
        }
        Check(started);
        return GetAllegro5FileSystem();
    }();
    Check(files != nullptr);
    return *files;
}

fs::path Scratch()
{
    // Made once per process and shared by every input.
    static const vorpatest::ScratchFolder folder(vorpatest::TemporaryPath("vorpa-folder-fuzz"));
    return folder.Path();
}

std::string Bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Everything below the folder, a file with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // A directory maps to "/", so an empty folder the read creates or removes still changes
        // the map.
        contents[entry.path().string()] = entry.is_regular_file() ? Bytes(entry.path()) : std::string("/");
    }
    return contents;
}

bool Below(const std::string& path, const std::string& above)
{
    // With above "in", "in/a" is below it, while "in", "in/" and "inx/a" are not, because of the
    // separator and the size test.
    return path.size() > above.size() + 1 && path.compare(0, above.size() + 1, above + "/") == 0;
}

void CheckBelow(const Folder& folder)
{
    const std::string above = folder.Path();
    for (const auto& file : folder.Files()) {
        Check(Below(file.first, above) && file.second->Parent() == &folder);
    }
    for (const auto& sub : folder.SubFolders()) {
        Check(Below(sub.first, above) && sub.second->Parent() == &folder);
        CheckBelow(*sub.second);
    }
    for (const auto& archive : folder.Archives()) {
        // Only the archive's path is checked here, not a parent link; its contents are then
        // checked recursively.
        Check(Below(archive.first, above));
        CheckBelow(*archive.second);
    }
}

} // namespace

void ReadAsArchives(const std::string& bytes)
{
    Allegro5FileSystem& files = Files();
    const fs::path folder = Scratch() / "in";
    // Clears what the previous input left, so each read sees just the two new files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {"a.zip", "b.7z"}) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // Taken after the inputs are written, so it catches only what the reading itself adds, changes
    // or removes.
    const std::map<std::string, std::string> before = Contents(Scratch());
    try {
        const std::shared_ptr<Folder> tree = files.ReadFolder(FilePath(folder.string()), true);
        Check(tree != nullptr && tree->Archives().size() == 2);
        CheckBelow(*tree);
    } catch (const VorpaException&) {
        // An entry the library refuses to read: the reading stops there.
    }
    // Also runs after a refused read, which must leave nothing behind either.
    Check(Contents(Scratch()) == before);
}
