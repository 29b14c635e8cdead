/*
 * Holds the chess rules and game state behind the client: squares packed into one byte, moves
 * between two squares, pieces, a board that maps each of its 64 squares to a piece index, and the
 * game played on that board. The board keeps 32 standard pieces at index colour*16+number and
 * promoted pieces from index 32 on; a piece records its square, and the board records the piece's
 * index on that square. ChessGame generates each piece's moves, keeps those that leave the mover's
 * king unattacked, accepts only moves from that list, and rebuilds the list after every played
 * move. The stored history of played moves drives rewind and fast-forward, and the text records
 * that SaveGame writes and LoadGame replays.
 */
#include "backend/ChessModel.hpp"

#include "backend/ChessPlayer.hpp"

#include "Vorpa/File.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/TextFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Value of a four-bit half that marks a column or row as off the board; Col and Row read any half
// of 8 or more as -1.
constexpr unsigned kNoHalf = 15;

bool OnBoard(int col, int row)
{
    return col >= 0 && col < 8 && row >= 0 && row < 8;
}

bool OnBoard(int index)
{
    return index >= 0 && index < 64;
}

int SquareIndex(int col, int row)
{
    return row * 8 + col;
}

// Standard numbers 0-7 are pawns, then two knights, two bishops, two rooks, the queen and the
// king; num must be below NUM_CHESS_PIECES, because the table is read without a check.
CHESS_PIECE_TYPE TypeOfNumber(int num)
{
    static const CHESS_PIECE_TYPE types[NUM_CHESS_PIECES] = {
        PAWN, PAWN, PAWN, PAWN, PAWN, PAWN, PAWN, PAWN,
        KNIGHT, KNIGHT, BISHOP, BISHOP, ROOK, ROOK, QUEEN, KING};
    return types[num];
}

// A promoted piece needs a number; it borrows that of a standard piece of
// its type, so the castling flags treat a promoted rook as the queen's rook.
CHESS_PIECE_NUM PromotionNumber(CHESS_PIECE_TYPE type)
{
    switch (type) {
    case PAWN: return QUEEND;
    case KNIGHT: return KNIGHTB;
    case BISHOP: return BISHOPC;
    case ROOK: return ROOKA;
    case QUEEN: return QUEEND;
    case KING: return PAWNA;
    case NUM_PIECE_TYPES: break;
    }
    return NUM_CHESS_PIECES;
}

// Row index on the board, where row 0 is rank 1 and row 7 is rank 8.
int HomeRow(int color)
{
    return color == WHITE ? 0 : 7;
}

// An off-board square counts as not empty, so a pawn step that would leave the board is never
// listed.
bool IsEmpty(const ChessSet* pset, int col, int row)
{
    return OnBoard(col, row) && pset->GetPieceIndexAt(SquareIndex(col, row)) == -1;
}

// Empty, or held by a piece of another colour than color.
bool IsFreeOrEnemy(const ChessSet* pset, int col, int row, int color)
{
    if (!OnBoard(col, row)) {
        return false;
    }
    const ChessPiece* piece = pset->GetConstantPieceAt(SquareIndex(col, row));
    return piece == nullptr || piece->Color() != color;
}

// Column and row offsets: the eight knight jumps, the eight king steps, and the four directions
// for diagonal and straight sliders.
const int kKnightSteps[8][2] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}};
const int kKingSteps[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int kDiagonals[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
const int kLines[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};

// Whether the first piece met from (col, row) along one of the directions is
// an enemy of the given kind or a queen.
bool SliderAttacks(const ChessSet* pset, int col, int row, int enemy, const int (&directions)[4][2],
                   CHESS_PIECE_TYPE slider)
{
    for (const auto& direction : directions) {
        int c = col + direction[0];
        int r = row + direction[1];
        // Each ray stops at its first piece: an enemy of the named kind or a queen answers true,
        // and any other piece blocks that direction. For a king on E1 with an enemy bishop on B4
        // and nothing between them, the (-1,1) ray passes D2 and C3, reaches B4 and returns true.
        for (; OnBoard(c, r); c += direction[0], r += direction[1]) {
            const ChessPiece* piece = pset->GetConstantPieceAt(SquareIndex(c, r));
            if (piece == nullptr) {
                continue;
            }
            if (piece->Color() == enemy && (piece->Type() == slider || piece->Type() == QUEEN)) {
                return true;
            }
            break;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- ChessPosT

ChessPosT::ChessPosT() : rc(-1)
{
}

// The index splits into column index%8 and row index/8, so 42 gives column 2, row 5 (C6); an index
// of 64 or more gives row 8 or higher and so an invalid row.
ChessPosT::ChessPosT(int index) : rc(-1)
{
    SetCol(index % 8);
    SetRow(index / 8);
}

// Expects 'A'-'H' and '1'-'8'; lower-case letters or any other character fall out of range and
// mark that half invalid.
ChessPosT::ChessPosT(char col, char row) : rc(-1)
{
    SetCol(col);
    SetRow(row);
}

// Numeric column and row, each from 0 to 7: C6 is (2, 5).
ChessPosT::ChessPosT(int col, int row) : rc(-1)
{
    SetCol(col);
    SetRow(row);
}

ChessPosT::ChessPosT(const std::string& pos) : rc(-1)
{
    SetPos(pos);
}

// rc holds the column in the high four bits and the row in the low four: C6 is 0x25, and the
// default -1 is 0xFF, which marks both halves invalid.
std::uint8_t ChessPosT::Bits() const
{
    return static_cast<std::uint8_t>(rc);
}

// Keeps only the low byte and stores it as the signed value with the same bits, so 0xF5 becomes
// -11.
void ChessPosT::SetBits(unsigned bits)
{
    const int byte = static_cast<int>(bits & 0xFFu);
    rc = static_cast<std::int8_t>(byte >= 128 ? byte - 256 : byte);
}

int ChessPosT::Col() const
{
    // SetCol writes only halves 0-7 or 15, and the top bit is set for any half of 8 or more, so
    // that bit alone marks an invalid column.
    return (Bits() & 0x80u) != 0 ? -1 : Bits() >> 4;
}

int ChessPosT::Row() const
{
    return (Bits() & 0x08u) != 0 ? -1 : Bits() & 0x07u;
}

int ChessPosT::Index() const
{
    const int col = Col();
    const int row = Row();
    // Row-major order: A1 is 0, H1 is 7, A2 is 8 and H8 is 63; the result is -1 when either half
    // is invalid.
    return (col == -1 || row == -1) ? -1 : SquareIndex(col, row);
}

void ChessPosT::SetCol(int col)
{
    const unsigned half = (col < 0 || col > 7) ? kNoHalf : static_cast<unsigned>(col);
    // Replaces the high half and keeps the row, so setting column 2 on 0x05 gives 0x25.
    SetBits((half << 4) | (Bits() & 0x0Fu));
}

void ChessPosT::SetRow(int row)
{
    const unsigned half = (row < 0 || row > 7) ? kNoHalf : static_cast<unsigned>(row);
    SetBits((Bits() & 0xF0u) | half);
}

void ChessPosT::SetCol(char col)
{
    SetCol(static_cast<int>(col) - 'A');
}

void ChessPosT::SetRow(char row)
{
    SetRow(static_cast<int>(row) - '1');
}

void ChessPosT::SetPos(const std::string& pos)
{
    // A string shorter than two characters leaves the position as it was, which for the
    // constructors means invalid; characters after the second are ignored, so "E2X" reads as E2.
    if (pos.size() < 2) {
        return;
    }
    SetCol(pos[0]);
    SetRow(pos[1]);
}

ChessPosT ChessPosT::MovedBy(int dx, int dy) const
{
    ChessPosT moved(*this);
    // Works from the current column and row: E1 moved by (2, 0) is G1, while H1 moved by (2, 0)
    // gets an invalid column.
    moved.SetCol(Col() + dx);
    moved.SetRow(Row() + dy);
    return moved;
}

std::string ChessPosT::ToString() const
{
    // Letter and digit of the square: column 2, row 5 gives "C6".
    return {static_cast<char>('A' + Col()), static_cast<char>('1' + Row())};
}

bool ChessPosT::operator<(const ChessPosT& other) const
{
    // Orders by board index, so a map keyed by squares runs A1, B1 through H8, and every invalid
    // position shares index -1 and collapses into one first key.
    return Index() < other.Index();
}

// --------------------------------------------------------------- CHESS_MOVE

CHESS_MOVE::CHESS_MOVE(const std::string& startpos, const std::string& endpos)
    : pos{ChessPosT(startpos), ChessPosT(endpos)}
{
}

CHESS_MOVE::CHESS_MOVE(ChessPosT from, ChessPosT to) : pos{from, to}
{
}

std::uint16_t CHESS_MOVE::m() const
{
    // Packs the from byte into the low eight bits and the to byte into the high eight: B1 (0x10)
    // to C3 (0x22) gives 0x2210.
    const unsigned from = static_cast<std::uint8_t>(pos[0].rc);
    const unsigned to = static_cast<std::uint8_t>(pos[1].rc);
    return static_cast<std::uint16_t>(from | (to << 8));
}

bool CHESS_MOVE::operator==(const CHESS_MOVE& other) const
{
    // Two moves are equal exactly when both squares carry the same bits.
    return m() == other.m();
}

// ---------------------------------------------------------------- ChessMove

ChessMove::ChessMove(const CHESS_MOVE& chess_move, const ChessSet* set) : move(chess_move)
{
    // Without a board the piece indices keep their member defaults; with a board they name the
    // pieces on the from and to squares at this moment, -1 for an empty square.
    if (set != nullptr) {
        move_piece_index = set->GetPieceIndexAt(move.pos[0].Index());
        taken_piece_index = set->GetPieceIndexAt(move.pos[1].Index());
    }
}

bool ChessMove::operator==(const ChessMove& other) const
{
    // The piece indices count too, so a move matches an entry of the legal list only if it was
    // built against a board with the same pieces on those squares.
    return move == other.move && move_piece_index == other.move_piece_index &&
           taken_piece_index == other.taken_piece_index;
}

void ChessMove::SetFromColumn(char col)
{
    move.pos[0].SetCol(col);
}

void ChessMove::SetFromRow(char row)
{
    move.pos[0].SetRow(row);
}

void ChessMove::SetDestColumn(char col)
{
    move.pos[1].SetCol(col);
}

void ChessMove::SetDestRow(char row)
{
    move.pos[1].SetRow(row);
}

std::string ChessMove::FromPosition() const
{
    return move.pos[0].ToString();
}

std::string ChessMove::ToPosition() const
{
    return move.pos[1].ToString();
}

ChessPosT ChessMove::FromPos() const
{
    return move.pos[0];
}

ChessPosT ChessMove::ToPos() const
{
    return move.pos[1];
}

CHESS_MOVE ChessMove::Move() const
{
    return move;
}

int ChessMove::BoardIndexFrom() const
{
    return move.pos[0].Index();
}

int ChessMove::BoardIndexTo() const
{
    return move.pos[1].Index();
}

int ChessMove::PieceIndexMove() const
{
    return move_piece_index;
}

int ChessMove::PieceIndexTaken() const
{
    return taken_piece_index;
}

// --------------------------------------------------------------- ChessPiece

ChessPiece::ChessPiece(CHESS_PIECE_TYPE piece_type, CHESS_PIECE_NUM piece_num, bool is_white)
    : type(piece_type), num(piece_num), white(is_white)
{
}

void ChessPiece::SetPositionIndex(int index)
{
    // Any index off the board is stored as -1, which Taken reads as captured.
    pos_index = OnBoard(index) ? index : -1;
}

int ChessPiece::Color() const
{
    return white ? WHITE : BLACK;
}

int ChessPiece::PosIndex() const
{
    return pos_index;
}

CHESS_PIECE_TYPE ChessPiece::Type() const
{
    return type;
}

CHESS_PIECE_NUM ChessPiece::Num() const
{
    return num;
}

bool ChessPiece::Taken() const
{
    // Taken only means "not on the board": a piece captured by a move and a piece displaced by
    // PlacePiece look the same.
    return pos_index == -1;
}

bool ChessPiece::operator==(const ChessPiece& other) const
{
    return type == other.type && num == other.num && white == other.white && pos_index == other.pos_index;
}

bool ChessPiece::operator<(const ChessPiece& other) const
{
    return SortPiecesByNum(this, &other);
}

// ----------------------------------------------------------- free functions

int BoardIndexFromString(const std::string& location)
{
    char col = 0;
    char row = 0;
    // Reads the first two characters; a string with fewer than two gives -1.
    if (std::sscanf(location.c_str(), "%c%c", &col, &row) != 2) {
        return -1;
    }
    // The column letter plus eight times the row digit: "E2" is 4 + 1*8 = 12.
    const int index = (col - 'A') + (row - '1') * 8;
    return OnBoard(index) ? index : -1;
}

std::string BoardPositionFromIndex(int index)
{
    static const char columns[] = "ABCDEFGH";
    static const char rows[] = "12345678";
    // An off-board index gives "XX", which ChessPosT reads back as an invalid position.
    if (!OnBoard(index)) {
        return "XX";
    }
    return {columns[index % 8], rows[index / 8]};
}

std::string ChessPieceTypeString(CHESS_PIECE_TYPE t)
{
    static const std::string names[] = {"PAWN", "KNIGHT", "BISHOP", "ROOK", "QUEEN", "KING", "NUM_PIECE_TYPES"};
    // Clamps the type, so any value past the last type prints as "NUM_PIECE_TYPES" instead of
    // reading past the table.
    return names[std::min<unsigned>(t, NUM_PIECE_TYPES)];
}

std::string ChessPieceNumString(CHESS_PIECE_NUM n)
{
    static const std::string names[] = {
        "PAWNA", "PAWNB", "PAWNC", "PAWND", "PAWNE", "PAWNF", "PAWNG", "PAWNH", "KNIGHTB",
        "KNIGHTG", "BISHOPC", "BISHOPF", "ROOKA", "ROOKH", "QUEEND", "KINGE", "NUM_CHESS_PIECES"};
    // Clamped in the same way: any number past the last piece prints as "NUM_CHESS_PIECES".
    return names[std::min<unsigned>(n, NUM_CHESS_PIECES)];
}

// ------------------------------------------------------------- ChessPosList

void ChessPosList::push_back(ChessPosT pos)
{
    // Pushes beyond kCapacity are dropped without notice; the list keeps its first kCapacity
    // squares.
    if (count < kCapacity) {
        squares[count++] = pos;
    }
}

// ----------------------------------------------------------------- ChessSet

ChessSet::ChessSet()
{
    ResetBoard();
}

void ChessSet::ResetBoard()
{
    // The extra pieces go first, so indices from 32 up stop resolving before the standard pieces
    // are rebuilt, the board is cleared and the pieces are set out again.
    FreeExtraPieces();
    ConstructPieces();
    ClearBoard();
    SetupBoard();
}

void ChessSet::FreeExtraPieces()
{
    extra_pieces.clear();
}

void ChessSet::ConstructPieces()
{
    for (int color : {BLACK, WHITE}) {
        for (int num = 0; num < NUM_CHESS_PIECES; ++num) {
            // Each colour's pieces get numbers 0-15 with types from TypeOfNumber, so the piece
            // index colour*16+num reaches pieces[colour][num].
            pieces[color][num] = ChessPiece(TypeOfNumber(num), static_cast<CHESS_PIECE_NUM>(num), color == WHITE);
        }
    }
}

void ChessSet::ClearBoard()
{
    board.fill(-1);
}

void ChessSet::SetupBoard()
{
    // Pieces 0-15 go onto ranks 8 and 7, and pieces 16-31 onto ranks 1 and 2, each row in file
    // order A to H.
    static const char* const back_row = "ABCDEFGH";
    static const int back_pieces[8] = {ROOKA, KNIGHTB, BISHOPC, QUEEND, KINGE, BISHOPF, KNIGHTG, ROOKH};
    for (int col = 0; col < 8; ++col) {
        PlacePiece(back_pieces[col], std::string{back_row[col], '8'});
    }
    for (int col = 0; col < 8; ++col) {
        PlacePiece(PAWNA + col, std::string{back_row[col], '7'});
    }
    for (int col = 0; col < 8; ++col) {
        PlacePiece(16 + back_pieces[col], std::string{back_row[col], '1'});
    }
    for (int col = 0; col < 8; ++col) {
        PlacePiece(16 + PAWNA + col, std::string{back_row[col], '2'});
    }
}

void ChessSet::PlacePiece(int piecenum, const std::string& pos)
{
    PlacePiece(piecenum, BoardIndexFromString(pos));
}

void ChessSet::PlacePiece(int piecenum, int board_index)
{
    // Valid indices run from -1 (empty) through 31 plus the number of promoted pieces; any other
    // value becomes -1, which empties the square.
    const int last = 31 + static_cast<int>(extra_pieces.size());
    if (piecenum < -1 || piecenum > last) {
        piecenum = -1;
    }
    if (!OnBoard(board_index)) {
        return;
    }
    // A piece already on the square is marked captured before the new index goes in, so
    // PlacePiece(-1, square) takes a piece out of play.
    if (ChessPiece* displaced = GetPieceAt(board_index)) {
        displaced->SetPositionIndex(-1);
    }
    board[board_index] = static_cast<std::int8_t>(piecenum);
    if (ChessPiece* placed = GetPieceFromIndex(piecenum)) {
        placed->SetPositionIndex(board_index);
    }
}

void ChessSet::DirectMove(const std::string& startpos, const std::string& endpos)
{
    DirectMove(BoardIndexFromString(startpos), BoardIndexFromString(endpos));
}

void ChessSet::DirectMove(int from, int to)
{
    // Refused moves return without a trace: off-board squares, an empty from square, or a target
    // square holding a piece of the mover's own colour.
    if (!OnBoard(from) || !OnBoard(to)) {
        return;
    }
    ChessPiece* mover = GetPieceAt(from);
    if (mover == nullptr) {
        return;
    }
    ChessPiece* target = GetPieceAt(to);
    if (target != nullptr && target->Color() == mover->Color()) {
        return;
    }
    if (target != nullptr) {
        target->SetPositionIndex(-1);
    }
    // The from slot is copied as it stands, so a promoted piece's index travels with it.
    board[to] = board[from];
    board[from] = -1;
    mover->SetPositionIndex(to);
}

void ChessSet::PromotePawn(const ChessPiece* pawn, CHESS_PIECE_TYPE type)
{
    if (pawn == nullptr) {
        return;
    }
    // The pawn may itself live in the list that grows here.
    const int square = pawn->PosIndex();
    const bool white = pawn->Color() == WHITE;
    // The new piece takes its number from PromotionNumber, and its index is 32 plus its place in
    // the list, so the first promotion of a game gets index 32.
    extra_pieces.emplace_back(type, PromotionNumber(type), white);
    // PlacePiece displaces the pawn that stands on that square, and the pawn then reads as Taken.
    PlacePiece(31 + static_cast<int>(extra_pieces.size()), square);
}

void ChessSet::Castle(int color, bool kingside)
{
    // base is A1 or A8. Kingside moves the king from E to G and then the rook from H to F;
    // queenside moves the king from E to C and then the rook from A to D. DirectMove does not look
    // at the squares in between.
    const int base = SquareIndex(0, HomeRow(color == WHITE ? WHITE : BLACK));
    if (kingside) {
        DirectMove(base + 4, base + 6);
        DirectMove(base + 7, base + 5);
    } else {
        DirectMove(base + 4, base + 2);
        DirectMove(base + 0, base + 3);
    }
}

void ChessSet::Move(const std::string& startpos, const std::string& endpos)
{
    const ChessPosT from(startpos);
    const ChessPosT to(endpos);
    // Castling is recognised by the exact names "E1" and "G1" and so on; a
    // valid two-character name is always the exact upper-case name.
    const bool exact_names = startpos.size() == 2 && endpos.size() == 2;
    MoveBetween(from.Index(), to.Index(), exact_names);
}

void ChessSet::Move(int from, int to)
{
    MoveBetween(from, to, true);
}

void ChessSet::MoveBetween(int from, int to, bool may_castle)
{
    if (!OnBoard(from) || !OnBoard(to)) {
        return;
    }
    const ChessPiece* piece = GetConstantPieceAt(from);
    if (piece == nullptr) {
        return;
    }
    if (piece->Type() == KING && may_castle && CastleFromKingMove(piece->Color(), from, to)) {
        return;
    }
    // Promotion to a queen happens by itself: a pawn that steps from the row before the last onto
    // the last row, straight or diagonally, is promoted. For example, a white pawn moving from G7
    // (54) to G8 (62).
    const int last_row = piece->Color() == WHITE ? 7 : 0;
    const int row_before = piece->Color() == WHITE ? 6 : 1;
    const bool promotes = piece->Type() == PAWN && from / 8 == row_before && to / 8 == last_row &&
                          std::abs(from % 8 - to % 8) <= 1;
    const int piece_index = board[from];
    DirectMove(from, to);
    // DirectMove may refuse the move, so the pawn is promoted only if its index now stands on the
    // target square.
    if (promotes && board[to] == piece_index) {
        PromotePawn(GetConstantPieceFromIndex(piece_index), QUEEN);
    }
}

bool ChessSet::CastleFromKingMove(int color, int from, int to)
{
    const int home = SquareIndex(4, HomeRow(color));
    // Only the king's two-column step from E1 or E8 counts as castling; any other king move goes
    // on as an ordinary move.
    if (from != home || (to != home + 2 && to != home - 2)) {
        return false;
    }
    Castle(color, to == home + 2);
    return true;
}

const ChessPiece* ChessSet::GetConstantPieceFromIndex(int index) const
{
    if (index < 0) {
        return nullptr;
    }
    // A standard index splits into colour index/16 and number index%16, so index 20 is
    // pieces[1][4].
    if (index < 32) {
        return &pieces[index / 16][index % 16];
    }
    const auto extra = static_cast<std::size_t>(index - 32);
    // Indices past the last promoted piece give null, which FindLegalMoves uses to end its walk
    // over the promoted pieces.
    return extra < extra_pieces.size() ? &extra_pieces[extra] : nullptr;
}

ChessPiece* ChessSet::GetPieceFromIndex(int index)
{
    // The non-const lookups reuse the const ones and cast const away; the pieces they reach belong
    // to this non-const set.
    return const_cast<ChessPiece*>(GetConstantPieceFromIndex(index));
}

const ChessPiece* ChessSet::GetConstantPieceAt(int index) const
{
    return OnBoard(index) ? GetConstantPieceFromIndex(board[index]) : nullptr;
}

ChessPiece* ChessSet::GetPieceAt(int index)
{
    return const_cast<ChessPiece*>(GetConstantPieceAt(index));
}

const ChessPiece* ChessSet::GetConstantPieceAt(const std::string& pos) const
{
    return GetConstantPieceAt(BoardIndexFromString(pos));
}

ChessPiece* ChessSet::GetPieceAt(const std::string& pos)
{
    return GetPieceAt(BoardIndexFromString(pos));
}

const ChessPiece* ChessSet::GetConstantPieceAt(char col, char row) const
{
    // Converts the characters the same way BoardIndexFromString does, so 'E', '2' gives 12.
    return GetConstantPieceAt((col - 'A') + (row - '1') * 8);
}

ChessPiece* ChessSet::GetPieceAt(char col, char row)
{
    return GetPieceAt((col - 'A') + (row - '1') * 8);
}

int ChessSet::GetPieceIndexAt(int board_index) const
{
    return OnBoard(board_index) ? board[board_index] : -1;
}

int ChessSet::GetPieceIndexAt(const std::string& pos) const
{
    return GetPieceIndexAt(BoardIndexFromString(pos));
}

int ChessSet::GetPieceIndexAt(char col, char row) const
{
    return GetPieceIndexAt(std::string{col, row});
}

std::vector<int> ChessSet::GetPieceIndices() const
{
    std::vector<int> indices;
    // Lists only pieces still on the board, ordered by number and, within each number, by colour
    // index; promoted pieces follow in the order they were made.
    for (int num = 0; num < NUM_CHESS_PIECES; ++num) {
        for (int color : {BLACK, WHITE}) {
            if (!pieces[color][num].Taken()) {
                indices.push_back(color * 16 + num);
            }
        }
    }
    for (std::size_t k = 0; k < extra_pieces.size(); ++k) {
        if (!extra_pieces[k].Taken()) {
            indices.push_back(32 + static_cast<int>(k));
        }
    }
    return indices;
}

std::vector<const ChessPiece*> ChessSet::GetPieceList() const
{
    std::vector<const ChessPiece*> list;
    for (int index : GetPieceIndices()) {
        list.push_back(GetConstantPieceFromIndex(index));
    }
    return list;
}

ChessPosT ChessSet::GetKingPos(bool white) const
{
    // Reads the standard king only; a king that is off the board gives an invalid position.
    return ChessPosT(pieces[white ? WHITE : BLACK][KINGE].PosIndex());
}

// ------------------------------------------------- ChessGame: move generators

const std::array<ChessGame::MoveGenerator, NUM_PIECE_TYPES> ChessGame::move_generators = {
    &ChessGame::GetPawnMoves, &ChessGame::GetKnightMoves, &ChessGame::GetBishopMoves,
    &ChessGame::GetRookMoves, &ChessGame::GetQueenMoves,  &ChessGame::GetKingMoves};

// Only the move made just before the current turn counts; entries at or
// after the turn are an undone future after a rewind.
const ChessMove* ChessGame::PreviousMove() const
{
    // Null at turn 0, and whenever the turn is past the stored moves.
    if (turn <= 0 || static_cast<std::size_t>(turn) > history.size()) {
        return nullptr;
    }
    return &history[static_cast<std::size_t>(turn) - 1];
}

ChessPosList ChessGame::GetPawnMoves(const ChessSet* pset, ChessPosT start, int color) const
{
    ChessPosList list;
    const int col = start.Col();
    const int row = start.Row();
    // Col and Row are read before this check, but they are used only after the start square is
    // known to be valid.
    if (pset == nullptr || start.Index() == -1) {
        return list;
    }
    const bool white = color == WHITE;
    const int enemy = white ? BLACK : WHITE;
    const int forward = white ? 1 : -1;
    const int ahead = row + forward;
    // From its start row a pawn is offered the double step when both squares ahead are free; the
    // single step is added further down.
    if (row == (white ? 1 : 6)) {
        if (IsEmpty(pset, col, ahead) && IsEmpty(pset, col, ahead + forward)) {
            list.push_back(ChessPosT(col, ahead + forward));
        }
    } else if (row == (white ? 4 : 3)) {
        // On the fifth rank (row 4 for White, row 3 for Black), en passant is possible only right
        // after an enemy pawn's double step that landed beside this pawn. For example, a white
        // pawn on E5 after Black's D7-D5 gets D6, the empty square behind that pawn.
        const ChessMove* previous = PreviousMove();
        const ChessPiece* passer = previous ? pset->GetConstantPieceFromIndex(previous->PieceIndexMove()) : nullptr;
        // The previous move must be the enemy pawn leaving its start row and landing on this
        // pawn's row.
        if (passer != nullptr && passer->Type() == PAWN && passer->Color() == enemy &&
            previous->FromPos().Row() == (white ? 6 : 1) && previous->ToPos().Row() == row) {
            const int passed_col = previous->ToPos().Col();
            if (col > 0 && passed_col == col - 1) {
                list.push_back(ChessPosT(col - 1, ahead));
            }
            if (col < 7 && passed_col == col + 1) {
                list.push_back(ChessPosT(col + 1, ahead));
            }
        }
    }
    // The single step needs the square ahead to be on the board and empty; a pawn on its last row
    // has no such square.
    if ((white ? row <= 6 : row >= 1) && IsEmpty(pset, col, ahead)) {
        list.push_back(ChessPosT(col, ahead));
    }
    // Diagonal steps are offered only as captures; an empty diagonal square comes only from the en
    // passant branch above.
    for (int side_step : {-1, 1}) {
        const int c = col + side_step;
        const ChessPiece* target = OnBoard(c, ahead) ? pset->GetConstantPieceAt(SquareIndex(c, ahead)) : nullptr;
        if (target != nullptr && target->Color() == enemy) {
            list.push_back(ChessPosT(c, ahead));
        }
    }
    // The list does not check whether the mover's own king is left attacked; FindLegalMoves
    // filters that out.
    return list;
}

ChessPosList ChessGame::GetKnightMoves(const ChessSet* pset, ChessPosT start, int color) const
{
    ChessPosList list;
    if (pset == nullptr || start.Index() == -1) {
        return list;
    }
    // Each of the eight jumps is kept if it stays on the board and does not land on a piece of the
    // mover's colour.
    for (const auto& step : kKnightSteps) {
        const int col = start.Col() + step[0];
        const int row = start.Row() + step[1];
        if (IsFreeOrEnemy(pset, col, row, color)) {
            list.push_back(ChessPosT(col, row));
        }
    }
    return list;
}

// All directions advance together, one distance at a time, so the list
// interleaves them by distance.
void ChessGame::AddSlidingMoves(ChessPosList& list, const ChessSet* pset, ChessPosT start, int color,
                                const int (&directions)[4][2]) const
{
    if (pset == nullptr || start.Index() == -1) {
        return;
    }
    bool blocked[4] = {false, false, false, false};
    for (int distance = 1; distance < 8; ++distance) {
        for (int d = 0; d < 4; ++d) {
            const int col = start.Col() + directions[d][0] * distance;
            const int row = start.Row() + directions[d][1] * distance;
            // A direction stops at its first piece: an enemy square is listed as a capture, an own
            // piece is not, and blocked keeps the farther squares of that direction out.
            if (blocked[d] || !OnBoard(col, row)) {
                continue;
            }
            const ChessPiece* piece = pset->GetConstantPieceAt(SquareIndex(col, row));
            if (piece == nullptr || piece->Color() != color) {
                list.push_back(ChessPosT(col, row));
            }
            blocked[d] = piece != nullptr;
        }
    }
}

ChessPosList ChessGame::GetBishopMoves(const ChessSet* pset, ChessPosT start, int color) const
{
    ChessPosList list;
    AddSlidingMoves(list, pset, start, color, kDiagonals);
    return list;
}

ChessPosList ChessGame::GetRookMoves(const ChessSet* pset, ChessPosT start, int color) const
{
    ChessPosList list;
    AddSlidingMoves(list, pset, start, color, kLines);
    return list;
}

ChessPosList ChessGame::GetQueenMoves(const ChessSet* pset, ChessPosT start, int color) const
{
    ChessPosList list;
    // The queen lists all its diagonal squares first and then all its straight ones, each group
    // interleaved by distance.
    AddSlidingMoves(list, pset, start, color, kDiagonals);
    AddSlidingMoves(list, pset, start, color, kLines);
    return list;
}

ChessPosList ChessGame::GetKingMoves(const ChessSet* pset, ChessPosT start, int color) const
{
    ChessPosList list;
    if (pset == nullptr || start.Index() == -1) {
        return list;
    }
    // The king's steps include attacked squares here; IsLegal removes those later.
    for (const auto& step : kKingSteps) {
        const int col = start.Col() + step[0];
        const int row = start.Row() + step[1];
        if (IsFreeOrEnemy(pset, col, row, color)) {
            list.push_back(ChessPosT(col, row));
        }
    }
    AddCastlingMoves(list, pset, start, color);
    return list;
}

// Castling needs the king and the original rook, both unmoved, on their home
// squares: a rook of the same colour that has wandered onto the corner of a
// captured one does not count.
void ChessGame::AddCastlingMoves(ChessPosList& list, const ChessSet* pset, ChessPosT start, int color) const
{
    const int side = color == WHITE ? WHITE : BLACK;
    const CHESS_PLAYER_INFO& info = pinfo[static_cast<std::size_t>(side)];
    const int row = HomeRow(side);
    // Nothing is added when the king has moved or is not on E1/E8; the squares added are two
    // columns along, G or C.
    if (info.king_moved || start.Index() != SquareIndex(4, row)) {
        return;
    }
    const auto empty = [&](int col) { return IsEmpty(pset, col, row); };
    const auto original_rook_on = [&](int col, CHESS_PIECE_NUM num) {
        return pset->GetPieceIndexAt(SquareIndex(col, row)) == side * 16 + num;
    };
    // Kingside castling needs F and G empty, queenside needs B, C and D empty; whether those
    // squares are attacked is left to CastlingPassesSafely.
    if (!info.king_rook_moved && original_rook_on(7, ROOKH) && empty(5) && empty(6)) {
        list.push_back(start.MovedBy(2, 0));
    }
    if (!info.queen_rook_moved && original_rook_on(0, ROOKA) && empty(1) && empty(2) && empty(3)) {
        list.push_back(start.MovedBy(-2, 0));
    }
}

ChessPosList ChessGame::GetPawnMoves(ChessPosT start, int color) const
{
    return GetPawnMoves(&cset, start, color);
}

ChessPosList ChessGame::GetKnightMoves(ChessPosT start, int color) const
{
    return GetKnightMoves(&cset, start, color);
}

ChessPosList ChessGame::GetBishopMoves(ChessPosT start, int color) const
{
    return GetBishopMoves(&cset, start, color);
}

ChessPosList ChessGame::GetRookMoves(ChessPosT start, int color) const
{
    return GetRookMoves(&cset, start, color);
}

ChessPosList ChessGame::GetQueenMoves(ChessPosT start, int color) const
{
    return GetQueenMoves(&cset, start, color);
}

ChessPosList ChessGame::GetKingMoves(ChessPosT start, int color) const
{
    return GetKingMoves(&cset, start, color);
}

ChessPosList ChessGame::GetPieceMoves(const ChessSet* pset, ChessPosT start) const
{
    const ChessPiece* piece = pset != nullptr ? pset->GetConstantPieceAt(start.Index()) : nullptr;
    // The type check keeps the call from reading past the end of move_generators, which is indexed
    // in the order PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING.
    if (piece == nullptr || piece->Type() >= NUM_PIECE_TYPES) {
        return {};
    }
    return (this->*move_generators[piece->Type()])(pset, start, piece->Color());
}

ChessPosList ChessGame::GetPieceMoves(const ChessSet* pset, int index) const
{
    // The index converts as ChessPosT(int) does, so -1 and 64 give an invalid start and an empty
    // list.
    return GetPieceMoves(pset, ChessPosT(index));
}

ChessPosList ChessGame::GetPieceMoves(ChessPosT start) const
{
    return GetPieceMoves(&cset, start);
}

ChessPosList ChessGame::GetPieceMoves(int index) const
{
    return GetPieceMoves(&cset, ChessPosT(index));
}

// ------------------------------------------------ ChessGame: legality

std::vector<ChessMove> ChessGame::FindLegalMoves() const
{
    std::vector<ChessMove> legal;
    legal.reserve(64);
    // Even turns are White's and odd turns Black's, whatever game_state says.
    const int side = turn % 2 == 0 ? WHITE : BLACK;
    // A single scratch board, overwritten from cset for each candidate, instead of a new copy for
    // every move.
    ChessSet test(cset);
    // Standard pieces in number order, then promoted ones by piece index.
    for (int index = side * 16; index < side * 16 + 16; ++index) {
        // Every one of the side's sixteen standard indices resolves to a piece; taken pieces are
        // skipped in AddLegalMovesOf.
        AddLegalMovesOf(*cset.GetConstantPieceFromIndex(index), side, test, legal);
    }
    // The declaration in the loop condition ends the loop at the first index past the promoted
    // pieces.
    for (int index = 32; const ChessPiece* piece = cset.GetConstantPieceFromIndex(index); ++index) {
        if (piece->Color() == side) {
            AddLegalMovesOf(*piece, side, test, legal);
        }
    }
    return legal;
}

void ChessGame::AddLegalMovesOf(const ChessPiece& piece, int side, ChessSet& test,
                                std::vector<ChessMove>& legal) const
{
    if (piece.Taken()) {
        return;
    }
    const ChessPosT from(piece.PosIndex());
    for (const ChessPosT& target : GetPieceMoves(&cset, from)) {
        // Built against cset, so the move carries the same piece indices that PlayMove computes
        // when it looks the move up.
        const ChessMove candidate(CHESS_MOVE(from, target), &cset);
        if (IsLegal(candidate, side, test)) {
            legal.push_back(candidate);
        }
    }
}

// Plays the candidate on the test board and asks whether the mover's king is
// safe there. The board's own move knows nothing of en passant, so the pawn
// taken that way is removed here before the check test.
bool ChessGame::IsLegal(const ChessMove& candidate, int side, ChessSet& test) const
{
    const ChessPiece* mover = cset.GetConstantPieceAt(candidate.BoardIndexFrom());
    // Only a piece of the side to move can make a legal move here.
    if (mover == nullptr || mover->Color() != side) {
        return false;
    }
    const int from = candidate.BoardIndexFrom();
    const int to = candidate.BoardIndexTo();
    // For king moves the castling path is checked first; it returns true for every move that is
    // not a castling step, so those moves are judged only by the check test below.
    if (mover->Type() == KING && !CastlingPassesSafely(from, to, side, test)) {
        return false;
    }
    test = cset;
    // ChessSet::Move also moves the rook when castling and promotes pawns, so the test board shows
    // the whole effect of the move.
    test.Move(from, to);
    // A pawn's diagonal step onto an empty square can only come from en passant, and the pawn it
    // takes stands on the mover's row in the target column: E5 to D6 clears D5 (to%8 = 3, from/8 =
    // 4).
    const bool en_passant = mover->Type() == PAWN && std::abs(from % 8 - to % 8) == 1 &&
                            cset.GetPieceIndexAt(to) == -1;
    if (en_passant) {
        test.PlacePiece(-1, SquareIndex(to % 8, from / 8));
    }
    return !KingInCheck(&test, side);
}

// A castling king may neither leave check nor pass over an attacked square;
// where it lands is judged like any other move.
bool ChessGame::CastlingPassesSafely(int from, int to, int side, ChessSet& test) const
{
    const CHESS_PLAYER_INFO& info = pinfo[static_cast<std::size_t>(side)];
    const int home = SquareIndex(4, HomeRow(side));
    // Here true means "not a castling step": the flags and the home square match AddCastlingMoves,
    // the only place that offers these two-column moves.
    if (info.king_moved || from != home) {
        return true;
    }
    int passed;
    // The passed square is F1/F8 kingside or D1/D8 queenside; the king is moved one step onto it,
    // which ChessSet::Move does not treat as castling.
    if (to == home + 2 && !info.king_rook_moved) {
        passed = home + 1;
    } else if (to == home - 2 && !info.queen_rook_moved) {
        passed = home - 1;
    } else {
        return true;
    }
    // Checked on the real board, so castling out of check is refused.
    if (KingInCheck(&cset, side)) {
        return false;
    }
    test = cset;
    test.Move(from, passed);
    return !KingInCheck(&test, side);
}

bool ChessGame::KingInCheck(const ChessSet* pset, int color) const
{
    if (pset == nullptr) {
        return false;
    }
    const bool white = color != 0;
    const ChessPosT king = pset->GetKingPos(white);
    // A set without its standard king on the board is never in check.
    if (king.Index() == -1) {
        return false;
    }
    const int enemy = white ? BLACK : WHITE;
    const int col = king.Col();
    const int row = king.Row();
    const auto enemy_on = [&](int c, int r, CHESS_PIECE_TYPE type) {
        const ChessPiece* piece = OnBoard(c, r) ? pset->GetConstantPieceAt(SquareIndex(c, r)) : nullptr;
        return piece != nullptr && piece->Color() == enemy && piece->Type() == type;
    };
    const int forward = white ? 1 : -1;
    // Looks outward from the king: an enemy pawn attacks it from one row further in the king's own
    // forward direction, so a white king on E1 is attacked from D2 or F2.
    if (enemy_on(col - 1, row + forward, PAWN) || enemy_on(col + 1, row + forward, PAWN)) {
        return true;
    }
    for (const auto& step : kKnightSteps) {
        if (enemy_on(col + step[0], row + step[1], KNIGHT)) {
            return true;
        }
    }
    // Bishops and queens attack along diagonals, rooks and queens along straight lines.
    if (SliderAttacks(pset, col, row, enemy, kDiagonals, BISHOP) ||
        SliderAttacks(pset, col, row, enemy, kLines, ROOK)) {
        return true;
    }
    // An adjacent enemy king also counts, which keeps the two kings from standing next to each
    // other.
    for (const auto& step : kKingSteps) {
        if (enemy_on(col + step[0], row + step[1], KING)) {
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------ ChessGame: the game

ChessGame::ChessGame()
{
    // The players come first, then the legal moves of the standard position for White at turn 0.
    SetupLocalHumanGame();
    available_moves = FindLegalMoves();
}

// The pending human from and to squares are not copied; they are reset so that their index is -1,
// and the copy gets players of its own.
ChessGame::ChessGame(const ChessGame& other)
    : cset(other.cset),
      history(other.history),
      turn(other.turn),
      game_state(other.game_state),
      pinfo(other.pinfo),
      nextfrompos(-1),
      nexttopos(-1),
      available_moves(other.available_moves)
{
    SetupLocalHumanGame();
}

// Players are never shared or copied: the copy gets players of its own.
ChessGame& ChessGame::operator=(const ChessGame& other)
{
    // The players are released before the copy and made anew after it.
    FreePlayers();
    cset = other.cset;
    history = other.history;
    turn = other.turn;
    game_state = other.game_state;
    pinfo = other.pinfo;
    available_moves = other.available_moves;
    nextfrompos = ChessPosT(-1);
    nexttopos = ChessPosT(-1);
    SetupLocalHumanGame();
    return *this;
}

ChessGame::~ChessGame() = default;

void ChessGame::SetupLocalHumanGame()
{
    // Any existing players are released first, and both sides then get new local human players.
    FreePlayers();
    pblack = std::make_unique<LocalHumanPlayer>();
    pwhite = std::make_unique<LocalHumanPlayer>();
}

void ChessGame::FreePlayers()
{
    pblack.reset();
    pwhite.reset();
}

// Copies the last stored entry; after a rewind that entry can lie past the current turn, unlike
// the one PreviousMove returns.
bool ChessGame::GetPreviousMove(ChessMove* store) const
{
    if (history.empty() || store == nullptr) {
        return false;
    }
    *store = history.back();
    return true;
}

// Only stored: nothing is checked until AdvanceHumanPlayer plays the pair.
void ChessGame::SetHumanPlayerFromPos(ChessPosT from)
{
    nextfrompos = from;
}

void ChessGame::SetHumanPlayerToPos(ChessPosT to)
{
    nexttopos = to;
}

ChessPosT ChessGame::GetHumanPlayerFromPos() const
{
    return nextfrompos;
}

ChessPosT ChessGame::GetHumanPlayerToPos() const
{
    return nexttopos;
}

bool ChessGame::AdvanceHumanPlayer()
{
    // Invalid pending squares become "XX", which Move turns back into invalid positions and
    // refuses; the pending squares stay set either way.
    const std::string end = BoardPositionFromIndex(nexttopos.Index());
    const std::string start = BoardPositionFromIndex(nextfrompos.Index());
    const bool played = Move(start, end);
    // Logged after the attempt, whatever its result.
    VorpaLog() << StringPrintF("Attempting to advance human player from %s to %s\n", nextfrompos.ToString().c_str(),
                               nexttopos.ToString().c_str());
    return played;
}

bool ChessGame::Move(const std::string& startpos, const std::string& endpos)
{
    return PlayMove(ChessPosT(startpos), ChessPosT(endpos));
}

bool ChessGame::PlayMove(ChessPosT from, ChessPosT to, bool log_refusal)
{
    // Invalid squares and an empty from square are refused before the legal list is searched.
    if (from.Index() == -1 || to.Index() == -1) {
        return false;
    }
    const ChessPiece* piece = cset.GetConstantPieceAt(from.Index());
    if (piece == nullptr) {
        return false;
    }
    // The mover's type, colour and number are taken before the board changes.
    const ChessPiece mover = *piece;
    const ChessMove wanted(CHESS_MOVE(from, to), &cset);
    // The lookup compares both squares and both piece indices, so only a move from the current
    // legal list, built on this board, is accepted.
    if (std::find(available_moves.begin(), available_moves.end(), wanted) == available_moves.end()) {
        if (log_refusal) {
            VorpaLog() << "ChessGame::Move : move not found!" << std::endl;
        }
        return false;
    }
    // Has to come before played is built: afterwards the to square holds the passer, so the
    // record's taken piece names it.
    CaptureEnPassant(mover, from, to);
    const ChessMove played(CHESS_MOVE(from, to), &cset);
    // The flags are set from the mover's number before the move, which may itself castle or
    // promote.
    NoteCastlingFlags(mover);
    cset.Move(from.Index(), to.Index());
    // The move is recorded at index turn before the turn advances; then the legal list is rebuilt
    // for the other side.
    RecordMove(played);
    ++turn;
    available_moves = FindLegalMoves();
    return true;
}

// A pawn stepping sideways onto an empty square takes en passant: the pawn
// that has just made its double step is first put onto the target square,
// so that the ordinary move takes it and the record names it.
void ChessGame::CaptureEnPassant(const ChessPiece& mover, ChessPosT from, ChessPosT to)
{
    // Only a pawn that changes column onto an empty square gets here; PlayMove has already matched
    // the move against the legal list, where such a step comes only from en passant.
    if (mover.Type() != PAWN || std::abs(from.Col() - to.Col()) != 1 || cset.GetPieceIndexAt(to.Index()) != -1) {
        return;
    }
    const ChessMove* previous = PreviousMove();
    const ChessPiece* passer = previous ? cset.GetConstantPieceFromIndex(previous->PieceIndexMove()) : nullptr;
    // The passer is the piece of the previous move; if it is no longer on the board, nothing is
    // moved.
    if (passer == nullptr || passer->Taken()) {
        return;
    }
    // The passer is moved onto the empty target square (D5 to D6, for example), and the mover's
    // own move then takes it there.
    cset.Move(passer->PosIndex(), to.Index());
}

void ChessGame::NoteCastlingFlags(const ChessPiece& mover)
{
    CHESS_PLAYER_INFO& info = pinfo[static_cast<std::size_t>(mover.Color())];
    // Only the first move of the king or of a rook changes anything; later moves set the same
    // flags again.
    switch (mover.Num()) {
    case ROOKH: info.king_rook_moved = true; break;
    case KINGE: info.king_moved = true; break;
    case ROOKA: info.queen_rook_moved = true; break;
    default: break;
    }
}

// After a rewind the move replaces the undone one at this turn; the later
// entries stay for a fast-forward to try.
void ChessGame::RecordMove(const ChessMove& played)
{
    const auto at = static_cast<std::size_t>(turn);
    // With 7 stored entries, a move at turn 3 overwrites entry 3, and a move at turn 7 is
    // appended.
    if (at < history.size()) {
        history[at] = played;
    } else {
        history.push_back(played);
    }
}

std::vector<ChessMove> ChessGame::GetLegalMoves() const
{
    // A copy of the legal list for the side to move.
    return available_moves;
}

std::map<ChessPosT, std::vector<ChessMove>> ChessGame::GetMoveMap() const
{
    std::map<ChessPosT, std::vector<ChessMove>> by_square;
    for (const ChessMove& move : available_moves) {
        // Grouped by from square; each group keeps the order of the legal list, and the map runs
        // from A1 to H8.
        by_square[move.FromPos()].push_back(move);
    }
    return by_square;
}

ChessPiece* ChessGame::GetPieceAt(ChessPosT pos)
{
    return cset.GetPieceAt(pos.Index());
}

const ChessPiece* ChessGame::GetConstantPieceAt(ChessPosT pos) const
{
    return cset.GetConstantPieceAt(pos.Index());
}

std::vector<const ChessPiece*> ChessGame::GetPieceList() const
{
    return cset.GetPieceList();
}

const ChessSet& ChessGame::GetBoard() const
{
    return cset;
}

bool ChessGame::WhitesTurn() const
{
    // Both this and BlacksTurn are false unless game_state is CHESS_GAME_PLAY.
    return game_state == CHESS_GAME_PLAY && turn % 2 == 0;
}

bool ChessGame::BlacksTurn() const
{
    return game_state == CHESS_GAME_PLAY && turn % 2 != 0;
}

void ChessGame::PromotePawn(char col, char row, CHESS_PIECE_TYPE promote_type)
{
    // Only a pawn on the far row of its colour is promoted; a pawn that got there through
    // ChessSet::Move is already a queen. The legal list is rebuilt because the new piece moves
    // differently.
    const ChessPiece* pawn = cset.GetConstantPieceAt(col, row);
    if (pawn == nullptr || pawn->Type() != PAWN) {
        return;
    }
    const bool last_row = (pawn->Color() == BLACK && row == '1') || (pawn->Color() == WHITE && row == '8');
    if (last_row) {
        cset.PromotePawn(pawn, promote_type);
        available_moves = FindLegalMoves();
    }
}

// ------------------------------------------------- ChessGame: the history

bool ChessGame::RewindHistory(unsigned int NREWIND)
{
    const long long length = static_cast<long long>(history.size());
    // back is limited by the request, the stored moves and the turn: turn 5, 7 entries and NREWIND
    // 2 give back 2 and kept 3.
    const long long back = std::min({static_cast<long long>(NREWIND), length, static_cast<long long>(turn)});
    const long long kept = std::min(turn - back, length);
    // The position is rebuilt by replaying the first kept moves on a new game, because the board
    // has no undo.
    ChessGame replay;
    for (long long i = 0; i < kept; ++i) {
        const ChessMove& entry = history[static_cast<std::size_t>(i)];
        // The results of the replayed moves are not checked.
        replay.Move(entry.FromPosition(), entry.ToPosition());
    }
    // The full list is restored after the assignment, so that a fast-forward can replay the undone
    // moves; the turn becomes the old turn minus back.
    const std::vector<ChessMove> full_history = history;
    const int rewound_turn = turn - static_cast<int>(back);
    *this = replay;
    history = full_history;
    turn = rewound_turn;
    // Always true, even when nothing was rewound.
    return true;
}

// Replays stop at the first move that is no longer legal, so that the turn
// always counts the moves on the board; the result says whether all were
// replayed.
bool ChessGame::FastForwardHistory(unsigned int NFORWARD)
{
    const long long length = static_cast<long long>(history.size());
    long long forward = NFORWARD;
    // Turn 3 with 7 entries and NFORWARD 10 makes forward 4, replaying entries 3 to 6; forward is
    // negative only when the turn is past the stored moves.
    if (forward + turn > length) {
        forward = length - turn;
    }
    if (forward < 0) {
        return false;
    }
    // The moves are replayed on a copy, and the copy's Move records each entry again at its own
    // turn.
    ChessGame copy(*this);
    bool all_replayed = true;
    for (long long i = 0; i < forward && all_replayed; ++i) {
        const ChessMove& entry = history[static_cast<std::size_t>(turn + i)];
        all_replayed = copy.Move(entry.FromPosition(), entry.ToPosition());
    }
    // The copy's history is the whole list, each replayed entry renewed with
    // the piece that moved this time.
    *this = copy;
    return all_replayed;
}

bool ChessGame::TraverseHistory(unsigned int NMOVES, bool backward)
{
    return backward ? RewindHistory(NMOVES) : FastForwardHistory(NMOVES);
}

// -------------------------------------------------- ChessGame: game records

namespace {

// The name is not confined to the folder: a name holding "../" or a
// separator reaches other folders, so callers pass names they trust.
std::string RecordPath(const std::string& folder, const std::string& name)
{
    return SanitizePath(folder + "/" + name + "_zelkgame.txt");
}

// A record of a whole game is a few KB: anything far larger, or anything
// that is not a regular file (/dev/zero, a pipe), would only eat memory or
// block the load.
constexpr off_t kMaxRecordSize = 4 * 1024 * 1024;
// A damaged record may hold millions of bad lines: past the first few they
// are only counted, and the summary line gives their number.
constexpr long long kLoggedBadLines = 10;

// A move line is read as its first word, however long the line: characters
// 1-2 name the from square and 5-6 the to square. A shorter word leaves the
// missing characters empty, which makes an invalid square.
bool ReadRecordMove(const std::string& line, ChessPosT& from, ChessPosT& to)
{
    char word[7] = {};
    // The word holds at most six characters plus its terminator; the arrow at positions 2 and 3 is
    // not checked, so "E2..E4" reads the same as "E2->E4".
    if (std::sscanf(line.c_str(), "%6s", word) != 1) {
        return false;
    }
    from = ChessPosT(word[0], word[1]);
    to = ChessPosT(word[4], word[5]);
    return true;
}

} // namespace

bool ChessGame::SaveGame(const std::string& path, const std::string& name) const
{
    const std::string file_name = RecordPath(path, name);
    // Written beside the old record, which it replaces only once it is
    // whole: a save that fails half-way must not cost the old record.
    const std::string partial = file_name + ".partial";
    // A leftover may be a link to another file: it goes, and the new one is
    // only ever created, never opened through whatever took its place.
    std::remove(partial.c_str());
    // "wx" creates the file only if it does not already exist, so a name that reappears after the
    // remove makes the save fail instead of writing through it.
    FilePtr f(std::fopen(partial.c_str(), "wx"));
    if (!f) {
        return false;
    }
    bool written = true;
    // Each entry becomes a line such as "E2->E4"; every stored entry is written, including those
    // past the turn after a rewind, and a load replays them all.
    for (const ChessMove& move : history) {
        const ChessPosT from = move.FromPos();
        const ChessPosT to = move.ToPos();
        if (std::fprintf(f.get(), "%c%c%s%c%c\n", 'A' + from.Col(), '1' + from.Row(), "->", 'A' + to.Col(),
                         '1' + to.Row()) < 0) {
            written = false;
            break;
        }
    }
    // The rename must not reach the disk before the contents do, or a crash
    // could leave an empty record where the old one was.
    written = written && std::fflush(f.get()) == 0 && fsync(fileno(f.get())) == 0;
    // release hands the stream to fclose, so that FilePtr does not close it a second time; a
    // failing close also fails the save.
    written = std::fclose(f.release()) == 0 && written;
    // The new record takes the place of the old one, and with it the
    // permissions it was created with: the old record's are not kept.
    if (!written || std::rename(partial.c_str(), file_name.c_str()) != 0) {
        std::remove(partial.c_str());
        VorpaLog() << StringPrintF("Couldn't write the game record (%s)\n", file_name.c_str());
        return false;
    }
    return true;
}

bool ChessGame::LoadGame(const std::string& path, const std::string& name)
{
    // The lines are replayed on a new game; this game changes only if the whole record loads.
    ChessGame fresh;
    const std::string file_name = RecordPath(path, name);
    // Opened without waiting, so that a pipe cannot block the load before it
    // is refused.
    const int fd = open(file_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    FilePtr f(fdopen(fd, "r"));
    // If fdopen fails, the descriptor is still open here and is closed; once fdopen succeeds, the
    // stream owns it.
    if (!f) {
        close(fd);
        return false;
    }
    struct stat info {};
    // Checked on the open descriptor, so the test applies to the file actually opened and not just
    // to the name.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxRecordSize) {
        VorpaLog() << StringPrintF("Couldn't read the game record (%s)\n", file_name.c_str());
        return false;
    }
    // Counts as wide as a file can be long.
    long long errors = 0;
    long long line_number = 0;
    // Empty lines are unreadable only when a line follows them: the line
    // ends at the end of a record (and the empty read after the last one)
    // are no lines.
    long long empty_lines = 0;
    // Counts a bad line; true while bad lines are still logged (formatted
    // only then: a damaged record can hold millions).
    const auto count_bad_line = [&errors] { return errors++ < kLoggedBadLines; };
    std::string line;
    while (GetLinePN(f.get(), line) != nullptr) {
        // Line numbers count from 0 and include empty and comment lines.
        const long long this_line = line_number++;
        if (line.empty()) {
            ++empty_lines;
            continue;
        }
        for (; empty_lines > 0; --empty_lines) {
            if (count_bad_line()) {
                VorpaLog() << StringPrintF("Couldn't read this line : \"%s\"\n", "");
            }
        }
        // Lines starting with '#' are skipped, after any empty lines before them have been counted
        // as bad.
        if (line[0] == '#') {
            continue;
        }
        ChessPosT from;
        ChessPosT to;
        // A readable line is played on the fresh game, and PlayMove logs its own refusal only
        // while bad lines are still being logged; after one illegal move, later moves are tried on
        // a position that lacks it and may fail too.
        if (!ReadRecordMove(line, from, to)) {
            if (count_bad_line()) {
                VorpaLog() << StringPrintF("Couldn't read this line : \"%.64s\"\n", line.c_str());
            }
        } else if (!fresh.PlayMove(from, to, errors < kLoggedBadLines)) {
            if (count_bad_line()) {
                VorpaLog() << StringPrintF("Line %lld contains an illegal move : \"%.64s\"\n", this_line,
                                           line.c_str());
            }
        }
    }
    // A file that cannot be read (a folder, a failing disk) reads as nothing
    // at all, which would otherwise load as a new game.
    if (std::ferror(f.get()) != 0) {
        VorpaLog() << StringPrintF("Couldn't read the game record (%s)\n", file_name.c_str());
        return false;
    }
    // Any bad or illegal line rejects the whole record, and this game is left as it was; on
    // success the assignment below copies the board, history and turn and gives this game new
    // players.
    if (errors != 0) {
        VorpaLog() << StringPrintF("There were %lld errors in this file (%s)", errors, file_name.c_str()) << std::endl;
        return false;
    }
    *this = fresh;
    return true;
}
