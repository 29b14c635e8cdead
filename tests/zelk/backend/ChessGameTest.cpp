// The game: playing moves, turns, the history and rewinding it.

#include "backend/ChessModel.hpp"
#include "backend/ChessPlayer.hpp"

#include "ChessTestSupport.hpp"
#include "VorpaTest.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using chesstest::GameFrom;
using chesstest::HasMove;
using chesstest::MoveNames;
using chesstest::Play;
using testing::ElementsAre;
using vorpatest::CoutCapture;

namespace {

// The text that Move is expected to print for E2E5 and E7E5. The refusal table expects no output
// for a bad square name, an empty origin square, lower-case names or an empty string. Captured
// output is compared against this exact string, so the wording must match exactly.
const char* const kMoveNotFound = "ChessGame::Move : move not found!\n";

// Reads the game's move counter through the test access helper. In these tests it is 0 for a new
// game and goes up by one per move played, with 0 and 2 being White's turn and 1 Black's.
int Turn(const ChessGame& game)
{
    return ChessGameTestAccess::Turn(game);
}

// The recorded moves. Rewinding does not shorten this list (after RewindHistory(1) two entries
// remain), so its size can exceed Turn.
const std::vector<ChessMove>& History(const ChessGame& game)
{
    return ChessGameTestAccess::History(game);
}

// Returns -1 for an empty square. In these tests black pieces carry plain offsets such as PAWND,
// white ones 16 plus the offset (the E2 pawn is 20), and promoted pieces 32 and up.
int IndexAt(const ChessGame& game, const char* square)
{
    return game.GetBoard().GetPieceIndexAt(square);
}

// Snapshots all 64 squares by piece index, so two games compare equal only if each individual
// piece sits on the same square, not merely pieces of the same type.
std::vector<int> Squares(const ChessGame& game)
{
    std::vector<int> squares;
    for (int index = 0; index < 64; ++index) {
        squares.push_back(game.GetBoard().GetPieceIndexAt(index));
    }
    return squares;
}

// The position, side to move and legal moves of a game played afresh.
void ExpectSamePosition(const ChessGame& game, const std::vector<std::string>& moves)
{
    // Replays the moves on a new game to get the reference. Comparing the legal-move lists as well
    // catches state such as castling flags or an en passant chance, which squares and turn alone
    // would not show.
    ChessGame fresh;
    Play(fresh, moves);
    EXPECT_EQ(Squares(game), Squares(fresh));
    EXPECT_EQ(Turn(game), Turn(fresh));
    EXPECT_EQ(MoveNames(game.GetLegalMoves()), MoveNames(fresh.GetLegalMoves()));
}

// Twenty moves means sixteen pawn moves plus four knight moves. An unset human-player square
// prints as "@0".
TEST(ChessGame, NewGameHasWhiteToMoveWithTwentyMoves)
{
    const ChessGame game;
    EXPECT_EQ(Turn(game), 0);
    EXPECT_TRUE(game.WhitesTurn());
    EXPECT_FALSE(game.BlacksTurn());
    EXPECT_EQ(game.GetLegalMoves().size(), 20u);
    EXPECT_TRUE(History(game).empty());
    ChessMove previous;
    EXPECT_FALSE(game.GetPreviousMove(&previous));
    EXPECT_EQ(game.GetHumanPlayerFromPos().ToString(), "@0");
}

// After E2E4 the entry names pawn 20 and a taken index of -1 for no capture. GetPreviousMove must
// return that same last entry.
TEST(ChessGame, LegalMoveIsPlayedAndRecorded)
{
    ChessGame game;
    EXPECT_TRUE(game.Move("E2", "E4"));
    EXPECT_EQ(Turn(game), 1);
    EXPECT_TRUE(game.BlacksTurn());
    ASSERT_EQ(History(game).size(), 1u);
    EXPECT_EQ(History(game)[0].PieceIndexMove(), 20);
    EXPECT_EQ(History(game)[0].PieceIndexTaken(), -1);
    EXPECT_EQ(game.GetLegalMoves().size(), 20u);
    EXPECT_EQ(IndexAt(game, "E4"), 20);

    ChessMove previous;
    ASSERT_TRUE(game.GetPreviousMove(&previous));
    EXPECT_EQ(previous, History(game)[0]);
}

// Each attempt gets its own CoutCapture, so the expected log belongs to that attempt alone. E7E5
// is refused because it is White's turn. After all six refusals, the board and turn must still
// match a new game.
TEST(ChessGame, RefusesMovesOutsideTheLegalListAndLogsOnlyWellFormedOnes)
{
    ChessGame game;
    struct Refusal {
        const char* from;
        const char* to;
        const char* log;
    };
    const Refusal refusals[] = {{"E2", "E5", kMoveNotFound}, {"E7", "E5", kMoveNotFound},
                                {"E2", "X9", ""},            {"E3", "E4", ""},
                                {"e2", "e4", ""},            {"", "E4", ""}};
    for (const Refusal& r : refusals) {
        CoutCapture out;
        EXPECT_FALSE(game.Move(r.from, r.to)) << r.from << r.to;
        EXPECT_EQ(out.Text(), r.log) << r.from << r.to;
    }
    EXPECT_EQ(Turn(game), 0);
    EXPECT_EQ(Squares(game), Squares(ChessGame()));
}

// After E4E5 and D7D5 the white pawn takes on D6, which is empty. The black D pawn (index 3) is
// removed from D5, marked taken and recorded as the captured piece.
TEST(ChessGame, EnPassantTakesThePawnBesideAndRecordsIt)
{
    ChessGame game;
    Play(game, {"E2E4", "A7A6", "E4E5", "D7D5"});
    EXPECT_TRUE(game.Move("E5", "D6"));
    EXPECT_EQ(IndexAt(game, "D5"), -1);
    EXPECT_EQ(IndexAt(game, "D6"), 20);
    EXPECT_TRUE(game.GetBoard().GetConstantPieceFromIndex(PAWND)->Taken());
    EXPECT_EQ(History(game).back().PieceIndexTaken(), 3);
}

// Mirrors the white case: the black pawn on D4 takes on E3 right after E2E4, so pawn 20 leaves E4
// and is recorded as taken.
TEST(ChessGame, BlackTakesEnPassantToo)
{
    ChessGame game;
    Play(game, {"A2A3", "D7D5", "A3A4", "D5D4", "E2E4"});
    EXPECT_TRUE(game.Move("D4", "E3"));
    EXPECT_EQ(IndexAt(game, "E4"), -1);
    EXPECT_EQ(History(game).back().PieceIndexTaken(), 20);
}

// The king's round trip still sets king_moved, so neither castling move is offered. Black's trip
// with the A8 rook sets only queen_rook_moved.
TEST(ChessGame, KingMovedThereAndBackMayNotCastle)
{
    ChessGame game = GameFrom("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    Play(game, {"E1F1", "A8B8", "F1E1", "B8A8"});
    EXPECT_TRUE(ChessGameTestAccess::Flags(game, WHITE).king_moved);
    EXPECT_FALSE(HasMove(game, "E1G1"));
    EXPECT_FALSE(HasMove(game, "E1C1"));
    EXPECT_TRUE(ChessGameTestAccess::Flags(game, BLACK).queen_rook_moved);
    EXPECT_FALSE(ChessGameTestAccess::Flags(game, BLACK).king_moved);
}

// E1G1 puts the king (31) on G1 and the H rook on F1. Black's H8 rook then moves down the open H
// file, which sets only its king_rook_moved flag.
TEST(ChessGame, CastlingMovesTheRookAndSetsTheKingsFlag)
{
    ChessGame game = GameFrom("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    Play(game, {"E1G1"});
    EXPECT_EQ(IndexAt(game, "G1"), 31);
    EXPECT_EQ(IndexAt(game, "F1"), 16 + ROOKH);
    EXPECT_TRUE(ChessGameTestAccess::Flags(game, WHITE).king_moved);
    Play(game, {"H8H1"});
    EXPECT_TRUE(ChessGameTestAccess::Flags(game, BLACK).king_rook_moved);
    EXPECT_FALSE(ChessGameTestAccess::Flags(game, BLACK).queen_rook_moved);
}

// The pawn reaching A8 becomes a queen with the new index 32, yet the history entry still names
// the pawn's old index. The queen on A8 checks the king on B8 straight away.
TEST(ChessGame, PawnOnTheLastRowBecomesQueenThirtyTwo)
{
    ChessGame game = GameFrom("1k6/P7/8/8/8/8/8/4K3 w - -");
    const int pawn = IndexAt(game, "A7");
    Play(game, {"A7A8"});
    EXPECT_EQ(IndexAt(game, "A8"), 32);
    EXPECT_EQ(game.GetConstantPieceAt(ChessPosT(std::string("A8")))->Type(), QUEEN);
    EXPECT_EQ(History(game).back().PieceIndexMove(), pawn);
    EXPECT_TRUE(game.KingInCheck(&game.GetBoard(), BLACK));
}

// PromotePawn changes only a pawn standing on its own far row. The start-position E2 pawn and the
// white pawn on H1 stay pawns, while the black pawn on B1 becomes a knight. The legal list is then
// rebuilt, so D2, now covered by the B1 knight, is no longer offered to the king.
TEST(ChessGame, PromotePawnOnlyOnTheLastRow)
{
    ChessGame game;
    game.PromotePawn('E', '2', ROOK);
    EXPECT_EQ(game.GetConstantPieceAt(ChessPosT(std::string("E2")))->Type(), PAWN);

    ChessGame placed = GameFrom("4k3/8/8/8/8/8/8/1p2K2P w - -");
    EXPECT_TRUE(HasMove(placed, "E1D2"));
    placed.PromotePawn('H', '1', ROOK); // a white pawn on row 1
    placed.PromotePawn('B', '1', KNIGHT);
    EXPECT_EQ(placed.GetConstantPieceAt(ChessPosT(std::string("H1")))->Type(), PAWN);
    EXPECT_EQ(placed.GetConstantPieceAt(ChessPosT(std::string("B1")))->Type(), KNIGHT);
    EXPECT_TRUE(HasMove(placed, "E1D1"));
    EXPECT_FALSE(HasMove(placed, "E1D2")); // the new knight guards D2
}

// Keys come in square-index order (B1, G1, then row 2), and only squares that have moves appear.
// Each list keeps generator order, so the B1 knight gives C3 before A3.
TEST(ChessGame, MoveMapGroupsTheMovesBySquareInBoardOrder)
{
    const ChessGame game;
    const auto map = game.GetMoveMap();
    std::vector<std::string> squares;
    for (const auto& entry : map) {
        squares.push_back(entry.first.ToString());
    }
    EXPECT_THAT(squares, ElementsAre("B1", "G1", "A2", "B2", "C2", "D2", "E2", "F2", "G2", "H2"));
    EXPECT_THAT(MoveNames(map.at(ChessPosT(std::string("B1")))), ElementsAre("B1C3", "B1A3"));
    EXPECT_EQ(map.count(ChessPosT(std::string("E1"))), 0u);
}

// D8 by name and index 59 give the same piece, matching index = row * 8 + column (7 * 8 + 3 = 59).
// A default ChessPosT yields nullptr.
TEST(ChessGame, LooksUpPiecesAndTheBoard)
{
    ChessGame game;
    EXPECT_EQ(game.GetPieceAt(ChessPosT(std::string("D8"))), game.GetConstantPieceAt(ChessPosT(59)));
    EXPECT_EQ(game.GetPieceAt(ChessPosT()), nullptr);
    EXPECT_EQ(game.GetPieceList(), game.GetBoard().GetPieceList());
    EXPECT_EQ(game.GetPieceList().size(), 32u);
}

// With both human squares unset, the attempt fails and only the "Attempting" line is printed. G1F3
// succeeds. F3G1 then fails because Black is to move, and the "move not found" line comes before
// the "Attempting" line.
TEST(ChessGame, AdvanceHumanPlayerPlaysTheChosenSquaresAndLogsThem)
{
    ChessGame game;
    {
        CoutCapture out;
        EXPECT_FALSE(game.AdvanceHumanPlayer());
        EXPECT_EQ(out.Text(), "Attempting to advance human player from @0 to @0\n");
    }
    game.SetHumanPlayerFromPos(ChessPosT(std::string("G1")));
    game.SetHumanPlayerToPos(ChessPosT(std::string("F3")));
    {
        CoutCapture out;
        EXPECT_TRUE(game.AdvanceHumanPlayer());
        EXPECT_EQ(out.Text(), "Attempting to advance human player from G1 to F3\n");
    }
    EXPECT_EQ(IndexAt(game, "F3"), 16 + KNIGHTG);
    game.SetHumanPlayerFromPos(ChessPosT(std::string("F3")));
    game.SetHumanPlayerToPos(ChessPosT(std::string("G1")));
    {
        CoutCapture out;
        EXPECT_FALSE(game.AdvanceHumanPlayer()); // Black is to move
        EXPECT_EQ(out.Text(), std::string(kMoveNotFound) + "Attempting to advance human player from F3 to G1\n");
    }
    // After this assignment the unset squares print as "@1", unlike the "@0" of a game constructed
    // directly.
    game = ChessGame();
    {
        CoutCapture out;
        EXPECT_FALSE(game.AdvanceHumanPlayer());
        EXPECT_EQ(out.Text(), "Attempting to advance human player from @1 to @1\n");
    }
}

// Assignment must reset the board, history, turn and every castling flag for both colours, and
// must give each colour a LocalHumanPlayer.
TEST(ChessGame, AssigningAFreshGameStartsOver)
{
    ChessGame game = GameFrom("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    Play(game, {"E1G1", "E8C8"});
    game = ChessGame();
    EXPECT_EQ(Squares(game), Squares(ChessGame()));
    EXPECT_TRUE(History(game).empty());
    EXPECT_EQ(Turn(game), 0);
    for (int color : {BLACK, WHITE}) {
        const CHESS_PLAYER_INFO flags = ChessGameTestAccess::Flags(game, color);
        EXPECT_FALSE(flags.king_moved || flags.king_rook_moved || flags.queen_rook_moved);
        EXPECT_NE(dynamic_cast<const LocalHumanPlayer*>(ChessGameTestAccess::Player(game, color)), nullptr);
    }
    EXPECT_EQ(game.GetLegalMoves().size(), 20u);
}

// The copy has its own player objects, so playing E7E5 on it leaves the original at turn 1 with
// its E7 pawn (index 4) in place. The copied from-square prints as "@1".
TEST(ChessGame, CopyHasItsOwnBoardAndPlayers)
{
    ChessGame game;
    Play(game, {"E2E4"});
    game.SetHumanPlayerFromPos(ChessPosT(std::string("E7")));
    ChessGame copy(game);
    EXPECT_EQ(copy.GetHumanPlayerFromPos().ToString(), "@1");
    EXPECT_NE(ChessGameTestAccess::Player(copy, WHITE), ChessGameTestAccess::Player(game, WHITE));
    Play(copy, {"E7E5"});
    EXPECT_EQ(Turn(game), 1);
    EXPECT_EQ(IndexAt(game, "E7"), 4);
    EXPECT_EQ(Turn(copy), 2);
}

// FastForwardHistory(5) stops at the two recorded moves. TraverseHistory with true rewinds and
// with false fast-forwards, by the given count.
TEST(History, RewindThenFastForwardReplays)
{
    ChessGame game;
    Play(game, {"E2E4", "E7E5"});
    EXPECT_TRUE(game.RewindHistory(1));
    EXPECT_EQ(History(game).size(), 2u);
    ExpectSamePosition(game, {"E2E4"});

    EXPECT_TRUE(game.FastForwardHistory(5));
    ExpectSamePosition(game, {"E2E4", "E7E5"});
    EXPECT_EQ(Turn(game), 2);

    EXPECT_TRUE(game.TraverseHistory(2, true));
    ExpectSamePosition(game, {});
    EXPECT_TRUE(game.TraverseHistory(1, false));
    ExpectSamePosition(game, {"E2E4"});
}

// Rewinding rebuilds the castling flags from the moves still played, so the undone E1E2 no longer
// marks the white king as moved.
TEST(History, RewindKeepsTheCastlingFlagsOfTheReplayedMovesOnly)
{
    ChessGame game;
    Play(game, {"E2E4", "E7E5", "E1E2"});
    EXPECT_TRUE(ChessGameTestAccess::Flags(game, WHITE).king_moved);
    game.RewindHistory(1);
    EXPECT_FALSE(ChessGameTestAccess::Flags(game, WHITE).king_moved);
}

// Rewinding 2 from turn 3 leaves one move played. D7D5 overwrites only entry 1, and the later G1F3
// stays and still replays after it.
TEST(History, MoveAfterRewindReplacesTheUndoneEntryAndKeepsTheRest)
{
    ChessGame game;
    Play(game, {"E2E4", "E7E5", "G1F3"});
    game.RewindHistory(2);
    Play(game, {"D7D5"});
    EXPECT_THAT(MoveNames(History(game)), ElementsAre("E2E4", "D7D5", "G1F3"));
    EXPECT_TRUE(game.FastForwardHistory(5));
    ExpectSamePosition(game, {"E2E4", "D7D5", "G1F3"});
}

// The undone future must not decide en passant: not for the capture itself
// (the wrong pawn would be moved onto the target square)...
TEST(History, EnPassantAfterRewindTakesThePawnThatJustMoved)
{
    // Rewinding 2 from turn 6 makes D7D5 the last move played. E5D6 must remove the D pawn and
    // leave the F pawn on F7, even though F7F5 is still in the history, and entry 4 must record
    // PAWND.
    ChessGame game;
    Play(game, {"E2E4", "A7A6", "E4E5", "D7D5", "H2H3", "F7F5"});
    game.RewindHistory(2);
    ASSERT_TRUE(game.Move("E5", "D6"));
    EXPECT_EQ(IndexAt(game, "D5"), -1);
    EXPECT_EQ(IndexAt(game, "F7"), PAWNF);
    EXPECT_EQ(History(game)[4].PieceIndexTaken(), PAWND);
    ExpectSamePosition(game, {"E2E4", "A7A6", "E4E5", "D7D5", "E5D6"});
}

// ...nor for the list of moves.
TEST(History, UndoneDoubleStepOffersNoEnPassant)
{
    // C2C4 at turn 7 allows D4C3. After rewinding 3 and playing G2G3 into entry 4, the undone C2C4
    // is still stored at entry 6 but must not allow D4C3.
    ChessGame game;
    Play(game, {"E2E4", "D7D5", "E4E5", "D5D4", "H2H3", "A7A6", "C2C4"});
    EXPECT_TRUE(HasMove(game, "D4C3"));
    game.RewindHistory(3);
    Play(game, {"G2G3"});
    EXPECT_FALSE(HasMove(game, "D4C3"));
    ExpectSamePosition(game, {"E2E4", "D7D5", "E4E5", "D5D4", "G2G3"});
}

// E7E5 replaces D7D5, so the stored E4D5 is a pawn capture onto an empty square. Fast-forward
// prints the refusal, returns false and stops at turn 2 with White to move, keeping all four
// entries.
TEST(History, FastForwardStopsAtAMoveNoLongerLegal)
{
    ChessGame game;
    Play(game, {"E2E4", "D7D5", "E4D5", "G8F6"});
    game.RewindHistory(3);
    Play(game, {"E7E5"});
    CoutCapture out;
    EXPECT_FALSE(game.FastForwardHistory(5));
    EXPECT_EQ(out.Text(), kMoveNotFound);
    EXPECT_TRUE(game.WhitesTurn());
    ExpectSamePosition(game, {"E2E4", "E7E5"});
    EXPECT_EQ(History(game).size(), 4u);
}

// Rewinding all 8 moves and playing 7 new ones leaves Black's queen on D7. The stored entry 7
// (D7D5) then replays as a queen move, and the entry is rewritten with the queen's index.
TEST(History, AReplayedMoveNamesThePieceThatMovedThisTime)
{
    ChessGame game;
    Play(game, {"A2A3", "A7A6", "A3A4", "A6A5", "B2B3", "B7B6", "B3B4", "D7D5"});
    game.RewindHistory(8);
    // The same squares D7-D5 are now a move of Black's queen.
    Play(game, {"E2E4", "D7D6", "E4E5", "D6E5", "C2C4", "D8D7", "C4C5"});
    const int queen = game.GetBoard().GetPieceIndexAt("D7");
    ASSERT_TRUE(game.FastForwardHistory(1));
    EXPECT_EQ(game.GetBoard().GetPieceIndexAt("D5"), queen);
    EXPECT_EQ(History(game)[7].PieceIndexMove(), queen);
}

// UINT_MAX is lowered to the history length. FastForwardHistory(0) returns true and leaves the
// turn at 3.
TEST(History, CountsBeyondAnyLengthAreLoweredToTheHistory)
{
    ChessGame game;
    Play(game, {"E2E4", "E7E5", "G1F3"});
    EXPECT_TRUE(game.RewindHistory(UINT_MAX));
    ExpectSamePosition(game, {});
    EXPECT_TRUE(game.FastForwardHistory(1));
    EXPECT_TRUE(game.FastForwardHistory(UINT_MAX));
    ExpectSamePosition(game, {"E2E4", "E7E5", "G1F3"});
    EXPECT_TRUE(game.FastForwardHistory(0));
    EXPECT_EQ(Turn(game), 3);
}

// SetTurn puts the counter past the single recorded move. Fast-forward then returns false by any
// count and changes neither turn nor board.
TEST(History, FastForwardFromBeyondTheHistoryChangesNothing)
{
    ChessGame game;
    Play(game, {"E2E4"});
    ChessGameTestAccess::SetTurn(game, 3);
    EXPECT_FALSE(game.FastForwardHistory(1));
    EXPECT_FALSE(game.FastForwardHistory(UINT_MAX));
    EXPECT_EQ(Turn(game), 3);
    EXPECT_EQ(IndexAt(game, "E4"), 20);
}

// From turn 3 with one entry, rewinding by 1 gives turn 2, and the single recorded E2E4 is still
// on the board.
TEST(History, RewindFromBeyondTheHistoryReplaysWhatThereIs)
{
    ChessGame game;
    Play(game, {"E2E4"});
    ChessGameTestAccess::SetTurn(game, 3);
    EXPECT_TRUE(game.RewindHistory(1));
    EXPECT_EQ(Turn(game), 2);
    EXPECT_EQ(IndexAt(game, "E4"), 20);
}

} // namespace
