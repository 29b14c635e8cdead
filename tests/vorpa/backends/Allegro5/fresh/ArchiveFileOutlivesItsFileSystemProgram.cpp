// A file opened inside a mounted archive, and a font loaded from one, used
// after the last file system of the process is gone: each reads what the
// archive holds, PhysicsFS stops once it is closed, and the program ends
// with status 0 and, in the debug tree, no leak report. The file systems of
// this process are all its own: the system's is never asked for.

#include "ClientRunFolder.hpp"
#include "ScratchFolder.hpp"
#include "ZipWriting.hpp"

#include "Vorpa/backends/Allegro5/Allegro5FileSystem.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Font.hpp"
#include "Vorpa/backends/Allegro5/Allegro5System.hpp"

#include <allegro5/allegro.h>
#include <physfs.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

bool Holds(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
    }
    return condition;
}

std::unique_ptr<Allegro5FileSystem> Mounted(const vorpatest::ScratchFolder& scratch, const std::string& entry,
                                            const std::string& bytes)
{
    const std::string zip = scratch.Path("pack.zip");
    std::ofstream(zip, std::ios::binary) << vorpatest::ZipOf({{entry, bytes}});
    auto files = std::make_unique<Allegro5FileSystem>();
    return files->MountArchive(FilePath(zip)) ? std::move(files) : nullptr;
}

bool AFileReadsPastItsFileSystem(const vorpatest::ScratchFolder& scratch)
{
    std::unique_ptr<Allegro5FileSystem> files = Mounted(scratch, "x.txt", "inside");
    if (!Holds(files != nullptr, "the zip was not mounted")) {
        return false;
    }
    ALLEGRO_FILE* const file = al_fopen("x.txt", "rb");
    if (!Holds(file != nullptr, "the entry was not opened")) {
        return false;
    }
    files.reset();
    char bytes[16] = {};
    const std::size_t got = al_fread(file, bytes, sizeof(bytes));
    const bool running = PHYSFS_isInit() != 0;
    al_fclose(file);
    return Holds(std::string(bytes, got) == "inside", "the file did not read what the archive holds") &&
           Holds(running, "PhysicsFS stopped under the open file") &&
           Holds(PHYSFS_isInit() == 0, "PhysicsFS did not stop when the file closed");
}

// Allegro keeps a TrueType font's file open for the font's life and reads
// its glyphs from it when they are first drawn or measured.
bool AFontMeasuresPastItsFileSystem(const vorpatest::ScratchFolder& scratch)
{
    std::ifstream in(vorpatest::kDejaVuSans, std::ios::binary);
    const std::string face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<Allegro5FileSystem> files = Mounted(scratch, "face.ttf", face);
    if (!Holds(files != nullptr, "the zip of the font was not mounted")) {
        return false;
    }
    auto font = std::make_unique<Allegro5Font>("face.ttf", 24, 0, "face", MEMORY_IMAGE);
    files.reset();
    const int width = font->Width("Zelk ABC xyz 0123");
    font.reset();
    return Holds(width > 0, "the font measured nothing") &&
           Holds(PHYSFS_isInit() == 0, "PhysicsFS did not stop when the font was destroyed");
}

} // namespace

int main()
{
    Allegro5System* const sys = GetAllegro5System();
    if (sys == nullptr || !sys->InitializeSystem() || !sys->InitializeFonts() || !sys->InitializeTTFFonts()) {
        std::fputs("the system did not start\n", stderr);
        return EXIT_FAILURE;
    }
    const vorpatest::ScratchFolder scratch(vorpatest::TemporaryPath("vorpa-archive-file-outlives"));
    const bool read = AFileReadsPastItsFileSystem(scratch);
    const bool measured = AFontMeasuresPastItsFileSystem(scratch);
    return read && measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
