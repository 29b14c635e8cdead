// The board: set-up, lookups and the mechanical moves.

#include "backend/ChessModel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The standard position as piece indices, row 8 first, -1 for empty.
const int kStandardPosition[8][8] = {
    {12, 8, 10, 14, 15, 11, 9, 13},
    {0, 1, 2, 3, 4, 5, 6, 7},
    {-1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1, -1, -1, -1},
    {16, 17, 18, 19, 20, 21, 22, 23},
    {28, 24, 26, 30, 31, 27, 25, 29},
};

std::vector<int> Squares(const ChessSet& set)
{
    std::vector<int> squares;
    // Square index is row * 8 + column with row 0 first, so E4 is 3 * 8 + 4 = 28.
    for (int index = 0; index < 64; ++index) {
        squares.push_back(set.GetPieceIndexAt(index));
    }
    return squares;
}

// Empties the squares between the kings and rooks of both sides.
ChessSet CastlingBoard()
{
    ChessSet set;
    for (const char* square : {"B1", "C1", "D1", "F1", "G1", "B8", "C8", "D8", "F8", "G8"}) {
        // Placing -1 on a square empties it by taking the piece standing there.
        set.PlacePiece(-1, square);
    }
    return set;
}

TEST(ChessSet, StandardPosition)
{
    const ChessSet set;
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            // Index row 0 is row 1 of the board, while the table starts at row 8, hence 7 - row.
            // Index 4 (E1) reads kStandardPosition[7][4], which is 31.
            EXPECT_EQ(set.GetPieceIndexAt(row * 8 + col), kStandardPosition[7 - row][col])
                << BoardPositionFromIndex(row * 8 + col);
        }
    }
    // There are exactly 32 pieces, so index 32 is no piece until a pawn is promoted.
    EXPECT_EQ(set.GetConstantPieceFromIndex(32), nullptr);
    EXPECT_EQ(set.GetPieceIndices().size(), 32u);
}

TEST(ChessSet, StandardPiecesHaveTheirTypesNumbersColoursAndSquares)
{
    const ChessSet set;
    // Both sides share one order of sixteen: eight pawns, then knights, bishops, rooks, queen and
    // king. So index % 16 gives the number and type and index / 16 the colour; 31 is the king of
    // colour 1 on E1.
    const CHESS_PIECE_TYPE types[16] = {PAWN,   PAWN,   PAWN,   PAWN,   PAWN, PAWN, PAWN,  PAWN,
                                        KNIGHT, KNIGHT, BISHOP, BISHOP, ROOK, ROOK, QUEEN, KING};
    for (int index = 0; index < 32; ++index) {
        const ChessPiece* piece = set.GetConstantPieceFromIndex(index);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->Type(), types[index % 16]);
        EXPECT_EQ(piece->Num(), index % 16);
        EXPECT_EQ(piece->Color(), index / 16);
        EXPECT_EQ(set.GetPieceIndexAt(piece->PosIndex()), index);
    }
}

TEST(ChessSet, PieceIndicesInterleaveTheSidesByNumber)
{
    const std::vector<int> indices = ChessSet().GetPieceIndices();
    ASSERT_EQ(indices.size(), 32u);
    // The list alternates between the sides by number: 0, 16, 1, 17, and so on up to 15, 31.
    EXPECT_EQ(std::vector<int>(indices.begin(), indices.begin() + 4), (std::vector<int>{0, 16, 1, 17}));
    EXPECT_EQ(std::vector<int>(indices.end() - 2, indices.end()), (std::vector<int>{15, 31}));
}

TEST(ChessSet, Lookups)
{
    ChessSet set;
    EXPECT_EQ(set.GetPieceIndexAt("E1"), 31);
    EXPECT_EQ(set.GetPieceIndexAt('E', '8'), 15);
    EXPECT_EQ(set.GetPieceIndexAt(64), -1);
    EXPECT_EQ(set.GetPieceIndexAt("E4"), -1);
    EXPECT_EQ(set.GetPieceAt("D8"), set.GetPieceFromIndex(14));
    EXPECT_EQ(set.GetConstantPieceAt('D', '1'), set.GetConstantPieceFromIndex(30));
    EXPECT_EQ(set.GetPieceAt(-1), nullptr);
    EXPECT_EQ(set.GetConstantPieceAt("E5"), nullptr);
    EXPECT_EQ(set.GetConstantPieceFromIndex(-1), nullptr);
    // The character form adds column and row as the name lookup does.
    EXPECT_EQ(set.GetConstantPieceAt('I', '1'), set.GetConstantPieceAt("A2"));
    EXPECT_EQ(set.GetKingPos(true).ToString(), "E1");
    EXPECT_EQ(set.GetKingPos(false).ToString(), "E8");
}

TEST(ChessSet, DirectMoveMovesOrTakesButNeverOntoItsOwnSide)
{
    ChessSet set;
    set.DirectMove("E2", "E4");
    EXPECT_EQ(set.GetPieceIndexAt("E4"), 20);
    EXPECT_EQ(set.GetPieceIndexAt("E2"), -1);
    // The piece records its new square too: E4 is 28.
    EXPECT_EQ(set.GetConstantPieceFromIndex(20)->PosIndex(), 28);

    const std::vector<int> before = Squares(set);
    // Each of these is refused: onto a piece of the same side, from an empty square, or to a name
    // off the board. The board therefore stays as before.
    set.DirectMove("E1", "F1");
    set.DirectMove("D1", "E1");
    set.DirectMove("E3", "E4");
    set.DirectMove("E4", "E9");
    EXPECT_EQ(Squares(set), before);

    // DirectMove follows no piece rules: the pawn jumps to E7 and takes black pawn 4.
    set.DirectMove("E4", "E7");
    EXPECT_EQ(set.GetPieceIndexAt("E7"), 20);
    EXPECT_TRUE(set.GetConstantPieceFromIndex(4)->Taken());
}

TEST(ChessSet, PlacingNoPieceTakesThePieceThere)
{
    ChessSet set;
    set.PlacePiece(-1, "E2");
    EXPECT_EQ(set.GetPieceIndexAt("E2"), -1);
    EXPECT_TRUE(set.GetConstantPieceFromIndex(20)->Taken());

    // An index past the last piece is no piece.
    set.PlacePiece(32, "D2");
    EXPECT_EQ(set.GetPieceIndexAt("D2"), -1);
    EXPECT_TRUE(set.GetConstantPieceFromIndex(19)->Taken());

    set.PlacePiece(20, "E5");
    EXPECT_EQ(set.GetConstantPieceFromIndex(20)->PosIndex(), 36);
    // An off-board name is ignored, and the piece stays on E5, which is 4 * 8 + 4 = 36.
    set.PlacePiece(20, "E9");
    EXPECT_EQ(set.GetConstantPieceFromIndex(20)->PosIndex(), 36);
}

struct CastleCase {
    int color;
    bool kingside;
    const char* king_to;
    const char* rook_from;
    const char* rook_to;
};

TEST(ChessSet, CastleMovesKingThenRook)
{
    const CastleCase cases[] = {{WHITE, true, "G1", "H1", "F1"},
                                {WHITE, false, "C1", "A1", "D1"},
                                {BLACK, true, "G8", "H8", "F8"},
                                {BLACK, false, "C8", "A8", "D8"}};
    for (const CastleCase& c : cases) {
        ChessSet set = CastlingBoard();
        // The king indices come from the standard layout. The rook's index is read before castling
        // so it can be found on its new square.
        const int king = c.color == WHITE ? 31 : 15;
        const int rook = set.GetPieceIndexAt(c.rook_from);
        set.Castle(c.color, c.kingside);
        EXPECT_EQ(set.GetPieceIndexAt(c.king_to), king) << c.king_to;
        EXPECT_EQ(set.GetPieceIndexAt(c.rook_to), rook) << c.rook_to;
        EXPECT_EQ(set.GetPieceIndexAt(c.rook_from), -1) << c.rook_from;
    }
}

TEST(ChessSet, KingMoveByTwoFromItsHomeSquareCastlesWithoutAnyTest)
{
    ChessSet set = CastlingBoard();
    // Moving the king from E1 to G1 also carries the rook 29 from H1 to F1.
    set.Move("E1", "G1");
    EXPECT_EQ(set.GetPieceIndexAt("G1"), 31);
    EXPECT_EQ(set.GetPieceIndexAt("F1"), 29);

    // Whatever stands on the corner goes along, even an enemy piece.
    ChessSet odd = CastlingBoard();
    odd.PlacePiece(-1, "A1");
    odd.PlacePiece(-1, "A8");
    // Black rook 12 on A1 is carried to D1 by the queenside king move just like a white rook.
    odd.PlacePiece(12, "A1");
    odd.Move("E1", "C1");
    EXPECT_EQ(odd.GetPieceIndexAt("C1"), 31);
    EXPECT_EQ(odd.GetPieceIndexAt("D1"), 12);

    // Castling is recognised by the exact names only.
    ChessSet named = CastlingBoard();
    // With "E1+" the king still reaches G1, but the rook stays on H1.
    named.Move("E1+", "G1");
    EXPECT_EQ(named.GetPieceIndexAt("G1"), 31);
    EXPECT_EQ(named.GetPieceIndexAt("H1"), 29);
}

TEST(ChessSet, MoveRefusesInvalidSquaresAndEmptyStarts)
{
    ChessSet set;
    const std::vector<int> before = Squares(set);
    set.Move("E3", "E4");
    set.Move("e2", "e4");
    set.Move("E2", "E9");
    EXPECT_EQ(Squares(set), before);
}

TEST(ChessSet, PawnReachingTheLastRowBecomesAQueen)
{
    ChessSet set;
    set.PlacePiece(-1, "B2");
    set.PlacePiece(-1, "B7");
    // White pawn 17 stands on B7. Moving to A8 takes black rook 12, and the pawn is replaced by
    // new piece 32, a queen on A8 (7 * 8 + 0 = 56). The new index is added last to both lists, and
    // no index 33 exists.
    set.PlacePiece(17, "B7");
    set.Move("B7", "A8");

    EXPECT_TRUE(set.GetConstantPieceFromIndex(12)->Taken());
    EXPECT_TRUE(set.GetConstantPieceFromIndex(17)->Taken());
    EXPECT_EQ(set.GetPieceIndexAt("A8"), 32);
    const ChessPiece* queen = set.GetConstantPieceFromIndex(32);
    ASSERT_NE(queen, nullptr);
    EXPECT_EQ(queen->Type(), QUEEN);
    EXPECT_EQ(queen->Num(), QUEEND);
    EXPECT_EQ(queen->Color(), WHITE);
    EXPECT_EQ(queen->PosIndex(), 56);
    EXPECT_EQ(set.GetConstantPieceFromIndex(33), nullptr);
    EXPECT_EQ(set.GetPieceIndices().back(), 32);
    EXPECT_EQ(set.GetPieceList().back(), queen);
}

TEST(ChessSet, PawnThatCannotStepStaysAPawn)
{
    ChessSet set;
    set.PlacePiece(-1, "D2");
    set.PlacePiece(-1, "D7");
    set.PlacePiece(-1, "D1");
    set.PlacePiece(-1, "D8");
    // Black pawn 3 stands on D2 and black queen 14 on D1, one step from the pawn's last row.
    set.PlacePiece(3, "D2");
    set.PlacePiece(14, "D1");
    set.Move("D2", "D1"); // onto Black's own queen: refused, no promotion
    EXPECT_EQ(set.GetPieceIndexAt("D2"), 3);
    EXPECT_EQ(set.GetConstantPieceFromIndex(32), nullptr);
    set.Move("D2", "E1"); // takes the king: the board judges nothing
    EXPECT_EQ(set.GetPieceIndexAt("E1"), 32);
    ASSERT_NE(set.GetConstantPieceFromIndex(32), nullptr);
    EXPECT_EQ(set.GetConstantPieceFromIndex(32)->Color(), BLACK);
    EXPECT_TRUE(set.GetConstantPieceFromIndex(31)->Taken());
}

TEST(ChessSet, PromotionNumbersByType)
{
    // The new piece takes the number this table lists for its type, with two of the types mapped
    // to QUEEND. Each time, C2 pawn 18 is taken and the new piece stands on C2.
    const CHESS_PIECE_NUM expected[NUM_PIECE_TYPES] = {QUEEND, KNIGHTB, BISHOPC, ROOKA, QUEEND, PAWNA};
    for (int type = 0; type < NUM_PIECE_TYPES; ++type) {
        ChessSet set;
        set.PromotePawn(set.GetConstantPieceAt("C2"), static_cast<CHESS_PIECE_TYPE>(type));
        const ChessPiece* promoted = set.GetConstantPieceAt("C2");
        ASSERT_NE(promoted, nullptr);
        EXPECT_EQ(promoted->Type(), type);
        EXPECT_EQ(promoted->Num(), expected[type]);
        EXPECT_TRUE(set.GetConstantPieceFromIndex(18)->Taken());
    }
}

TEST(ChessSet, PromotingAPromotedPieceKeepsItsSquare)
{
    ChessSet set;
    // Promoting to PAWN makes piece 32. Promoting that piece again takes 32 and adds 33 on A2, so
    // new indices keep growing instead of being reused.
    set.PromotePawn(set.GetConstantPieceAt("A2"), PAWN);
    set.PromotePawn(set.GetConstantPieceAt("A2"), ROOK);
    EXPECT_EQ(set.GetPieceIndexAt("A2"), 33);
    ASSERT_NE(set.GetConstantPieceFromIndex(32), nullptr);
    EXPECT_TRUE(set.GetConstantPieceFromIndex(32)->Taken());
    EXPECT_EQ(set.GetPieceIndices().back(), 33);
}

TEST(ChessSet, CopiesAreIndependentAndResetRestoresTheStart)
{
    ChessSet set;
    set.PromotePawn(set.GetConstantPieceAt("A2"), QUEEN);
    // The copy owns its own pieces: moving its piece 32 to A5 leaves the original's 32 on A2,
    // index 8.
    ChessSet copy(set);
    copy.DirectMove("A2", "A5");
    EXPECT_EQ(set.GetPieceIndexAt("A2"), 32);
    EXPECT_EQ(copy.GetPieceIndexAt("A5"), 32);
    ASSERT_NE(set.GetConstantPieceFromIndex(32), nullptr);
    EXPECT_EQ(set.GetConstantPieceFromIndex(32)->PosIndex(), 8);

    // ResetBoard drops promoted pieces along with restoring the start position.
    copy.ResetBoard();
    EXPECT_EQ(Squares(copy), Squares(ChessSet()));
    EXPECT_EQ(copy.GetConstantPieceFromIndex(32), nullptr);

    // Assignment brings back the promoted piece and its square from the original.
    copy = set;
    EXPECT_EQ(Squares(copy), Squares(set));
}

} // namespace
