/*
 * Checks ChessSetView, ChessGameView and ChessImageSet against SheetWindow, which records draw
 * calls, image loads and tile cuts, while an ImageLedger counts images made and destroyed.
 * Expected output is written out here rather than computed from the views. That covers square
 * rectangles of 128 pixels with rank 8 on top, the 64-square board image, the Draw2D order of
 * frame, board and tinted pieces, and the twelve tiles cut by type column and colour row. It also
 * covers how each image of the set is freed through reuse, failure and destruction. CallText and
 * RectText turn records into strings so that whole call lists can be compared.
 */
#include "TestWindow.hpp"
#include "ViewTestSupport.hpp"
#include "VorpaTest.hpp"

#include "backend/ChessModel.hpp"
#include "backend/ChessView.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/Image.hpp"
#include "Vorpa/StringWork.hpp"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

using vorpatest::RecordedCall;
using vorpatest::RegexEscape;
using vorpatest::TestWindow;
using zelktest::CallsNamed;
using zelktest::ColorText;
using zelktest::ImageLedger;
using zelktest::SheetWindow;

namespace {

const VorpaColor kDark(10, 20, 30, 255);
const VorpaColor kLight(200, 150, 100, 255);
// The frame colour that Draw2D is expected to use.
const VorpaColor kGreen(0, 255, 0, 255);

std::string RectText(const Rectangle& r)
{
    return StringPrintF("%d,%d,%d,%d", r.X(), r.Y(), r.W(), r.H());
}

std::string CallText(const RecordedCall& call)
{
    // The colour is appended so that tints and fill colours are compared too.
    return call.Text() + " " + ColorText(call.color);
}

// The twelve piece images of a set, Black's and White's of each type.
std::vector<VorpaImage*> PieceImages(const ChessImageSet& set)
{
    std::vector<VorpaImage*> images;
    for (int type = 0; type < NUM_PIECE_TYPES; ++type) {
        for (bool white : {false, true}) {
            images.push_back(set.GetPieceImage(white, static_cast<CHESS_PIECE_TYPE>(type)));
        }
    }
    return images;
}

// Also true for an empty list.
bool AllNull(const std::vector<VorpaImage*>& images)
{
    for (VorpaImage* image : images) {
        if (image != nullptr) {
            return false;
        }
    }
    return true;
}

// Ends the program as an uncaught exception does: the system's start-up
// points terminate at the fatal-failure routine.
void UseWithoutWindowUncaught(ChessImageSet& set) noexcept
{
    // Because this function is noexcept, an exception leaving UseImageSet calls std::terminate,
    // which now runs EpicFail.
    std::set_terminate(EpicFail);
    set.UseImageSet(nullptr, CHESS_TILE_SHEET_PATH);
}

// What the first position draws, square by square from A1 to H8, written
// out here rather than read from the model: "tile x,y,left,top" and the
// tint, for a board drawn at (xpos, ypos).
std::vector<std::string> FirstPositionPieces(int xpos, int ypos, VorpaColor black, VorpaColor white)
{
    const std::string back_rank = "RNBQKBNR";
    const std::string types = "PNBRQK";
    std::vector<std::string> drawn;
    for (int row = 1; row <= 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            char piece = 0;
            if (row == 1 || row == 8) {
                piece = back_rank[static_cast<std::size_t>(col)];
            } else if (row == 2 || row == 7) {
                piece = 'P';
            } else {
                continue;
            }
            const bool is_white = row <= 2;
            const int tile_x = static_cast<int>(types.find(piece)) * 128;
            drawn.push_back(StringPrintF("DrawTinted(tile %d,%d,%d,%d) ", tile_x, is_white ? 128 : 0,
                                         xpos + col * 128, ypos + (8 - row) * 128) +
                            ColorText(is_white ? white : black));
        }
    }
    return drawn;
}

// Each test's windows and images report to this ledger.
class ChessViewTest : public ::testing::Test {
protected:
    // Declared first: it outlives every window and image it counts.
    ImageLedger ledger;
};

// --------------------------------------------------------------- squares

TEST(ChessSetViewSquares, PositionRectanglesTestOnlyTheCombinedIndex)
{
    const ChessSet board;
    const ChessSetView view(nullptr, &board);
    struct Case {
        std::string square;
        std::string rect;
    };
    const std::string bad = RectText(BADRECTANGLE);
    const Case cases[] = {
        {"A8", "0,0,128,128"},      {"H1", "896,896,128,128"}, {"A1", "0,896,128,128"},
        {"H8", "896,0,128,128"},    {"E4", "512,512,128,128"}, {"A9", bad},
        {"A0", bad},                {"I1", "1024,896,128,128"}, {"H9", bad},
        {"E2 and more", "512,768,128,128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        EXPECT_EQ(RectText(view.GetPositionRectangle(c.square)), c.rect);
        EXPECT_EQ(RectText(view.GetPositionRectangle(c.square[0], c.square[1])), c.rect);
    }
    EXPECT_EQ(RectText(view.GetPositionRectangle(std::string("A"))), bad);
    EXPECT_EQ(RectText(view.GetPositionRectangle(std::string())), bad);
}

// ------------------------------------------------------------ board image

TEST_F(ChessViewTest, SetColorsRebuildsTheBoardImageWithA1InBlacksColour)
{
    SheetWindow window(ledger);
    ChessGame game;
    ChessGameView view(&game, &window);
    VorpaImage* const first_board = view.SetView().BoardImage();
    ASSERT_NE(first_board, nullptr);
    // The image count before SetColors; an equal count afterwards shows the old board image was
    // freed.
    const std::size_t owned = window.ImageCount();
    window.ClearCalls();

    view.SetColors(kDark, kLight);

    VorpaImage* const board = view.SetView().BoardImage();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->W(), 1024);
    EXPECT_EQ(board->H(), 1024);
    EXPECT_EQ(window.ImageCount(), owned) << "the old board image is freed";
    EXPECT_EQ(ColorText(view.BlackTeamColor()), ColorText(kDark));
    EXPECT_EQ(ColorText(view.WhiteTeamColor()), ColorText(kLight));

    // Freeing the old board image, the current target, moves the target to
    // the back buffer first.
    const std::vector<std::string> texts = window.CallTexts();
    const auto targeted = std::find(texts.begin(), texts.end(), "SetDrawingTarget(Nemo)");
    ASSERT_NE(targeted, texts.end());
    // After the target switch there are 66 calls: the switch itself, one black Clear, and 64
    // filled squares.
    ASSERT_EQ(texts.end() - targeted, 66);
    EXPECT_EQ(CallText(window.calls[static_cast<std::size_t>(targeted - texts.begin()) + 1]),
              "Clear() " + ColorText(VorpaColor(0, 0, 0, 255)));
    EXPECT_EQ(window.GetDrawingTarget(), board) << "the target stays on the board image";
    const std::vector<RecordedCall> squares = CallsNamed(window.calls, "DrawFilledRectangle");
    ASSERT_EQ(squares.size(), 64u);
    // Row 1 first, A to H: A1 is dark, B1 light.
    EXPECT_EQ(CallText(squares[0]), "DrawFilledRectangle(0,896,128,128) " + ColorText(kDark));
    EXPECT_EQ(CallText(squares[1]), "DrawFilledRectangle(128,896,128,128) " + ColorText(kLight));
    // Squares come in index order row * 8 + col with y = (7 - row) * 128; a square is dark when
    // col + row is even, so A1 is dark.
    for (int index = 0; index < 64; ++index) {
        const int col = index % 8;
        const int row = index / 8;
        const bool dark = (col + row) % 2 == 0;
        EXPECT_EQ(CallText(squares[static_cast<std::size_t>(index)]),
                  StringPrintF("DrawFilledRectangle(%d,%d,128,128) ", col * 128, (7 - row) * 128) +
                      ColorText(dark ? kDark : kLight))
            << "square " << index;
    }
}

TEST(ChessSetViewWithoutWindow, BuildsAndDrawsNothing)
{
    ChessGame game;
    ChessGameView view(&game, nullptr);
    // With no window, no board image is made, but SetColors still stores the colours.
    EXPECT_EQ(view.SetView().BoardImage(), nullptr);
    view.SetColors(kDark, kLight);
    EXPECT_EQ(ColorText(view.BlackTeamColor()), ColorText(kDark));
    ChessSetView set_view(nullptr, &game.GetBoard());
    set_view.BuildBoardImage();
    set_view.SetupBoardImages("anything.png");
    set_view.Draw2D(0, 0);
    EXPECT_EQ(set_view.BoardImage(), nullptr);
    EXPECT_FALSE(set_view.HasPieceImages());
}

// ----------------------------------------------------------------- drawing

TEST_F(ChessViewTest, Draw2DDrawsFrameThenBoardThenTintedPieces)
{
    SheetWindow window(ledger);
    ChessGame game;
    ChessSetView view(&window, &game.GetBoard());
    view.SetColors(kDark, kLight);
    ASSERT_TRUE(view.HasPieceImages());
    struct Place {
        int x;
        int y;
    };
    for (const Place at : {Place{0, 0}, Place{100, 50}}) {
        SCOPED_TRACE(StringPrintF("board at %d,%d", at.x, at.y));
        window.ClearCalls();
        view.Draw2D(at.x, at.y);

        // The frame is 10 pixels outside the board on each side: 1024 + 2 * 10 = 1044, drawn 20
        // wide in green. Then comes the board image at (x, y), and then the 32 pieces, for 34
        // calls in all.
        std::vector<std::string> expected = {
            StringPrintF("DrawRectangle(%d,%d,1044,1044,20) ", at.x - 10, at.y - 10) + ColorText(kGreen),
            StringPrintF("Draw(Nemo,%df,%df,%d) ", at.x, at.y, DRAW_NORMAL) + ColorText(VorpaColor()),
        };
        for (const std::string& piece : FirstPositionPieces(at.x, at.y, kDark, kLight)) {
            expected.push_back(piece);
        }
        ASSERT_EQ(expected.size(), 34u);
        std::vector<std::string> drawn;
        for (const RecordedCall& call : window.calls) {
            drawn.push_back(CallText(call));
        }
        EXPECT_EQ(drawn, expected);
    }
}

TEST_F(ChessViewTest, GameViewDrawsAtTheOrigin)
{
    SheetWindow window(ledger);
    ChessGame game;
    ChessGameView view(&game, &window);
    window.ClearCalls();
    view.Draw2D();
    ASSERT_EQ(window.calls.size(), 34u);
    // ChessGameView::Draw2D with no arguments places the board at 0,0.
    EXPECT_EQ(window.calls[0].Text(), "DrawRectangle(-10,-10,1044,1044,20)");
    EXPECT_EQ(window.calls[1].Text(), "Draw(Nemo,0f,0f,0)");
}

// -------------------------------------------------------------- tile sheet

TEST_F(ChessViewTest, TheSheetIsLoadedFromItsPathAndCutIntoTwelveTiles)
{
    SheetWindow window(ledger);
    ChessGame game;
    ChessSetView view(&window, &game.GetBoard());
    ASSERT_EQ(window.loads.size(), 1u);
    EXPECT_EQ(window.loads[0].file, "res/tilesets/ChessPiecesByVantalisk.png");
    EXPECT_EQ(window.loads[0].type, VIDEO_IMAGE);
    // Cuts run type by type, Black's row 0 before White's row 128, in the same order as
    // PieceImages.
    const std::vector<std::string> cuts = {
        "0,0,128,128,Nemo",   "0,128,128,128,Nemo",   "128,0,128,128,Nemo", "128,128,128,128,Nemo",
        "256,0,128,128,Nemo", "256,128,128,128,Nemo", "384,0,128,128,Nemo", "384,128,128,128,Nemo",
        "512,0,128,128,Nemo", "512,128,128,128,Nemo", "640,0,128,128,Nemo", "640,128,128,128,Nemo",
    };
    EXPECT_EQ(window.cuts, cuts);
}

TEST_F(ChessViewTest, PieceImagesByColourAndType)
{
    SheetWindow window(ledger);
    ChessImageSet set;
    ASSERT_TRUE(set.UseImageSet(&window, "sheet.png"));
    for (int type = 0; type < NUM_PIECE_TYPES; ++type) {
        const auto piece_type = static_cast<CHESS_PIECE_TYPE>(type);
        ASSERT_NE(set.GetPieceImage(false, piece_type), nullptr);
        ASSERT_NE(set.GetPieceImage(true, piece_type), nullptr);
        EXPECT_EQ(set.GetPieceImage(false, piece_type)->ShortName(), StringPrintF("tile %d,0", type * 128));
        EXPECT_EQ(set.GetPieceImage(true, piece_type)->ShortName(), StringPrintF("tile %d,128", type * 128));
    }
    EXPECT_EQ(set.GetPieceImage(true, NUM_PIECE_TYPES), nullptr);
    EXPECT_EQ(set.GetPieceImage(false, NUM_PIECE_TYPES), nullptr);
}

// A sheet that does not load, or one whose sixth tile cannot be cut: the set
// is left empty with everything it had freed, and the board is still built
// and drawn, without pieces.
TEST_F(ChessViewTest, AnUnusableSheetLeavesTheSetEmptyAndTheBoardDrawn)
{
    struct Case {
        const char* what;
        bool missing;
        int failing_cut;
    };
    // failing_cut 5 is the zero-based sixth cut. Each case uses its own ledger and window so that
    // counts do not mix.
    for (const Case c : {Case{"missing sheet", true, -1}, Case{"tile not cut", false, 5}}) {
        SCOPED_TRACE(c.what);
        ImageLedger case_ledger;
        SheetWindow window(case_ledger);
        window.sheet_missing = c.missing;
        window.failing_cut = c.failing_cut;
        const std::size_t owned = window.ImageCount();
        {
            ChessImageSet set;
            EXPECT_FALSE(set.UseImageSet(&window, "sheet.png"));
            EXPECT_TRUE(AllNull(PieceImages(set)));
            EXPECT_EQ(window.ImageCount(), owned);
            EXPECT_TRUE(case_ledger.Unbalanced().empty()) << testing::PrintToString(case_ledger.Unbalanced());
        }

        ChessGame game;
        ChessSetView view(&window, &game.GetBoard());
        EXPECT_FALSE(view.HasPieceImages());
        ASSERT_NE(view.BoardImage(), nullptr);
        EXPECT_EQ(view.BoardImage()->W(), 1024);
        window.ClearCalls();
        view.Draw2D(0, 0);
        // With no piece images, only the frame and board are drawn.
        EXPECT_EQ(window.CallTexts(),
                  (std::vector<std::string>{"DrawRectangle(-10,-10,1044,1044,20)", "Draw(Nemo,0f,0f,0)"}));
        EXPECT_TRUE(case_ledger.Unbalanced().empty()) << testing::PrintToString(case_ledger.Unbalanced());
    }
}

TEST(ChessImageSetDeathTest, UsingNoWindowEndsTheProgram)
{
    ChessImageSet set;
    VORPA_EXPECT_FATAL(UseWithoutWindowUncaught(set),
                       RegexEscape("VORPA ERROR    : Invalid window passed to ChessPieceSet::UseImageSet.\n"));
}

// Every image the set asked for, the sheet and its twelve tiles, is freed
// once: by FreeImageSet, by the next UseImageSet and by the set's or view's
// destruction. Whether or not the sheet enters the tiles as its sub-images,
// none may be left to the sheet or the window (where they would leak when
// they are strays) and none freed twice.
TEST_F(ChessViewTest, EveryImageOfTheSetIsFreedExactlyOnce)
{
    // Runs once with the tiles registered as the sheet's sub-images and once without.
    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "tiles registered with the sheet" : "tiles not registered");
        ImageLedger case_ledger;
        SheetWindow window(case_ledger);
        window.register_tiles = registered;
        const std::size_t owned = window.ImageCount();
        {
            ChessImageSet set;
            ASSERT_TRUE(set.UseImageSet(&window, "first.png"));
            // The sheet plus 12 tiles make 13 images, and only the sheet is added to the window.
            EXPECT_EQ(case_ledger.made.size(), 13u);
            EXPECT_EQ(window.ImageCount(), owned + 1) << "the sheet is the window's; the tiles are not";

            // Reuse frees the first sheet and its tiles once each before cutting new tiles, so
            // each tile name has now been made twice.
            ASSERT_TRUE(set.UseImageSet(&window, "second.png"));
            EXPECT_EQ(case_ledger.destroyed["first.png"], 1);
            EXPECT_EQ(case_ledger.destroyed["tile 640,128"], 1);
            EXPECT_EQ(case_ledger.made["tile 640,128"], 2);
            EXPECT_EQ(window.ImageCount(), owned + 1);

            set.FreeImageSet();
            EXPECT_TRUE(AllNull(PieceImages(set)));
            EXPECT_TRUE(case_ledger.Unbalanced().empty()) << testing::PrintToString(case_ledger.Unbalanced());
            EXPECT_EQ(window.ImageCount(), owned);
            // A second FreeImageSet on an emptied set must free nothing again.
            set.FreeImageSet();

            ASSERT_TRUE(set.UseImageSet(&window, "third.png"));
        }
        EXPECT_TRUE(case_ledger.Unbalanced().empty()) << testing::PrintToString(case_ledger.Unbalanced());
        // The three UseImageSet calls each destroyed their tiles once: twice by reuse and
        // FreeImageSet, and once by the set's destruction.
        EXPECT_EQ(case_ledger.destroyed["tile 0,0"], 3);
        EXPECT_EQ(window.ImageCount(), owned);

        VorpaImage* board = nullptr;
        {
            ChessGame game;
            ChessSetView view(&window, &game.GetBoard());
            board = view.BoardImage();
            ASSERT_TRUE(view.HasPieceImages());
        }
        EXPECT_TRUE(case_ledger.Unbalanced().empty()) << testing::PrintToString(case_ledger.Unbalanced());
        // Destroying the view frees the sheet it loaded once, while its board image stays owned by
        // the window.
        EXPECT_EQ(case_ledger.destroyed[CHESS_TILE_SHEET_PATH], 1);
        EXPECT_TRUE(window.OwnsImage(board)) << "the board image stays with the window";
    }
}

} // namespace
