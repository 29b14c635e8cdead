/*
 * Builds ChessGame states from one-line position notation and turns moves and squares into
 * comparable names. ReadPlacement turns the placement field into pieces with squares. PlacePieces
 * hands out the standard piece numbers through a NumberPool: corner rooks first, then every other
 * piece in scan order, and any piece beyond a side's set becomes a spare pawn promoted in place.
 * SetUpPosition then derives the castling flags, encodes the side to move and the en passant
 * square in the history and turn, and recomputes the legal moves. The chesstest helpers wrap this
 * and produce "E2E4"-style names.
 */
#include "ChessTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>

namespace {

// One piece read from the placement field; square is row * 8 + col, so A1 is 0 and H8 is 63.
struct PlacedPiece {
    int square;
    CHESS_PIECE_TYPE type;
    int color;
};

// Case-insensitive; any letter other than the six piece letters gives NUM_PIECE_TYPES.
CHESS_PIECE_TYPE TypeOfLetter(char letter)
{
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'p': return PAWN;
    case 'n': return KNIGHT;
    case 'b': return BISHOP;
    case 'r': return ROOK;
    case 'q': return QUEEN;
    case 'k': return KING;
    default: return NUM_PIECE_TYPES;
    }
}

// Scanning starts at row 7, the eighth rank. A '/' drops one row and a digit skips that many empty
// columns. For "r3k2r": r lands on 56, 3 skips to column 4, k lands on 60, 2 skips to column 7,
// and r lands on 63.
std::vector<PlacedPiece> ReadPlacement(const std::string& placement)
{
    std::vector<PlacedPiece> placed;
    int row = 7;
    int col = 0;
    for (char c : placement) {
        if (c == '/') {
            --row;
            col = 0;
        } else if (std::isdigit(static_cast<unsigned char>(c)) != 0) {
            col += c - '0';
        } else {
            // Uppercase letters are White and everything else is Black.
            const int color = std::isupper(static_cast<unsigned char>(c)) != 0 ? WHITE : BLACK;
            placed.push_back({row * 8 + col, TypeOfLetter(c), color});
            ++col;
        }
    }
    return placed;
}

// The standard numbers of each type, in the order they are handed out.
std::vector<int> NumbersOf(CHESS_PIECE_TYPE type)
{
    switch (type) {
    case PAWN: return {PAWNA, PAWNB, PAWNC, PAWND, PAWNE, PAWNF, PAWNG, PAWNH};
    case KNIGHT: return {KNIGHTB, KNIGHTG};
    case BISHOP: return {BISHOPC, BISHOPF};
    case ROOK: return {ROOKA, ROOKH};
    case QUEEN: return {QUEEND};
    case KING: return {KINGE};
    // With no numbers for NUM_PIECE_TYPES, TakeFree finds nothing and returns -1.
    case NUM_PIECE_TYPES: break;
    }
    return {};
}

// Returns ROOKA for a rook on its side's a-corner (square 0 for White, 56 for Black) and ROOKH on
// the h-corner (7 or 63), otherwise -1. For a black rook on 63: home is 56 and 56 + 7 matches, so
// the result is ROOKH.
int CornerRookNumber(const PlacedPiece& piece)
{
    const int home = piece.color == WHITE ? 0 : 56;
    if (piece.type != ROOK) {
        return -1;
    }
    if (piece.square == home) {
        return ROOKA;
    }
    return piece.square == home + 7 ? ROOKH : -1;
}

// Tracks which of the 16 piece numbers each colour has used. The returned set index is color * 16
// + num, so Take(1, PAWNE) gives 16 + 4 = 20.
class NumberPool {
public:
    int Take(int color, int num)
    {
        // Take marks the number without checking it, so taking a number twice is not refused.
        used[static_cast<std::size_t>(color)][static_cast<std::size_t>(num)] = true;
        return color * 16 + num;
    }

    // Picks the first unused number in NumbersOf order; -1 means the side's numbers of that type
    // are used up.
    int TakeFree(int color, CHESS_PIECE_TYPE type)
    {
        for (int num : NumbersOf(type)) {
            if (!used[static_cast<std::size_t>(color)][static_cast<std::size_t>(num)]) {
                return Take(color, num);
            }
        }
        return -1;
    }

private:
    std::array<std::array<bool, 16>, 2> used{};
};

// Each of the 64 squares is first given piece index -1, so only the listed pieces are placed from
// the pool.
void PlacePieces(ChessSet& set, const std::vector<PlacedPiece>& placed)
{
    set.ResetBoard();
    for (int square = 0; square < 64; ++square) {
        set.PlacePiece(-1, square);
    }
    NumberPool pool;
    // Corner rooks claim their numbers first. With White rooks on C3 and A1, the C3 rook is
    // scanned first and would otherwise take ROOKA, leaving ROOKH for the rook on A1.
    for (const PlacedPiece& piece : placed) {
        const int corner = CornerRookNumber(piece);
        if (corner != -1) {
            set.PlacePiece(pool.Take(piece.color, corner), piece.square);
        }
    }
    // Collects pieces whose type has no free number left, such as a third White knight.
    std::vector<PlacedPiece> beyond_the_set;
    for (const PlacedPiece& piece : placed) {
        if (CornerRookNumber(piece) != -1) {
            continue;
        }
        const int index = pool.TakeFree(piece.color, piece.type);
        if (index == -1) {
            beyond_the_set.push_back(piece);
        } else {
            set.PlacePiece(index, piece.square);
        }
    }
    // A piece beyond the standard set is a promoted one: a spare pawn of its
    // side is put on the square and promoted there.
    for (const PlacedPiece& piece : beyond_the_set) {
        set.PlacePiece(pool.TakeFree(piece.color, PAWN), piece.square);
        // The pawn just placed is looked up by its square and promoted to the piece's type.
        set.PromotePawn(set.GetConstantPieceAt(piece.square), piece.type);
    }
}

} // namespace

// Fields missing from the string keep their defaults ("w", "-", "-"), because a failed extraction
// leaves the string unchanged.
void ChessGameTestAccess::SetUpPosition(ChessGame& game, const std::string& position)
{
    std::istringstream fields(position);
    std::string placement;
    std::string side = "w";
    std::string castling = "-";
    std::string passant = "-";
    fields >> placement >> side >> castling >> passant;

    // Starts from a fresh game so no state from the previous position remains.
    game = ChessGame();
    PlacePieces(game.cset, ReadPlacement(placement));

    for (int color : {BLACK, WHITE}) {
        const bool white = color == WHITE;
        CHESS_PLAYER_INFO& info = game.pinfo[static_cast<std::size_t>(color)];
        // A king that is not on E1 (4) or E8 (60) counts as moved; a missing castling letter marks
        // that rook as moved.
        info.king_moved = game.cset.GetKingPos(white).Index() != (white ? 4 : 60);
        info.king_rook_moved = castling.find(white ? 'K' : 'k') == std::string::npos;
        info.queen_rook_moved = castling.find(white ? 'Q' : 'q') == std::string::npos;
    }

    // Any side field other than "b" means White to move.
    const bool black_to_move = side == "b";
    game.history.clear();
    if (passant != "-") {
        // The double step that opened the en passant square is the move just
        // made; the pawn is stepped back for a moment to record it.
        std::string square_name = passant;
        // ChessPosT reads only uppercase columns, so "e3" becomes "E3".
        square_name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(square_name[0])));
        const ChessPosT over(square_name);
        // For "E3" with Black to move, step is 1, so from is E2 and to is E4. For "D6" with White
        // to move, step is -1, so from is D7 and to is D5.
        const int step = black_to_move ? 1 : -1;
        const ChessPosT from = over.MovedBy(0, -step);
        const ChessPosT to = over.MovedBy(0, step);
        // The pawn is moved back to from so that the ChessMove built from the set finds it on the
        // from square; it is then returned to to.
        game.cset.DirectMove(to.Index(), from.Index());
        const ChessMove double_step(CHESS_MOVE(from, to), &game.cset);
        game.cset.DirectMove(from.Index(), to.Index());
        // The placeholder keeps the parity: White to move ends with two history entries and Black
        // with one, so an odd turn means Black.
        if (!black_to_move) {
            game.history.push_back(ChessMove());
        }
        game.history.push_back(double_step);
    } else if (black_to_move) {
        game.history.push_back(ChessMove());
    }
    game.turn = static_cast<int>(game.history.size());
    // Recomputed last, after the pieces, flags and turn are all set.
    game.available_moves = game.FindLegalMoves();
}

namespace chesstest {

ChessGame GameFrom(const std::string& position)
{
    ChessGame game;
    ChessGameTestAccess::SetUpPosition(game, position);
    return game;
}

std::vector<std::string> MoveNames(const std::vector<ChessMove>& moves)
{
    std::vector<std::string> names;
    for (const ChessMove& move : moves) {
        // Concatenates the two square names, for example "E2" + "E4" gives "E2E4".
        names.push_back(move.FromPosition() + move.ToPosition());
    }
    return names;
}

std::vector<std::string> MoveNamesFrom(const std::vector<ChessMove>& moves, const std::string& from)
{
    std::vector<std::string> names;
    for (const ChessMove& move : moves) {
        // The comparison is exact, so from must be uppercase, like "E2".
        if (move.FromPosition() == from) {
            names.push_back(move.FromPosition() + move.ToPosition());
        }
    }
    return names;
}

std::vector<std::string> SquareNames(const ChessPosList& squares)
{
    std::vector<std::string> names;
    for (const ChessPosT& square : squares) {
        names.push_back(square.ToString());
    }
    return names;
}

bool HasMove(const ChessGame& game, const std::string& move)
{
    const std::vector<std::string> names = MoveNames(game.GetLegalMoves());
    return std::find(names.begin(), names.end(), move) != names.end();
}

void Play(ChessGame& game, const std::vector<std::string>& moves)
{
    for (const std::string& move : moves) {
        // The move is split into its first two characters and the next two. A failing ASSERT_TRUE
        // returns from Play only, so later moves are skipped and the caller keeps running.
        ASSERT_TRUE(game.Move(move.substr(0, 2), move.substr(2, 2))) << move;
    }
}

} // namespace chesstest
