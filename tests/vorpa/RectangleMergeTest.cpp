/*
 * Checks the rectangle-merging routines: when two rectangles share a whole edge, when one holds
 * the other, how a pair is cut into pieces covering their union, and how a list is reduced until
 * no pair combines. Results are compared as "(x,y,w,h)" strings, in order, so a failure prints
 * readable values. Each combination is also checked pixel by pixel: inputs and pieces are expanded
 * into point multisets, and the pieces must give every union pixel exactly once.
 */
#include "Vorpa/RectangleMerge.hpp"

#include "Vorpa/StringWork.hpp"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rects = std::vector<std::string>;

// Same "(x,y,w,h)" form as the expected lists, so a vector mismatch shows which piece differs and
// how.
std::string Text(const Rectangle& r)
{
    return StringPrintF("(%d,%d,%d,%d)", r.X(), r.Y(), r.W(), r.H());
}

// Keeps the list's order, so the tests also pin the order in which pieces come back, not just the
// set of pieces.
Rects Texts(const std::list<Rectangle>& rects)
{
    Rects texts;
    for (const Rectangle& r : rects) {
        texts.push_back(Text(r));
    }
    return texts;
}

using Pixels = std::multiset<std::pair<int, int>>;

// Both bounds are inclusive (<= BRX, <= BRY); into a multiset, so a pixel laid down twice is
// counted twice.
void AddPixels(Pixels& pixels, const Rectangle& r)
{
    for (int px = r.X(); px <= r.BRX(); ++px) {
        for (int py = r.Y(); py <= r.BRY(); ++py) {
            pixels.insert({px, py});
        }
    }
}

// Every pixel of the union once, and no other.
void ExpectExactCover(const Rectangle& r1, const Rectangle& r2, const std::list<Rectangle>& pieces)
{
    Pixels both;
    AddPixels(both, r1);
    AddPixels(both, r2);
    const std::set<std::pair<int, int>> wanted(both.begin(), both.end());
    // Stays a multiset: a pixel given by two pieces appears twice and makes the comparison below
    // fail, which is how "once" is checked.
    Pixels covered;
    for (const Rectangle& piece : pieces) {
        AddPixels(covered, piece);
    }
    // Rebuilding a multiset from the set demands each union pixel exactly once and nothing outside
    // the union.
    EXPECT_EQ(covered, Pixels(wanted.begin(), wanted.end()));
}

} // namespace

TEST(RectangleMerge, ConnectionNeedsAnEqualSpanEdgeToEdge)
{
    const Rectangle r1(10, 10, 10, 10);
    struct Case {
        Rectangle r2;
        RECT_CONNECT_TYPE expected;
    };
    // Each r2 sits against r1, the 10x10 square at (10,10); the touching edge must meet exactly
    // and span the same length, while the other size may differ, as the height-3 bottom case
    // shows. A one-pixel gap, a one-pixel shift, an edge one pixel short, an overlap and an
    // identical rectangle all give NONE.
    const Case cases[] = {
        {Rectangle(10, 0, 10, 10), RECT_CONNECT_R2_ON_TOP},
        {Rectangle(10, 20, 10, 3), RECT_CONNECT_R2_ON_BOTTOM},
        {Rectangle(20, 10, 1, 10), RECT_CONNECT_R2_ON_RIGHT},
        {Rectangle(0, 10, 10, 10), RECT_CONNECT_R2_ON_LEFT},
        {Rectangle(10, 21, 10, 10), RECT_CONNECT_NONE},
        {Rectangle(21, 10, 10, 10), RECT_CONNECT_NONE},
        {Rectangle(11, 20, 10, 10), RECT_CONNECT_NONE},
        {Rectangle(20, 10, 10, 9), RECT_CONNECT_NONE},
        {Rectangle(10, 15, 10, 10), RECT_CONNECT_NONE},
        {Rectangle(10, 10, 10, 10), RECT_CONNECT_NONE},
    };
    for (const Case& c : cases) {
        // The loop shares one assertion line, so r2's text in the message tells which row failed.
        EXPECT_EQ(DoRectanglesConnect(r1, c.r2), c.expected) << Text(c.r2);
    }
}

TEST(RectangleMerge, ContainmentIsTestedFromTheFirstRectangle)
{
    struct Case {
        Rectangle r1, r2;
        RECT_CONTAINS_TYPE expected;
    };
    // Identical rectangles give R1_CONTAINS_R2, so the first argument wins the tie; partial
    // overlap and disjoint rectangles give CONTAINS_NONE.
    const Case cases[] = {
        {Rectangle(0, 0, 10, 10), Rectangle(2, 2, 3, 3), R1_CONTAINS_R2},
        {Rectangle(2, 2, 3, 3), Rectangle(0, 0, 10, 10), R2_CONTAINS_R1},
        {Rectangle(0, 0, 10, 10), Rectangle(0, 0, 10, 10), R1_CONTAINS_R2},
        {Rectangle(0, 0, 10, 10), Rectangle(5, 5, 10, 10), CONTAINS_NONE},
        {Rectangle(0, 0, 10, 10), Rectangle(20, 0, 10, 10), CONTAINS_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DoRectanglesContain(c.r1, c.r2), c.expected) << Text(c.r1) << " " << Text(c.r2);
    }
}

TEST(RectangleMerge, CombiningCoversTheUnionExactly)
{
    struct Case {
        const char* name;
        Rectangle r1, r2;
        Rects expected;
    };
    // Worked example, "equal tops": (0,0,10,10) and (5,0,10,5) share the row y=0, giving a 15x5
    // strip on top plus the rest of the first, (0,5,10,5); 75+50 = 125 pixels = 100+50-25 of the
    // union. "cross" gives arm, bar, arm: 8+20+8 = 36 = 20+20-4.
    const Case cases[] = {
        {"first contains second", Rectangle(0, 0, 10, 10), Rectangle(2, 2, 3, 3), {"(0,0,10,10)"}},
        {"second contains first", Rectangle(2, 2, 3, 3), Rectangle(0, 0, 10, 10), {"(0,0,10,10)"}},
        {"second on top", Rectangle(0, 10, 10, 5), Rectangle(0, 0, 10, 10), {"(0,0,10,15)"}},
        {"second on the bottom", Rectangle(0, 0, 10, 10), Rectangle(0, 10, 10, 5), {"(0,0,10,15)"}},
        {"second on the right", Rectangle(0, 0, 10, 10), Rectangle(10, 0, 5, 10), {"(0,0,15,10)"}},
        {"second on the left", Rectangle(10, 0, 5, 10), Rectangle(0, 0, 10, 10), {"(0,0,15,10)"}},
        {"overlapping columns", Rectangle(0, 5, 10, 10), Rectangle(0, 0, 10, 10), {"(0,0,10,15)"}},
        {"overlapping rows", Rectangle(0, 0, 10, 10), Rectangle(5, 0, 10, 10), {"(0,0,15,10)"}},
        {"equal tops", Rectangle(0, 0, 10, 10), Rectangle(5, 0, 10, 5), {"(0,0,15,5)", "(0,5,10,5)"}},
        {"equal bottoms", Rectangle(0, 0, 10, 10), Rectangle(5, 5, 10, 5), {"(0,0,10,5)", "(0,5,15,5)"}},
        {"equal left edges", Rectangle(0, 0, 10, 10), Rectangle(0, 5, 20, 10), {"(0,0,10,15)", "(10,5,10,10)"}},
        {"equal right edges", Rectangle(0, 0, 10, 10), Rectangle(5, 5, 5, 10), {"(0,0,5,10)", "(5,0,5,15)"}},
        {"cross", Rectangle(4, 0, 2, 10), Rectangle(0, 4, 10, 2), {"(4,0,2,4)", "(0,4,10,2)", "(4,6,2,4)"}},
        {"top spans bottom across", Rectangle(0, 0, 10, 5), Rectangle(2, 3, 4, 6), {"(0,0,10,5)", "(2,5,4,4)"}},
        {"bottom spans top across", Rectangle(2, 0, 4, 6), Rectangle(0, 3, 10, 5), {"(2,0,4,3)", "(0,3,10,5)"}},
        {"left spans right down", Rectangle(0, 0, 5, 10), Rectangle(3, 2, 6, 4), {"(0,0,5,10)", "(5,2,4,4)"}},
        {"right spans left down", Rectangle(4, 0, 5, 10), Rectangle(0, 2, 6, 4), {"(0,2,4,4)", "(4,0,5,10)"}},
        {"steps", Rectangle(0, 0, 10, 10), Rectangle(5, 5, 10, 10), {"(0,0,10,5)", "(0,5,15,5)", "(5,10,10,5)"}},
        {"steps the other way", Rectangle(5, 0, 10, 10), Rectangle(0, 5, 10, 10),
         {"(5,0,10,5)", "(0,5,15,5)", "(0,10,10,5)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ExpectExactCover checks the expected lists themselves: whatever equals them must tile
        // the union exactly.
        const std::list<Rectangle> pieces = CombineRectangles(c.r1, c.r2);
        EXPECT_EQ(Texts(pieces), c.expected);
        ExpectExactCover(c.r1, c.r2, pieces);
    }
}

TEST(RectangleMerge, RectanglesApartDoNotCombine)
{
    struct Case {
        const char* name;
        Rectangle r1, r2;
    };
    const Case cases[] = {
        {"one-pixel gap", Rectangle(0, 0, 10, 10), Rectangle(0, 11, 10, 5)},
        {"touching with a shorter edge", Rectangle(0, 0, 10, 10), Rectangle(10, 0, 5, 5)},
        {"touching at a corner", Rectangle(0, 0, 10, 10), Rectangle(10, 10, 5, 5)},
        {"far apart", Rectangle(0, 0, 10, 10), Rectangle(100, 100, 5, 5)},
    };
    for (const Case& c : cases) {
        // An empty list is how CombineRectangles reports a pair that does not combine, including
        // edges that touch but differ in length.
        EXPECT_TRUE(CombineRectangles(c.r1, c.r2).empty()) << c.name;
    }
}

TEST(RectangleMerge, ConsolidationCombinesUntilNoPairCombines)
{
    struct Case {
        const char* name;
        std::list<Rectangle> rects;
        Rects expected;
    };
    // "a row in two passes": the first two are 10 apart and only the third bridges them, so one
    // sweep is not enough. "pieces join the rest": the steps pieces plus (0,10,5,5) give
    // (0,10,15,5), which then joins (0,5,15,5) into (0,5,15,10). A lone zero-width rectangle comes
    // back unchanged.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one rectangle", {Rectangle(3, 4, 5, 6)}, {"(3,4,5,6)"}},
        {"one empty rectangle", {Rectangle(3, 4, 0, 6)}, {"(3,4,0,6)"}},
        {"far apart", {Rectangle(0, 0, 10, 10), Rectangle(50, 50, 10, 10)}, {"(0,0,10,10)", "(50,50,10,10)"}},
        {"a row in two passes", {Rectangle(0, 0, 10, 10), Rectangle(20, 0, 10, 10), Rectangle(10, 0, 10, 10)},
         {"(0,0,30,10)"}},
        {"four quarters",
         {Rectangle(0, 0, 5, 5), Rectangle(5, 0, 5, 5), Rectangle(0, 5, 5, 5), Rectangle(5, 5, 5, 5)},
         {"(0,0,10,10)"}},
        {"pieces join the rest",
         {Rectangle(0, 0, 10, 10), Rectangle(5, 5, 10, 10), Rectangle(0, 10, 5, 5)},
         {"(0,0,10,5)", "(0,5,15,10)"}},
        {"contained ones vanish", {Rectangle(2, 2, 2, 2), Rectangle(0, 0, 10, 10), Rectangle(5, 5, 1, 1)},
         {"(0,0,10,10)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts(ConsolidateRectangles(c.rects)), c.expected);
    }
}

// Pieces cut from rectangles without pixels could combine again without
// end; such rectangles add nothing to the union and are left out.
TEST(RectangleMerge, ConsolidationLeavesOutRectanglesWithoutPixels)
{
    struct Case {
        const char* name;
        std::list<Rectangle> rects;
        Rects expected;
    };
    // Zero and negative heights are both dropped; only (6,0,2,4), which has pixels, remains.
    const Case cases[] = {
        {"two empty ones crossing", {Rectangle(0, 1, 2, 0), Rectangle(1, 0, 0, 2)}, {}},
        {"empty ones over a square", {Rectangle(0, 1, 2, 0), Rectangle(0, 0, 4, 4), Rectangle(1, 0, 0, 2)},
         {"(0,0,4,4)"}},
        {"negative sizes", {Rectangle(5, 3, 3, -1), Rectangle(6, 0, 2, 4), Rectangle(5, 1, 4, 0)}, {"(6,0,2,4)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Texts(ConsolidateRectangles(c.rects)), c.expected);
    }
}
