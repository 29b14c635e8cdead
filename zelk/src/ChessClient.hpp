#ifndef ZELK_CHESSCLIENT_HPP
#define ZELK_CHESSCLIENT_HPP

// The chess client between two events: the game and its view in one window,
// the view transform that fits the 1024 x 1024 board to the window, and what
// the pointer and the player are doing. The main routine feeds it the events
// of the system queue, after the input state has taken each, and has it draw
// a frame when one is due. Everything here runs on the main thread.

#include "backend/ChessModel.hpp"
#include "backend/ChessView.hpp"

#include "Vorpa/Color.hpp"
#include "Vorpa/Events.hpp"
#include "Vorpa/Transform.hpp"

#include <map>
#include <string>
#include <vector>

class VorpaGraphicsContext;

class ChessClient {
public:
    static constexpr int kSquarePixels = ChessSetView::cell_width;
    static constexpr int kBoardPixels = 8 * kSquarePixels;
    static constexpr double kHueStep = 10.0;
    static constexpr double kStartHueBlack = 300.0;
    static constexpr double kStartHueWhite = 180.0;

    // A new game in the standard position and its view in the window, the
    // board scaled to fit. The side colours wait for ApplyHues.
    explicit ChessClient(VorpaGraphicsContext* window);
    ChessClient(const ChessClient&) = delete;
    ChessClient& operator=(const ChessClient&) = delete;

    // Makes both side colours from the hues and hands them to the view.
    void ApplyHues();

    // One event of the system queue, read together with the input state it
    // has just updated.
    void HandleEvent(const VorpaEvent& event);
    // The board, the highlights and the side list, then the flip.
    void DrawFrame();

    bool QuitRequested() const { return quit; }
    bool RedrawPending() const { return redraw; }

    // The side list as drawn: two lines per piece of the side to move, its
    // name and then its target squares.
    std::vector<std::string> SideListLines() const;

    // A window point in board pixels.
    void WindowToBoard(double& x, double& y) const;

    const ChessGame& Game() const { return game; }
    const ChessGameView& View() const { return gview; }
    const ChessPiece* Hovered() const { return phover; }
    const ChessPiece* PickedUp() const { return ppickup; }
    const std::vector<ChessMove>& Highlighted() const { return moves; }
    ChessPosT PointerSquare() const { return dest; }
    double BlackHue() const { return h1; }
    double WhiteHue() const { return h2; }

private:
    using MoveMap = std::map<ChessPosT, std::vector<ChessMove>>;

    void HandleKeyDown(int keycode);
    void StartNewGame();
    void TurnHues();
    void Hover(int window_x, int window_y);
    void PickUpOrPlay();
    void PutDown();

    const std::vector<ChessMove>& MovesFrom(ChessPosT square) const;
    void DrawSquareFrame(ChessPosT square, VorpaColor outer, VorpaColor inner);
    void DrawHighlights();
    void DrawSideList();

    VorpaGraphicsContext* window;
    ChessGame game;
    ChessGameView gview;
    Transform t;
    Transform inverse;
    MoveMap legal_move_map;

    bool quit = false;
    bool redraw = true;
    // A piece is picked up while this is set.
    const ChessPiece* ppickup = nullptr;
    const ChessPiece* phover = nullptr;
    std::vector<ChessMove> moves;
    ChessPosT from;
    ChessPosT dest;

    double h1 = kStartHueBlack;
    double h2 = kStartHueWhite;
};

#endif // ZELK_CHESSCLIENT_HPP
