/*
 * Prepares what a client expects in its working folder: the default font, an optional tile sheet,
 * and a home whose ALSA default device is the null device. ClientRunFolder lays these out under
 * its own scratch root, with "run" and "home" side by side.
 */
#include "ClientRunFolder.hpp"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace vorpatest {

namespace fs = std::filesystem;

// The paths come from values fixed at build time.
const char* const kDejaVuSans = VORPA_DEJAVU_SANS;
const char* const kTileSheet = ZELK_TILE_SHEET;
const char* const kTileSheetName = ZELK_TILE_SHEET_NAME;

namespace {

// The tile sheet's path in a run folder, with the folders that lead to it.
fs::path SheetPlace(const std::string& run)
{
    const fs::path sheet = fs::path(run) / kTileSheetName;
    fs::create_directories(sheet.parent_path());
    return sheet;
}

} // namespace

bool BuildHasTileSheet()
{
    std::error_code none;
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    return fs::is_regular_file(kTileSheet, none);
}

fs::path AddDefaultFont(const fs::path& folder)
{
    const fs::path font = folder / "Verdana.ttf";
    // Overwriting lets the font be added again to a folder that already has it.
    fs::copy_file(kDejaVuSans, font, fs::copy_options::overwrite_existing);
    return font;
}

void MakeNullAudioHome(const fs::path& home)
{
    fs::create_directories(home);
    std::ofstream(home / ".asoundrc") << "pcm.!default null\nctl.!default null\n";
}

void UseNullAudioDevice()
{
    const fs::path home = fs::current_path() / "home";
    MakeNullAudioHome(home);
    // The 1 replaces any HOME already set; child processes inherit the variable.
    setenv("HOME", home.c_str(), 1);
}

// root is declared first, so it exists before run and home take their paths from it.
ClientRunFolder::ClientRunFolder(const fs::path& where, bool with_tile_sheet)
    : root(where), run(root.Path("run")), home(root.Path("home")), tiles(with_tile_sheet && BuildHasTileSheet())
{
    MakeNullAudioHome(home);
    fs::create_directories(run);
    AddDefaultFont(run);
    if (tiles) {
        // SheetPlace first creates any folders that kTileSheetName leads through.
        fs::copy_file(kTileSheet, SheetPlace(run));
    }
}

void ClientRunFolder::WriteTileSheet(const std::string& bytes)
{
    std::ofstream(SheetPlace(run), std::ios::binary | std::ios::trunc) << bytes;
    // The build's sheet has been replaced, so HasTileSheet now reports false.
    tiles = false;
}

} // namespace vorpatest
