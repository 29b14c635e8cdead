// Move generators, the check test and the legal-move list.

#include "backend/ChessModel.hpp"

#include "ChessTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using chesstest::GameFrom;
using chesstest::HasMove;
using chesstest::MoveNames;
using chesstest::MoveNamesFrom;
using chesstest::Play;
using chesstest::SquareNames;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

using Names = std::vector<std::string>;

namespace {

// Builds a ChessPosT from a square name such as "E2".
ChessPosT Square(const char* name)
{
    return ChessPosT(std::string(name));
}

// Moves are listed piece by piece in index order: pawns A to H, then the B1 and G1 knights. Each
// pawn gives its two-square step first, and each knight its targets in fixed order (C3 before A3,
// H3 before F3).
TEST(LegalMoves, StartPositionInGeneratorOrder)
{
    const ChessGame game;
    EXPECT_THAT(MoveNames(game.GetLegalMoves()),
                ElementsAre("A2A4", "A2A3", "B2B4", "B2B3", "C2C4", "C2C3", "D2D4", "D2D3", "E2E4", "E2E3",
                            "F2F4", "F2F3", "G2G4", "G2G3", "H2H4", "H2H3", "B1C3", "B1A3", "G1H3", "G1F3"));
}

// Only the E4 pawn's moves are checked. Each carries the pawn's index, and only E4D5 carries the
// index of the D5 pawn, the others -1.
TEST(LegalMoves, EachCarriesTheIndicesOfMovingAndTakenPiece)
{
    const ChessGame game = GameFrom("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    const int pawn = game.GetBoard().GetPieceIndexAt("E4");
    const int taken = game.GetBoard().GetPieceIndexAt("D5");
    for (const ChessMove& move : game.GetLegalMoves()) {
        if (move.FromPosition() == "E4") {
            EXPECT_EQ(move.PieceIndexMove(), pawn);
            EXPECT_EQ(move.PieceIndexTaken(), move.ToPosition() == "D5" ? taken : -1);
        }
    }
    EXPECT_THAT(MoveNamesFrom(game.GetLegalMoves(), "E4"), ElementsAre("E4E5", "E4D5"));
}

// A label for failure output, a position text for GameFrom, the square whose generator is read,
// and its exact targets in order.
struct GeneratorCase {
    const char* what;
    const char* position;
    const char* square;
    Names expected;
};

class GeneratorOrder : public testing::TestWithParam<GeneratorCase> {};

// Compares ordered square names, so reordering a generator fails here even if the set of targets
// stays the same.
TEST_P(GeneratorOrder, ListsTargetsInTheirFixedOrder)
{
    const GeneratorCase& c = GetParam();
    const ChessGame game = GameFrom(c.position);
    EXPECT_EQ(SquareNames(game.GetPieceMoves(Square(c.square))), c.expected) << c.what;
}

// Sliders go out by distance across all rays. The D4 bishop gives its four neighbours, then B6, F6
// (a black pawn that ends that ray) and F2, then A7 and G1; the own pawn on B2 stops the down-left
// ray after C3. The queen lists its bishop targets before its rook targets.
INSTANTIATE_TEST_SUITE_P(
    Pieces, GeneratorOrder,
    testing::Values(
        GeneratorCase{"pawn: two-square step first, then captures left and right",
                      "4k3/8/8/8/8/3p1p2/4P3/4K3 w - -", "E2", {"E4", "E3", "D3", "F3"}},
        GeneratorCase{"pawn blocked two squares ahead", "4k3/8/8/8/4n3/8/4P3/4K3 w - -", "E2", {"E3"}},
        GeneratorCase{"pawn blocked right ahead", "4k3/8/8/8/8/4n3/4P3/4K3 w - -", "E2", {}},
        GeneratorCase{"black pawn goes down", "4k3/4p3/5P2/8/8/8/8/4K3 b - -", "E7", {"E5", "E6", "F6"}},
        GeneratorCase{"knight in the corner", "4k3/8/8/8/8/8/8/N3K3 w - -", "A1", {"B3", "C2"}},
        GeneratorCase{"knight: own pieces are not targets, enemy ones are",
                      "4k3/8/2p1P3/1P3p2/3N4/1p3P2/2P1p3/4K3 w - -", "D4", {"E2", "C6", "F5", "B3"}},
        GeneratorCase{"bishop interleaves its four directions by distance",
                      "4k3/8/5p2/8/3B4/8/1P6/4K3 w - -", "D4",
                      {"C5", "E5", "C3", "E3", "B6", "F6", "F2", "A7", "G1"}},
        GeneratorCase{"rook: left, right, up, down", "4k3/8/8/8/1p1R2P1/8/8/4K3 w - -", "D4",
                      {"C4", "E4", "D5", "D3", "B4", "F4", "D6", "D2", "D7", "D1", "D8"}},
        GeneratorCase{"queen: the bishop's list then the rook's",
                      "4k3/8/8/8/8/8/8/Q3K3 w - -", "A1",
                      {"B2", "C3", "D4", "E5", "F6", "G7", "H8", "B1", "A2", "C1", "A3", "D1", "A4", "A5", "A6",
                       "A7", "A8"}},
        GeneratorCase{"king: neighbours, then king side, then queen side",
                      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "E1", {"E2", "D1", "F1", "F2", "D2", "G1", "C1"}},
        GeneratorCase{"black king castles on row 8", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "E8",
                      {"E7", "D8", "F8", "F7", "D7", "G8", "C8"}},
        GeneratorCase{"empty square", "4k3/8/8/8/8/8/8/4K3 w - -", "D4", {}}));

// After Black's C7C5, the white D5 pawn lists the en passant square C6 before its ordinary step to
// D6.
TEST(GeneratorOrder, EnPassantComesBeforeTheOneSquareStep)
{
    ChessGame game = GameFrom("4k3/2p5/8/3P4/8/8/8/4K3 b - -");
    Play(game, {"C7C5"});
    EXPECT_THAT(SquareNames(game.GetPieceMoves(Square("D5"))), ElementsAre("C6", "D6"));
}

// A board other than the game's own is read for everything, the piece as
// well as the squares around it.
TEST(GeneratorOrder, GeneratesOnTheBoardItIsGiven)
{
    // On `other` the G1 knight was moved straight to E3, blocking the E2 pawn (index 12). The
    // knight there reaches only F5, D5, G4 and C4, since its other targets hold own pieces. The
    // game's own board is untouched and still gives E4 and E3.
    const ChessGame game;
    ChessSet other;
    other.DirectMove("G1", "E3");
    EXPECT_THAT(SquareNames(game.GetPieceMoves(&other, Square("E2"))), IsEmpty());
    EXPECT_THAT(SquareNames(game.GetPieceMoves(&other, 12)), IsEmpty());
    EXPECT_THAT(SquareNames(game.GetPieceMoves(&other, Square("E3"))), ElementsAre("F5", "D5", "G4", "C4"));
    EXPECT_THAT(SquareNames(game.GetPieceMoves(Square("E2"))), ElementsAre("E4", "E3"));
    EXPECT_THAT(SquareNames(game.GetPieceMoves(12)), ElementsAre("E4", "E3"));
}

// A labelled position, the colour whose king is tested, and whether that king is expected in
// check.
struct CheckCase {
    const char* what;
    const char* position;
    int color;
    bool in_check;
};

class KingInCheckCases : public testing::TestWithParam<CheckCase> {};

TEST_P(KingInCheckCases, FindsAttackers)
{
    const CheckCase& c = GetParam();
    const ChessGame game = GameFrom(c.position);
    EXPECT_EQ(game.KingInCheck(&game.GetBoard(), c.color), c.in_check) << c.what;
}

// Pawns attack only diagonally forward. A blocker of either colour cuts a slider's line. Each
// slider hits only along its own lines, and an adjacent enemy king counts as giving check.
INSTANTIATE_TEST_SUITE_P(
    Attackers, KingInCheckCases,
    testing::Values(CheckCase{"pawn diagonally in front", "4k3/8/8/8/8/8/3p4/4K3 w - -", WHITE, true},
                    CheckCase{"pawn straight in front", "4k3/8/8/8/8/8/4p3/4K3 w - -", WHITE, false},
                    CheckCase{"pawn behind", "4k3/8/8/8/8/8/8/3pK3 w - -", WHITE, false},
                    CheckCase{"white pawn below the black king", "4k3/3P4/8/8/8/8/8/4K3 b - -", BLACK, true},
                    CheckCase{"knight", "4k3/8/8/8/8/5n2/8/4K3 w - -", WHITE, true},
                    CheckCase{"own knight", "4k3/8/8/8/8/5N2/8/4K3 w - -", WHITE, false},
                    CheckCase{"bishop from afar", "4k3/8/8/b7/8/8/8/4K3 w - -", WHITE, true},
                    CheckCase{"bishop behind a blocker", "4k3/8/8/b7/8/2P5/8/4K3 w - -", WHITE, false},
                    CheckCase{"rook on a diagonal", "4k3/8/8/r7/8/8/8/4K3 w - -", WHITE, false},
                    CheckCase{"rook on the row", "4k3/8/8/8/8/8/8/r3K3 w - -", WHITE, true},
                    CheckCase{"rook behind an enemy blocker", "4k3/8/8/8/8/8/8/rn2K3 w - -", WHITE, false},
                    CheckCase{"queen on a line", "4k3/4q3/8/8/8/8/8/4K3 w - -", WHITE, true},
                    CheckCase{"queen on a diagonal", "4k3/8/8/8/7q/8/8/4K3 w - -", WHITE, true},
                    CheckCase{"queen a knight's jump away", "4k3/8/8/8/8/3q4/8/4K3 w - -", WHITE, false},
                    CheckCase{"bishop beside the king", "4k3/8/8/8/8/8/8/3bK3 w - -", WHITE, false},
                    CheckCase{"the other king", "8/8/8/8/8/8/3k4/4K3 w - -", WHITE, true},
                    CheckCase{"black king checked by a queen", "4k3/8/8/8/Q7/8/8/4K3 b - -", BLACK, true}));

// Colour 7 is treated like WHITE, so any non-zero value selects White's king.
TEST(KingInCheck, NonZeroColourMeansWhite)
{
    const ChessGame game = GameFrom("4k3/8/8/8/8/8/8/r3K3 w - -");
    EXPECT_TRUE(game.KingInCheck(&game.GetBoard(), 7));
    EXPECT_FALSE(game.KingInCheck(&game.GetBoard(), BLACK));
}

// The B4 bishop checks E1 along the diagonal through C3 and D2. Only the capture A3B4, the blocks
// on C3 or D2, or king steps off that diagonal remain; E1D2 stays on it and is excluded.
TEST(LegalMoves, InCheckOnlyBlockCaptureOrStepAside)
{
    const ChessGame game = GameFrom("4k3/8/8/8/1b6/P7/2P4P/1N2K3 w - -");
    EXPECT_THAT(MoveNames(game.GetLegalMoves()),
                UnorderedElementsAre("A3B4", "C2C3", "B1C3", "B1D2", "E1E2", "E1D1", "E1F1", "E1F2"));
}

// The E2 rook pinned on the E file may still slide along it up to capturing E7. The pinned bishop
// cannot move at all.
TEST(LegalMoves, PinnedPiecesStayOnTheLine)
{
    EXPECT_THAT(MoveNamesFrom(GameFrom("4k3/4r3/8/8/8/8/4R3/4K3 w - -").GetLegalMoves(), "E2"),
                ElementsAre("E2E3", "E2E4", "E2E5", "E2E6", "E2E7"));
    EXPECT_THAT(MoveNamesFrom(GameFrom("4k3/4r3/8/8/8/8/4B3/4K3 w - -").GetLegalMoves(), "E2"), IsEmpty());
}

// Stalemate and mate both give an empty list with Black still to move, so the two cases cannot be
// told apart from the move list.
TEST(LegalMoves, NoMoveLeftGivesAnEmptyListAndTheGameGoesOn)
{
    const ChessGame stalemate = GameFrom("7k/5Q2/6K1/8/8/8/8/8 b - -");
    EXPECT_THAT(stalemate.GetLegalMoves(), IsEmpty());
    EXPECT_TRUE(stalemate.BlacksTurn());
    const ChessGame mate = GameFrom("7k/6Q1/6K1/8/8/8/8/8 b - -");
    EXPECT_THAT(mate.GetLegalMoves(), IsEmpty());
    EXPECT_TRUE(mate.BlacksTurn());
}

struct CastlingCase {
    const char* what;
    const char* position;
    bool kingside;
    bool queenside;
};

class Castling : public testing::TestWithParam<CastlingCase> {};

// Checks only the white king's two castling moves.
TEST_P(Castling, OfferedOnlyWhenSafeAndFree)
{
    const CastlingCase& c = GetParam();
    const ChessGame game = GameFrom(c.position);
    EXPECT_EQ(HasMove(game, "E1G1"), c.kingside) << c.what;
    EXPECT_EQ(HasMove(game, "E1C1"), c.queenside) << c.what;
}

// The king may not be in check or cross or land on an attacked square (F1, G1 or D1, C1). B1 must
// only be empty. The rights letters in the position text and a rook on the corner decide each side
// separately.
INSTANTIATE_TEST_SUITE_P(
    WhiteKing, Castling,
    testing::Values(CastlingCase{"free and safe", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", true, true},
                    CastlingCase{"knight between on B1", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq -", true, false},
                    CastlingCase{"bishop between on F1", "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq -", false, true},
                    CastlingCase{"king in check", "r3k2r/8/8/4r3/8/8/8/R3K2R w KQkq -", false, false},
                    CastlingCase{"F1 attacked", "r3k2r/8/8/5r2/8/8/8/R3K2R w KQkq -", false, true},
                    CastlingCase{"D1 attacked", "r3k2r/8/8/3r4/8/8/8/R3K2R w KQkq -", true, false},
                    CastlingCase{"G1 attacked", "r3k2r/8/8/6r1/8/8/8/R3K2R w KQkq -", false, true},
                    CastlingCase{"C1 attacked", "r3k2r/8/8/2r5/8/8/8/R3K2R w KQkq -", true, false},
                    CastlingCase{"B1 attacked does not matter", "r3k2r/8/8/1r6/8/8/8/R3K2R w KQkq -", true, true},
                    CastlingCase{"king's rook has moved", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", false, true},
                    CastlingCase{"queen's rook has moved", "r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", true, false},
                    CastlingCase{"no rook on the corner", "r3k2r/8/8/8/8/8/8/4K2R w KQkq -", true, false}));

TEST(Castling, BlackKingIsJudgedAlike)
{
    // The white rook on G1 covers G8, so Black may castle only on the queen side.
    const ChessGame game = GameFrom("r3k2r/8/8/8/8/8/8/R3K1R1 b KQkq -");
    EXPECT_FALSE(HasMove(game, "E8G8"));
    EXPECT_TRUE(HasMove(game, "E8C8"));
}

// The king side rook is captured on its corner without ever moving; then the
// other rook walks onto that corner. It is not the rook the king may castle
// with.
TEST(Castling, NeedsTheOriginalRookOnItsCorner)
{
    // The bishop captures the H1 rook without it ever moving. The A rook then walks to H1, but
    // castling stays refused because it is not the original rook.
    ChessGame game = GameFrom("4k3/8/8/8/4b3/8/R7/4K2R b K -");
    Play(game, {"E4H1"});
    EXPECT_FALSE(HasMove(game, "E1G1"));
    Play(game, {"A2H2", "E8D8", "H2H1", "D8E8"});
    EXPECT_EQ(game.GetBoard().GetConstantPieceAt("H1")->Type(), ROOK);
    EXPECT_FALSE(HasMove(game, "E1G1"));
}

// En passant needs a two-square step by an adjacent pawn on the move just played. A pawn two files
// away, a later move, or two single steps all fail.
TEST(EnPassant, OfferedOnlyRightAfterTheDoubleStepAndOnlyBesideIt)
{
    ChessGame game;
    Play(game, {"E2E4", "A7A6", "E4E5", "D7D5"});
    EXPECT_TRUE(HasMove(game, "E5D6"));
    EXPECT_FALSE(HasMove(game, "E5F6"));

    ChessGame later;
    Play(later, {"E2E4", "A7A6", "E4E5", "D7D5", "H2H3", "H7H6"});
    EXPECT_FALSE(HasMove(later, "E5D6"));

    ChessGame apart;
    Play(apart, {"E2E4", "A7A6", "E4E5", "B7B5"});
    EXPECT_THAT(MoveNamesFrom(apart.GetLegalMoves(), "E5"), ElementsAre("E5E6"));

    ChessGame single_steps;
    Play(single_steps, {"E2E4", "D7D6", "E4E5", "D6D5"});
    EXPECT_FALSE(HasMove(single_steps, "E5D6"));
}

// Taking en passant clears two squares of the row at once: the king behind
// them must not be left open to the rook.
TEST(EnPassant, NotAllowedWhenItOpensTheRowToTheKing)
{
    // Taking en passant empties both D5 and E5, opening row 5 from the H5 rook to the A5 king.
    // E5E6 leaves the D5 pawn in the way and stays allowed.
    ChessGame game = GameFrom("8/3p4/8/K3P2r/8/8/8/7k b - -");
    Play(game, {"D7D5"});
    EXPECT_FALSE(HasMove(game, "E5D6"));
    EXPECT_TRUE(HasMove(game, "E5E6"));
}

TEST(EnPassant, AllowedWhenItTakesThePawnThatGivesCheck)
{
    // The D5 pawn checks the E4 king. Taking it en passant ends the check, while E5E6 does not.
    ChessGame game = GameFrom("8/3p4/8/4P3/4K3/8/8/k7 b - -");
    Play(game, {"D7D5"});
    EXPECT_TRUE(game.KingInCheck(&game.GetBoard(), WHITE));
    EXPECT_TRUE(HasMove(game, "E5D6"));
    EXPECT_FALSE(HasMove(game, "E5E6"));
}

TEST(Promotion, OneMovePerTargetAndJudgedAsAQueen)
{
    // Promotion gives one move per target square, not one per piece type, and the capture on A8
    // follows the straight step.
    const ChessGame game = GameFrom("r3k3/1P6/8/8/8/8/8/4K3 w - -");
    EXPECT_THAT(MoveNamesFrom(game.GetLegalMoves(), "B7"), ElementsAre("B7B8", "B7A8"));
}

TEST(LegalMoves, PromotedPiecesFollowTheStandardOnesInPieceIndexOrder)
{
    // The three queens are placed with indices up to 33, and the legal list stays sorted by mover
    // index with 32 and 33 coming after the standard pieces.
    const ChessGame game = GameFrom("4k3/8/8/8/8/8/8/QQQ1K3 w - -");
    std::vector<int> movers;
    for (const ChessMove& move : game.GetLegalMoves()) {
        movers.push_back(move.PieceIndexMove());
    }
    EXPECT_TRUE(std::is_sorted(movers.begin(), movers.end()));
    EXPECT_EQ(movers.back(), 33);
    EXPECT_NE(std::find(movers.begin(), movers.end(), 32), movers.end());
}

} // namespace
