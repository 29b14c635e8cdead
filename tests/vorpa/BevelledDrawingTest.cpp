/*
 * Tests that the bevelled, rounded, shaded, dotted and framed drawing helpers on Rectangle,
 * RoundedRectangle and Ellipse send the expected primitive calls to a recording window, in the
 * expected order and colours. Three colours that differ in every channel let each recorded call be
 * labelled by name. The fixture empties the window's record once it is built. ExpectDrawings then
 * empties it again before each case, runs the case's lambda and compares the labelled record with
 * the expected strings. The last four tests check the assertions when checks are fatal and check
 * that a null window or frame draws nothing when they are not.
 */
#include "Vorpa/Area.hpp"

#include "Vorpa/Areas.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "TestWindow.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Every colour has full alpha, so premultiplication leaves its channels as given (the colour tests
// show alpha 255 keeping 255 and 300 unchanged).
const VorpaColor face(200, 0, 0, 255);
const VorpaColor shadow(0, 0, 200, 255);
const VorpaColor outline(0, 200, 0, 255);

// Matches a colour against the three known ones on all four integer channels, so two colours equal
// in RGB but not in alpha get different names.
std::string ColorName(const VorpaColor& c)
{
    // The entries hold references to the namespace-scope constants, so the table costs no copies
    // on each call.
    const struct {
        const VorpaColor& color;
        const char* name;
    } known[] = {{face, "face"}, {shadow, "shadow"}, {outline, "outline"}};
    for (const auto& k : known) {
        if (c.R() == k.color.R() && c.G() == k.color.G() && c.B() == k.color.B() && c.A() == k.color.A()) {
            return k.name;
        }
    }
    // Any other colour shows as "?" in the expected strings, which makes a wrong colour visible in
    // a failing comparison.
    return "?";
}

// A window that also keeps all four colours of each shaded call, which the
// plain test window records only by its first.
class ShadingWindow : public vorpatest::TestWindow {
public:
    using vorpatest::TestWindow::TestWindow;

    // The base call runs first so the call it records, which Drawn() reads, is kept; the four
    // names are then joined in the argument order top-left, top-right, bottom-right, bottom-left.
    void DrawShadedRectangle(const Rectangle* r, VorpaColor tl, VorpaColor tr, VorpaColor br,
                             VorpaColor bl) override
    {
        TestWindow::DrawShadedRectangle(r, tl, tr, br, bl);
        shading.push_back(ColorName(tl) + "," + ColorName(tr) + "," + ColorName(br) + "," + ColorName(bl));
    }

    // Vertex colours are joined in the order of the four vertices as passed.
    void DrawShadedQuad(float x1, float y1, VorpaColor c1, float x2, float y2, VorpaColor c2, float x3, float y3,
                        VorpaColor c3, float x4, float y4, VorpaColor c4) override
    {
        TestWindow::DrawShadedQuad(x1, y1, c1, x2, y2, c2, x3, y3, c3, x4, y4, c4);
        shading.push_back(ColorName(c1) + "," + ColorName(c2) + "," + ColorName(c3) + "," + ColorName(c4));
    }

    // ClearCalls is inherited and cannot reach this member, so entries pile up across cases; only
    // a test that draws directly, without ExpectDrawings, reads it.
    std::vector<std::string> shading;
};

class BevelledDrawing : public ::testing::Test {
protected:
    // Drops whatever the window recorded while it was being set up, so each test sees only its own
    // drawing.
    BevelledDrawing() { win.ClearCalls(); }

    // Each recorded call with the name of its colour.
    Calls Drawn() const
    {
        Calls drawn;
        for (const vorpatest::RecordedCall& call : win.calls) {
            // Each line is the call's own text followed by the colour name, for example
            // "DrawFilledRectangle(10,10,18,8) face".
            drawn.push_back(call.Text() + " " + ColorName(call.color));
        }
        return drawn;
    }

    // Declared before win, so it is constructed first and catches any log output from creating the
    // window.
    vorpatest::LogCapture log;
    ShadingWindow win{"drawn into", 64, 64};
};

// One named drawing step and the exact list of labelled calls it must produce; an empty list means
// nothing may be drawn.
struct DrawCase {
    const char* name;
    std::function<void(VorpaGraphicsContext*)> draw;
    Calls expected;
};

// drawn is passed in as a callback so the helper can read the fixture's labelled record without
// being a member of the fixture.
void ExpectDrawings(ShadingWindow& win, const std::vector<DrawCase>& cases,
                    const std::function<Calls()>& drawn)
{
    for (const DrawCase& c : cases) {
        // Labels any failure with the case name, since all cases share one test.
        SCOPED_TRACE(c.name);
        win.ClearCalls();
        c.draw(&win);
        EXPECT_EQ(drawn(), c.expected);
    }
}

} // namespace

// Checks that every bevelled shape is drawn shadow first, with the face drawn on top.
TEST_F(BevelledDrawing, ButtonFacesDrawTheShadowFirstAndTheFaceOnTop)
{
    // The box runs from (10,10) with width 20 and height 10, so its centre is (20,15).
    const Rectangle r(10, 10, 20, 10);
    // Raised rectangles put an 18 x 8 face at the corner and the shadow 2 pixels lower right,
    // while sunken ones move the face 1 pixel in. A raised circle of radius 5 draws the shadow at
    // the centre, a second shadow 1 pixel lower right at radius 4, and the face 1 pixel upper left
    // at radius 3. Rounded radii 4 and 3 become 3 and 2, and zero or negative radii such as -7
    // give 0 rather than failing. The raised ellipse draws its shadow at (21,16) with radii 10 and
    // 5 and its face at (19,14) with radii 9 and 4.
    const std::vector<DrawCase> cases = {
        {"rectangle up", [&](VorpaGraphicsContext* w) { r.DrawGuiRectUp(w, face, shadow); },
         {"DrawFilledRectangle(12,12,18,8) shadow", "DrawFilledRectangle(10,10,18,8) face"}},
        {"rectangle down", [&](VorpaGraphicsContext* w) { r.DrawGuiRectDown(w, face, shadow); },
         {"DrawFilledRectangle(12,12,18,8) shadow", "DrawFilledRectangle(11,11,18,8) face"}},
        {"circle up", [&](VorpaGraphicsContext* w) { r.DrawGuiCircleUp(w, 5, face, shadow); },
         {"DrawFilledCircle(20,15,5) shadow", "DrawFilledCircle(21,16,4) shadow", "DrawFilledCircle(19,14,3) face"}},
        {"circle down", [&](VorpaGraphicsContext* w) { r.DrawGuiCircleDown(w, 5, face, shadow); },
         {"DrawFilledCircle(20,15,5) shadow", "DrawFilledCircle(20,15,3) face"}},
        {"circle down, radius 1", [&](VorpaGraphicsContext* w) { r.DrawGuiCircleDown(w, 1, face, shadow); },
         {"DrawFilledCircle(20,15,2) shadow", "DrawFilledCircle(20,15,0) face"}},
        {"rounded up", [&](VorpaGraphicsContext* w) { r.DrawGuiRoundedUp(w, 4, 3, face, shadow); },
         {"DrawFilledRoundedRectangle(12,12,18,8,3,2) shadow", "DrawFilledRoundedRectangle(10,10,18,8,3,2) face"}},
        {"rounded down", [&](VorpaGraphicsContext* w) { r.DrawGuiRoundedDown(w, 4, 3, face, shadow); },
         {"DrawFilledRoundedRectangle(12,12,18,8,3,2) shadow", "DrawFilledRoundedRectangle(11,11,18,8,3,2) face"}},
        {"rounded up, radii 0", [&](VorpaGraphicsContext* w) { r.DrawGuiRoundedUp(w, 0, 0, face, shadow); },
         {"DrawFilledRoundedRectangle(12,12,18,8,0,0) shadow", "DrawFilledRoundedRectangle(10,10,18,8,0,0) face"}},
        {"rounded down, radii 0", [&](VorpaGraphicsContext* w) { r.DrawGuiRoundedDown(w, 0, -7, face, shadow); },
         {"DrawFilledRoundedRectangle(12,12,18,8,0,0) shadow", "DrawFilledRoundedRectangle(11,11,18,8,0,0) face"}},
        {"ellipse up", [&](VorpaGraphicsContext* w) { r.DrawGuiEllipseUp(w, face, shadow); },
         {"DrawFilledEllipse(21,16,10,5) shadow", "DrawFilledEllipse(19,14,9,4) face"}},
        {"ellipse up, 1 pixel wide", [](VorpaGraphicsContext* w) {
             // A box 1 pixel wide is too small for a raised ellipse, and nothing at all is drawn.
             Rectangle(0, 0, 1, 9).DrawGuiEllipseUp(w, face, shadow);
         },
         {}},
        {"ellipse up, 1 pixel high", [](VorpaGraphicsContext* w) {
             // The same holds for a box 1 pixel high.
             Rectangle(0, 0, 9, 1).DrawGuiEllipseUp(w, face, shadow);
         },
         {}},
        {"ellipse down", [&](VorpaGraphicsContext* w) { r.DrawGuiEllipseDown(w, face, shadow); },
         {"DrawFilledEllipse(20,15,9,4) shadow", "DrawFilledEllipse(20,15,8,3) face"}},
    };
    ExpectDrawings(win, cases, [this] { return Drawn(); });
}

// Checks that each triangle face fills its box with the face colour, then fills the triangle with
// the shadow colour, then outlines it at width 1 in the outline colour.
TEST_F(BevelledDrawing, TriangleFacesPointTheirWay)
{
    const Rectangle ten(0, 0, 10, 10);
    const Rectangle seven(0, 0, 7, 7);
    const Rectangle wide(10, 20, 50, 25);
    // In the 10 x 10 box the up triangle has its apex at (5,2) and base corners at (2,8) and
    // (8,8). The wide box from (10,20) to (60,45) puts the base corners at x 20 or 50 and y 25 or
    // 40, with the apex at the far side on the middle line (x 35 or y 32).
    const std::vector<DrawCase> cases = {
        {"up", [&](VorpaGraphicsContext* w) { ten.DrawGuiTriangleFaceUp(w, face, outline, shadow); },
         {"DrawFilledRectangle(0,0,10,10) face", "DrawFilledTriangle(5,2,2,8,8,8) shadow",
          "DrawTriangle(5,2,2,8,8,8,1) outline"}},
        {"up, 7 x 7", [&](VorpaGraphicsContext* w) { seven.DrawGuiTriangleFaceUp(w, face, outline, shadow); },
         {"DrawFilledRectangle(0,0,7,7) face", "DrawFilledTriangle(3,1,1,5,5,5) shadow",
          "DrawTriangle(3,1,1,5,5,5,1) outline"}},
        {"right", [&](VorpaGraphicsContext* w) { wide.DrawGuiTriangleFaceRight(w, face, outline, shadow); },
         {"DrawFilledRectangle(10,20,50,25) face", "DrawFilledTriangle(50,32,20,25,20,40) shadow",
          "DrawTriangle(50,32,20,25,20,40,1) outline"}},
        {"down", [&](VorpaGraphicsContext* w) { wide.DrawGuiTriangleFaceDown(w, face, outline, shadow); },
         {"DrawFilledRectangle(10,20,50,25) face", "DrawFilledTriangle(35,40,20,25,50,25) shadow",
          "DrawTriangle(35,40,20,25,50,25,1) outline"}},
        {"left", [&](VorpaGraphicsContext* w) { wide.DrawGuiTriangleFaceLeft(w, face, outline, shadow); },
         {"DrawFilledRectangle(10,20,50,25) face", "DrawFilledTriangle(20,32,50,25,50,40) shadow",
          "DrawTriangle(20,32,50,25,50,40,1) outline"}},
    };
    ExpectDrawings(win, cases, [this] { return Drawn(); });
}

// On a rounded rectangle or an ellipse, the background is that shape's own fill. The radii stay 3
// and 3 here, unlike the bevelled rounded calls, which reduce them. The ellipse from (0,0,10,10)
// is filled at centre (5,5) with radii 5 and 5. The triangles match those of a 10 x 10 rectangle,
// the down triangle having its apex at (5,8).
TEST_F(BevelledDrawing, TriangleFacesFillTheShapeTheyAreCalledOn)
{
    const RoundedRectangle rounded(Rectangle(0, 0, 10, 10), 3, 3);
    rounded.DrawGuiTriangleFaceUp(&win, face, outline, shadow);
    const Ellipse ellipse(0, 0, 10, 10);
    ellipse.DrawGuiTriangleFaceDown(&win, face, outline, shadow);
    EXPECT_EQ(Drawn(), (Calls{"DrawFilledRoundedRectangle(0,0,10,10,3,3) face",
                              "DrawFilledTriangle(5,2,2,8,8,8) shadow", "DrawTriangle(5,2,2,8,8,8,1) outline",
                              "DrawFilledEllipse(5f,5f,5f,5f) face", "DrawFilledTriangle(5,8,2,2,8,2) shadow",
                              "DrawTriangle(5,8,2,2,8,2,1) outline"}));
}

// Checks that plain rounded drawing and the shaded calls forward their arguments directly.
TEST_F(BevelledDrawing, RoundedShapesAndShading)
{
    const Rectangle r(1, 2, 30, 20);
    const Rectangle inner(5, 6, 20, 10);
    // Rounded fill keeps its radii unchanged, even 0. Outline thickness defaults to 1, and all
    // outline values are passed as floats. Each shaded call is labelled by its first colour only.
    // The gradient frame draws four quads, top, right, bottom and left in that order. Each quad
    // joins an edge of the outer box, from (1,2) to (31,22), to the matching edge of the inner
    // box, from (5,6) to (25,16).
    const std::vector<DrawCase> cases = {
        {"rounded fill", [&](VorpaGraphicsContext* w) { r.RoundedFill(w, 4, 0, face); },
         {"DrawFilledRoundedRectangle(1,2,30,20,4,0) face"}},
        {"rounded outline", [&](VorpaGraphicsContext* w) { r.RoundedOutline(w, 4, 3, outline); },
         {"DrawRoundedRectangle(1f,2f,30f,20f,4f,3f,1f) outline"}},
        {"rounded outline with thickness", [&](VorpaGraphicsContext* w) { r.RoundedOutline(w, 0, 3, 2.5, outline); },
         {"DrawRoundedRectangle(1f,2f,30f,20f,0f,3f,2.5f) outline"}},
        {"shaded", [&](VorpaGraphicsContext* w) { r.DrawShaded(w, face, shadow, outline, face); },
         {"DrawShadedRectangle([1,2,30,20]) face"}},
        {"gradient frame", [&](VorpaGraphicsContext* w) { r.DrawGradientFrameTo(w, &inner, face, shadow); },
         {"DrawShadedQuad(1f,2f,31f,2f,25f,6f,5f,6f) face", "DrawShadedQuad(31f,22f,31f,2f,25f,6f,25f,16f) face",
          "DrawShadedQuad(1f,22f,31f,22f,25f,16f,5f,16f) face", "DrawShadedQuad(1f,2f,1f,22f,5f,16f,5f,6f) face"}},
    };
    ExpectDrawings(win, cases, [this] { return Drawn(); });
}

// Uses the four-colour record, since Drawn() shows only the first colour of each shaded call.
TEST_F(BevelledDrawing, ShadingGivesEachCornerItsColour)
{
    const Rectangle r(1, 2, 30, 20);
    const Rectangle inner(5, 6, 20, 10);
    r.DrawShaded(&win, face, shadow, outline, face);
    r.DrawGradientFrameTo(&win, &inner, outline, shadow);
    // Every frame quad lists its two outer vertices before its two inner ones, so the first colour
    // goes to the outer edge and the second to the inner edge.
    const std::string frame = "outline,outline,shadow,shadow";
    EXPECT_EQ(win.shading, (Calls{"face,shadow,outline,face", frame, frame, frame, frame}));
}

// Checks which pixels a dotted outline sets, in order, including the corners that it sets twice.
TEST_F(BevelledDrawing, DottedOutlineSetsEverySecondPixel)
{
    const Rectangle r(0, 0, 5, 3);
    // On a 5 x 3 box, the even pattern sets x 0, 2 and 4 on the top and bottom rows, column by
    // column, then rows 0 and 2 on the left and right columns, so each corner appears twice. The
    // odd pattern sets x 1 and 3 on the top and bottom rows and row 1 on each side. The 2 x 2 box
    // sets (11,21) twice, and an empty box sets nothing.
    const std::vector<DrawCase> cases = {
        {"even", [&](VorpaGraphicsContext* w) { r.DottedOutline(w, face, true); },
         {"PutPixel(0,0) face", "PutPixel(0,2) face", "PutPixel(2,0) face", "PutPixel(2,2) face",
          "PutPixel(4,0) face", "PutPixel(4,2) face", "PutPixel(0,0) face", "PutPixel(4,0) face",
          "PutPixel(0,2) face", "PutPixel(4,2) face"}},
        {"odd", [&](VorpaGraphicsContext* w) { r.DottedOutline(w, face, false); },
         {"PutPixel(1,0) face", "PutPixel(1,2) face", "PutPixel(3,0) face", "PutPixel(3,2) face",
          "PutPixel(0,1) face", "PutPixel(4,1) face"}},
        {"away from the origin", [](VorpaGraphicsContext* w) { Rectangle(10, 20, 2, 2).DottedOutline(w, face, false); },
         {"PutPixel(11,20) face", "PutPixel(11,21) face", "PutPixel(10,21) face", "PutPixel(11,21) face"}},
        {"empty", [](VorpaGraphicsContext* w) { Rectangle(10, 20, 0, 0).DottedOutline(w, face, true); }, {}},
    };
    ExpectDrawings(win, cases, [this] { return Drawn(); });
}

// Checks that an inner frame is drawn as a top band, a bottom band, and then side bands limited to
// the rows between them, so that no pixel is filled twice.
TEST_F(BevelledDrawing, InnerFrameBandsMeetWithoutOverlapping)
{
    const Rectangle r(10, 20, 12, 8);
    // On a 12 x 8 box, width 2 leaves 4 rows between the bands for the side bands. Width 4 makes
    // top and bottom meet, so no side bands are drawn. Width 5 gives the bottom band only the 3
    // rows left. A width far beyond the size gives one band covering the whole box. In the 3-wide
    // box the right band gets just the 1 remaining column, and a negative width draws nothing.
    const std::vector<DrawCase> cases = {
        {"width 0", [&](VorpaGraphicsContext* w) { r.DrawInnerFrame(w, 0, face); }, {}},
        {"width 2", [&](VorpaGraphicsContext* w) { r.DrawInnerFrame(w, 2, face); },
         {"DrawFilledRectangle(10,20,12,2) face", "DrawFilledRectangle(10,26,12,2) face",
          "DrawFilledRectangle(10,22,2,4) face", "DrawFilledRectangle(20,22,2,4) face"}},
        {"width 4 meets in the middle", [&](VorpaGraphicsContext* w) { r.DrawInnerFrame(w, 4, face); },
         {"DrawFilledRectangle(10,20,12,4) face", "DrawFilledRectangle(10,24,12,4) face"}},
        {"width 5 fills the rest", [&](VorpaGraphicsContext* w) { r.DrawInnerFrame(w, 5, face); },
         {"DrawFilledRectangle(10,20,12,5) face", "DrawFilledRectangle(10,25,12,3) face"}},
        {"wider than the rectangle", [&](VorpaGraphicsContext* w) { r.DrawInnerFrame(w, 4000000000u, face); },
         {"DrawFilledRectangle(10,20,12,8) face"}},
        {"narrow rectangle", [](VorpaGraphicsContext* w) { Rectangle(0, 0, 3, 10).DrawInnerFrame(w, 2, face); },
         {"DrawFilledRectangle(0,0,3,2) face", "DrawFilledRectangle(0,8,3,2) face",
          "DrawFilledRectangle(0,2,2,6) face", "DrawFilledRectangle(2,2,1,6) face"}},
        {"empty rectangle", [](VorpaGraphicsContext* w) { Rectangle(0, 0, -3, 10).DrawInnerFrame(w, 2, face); },
         {}},
    };
    ExpectDrawings(win, cases, [this] { return Drawn(); });
}

// Checks that each helper asserts on a null window, and on a window that is not valid.
TEST(BevelledDrawingChecks, DrawingNeedsAValidWindow)
{
    // These expectations need a failed check to end the program, so the test is skipped in builds
    // where it does not.
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    const Rectangle r(0, 0, 10, 10);
    VORPA_EXPECT_FATAL(r.DrawGuiRectUp(nullptr, face, shadow), "Assertion failed : win ");
    VORPA_EXPECT_FATAL(r.DrawGuiTriangleFaceLeft(nullptr, face, outline, shadow), "Assertion failed : win ");
    VORPA_EXPECT_FATAL(r.DottedOutline(nullptr, face, true), "Assertion failed : win ");
    // A test window built with size 0 x 0 serves as a window that is not valid. The pattern is a
    // regular expression, so the parentheses of Valid() are escaped.
    VORPA_EXPECT_FATAL({
        vorpatest::TestWindow closed("closed", 0, 0);
        r.DrawInnerFrame(&closed, 0, face);
    }, "Assertion failed : win->Valid\\(\\) ");
    VORPA_EXPECT_FATAL({
        vorpatest::TestWindow closed("closed", 0, 0);
        r.DrawGuiEllipseUp(&closed, face, shadow);
    }, "Assertion failed : win->Valid\\(\\) ");
}

// Plain rounded fill and outline assert on a negative radius, unlike DrawGuiRoundedDown, which
// turns -7 into 0.
TEST(BevelledDrawingChecks, RoundedDrawingNeedsRadiiOfZeroOrMore)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    VORPA_EXPECT_FATAL({
        vorpatest::TestWindow win("drawn into", 8, 8);
        Rectangle(0, 0, 10, 10).RoundedFill(&win, -1, 0, face);
    }, "Assertion failed : hrad >= 0 && vrad >= 0 ");
    VORPA_EXPECT_FATAL({
        vorpatest::TestWindow win("drawn into", 8, 8);
        Rectangle(0, 0, 10, 10).RoundedOutline(&win, 0, -1, face);
    }, "Assertion failed : hrad >= 0 && vrad >= 0 ");
}

// A gradient frame needs the inner rectangle, and a null one fails the "r2" check.
TEST(BevelledDrawingChecks, GradientFrameNeedsASecondRectangle)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    VORPA_EXPECT_FATAL({
        vorpatest::TestWindow win("drawn into", 8, 8);
        Rectangle(0, 0, 10, 10).DrawGradientFrameTo(&win, nullptr, face, shadow);
    }, "Assertion failed : r2 ");
}

// With checks that are not fatal, each call returns without drawing. The record can only show this
// for the gradient frame, which is the one call given a real window.
TEST_F(BevelledDrawing, WithoutChecksAMissingWindowOrFrameDrawsNothing)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    const Rectangle r(0, 0, 10, 10);
    r.DrawGuiRectUp(nullptr, face, shadow);
    r.DrawGuiCircleUp(nullptr, 3, face, shadow);
    r.DrawGuiTriangleFaceUp(nullptr, face, outline, shadow);
    r.DrawInnerFrame(nullptr, 2, face);
    r.DrawGradientFrameTo(&win, nullptr, face, shadow);
    EXPECT_TRUE(win.calls.empty());
}
