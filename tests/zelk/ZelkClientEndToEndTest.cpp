// The chess client as a player meets it: the real program in a real window
// on the test's X display, played with pointer and keys that the X server
// makes itself, judged by what it prints, how it ends, and what is on the
// screen.
//
// The window is 1024 x 768, so the board is drawn at 0.75: a square is 96
// window pixels, A8 at the top left, and the side list starts at x = 784.

#include "ClientRunFolder.hpp"
#include "PngFiles.hpp"
#include "VorpaTest.hpp"
#include "XSession.hpp"
#include "endtoend/ChildProgram.hpp"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using x11test::Box;
using x11test::Near;
using x11test::Rgb;
using x11test::Screenshot;

constexpr const char* kProgram = ZELK_CLIENT_PROGRAM;

const std::string kInitWarning = "Failed to initialize Vorpa properly. Continuing anyway.\n";
const std::string kNoTileSheetWarning =
    "Failed to load the piece images from \"res/tilesets/ChessPiecesByVantalisk.png\": the pieces are not drawn.\n";
const std::string kAttemptLine = "Attempting to advance human player from E2 to E4\n";
const std::string kPlayedLine = "Advance Human Player return true\n";
const std::string kRefusedLine = "Advance Human Player return false\n";
const std::string kDestroyedLine = "The window \"Main window\" was destroyed by another X client; it counts as closed.";

constexpr int kSquare = 96;
// Highlight frames reach about 4 pixels into a square; pieces keep clear of
// the square's edge.
constexpr int kFrameReach = 6;
constexpr int kInterior = kSquare - 2 * kFrameReach;

// The start colours: Black's hue 300 on the dark squares, White's 180 on
// the light ones, and each one step of 10 degrees down.
const Rgb kMagenta{255, 0, 255};
const Rgb kCyan{0, 255, 255};
const Rgb kHue290{212, 0, 255};
const Rgb kHue170{0, 255, 212};
const Rgb kGreen{0, 255, 0};

const Box kWindow{0, 0, 1024, 768};
const Box kSideList{784, 0, 240, 768};
// The part of the frame that shows, between the board and the side list.
const Box kFrameStrip{768, 0, 10, 768};

// Squares by name ("E4"), in window pixels.
int Left(const std::string& square)
{
    return (square[0] - 'A') * kSquare;
}

int Top(const std::string& square)
{
    return ('8' - square[1]) * kSquare;
}

int CentreX(const std::string& square)
{
    return Left(square) + kSquare / 2;
}

int CentreY(const std::string& square)
{
    return Top(square) + kSquare / 2;
}

Box Interior(const std::string& square)
{
    return Box{Left(square) + kFrameReach, Top(square) + kFrameReach, kInterior, kInterior};
}

// Along the left edge, inside the square, where a highlight frame shows.
Box EdgeStrip(const std::string& square)
{
    return Box{Left(square) + 1, Top(square) + kSquare / 4, 3, kSquare / 2};
}

bool IsOutline(Rgb p)
{
    return p.r + p.g + p.b < 200;
}

bool IsText(Rgb p)
{
    return p.r > 200 && p.g > 200 && p.b > 200;
}

auto Is(Rgb colour)
{
    return [colour](Rgb p) { return Near(p, colour); };
}

// Something to see on the screen: the box to read and the test of it.
struct Sight {
    Box box;
    std::function<bool(const Screenshot&)> holds;
};

Sight Not(Sight sight)
{
    return Sight{sight.box, [holds = sight.holds](const Screenshot& s) { return !holds(s); }};
}

Sight Both(Sight a, Sight b)
{
    const int left = std::min(a.box.x, b.box.x), top = std::min(a.box.y, b.box.y);
    const int right = std::max(a.box.x + a.box.width, b.box.x + b.box.width);
    const int bottom = std::max(a.box.y + a.box.height, b.box.y + b.box.height);
    return Sight{Box{left, top, right - left, bottom - top},
                 [a, b](const Screenshot& s) { return a.holds(s) && b.holds(s); }};
}

// D4 and E4 are empty at the start: their centres show the square colours.
Sight SquareColours(Rgb dark, Rgb light)
{
    return Sight{Box{Left("D4"), Top("D4"), 2 * kSquare, kSquare}, [dark, light](const Screenshot& s) {
                     return Near(s.At(CentreX("D4"), CentreY("D4")), dark) &&
                            Near(s.At(CentreX("E4"), CentreY("E4")), light);
                 }};
}

// A highlight frame on a light square, the pick-up frame as well as a
// target's, shows Black's colour just inside the square's edge.
Sight FrameOn(const std::string& square)
{
    const Box strip = EdgeStrip(square);
    return Sight{strip, [strip](const Screenshot& s) { return s.Count(strip, Is(kMagenta)) > 0; }};
}

// Pieces are light bodies with a dark outline, whatever their tint: an
// outline around a piece is longer than a square's side.
Sight PieceOn(const std::string& square)
{
    const Box inside = Interior(square);
    return Sight{inside, [inside](const Screenshot& s) { return s.Count(inside, IsOutline) > kInterior; }};
}

class ZelkClientEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(x.Ready()) << "no X display with XTEST";
        // Off the window: the pointer of the test before must not hover.
        x.MoveToScreen(1200, 1000);
    }

    void TearDown() override
    {
        if (HasFailure() && program) {
            const fs::path shot = fs::current_path() / (vorpatest::CurrentTestFolder("failure") + ".ppm");
            x.Grab(kWindow).Save(shot.string());
            std::cerr << "screen: " << shot << "\nstandard error:\n" << program->Errors() << '\n';
        }
        program.reset();
    }

    // Starts the program in a run folder of its own, as a player would from
    // a terminal, and waits for its first frame. Its home has a null sound
    // device: Xvfb has no sound card, and ALSA would fill standard error.
    void Launch(bool with_tile_sheet = true) { Start(with_tile_sheet, nullptr); }

    // The same with a tile sheet of these bytes in place of the build's.
    void LaunchWithSheet(const std::string& sheet) { Start(false, &sheet); }

    void Start(bool with_tile_sheet, const std::string* sheet)
    {
        run.emplace(fs::current_path() / vorpatest::CurrentTestFolder("run"), with_tile_sheet);
        if (sheet != nullptr) {
            run->WriteTileSheet(*sheet);
        }
        tile_sheet = run->HasTileSheet();
        program = std::make_unique<e2e::ChildProgram>(kProgram, run->Run(),
                                                      std::map<std::string, std::string>{{"HOME", run->Home()}});
        ASSERT_TRUE(program->Started()) << kProgram;
        unsigned long window = 0;
        const auto shown = [&] {
            window = x.FindWindow(static_cast<unsigned long>(program->Id()));
            return window != 0 || !program->Running();
        };
        ASSERT_TRUE(e2e::WaitUntil(shown, 30s)) << "no window";
        ASSERT_NE(window, 0u) << "the program ended:\n" << program->Errors();
        x.UseWindow(window);
        ASSERT_TRUE(WaitToSee(SquareColours(kMagenta, kCyan), 15s)) << "no first frame";
        first_frame = x.Grab(kWindow);
    }

    void PointAt(const std::string& square) { x.MoveTo(CentreX(square), CentreY(square)); }

    void ClickOn(const std::string& square, x11test::Button button = x11test::Button::Left)
    {
        PointAt(square);
        x.Click(button);
    }

    // Frames come at 60 Hz: a change shows within a few of them.
    bool WaitToSee(const Sight& sight, std::chrono::milliseconds timeout = 5s)
    {
        return e2e::WaitUntil([&] { return sight.holds(x.Grab(sight.box)); }, timeout);
    }

    bool KeepsShowing(const Sight& sight, std::chrono::milliseconds span)
    {
        return !WaitToSee(Not(sight), span);
    }

    bool WaitForOutput(const std::string& text)
    {
        return e2e::WaitUntil([&] { return program->Output().find(text) != std::string::npos; }, 5s);
    }

    Sight SideListAsAtStart() const
    {
        return Sight{kSideList, [this](const Screenshot& s) { return s.SameAs(first_frame, kSideList); }};
    }

    // Within the time: a program that hangs on its way out fails here.
    void ExpectEndWithStatusZero()
    {
        const std::optional<int> status = program->WaitForExit(10s);
        ASSERT_TRUE(status) << "still running";
        ASSERT_TRUE(WIFEXITED(*status)) << "signal " << WTERMSIG(*status) << "\n" << program->Errors();
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }

    // What standard error holds after start-up, and nothing else.
    std::string StartUpErrors() const { return kInitWarning + (tile_sheet ? "" : kNoTileSheetWarning); }

    // One connection for the whole run: an X server resets itself when its
    // last client leaves, and refuses connections while it does.
    static x11test::XSession& Session()
    {
        static x11test::XSession session;
        return session;
    }

    x11test::XSession& x = Session();
    std::optional<vorpatest::ClientRunFolder> run;
    std::unique_ptr<e2e::ChildProgram> program;
    bool tile_sheet = false;
    Screenshot first_frame;
};

#define SKIP_WITHOUT_TILE_SHEET()                                                                                      \
    if (!vorpatest::BuildHasTileSheet()) {                                                                            \
        GTEST_SKIP() << "this build has no tile sheet, so no pieces are drawn";                                        \
    }

TEST_F(ZelkClientEndToEnd, FirstPositionShowsTheBoardInTheSideColoursTheFrameAndTheSideList)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    const Screenshot& s = first_frame;
    EXPECT_EQ(s.Count(Interior("E4"), Is(kCyan)), kInterior * kInterior);
    EXPECT_EQ(s.Count(Interior("D4"), Is(kMagenta)), kInterior * kInterior);
    EXPECT_EQ(s.Count(kFrameStrip, Is(kGreen)), kFrameStrip.width * kFrameStrip.height);
    EXPECT_GT(s.Count(kSideList, IsText), 1000);
}

TEST_F(ZelkClientEndToEnd, PiecesOfBothSidesStandOutOnBothSquareColours)
{
    SKIP_WITHOUT_TILE_SHEET();
    ASSERT_NO_FATAL_FAILURE(Launch());
    // White's rook and knight, Black's rook and knight: each side on a dark
    // and on a light square.
    for (const char* square : {"A1", "B1", "A8", "B8"}) {
        SCOPED_TRACE(square);
        EXPECT_TRUE(PieceOn(square).holds(first_frame));
    }
    EXPECT_FALSE(PieceOn("E4").holds(first_frame));
    EXPECT_FALSE(PieceOn("D4").holds(first_frame));
}

TEST_F(ZelkClientEndToEnd, WithoutTheTileSheetTheBoardIsDrawnAndTheMissingFileNamedOnce)
{
    ASSERT_NO_FATAL_FAILURE(Launch(false));
    EXPECT_EQ(first_frame.Count(Interior("E2"), Is(kCyan)), kInterior * kInterior) << "a piece without a picture";
    EXPECT_GT(first_frame.Count(kSideList, IsText), 1000);
    x.Tap(XK_Escape);
    ASSERT_TRUE(program->WaitForExit(10s));
    EXPECT_EQ(program->Errors(), kInitWarning + kNoTileSheetWarning);
}

TEST_F(ZelkClientEndToEnd, PawnFromE2ToE4ByMouseHandsTheTurnToBlack)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    PointAt("E2");
    EXPECT_TRUE(WaitToSee(FrameOn("E4"))) << "hovering E2 shows no target on E4";
    x.Click(x11test::Button::Left);
    ClickOn("E4");
    ASSERT_TRUE(WaitForOutput(kPlayedLine));
    const std::string output = program->Output();
    EXPECT_LT(output.find(kAttemptLine), output.find(kPlayedLine));
    EXPECT_TRUE(WaitToSee(Not(SideListAsAtStart()))) << "White's list stays";
    if (tile_sheet) {
        EXPECT_TRUE(WaitToSee(Both(PieceOn("E4"), Not(PieceOn("E2")))));
    }
}

TEST_F(ZelkClientEndToEnd, IllegalMoveIsRefusedAndThePieceStaysPickedUp)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    ClickOn("E2");
    ASSERT_TRUE(WaitToSee(FrameOn("E2")));
    ClickOn("E5");
    ASSERT_TRUE(WaitForOutput(kRefusedLine));
    EXPECT_EQ(program->Output().find(kPlayedLine), std::string::npos);
    EXPECT_TRUE(KeepsShowing(Both(FrameOn("E2"), SideListAsAtStart()), 300ms));
}

TEST_F(ZelkClientEndToEnd, RightButtonPutsThePieceDown)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    ClickOn("E2");
    ASSERT_TRUE(WaitToSee(FrameOn("E2")));
    x.Click(x11test::Button::Right);
    EXPECT_TRUE(WaitToSee(Not(FrameOn("E2"))));
}

TEST_F(ZelkClientEndToEnd, CtrlRStartsANewGame)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    ClickOn("E2");
    ClickOn("E4");
    ASSERT_TRUE(WaitForOutput(kPlayedLine));
    ASSERT_TRUE(WaitToSee(Not(SideListAsAtStart())));
    x.Tap(XK_r, {XK_Control_L});
    EXPECT_TRUE(WaitToSee(SideListAsAtStart())) << "White's list of the first position is not back";
    if (tile_sheet) {
        EXPECT_TRUE(WaitToSee(Both(PieceOn("E2"), Not(PieceOn("E4")))));
    }
}

TEST_F(ZelkClientEndToEnd, HueKeysTurnTheColourOfOneSideEach)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    x.Tap(XK_Left);
    EXPECT_TRUE(WaitToSee(SquareColours(kHue290, kCyan))) << "Left turns Black's squares";
    x.Tap(XK_Left, {XK_Shift_L});
    EXPECT_TRUE(WaitToSee(SquareColours(kHue290, kHue170))) << "Shift+Left turns White's squares";
    x.Tap(XK_Right);
    x.Tap(XK_Right, {XK_Shift_L});
    EXPECT_TRUE(WaitToSee(SquareColours(kMagenta, kCyan))) << "Right turns them back";
}

// Closing ends the program cleanly, with nothing on standard error but
// what start-up wrote.
struct CloseCase {
    const char* name;
    void (*close)(x11test::XSession&);
};

class ZelkClientClosing : public ZelkClientEndToEnd, public ::testing::WithParamInterface<CloseCase> {
};

TEST_P(ZelkClientClosing, EndsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    GetParam().close(x);
    ASSERT_NO_FATAL_FAILURE(ExpectEndWithStatusZero());
    EXPECT_EQ(program->Errors(), StartUpErrors());
}

INSTANTIATE_TEST_SUITE_P(
    ByUser, ZelkClientClosing,
    ::testing::Values(CloseCase{"Escape", [](x11test::XSession& x) { x.Tap(XK_Escape); }},
                      CloseCase{"WindowManagerRequest", [](x11test::XSession& x) { x.RequestClose(); }}),
    [](const ::testing::TestParamInfo<CloseCase>& param_info) { return std::string(param_info.param.name); });

// Another X client destroys the window: the player has no window left to
// close, so the program ends as on the close button, saying why in one line.
// The server refuses what the program still asks of the window, but each kind
// of refusal is written once, not once per frame.
TEST_F(ZelkClientEndToEnd, WindowDestroyedByAnotherClientEndsTheProgramWithOneLine)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    x.DestroyWindow();
    ASSERT_NO_FATAL_FAILURE(ExpectEndWithStatusZero());
    const std::string errors = program->Errors();
    ASSERT_EQ(errors.compare(0, StartUpErrors().size(), StartUpErrors()), 0) << errors;
    std::vector<std::string> lines = vorpatest::LinesOf(errors.substr(StartUpErrors().size()));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kDestroyedLine), 1) << errors;
    // The refusals of a frame, and of closing the display: a few kinds.
    EXPECT_LE(lines.size(), 10u) << errors;
    std::sort(lines.begin(), lines.end());
    EXPECT_TRUE(std::adjacent_find(lines.begin(), lines.end()) == lines.end()) << "a line written twice:\n" << errors;
}

// A sheet the twelve 128 x 128 tiles cannot be cut from, whether it ends
// inside its image data (a download cut short) or is too small, leaves the
// board without pieces, with the sheet's line, and the program still ends at
// once on Escape. A plain sheet of just the tiles' size is taken.
struct SheetCase {
    const char* name;
    std::string (*sheet)();
    bool usable;

    friend void PrintTo(const SheetCase& c, std::ostream* os) { *os << c.name; }
};

class ZelkClientSheets : public ZelkClientEndToEnd, public ::testing::WithParamInterface<SheetCase> {
};

TEST_P(ZelkClientSheets, ASheetIsUsedOrNamedAndEscapeStillEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(LaunchWithSheet(GetParam().sheet()));
    const bool bare_e2 = first_frame.Count(Interior("E2"), Is(kCyan)) == kInterior * kInterior;
    EXPECT_EQ(bare_e2, !GetParam().usable) << "White's E2 pawn drawn from the sheet, or not";
    x.Tap(XK_Escape);
    ASSERT_NO_FATAL_FAILURE(ExpectEndWithStatusZero());
    EXPECT_EQ(program->Errors(), kInitWarning + (GetParam().usable ? "" : kNoTileSheetWarning));
}

INSTANTIATE_TEST_SUITE_P(
    Found, ZelkClientSheets,
    ::testing::Values(SheetCase{"CutShort", [] { return vorpatest::CutInsideImageData(vorpatest::PlainPng(768, 256)); },
                                false},
                      SheetCase{"OnePixel", [] { return vorpatest::PlainPng(1, 1); }, false},
                      SheetCase{"HundredSquare", [] { return vorpatest::PlainPng(100, 100); }, false},
                      SheetCase{"OneRowShort", [] { return vorpatest::PlainPng(768, 255); }, false},
                      SheetCase{"JustTheTiles", [] { return vorpatest::PlainPng(768, 256); }, true}),
    [](const ::testing::TestParamInfo<SheetCase>& param_info) { return std::string(param_info.param.name); });

} // namespace
