/*
 * Tests VorpaGraphicsContext through a TestWindow that records each primitive it reaches as a text
 * call, along with its colour. Drawn images record their clip changes in clip_calls. The cases
 * follow the higher-level drawing calls down to those primitives. Alignment and fit offsets,
 * mnemonic underlines and multi-line layout are checked against worked numbers. Further tests
 * cover the drawing-target stack when stacked images are freed, image and font ownership, the
 * cross-thread drawing claim and the mouse pointer manager. The last two tests check the same
 * misuse twice: once where checks are fatal assertions, once where they do nothing.
 */
#include "Vorpa/GraphicsContext.hpp"

#include "StdThreads.hpp"
#include "TestWindow.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

using vorpatest::LiveObjectsOfClass;
using vorpatest::LogCapture;
using vorpatest::RunOnThread;
using vorpatest::StdThread;
using vorpatest::TestFont;
using vorpatest::TestImage;
using vorpatest::TestWindow;

namespace {

using Calls = std::vector<std::string>;

// Calls recorded while the window is built are cleared, so each test's expected list holds only
// its own calls.
class Window : public ::testing::Test {
protected:
    Window() { win.ClearCalls(); }

    LogCapture log;
    TestWindow win{"window", 640, 480};
};

} // namespace

TEST(WindowDefaults, NewWindowsCopyTheGlobalsOfTheirMoment)
{
    LogCapture log;
    // These globals are expected to hold these values on entry. The test puts them back
    // afterwards, so later windows copy the same values.
    EXPECT_STREQ(vorpa_default_font_path, "Verdana.ttf");
    EXPECT_EQ(vorpa_default_font_size, -16);
    EXPECT_EQ(vorpa_default_font_flags, LOAD_FONT_MONOCHROME);
    EXPECT_EQ(GUI_TEXT_LINE_SPACING, 3u);

    TestWindow before("before", 0, 0);
    vorpa_default_font_path = "Other.ttf";
    vorpa_default_font_size = 12;
    vorpa_default_font_flags = LOAD_FONT_NO_KERNING;
    // Each window copies the globals when it is constructed. "before" keeps the old values, and
    // "after" keeps the values set just above.
    TestWindow after("after", 0, 0);
    vorpa_default_font_path = "Verdana.ttf";
    vorpa_default_font_size = -16;
    vorpa_default_font_flags = LOAD_FONT_MONOCHROME;

    EXPECT_EQ(before.DefaultFontPath(), "Verdana.ttf");
    EXPECT_EQ(before.DefaultFontSize(), -16);
    EXPECT_EQ(before.DefaultFontFlags(), LOAD_FONT_MONOCHROME);
    EXPECT_EQ(after.DefaultFontPath(), "Other.ttf");
    EXPECT_EQ(after.DefaultFontSize(), 12);
    EXPECT_EQ(after.DefaultFontFlags(), LOAD_FONT_NO_KERNING);
    // Nothing is loaded before the native window exists.
    EXPECT_EQ(before.DefaultFont(), nullptr);
    // Windows built at size 0 are the bare kind: the checks tests below show they have no window
    // mutex and no pointer manager.
    EXPECT_EQ(before.Width(), 0);
}

TEST_F(Window, FrameTimeWindowKeepsTheLastSixtyFrames)
{
    EXPECT_EQ(win.GetFPS(), 0.0f);

    win.FlipDisplay();
    // The first frame is measured from program time 0.
    ASSERT_EQ(win.FrameTimes().size(), 1u);
    EXPECT_EQ(win.FrameTimes().front(), win.CurrentTime());
    EXPECT_GT(win.CurrentTime(), 0.0f);

    // Flips 2 to 61 make 61 in all. Only the most recent 60 frame times are kept, and the total
    // stays equal to their sum.
    for (int flip = 2; flip <= 61; ++flip) {
        win.FlipDisplay();
    }
    EXPECT_EQ(win.NumFrames(), 60.0f);
    EXPECT_EQ(win.FrameTimes().size(), 60u);
    const float sum = std::accumulate(win.FrameTimes().begin(), win.FrameTimes().end(), 0.0f);
    EXPECT_NEAR(win.TotalFrameTime(), sum, 1e-4f);
    // The FPS is the kept frame count divided by the kept total time. The check is only made when
    // that total is positive.
    if (win.TotalFrameTime() > 0.0f) {
        EXPECT_FLOAT_EQ(win.GetFPS(), 60.0f / win.TotalFrameTime());
    }
    EXPECT_EQ(win.CallTexts(), Calls(61, "PrivateFlipDisplay()"));
}

TEST_F(Window, AlignedDrawingMovesByTheImageSize)
{
    TestImage img("img", 5, 3);
    struct Case {
        HALIGNMENT h;
        VALIGNMENT v;
        const char* expected;
    };
    // The 5 x 3 image is moved left and up by half its size when centred, and by its full size for
    // right and bottom. For example, centre gives 10 - 2.5 = 7.5 and 20 - 1.5 = 18.5. DRAW_HFLIP
    // is recorded as 1.
    const Case cases[] = {
        {HALIGN_LEFT, VALIGN_TOP, "Draw(img,10f,20f,1)"},
        {HALIGN_CENTER, VALIGN_CENTER, "Draw(img,7.5f,18.5f,1)"},
        {HALIGN_RIGHT, VALIGN_BOTTOM, "Draw(img,5f,17f,1)"},
        {HALIGN_CENTER, VALIGN_TOP, "Draw(img,7.5f,20f,1)"},
    };
    for (const Case& c : cases) {
        win.ClearCalls();
        win.Draw(&img, 10.0f, 20.0f, c.h, c.v, DRAW_HFLIP);
        EXPECT_EQ(win.CallTexts(), Calls{c.expected});
    }
}

TEST_F(Window, RectangleFormsForwardToTheIntegerPrimitives)
{
    const Rectangle r(1, 2, 30, 40);
    const VorpaColor red(255, 0, 0, 255);
    win.DrawRectangle(r, 3, red);
    win.DrawFilledRectangle(r, red);
    win.DrawRoundedRectangle(r, 4, 5, red);
    win.DrawFilledRoundedRectangle(r, 4, 5, red);
    TestImage img("img", 8, 4);
    win.DrawStretchedRegion(&img, Rectangle(1, 1, 2, 2), r, DRAW_VFLIP);
    win.DrawStretched(&img, r, DRAW_NORMAL);
    win.DrawImageStretch(&img, r, DRAW_NORMAL);
    // Rectangles are passed on as x, y, width, height. Both whole-image stretches use the full 8 x
    // 4 source, 0,0,8,4. DRAW_VFLIP is recorded as 2.
    EXPECT_EQ(win.CallTexts(), (Calls{"DrawRectangle(1,2,30,40,3)", "DrawFilledRectangle(1,2,30,40)",
                                      "DrawRoundedRectangle(1,2,30,40,4,5)",
                                      "DrawFilledRoundedRectangle(1,2,30,40,4,5)",
                                      "DrawStretchedRegion(img,1f,1f,2f,2f,1f,2f,30f,40f,2)",
                                      "DrawStretchedRegion(img,0f,0f,8f,4f,1f,2f,30f,40f,0)",
                                      "DrawStretchedRegion(img,0f,0f,8f,4f,1f,2f,30f,40f,0)"}));
    EXPECT_EQ(win.calls.front().color.R(), 255);
}

TEST_F(Window, QuarterEllipseIsClippedOnTheDrawingTargetAtItsCorner)
{
    auto* target = static_cast<TestImage*>(win.GetBackBuffer());
    // Each quadrant is drawn as a full ellipse centred on one corner of the rectangle, with the
    // target clipped to the rectangle. For example, QUADRANT_NE centres on (10, 59), the left and
    // bottom edges. The clip is set before the draw and reset after it.
    const Rectangle r(10, 20, 30, 40); // corners (39, 59)
    struct Case {
        QUADRANT_DIR dir;
        const char* expected;
    };
    const Case cases[] = {
        {QUADRANT_NE, "DrawFilledEllipse(10,59,30,40)"},
        {QUADRANT_NW, "DrawFilledEllipse(39,59,30,40)"},
        {QUADRANT_SW, "DrawFilledEllipse(39,20,30,40)"},
        {QUADRANT_SE, "DrawFilledEllipse(10,20,30,40)"},
    };
    for (const Case& c : cases) {
        win.ClearCalls();
        target->clip_calls.clear();
        win.DrawFilledQuarterEllipse(r, c.dir, VorpaColor());
        EXPECT_EQ(win.CallTexts(), Calls{c.expected});
        EXPECT_EQ(target->clip_calls, (Calls{"set 10,20,30,40", "reset"}));
    }
}

// The destination clip belongs on the image drawn into, never on the image
// being drawn.
TEST_F(Window, FitCoverAndCentreClipTheTargetToTheDestination)
{
    auto* target = static_cast<TestImage*>(win.GetBackBuffer());
    TestImage img("img", 100, 50);
    const Rectangle dest(10, 20, 300, 200);
    struct Case {
        void (VorpaGraphicsContext::*draw)(VorpaImage*, Rectangle, int);
        const char* expected;
    };
    // The ratios are min(300/100, 200/50) for fit and the max for cover, and the scaled image is
    // centred in the destination. Fit: y = 20 + (200 - 150) / 2 = 45. Cover: x = 10 + (300 - 400)
    // / 2 = -40. Centre: x = 10 + 200 / 2 = 110 and y = 20 + 150 / 2 = 95.
    const Case cases[] = {
        // ratio 3: 300 x 150, centred
        {&VorpaGraphicsContext::DrawImageFit, "DrawStretchedRegion(img,0f,0f,100f,50f,10f,45f,300f,150f,0)"},
        // ratio 4: 400 x 200, centred and clipped
        {&VorpaGraphicsContext::DrawImageCover, "DrawStretchedRegion(img,0f,0f,100f,50f,-40f,20f,400f,200f,0)"},
        // unscaled, centred
        {&VorpaGraphicsContext::DrawImageCenter, "Draw(img,110f,95f,0)"},
    };
    for (const Case& c : cases) {
        win.ClearCalls();
        target->clip_calls.clear();
        (win.*c.draw)(&img, dest, DRAW_NORMAL);
        EXPECT_EQ(win.CallTexts(), Calls{c.expected});
        EXPECT_EQ(target->clip_calls, (Calls{"set 10,20,300,200", "reset"}));
        // The source image never gets a clip.
        EXPECT_TRUE(img.clip_calls.empty());
    }
}

TEST_F(Window, FitAndCoverTruncateTheScaledSize)
{
    TestImage img("img", 3, 7);
    // Fit: 3 * 10/7 = 4.28 becomes 4 wide, centred at (10 - 4) / 2 = 3. Cover: 7 * 10/3 = 23.3
    // becomes 23 high, and the centring offset (10 - 23) / 2 = -6.5 is recorded as -6.
    win.DrawImageFit(&img, Rectangle(0, 0, 10, 10), DRAW_NORMAL);   // ratio 10/7: 4 x 10
    win.DrawImageCover(&img, Rectangle(0, 0, 10, 10), DRAW_NORMAL); // ratio 10/3: 10 x 23
    EXPECT_EQ(win.CallTexts(), (Calls{"DrawStretchedRegion(img,0f,0f,3f,7f,3f,0f,4f,10f,0)",
                                      "DrawStretchedRegion(img,0f,0f,3f,7f,0f,-6f,10f,23f,0)"}));
}

TEST_F(Window, MultiLineTextStepsByLineHeightAndSpacing)
{
    TestFont font("fixed", 8, 16);
    font.Load("fixed.ttf", -16, 0, MEMORY_IMAGE);
    // Three lines are 3 * 16 + 2 * 3 = 54 high: the spacing counts as 3.
    win.DrawMultiLineTextString(&font, "a\nbb\ncccc", 0.0f, 0.0f, VorpaColor(), 3.7f, HALIGN_LEFT, VALIGN_TOP);
    EXPECT_EQ(win.CallTexts(), (Calls{"DrawTextString(fixed,\"a\",0f,0f,0,0)", "DrawTextString(fixed,\"bb\",0f,19f,0,0)",
                                      "DrawTextString(fixed,\"cccc\",0f,38f,0,0)"}));

    struct Case {
        HALIGNMENT h;
        VALIGNMENT v;
        Calls expected;
    };
    // Two lines, 16 + 9 + 16 = 41 high; "ab" is 16 wide and "abcd" 32.
    const Case cases[] = {
        {HALIGN_CENTER, VALIGN_CENTER,
         {"DrawTextString(fixed,\"ab\",42f,80f,0,0)", "DrawTextString(fixed,\"abcd\",34f,105f,0,0)"}},
        {HALIGN_RIGHT, VALIGN_BOTTOM,
         {"DrawTextString(fixed,\"ab\",34f,59f,0,0)", "DrawTextString(fixed,\"abcd\",18f,84f,0,0)"}},
        {HALIGN_LEFT, VALIGN_TOP,
         {"DrawTextString(fixed,\"ab\",50f,100f,0,0)", "DrawTextString(fixed,\"abcd\",50f,125f,0,0)"}},
    };
    for (const Case& c : cases) {
        win.ClearCalls();
        win.DrawMultiLineTextString(&font, "ab\nabcd", 50.9f, 100.0f, VorpaColor(), 9.0f, c.h, c.v);
        EXPECT_EQ(win.CallTexts(), c.expected);
    }

    // An empty text is one empty line.
    win.ClearCalls();
    // That one empty line is 16 high, so centring on 0 puts it at -8.
    win.DrawMultiLineTextString(&font, "", 0.0f, 0.0f, VorpaColor(), 0.0f, HALIGN_LEFT, VALIGN_CENTER);
    EXPECT_EQ(win.CallTexts(), Calls{"DrawTextString(fixed,\"\",0f,-8f,0,0)"});
}

TEST_F(Window, GuiTextUnderlinesTheMnemonicBelowTheText)
{
    TestFont font("fixed", 8, 16);
    font.Load("fixed.ttf", -16, 0, MEMORY_IMAGE);
    const VorpaColor blue(0, 0, 255, 255);
    // The "&" is removed, and a second string of the same length, holding "_" under the mnemonic
    // and spaces elsewhere, is drawn with the same alignment one pixel lower. "&&" becomes a
    // literal "&" with no mnemonic, so its underline string is all spaces. The alignments are
    // recorded as 1,2 and 0,0.
    win.DrawGuiTextString(&font, "&File", 5.0f, 7.0f, blue, HALIGN_CENTER, VALIGN_BOTTOM);
    win.DrawGuiTextString(&font, "A&&B", 5.0f, 7.0f, blue, HALIGN_LEFT, VALIGN_TOP);
    EXPECT_EQ(win.CallTexts(),
              (Calls{"DrawTextString(fixed,\"File\",5f,7f,1,2)", "DrawTextString(fixed,\"_   \",5f,8f,1,2)",
                     "DrawTextString(fixed,\"A&B\",5f,7f,0,0)", "DrawTextString(fixed,\"   \",5f,8f,0,0)"}));
    // The underline call uses the text colour.
    EXPECT_EQ(win.calls[1].color.B(), 255);
}

TEST_F(Window, DrawingTargetStack)
{
    VorpaImage* back = win.GetBackBuffer();
    TestImage a("a", 4, 4);
    TestImage b("b", 4, 4);

    // An empty stack already draws to the back buffer.
    win.PopDrawingTarget();
    EXPECT_TRUE(win.calls.empty());

    // Pushing the current target sets nothing, yet grows the stack.
    win.PushDrawingTarget(back);
    EXPECT_TRUE(win.calls.empty());
    EXPECT_EQ(win.TargetStackDepth(), 1u);

    // Each push or pop that changes the current target records one SetDrawingTarget. The pop of
    // the back-buffer push at depth 1 changes nothing, so it records nothing.
    win.PushDrawingTarget(&a);
    win.PushDrawingTarget(&b);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), &a);
    win.PopDrawingTarget();
    win.PopDrawingTarget();
    EXPECT_EQ(win.TargetStackDepth(), 0u);
    EXPECT_EQ(win.CallTexts(), (Calls{"SetDrawingTarget(a)", "SetDrawingTarget(b)", "SetDrawingTarget(a)",
                                      "SetDrawingTarget(TestWindow::backbuffer)"}));

    // With the stack empty and another target set, a pop goes back to the
    // back buffer.
    win.SetDrawingTarget(&a);
    win.ClearCalls();
    win.PopDrawingTarget();
    EXPECT_EQ(win.CallTexts(), Calls{"SetDrawingTarget(TestWindow::backbuffer)"});

    win.ClearCalls();
    {
        // The targeter sets b when built and the back buffer when it is destroyed.
        // DrawToBackBuffer records a set even though the back buffer is already current.
        DrawingTargeter targeter(&win, &b);
        EXPECT_EQ(win.GetDrawingTarget(), &b);
    }
    win.DrawToBackBuffer();
    EXPECT_EQ(win.CallTexts(), (Calls{"SetDrawingTarget(b)", "SetDrawingTarget(TestWindow::backbuffer)",
                                      "SetDrawingTarget(TestWindow::backbuffer)"}));
}

// The pop belongs to the freed image's push: it must not bring the freed image
// back, nor undo the push beneath it.
TEST_F(Window, AFreedStackedTargetIsNeverMadeCurrentAgain)
{
    VorpaImage* back = win.GetBackBuffer();
    VorpaImage* lower = win.CreateImage(4, 4, MEMORY_IMAGE, "lower");
    VorpaImage* upper = win.CreateImage(4, 4, MEMORY_IMAGE, "upper");
    win.PushDrawingTarget(lower);
    win.PushDrawingTarget(upper);
    win.ClearCalls();

    // Freeing an image below the top leaves the current target alone. Its stack entry stays, so
    // the first pop skips it and goes to the back buffer, and the second pop only empties the
    // stack. One set is recorded in all.
    win.FreeImage(lower);
    EXPECT_EQ(win.GetDrawingTarget(), upper);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), back);
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), back);
    EXPECT_EQ(win.TargetStackDepth(), 0u);
    EXPECT_EQ(win.CallTexts(), Calls{"SetDrawingTarget(TestWindow::backbuffer)"});
}

TEST_F(Window, FreeingTheCurrentTargetFallsBackToTheOneBeneath)
{
    auto* lower = static_cast<TestImage*>(win.CreateImage(40, 40, MEMORY_IMAGE, "lower"));
    VorpaImage* upper = win.CreateImage(40, 40, MEMORY_IMAGE, "upper");
    TestImage img("img", 10, 10);
    win.PushDrawingTarget(lower);
    win.PushDrawingTarget(upper);
    win.ClearCalls();

    // Freeing the current target records a set to the entry beneath it. The clip of the next draw
    // lands on lower, and that draw is centred at (20 - 10) / 2 = 5.
    win.FreeImage(upper);
    EXPECT_EQ(win.GetDrawingTarget(), lower);
    win.DrawImageCenter(&img, Rectangle(0, 0, 20, 20), DRAW_NORMAL);
    EXPECT_EQ(lower->clip_calls, (Calls{"set 0,0,20,20", "reset"}));

    // The pop of the freed image's push leaves the lower target in place.
    win.PopDrawingTarget();
    EXPECT_EQ(win.GetDrawingTarget(), lower);
    EXPECT_EQ(win.CallTexts(), (Calls{"SetDrawingTarget(lower)", "Draw(img,5f,5f,0)"}));
}

// A registered sub-image is freed with its parent, so it stops being a target
// as well.
TEST_F(Window, FreeingAnImageAlsoRetiresItsSubImagesAsTargets)
{
    // Only a sub-image registered as the parent's child is retired when the parent is freed.
    VorpaImage* sheet = win.CreateImage(16, 16, MEMORY_IMAGE, "sheet");
    VorpaImage* tile = win.CreateSubImage(sheet, 0, 0, 8, 8, "tile");
    ASSERT_TRUE(static_cast<TestImage*>(sheet)->HasChild(tile));
    win.PushDrawingTarget(tile);
    win.ClearCalls();

    win.FreeImage(sheet);
    EXPECT_EQ(win.GetDrawingTarget(), win.GetBackBuffer());
    // The retired sub-image's entry stays counted in the stack until this pop removes it, and the
    // pop records nothing.
    win.PopDrawingTarget();
    EXPECT_EQ(win.TargetStackDepth(), 0u);
    EXPECT_EQ(win.CallTexts(), Calls{"SetDrawingTarget(TestWindow::backbuffer)"});
}

TEST_F(Window, FreesOnlyTheImagesItOwns)
{
    // Images made, loaded (even when the file is missing), cloned or returned by EmptyImage are
    // owned by the window. A sub-image is counted alive but is not owned.
    const int before = LiveObjectsOfClass("TestImage");
    VorpaImage* empty = win.EmptyImage("empty");
    VorpaImage* made = win.CreateImage(4, 5, VIDEO_IMAGE, "made");
    VorpaImage* loaded = win.LoadImageFromFile("missing.png", MEMORY_IMAGE);
    VorpaImage* cloned = win.CloneImage(made, "cloned");
    VorpaImage* sub = win.CreateSubImage(made, 0, 0, 2, 2, "sub");
    // 4 x 5 = 20.
    EXPECT_EQ(made->Area(), 20);
    EXPECT_STREQ(loaded->ShortName(), "missing.png");
    EXPECT_FALSE(loaded->Valid());
    EXPECT_TRUE(win.OwnsImage(empty) && win.OwnsImage(made) && win.OwnsImage(loaded) && win.OwnsImage(cloned));
    EXPECT_FALSE(win.OwnsImage(sub));
    EXPECT_EQ(LiveObjectsOfClass("TestImage"), before + 5);

    TestImage stranger("stranger", 1, 1);
    // Freeing an image the window does not own, or nullptr, does nothing. The count rises only
    // because the stranger itself is alive.
    win.FreeImage(&stranger);
    win.FreeImage(nullptr);
    EXPECT_EQ(LiveObjectsOfClass("TestImage"), before + 6);

    win.FreeImage(cloned);
    EXPECT_FALSE(win.OwnsImage(cloned));
    EXPECT_EQ(LiveObjectsOfClass("TestImage"), before + 5);

    // The sub-image is the asker's, who releases it before its parent goes.
    delete sub;
    win.FreeAllImages();
    EXPECT_EQ(win.ImageCount(), 0u);
    // The one image left alive is the stranger, which is still in scope.
    EXPECT_EQ(LiveObjectsOfClass("TestImage"), before + 1);
}

TEST_F(Window, FreeingTheDefaultFontLeavesNone)
{
    // The default font already exists when this count is taken, so the +2 below is the other font
    // and the stranger.
    const int before = LiveObjectsOfClass("TestFont");
    VorpaFont* default_font = win.DefaultFont();
    ASSERT_NE(default_font, nullptr);
    EXPECT_TRUE(win.OwnsFont(default_font));
    EXPECT_STREQ(default_font->ShortName(), "Verdana.ttf");

    VorpaFont* other = win.LoadFont("Other.ttf", 20, 0, VIDEO_IMAGE);
    TestFont stranger("stranger");
    win.FreeFont(&stranger);
    win.FreeFont(nullptr);
    EXPECT_EQ(LiveObjectsOfClass("TestFont"), before + 2);

    win.FreeFont(default_font);
    EXPECT_EQ(win.DefaultFont(), nullptr);
    EXPECT_TRUE(win.OwnsFont(other));
    EXPECT_EQ(LiveObjectsOfClass("TestFont"), before + 1);

    win.fail_font_loads = true;
    // A failed load returns nullptr and adds nothing, leaving only "Other.ttf".
    EXPECT_EQ(win.LoadFont("Broken.ttf", 20, 0, VIDEO_IMAGE), nullptr);
    EXPECT_EQ(win.FontCount(), 1u);
}

TEST_F(Window, FreeingAllFontsLeavesNoDefaultFont)
{
    const int before = LiveObjectsOfClass("TestFont");
    win.LoadFont("Other.ttf", 20, 0, VIDEO_IMAGE);
    win.FreeAllFonts();
    EXPECT_EQ(win.DefaultFont(), nullptr);
    EXPECT_EQ(win.FontCount(), 0u);
    // The default font is among the fonts freed, so the count drops one below the starting count
    // even though a font was loaded.
    EXPECT_EQ(LiveObjectsOfClass("TestFont"), before - 1);
}

TEST_F(Window, DestroyFreesImagesAndFonts)
{
    const int images = LiveObjectsOfClass("TestImage");
    const int fonts = LiveObjectsOfClass("TestFont");
    win.CreateImage(2, 2, MEMORY_IMAGE, "owned");
    win.Destroy();
    EXPECT_FALSE(win.Valid());
    EXPECT_EQ(LiveObjectsOfClass("TestImage"), images);
    // Destroy also frees the default font, which is why the font count falls by one.
    EXPECT_EQ(LiveObjectsOfClass("TestFont"), fonts - 1);
    EXPECT_EQ(win.DefaultFont(), nullptr);
}

TEST_F(Window, StartDrawingClaimsTheWindowWithoutWaiting)
{
    ASSERT_TRUE(win.StartDrawing(MAIN_THREAD));

    bool got = true;
    StdThread other("other drawer");
    // got starts out true, so a false result can only come from the call. The lambda completes any
    // drawing it claims, leaving the window free.
    const auto attempt = [this, &got](VorpaThread* self) {
        got = win.StartDrawing(self);
        if (got) {
            win.CompleteDrawing(self);
        }
    };
    RunOnThread(other, attempt);
    // While the main thread holds the window, StartDrawing on another thread returns false instead
    // of waiting.
    EXPECT_FALSE(got);

    win.CompleteDrawing(MAIN_THREAD);
    RunOnThread(other, attempt);
    EXPECT_TRUE(got);
}

TEST_F(Window, MouseOperationsReachThePointerManager)
{
    vorpatest::TestMousePointerManager* manager = win.PointerManager();
    win.ShowMouse();
    win.HideMouse();
    win.SetMousePosition(10, 20);
    EXPECT_EQ(manager->requests, (Calls{"show", "hide", "move 10,20"}));

    int owner = 0;
    EXPECT_TRUE(win.AcquireMousePointer(&owner, POINTER_BUSY, true));
    // The first "system NORMAL" is already in the shown list before this acquire. The custom
    // pointer set below adds no entry while the busy pointer is held.
    EXPECT_EQ(manager->shown.back(), "system BUSY");
    manager->refuse_creation = true;
    EXPECT_FALSE(win.SetCustomPointer(MousePointerInfo()));
    manager->refuse_creation = false;
    TestImage picture("picture", 8, 8);
    EXPECT_TRUE(win.SetCustomPointer(MousePointerInfo(POINTER_CUSTOM, &picture, 0, 0, false)));
    // Selecting the current pointer again shows it once more.
    win.ReAcquireMouse();
    EXPECT_EQ(manager->shown, (Calls{"system NORMAL", "system BUSY", "system BUSY"}));
    // Releasing with the same owner goes back to the normal system pointer.
    win.ReleaseMousePointer(&owner);
    EXPECT_EQ(manager->shown.back(), "system NORMAL");
}

// Each failure message names the failed expression. DrawImageFit also requires a nonzero area,
// while DrawImageCenter only requires a valid image.
TEST(WindowChecks, DebugAssertionsNameTheirExpression)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    VORPA_EXPECT_FATAL({
        TestWindow win("no mutex", 0, 0);
        win.StartDrawing(MAIN_THREAD);
    }, "Assertion failed : window_mutex && window_mutex->Valid\\(\\) ");
    VORPA_EXPECT_FATAL({
        TestWindow win("no manager", 0, 0);
        win.ShowMouse();
    }, "Assertion failed : mp_manager ");
    VORPA_EXPECT_FATAL({
        TestWindow win("no manager", 0, 0);
        win.ReleaseMousePointer(&win);
    }, "Assertion failed : mp_manager ");
    VORPA_EXPECT_FATAL({
        TestWindow win("window", 4, 4);
        TestImage empty("empty");
        win.DrawImageFit(&empty, Rectangle(0, 0, 4, 4), DRAW_NORMAL);
    }, "Assertion failed : img && img->Valid\\(\\) && img->Area\\(\\) ");
    VORPA_EXPECT_FATAL({
        TestWindow win("window", 4, 4);
        win.DrawImageCenter(nullptr, Rectangle(0, 0, 4, 4), DRAW_NORMAL);
    }, "Assertion failed : img && img->Valid\\(\\) ");
    VORPA_EXPECT_FATAL({
        TestWindow win("window", 4, 4);
        win.DrawMultiLineTextString(nullptr, "x", 0.0f, 0.0f, VorpaColor(), 0.0f, HALIGN_LEFT, VALIGN_TOP);
    }, "Assertion failed : font ");
    VORPA_EXPECT_FATAL({
        TestWindow win("window", 4, 4);
        TestFont unloaded("unloaded");
        win.DrawGuiTextString(&unloaded, "x", 0.0f, 0.0f, VorpaColor(), HALIGN_LEFT, VALIGN_TOP);
    }, "Assertion failed : font->Valid\\(\\) ");
    VORPA_EXPECT_FATAL({
        TestWindow win("window", 4, 4);
        win.PushDrawingTarget(nullptr);
    }, "Assertion failed : img ");
    VORPA_EXPECT_FATAL({
        TestImage target("target", 4, 4);
        DrawingTargeter targeter(nullptr, &target);
    }, "Assertion failed : window ");
    VORPA_EXPECT_FATAL({
        TestWindow win("window", 4, 4);
        DrawingTargeter targeter(&win, nullptr);
    }, "Assertion failed : target_image ");
}

// In builds where checks are not fatal, the same misuse makes StartDrawing and the pointer calls
// return false. The other calls do nothing, and no primitive is recorded.
TEST(WindowChecks, ReleaseMisuseDoesNothing)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    LogCapture log;
    TestWindow win("bare", 0, 0);
    EXPECT_FALSE(win.StartDrawing(MAIN_THREAD));
    win.CompleteDrawing(MAIN_THREAD);
    win.ShowMouse();
    EXPECT_FALSE(win.AcquireMousePointer(&win, POINTER_BUSY, true));
    EXPECT_FALSE(win.SetCustomPointer(MousePointerInfo()));
    win.DrawMultiLineTextString(nullptr, "x", 0.0f, 0.0f, VorpaColor(), 0.0f, HALIGN_LEFT, VALIGN_TOP);
    win.DrawImageFit(nullptr, Rectangle(0, 0, 4, 4), DRAW_NORMAL);
    win.PushDrawingTarget(nullptr);
    {
        DrawingTargeter targeter(nullptr, nullptr);
    }
    EXPECT_TRUE(win.calls.empty());
}
