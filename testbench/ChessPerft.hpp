#ifndef ZELK_TESTBENCH_CHESSPERFT_HPP
#define ZELK_TESTBENCH_CHESSPERFT_HPP

// Leaf count of the move tree through the game's public interface only: copy
// the game, play a move, and at the last ply count the legal moves. Shared by
// the tests and the benchmark.

#include "backend/ChessModel.hpp"

#include <stdexcept>
#include <vector>

namespace chesstest {

inline long long Perft(const ChessGame& game, int depth)
{
    const std::vector<ChessMove> moves = game.GetLegalMoves();
    if (depth <= 1) {
        return depth == 1 ? static_cast<long long>(moves.size()) : 1;
    }
    long long leaves = 0;
    for (const ChessMove& move : moves) {
        ChessGame next(game);
        if (!next.Move(move.FromPosition(), move.ToPosition())) {
            throw std::logic_error("a move from the legal-move list was refused");
        }
        leaves += Perft(next, depth - 1);
    }
    return leaves;
}

} // namespace chesstest

#endif // ZELK_TESTBENCH_CHESSPERFT_HPP
