/*
 * Draws a chess board by cutting piece images from a tile sheet, rendering the empty board once
 * into an image, and drawing the frame, that image and the tinted pieces on each Draw2D.
 * ChessSetView's constructor loads the sheet and builds the board image. Because the square
 * colours are baked into that image, SetColors rebuilds it. The piece tints are applied only at
 * draw time.
 */
#include "backend/ChessView.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/Image.hpp"

#include <utility>

namespace {

// The tile of piece type t starts at x = t * 128, so type 2 starts at x 256.
constexpr int kTileSize = 128;
const VorpaColor kFrameColor(0, 255, 0, 255);
const VorpaColor kBoardBackground(0, 0, 0, 255);

bool Usable(VorpaImage* img)
{
    return img != nullptr && img->Valid();
}

} // namespace

// ------------------------------------------------------------ ChessImageSet

ChessImageSet::~ChessImageSet()
{
    FreeImageSet();
}

void ChessImageSet::FreeImageSet()
{
    // The window is set only in UseImageSet, before anything is loaded, so without it there is
    // nothing to free.
    if (window == nullptr) {
        return;
    }
    for (int type = 0; type < NUM_PIECE_TYPES; ++type) {
        images_black[type].reset();
        images_white[type].reset();
    }
    if (image_set != nullptr) {
        window->FreeImage(image_set);
        image_set = nullptr;
    }
}

bool ChessImageSet::UseImageSet(VorpaGraphicsContext* win, std::string image_path)
{
    if (win == nullptr) {
        throw VorpaException("Invalid window passed to ChessPieceSet::UseImageSet.\n");
    }
    window = win;
    // Any earlier sheet and its tiles are dropped before loading, so a failed load leaves the set
    // empty rather than holding the old images.
    FreeImageSet();
    image_set = window->LoadImageFromFile(std::move(image_path), VIDEO_IMAGE);
    // CutTiles runs only on a usable sheet; after either failure, whatever was cut so far is
    // freed.
    if (!Usable(image_set) || !CutTiles()) {
        FreeImageSet();
        return false;
    }
    return true;
}

bool ChessImageSet::CutTiles()
{
    for (int type = 0; type < NUM_PIECE_TYPES; ++type) {
        const int x = type * kTileSize;
        images_black[type].reset(window->CreateSubImage(image_set, x, 0, kTileSize, kTileSize, "Nemo"));
        images_white[type].reset(window->CreateSubImage(image_set, x, kTileSize, kTileSize, kTileSize, "Nemo"));
        if (!Usable(images_black[type].get()) || !Usable(images_white[type].get())) {
            // This returns at the first unusable tile, leaving the earlier tiles for the caller's
            // FreeImageSet.
            return false;
        }
    }
    return true;
}

VorpaImage* ChessImageSet::GetPieceImage(bool white, CHESS_PIECE_TYPE type) const
{
    // Only the upper bound is checked, since type indexes the arrays directly.
    if (type >= NUM_PIECE_TYPES) {
        return nullptr;
    }
    return white ? images_white[type].get() : images_black[type].get();
}

// ------------------------------------------------------------- ChessSetView

ChessSetView::ChessSetView(VorpaGraphicsContext* win, const ChessSet* chess_set) : cset(chess_set), window(win)
{
    SetupBoardImages(CHESS_TILE_SHEET_PATH);
}

void ChessSetView::SetupBoardImages(std::string chess_set_image_path)
{
    if (window == nullptr) {
        return;
    }
    // A sheet that does not load, or one too small to cut every tile from,
    // leaves the pieces without images; the board is still worth drawing,
    // and the caller can ask HasPieceImages.
    image_set.UseImageSet(window, std::move(chess_set_image_path));
    // The board is built whether or not the sheet loaded.
    SetupBoard();
}

void ChessSetView::SetupBoard()
{
    FreeBoardImage();
    BuildBoardImage();
}

void ChessSetView::FreeBoardImage()
{
    if (window != nullptr && board_image != nullptr) {
        window->FreeImage(board_image);
        board_image = nullptr;
    }
}

void ChessSetView::BuildBoardImage()
{
    if (window == nullptr) {
        return;
    }
    FreeBoardImage();
    // 8 cells of 128 make a 1024 x 1024 image.
    board_image = window->CreateImage(cell_width * 8, cell_height * 8, VIDEO_IMAGE, "Nemo");
    if (!Usable(board_image)) {
        FreeBoardImage();
        return;
    }
    // The target stays on the board image: whoever draws next sets its own.
    window->SetDrawingTarget(board_image);
    window->Clear(kBoardBackground);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Equal parity is dark: A1 (0,0) is dark and B1 (1,0) is light.
            const bool dark = (x % 2) == (y % 2); // A1 is dark
            window->DrawFilledRectangle(GetPositionRectangle(static_cast<char>('A' + x), static_cast<char>('1' + y)),
                                        dark ? black : white);
        }
    }
}

Rectangle ChessSetView::GetPositionRectangle(char col, char row) const
{
    // For C2 the index is 2 + 1 * 8 = 10, giving x 256 and y ('8' - '2') * 128 = 768, since row 8
    // is drawn at the top.
    const int index = (col - 'A') + (row - '1') * 8;
    if (index < 0 || index > 63) {
        return BADRECTANGLE;
    }
    return Rectangle((col - 'A') * cell_width, ('8' - row) * cell_height, cell_width, cell_height);
}

Rectangle ChessSetView::GetPositionRectangle(const std::string& pos) const
{
    // Characters after the first two are ignored.
    if (pos.size() < 2) {
        return BADRECTANGLE;
    }
    return GetPositionRectangle(pos[0], pos[1]);
}

void ChessSetView::Draw2D(int xpos, int ypos)
{
    if (window == nullptr) {
        return;
    }
    // Its lines run 10 pixels outside the board, so the 20-pixel frame lies
    // wholly around the board on every side.
    const int inset = frame_thickness / 2;
    // The rectangle spans from xpos - 10 to xpos + 1034 across, and likewise down.
    window->DrawRectangle(xpos - inset, ypos - inset, 8 * cell_width + frame_thickness,
                          8 * cell_height + frame_thickness, frame_thickness, kFrameColor);
    // If the board image could not be created it is null; the frame and pieces are still drawn.
    if (board_image != nullptr) {
        window->Draw(board_image, static_cast<float>(xpos), static_cast<float>(ypos), DRAW_NORMAL);
    }
    DrawPieces(xpos, ypos);
}

void ChessSetView::DrawPieces(int xpos, int ypos)
{
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const char col = static_cast<char>('A' + x);
            const char row = static_cast<char>('1' + y);
            // The model is read afresh on every draw, so moves show without notifying the view.
            const ChessPiece* piece = cset->GetConstantPieceAt(col, row);
            if (piece == nullptr) {
                continue;
            }
            const bool is_white = piece->Color() == WHITE;
            VorpaImage* const image = image_set.GetPieceImage(is_white, piece->Type());
            // Without a tile sheet the pieces have no pictures: the side list
            // still names them.
            if (image == nullptr) {
                continue;
            }
            Rectangle where = GetPositionRectangle(col, row);
            where.MoveBy(xpos, ypos);
            // Each piece is tinted with its own side's colour, the same colour as that side's
            // squares.
            window->DrawTinted(image, where.X(), where.Y(), is_white ? white : black);
        }
    }
}

void ChessSetView::SetColors(VorpaColor cblack, VorpaColor cwhite)
{
    black = cblack;
    white = cwhite;
    // Only the board image holds the colours; the pieces pick up the new tints on their next draw.
    SetupBoard();
}

// ------------------------------------------------------------ ChessGameView

ChessGameView::ChessGameView(const ChessGame* cgame, VorpaGraphicsContext* win)
    : game(cgame), csetview(win, &cgame->GetBoard())
{
}

void ChessGameView::SetColors(VorpaColor cblack, VorpaColor cwhite)
{
    csetview.SetColors(cblack, cwhite);
}
