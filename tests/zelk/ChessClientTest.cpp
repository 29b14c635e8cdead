/*
 * Drives a ChessClient in a recorded 1024 x 768 test window and checks what it holds and what it
 * draws. Synthetic pointer, button, key and timer events reach it through Feed, and some tests
 * call DrawFrame or WindowToBoard directly. Square names become window pixels at the centre of
 * each 96-pixel square. The client's state is read back as text: pieces as "WHITE PAWNE", squares
 * as "E4", and "-" off the board. Tests cover edge mapping, picking up and playing, hue keys, the
 * side list, a frame's exact call order, and which events quit or ask for a redraw.
 */
#include "TestInputHandler.hpp"
#include "TestTimer.hpp"
#include "ViewTestSupport.hpp"
#include "VorpaTest.hpp"

#include "ChessClient.hpp"

#include "Vorpa/Alignment.hpp"
#include "Vorpa/Font.hpp"
#include "Vorpa/InputHandler.hpp"
#include "Vorpa/StringWork.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Color.hpp"

#include <allegro5/allegro_color.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace vorpatest::input_events;
using vorpatest::LinesOf;
using vorpatest::LogCapture;
using vorpatest::ManualTimer;
using vorpatest::RecordedCall;
using vorpatest::ResetInputState;
using vorpatest::TestInputHandler;
using zelktest::CallsNamed;
using zelktest::ColorText;
using zelktest::ImageLedger;
using zelktest::SheetWindow;

namespace {

// Button numbers as the mouse events carry them: Click(kLeft) picks up and plays, and
// Click(kRight) puts a held piece down.
constexpr unsigned kLeft = 1;
constexpr unsigned kRight = 2;
// A square is 96 window pixels at the scale of a 1024 x 768 window.
constexpr int kSquare = 96;

// A pointer position in window pixels, before the client scales it to the 1024-pixel board.
struct WindowPoint {
    int x;
    int y;
};

// The column counts from the left and the row from the bottom, flipped so that rank 8 is at the
// top of the window. E2 (column 4, row 1) gives 4 * 96 + 48 = 432 and (7 - 1) * 96 + 48 = 624.
WindowPoint CentreOf(const std::string& square)
{
    const ChessPosT pos(square);
    return {pos.Col() * kSquare + kSquare / 2, (7 - pos.Row()) * kSquare + kSquare / 2};
}

// A default-constructed position stands for no square, which the client reports when the pointer
// is off the board; it prints as "-".
std::string SquareText(ChessPosT pos)
{
    return pos.rc == ChessPosT().rc ? "-" : pos.ToString();
}

// The colour, then the piece's name string, e.g. "WHITE PAWNE"; a null piece, as when nothing is
// hovered or held, is "none".
std::string PieceText(const ChessPiece* piece)
{
    if (piece == nullptr) {
        return "none";
    }
    return std::string(piece->Color() == WHITE ? "WHITE " : "BLACK ") + ChessPieceNumString(piece->Num());
}

// Keeps only each move's destination, in the order the moves come, which is the order the tests
// expect, e.g. E4 before E3 for the pawn on E2.
std::vector<std::string> Targets(const std::vector<ChessMove>& moves)
{
    std::vector<std::string> squares;
    for (const ChessMove& move : moves) {
        squares.push_back(move.ToPos().ToString());
    }
    return squares;
}

// The colour a hue is expected to give: full saturation and value through Allegro's HSV
// conversion, so Black's starting hue 300 is magenta and White's 180 is cyan.
VorpaColor HueColor(double hue)
{
    return GetVorpaColor(al_color_hsv(static_cast<float>(hue), 1.0f, 1.0f));
}

// Where a line of the log text starts, or npos.
std::size_t LineAt(const std::string& log, const std::string& line)
{
    // The result is an index into the list of lines, not a character offset, so comparing two
    // results tells which line was logged first; only whole lines match.
    const std::vector<std::string> lines = LinesOf(log);
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? std::string::npos : static_cast<std::size_t>(found - lines.begin());
}

// A client in a 1024 x 768 test window that loads a tile sheet. Every event
// goes to the process-wide input state first and then to the client, as the
// system's wait for an event hands it over.
class ChessClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Input state is process-wide and would otherwise carry keys and buttons over from an
        // earlier test.
        ResetInputState();
        // A 60 Hz timer that the tests tick by hand; it is installed as the input timer, and Press
        // and Hold feed its ticks.
        ASSERT_TRUE(timer.Create(1.0 / 60));
        VorpaInputHandler::SetInputTimer(&timer);
        // Gives the view its team colours from the client's starting hues; the hue test checks
        // magenta for Black and cyan for White straight after this.
        client.ApplyHues();
    }

    // Clears the shared state again so that keys left down here do not reach the next test.
    void TearDown() override { ResetInputState(); }

    void Feed(const VorpaEvent& e, ChessClient& to)
    {
        // The handler sees the event first, so the client, handling it, reads a shared input state
        // that already includes it.
        handler.HandleInputEvent(e);
        to.HandleEvent(e);
    }
    // Without a target client, the fixture's own client gets the event.
    void Feed(const VorpaEvent& e) { Feed(e, client); }

    void PointAt(int x, int y, ChessClient& to)
    {
        // Remembered so that Click presses and releases where the pointer is, as a real button
        // event carries the pointer's place.
        pointer = {x, y};
        Feed(Movement(VORPA_EVENT_MOUSE_AXES, x, y, 0, 0), to);
    }
    void PointAt(int x, int y) { PointAt(x, y, client); }
    void PointAt(const std::string& square)
    {
        // The centre of the square, well clear of the edges, where truncation decides the square.
        const WindowPoint at = CentreOf(square);
        PointAt(at.x, at.y);
    }

    void Click(unsigned button)
    {
        // Always goes to the fixture's client: the tests that build a fresh client only press keys
        // on it.
        Feed(MouseDown(button, pointer.x, pointer.y));
        Feed(MouseUp(button, pointer.x, pointer.y));
    }

    void Press(int key, ChessClient& to)
    {
        // One tick of the input timer falls between down and up, so the key is down for a tick.
        Feed(KeyDown(key), to);
        Feed(TickOf(timer), to);
        Feed(KeyUp(key), to);
    }
    void Press(int key) { Press(key, client); }

    // Held from the next tick on, as a modifier is when another key comes.
    void Hold(int key, ChessClient& to)
    {
        // The key is left down: the caller sends the KeyUp when done, as the hue and Ctrl+R tests
        // do.
        Feed(KeyDown(key), to);
        Feed(TickOf(timer), to);
    }

    void PlayByMouse(const std::string& from, const std::string& to)
    {
        // The first click only picks up. The move is made by the click on the target, which the
        // client refuses when the target is not a legal destination, leaving the piece held.
        PointAt(from);
        Click(kLeft);
        PointAt(to);
        Click(kLeft);
    }

    // Text forms of the client's state, so that failures print readable names.
    std::string Hovered() const { return PieceText(client.Hovered()); }
    std::string PickedUp() const { return PieceText(client.PickedUp()); }
    std::vector<std::string> Highlighted() const { return Targets(client.Highlighted()); }
    std::string PieceOn(const std::string& square) const
    {
        // Read from the game itself, not from what the client shows.
        return PieceText(client.Game().GetConstantPieceAt(ChessPosT(square)));
    }

    ManualTimer timer{"input timer"};
    TestInputHandler handler;
    // Declared in this order because the window counts its images in the ledger and the client
    // draws into the window, so each is built after, and destroyed before, what it uses.
    ImageLedger ledger;
    SheetWindow window{ledger};
    ChessClient client{&window};
    // The window point of the last PointAt; it starts at the top-left corner.
    WindowPoint pointer{0, 0};
};

// ------------------------------------------------------ pointer to square

TEST_F(ChessClientTest, WindowPointsMapToBoardPixelsAtThreeQuarters)
{
    // At a 1024 x 768 window the board is drawn at 0.75, so a window point maps back by 4/3: 767 *
    // 4 / 3 = 1022.667, just inside the 1024-pixel board.
    double x = 767;
    double y = 767;
    client.WindowToBoard(x, y);
    EXPECT_NEAR(x, 1022.667, 0.001);
    EXPECT_NEAR(y, 1022.667, 0.001);
}

// Columns and rows are truncated toward zero: a point a little left of or
// below the board still belongs to column A or row 1.
TEST_F(ChessClientTest, PointerSquaresAtTheBoardsEdges)
{
    struct Case {
        WindowPoint at;
        std::string square;
        std::string piece;
    };
    // Each square is 128 board pixels. At {400, 769}, x is 533.3, column 4 (E), and y is 1025.3,
    // just past the board's 1024, so it stays in row 1. {96, 767} gives x 128, exactly column B,
    // while {95, 767} gives 126.7, still A. The cases run in order on one client, so a "-" case
    // sees the hover left by the case before it.
    const Case cases[] = {
        {{767, 767}, "H1", "WHITE ROOKH"},  {{95, 767}, "A1", "WHITE ROOKA"},  {{96, 767}, "B1", "WHITE KNIGHTB"},
        {{0, 1}, "A8", "BLACK ROOKA"},      {{-1, 700}, "A1", "WHITE ROOKA"},  {{400, 769}, "E1", "WHITE KINGE"},
        // Above the board: the king of the row before stays under the pointer.
        {{767, 0}, "-", "WHITE KINGE"},     {{768, 700}, "-", "none"},         {{1000, 100}, "-", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringPrintF("window %d,%d", c.at.x, c.at.y));
        PointAt(c.at.x, c.at.y);
        EXPECT_EQ(SquareText(client.PointerSquare()), c.square);
        EXPECT_EQ(Hovered(), c.piece);
    }
}

TEST_F(ChessClientTest, ARowAboveTheBoardLeavesHoverAndHighlights)
{
    PointAt("E2");
    // Window y 0 is exactly the board's top edge, which belongs to no square, while y 1 is already
    // A8.
    PointAt(0, 0);
    EXPECT_EQ(SquareText(client.PointerSquare()), "-");
    EXPECT_EQ(Hovered(), "WHITE PAWNE");
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"E4", "E3"}));
}

TEST_F(ChessClientTest, BeyondTheBoardDropsHoverAndHighlightsUnlessAPieceIsPickedUp)
{
    PointAt("E2");
    // x 900 is board x 1200, past the 1024-pixel board and over the side list.
    PointAt(900, 300);
    EXPECT_EQ(Hovered(), "none");
    EXPECT_TRUE(Highlighted().empty());

    // Now the pawn is picked up: leaving the board still drops the hover, but the held piece keeps
    // its highlights.
    PointAt("E2");
    Click(kLeft);
    PointAt(900, 300);
    EXPECT_EQ(Hovered(), "none");
    EXPECT_EQ(PickedUp(), "WHITE PAWNE");
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"E4", "E3"}));
}

// ------------------------------------------------------------ the pieces

TEST_F(ChessClientTest, HoverHighlightsTheLegalTargetsOfThePieceUnderThePointer)
{
    struct Case {
        std::string square;
        std::vector<std::string> targets;
    };
    // E7 is Black's pawn, which cannot move on White's turn; E4 is empty; the king on E1 is
    // blocked. Each still hovers whatever is on the square, with no highlights.
    const Case cases[] = {
        {"E2", {"E4", "E3"}}, {"B1", {"C3", "A3"}}, {"E7", {}}, {"E4", {}}, {"E1", {}}, {"G1", {"H3", "F3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        PointAt(c.square);
        EXPECT_EQ(Highlighted(), c.targets);
        EXPECT_EQ(Hovered(), PieceOn(c.square));
    }
}

TEST_F(ChessClientTest, LeftClickPicksUpOnlyAPieceThatCanMove)
{
    // The squares are an empty square, a blocked king, a blocked rook, and a pawn of the side not
    // to move.
    for (const char* square : {"E4", "E1", "A1", "E7"}) {
        SCOPED_TRACE(square);
        PointAt(square);
        Click(kLeft);
        EXPECT_EQ(PickedUp(), "none");
    }
    PointAt("E2");
    Click(kLeft);
    EXPECT_EQ(PickedUp(), "WHITE PAWNE");
    // The game itself records where the human's move starts.
    EXPECT_EQ(client.Game().GetHumanPlayerFromPos().ToString(), "E2");
}

TEST_F(ChessClientTest, PickingUpAndClickingATargetPlaysTheMove)
{
    // Drawn first so that the pending redraw checked below is one the move asked for.
    client.DrawFrame();
    ASSERT_FALSE(client.RedrawPending());
    LogCapture log;
    PlayByMouse("E2", "E4");

    EXPECT_EQ(PieceOn("E4"), "WHITE PAWNE");
    EXPECT_EQ(PieceOn("E2"), "none");
    EXPECT_TRUE(client.Game().BlacksTurn());
    EXPECT_EQ(PickedUp(), "none");
    EXPECT_EQ(Hovered(), "none");
    EXPECT_TRUE(client.RedrawPending());
    // The attempt must be logged before its result.
    const std::size_t attempt = LineAt(log.Text(), "Attempting to advance human player from E2 to E4");
    const std::size_t result = LineAt(log.Text(), "Advance Human Player return true");
    ASSERT_NE(attempt, std::string::npos) << log.Text();
    ASSERT_NE(result, std::string::npos) << log.Text();
    EXPECT_LT(attempt, result);

    // With Black to move, the list names Black's 16 pieces, with a name line and a targets line
    // each: pawns first, and the king's name at index 30 of 32.
    const std::vector<std::string> lines = client.SideListLines();
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines.front(), "BLACK PAWNA  ");
    EXPECT_EQ(lines[30], "BLACK KINGE  ");

    // The old highlights stay until the pointer meets another piece.
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"E4", "E3"}));
    PointAt("E4");
    EXPECT_TRUE(Highlighted().empty()) << "White's pawn cannot move on Black's turn";
    PointAt("D7");
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"D5", "D6"}));
}

TEST_F(ChessClientTest, AnIllegalTargetIsRefusedAndThePieceStaysPickedUp)
{
    LogCapture log;
    // E5 is three squares ahead, which is no legal pawn move.
    PlayByMouse("E2", "E5");
    EXPECT_EQ(PickedUp(), "WHITE PAWNE");
    EXPECT_TRUE(client.Game().WhitesTurn());
    EXPECT_NE(LineAt(log.Text(), "Advance Human Player return false"), std::string::npos) << log.Text();
    EXPECT_EQ(LineAt(log.Text(), "Advance Human Player return true"), std::string::npos);
    // While a piece is held the pointer meets others without changing the
    // highlights.
    PointAt("D2");
    EXPECT_EQ(Hovered(), "WHITE PAWND");
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"E4", "E3"}));

    // The piece still held plays at once to a legal target.
    PointAt("E4");
    Click(kLeft);
    EXPECT_EQ(PieceOn("E4"), "WHITE PAWNE");
    EXPECT_NE(LineAt(log.Text(), "Advance Human Player return true"), std::string::npos) << log.Text();
}

TEST_F(ChessClientTest, AClickOverTheSideListIsRefused)
{
    PointAt("E2");
    Click(kLeft);
    LogCapture log;
    // x 900 is past the board (board x 1200), so the click names no square and the move is
    // refused.
    PointAt(900, 100);
    Click(kLeft);
    EXPECT_EQ(PickedUp(), "WHITE PAWNE");
    EXPECT_TRUE(client.Game().WhitesTurn());
    EXPECT_NE(LineAt(log.Text(), "Advance Human Player return false"), std::string::npos) << log.Text();
}

TEST_F(ChessClientTest, TheRightButtonPutsThePieceDown)
{
    PointAt("E2");
    // This frame clears the pending redraw, so the check below shows that the right click asked
    // for none.
    client.DrawFrame();
    Click(kRight);
    EXPECT_EQ(Hovered(), "WHITE PAWNE") << "nothing to put down";
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"E4", "E3"}));
    EXPECT_FALSE(client.RedrawPending());

    // The pointer is still on E2, so this click picks the pawn up.
    Click(kLeft);
    ASSERT_EQ(PickedUp(), "WHITE PAWNE");
    Click(kRight);
    EXPECT_EQ(PickedUp(), "none");
    EXPECT_EQ(Hovered(), "none");
    EXPECT_TRUE(Highlighted().empty());
    EXPECT_TRUE(client.RedrawPending());
    // The put-down cleared the hover, and with no pointer movement since, the left click finds no
    // piece.
    Click(kLeft);
    EXPECT_EQ(PickedUp(), "none") << "the pointer has to meet the piece again";
}

TEST_F(ChessClientTest, CtrlRDropsThePieceAndStartsANewGameWhileTheHighlightsStay)
{
    PlayByMouse("E2", "E4");
    PointAt("E7");
    Click(kLeft);
    ASSERT_EQ(PickedUp(), "BLACK PAWNE");
    const std::vector<std::string> black_targets = Highlighted();
    ASSERT_FALSE(black_targets.empty());

    // Without Ctrl held, R is an ordinary key.
    Press(VORPA_KEY_R);
    EXPECT_EQ(PickedUp(), "BLACK PAWNE") << "R alone does nothing";
    EXPECT_TRUE(client.Game().BlacksTurn());

    // Clears the pending redraw so that the one checked below comes from the new game.
    client.DrawFrame();
    // Ctrl is held from the tick on, so the R that follows arrives with Ctrl down.
    Hold(VORPA_KEY_LCTRL, client);
    Feed(KeyDown(VORPA_KEY_R));
    EXPECT_EQ(PickedUp(), "none");
    EXPECT_EQ(Hovered(), "none");
    EXPECT_TRUE(client.Game().WhitesTurn());
    EXPECT_EQ(PieceOn("E2"), "WHITE PAWNE");
    EXPECT_EQ(PieceOn("E4"), "none");
    EXPECT_TRUE(client.RedrawPending());
    // The highlights stay those of Black's pawn until the pointer meets a piece of the new game.
    EXPECT_EQ(Highlighted(), black_targets);
    // Releases both keys so that the pointer steps below run with no key down.
    Feed(KeyUp(VORPA_KEY_R));
    Feed(KeyUp(VORPA_KEY_LCTRL));

    PointAt("E2");
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"E4", "E3"}));
    Click(kLeft);
    EXPECT_EQ(PickedUp(), "WHITE PAWNE") << "the new game's pieces are picked up";
}

// --------------------------------------------------------------- the hues

TEST_F(ChessClientTest, ArrowKeysTurnTheHuesByTenDegreesKeepingTheSign)
{
    EXPECT_EQ(ColorText(client.View().BlackTeamColor()), ColorText(VorpaColor(255, 0, 255, 255)));
    EXPECT_EQ(ColorText(client.View().WhiteTeamColor()), ColorText(VorpaColor(0, 255, 255, 255)));
    struct Case {
        const char* what;
        bool shift;
        int key;
        int presses;
        double black;
        double white;
    };
    // Black starts at 300 and White at 180. Left turns Black's hue down 10 and Right turns it up
    // 10; with Shift they turn White's hue instead, and Up turns nothing. 31 Lefts: 300 - 310 =
    // -10, which stays negative. 6 Rights: 300 + 60 = 360, which wraps to 0. 19 Shift+Lefts: 180 -
    // 190 = -10.
    const Case cases[] = {
        {"31 Lefts", false, VORPA_KEY_LEFT, 31, -10, 180},
        {"6 Rights wrap", false, VORPA_KEY_RIGHT, 6, 0, 180},
        {"Shift+Right", true, VORPA_KEY_RIGHT, 1, 300, 190},
        {"19 Shift+Lefts", true, VORPA_KEY_LEFT, 19, 300, -10},
        {"Up", false, VORPA_KEY_UP, 1, 300, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh client per case starts from the starting hues; it shares the fixture's window
        // and input handler.
        ChessClient fresh(&window);
        fresh.ApplyHues();
        if (c.shift) {
            Hold(VORPA_KEY_LSHIFT, fresh);
        }
        for (int i = 0; i < c.presses; ++i) {
            Press(c.key, fresh);
        }
        // Released so that Shift does not stay down for the next case.
        if (c.shift) {
            Feed(KeyUp(VORPA_KEY_LSHIFT), fresh);
        }
        EXPECT_EQ(fresh.BlackHue(), c.black);
        EXPECT_EQ(fresh.WhiteHue(), c.white);
        // A negative hue reaches the colour conversion as it is.
        EXPECT_EQ(ColorText(fresh.View().BlackTeamColor()), ColorText(HueColor(c.black + 360)));
        EXPECT_EQ(ColorText(fresh.View().WhiteTeamColor()), ColorText(HueColor(c.white + 360)));
    }
}

TEST_F(ChessClientTest, AHueKeyRebuildsTheBoardInTheNewColours)
{
    // Only calls made during the press are kept; there is no DrawFrame call, so any drawing comes
    // from handling the key.
    window.ClearCalls();
    Press(VORPA_KEY_LEFT);
    const std::vector<RecordedCall> squares = CallsNamed(window.calls, "DrawFilledRectangle");
    // One filled square per board square, in board pixels of 128 each. The first is A1, at y 7 *
    // 128 = 896, in Black's hue turned down to 290; the next is in White's unchanged 180.
    ASSERT_EQ(squares.size(), 64u);
    EXPECT_EQ(squares[0].args, "0,896,128,128");
    EXPECT_EQ(ColorText(squares[0].color), ColorText(HueColor(290)));
    EXPECT_EQ(ColorText(squares[1].color), ColorText(HueColor(180)));
}

// ------------------------------------------------------------ the side list

TEST_F(ChessClientTest, TheSideListOfTheFirstPositionNamesWhitesPiecesAndTheirTargets)
{
    // Name lines end in two spaces, and each target is followed by one space; pieces that cannot
    // move have an empty targets line. The order is pawns A to H, then knights, bishops, rooks,
    // queen and king.
    const std::vector<std::string> expected = {
        "WHITE PAWNA  ",   "A4 A3 ", "WHITE PAWNB  ",   "B4 B3 ", "WHITE PAWNC  ",   "C4 C3 ",
        "WHITE PAWND  ",   "D4 D3 ", "WHITE PAWNE  ",   "E4 E3 ", "WHITE PAWNF  ",   "F4 F3 ",
        "WHITE PAWNG  ",   "G4 G3 ", "WHITE PAWNH  ",   "H4 H3 ", "WHITE KNIGHTB  ", "C3 A3 ",
        "WHITE KNIGHTG  ", "H3 F3 ", "WHITE BISHOPC  ", "",       "WHITE BISHOPF  ", "",
        "WHITE ROOKA  ",   "",       "WHITE ROOKH  ",   "",       "WHITE QUEEND  ",  "",
        "WHITE KINGE  ",   "",
    };
    EXPECT_EQ(client.SideListLines(), expected);
}

// Mated, White still has the turn: the list names White's pieces with no
// targets, and nothing can be picked up.
TEST_F(ChessClientTest, AfterMateTheListHasNoTargetsAndNothingIsPickedUp)
{
    // F3, E5, G4, then the queen to H4: mate in two.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"F2", "F3"}, {"E7", "E5"}, {"G2", "G4"}, {"D8", "H4"}}) {
        PlayByMouse(from, to);
    }
    ASSERT_EQ(PieceOn("H4"), "BLACK QUEEND");
    const std::vector<std::string> lines = client.SideListLines();
    ASSERT_EQ(lines.size(), 32u);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        // rfind at position 0 only tests whether the line starts with "WHITE ".
        EXPECT_EQ(lines[i].rfind("WHITE ", 0), 0u) << lines[i];
        EXPECT_EQ(lines[i + 1], "") << lines[i];
    }
    PointAt("E2");
    EXPECT_TRUE(Highlighted().empty());
    Click(kLeft);
    EXPECT_EQ(PickedUp(), "none");
}

// A promoted queen shares the original's number: the original comes first,
// frame after frame.
TEST_F(ChessClientTest, APromotedQueenFollowsTheOriginalInTheSideList)
{
    // White's H pawn takes on G5, H6 and G7, then promotes on H8 by taking the rook; Black's moves
    // open the way or wait.
    const std::vector<std::pair<std::string, std::string>> moves = {
        {"H2", "H4"}, {"G7", "G5"}, {"H4", "G5"}, {"H7", "H6"}, {"G5", "H6"},
        {"F8", "G7"}, {"H6", "G7"}, {"A7", "A6"}, {"G7", "H8"}, {"A6", "A5"},
    };
    for (const auto& [from, to] : moves) {
        PlayByMouse(from, to);
        // Each move must leave its square empty, so a refused move stops the test here.
        ASSERT_EQ(PieceOn(from), "none") << from << to;
    }
    ASSERT_EQ(PieceOn("H8"), "WHITE QUEEND");
    ASSERT_TRUE(client.Game().WhitesTurn());

    const std::vector<std::string> lines = client.SideListLines();
    std::vector<std::size_t> queens;
    // Name lines are the even-numbered ones.
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        if (lines[i] == "WHITE QUEEND  ") {
            queens.push_back(i);
        }
    }
    ASSERT_EQ(queens.size(), 2u);
    EXPECT_EQ(lines[queens[0] + 1], "") << "the original on D1 cannot move";
    std::string promoted_targets;
    // The promoted queen's targets, written as the list writes them, each followed by a space.
    for (const std::string& square : Targets(client.Game().GetMoveMap()[ChessPosT("H8")])) {
        promoted_targets += square + " ";
    }
    ASSERT_FALSE(promoted_targets.empty());
    EXPECT_EQ(lines[queens[1] + 1], promoted_targets);
    EXPECT_EQ(lines.back(), "") << "the king comes last";
    // Asked again, the list keeps the same order, so the two equal-numbered queens do not swap
    // places.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(client.SideListLines(), lines);
    }
}

// ---------------------------------------------------------------- drawing

TEST_F(ChessClientTest, AFrameDrawsBoardHighlightsAndSideListInOrder)
{
    PointAt("E2");
    Click(kLeft);
    // The picked-up E2 pawn: its square and both of its targets are outlined below.
    const VorpaColor black = client.View().BlackTeamColor();
    const VorpaColor white = client.View().WhiteTeamColor();
    window.ClearCalls();
    client.DrawFrame();

    const auto with = [](const std::string& text, VorpaColor c) { return text + " " + ColorText(c); };
    // The board part is drawn in board pixels at 0.75: a clear, a green frame 20 thick around the
    // 1024-pixel board, the board image, then 32 tinted pieces. The side list follows in window
    // pixels at scale 1.
    std::vector<std::string> expected = {
        "SetDrawingTarget(" + std::string(window.GetBackBuffer()->ShortName()) + ")",
        "SetViewTransform(0.75)",
        with("Clear()", VorpaColor(0, 0, 0, 255)),
        with("DrawRectangle(-10,-10,1044,1044,20)", VorpaColor(0, 255, 0, 255)),
        "Draw(Nemo,0f,0f,0)",
    };
    expected.insert(expected.end(), 32, "DrawTinted");
    // E2's square (512, 768) is outlined 10 thick in Black's colour, then 5 thick in White's; the
    // targets E4 (512, 512) and E3 (512, 640) are outlined the other way round.
    const std::vector<std::string> highlights = {
        with("DrawRectangle(512,768,128,128,10)", black), with("DrawRectangle(512,768,128,128,5)", white),
        with("DrawRectangle(512,512,128,128,10)", white), with("DrawRectangle(512,512,128,128,5)", black),
        with("DrawRectangle(512,640,128,128,10)", white), with("DrawRectangle(512,640,128,128,5)", black),
        "SetViewTransform(1)",
    };
    expected.insert(expected.end(), highlights.begin(), highlights.end());
    const std::vector<std::string> lines = client.SideListLines();
    ASSERT_EQ(lines.size(), 32u);
    const std::string font = window.DefaultFont()->ShortName();
    // The list's x is 784, which is 240 pixels in from the 1024-pixel window's right edge.
    int y = 10;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        expected.push_back(with(StringPrintF("DrawTextString(%s,\"%s\",784f,%df,%d,%d)", font.c_str(),
                                             lines[i].c_str(), y, HALIGN_LEFT, VALIGN_TOP),
                                VorpaColor(255, 255, 255, 255)));
        // The test font's lines are 16 pixels high: a piece's two lines
        // one line apart, 2 pixels more before the next piece.
        y += i % 2 == 0 ? 16 : 18;
    }
    expected.push_back("PrivateFlipDisplay()");

    std::vector<std::string> drawn;
    for (const RecordedCall& call : window.calls) {
        const bool coloured = call.name == "Clear" || call.name == "DrawRectangle" || call.name == "DrawTextString";
        // Tinted draws are compared by name only, and calls that take a colour carry it in their
        // text.
        drawn.push_back(call.name == "DrawTinted" ? call.name
                        : coloured                ? with(call.Text(), call.color)
                                                  : call.Text());
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_FALSE(client.RedrawPending());
}

// The board is scaled by the smaller of width / 1024 and height / 1024; the
// side list keeps to the right edge.
TEST(ChessClientWindows, TheBoardFitsTheWindowAndTheListKeepsToTheRightEdge)
{
    struct Case {
        int width;
        int height;
        const char* scale;
        const char* list_x;
    };
    // Scale is min(width, height) / 1024: 768 / 1024 = 0.75, 2048 / 1024 = 2, and 512 / 1024 =
    // 0.5. The list's x is the width less 240: 784, 1808 and 272.
    for (const Case c : {Case{1024, 768, "0.75", "784f"}, Case{2048, 3072, "2", "1808f"},
                         Case{512, 1024, "0.5", "272f"}}) {
        SCOPED_TRACE(StringPrintF("%d x %d", c.width, c.height));
        ImageLedger ledger;
        SheetWindow window(ledger, c.width, c.height);
        ChessClient client(&window);
        client.ApplyHues();
        window.ClearCalls();
        client.DrawFrame();
        // Each frame sets two view transforms: the board's scale, then 1 for the list.
        const std::vector<RecordedCall> views = CallsNamed(window.calls, "SetViewTransform");
        ASSERT_EQ(views.size(), 2u);
        EXPECT_EQ(views[0].args, c.scale);
        const std::vector<RecordedCall> texts = CallsNamed(window.calls, "DrawTextString");
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts[0].args.find(std::string(",") + c.list_x + ",10f,"), std::string::npos) << texts[0].args;
    }
}

// The list's lines are 10 pixels apart, 12 between pieces, unless the font
// is taller: then a line height apart, so that no line covers the one above.
TEST(ChessClientWindows, TheSideListsLinesNeverOverlap)
{
    struct FontWindow : SheetWindow {
        using SheetWindow::SheetWindow;
        void UseDefaultFont(VorpaFont* font) { default_font = font; }
    };
    struct Case {
        int line_height;
        std::vector<int> tops;
    };
    // Fonts 8 and 10 high get the minimum spacing of 10 and 12. A 19-pixel font gets 19 and 21,
    // giving tops of 10, 29, 50 and 69.
    for (const Case& c : {Case{8, {10, 20, 32, 42}}, Case{10, {10, 20, 32, 42}}, Case{19, {10, 29, 50, 69}}}) {
        SCOPED_TRACE(c.line_height);
        vorpatest::TestFont font("list font", 8, c.line_height);
        ASSERT_TRUE(font.Load("list font", -16, 0, VIDEO_IMAGE));
        ImageLedger ledger;
        FontWindow window(ledger);
        window.UseDefaultFont(&font);
        ChessClient client(&window);
        window.ClearCalls();
        client.DrawFrame();
        const std::vector<RecordedCall> texts = CallsNamed(window.calls, "DrawTextString");
        ASSERT_GE(texts.size(), c.tops.size());
        for (std::size_t i = 0; i < c.tops.size(); ++i) {
            EXPECT_NE(texts[i].args.find(StringPrintF(",784f,%df,", c.tops[i])), std::string::npos) << texts[i].args;
        }
        // The font lives in this loop's body, so the window's pointer to it is cleared before both
        // go out of scope.
        window.UseDefaultFont(nullptr);
    }
}

// A window left without any default font still shows the board; the list,
// which has nothing to be written with, is left out.
TEST(ChessClientWindows, WithoutAFontTheFrameHasNoSideList)
{
    struct FontlessWindow : SheetWindow {
        using SheetWindow::SheetWindow;
        void DropDefaultFont() { default_font = nullptr; }
    };
    ImageLedger ledger;
    FontlessWindow window(ledger);
    // The default font is dropped after construction, so the client meets a window that has none.
    window.DropDefaultFont();
    ChessClient client(&window);
    client.ApplyHues();
    window.ClearCalls();
    client.DrawFrame();
    EXPECT_TRUE(CallsNamed(window.calls, "DrawTextString").empty());
    // The frame still draws all 32 pieces and ends with the flip that shows it.
    EXPECT_EQ(CallsNamed(window.calls, "DrawTinted").size(), 32u);
    ASSERT_FALSE(window.calls.empty());
    EXPECT_EQ(window.calls.back().name, "PrivateFlipDisplay");
}

// ---------------------------------------------------------- quit and redraw

TEST_F(ChessClientTest, EscapeAndClosingQuitTimerTicksAskForARedraw)
{
    struct Case {
        const char* what;
        VorpaEvent event;
        bool quit;
        bool redraw;
    };
    // Only a timer tick asks for a redraw; close and Escape quit without one, and the last two
    // events do neither.
    const Case cases[] = {
        {"close", EventOfType(VORPA_EVENT_DISPLAY_CLOSE), true, false},
        {"Escape", KeyDown(VORPA_KEY_ESCAPE), true, false},
        {"timer", TickOf(timer), false, true},
        {"another key", KeyDown(VORPA_KEY_A), false, false},
        {"button up", MouseUp(kLeft), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChessClient fresh(&window);
        fresh.ApplyHues();
        EXPECT_TRUE(fresh.RedrawPending()) << "the first frame is due at once";
        // Clears the first frame's request, so that only the event's effect is left.
        fresh.DrawFrame();
        Feed(c.event, fresh);
        EXPECT_EQ(fresh.QuitRequested(), c.quit);
        EXPECT_EQ(fresh.RedrawPending(), c.redraw);
    }
}

} // namespace
