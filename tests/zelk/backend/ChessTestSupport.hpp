#ifndef ZELK_TESTS_CHESSTESTSUPPORT_HPP
#define ZELK_TESTS_CHESSTESTSUPPORT_HPP

// Test-only access to a game's inner state, a position set-up from the
// usual one-line position notation, and small conversions for comparisons.

#include "ChessPerft.hpp"
#include "backend/ChessModel.hpp"

#include <string>
#include <vector>

class ChessGameTestAccess {
public:
    // Placement, side to move, castling rights and en passant square, as in
    // "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -". Pieces get the numbers of their
    // kind in scan order (corner rooks the numbers of their corner); pieces
    // beyond a side's standard set become promoted pieces. A king off its
    // home square counts as moved. The side to move and the en passant
    // square are expressed through the turn and the move before it.
    static void SetUpPosition(ChessGame& game, const std::string& position);

    static int Turn(const ChessGame& game) { return game.turn; }
    static void SetTurn(ChessGame& game, int turn) { game.turn = turn; }
    static const std::vector<ChessMove>& History(const ChessGame& game) { return game.history; }
    static CHESS_PLAYER_INFO Flags(const ChessGame& game, int color) { return game.pinfo[static_cast<std::size_t>(color)]; }
    static const ChessPlayer* Player(const ChessGame& game, int color)
    {
        return color == WHITE ? game.pwhite.get() : game.pblack.get();
    }
};

namespace chesstest {

ChessGame GameFrom(const std::string& position);

// "E2E4"-style names, in order.
std::vector<std::string> MoveNames(const std::vector<ChessMove>& moves);
std::vector<std::string> MoveNamesFrom(const std::vector<ChessMove>& moves, const std::string& from);
std::vector<std::string> SquareNames(const ChessPosList& squares);
bool HasMove(const ChessGame& game, const std::string& move);

// Plays moves given as "E2E4" names; each must be accepted.
void Play(ChessGame& game, const std::vector<std::string>& moves);


} // namespace chesstest

#endif // ZELK_TESTS_CHESSTESTSUPPORT_HPP
