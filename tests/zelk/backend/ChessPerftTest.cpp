// Leaf counts of the move tree, through the public interface. Promotion is
// always to a queen, which the counts reflect. Deeper counts of the start
// position are measured by the benchmark.

#include "backend/ChessModel.hpp"

#include "ChessTestSupport.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PerftCase {
    const char* name;
    const char* position; // empty: the start position of a new game
    std::vector<long long> leaves; // by depth, from 1
};

class Perft : public testing::TestWithParam<PerftCase> {};

TEST_P(Perft, CountsLeavesByDepth)
{
    const PerftCase& c = GetParam();
    const ChessGame game = *c.position == '\0' ? ChessGame() : chesstest::GameFrom(c.position);
    for (std::size_t depth = 1; depth <= c.leaves.size(); ++depth) {
        EXPECT_EQ(chesstest::Perft(game, static_cast<int>(depth)), c.leaves[depth - 1]) << "depth " << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, Perft,
    testing::Values(
        PerftCase{"Start", "", {20, 400, 8902, 197281}},
        PerftCase{"CastlingAndPins", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                  {48, 2039, 97862}},
        PerftCase{"EnPassantAlongTheRow", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", {14, 191, 2812, 43238}},
        PerftCase{"PromotionsAndChecks", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
                  {6, 228, 8087}},
        PerftCase{"PromotionByCapture", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                  {41, 1373, 54007}}),
    [](const testing::TestParamInfo<PerftCase>& param_info) { return std::string(param_info.param.name); });

} // namespace
