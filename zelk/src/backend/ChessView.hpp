#ifndef ZELK_BACKEND_CHESSVIEW_HPP
#define ZELK_BACKEND_CHESSVIEW_HPP

// The board view: draws a board of the chess rules into a window. The board
// is 1024 x 1024 board pixels, 128 x 128 a square, row 8 at the top; the
// pieces are tiles of a tile sheet tinted with their side's colour. The view
// only reads the chess model.

#include "backend/ChessModel.hpp"

#include "Vorpa/Area.hpp"
#include "Vorpa/Color.hpp"

#include <array>
#include <memory>
#include <string>

class VorpaGraphicsContext;
class VorpaImage;

inline constexpr const char* CHESS_TILE_SHEET_PATH = "res/tilesets/ChessPiecesByVantalisk.png";

// The twelve piece images cut out of a tile sheet of 6 x 2 tiles of
// 128 x 128: one column per piece type, Black's pieces in the top row and
// White's in the second.
class ChessImageSet {
public:
    ChessImageSet() = default;
    ChessImageSet(const ChessImageSet&) = delete;
    ChessImageSet& operator=(const ChessImageSet&) = delete;
    ~ChessImageSet();

    // Loads the sheet through the window and cuts it; false, with the set
    // left empty, when it does not load or cannot be cut. A null window is
    // misuse and raises.
    bool UseImageSet(VorpaGraphicsContext* win, std::string image_path);
    void FreeImageSet();

    // Null for NUM_PIECE_TYPES, and for every type while no sheet is in use.
    VorpaImage* GetPieceImage(bool white, CHESS_PIECE_TYPE type) const;

private:
    using PieceImages = std::array<std::unique_ptr<VorpaImage>, NUM_PIECE_TYPES>;

    bool CutTiles();

    VorpaGraphicsContext* window = nullptr;
    // The sheet belongs to the window; the piece images share its pixels and
    // belong to this set, so they go first.
    VorpaImage* image_set = nullptr;
    PieceImages images_black;
    PieceImages images_white;
};

// A board, its rendered empty board image in the two side colours, and the
// piece images.
class ChessSetView {
public:
    ChessSetView(VorpaGraphicsContext* win, const ChessSet* chess_set);
    ChessSetView(const ChessSetView&) = delete;
    ChessSetView& operator=(const ChessSetView&) = delete;
    // The board image stays with the window, which frees it with the rest of
    // its images.
    ~ChessSetView() = default;

    void SetupBoardImages(std::string chess_set_image_path);
    void SetupBoard();
    void FreeBoardImage();
    void BuildBoardImage();

    // The square's area in board pixels; BADRECTANGLE when the square's
    // index, column + row * 8, lies outside the board.
    Rectangle GetPositionRectangle(char col, char row) const;
    Rectangle GetPositionRectangle(const std::string& pos) const;

    // The frame, the board and the pieces with the board's top left corner
    // at (xpos, ypos).
    void Draw2D(int xpos, int ypos);

    void SetColors(VorpaColor cblack, VorpaColor cwhite);
    VorpaColor BlackColor() const { return black; }
    VorpaColor WhiteColor() const { return white; }
    bool HasPieceImages() const { return image_set.GetPieceImage(true, PAWN) != nullptr; }
    VorpaImage* BoardImage() const { return board_image; }

    static constexpr int cell_width = 128;
    static constexpr int cell_height = 128;
    static constexpr int frame_thickness = 20;

private:
    void DrawPieces(int xpos, int ypos);

    const ChessSet* cset;
    VorpaGraphicsContext* window;
    VorpaImage* board_image = nullptr;
    ChessImageSet image_set;
    VorpaColor black{0, 0, 255, 255};
    VorpaColor white{255, 255, 0, 255};
};

// A view of a game's board with the client's side colours.
class ChessGameView {
public:
    // The game must outlive the view; a new game is assigned to it in place.
    ChessGameView(const ChessGame* cgame, VorpaGraphicsContext* win);

    // Rebuilds the board image in the new colours at once.
    void SetColors(VorpaColor cblack, VorpaColor cwhite);
    VorpaColor BlackTeamColor() const { return csetview.BlackColor(); }
    VorpaColor WhiteTeamColor() const { return csetview.WhiteColor(); }

    void Draw2D() { csetview.Draw2D(0, 0); }

    const ChessGame* Game() const { return game; }
    const ChessSetView& SetView() const { return csetview; }

private:
    const ChessGame* game;
    ChessSetView csetview;
};

#endif // ZELK_BACKEND_CHESSVIEW_HPP
