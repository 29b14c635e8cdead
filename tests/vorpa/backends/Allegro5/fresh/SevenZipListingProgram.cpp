// A program of the debug tree that lists a 7z, and learns the size of its
// entry, then reads the entry through Allegro, as any program of ours may:
// it ends with status 0 and no leak report, although PhysicsFS 3.0.2 loses
// blocks on every entry of a 7z it opens. Built with VORPA_LOSE_A_BLOCK it
// loses a block of its own besides, which the leak check at the end must
// still report.

#include "ScratchFolder.hpp"
#include "SevenZipWriting.hpp"

#include "Vorpa/File.hpp"
#include "Vorpa/FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <allegro5/allegro.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

#ifdef VORPA_LOSE_A_BLOCK
[[gnu::noinline]] void LoseABlock()
{
    static_cast<void>(new std::string(100, 'x'));
}
#endif

bool ListsTheSevenZip(FileSystem& files, const vorpatest::ScratchFolder& scratch)
{
    const std::string pack = scratch.Path("pack.7z");
    std::ofstream(pack, std::ios::binary) << vorpatest::SevenZipOf("x.txt", "inside");
    std::ofstream(scratch.Path("names.7z"), std::ios::binary) << vorpatest::SevenZipOfEmpty({"a", "d/b"});
    const std::shared_ptr<Folder> tree = files.ReadFolder(FilePath(scratch.Path()), true);
    if (tree == nullptr || tree->Archives().size() != 2) {
        return false;
    }
    const FILEMAP inside = tree->Archives().at(pack)->Files();
    const auto entry = inside.find(pack + "/x.txt");
    return inside.size() == 1 && entry != inside.end() && entry->second->Info().Size() == 6u;
}

bool ReadsTheEntry(FileSystem& files, const vorpatest::ScratchFolder& scratch)
{
    if (!files.MountArchive(FilePath(scratch.Path("pack.7z")))) {
        return false;
    }
    ALLEGRO_FILE* const file = al_fopen("x.txt", "rb");
    char bytes[16] = {};
    const std::size_t got = file != nullptr ? al_fread(file, bytes, sizeof(bytes)) : 0;
    if (file != nullptr) {
        al_fclose(file);
    }
    files.UnmountArchive();
    return std::string(bytes, got) == "inside";
}

} // namespace

int main()
{
    Allegro5System* const sys = GetAllegro5System();
    if (sys == nullptr || !sys->InitializeSystem() || sys->GetFileSystem() == nullptr) {
        std::fputs("the system did not start\n", stderr);
        return EXIT_FAILURE;
    }
    const vorpatest::ScratchFolder scratch(vorpatest::TemporaryPath("vorpa-sevenzip-listing"));
    if (!ListsTheSevenZip(*sys->GetFileSystem(), scratch)) {
        std::fputs("the 7z archives were not listed as written\n", stderr);
        return EXIT_FAILURE;
    }
    if (!ReadsTheEntry(*sys->GetFileSystem(), scratch)) {
        std::fputs("the 7z's entry did not read as written\n", stderr);
        return EXIT_FAILURE;
    }
#ifdef VORPA_LOSE_A_BLOCK
    LoseABlock();
#endif
    std::fputs("listed the 7z archives and read the entry\n", stderr);
    return EXIT_SUCCESS;
}
