#ifndef VORPA_TESTBENCH_CLIENTRUNFOLDER_HPP
#define VORPA_TESTBENCH_CLIENTRUNFOLDER_HPP

// What a program on the library finds where it runs: the window's default
// font, the client's piece tiles, and a sound device that Xvfb can offer.

#include "ScratchFolder.hpp"

#include <filesystem>
#include <string>

namespace vorpatest {

// DejaVu Sans, as the build found it.
extern const char* const kDejaVuSans;
// The tile sheet the build drew into the client's run directory.
extern const char* const kTileSheet;
// Where the client loads the tile sheet from, relative to its working folder.
extern const char* const kTileSheetName;

// Whether the build made a tile sheet.
bool BuildHasTileSheet();

// DejaVu Sans under the window's default font name, "Verdana.ttf", in the
// folder; gives the file's path.
std::filesystem::path AddDefaultFont(const std::filesystem::path& folder);

// Xvfb has no sound card: a home folder whose ALSA default device is the
// null device.
void MakeNullAudioHome(const std::filesystem::path& home);

// This process, and every process it starts, uses a null-audio home in the
// working folder.
void UseNullAudioDevice();

// A scratch folder that a client runs in, as the build's run directory:
// the default font and, when asked for and the build has one, the tile sheet
// at its path; beside it a null-audio home for the client's HOME.
class ClientRunFolder {
public:
    explicit ClientRunFolder(const std::filesystem::path& where, bool with_tile_sheet = true);

    // The client's working folder.
    const std::string& Run() const { return run; }
    const std::string& Home() const { return home; }
    // Whether the build's tile sheet is there.
    bool HasTileSheet() const { return tiles; }

    // Puts a file of these bytes at the tile sheet's path, in place of the
    // build's.
    void WriteTileSheet(const std::string& bytes);

private:
    ScratchFolder root;
    std::string run;
    std::string home;
    bool tiles;
};

} // namespace vorpatest

#endif // VORPA_TESTBENCH_CLIENTRUNFOLDER_HPP
