// Any file as a game record. A record that loads is saved, and the saved
// record loads into the same position and saves to the same bytes.

#include "FuzzSupport.hpp"

#include "backend/ChessModel.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Folder()
{
    // Made once per process; every input overwrites the same input, saved and resaved records in
    // it.
    static const vorpatest::ScratchFolder folder(vorpatest::TemporaryPath("zelk-record-fuzz"));
    return folder.Path();
}

std::string Read(const std::string& name)
{
    // The same name pattern that the input file is written under for the name "input".
    std::ifstream in(Folder() + "/" + name + "_zelkgame.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckSameBoard(const ChessGame& a, const ChessGame& b)
{
    for (int square = 0; square < 64; ++square) {
        Check(a.GetBoard().GetPieceIndexAt(square) == b.GetBoard().GetPieceIndexAt(square));
    }
    Check(a.WhitesTurn() == b.WhitesTurn());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Truncated so that a short input keeps no tail of the previous one.
    std::ofstream(Folder() + "/input_zelkgame.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ChessGame loaded;
    // An input that does not load is not a finding.
    if (!loaded.LoadGame(Folder(), "input")) {
        return 0;
    }
    Check(loaded.SaveGame(Folder(), "saved"));
    ChessGame reloaded;
    Check(reloaded.LoadGame(Folder(), "saved"));
    // The saved and reloaded game must match the loaded one on all 64 squares and on the side to
    // move.
    CheckSameBoard(loaded, reloaded);
    Check(reloaded.SaveGame(Folder(), "resaved"));
    // Compares the two saves rather than the input, since the first save may write the input in a
    // different form.
    Check(Read("saved") == Read("resaved"));
    return 0;
}
