/*
 * Tests of the composite shapes: RoundedRectangle, Circle, Ellipse, Triangle and AreaGroup. Hit
 * tests go through ExpectHits, and the primitives each shape calls on a recording TestWindow are
 * collected by DrawnBy. Bounding rectangles go through BoundsOf and descriptions through
 * operator<<. The AreaGroup tests use Tracked shapes whose destructors bump a caller's counter, so
 * each check can count exactly which members a group deleted when cleared, removed, cloned into,
 * adopted into or destroyed. The last tests run every shape's drawing with a null window and
 * expect either a fatal check or one error line, depending on how checks behave in the build.
 */
#include "Vorpa/Areas.hpp"

#include "Vorpa/GraphicsContext.hpp"
#include "TestWindow.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Shared colour for every drawing; only the recorded call texts are compared.
const VorpaColor white(255, 255, 255, 255);

std::string Described(const AreaBase& area)
{
    std::ostringstream os;
    os << area;
    return os.str();
}

// The second line of a rounded rectangle's description.
std::string RadiiOf(const RoundedRectangle& rr)
{
    // Everything after the first newline: the "(hrad,vrad) = ..." line with its trailing newline.
    const std::string text = Described(rr);
    return text.substr(text.find('\n') + 1);
}

std::string Text(const Rectangle& r)
{
    // Position and size rather than corners, so bounds compare by x, y, w and h.
    return StringPrintF("(%d,%d,%d,%d)", r.X(), r.Y(), r.W(), r.H());
}

// The bounding rectangles of an area, released at once.
std::vector<std::string> BoundsOf(const AreaBase& area)
{
    // The rectangles are new objects owned here; they are released before returning, so only their
    // texts leave.
    std::vector<Rectangle*> bounds = area.CreateBoundingRectangles();
    std::vector<std::string> texts;
    for (const Rectangle* r : bounds) {
        texts.push_back(Text(*r));
    }
    DestroyBoundingRectangles(bounds);
    return texts;
}

struct Point {
    int x, y;
    bool inside;
};

void ExpectHits(const AreaBase& area, const std::vector<Point>& points)
{
    for (const Point& p : points) {
        // The failure message names the area and the point.
        EXPECT_EQ(area.Contains(p.x, p.y), p.inside) << Described(area) << " at " << p.x << "," << p.y;
    }
}

// What drawing an area records: outline, outline with thickness, fill.
Calls DrawnBy(const AreaBase& area, double thickness)
{
    vorpatest::TestWindow win("drawn into", 64, 64);
    // Window creation records calls of its own; clearing them leaves only the area's three
    // drawings.
    win.ClearCalls();
    area.Draw(&win, white);
    area.Draw(&win, thickness, white);
    area.Fill(&win, white);
    return win.CallTexts();
}

// The clone is a separate object of the same kind with the same description.
template <class AREA>
void ExpectFaithfulClone(const AREA& area)
{
    const AreaBase& base = area;
    std::unique_ptr<AreaBase> clone(base.Clone());
    // The clone's dynamic type must be AREA itself, not just some AreaBase, and it must be a
    // distinct object.
    ASSERT_NE(dynamic_cast<AREA*>(clone.get()), nullptr);
    EXPECT_NE(clone.get(), &base);
    EXPECT_EQ(Described(*clone), Described(area));
}

// Areas that count their deletions.
class TrackedCircle : public Circle {
public:
    TrackedCircle(int xpos, int ypos, int radius, int& deletions)
        : Circle(xpos, ypos, radius), deleted(deletions)
    {
    }
    // The counter is held by reference, so it must outlive the object.
    ~TrackedCircle() override { ++deleted; }

private:
    int& deleted;
};

class TrackedRectangle : public Rectangle {
public:
    TrackedRectangle(int xpos, int ypos, int width, int height, int& deletions)
        : Rectangle(xpos, ypos, width, height), deleted(deletions)
    {
    }
    ~TrackedRectangle() override { ++deleted; }

private:
    int& deleted;
};

// Every test of this fixture captures the log for its whole duration.
class Areas : public ::testing::Test {
protected:
    vorpatest::LogCapture log;
};

} // namespace

// ------------------------------------------------------------ rounded rectangle

TEST_F(Areas, RoundedRectangleLeavesOutItsCorners)
{
    // With radii 10, the corner (10,20) and the point (12,22) fall outside the rounding, while
    // (15,25) is inside it. The edges at x 109 and y 69 are in, and one pixel past them is out.
    const RoundedRectangle rr(Rectangle(10, 20, 100, 50), 10, 10);
    ExpectHits(rr, {{60, 20, true}, {60, 69, true}, {10, 20, false}, {60, 45, true}, {10, 45, true},
                    {109, 45, true}, {110, 45, false}, {60, 70, false}, {15, 25, true}, {12, 22, false},
                    {109, 69, false}});
    // Radii of 0 give exactly the hits of the plain rectangle.
    const RoundedRectangle square(Rectangle(0, 0, 10, 10), 0, 0);
    ExpectHits(square, {{0, 0, true}, {9, 9, true}, {10, 0, false}, {0, -1, false}});
}

TEST_F(Areas, RoundedRectangleRadiiStayWithinHalfTheSize)
{
    struct Case {
        const char* name;
        void (*apply)(RoundedRectangle&);
        const char* radii;
    };
    // Each case starts as 30x20 with radii 1. Radii are clamped to half the size, so 100 becomes
    // 15 and 10, and a negative radius becomes 0. Percentages scale half the size and truncate:
    // 0.5 of 15 is 7.5, kept as 7. A percentage of 2.0 on 10 is clamped to 10, 0.25 of 10 gives 2,
    // and NaN gives 0.
    const Case cases[] = {
        {"too large", [](RoundedRectangle& rr) { rr.SetRadii(100, 100); }, "(hrad,vrad) = (15,10)\n"},
        {"negative", [](RoundedRectangle& rr) { rr.SetRadii(-5, 3); }, "(hrad,vrad) = (0,3)\n"},
        {"percent truncated", [](RoundedRectangle& rr) { rr.SetRoundingPercent(0.5f, 2.0f); },
         "(hrad,vrad) = (7,10)\n"},
        {"percent below 0", [](RoundedRectangle& rr) { rr.SetRoundingPercent(-1.0f, 0.25f); },
         "(hrad,vrad) = (0,2)\n"},
        {"percent not a number", [](RoundedRectangle& rr) { rr.SetRoundingPercent(NAN, 1.0f); },
         "(hrad,vrad) = (0,10)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoundedRectangle rr(Rectangle(0, 0, 30, 20), 1, 1);
        c.apply(rr);
        EXPECT_EQ(RadiiOf(rr), c.radii);
    }
}

TEST_F(Areas, RoundedRectangleConstructors)
{
    // The radii constructor clamps 40 to 15, and the percent constructor matches
    // SetRoundingPercent.
    EXPECT_EQ(RadiiOf(RoundedRectangle(Rectangle(0, 0, 30, 20), 40, 4)), "(hrad,vrad) = (15,4)\n");
    EXPECT_EQ(RadiiOf(RoundedRectangle(Rectangle(0, 0, 30, 20), 0.5f, 1.0f)), "(hrad,vrad) = (7,10)\n");
    const RoundedRectangle big(Rectangle(0, 0, 100, 100), 40, 30);
    // Radii taken over from big are kept as given, 40 and 30, even on a 10x10 box.
    const RoundedRectangle small(Rectangle(5, 5, 10, 10), big);
    EXPECT_EQ(Described(small), "Rounded Rectangle (x,y,brx,bry,w,h) = (5,5,14,14,10,10)\n(hrad,vrad) = (40,30)\n");
    const RoundedRectangle copy(small);
    EXPECT_EQ(Described(copy), Described(small));
}

// A rectangle of negative size would otherwise get negative radii.
TEST_F(Areas, RoundedRectangleOfNegativeSizeHasNoRadius)
{
    // Width -4 leaves no room for a horizontal radius, so it is 0; the vertical 5 is half of 10
    // and is kept. A percentage of 1.0 gives the same result.
    RoundedRectangle rr(Rectangle(0, 0, -4, 10), 5, 5);
    EXPECT_EQ(RadiiOf(rr), "(hrad,vrad) = (0,5)\n");
    rr.SetRoundingPercent(1.0f, 1.0f);
    EXPECT_EQ(RadiiOf(rr), "(hrad,vrad) = (0,5)\n");
}

// Radii taken over from a larger shape would reach far past the rectangle.
TEST_F(Areas, RoundedRectangleWithTakenOverRadiiStaysInsideItsRectangle)
{
    const RoundedRectangle big(Rectangle(0, 0, 100, 100), 50, 50);
    const RoundedRectangle small(Rectangle(0, 0, 10, 10), big);
    // With radii 50 on a 10x10 box, (40,40) stays outside, the middle points stay inside and every
    // corner is cut.
    ExpectHits(small, {{40, 40, false}, {50, 50, false}, {5, 5, true}, {9, 5, true}, {5, 0, false},
                       {0, 0, false}, {9, 9, false}});
}

TEST_F(Areas, RoundedRectangleDrawsWithRoundedPrimitives)
{
    const RoundedRectangle rr(Rectangle(10, 20, 100, 50), 10, 8);
    // The outlines pass floats with thickness 1 or 2.5, while the fill takes integers.
    EXPECT_EQ(DrawnBy(rr, 2.5), (Calls{"DrawRoundedRectangle(10f,20f,100f,50f,10f,8f,1f)",
                                       "DrawRoundedRectangle(10f,20f,100f,50f,10f,8f,2.5f)",
                                       "DrawFilledRoundedRectangle(10,20,100,50,10,8)"}));
}

TEST_F(Areas, RoundedRectangleMovesClonesAndDescribes)
{
    RoundedRectangle rr(Rectangle(10, 20, 100, 50), 10, 10);
    AreaBase& area = rr;
    // MoveBy through the base reference moves the whole shape. After (-10,-20), the middle of the
    // top edge, (50,0), is in, and the cut corner (0,0) is out.
    area.MoveBy(-10, -20);
    EXPECT_TRUE(rr.Contains(50, 0));
    EXPECT_FALSE(rr.Contains(0, 0));
    // The bounds are the whole rectangle; the radii play no part.
    EXPECT_EQ(BoundsOf(rr), (std::vector<std::string>{"(0,0,100,50)"}));
    ExpectFaithfulClone(rr);
    std::ostringstream os;
    rr.DescribeTo(os, Indenter(1, 2));
    EXPECT_EQ(os.str(), "  Rounded Rectangle (x,y,brx,bry,w,h) = (0,0,99,49,100,50)\n  (hrad,vrad) = (10,10)\n");
}

// ---------------------------------------------------------------------- circle

TEST_F(Areas, CircleContainsItsEdge)
{
    // Edge points count, since (3,4) lies exactly 5 from the centre. Radius 0 holds only the
    // centre, and a negative radius holds nothing. With the centre at INT_MAX, the point at
    // INT_MIN must still test as outside, although their difference does not fit in an int.
    ExpectHits(Circle(0, 0, 5), {{3, 4, true}, {5, 0, true}, {-5, 0, true}, {0, 0, true}, {4, 4, false},
                                 {0, 6, false}});
    ExpectHits(Circle(0, 0, 0), {{0, 0, true}, {1, 0, false}, {0, -1, false}});
    ExpectHits(Circle(0, 0, -1), {{0, 0, false}});
    ExpectHits(Circle(INT_MAX, 0, 5), {{INT_MAX, 5, true}, {INT_MIN, 0, false}});
}

TEST_F(Areas, CircleSetters)
{
    // A default circle is (0,0,0). SetRadius ignores a negative value, while the constructor keeps
    // -3 as given.
    Circle c;
    EXPECT_EQ(Described(c), "Circle (x,y,r) = (0,0,0)");
    c.SetRadius(-3);
    EXPECT_EQ(Described(c), "Circle (x,y,r) = (0,0,0)");
    c.SetCenter(4, -2);
    c.SetRadius(7);
    EXPECT_EQ(Described(c), "Circle (x,y,r) = (4,-2,7)");
    c.MoveBy(1, 1).MoveBy(-10, 3);
    EXPECT_EQ(Described(c), "Circle (x,y,r) = (-5,2,7)");
    EXPECT_EQ(Described(Circle(1, 2, -3)), "Circle (x,y,r) = (1,2,-3)");
}

TEST_F(Areas, CircleDrawsBoundsClonesAndDescribes)
{
    const Circle c(1, 2, 3);
    // The thickness 2.9 reaches DrawCircle as 2. Bounds start at (x - r, y - r) with size 2r + 1,
    // so centre (1,2) and radius 3 give (-2,-1,7,7).
    EXPECT_EQ(DrawnBy(c, 2.9), (Calls{"DrawCircle(1,2,3,1)", "DrawCircle(1,2,3,2)", "DrawFilledCircle(1,2,3)"}));
    EXPECT_EQ(BoundsOf(c), (std::vector<std::string>{"(-2,-1,7,7)"}));
    ExpectFaithfulClone(c);
    std::ostringstream os;
    c.DescribeTo(os, Indenter(1, 3));
    EXPECT_EQ(os.str(), "   Circle (x,y,r) = (1,2,3)");
}

// --------------------------------------------------------------------- ellipse

TEST_F(Areas, EllipseContainsOnlyPointsStrictlyInside)
{
    // An ellipse built from a box holds only the box's interior. For (0,0,10,10), the edge point
    // (5,0) and the corner (0,0) are out, (5,1), (1,5) and (9,5) are in, and (10,5) is out.
    ExpectHits(Ellipse(0, 0, 10, 10), {{5, 5, true}, {5, 1, true}, {5, 0, false}, {0, 0, false}, {1, 5, true},
                                       {9, 5, true}, {10, 5, false}});
    ExpectHits(Ellipse(Rectangle(0, 0, 20, 10)), {{10, 5, true}, {1, 5, true}, {10, 1, true}, {10, 0, false},
                                                  {0, 5, false}});
}

// Its centre would otherwise lie inside, and with it a point beside each
// corner of a rounded rectangle whose radii are 0.
TEST_F(Areas, EllipseWithoutPixelsContainsNothing)
{
    // Zero or negative width or height, and a 1x1 box, hold nothing; a 2x2 box holds only (1,1).
    ExpectHits(Ellipse(0, 0, 0, 10), {{0, 5, false}, {0, 4, false}, {1, 5, false}});
    ExpectHits(Ellipse(0, 0, 0, 0), {{0, 0, false}, {0, 1, false}});
    ExpectHits(Ellipse(0, 0, -10, -10), {{-5, -5, false}, {-4, -5, false}});
    ExpectHits(Ellipse(0, 0, 1, 1), {{0, 0, false}});
    ExpectHits(Ellipse(0, 0, 2, 2), {{1, 1, true}, {0, 1, false}});
    // With radii (0,3), the points just right of and below the box, such as (10,0), (10,3), (0,10)
    // and (10,10), stay outside.
    ExpectHits(RoundedRectangle(Rectangle(0, 0, 10, 10), 0, 3),
               {{0, 0, true}, {10, 0, false}, {10, 3, false}, {0, 10, false}, {10, 10, false}, {9, 9, true}});
}

TEST_F(Areas, EllipseDrawsMovesClonesAndDescribes)
{
    Ellipse e(0, 0, 5, 10);
    // Centre and radii are halves of the box: 5x10 at the origin gives centre (2.5,5) and radii
    // 2.5 and 5, all passed as floats.
    EXPECT_EQ(DrawnBy(e, 3.5), (Calls{"DrawEllipse(2.5f,5f,2.5f,5f,1f)", "DrawEllipse(2.5f,5f,2.5f,5f,3.5f)",
                                      "DrawFilledEllipse(2.5f,5f,2.5f,5f)"}));
    EXPECT_EQ(Described(e), "Ellipse (cx,cy,hrad,vrad) = (2.5,5,2.5,5) Rectangle (x,y,brx,bry,w,h) = (0,0,4,9,5,10)\n");
    // After MoveBy(10,20), both the bounds and the centre (12.5,25) follow, as the copy's
    // description below shows.
    static_cast<AreaBase&>(e).MoveBy(10, 20);
    EXPECT_EQ(BoundsOf(e), (std::vector<std::string>{"(10,20,5,10)"}));
    EXPECT_TRUE(e.Contains(12, 25));
    ExpectFaithfulClone(e);
    const Ellipse copy(e);
    std::ostringstream os;
    copy.DescribeTo(os, Indenter(1, 1));
    EXPECT_EQ(os.str(),
              " Ellipse (cx,cy,hrad,vrad) = (12.5,25,2.5,5) Rectangle (x,y,brx,bry,w,h) = (10,20,14,29,5,10)\n");
}

// -------------------------------------------------------------------- triangle

TEST_F(Areas, TriangleContainsItsEdgesInEitherTurn)
{
    // The same twelve points are tested for three orders of the corners, so the result does not
    // depend on winding. Points on each edge are inside, including (5,5) on the hypotenuse, while
    // (6,6) just past it is out.
    const std::vector<Point> points = {{0, 0, true},  {5, 0, true},  {5, 5, true},   {2, 2, true},
                                       {0, 5, true},  {0, 10, true}, {10, 0, true},  {6, 6, false},
                                       {-1, 0, false}, {11, 0, false}, {0, -1, false}, {5, -1, false}};
    ExpectHits(Triangle(0, 0, 10, 0, 0, 10), points);
    ExpectHits(Triangle(0, 0, 0, 10, 10, 0), points);
    ExpectHits(Triangle(10, 0, 0, 10, 0, 0), points);
}

TEST_F(Areas, CornersThatMakeNoTriangleContainNothingAndDoNotFill)
{
    struct Case {
        const char* name;
        Triangle t;
        std::vector<Point> points;
    };
    // Corners all on one line, two corners equal, or a default-made triangle. Each must contain
    // none of its own corners and record no fill, while Draw still records its three edge lines.
    const Case cases[] = {
        {"on one line", Triangle(0, 0, 5, 5, 10, 10), {{0, 0, false}, {5, 5, false}, {10, 10, false}}},
        {"two corners equal", Triangle(0, 0, 0, 0, 3, 4), {{0, 0, false}, {3, 4, false}, {1, 1, false}}},
        {"no corners", Triangle(), {{0, 0, false}}},
        // The angles of this line's two directions differ by slightly less
        // than pi once rounded.
        {"on one line, turning back", Triangle(0, 2, 34, 34, -17, -14),
         {{0, 2, false}, {17, 18, false}, {34, 34, false}, {-17, -14, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectHits(c.t, c.points);
        vorpatest::TestWindow win("drawn into", 64, 64);
        win.ClearCalls();
        c.t.Fill(&win, white);
        EXPECT_TRUE(win.calls.empty());
        c.t.Draw(&win, white);
        EXPECT_EQ(win.calls.size(), 3u);
    }
}

TEST_F(Areas, TriangleRenewsOnSetPosAndKeepsItsShapeWhenMoved)
{
    // Made degenerate, then turned into a real triangle by SetPos. MoveBy(5,5) keeps its shape,
    // and a later SetPos with two equal corners makes it hold nothing again.
    Triangle t(0, 0, 5, 5, 10, 10);
    t.SetPos(0, 0, 10, 0, 0, 10);
    EXPECT_TRUE(t.Contains(2, 2));
    t.MoveBy(5, 5);
    ExpectHits(t, {{7, 7, true}, {5, 5, true}, {15, 5, true}, {2, 2, false}, {11, 11, false}});
    t.SetPos(1, 1, 1, 1, 8, 8);
    EXPECT_FALSE(t.Contains(1, 1));
}

TEST_F(Areas, TriangleDrawsBoundsClonesAndDescribes)
{
    const Triangle t(0, 0, 10, 0, 0, 10);
    // Each outline is the three edges in corner order, closing back to the first corner, with
    // width 1 or the thickness given; the fill passes the corners as floats.
    EXPECT_EQ(DrawnBy(t, 2.0),
              (Calls{"DrawLine(0f,0f,10f,0f,1f)", "DrawLine(10f,0f,0f,10f,1f)", "DrawLine(0f,10f,0f,0f,1f)",
                     "DrawLine(0f,0f,10f,0f,2f)", "DrawLine(10f,0f,0f,10f,2f)", "DrawLine(0f,10f,0f,0f,2f)",
                     "DrawFilledTriangle(0f,0f,10f,0f,0f,10f)"}));
    // Bounds span the corners inclusively: x from -1 to 10 gives width 12, and y from -2 to 5
    // gives height 8.
    EXPECT_EQ(BoundsOf(Triangle(3, -2, 10, 5, -1, 4)), (std::vector<std::string>{"(-1,-2,12,8)"}));
    ExpectFaithfulClone(t);
    EXPECT_EQ(Described(t), "Triangle points = [0 , 0] [10 , 0] [0 , 10]");
    std::ostringstream os;
    Triangle(1, 2, 3, 4, 5, 7).DescribeTo(os, Indenter(2, 1));
    EXPECT_EQ(os.str(), "  Triangle points = [1 , 2] [3 , 4] [5 , 7]");
}

// ------------------------------------------------------------------ area group

TEST_F(Areas, GroupDeletesOnlyTheMembersItOwns)
{
    // Only the owned circles are deleted, on ClearAreas and on destruction; the stack rectangle,
    // added without ownership, never is.
    int circle_deletions = 0;
    int rect_deletions = 0;
    TrackedRectangle rect(20, 0, 10, 10, rect_deletions);
    {
        AreaGroup group;
        group.AddArea(new TrackedCircle(0, 0, 5, circle_deletions), true);
        group.AddArea(&rect, false);
        group.ClearAreas();
        EXPECT_EQ(circle_deletions, 1);
        EXPECT_EQ(rect_deletions, 0);
        // An empty group describes its area as Undefined.
        EXPECT_EQ(Described(group), "0 areas. Area = Undefined");
        group.AddArea(new TrackedCircle(0, 0, 5, circle_deletions), true);
        group.AddArea(&rect, false);
    }
    EXPECT_EQ(circle_deletions, 2);
    EXPECT_EQ(rect_deletions, 0);
}

TEST_F(Areas, AddingAMemberAgainChangesOnlyItsOwnership)
{
    int deletions = 0;
    // Adding rect again with ownership keeps a single entry but makes the group own it, so the
    // group's end deletes it once.
    auto* rect = new TrackedRectangle(20, 0, 10, 10, deletions);
    {
        AreaGroup group;
        group.AddArea(new Circle(1, 2, 3), true);
        group.AddArea(rect, false);
        group.AddArea(rect, true);
        EXPECT_EQ(Described(group),
                  "2 areas. Area = [Circle (x,y,r) = (1,2,3)] [Rectangle (x,y,brx,bry,w,h) = (20,0,29,9,10,10)] ");
    }
    EXPECT_EQ(deletions, 1);

    auto circle = std::make_unique<TrackedCircle>(0, 0, 5, deletions);
    {
        // Adding the circle again without ownership drops the group's claim, so the count stays 1
        // when the group ends. A null member is ignored and not counted.
        AreaGroup group;
        group.AddArea(circle.get(), true);
        group.AddArea(circle.get(), false);
        group.AddArea(nullptr, true);
        EXPECT_EQ(Described(group), "1 areas. Area = [Circle (x,y,r) = (0,0,5)] ");
    }
    EXPECT_EQ(deletions, 1);
}

TEST_F(Areas, RemovingAMemberDeletesItOnlyWhenOwned)
{
    int deletions = 0;
    TrackedRectangle rect(20, 0, 10, 10, deletions);
    Circle stranger(9, 9, 9);
    AreaGroup group;
    auto* owned = new TrackedCircle(0, 0, 5, deletions);
    group.AddArea(owned, true);
    group.AddArea(&rect, false);
    group.AddArea(new Circle(1, 1, 1), true);
    // Removing a non-member or null does nothing. Removing the owned circle deletes it, while
    // removing the unowned rectangle only drops it.
    group.RemoveArea(&stranger);
    group.RemoveArea(nullptr);
    group.RemoveArea(owned);
    EXPECT_EQ(deletions, 1);
    group.RemoveArea(&rect);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(Described(group), "1 areas. Area = [Circle (x,y,r) = (1,1,1)] ");
}

TEST_F(Areas, GroupClonesOwnCopiesOfEveryMember)
{
    int deletions = 0;
    auto rect = std::make_unique<TrackedRectangle>(20, 0, 10, 10, deletions);
    auto group = std::make_unique<AreaGroup>();
    group->AddArea(new TrackedCircle(0, 0, 5, deletions), true);
    group->AddArea(rect.get(), false);
    const std::string description = Described(*group);
    // The clone owns copies of both members. Deleting the original group, with its owned circle,
    // and then the rectangle brings the count to 2 and leaves the clone's description intact.
    std::unique_ptr<AreaGroup> clone(group->Clone());
    group.reset();
    rect.reset();
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(Described(*clone), description);

    AreaGroup other;
    other.AddArea(new TrackedCircle(7, 7, 7, deletions), true);
    // The owned circle already in other is deleted (count 3), and other then holds copies of the
    // clone's members.
    other.CloneAreaGroup(*clone);
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(Described(other), description);
}

TEST_F(Areas, AdoptionTakesTheMembersWithTheirOwnership)
{
    int deletions = 0;
    TrackedRectangle rect(20, 0, 10, 10, deletions);
    AreaGroup source;
    source.AddArea(new TrackedCircle(0, 0, 5, deletions), true);
    source.AddArea(&rect, false);
    AreaGroup adopter;
    adopter.AddArea(new TrackedCircle(7, 7, 7, deletions), true);
    // Adoption deletes the adopter's earlier owned member and moves the source's members over with
    // their ownership, leaving the source empty. Clearing the adopter then deletes the adopted
    // circle.
    adopter.AdoptAreaGroup(source);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(Described(source), "0 areas. Area = Undefined");
    EXPECT_EQ(Described(adopter),
              "2 areas. Area = [Circle (x,y,r) = (0,0,5)] [Rectangle (x,y,brx,bry,w,h) = (20,0,29,9,10,10)] ");
    adopter.ClearAreas();
    EXPECT_EQ(deletions, 2);
}

// Clearing first would delete the very members to be taken.
TEST_F(Areas, GroupCanCloneAndAdoptItself)
{
    int deletions = 0;
    TrackedRectangle rect(20, 0, 10, 10, deletions);
    AreaGroup group;
    group.AddArea(new TrackedCircle(0, 0, 5, deletions), true);
    group.AddArea(&rect, false);
    const std::string description = Described(group);

    // Adopting itself keeps every member and deletes none. Cloning itself deletes the old owned
    // circle (count 1) yet leaves the description unchanged, and clearing afterwards leaves the
    // count at 1.
    group.AdoptAreaGroup(group);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(Described(group), description);

    group.CloneAreaGroup(group);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(Described(group), description);
    group.ClearAreas();
    EXPECT_EQ(deletions, 1);
}

TEST_F(Areas, GroupCanAdoptAGroupItOwns)
{
    int deletions = 0;
    AreaGroup outer;
    // outer owns inner. Adopting inner's members leaves outer with the circle as its only member,
    // with nothing deleted; clearing then deletes the circle once.
    auto* inner = new AreaGroup;
    inner->AddArea(new TrackedCircle(0, 0, 5, deletions), true);
    outer.AddArea(inner, true);
    outer.AdoptAreaGroup(*inner);
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(Described(outer), "1 areas. Area = [Circle (x,y,r) = (0,0,5)] ");
    outer.ClearAreas();
    EXPECT_EQ(deletions, 1);
}

// Owning itself, the group would delete itself when cleared.
TEST_F(Areas, GroupIgnoresItself)
{
    AreaGroup group;
    // Adding the group to itself is ignored, so the group stays empty and holds no point.
    group.AddArea(&group, true);
    EXPECT_EQ(Described(group), "0 areas. Area = Undefined");
    EXPECT_FALSE(group.Contains(0, 0));
}

TEST_F(Areas, GroupActsThroughEveryMember)
{
    // A group hits wherever any member does. Each drawing call draws the members in order, so the
    // six calls come in pairs: outline, thick outline, fill.
    AreaGroup group;
    group.AddArea(new Circle(0, 0, 5), true);
    group.AddArea(new Rectangle(20, 0, 10, 10), true);
    ExpectHits(group, {{3, 4, true}, {25, 5, true}, {15, 0, false}});
    EXPECT_EQ(DrawnBy(group, 2.5), (Calls{"DrawCircle(0,0,5,1)", "DrawRectangle(20,0,10,10,1)",
                                          "DrawCircle(0,0,5,2)", "DrawRectangle(20,0,10,10,2)",
                                          "DrawFilledCircle(0,0,5)", "DrawFilledRectangle(20,0,10,10)"}));
    AreaGroup outer;
    outer.AddArea(&group, false);
    outer.AddArea(new Triangle(0, 0, 4, 0, 0, 4), true);
    // Moving outer also moves the members of the unowned inner group. The bounds list the members'
    // rectangles in order, the inner group's two first: the circle moved to (1,2) gives
    // (-4,-3,11,11).
    static_cast<AreaBase&>(outer).MoveBy(1, 2);
    EXPECT_EQ(BoundsOf(outer), (std::vector<std::string>{"(-4,-3,11,11)", "(21,2,10,10)", "(1,2,5,5)"}));
    ExpectHits(outer, {{1, 2, true}, {26, 7, true}, {15, 2, false}});
    // An empty group contains nothing.
    EXPECT_FALSE(AreaGroup().Contains(0, 0));
    ExpectFaithfulClone(outer);
    std::ostringstream os;
    group.DescribeTo(os, Indenter(1, 2));
    // The inner group's own description shows the move made through outer.
    EXPECT_EQ(os.str(), "  2 areas. Area = [Circle (x,y,r) = (1,2,5)] "
                        "[Rectangle (x,y,brx,bry,w,h) = (21,2,30,11,10,10)] ");
}

// One rule for a missing window, whatever the shape: fatal where it is
// tested; in a shipped program one error line naming the check and nothing
// drawn (a group reports once, not once per member).
std::vector<std::unique_ptr<AreaBase>> EveryShape()
{
    // One of each shape, including a group of two members, to drive the missing-window checks.
    std::vector<std::unique_ptr<AreaBase>> shapes;
    shapes.push_back(std::make_unique<Rectangle>(0, 0, 10, 10));
    shapes.push_back(std::make_unique<RoundedRectangle>(Rectangle(0, 0, 10, 10), 2, 2));
    shapes.push_back(std::make_unique<Circle>(0, 0, 3));
    shapes.push_back(std::make_unique<Ellipse>(0, 0, 10, 10));
    shapes.push_back(std::make_unique<Triangle>(0, 0, 4, 0, 0, 4));
    auto group = std::make_unique<AreaGroup>();
    group->AddArea(new Circle(0, 0, 3), true);
    group->AddArea(new Ellipse(0, 0, 10, 10), true);
    shapes.push_back(std::move(group));
    return shapes;
}

// Each shape's three drawings with a null window, and a line between points.
std::vector<std::function<void()>> DrawingsWithoutAWindow()
{
    std::vector<std::function<void()>> drawings;
    for (std::unique_ptr<AreaBase>& made : EveryShape()) {
        // A shared_ptr lets the three lambdas share one shape and keep it alive after the vector
        // from EveryShape is gone.
        const std::shared_ptr<const AreaBase> shape(std::move(made));
        drawings.push_back([shape] { shape->Draw(nullptr, white); });
        drawings.push_back([shape] { shape->Draw(nullptr, 2.0, white); });
        drawings.push_back([shape] { shape->Fill(nullptr, white); });
    }
    drawings.push_back([] { Pos2I(0, 0).DrawLineTo(nullptr, Pos2I(4, 4), white); });
    return drawings;
}

// Where checks are fatal, each drawing must end the process with the "win" assertion.
TEST(AreasChecks, EveryShapeNeedsAWindow)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    for (const std::function<void()>& drawing : DrawingsWithoutAWindow()) {
        VORPA_EXPECT_FATAL(drawing(), "Assertion failed : win ");
    }
}

// Where checks are not fatal, each drawing must write exactly one log line, the group's drawing
// included. That line starts with the precondition message and names the file and the function.
TEST(AreasChecks, EveryShapeReportsAMissingWindowOnce)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    const std::vector<std::function<void()>> drawings = DrawingsWithoutAWindow();
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        vorpatest::LogCapture log;
        drawings[i]();
        const std::vector<std::string> lines = vorpatest::LinesOf(log.Text());
        ASSERT_EQ(lines.size(), 1u) << "drawing " << i << ": " << log.Text();
        EXPECT_EQ(lines[0].rfind("VORPA ERROR    : Precondition failed : win in file ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(" in function "), std::string::npos) << lines[0];
    }
}
