#ifndef ZELK_BACKEND_CHESSMODEL_HPP
#define ZELK_BACKEND_CHESSMODEL_HPP

// The chess rules: squares, moves, pieces, the board and the game with its
// legal-move generation, check test and history. Nothing here knows of
// windows; the only outside services used are the log, StringPrintF and,
// for game records, the path clean-up and the line reader.
//
// Board coordinates: column 0-7 is A-H, row 0-7 is 1-8, and the board index
// of a square is row * 8 + column (A1 = 0, H8 = 63).

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

inline constexpr int BLACK = 0;
inline constexpr int WHITE = 1;

enum CHESS_PIECE_TYPE : std::uint8_t {
    PAWN = 0,
    KNIGHT = 1,
    BISHOP = 2,
    ROOK = 3,
    QUEEN = 4,
    KING = 5,
    NUM_PIECE_TYPES = 6
};

// Which of a side's sixteen pieces a piece is, named after its starting column.
enum CHESS_PIECE_NUM : std::uint8_t {
    PAWNA = 0,
    PAWNB = 1,
    PAWNC = 2,
    PAWND = 3,
    PAWNE = 4,
    PAWNF = 5,
    PAWNG = 6,
    PAWNH = 7,
    KNIGHTB = 8,
    KNIGHTG = 9,
    BISHOPC = 10,
    BISHOPF = 11,
    ROOKA = 12,
    ROOKH = 13,
    QUEEND = 14,
    KINGE = 15,
    NUM_CHESS_PIECES = 16
};

// One square packed into a byte: column in the high half, row in the low
// half. A half of 8 or more means "no column" or "no row"; the setters store
// 15 for it, so 0xFF is the fully invalid square.
class ChessPosT {
public:
    std::int8_t rc;

    ChessPosT();
    explicit ChessPosT(int index);
    ChessPosT(char col, char row);
    ChessPosT(int col, int row);
    explicit ChessPosT(const std::string& pos);
    ChessPosT(const ChessPosT& other) = default;
    ChessPosT& operator=(const ChessPosT& other) = default;

    int Col() const;
    int Row() const;
    int Index() const;

    void SetCol(int col);
    void SetRow(int row);
    void SetCol(char col);
    void SetRow(char row);
    void SetPos(const std::string& pos);

    ChessPosT MovedBy(int dx, int dy) const;
    std::string ToString() const;

    bool operator<(const ChessPosT& other) const;

private:
    std::uint8_t Bits() const;
    void SetBits(unsigned bits);
};

// A move as two squares, the from square first. The 16-bit word m() packs
// both bytes (from square in the low byte) for a quick comparison.
struct CHESS_MOVE {
    ChessPosT pos[2];

    CHESS_MOVE() = default;
    CHESS_MOVE(const std::string& startpos, const std::string& endpos);
    CHESS_MOVE(ChessPosT from, ChessPosT to);

    std::uint16_t m() const;
    bool operator==(const CHESS_MOVE& other) const;
};

class ChessSet;

// A move as the game records it: the squares and the indices of the moving
// and the taken piece at the time the move was made (-1 for none).
class ChessMove {
public:
    ChessMove() = default;
    ChessMove(const CHESS_MOVE& chess_move, const ChessSet* set);

    bool operator==(const ChessMove& other) const;

    void SetFromColumn(char col);
    void SetFromRow(char row);
    void SetDestColumn(char col);
    void SetDestRow(char row);

    std::string FromPosition() const;
    std::string ToPosition() const;
    ChessPosT FromPos() const;
    ChessPosT ToPos() const;
    CHESS_MOVE Move() const;
    int BoardIndexFrom() const;
    int BoardIndexTo() const;
    int PieceIndexMove() const;
    int PieceIndexTaken() const;

private:
    CHESS_MOVE move;
    int move_piece_index = -1;
    int taken_piece_index = -1;
};

class ChessPiece {
public:
    ChessPiece() = default;
    ChessPiece(CHESS_PIECE_TYPE piece_type, CHESS_PIECE_NUM piece_num, bool is_white);

    void SetPositionIndex(int index);

    int Color() const;
    int PosIndex() const;
    CHESS_PIECE_TYPE Type() const;
    CHESS_PIECE_NUM Num() const;
    bool Taken() const;

    bool operator==(const ChessPiece& other) const;
    // By side-list key (see SortPiecesByNum); equal keys compare false.
    bool operator<(const ChessPiece& other) const;

private:
    CHESS_PIECE_TYPE type = NUM_PIECE_TYPES;
    CHESS_PIECE_NUM num = NUM_CHESS_PIECES;
    bool white = false;
    int pos_index = -1;
};

int BoardIndexFromString(const std::string& location);
std::string BoardPositionFromIndex(int index);
std::string ChessPieceTypeString(CHESS_PIECE_TYPE t);
std::string ChessPieceNumString(CHESS_PIECE_NUM n);

// Black's pieces first in number order, then White's.
template <typename PiecePointer>
bool SortPiecesByNum(PiecePointer a, PiecePointer b)
{
    const int key_a = a->Num() + (a->Color() == WHITE ? 16 : 0);
    const int key_b = b->Num() + (b->Color() == WHITE ? 16 : 0);
    return key_a < key_b;
}

// The target squares of one piece. Its capacity covers the most any piece
// can reach (a queen: 27), so generating moves never allocates.
class ChessPosList {
public:
    static constexpr std::size_t kCapacity = 32;

    void push_back(ChessPosT pos);
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const ChessPosT* begin() const { return squares.data(); }
    const ChessPosT* end() const { return squares.data() + count; }
    const ChessPosT& operator[](std::size_t i) const { return squares[i]; }

private:
    std::array<ChessPosT, kCapacity> squares;
    std::size_t count = 0;
};

// The board. Piece index: 0-15 are Black's pieces by number, 16-31 White's,
// 32 + k the k-th piece created by promotion, -1 no piece. It moves pieces
// mechanically and judges no legality.
class ChessSet {
public:
    ChessSet();

    void ResetBoard();
    void FreeExtraPieces();
    void ConstructPieces();
    void ClearBoard();
    void SetupBoard();

    void PlacePiece(int piecenum, const std::string& pos);
    void PlacePiece(int piecenum, int board_index);
    void DirectMove(const std::string& startpos, const std::string& endpos);
    void DirectMove(int from, int to);
    void PromotePawn(const ChessPiece* pawn, CHESS_PIECE_TYPE type);
    void Castle(int color, bool kingside);
    void Move(const std::string& startpos, const std::string& endpos);
    void Move(int from, int to);

    ChessPiece* GetPieceFromIndex(int index);
    const ChessPiece* GetConstantPieceFromIndex(int index) const;
    ChessPiece* GetPieceAt(int index);
    const ChessPiece* GetConstantPieceAt(int index) const;
    ChessPiece* GetPieceAt(const std::string& pos);
    const ChessPiece* GetConstantPieceAt(const std::string& pos) const;
    ChessPiece* GetPieceAt(char col, char row);
    const ChessPiece* GetConstantPieceAt(char col, char row) const;

    int GetPieceIndexAt(int board_index) const;
    int GetPieceIndexAt(const std::string& pos) const;
    int GetPieceIndexAt(char col, char row) const;

    std::vector<int> GetPieceIndices() const;
    std::vector<const ChessPiece*> GetPieceList() const;
    ChessPosT GetKingPos(bool white) const;

private:
    void MoveBetween(int from, int to, bool may_castle);
    bool CastleFromKingMove(int color, int from, int to);

    std::array<std::int8_t, 64> board{};
    ChessPiece pieces[2][16];
    std::vector<ChessPiece> extra_pieces;
};

enum CHESS_GAME_STATE {
    CHESS_GAME_PLAY = 0,
    CHESS_GAME_STALEMATE = 1,
    CHESS_GAME_DRAW = 2,
    CHESS_GAME_WINNER = 3
};

struct CHESS_PLAYER_INFO {
    bool king_moved = false;
    bool king_rook_moved = false;
    bool queen_rook_moved = false;
};

class ChessPlayer;

// One game between two players on one board. A move is played only when it
// stands in the list of legal moves of the side to move. There is no mate,
// stalemate or draw detection, and promotion is always to a queen.
class ChessGame {
public:
    ChessGame();
    ChessGame(const ChessGame& other);
    ChessGame& operator=(const ChessGame& other);
    ~ChessGame();

    void SetupLocalHumanGame();
    void FreePlayers();

    bool GetPreviousMove(ChessMove* store) const;

    void SetHumanPlayerFromPos(ChessPosT from);
    void SetHumanPlayerToPos(ChessPosT to);
    ChessPosT GetHumanPlayerFromPos() const;
    ChessPosT GetHumanPlayerToPos() const;
    bool AdvanceHumanPlayer();

    bool Move(const std::string& startpos, const std::string& endpos);

    std::vector<ChessMove> GetLegalMoves() const;
    std::map<ChessPosT, std::vector<ChessMove>> GetMoveMap() const;
    ChessPiece* GetPieceAt(ChessPosT pos);
    const ChessPiece* GetConstantPieceAt(ChessPosT pos) const;
    std::vector<const ChessPiece*> GetPieceList() const;
    const ChessSet& GetBoard() const;

    bool WhitesTurn() const;
    bool BlacksTurn() const;

    void PromotePawn(char col, char row, CHESS_PIECE_TYPE promote_type);

    bool RewindHistory(unsigned int NREWIND);
    bool FastForwardHistory(unsigned int NFORWARD);
    bool TraverseHistory(unsigned int NMOVES, bool backward);

    // Game records: the text file folder/name_zelkgame.txt with one move per
    // line ("E2->E4"), in the order played from the standard position; lines
    // starting with "#" are comments. Saving writes the whole history and
    // replaces an old record only once the new one is complete. Loading
    // replays the record in a fresh game and takes it over only when every
    // line was a legal move; false, with the reasons in the log, otherwise.
    bool SaveGame(const std::string& path, const std::string& name) const;
    bool LoadGame(const std::string& path, const std::string& name);

    // Target squares of a piece of the colour (WHITE or BLACK) standing on
    // start, in the fixed order the client shows them. The forms without a
    // board read the game's own board.
    ChessPosList GetPawnMoves(const ChessSet* pset, ChessPosT start, int color) const;
    ChessPosList GetKnightMoves(const ChessSet* pset, ChessPosT start, int color) const;
    ChessPosList GetBishopMoves(const ChessSet* pset, ChessPosT start, int color) const;
    ChessPosList GetRookMoves(const ChessSet* pset, ChessPosT start, int color) const;
    ChessPosList GetQueenMoves(const ChessSet* pset, ChessPosT start, int color) const;
    ChessPosList GetKingMoves(const ChessSet* pset, ChessPosT start, int color) const;
    ChessPosList GetPawnMoves(ChessPosT start, int color) const;
    ChessPosList GetKnightMoves(ChessPosT start, int color) const;
    ChessPosList GetBishopMoves(ChessPosT start, int color) const;
    ChessPosList GetRookMoves(ChessPosT start, int color) const;
    ChessPosList GetQueenMoves(ChessPosT start, int color) const;
    ChessPosList GetKingMoves(ChessPosT start, int color) const;

    ChessPosList GetPieceMoves(const ChessSet* pset, ChessPosT start) const;
    ChessPosList GetPieceMoves(const ChessSet* pset, int index) const;
    ChessPosList GetPieceMoves(ChessPosT start) const;
    ChessPosList GetPieceMoves(int index) const;

    std::vector<ChessMove> FindLegalMoves() const;
    // color: non-zero means White.
    bool KingInCheck(const ChessSet* pset, int color) const;

private:
    friend class ChessGameTestAccess;

    using MoveGenerator = ChessPosList (ChessGame::*)(const ChessSet*, ChessPosT, int) const;
    static const std::array<MoveGenerator, NUM_PIECE_TYPES> move_generators;

    const ChessMove* PreviousMove() const;
    void AddSlidingMoves(ChessPosList& list, const ChessSet* pset, ChessPosT start, int color,
                         const int (&directions)[4][2]) const;
    void AddCastlingMoves(ChessPosList& list, const ChessSet* pset, ChessPosT start, int color) const;
    void AddLegalMovesOf(const ChessPiece& piece, int side, ChessSet& test, std::vector<ChessMove>& legal) const;
    bool IsLegal(const ChessMove& candidate, int side, ChessSet& test) const;
    bool CastlingPassesSafely(int from, int to, int side, ChessSet& test) const;
    // A move that is not available is logged unless the caller says it
    // reports it itself.
    bool PlayMove(ChessPosT from, ChessPosT to, bool log_refusal = true);
    void CaptureEnPassant(const ChessPiece& mover, ChessPosT from, ChessPosT to);
    void NoteCastlingFlags(const ChessPiece& mover);
    void RecordMove(const ChessMove& played);

    ChessSet cset;
    std::vector<ChessMove> history;
    int turn = 0;
    CHESS_GAME_STATE game_state = CHESS_GAME_PLAY;
    std::array<CHESS_PLAYER_INFO, 2> pinfo{};
    std::unique_ptr<ChessPlayer> pblack;
    std::unique_ptr<ChessPlayer> pwhite;
    ChessPosT nextfrompos;
    ChessPosT nexttopos;
    std::vector<ChessMove> available_moves;
};

#endif // ZELK_BACKEND_CHESSMODEL_HPP
