// Squares, moves, pieces and the name conversions.

#include "backend/ChessModel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Returns the packed square byte: the high four bits are the column and the low four the row, so
// 0x34 is column 3, row 4.
std::uint8_t Byte(ChessPosT pos)
{
    return static_cast<std::uint8_t>(pos.rc);
}

// The expected Col, Row, Index and ToString of one square; what labels any failure.
struct SquareCase {
    const char* what;
    ChessPosT pos;
    int col;
    int row;
    int index;
    const char* text;
};

class ChessPosTCases : public testing::TestWithParam<SquareCase> {};

TEST_P(ChessPosTCases, ColumnRowIndexAndText)
{
    const SquareCase& c = GetParam();
    EXPECT_EQ(c.pos.Col(), c.col) << c.what;
    EXPECT_EQ(c.pos.Row(), c.row) << c.what;
    EXPECT_EQ(c.pos.Index(), c.index) << c.what;
    EXPECT_EQ(c.pos.ToString(), c.text) << c.what;
}

// Each half of a square is judged on its own. A bad column gives Col -1 and '@' in the text, and a
// bad row gives Row -1 and '0'. Index is -1 when either half is bad. "index 64" splits into column
// 0, row 8, and prints "A0". "E2 moved by (2, 5)" gives column 4 + 2 = 6 and row 1 + 5 = 6, so the
// index is 6 * 8 + 6 = 54 ("G7").
INSTANTIATE_TEST_SUITE_P(
    Squares, ChessPosTCases,
    testing::Values(SquareCase{"default", ChessPosT(), -1, -1, -1, "@0"},
                    SquareCase{"index -1", ChessPosT(-1), -1, 0, -1, "@1"},
                    SquareCase{"index 64", ChessPosT(64), 0, -1, -1, "A0"},
                    SquareCase{"index 0", ChessPosT(0), 0, 0, 0, "A1"},
                    SquareCase{"index 63", ChessPosT(63), 7, 7, 63, "H8"},
                    SquareCase{"name E2", ChessPosT(std::string("E2")), 4, 1, 12, "E2"},
                    SquareCase{"name e2", ChessPosT(std::string("e2")), -1, 1, -1, "@2"},
                    SquareCase{"name I2", ChessPosT(std::string("I2")), -1, 1, -1, "@2"},
                    SquareCase{"name E9", ChessPosT(std::string("E9")), 4, -1, -1, "E0"},
                    SquareCase{"chars", ChessPosT('C', '7'), 2, 6, 50, "C7"},
                    SquareCase{"numbers", ChessPosT(7, 0), 7, 0, 7, "H1"},
                    SquareCase{"numbers off the board", ChessPosT(8, -2), -1, -1, -1, "@0"},
                    SquareCase{"A1 moved left", ChessPosT(0).MovedBy(-1, 0), -1, 0, -1, "@1"},
                    SquareCase{"invalid moved by (1, 1)", ChessPosT().MovedBy(1, 1), 0, 0, 0, "A1"},
                    SquareCase{"H8 moved right", ChessPosT(63).MovedBy(1, 0), -1, 7, -1, "@8"},
                    SquareCase{"E2 moved by (2, 5)", ChessPosT(12).MovedBy(2, 5), 6, 6, 54, "G7"}));

// The default square, a one-letter name and an empty name all give the all-ones byte.
TEST(ChessPosT, InvalidSquareIsAllBitsSet)
{
    EXPECT_EQ(Byte(ChessPosT()), 0xFF);
    EXPECT_EQ(Byte(ChessPosT(std::string("E"))), 0xFF);
    EXPECT_EQ(Byte(ChessPosT(std::string(""))), 0xFF);
}

// Tracing from E2 (0x41): SetCol(9) is out of range, so the column becomes 15 and the byte is
// 0xF1. SetRow(-7) gives 0xFF. SetCol(3) gives 0x3F. SetRow('5') stores row 4, giving 0x34.
// SetCol('h') is not accepted in lowercase, giving 0xF4.
TEST(ChessPosT, SettersStoreFifteenForAMissingHalfAndKeepTheOther)
{
    ChessPosT pos(std::string("E2"));
    pos.SetCol(9);
    EXPECT_EQ(Byte(pos), 0xF1);
    pos.SetRow(-7);
    EXPECT_EQ(Byte(pos), 0xFF);
    pos.SetCol(3);
    EXPECT_EQ(Byte(pos), 0x3F);
    pos.SetRow('5');
    EXPECT_EQ(Byte(pos), 0x34);
    pos.SetCol('h');
    EXPECT_EQ(Byte(pos), 0xF4);
}

TEST(ChessPosT, AHalfOfEightOrMoreMeansNone)
{
    ChessPosT pos;
    pos.rc = 0x48; // column 4, row half 8
    EXPECT_EQ(pos.Col(), 4);
    EXPECT_EQ(pos.Row(), -1);
    // 0x73 is column 7, row 3, so the index is 31.
    pos.rc = 0x73;
    EXPECT_EQ(pos.Index(), 3 * 8 + 7);
}

TEST(ChessPosT, SetPosNeedsTwoCharacters)
{
    ChessPosT pos(std::string("B3"));
    // Fewer than two characters leave the square as it was; characters after the second are
    // ignored.
    pos.SetPos("C");
    EXPECT_EQ(pos.ToString(), "B3");
    pos.SetPos("D4xx");
    EXPECT_EQ(pos.ToString(), "D4");
}

TEST(ChessPosT, OrdersByBoardIndexWithInvalidFirst)
{
    std::vector<ChessPosT> squares{ChessPosT(std::string("A2")), ChessPosT(std::string("H1")), ChessPosT(),
                                   ChessPosT(std::string("A1"))};
    // Sorting follows operator<: the invalid square comes first, then board index A1 (0), H1 (7),
    // A2 (8).
    std::sort(squares.begin(), squares.end());
    std::vector<std::string> names;
    for (const ChessPosT& s : squares) {
        names.push_back(s.ToString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"@0", "A1", "H1", "A2"}));
}

struct IndexCase {
    const char* name;
    int index;
};

TEST(BoardIndexFromString, TestsOnlyTheCombinedIndex)
{
    // The column and row are added as row * 8 + col without checking the column: "I1" is column 8,
    // giving 8, and "@2" is column -1 plus 8, giving 7. Rows outside 1..8 give -1.
    const IndexCase cases[] = {{"A1", 0}, {"H8", 63}, {"E2", 12}, {"A9", -1}, {"A0", -1},
                               {"I1", 8}, {"@2", 7},  {"E", -1},  {"", -1},   {"H9", -1}};
    for (const IndexCase& c : cases) {
        EXPECT_EQ(BoardIndexFromString(c.name), c.index) << c.name;
    }
}

TEST(BoardPositionFromIndex, NamesBoardSquaresAndXXOtherwise)
{
    // Any index outside 0..63, including INT_MIN, is named "XX".
    const IndexCase cases[] = {{"A1", 0}, {"H1", 7}, {"A2", 8}, {"H8", 63}, {"XX", 64}, {"XX", -1}, {"XX", INT_MIN}};
    for (const IndexCase& c : cases) {
        EXPECT_EQ(BoardPositionFromIndex(c.index), c.name) << c.index;
    }
}

TEST(BoardPositionFromIndex, RoundTripsWithBoardIndexFromString)
{
    for (int index = 0; index < 64; ++index) {
        EXPECT_EQ(BoardIndexFromString(BoardPositionFromIndex(index)), index);
        EXPECT_EQ(ChessPosT(BoardPositionFromIndex(index)).Index(), index);
    }
}

TEST(ChessPieceNames, NameEveryValue)
{
    const std::vector<std::string> types{"PAWN", "KNIGHT", "BISHOP", "ROOK", "QUEEN", "KING", "NUM_PIECE_TYPES"};
    // The names follow enum order and include the sentinel; PAWNA to KINGE run 0 to 15 and
    // NUM_CHESS_PIECES is 16.
    for (int t = 0; t <= NUM_PIECE_TYPES; ++t) {
        EXPECT_EQ(ChessPieceTypeString(static_cast<CHESS_PIECE_TYPE>(t)), types[static_cast<std::size_t>(t)]);
    }
    const std::vector<std::string> nums{"PAWNA", "PAWNB",   "PAWNC",   "PAWND",   "PAWNE", "PAWNF",
                                        "PAWNG", "PAWNH",   "KNIGHTB", "KNIGHTG", "BISHOPC", "BISHOPF",
                                        "ROOKA", "ROOKH",   "QUEEND",  "KINGE",   "NUM_CHESS_PIECES"};
    for (int n = 0; n <= NUM_CHESS_PIECES; ++n) {
        EXPECT_EQ(ChessPieceNumString(static_cast<CHESS_PIECE_NUM>(n)), nums[static_cast<std::size_t>(n)]);
    }
}

TEST(ChessPiece, DefaultIsNoPieceOffTheBoard)
{
    const ChessPiece piece;
    EXPECT_EQ(piece.Type(), NUM_PIECE_TYPES);
    EXPECT_EQ(piece.Num(), NUM_CHESS_PIECES);
    EXPECT_EQ(piece.Color(), BLACK);
    EXPECT_EQ(piece.PosIndex(), -1);
    EXPECT_TRUE(piece.Taken());
}

TEST(ChessPiece, PositionOutsideTheBoardMeansTaken)
{
    // The third constructor argument true makes the piece White.
    ChessPiece piece(ROOK, ROOKH, true);
    EXPECT_EQ(piece.Color(), WHITE);
    piece.SetPositionIndex(63);
    EXPECT_FALSE(piece.Taken());
    // An index off the board is stored as -1, which reads as taken.
    piece.SetPositionIndex(64);
    EXPECT_EQ(piece.PosIndex(), -1);
    EXPECT_TRUE(piece.Taken());
}

TEST(ChessPiece, EqualityComparesAllFourFields)
{
    ChessPiece a(PAWN, PAWNC, false);
    ChessPiece b = a;
    EXPECT_EQ(a, b);
    b.SetPositionIndex(10);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(ChessPiece(PAWN, PAWNC, false) == ChessPiece(PAWN, PAWNC, true));
}

TEST(SortPiecesByNum, BlackFirstInNumberOrderThenWhite)
{
    const ChessPiece black_king(KING, KINGE, false);
    const ChessPiece white_pawn(PAWN, PAWNA, true);
    // Black sorts before White whatever the numbers, and a piece with the same colour and number
    // is neither less nor greater.
    EXPECT_TRUE(SortPiecesByNum(&black_king, &white_pawn));
    EXPECT_FALSE(SortPiecesByNum(&white_pawn, &black_king));
    EXPECT_TRUE(black_king < white_pawn);

    // Same key: a promoted queen shares the number of the standard queen.
    const ChessPiece queen(QUEEN, QUEEND, true);
    const ChessPiece promoted(QUEEN, QUEEND, true);
    EXPECT_FALSE(SortPiecesByNum(&queen, &promoted));
    EXPECT_FALSE(SortPiecesByNum(&promoted, &queen));
    EXPECT_FALSE(queen < promoted);
    EXPECT_FALSE(promoted < queen);
}

TEST(SortPiecesByNum, SortsTheStandardSetIntoItsSideListOrder)
{
    const ChessSet set;
    // The set's list is reversed and then re-sorted by colour and number; the result must match
    // the set's own index order, Black 0..15 then White 16..31.
    std::vector<const ChessPiece*> list = set.GetPieceList();
    std::reverse(list.begin(), list.end());
    std::sort(list.begin(), list.end(), SortPiecesByNum<const ChessPiece*>);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i], set.GetConstantPieceFromIndex(static_cast<int>(i)));
    }
}

TEST(CHESS_MOVE, DefaultIsTwoInvalidSquares)
{
    const CHESS_MOVE move;
    // Both invalid squares are all ones, so the packed move is 0xFFFF; "Z9" and "" also parse to
    // invalid squares. E4 is 3 * 8 + 4 = 28.
    EXPECT_EQ(move.m(), 0xFFFF);
    EXPECT_EQ(move, CHESS_MOVE(std::string("Z9"), std::string("")));
    EXPECT_FALSE(move == CHESS_MOVE(std::string("E2"), std::string("")));
    EXPECT_EQ(CHESS_MOVE(std::string("E2"), std::string("E4")).pos[1].Index(), 28);
}

TEST(ChessMove, EqualityIncludesThePieceIndices)
{
    EXPECT_EQ(ChessMove(), ChessMove());
    const ChessSet set;
    const ChessMove with_board(CHESS_MOVE(std::string("E2"), std::string("E4")), &set);
    const ChessMove without_board(CHESS_MOVE(std::string("E2"), std::string("E4")), nullptr);
    // With a set, the move records the piece on the from square: the White E-pawn is 16 + 4 = 20.
    // There is no piece on E4, so the taken index is -1. Without a set, both indices are -1.
    EXPECT_EQ(with_board.PieceIndexMove(), 20);
    EXPECT_EQ(with_board.PieceIndexTaken(), -1);
    EXPECT_EQ(without_board.PieceIndexMove(), -1);
    EXPECT_FALSE(with_board == without_board);
    EXPECT_EQ(with_board.Move(), without_board.Move());
}

TEST(ChessMove, RecordsTheTakenPieceAndItsSquares)
{
    const ChessSet set;
    const ChessMove move(CHESS_MOVE(std::string("D1"), std::string("D8")), &set);
    // On the starting set, the White queen is 16 + 14 = 30 and the Black queen on D8 is 14; D8 is
    // board index 7 * 8 + 3 = 59.
    EXPECT_EQ(move.PieceIndexMove(), 30);
    EXPECT_EQ(move.PieceIndexTaken(), 14);
    EXPECT_EQ(move.FromPosition(), "D1");
    EXPECT_EQ(move.ToPosition(), "D8");
    EXPECT_EQ(move.BoardIndexFrom(), 3);
    EXPECT_EQ(move.BoardIndexTo(), 59);
    EXPECT_EQ(move.FromPos().Index(), 3);
    EXPECT_EQ(move.ToPos().Index(), 59);
}

TEST(ChessMove, SettersChangeOneHalfAndLeaveThePieceIndices)
{
    const ChessSet set;
    ChessMove move(CHESS_MOVE(std::string("E2"), std::string("E4")), &set);
    move.SetFromColumn('D');
    move.SetFromRow('7');
    // 'x' is not a column, so the destination prints "@5" and has index -1, while the piece index
    // stays 20.
    move.SetDestColumn('x');
    move.SetDestRow('5');
    EXPECT_EQ(move.FromPosition(), "D7");
    EXPECT_EQ(move.ToPosition(), "@5");
    EXPECT_EQ(move.BoardIndexTo(), -1);
    EXPECT_EQ(move.PieceIndexMove(), 20);
}

} // namespace
