#include "ChessClient.hpp"

#include "Vorpa/Alignment.hpp"
#include "Vorpa/Font.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/Input.hpp"
#include "Vorpa/InputHandler.hpp"
#include "Vorpa/Logging.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Color.hpp"

#include <allegro5/allegro_color.h>

#include <algorithm>
#include <cmath>

namespace {

const VorpaColor kBackground(0, 0, 0, 255);
const VorpaColor kListText(255, 255, 255, 255);

constexpr int kPickupThickness = 10;
constexpr int kPickupInnerThickness = 5;
constexpr int kSideListWidth = 240;
constexpr int kSideListTop = 10;
// A piece's squares close under its name, and a little more room before the
// next piece. The layout was made for capitals that fit in 10 pixels: a
// taller font spaces the lines by its own line height instead, so that no
// line is written over the one above it.
constexpr int kNameLineAdvance = 10;
constexpr int kPieceGap = 2;

constexpr unsigned kLeftButton = 1;
constexpr unsigned kRightButton = 2;

// Both sides at full saturation and value: only the hues turn.
VorpaColor SideColor(double hue)
{
    return GetVorpaColor(al_color_hsv(static_cast<float>(hue), 1.0f, 1.0f));
}

std::string SideListName(const ChessPiece& piece)
{
    return StringPrintF("%s %s %s", piece.Color() == WHITE ? "WHITE" : "BLACK", ChessPieceNumString(piece.Num()).c_str(),
                        piece.Taken() ? "XX" : " ");
}

std::string SideListTargets(const std::vector<ChessMove>& targets)
{
    std::string squares;
    for (const ChessMove& move : targets) {
        squares += move.ToPos().ToString() + " ";
    }
    return StringPrintF("%s", squares.c_str());
}

} // namespace

ChessClient::ChessClient(VorpaGraphicsContext* win) : window(win), gview(&game, win)
{
    window->DrawToBackBuffer();
    const double minscale = std::min(window->Width() / double(kBoardPixels), window->Height() / double(kBoardPixels));
    t = window->GetTransformer()->GetViewTransform();
    t.Scale(minscale, minscale, 1.0);
    inverse = t;
    inverse.Invert();
    legal_move_map = game.GetMoveMap();
}

void ChessClient::ApplyHues()
{
    gview.SetColors(SideColor(h1), SideColor(h2));
}

// ------------------------------------------------------------------ events

void ChessClient::HandleEvent(const VorpaEvent& event)
{
    switch (event.type) {
    case VORPA_EVENT_DISPLAY_CLOSE:
        quit = true;
        break;
    case VORPA_EVENT_KEY_DOWN:
        HandleKeyDown(event.keyboard.keycode);
        break;
    case VORPA_EVENT_MOUSE_AXES:
        Hover(event.mouse.x, event.mouse.y);
        break;
    case VORPA_EVENT_MOUSE_BUTTON_DOWN:
        if (event.mouse.button == kLeftButton) {
            PickUpOrPlay();
        } else if (event.mouse.button == kRightButton && ppickup != nullptr) {
            PutDown();
        }
        break;
    case VORPA_EVENT_TIMER:
        redraw = true;
        break;
    default:
        break;
    }
}

void ChessClient::HandleKeyDown(int keycode)
{
    if (keycode == VORPA_KEY_ESCAPE) {
        quit = true;
        return;
    }
    if (keycode == VORPA_KEY_R && input_key_held(VORPA_KEY_ANY_CTRL) && input_key_press(VORPA_KEY_R)) {
        StartNewGame();
    }
    TurnHues();
}

// The highlights of the old game stay until the pointer moves onto another
// piece.
void ChessClient::StartNewGame()
{
    game = ChessGame();
    phover = nullptr;
    ppickup = nullptr;
    legal_move_map = game.GetMoveMap();
    redraw = true;
}

// fmod keeps the sign: turning left from 0 gives -10, which the colour
// conversion takes as 350.
void ChessClient::TurnHues()
{
    double& hue = input_key_held(VORPA_KEY_ANY_SHIFT) ? h2 : h1;
    bool turned = false;
    if (input_key_press(VORPA_KEY_LEFT)) {
        hue = std::fmod(hue - kHueStep, 360.0);
        turned = true;
    }
    if (input_key_press(VORPA_KEY_RIGHT)) {
        hue = std::fmod(hue + kHueStep, 360.0);
        turned = true;
    }
    if (turned) {
        ApplyHues();
    }
}

void ChessClient::WindowToBoard(double& x, double& y) const
{
    double z = 0.0;
    inverse.ApplyTransformation(x, y, z);
}

void ChessClient::Hover(int window_x, int window_y)
{
    double x = window_x;
    double y = window_y;
    WindowToBoard(x, y);
    // Truncated toward zero: a point just left of or below the board still
    // counts as column or row 0.
    const int col = static_cast<int>(x / kSquarePixels);
    const int row = static_cast<int>((kBoardPixels - y) / kSquarePixels);
    dest = ChessPosT();
    if (col < 0 || col > 7) {
        phover = nullptr;
        if (ppickup == nullptr) {
            moves.clear();
        }
        return;
    }
    if (row < 0 || row > 7) {
        return;
    }
    dest = ChessPosT(col, row);
    const ChessPiece* const previous = phover;
    phover = game.GetConstantPieceAt(dest);
    if (phover != previous && ppickup == nullptr) {
        moves = MovesFrom(dest);
    }
}

void ChessClient::PickUpOrPlay()
{
    if (ppickup == nullptr) {
        if (phover == nullptr) {
            return;
        }
        from = ChessPosT(phover->PosIndex());
        if (!MovesFrom(from).empty()) {
            ppickup = phover;
            game.SetHumanPlayerFromPos(from);
        }
        return;
    }
    game.SetHumanPlayerToPos(dest);
    const bool advance = game.AdvanceHumanPlayer();
    if (advance) {
        legal_move_map = game.GetMoveMap();
        phover = nullptr;
        ppickup = nullptr;
        redraw = true;
    }
    VorpaLog() << StringPrintF("Advance Human Player return %s\n", advance ? "true" : "false");
}

void ChessClient::PutDown()
{
    phover = nullptr;
    ppickup = nullptr;
    redraw = true;
    moves.clear();
}

const std::vector<ChessMove>& ChessClient::MovesFrom(ChessPosT square) const
{
    static const std::vector<ChessMove> none;
    const auto found = legal_move_map.find(square);
    return found == legal_move_map.end() ? none : found->second;
}

// ----------------------------------------------------------------- drawing

void ChessClient::DrawFrame()
{
    window->DrawToBackBuffer();
    Transformer* const transformer = window->GetTransformer();
    transformer->PushViewTransform(t);
    window->Clear(kBackground);
    gview.Draw2D();
    DrawHighlights();
    transformer->PopViewTransform();
    DrawSideList();
    window->FlipDisplay();
    redraw = false;
}

void ChessClient::DrawSquareFrame(ChessPosT square, VorpaColor outer, VorpaColor inner)
{
    const Rectangle area = gview.SetView().GetPositionRectangle(square.ToString());
    window->DrawRectangle(area, kPickupThickness, outer);
    window->DrawRectangle(area, kPickupInnerThickness, inner);
}

void ChessClient::DrawHighlights()
{
    const VorpaColor black = gview.BlackTeamColor();
    const VorpaColor white = gview.WhiteTeamColor();
    if (ppickup != nullptr) {
        DrawSquareFrame(ChessPosT(ppickup->PosIndex()), black, white);
    }
    for (const ChessMove& move : moves) {
        DrawSquareFrame(move.ToPos(), white, black);
    }
}

std::vector<std::string> ChessClient::SideListLines() const
{
    std::vector<const ChessPiece*> pieces = game.GetPieceList();
    // A promoted queen shares its number with the original: keep the board's
    // order between them, so the list does not shuffle from frame to frame.
    std::stable_sort(pieces.begin(), pieces.end(), SortPiecesByNum<const ChessPiece*>);
    std::vector<std::string> lines;
    for (const ChessPiece* piece : pieces) {
        const bool listed = game.WhitesTurn()   ? piece->Color() == WHITE
                            : game.BlacksTurn() ? piece->Color() == BLACK
                                                : true;
        if (!listed) {
            continue;
        }
        lines.push_back(SideListName(*piece));
        lines.push_back(SideListTargets(MovesFrom(ChessPosT(piece->PosIndex()))));
    }
    return lines;
}

// A window whose default font and fallback both failed has no font to write
// with: the board is still drawn, the list is not.
void ChessClient::DrawSideList()
{
    VorpaFont* const font = window->DefaultFont();
    if (font == nullptr || !font->Valid()) {
        return;
    }
    const int line_advance = std::max(kNameLineAdvance, font->Height());
    const float x = static_cast<float>(window->Width() - kSideListWidth);
    int y = kSideListTop;
    bool name_line = true;
    for (const std::string& line : SideListLines()) {
        window->DrawTextString(font, line, x, static_cast<float>(y), kListText, HALIGN_LEFT, VALIGN_TOP);
        y += name_line ? line_advance : line_advance + kPieceGap;
        name_line = !name_line;
    }
}
