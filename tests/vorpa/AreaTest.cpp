/*
 * Tests of Rectangle and Pos2T, the plain area types. Each test builds values, applies setters or
 * queries, and checks them in one of three ways: every accessor through ExpectFields, descriptions
 * through operator<< via Described, or drawing through a TestWindow that records the calls made on
 * it. A rectangle's bottom-right corner is inclusive, so BRX is X + W - 1, and the table-driven
 * cases trace that rule through setters, scaling, empty and negative sizes and BADRECTANGLE.
 * Drawing tests clear the window's recorded calls before drawing, so only the shape's own
 * primitives are compared. The fatal-check test runs only where checks end the program.
 */
#include "Vorpa/Area.hpp"

#include "Vorpa/GraphicsContext.hpp"
#include "TestWindow.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Expected values in accessor order; brx and bry are the inclusive corner, x + w - 1 and y + h -
// 1, so a 10-wide box at 0 gives 9.
struct Fields {
    int x, y, w, h, brx, bry;
};

// Checks all six accessors, and also that Width and Height agree with W and H.
void ExpectFields(const Rectangle& r, Fields f)
{
    EXPECT_EQ(r.X(), f.x);
    EXPECT_EQ(r.Y(), f.y);
    EXPECT_EQ(r.W(), f.w);
    EXPECT_EQ(r.H(), f.h);
    EXPECT_EQ(r.BRX(), f.brx);
    EXPECT_EQ(r.BRY(), f.bry);
    EXPECT_EQ(r.Width(), f.w);
    EXPECT_EQ(r.Height(), f.h);
}

// The text operator<< writes for any area; it serves both as expected output and as a trace label.
std::string Described(const AreaBase& area)
{
    std::ostringstream os;
    os << area;
    return os.str();
}

// Whether any point of a generous neighbourhood lies inside.
bool ContainsAnyPoint(const Rectangle& r)
{
    // The range -20..40 covers every rectangle tested here, including BADRECTANGLE at -1 and the
    // empty box at (5,5), so false means no nearby point is inside.
    for (int px = -20; px <= 40; ++px) {
        for (int py = -20; py <= 40; ++py) {
            if (r.Contains(px, py)) {
                return true;
            }
        }
    }
    return false;
}

// Checked when BADRECTANGLE is constant-initialised; a dynamic initialiser
// would leave it zero here, before its own initialiser ran.
const int bad_width_seen_early = BADRECTANGLE.W();

} // namespace

// With inclusive corners, (9,9) is inside a 10x10 box at the origin, while (10,0) and (0,10) are
// one past its edges.
TEST(Rectangle, CornersAreInclusive)
{
    const Rectangle r(0, 0, 10, 10);
    ExpectFields(r, {0, 0, 10, 10, 9, 9});
    struct Case {
        int px, py;
        bool inside;
    };
    const Case cases[] = {{0, 0, true}, {9, 9, true}, {5, 9, true}, {10, 0, false}, {0, 10, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.px, c.py), c.inside) << c.px << "," << c.py;
    }
}

TEST(Rectangle, EmptyAndBadRectanglesContainNoPoint)
{
    // Width and height 0 give brx = 5 + 0 - 1 = 4, a corner before the start, so Contains finds
    // nothing; Overlaps still answers true against a box that encloses (5,5).
    const Rectangle empty(5, 5, 0, 0);
    ExpectFields(empty, {5, 5, 0, 0, 4, 4});
    EXPECT_FALSE(ContainsAnyPoint(empty));
    EXPECT_TRUE(empty.Overlaps(Rectangle(0, 0, 10, 10)));

    // Each field of BADRECTANGLE is -1, so brx = -1 + -1 - 1 = -3; even its own origin (-1,-1) is
    // not contained.
    ExpectFields(BADRECTANGLE, {-1, -1, -1, -1, -3, -3});
    EXPECT_FALSE(ContainsAnyPoint(BADRECTANGLE));
    EXPECT_FALSE(BADRECTANGLE.Contains(-1, -1));
    // The value read during static initialisation must already be -1.
    EXPECT_EQ(bad_width_seen_early, -1);
}

TEST(Rectangle, Setters)
{
    struct Case {
        const char* name;
        void (*apply)(Rectangle&);
        Fields expected;
    };
    // Every case starts from (0,0,10,10). SetCenterPos with size 5 at 10 puts x at 10 - 5/2 = 8 in
    // integer division. Reversed corners are swapped, so width is 10 - 0 + 1 = 11. Moving the
    // top-left corner to (20,20), past the bottom-right at (9,9), makes (9,9) the new top-left, so
    // the width is 12. Scaling 3 and -3 by 0.5 truncates to 1 and -1.
    const Case cases[] = {
        {"SetPos", [](Rectangle& r) { r.SetPos(3, -4); }, {3, -4, 10, 10, 12, 5}},
        {"SetCenterPos odd", [](Rectangle& r) { r.SetDimensions(5, 5); r.SetCenterPos(10, 10); }, {8, 8, 5, 5, 12, 12}},
        {"SetCenterPos negative size", [](Rectangle& r) { r.SetDimensions(-5, -5); r.SetCenterPos(0, 0); }, {2, 2, -5, -5, -4, -4}},
        {"SetCorners reversed", [](Rectangle& r) { r.SetCorners(10, 10, 0, 0); }, {0, 0, 11, 11, 10, 10}},
        {"SetCorners mixed", [](Rectangle& r) { r.SetCorners(0, 7, 4, 2); }, {0, 2, 5, 6, 4, 7}},
        {"SetCornerPos TL past BR", [](Rectangle& r) { r.SetCornerPos(RECT_CORNER_TL, 20, 20); }, {9, 9, 12, 12, 20, 20}},
        {"SetCornerPos TR", [](Rectangle& r) { r.SetCornerPos(RECT_CORNER_TR, 15, 2); }, {0, 2, 16, 8, 15, 9}},
        {"SetCornerPos BR", [](Rectangle& r) { r.SetCornerPos(RECT_CORNER_BR, 4, 5); }, {0, 0, 5, 6, 4, 5}},
        {"SetCornerPos BL", [](Rectangle& r) { r.SetCornerPos(RECT_CORNER_BL, -2, 3); }, {-2, 0, 12, 4, 9, 3}},
        {"SetCornerPos bad corner", [](Rectangle& r) { r.SetDimensions(-1, -1); r.SetCornerPos(static_cast<RECT_CORNER_POS>(7), 50, 50); }, {-2, -2, 3, 3, 0, 0}},
        {"SetDimensions", [](Rectangle& r) { r.SetDimensions(3, 0); }, {0, 0, 3, 0, 2, -1}},
        {"SetArea", [](Rectangle& r) { r.SetArea(1, 2, 3, 4); }, {1, 2, 3, 4, 3, 5}},
        {"Scale half", [](Rectangle& r) { r.SetArea(2, 2, 5, 5); r.Scale(0.5); }, {2, 2, 2, 2, 3, 3}},
        {"Scale negative", [](Rectangle& r) { r.SetArea(2, 2, 5, 5); r.Scale(-1.0); }, {2, 2, -5, -5, -4, -4}},
        {"Scale truncates toward zero", [](Rectangle& r) { r.SetDimensions(3, -3); r.Scale(0.5); }, {0, 0, 1, -1, 0, -2}},
        {"MoveBy", [](Rectangle& r) { r.MoveBy(-3, 4).MoveBy(1, 1); }, {-2, 5, 10, 10, 7, 14}},
    };
    // A fresh rectangle for each case keeps the cases independent; SCOPED_TRACE names the one that
    // fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rectangle r(0, 0, 10, 10);
        c.apply(r);
        ExpectFields(r, c.expected);
    }
}

// Scaling 5 by 0.5 gives 2, so brx is 1: (1,1) is in and (2,2) is out. Scaling by -1 then gives
// width -2, which holds no point.
TEST(Rectangle, ScaledRectangleAnswersForItsNewSize)
{
    Rectangle r(0, 0, 5, 5);
    r.Scale(0.5);
    EXPECT_TRUE(r.Contains(1, 1));
    EXPECT_FALSE(r.Contains(2, 2));
    r.Scale(-1.0);
    EXPECT_FALSE(ContainsAnyPoint(r));
}

TEST(Rectangle, ContainsRectangleAndOverlaps)
{
    const Rectangle outer(0, 0, 10, 10);
    struct Case {
        Rectangle other;
        bool contained;
        bool overlaps;
    };
    // Rectangle(9,9,2,2) reaches x 10, one past the outer's brx of 9, so it overlaps but is not
    // contained. Rectangle(10,0,5,5) starts just past the right edge and does not overlap.
    // Overlaps is checked in both directions for each case.
    const Case cases[] = {
        {Rectangle(0, 0, 10, 10), true, true},
        {Rectangle(2, 2, 3, 3), true, true},
        {Rectangle(9, 9, 1, 1), true, true},
        {Rectangle(9, 9, 2, 2), false, true},
        {Rectangle(-1, 0, 2, 2), false, true},
        {Rectangle(10, 0, 5, 5), false, false},
        {Rectangle(0, -5, 5, 5), false, false},
        {Rectangle(5, 5, 0, 0), true, true},
        {BADRECTANGLE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Described(c.other));
        EXPECT_EQ(outer.Contains(c.other), c.contained);
        EXPECT_EQ(outer.Overlaps(c.other), c.overlaps);
        EXPECT_EQ(c.other.Overlaps(outer), c.overlaps);
    }
}

TEST(Rectangle, CopiesKeepEveryField)
{
    // SetCorners(5,6,1,1) reorders to top-left (1,1) and bottom-right (5,6), so width is 5 and
    // height 6; both copy construction and assignment must keep all of these.
    Rectangle r(1, 2, 3, 4);
    r.SetCorners(5, 6, 1, 1);
    const Rectangle copy(r);
    ExpectFields(copy, {1, 1, 5, 6, 5, 6});
    Rectangle assigned(0, 0, 0, 0);
    assigned = r;
    ExpectFields(assigned, {1, 1, 5, 6, 5, 6});
}

TEST(Rectangle, CloneAndBoundingRectanglesThroughTheInterface)
{
    const Rectangle r(1, 2, 3, 4);
    const AreaBase& area = r;
    // Clone through the AreaBase reference returns a new object, which unique_ptr releases.
    std::unique_ptr<AreaBase> clone(area.Clone());
    EXPECT_EQ(Described(*clone), Described(r));

    // A rectangle bounds itself with a single newly allocated Rectangle, which the caller must
    // release.
    std::vector<Rectangle*> bounds = area.CreateBoundingRectangles();
    ASSERT_EQ(bounds.size(), 1u);
    ExpectFields(*bounds[0], {1, 2, 3, 4, 3, 5});
    // Null entries at both ends and an extra clone check that DestroyBoundingRectangles skips
    // nulls, deletes the rest and leaves the vector empty.
    bounds.insert(bounds.begin(), nullptr);
    bounds.push_back(nullptr);
    bounds.push_back(r.Clone());
    DestroyBoundingRectangles(bounds);
    EXPECT_TRUE(bounds.empty());
}

// The description lists brx and bry before w and h. With Indenter(2, 3) the expected text starts
// with six spaces, 2 times 3.
TEST(Rectangle, Describes)
{
    EXPECT_EQ(Described(Rectangle(1, 2, 3, 4)), "Rectangle (x,y,brx,bry,w,h) = (1,2,3,5,3,4)");
    EXPECT_EQ(Described(BADRECTANGLE), "Rectangle (x,y,brx,bry,w,h) = (-1,-1,-3,-3,-1,-1)");
    std::ostringstream os;
    Rectangle(0, 0, 1, 1).DescribeTo(os, Indenter(2, 3));
    EXPECT_EQ(os.str(), "      Rectangle (x,y,brx,bry,w,h) = (0,0,0,0,1,1)");
}

namespace {

// A shape that keeps the interface's own description.
class Dot : public AreaBase {
public:
    bool Contains(int xpos, int ypos) const override { return xpos == 0 && ypos == 0; }
    Dot& MoveBy(int, int) override { return *this; }
    void Draw(VorpaGraphicsContext*, VorpaColor) const override {}
    void Draw(VorpaGraphicsContext*, double, VorpaColor) const override {}
    void Fill(VorpaGraphicsContext*, VorpaColor) const override {}
    // One heap rectangle, released by whoever asks for the bounds.
    std::vector<Rectangle*> CreateBoundingRectangles() const override { return {new Rectangle(0, 0, 1, 1)}; }
    // Returns Dot*, which is allowed as a covariant return of Clone.
    Dot* Clone() const override { return new Dot(*this); }
};

} // namespace

// Dot overrides everything but DescribeTo, so the base class's fixed message is printed, behind
// the same indentation rule: Indenter(1, 2) gives two spaces.
TEST(AreaBase, DefaultDescription)
{
    const Dot dot;
    EXPECT_EQ(Described(dot), "AreaBase::DescribeTo - This classes DescribeTo has not yet been implented.");
    std::ostringstream os;
    dot.DescribeTo(os, Indenter(1, 2));
    EXPECT_EQ(os.str(), "  AreaBase::DescribeTo - This classes DescribeTo has not yet been implented.");
}

// A default point is (0,0), and MoveBy returns the point so moves chain. Points with a NaN
// coordinate compare unequal even with themselves, as floating-point == does for NaN.
TEST(Pos2T, PointsMoveAndCompare)
{
    Pos2I p;
    EXPECT_EQ(p.X(), 0);
    EXPECT_EQ(p.Y(), 0);
    p.MoveBy(3, -2).MoveBy(1, 1);
    EXPECT_TRUE(p == Pos2I(4, -1));
    p.SetPos(7, 8);
    EXPECT_TRUE(p == Pos2I(7, 8));
    EXPECT_FALSE(p == Pos2I(7, 9));
    EXPECT_FALSE(Pos2D(NAN, 0.0) == Pos2D(NAN, 0.0));
}

// Angles are measured from the x axis with y growing downward. From (1,1), a point below gives
// pi/2, a point above gives -pi/2, one to the left gives pi, and the diagonal (2,2) gives pi/4.
TEST(Pos2T, AnglesTurnClockwiseOnScreen)
{
    const double pi = std::acos(-1.0);
    struct Case {
        Pos2D to;
        double angle;
    };
    const Case cases[] = {
        {Pos2D(2, 1), 0.0}, {Pos2D(1, 2), pi / 2}, {Pos2D(0, 1), pi}, {Pos2D(1, 0), -pi / 2}, {Pos2D(2, 2), pi / 4},
    };
    const Pos2D from(1, 1);
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(from.AngleToPoint(c.to), c.angle) << c.to;
    }
    EXPECT_DOUBLE_EQ(Pos2I(0, 0).AngleToPoint(Pos2I(0, 5)), pi / 2);
}

// A point streams as x, then " , ", then y; -2.0 prints as -2.
TEST(Pos2T, StreamsDoublePoints)
{
    std::ostringstream os;
    os << Pos2D(1.5, -2);
    EXPECT_EQ(os.str(), "1.5 , -2");
}

namespace {

using Calls = std::vector<std::string>;

} // namespace

TEST(Rectangle, DrawsAndFillsWithTheIntegerPrimitives)
{
    vorpatest::LogCapture log;
    vorpatest::TestWindow win("drawn into", 64, 64);
    // Creating the window records calls of its own; clearing them leaves only the shape's calls.
    win.ClearCalls();
    const Rectangle r(1, 2, 3, 4);
    const AreaBase& area = r;
    const VorpaColor green(0, 255, 0, 255);
    area.Draw(&win, green);
    area.Draw(&win, 2.9, green);
    area.Draw(&win, -1.9, green);
    area.Fill(&win, green);
    EXPECT_EQ(win.CallTexts(), (Calls{"DrawRectangle(1,2,3,4,1)", "DrawRectangle(1,2,3,4,2)",
                                      "DrawRectangle(1,2,3,4,-1)", "DrawFilledRectangle(1,2,3,4)"}));
    for (const vorpatest::RecordedCall& call : win.calls) {
        EXPECT_EQ(call.color.G(), 255);
    }
}

// Lines of both Pos2I and Pos2D go through the float DrawLine, with width 1 when none is given.
TEST(Pos2T, LinesUseTheFloatPrimitive)
{
    vorpatest::LogCapture log;
    vorpatest::TestWindow win("drawn into", 64, 64);
    win.ClearCalls();
    const VorpaColor white(255, 255, 255, 255);
    Pos2I(1, 2).DrawLineTo(&win, Pos2I(3, 4), white);
    Pos2D(0.5, 1.25).DrawLineTo(&win, Pos2D(-2.5, 8), 2.5, white);
    EXPECT_EQ(win.CallTexts(), (Calls{"DrawLine(1f,2f,3f,4f,1f)", "DrawLine(0.5f,1.25f,-2.5f,8f,2.5f)"}));
    EXPECT_EQ(win.calls.back().color.A(), 255);
}

// Runs only where checks end the process. A null window fails the "win" assertion, and a 0x0
// window fails win->Valid(); the parentheses are escaped for the regular expression.
TEST(Rectangle, DrawingNeedsAValidWindow)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    VORPA_EXPECT_FATAL(Rectangle(0, 0, 1, 1).Draw(nullptr, VorpaColor()), "Assertion failed : win ");
    VORPA_EXPECT_FATAL({
        vorpatest::TestWindow closed("closed", 0, 0);
        Rectangle(0, 0, 1, 1).Fill(&closed, VorpaColor());
    }, "Assertion failed : win->Valid\\(\\) ");
    VORPA_EXPECT_FATAL(Rectangle(0, 0, 1, 1).Draw(nullptr, 2.0, VorpaColor()), "Assertion failed : win ");
}
