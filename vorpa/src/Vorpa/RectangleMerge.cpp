/*
 * Merges axis-aligned rectangles into rectangles covering the same pixels. CombineRectangles tries
 * containment, then edge-to-edge adjacency, then overlap. It returns the one to three rectangles
 * that replace a pair, or an empty list when the pair doesn't combine. ConsolidateRectangles drops
 * empty rectangles, then repeats CombinePairsOnce passes, appending each pass's pieces to the
 * list, until a pass combines nothing. Sizes are computed as BRX - X + 1 and BRY - Y + 1, so the
 * bottom-right coordinates are taken as the last column and row inside a rectangle.
 */
#include "Vorpa/RectangleMerge.hpp"

#include <iterator>

namespace {

using RectList = std::list<Rectangle>;

// The eight extremes of two rectangles. Each is r1 when the strict
// comparison holds, else r2, so a tie picks r2.
struct Extremes {
    // Members refer into r1 and r2, so an Extremes must not outlive them. Ties matter only in
    // CombineWithCommonEdge, since CombineWithoutCommonEdge is reached only when all four edge
    // coordinates differ.
    Extremes(const Rectangle& r1, const Rectangle& r2)
        : temin(r1.Y() < r2.Y() ? r1 : r2),
          temax(r1.Y() > r2.Y() ? r1 : r2),
          lemin(r1.X() < r2.X() ? r1 : r2),
          lemax(r1.X() > r2.X() ? r1 : r2),
          bemin(r1.BRY() < r2.BRY() ? r1 : r2),
          bemax(r1.BRY() > r2.BRY() ? r1 : r2),
          remin(r1.BRX() < r2.BRX() ? r1 : r2),
          remax(r1.BRX() > r2.BRX() ? r1 : r2)
    {
    }

    const Rectangle& temin;
    const Rectangle& temax;
    const Rectangle& lemin;
    const Rectangle& lemax;
    const Rectangle& bemin;
    const Rectangle& bemax;
    const Rectangle& remin;
    const Rectangle& remax;
};

bool SameColumns(const Rectangle& r1, const Rectangle& r2)
{
    return r1.X() == r2.X() && r1.BRX() == r2.BRX();
}

bool SameRows(const Rectangle& r1, const Rectangle& r2)
{
    return r1.Y() == r2.Y() && r1.BRY() == r2.BRY();
}

// Whether a reaches from above b to below it.
bool SpansVertically(const Rectangle& a, const Rectangle& b)
{
    return a.Y() <= b.Y() && a.BRY() >= b.BRY();
}

// Whether a reaches from the left of b to beyond it.
bool SpansHorizontally(const Rectangle& a, const Rectangle& b)
{
    return a.X() <= b.X() && a.BRX() >= b.BRX();
}

RectList CombineByContainment(const Rectangle& r1, const Rectangle& r2)
{
    switch (DoRectanglesContain(r1, r2)) {
    case R1_CONTAINS_R2:
        return {r1};
    case R2_CONTAINS_R1:
        return {r2};
    case CONTAINS_NONE:
        break;
    }
    return {};
}

// Only the same span with no gap counts as connected, so adding the heights or widths is exact.
// Example: r1 at (0,10) and r2 at (0,6), both 5x4, give r2.BRY() + 1 == 10, so R2 on top yields
// (0,6) at 5x8.
RectList CombineByConnection(const Rectangle& r1, const Rectangle& r2)
{
    switch (DoRectanglesConnect(r1, r2)) {
    case RECT_CONNECT_R2_ON_TOP:
        return {Rectangle(r2.X(), r2.Y(), r2.W(), r1.H() + r2.H())};
    case RECT_CONNECT_R2_ON_BOTTOM:
        return {Rectangle(r1.X(), r1.Y(), r1.W(), r1.H() + r2.H())};
    case RECT_CONNECT_R2_ON_RIGHT:
        return {Rectangle(r1.X(), r1.Y(), r1.W() + r2.W(), r1.H())};
    case RECT_CONNECT_R2_ON_LEFT:
        return {Rectangle(r2.X(), r2.Y(), r1.W() + r2.W(), r2.H())};
    case RECT_CONNECT_NONE:
        break;
    }
    return {};
}

// Two overlapping rectangles over the same span become one.
RectList CombineAlongSpan(const Rectangle& r1, const Rectangle& r2)
{
    // Reached after containment and adjacency failed on an overlapping pair, so same columns here
    // means overlapping rows; the result runs from the higher top to the lower bottom.
    if (SameColumns(r1, r2)) {
        const Rectangle& top = r1.Y() < r2.Y() ? r1 : r2;
        const Rectangle& bot = r1.BRY() > r2.BRY() ? r1 : r2;
        return {Rectangle(top.X(), top.Y(), top.W(), bot.BRY() - top.Y() + 1)};
    }
    if (SameRows(r1, r2)) {
        const Rectangle& left = r1.X() < r2.X() ? r1 : r2;
        const Rectangle& right = r1.BRX() > r2.BRX() ? r1 : r2;
        return {Rectangle(left.X(), left.Y(), right.BRX() - left.X() + 1, left.H())};
    }
    return {};
}

// Overlapping rectangles that share one edge: a band across both along that
// edge, and the rest of the one that reaches further.
RectList CombineWithCommonEdge(const Rectangle& r1, const Rectangle& r2, const Extremes& e)
{
    // Example with a shared top: r1 at (0,0) 4x6 and r2 at (2,0) 5x3 give a band at (0,0) 7x3 over
    // both, then r1's rest at (0,3) 4x3. The bottoms can't match as well, since CombineAlongSpan
    // took same-row pairs, so bemin and bemax differ.
    if (r1.Y() == r2.Y()) {
        return {Rectangle(e.lemin.X(), r1.Y(), e.remax.BRX() - e.lemin.X() + 1, e.bemin.BRY() - r1.Y() + 1),
                Rectangle(e.bemax.X(), e.bemin.BRY() + 1, e.bemax.W(), e.bemax.BRY() - e.bemin.BRY())};
    }
    if (r1.BRY() == r2.BRY()) {
        return {Rectangle(e.temin.X(), e.temin.Y(), e.temin.W(), e.temax.Y() - e.temin.Y()),
                Rectangle(e.lemin.X(), e.temax.Y(), e.remax.BRX() - e.lemin.X() + 1, r1.BRY() - e.temax.Y() + 1)};
    }
    if (r1.X() == r2.X()) {
        return {Rectangle(r1.X(), e.temin.Y(), e.remin.BRX() - r1.X() + 1, e.bemax.BRY() - e.temin.Y() + 1),
                Rectangle(e.remin.BRX() + 1, e.remax.Y(), e.remax.BRX() - e.remin.BRX(), e.remax.H())};
    }
    if (r1.BRX() == r2.BRX()) {
        return {Rectangle(e.lemin.X(), e.lemin.Y(), e.lemax.X() - e.lemin.X(), e.lemin.H()),
                Rectangle(e.lemax.X(), e.temin.Y(), r1.BRX() - e.lemax.X() + 1, e.bemax.BRY() - e.temin.Y() + 1)};
    }
    return {};
}

// Overlapping rectangles without a common edge: crossing, one spanning the
// other in one direction, or corners overlapping like steps.
RectList CombineWithoutCommonEdge(const Extremes& e)
{
    // CombineWithCommonEdge took every pair sharing an edge coordinate, so top and bot, like left
    // and right, are different rectangles with no ties.
    const Rectangle& top = e.temin;
    const Rectangle& bot = e.temax;
    const Rectangle& left = e.lemin;
    const Rectangle& right = e.lemax;
    const Rectangle top_above_bot(top.X(), top.Y(), top.W(), bot.Y() - top.Y());
    const Rectangle bot_below_top(bot.X(), top.BRY() + 1, bot.W(), bot.BRY() - top.BRY());
    // Crossing: top covers bot's rows and the wider one covers the other's columns, so bot stays
    // whole and top is cut above and below it.
    if (SpansVertically(top, bot) && SpansHorizontally(left, right)) {
        return {top_above_bot, bot, Rectangle(top.X(), bot.BRY() + 1, top.W(), top.BRY() - bot.BRY())};
    }
    if (SpansHorizontally(top, bot)) {
        return {top, bot_below_top};
    }
    if (SpansHorizontally(bot, top)) {
        return {top_above_bot, bot};
    }
    if (SpansVertically(left, right)) {
        return {left, Rectangle(left.BRX() + 1, right.Y(), right.BRX() - left.BRX(), right.H())};
    }
    if (SpansVertically(right, left)) {
        return {Rectangle(left.X(), left.Y(), right.X() - left.X(), left.H()), right};
    }
    // Steps: no span check held, so top's part above the shared rows, a band across both over
    // those rows, and bot's part below them.
    return {top_above_bot,
            Rectangle(e.lemin.X(), bot.Y(), e.remax.BRX() - e.lemin.X() + 1, top.BRY() - bot.Y() + 1),
            bot_below_top};
}

// The order matters: CombineAlongSpan yields one rectangle where it applies, and
// CombineWithoutCommonEdge relies on the earlier step having taken every pair with a shared edge.
RectList CombineOverlapping(const Rectangle& r1, const Rectangle& r2)
{
    RectList pieces = CombineAlongSpan(r1, r2);
    if (!pieces.empty()) {
        return pieces;
    }
    const Extremes e(r1, r2);
    pieces = CombineWithCommonEdge(r1, r2, e);
    if (!pieces.empty()) {
        return pieces;
    }
    return CombineWithoutCommonEdge(e);
}

// One pass over the list: each rectangle is combined with the first later
// one it combines with, and the pieces wait in the returned list.
RectList CombinePairsOnce(RectList& rectlist)
{
    RectList pieces;
    auto it1 = rectlist.begin();
    while (it1 != rectlist.end()) {
        auto it2 = std::next(it1);
        RectList combined;
        while (it2 != rectlist.end() && combined.empty()) {
            combined = CombineRectangles(*it1, *it2);
            if (combined.empty()) {
                ++it2;
            }
        }
        if (combined.empty()) {
            ++it1;
            continue;
        }
        // next is taken before the erases invalidate it1 and it2; when it2 directly follows it1,
        // next steps past it as well.
        auto next = std::next(it1);
        if (next == it2) {
            ++next;
        }
        rectlist.erase(it1);
        rectlist.erase(it2);
        pieces.splice(pieces.end(), combined);
        it1 = next;
    }
    return pieces;
}

} // namespace

RECT_CONNECT_TYPE DoRectanglesConnect(const Rectangle& r1, const Rectangle& r2)
{
    if (SameColumns(r1, r2)) {
        if (r2.BRY() + 1 == r1.Y()) {
            return RECT_CONNECT_R2_ON_TOP;
        }
        if (r1.BRY() + 1 == r2.Y()) {
            return RECT_CONNECT_R2_ON_BOTTOM;
        }
    }
    if (SameRows(r1, r2)) {
        if (r1.BRX() + 1 == r2.X()) {
            return RECT_CONNECT_R2_ON_RIGHT;
        }
        if (r2.BRX() + 1 == r1.X()) {
            return RECT_CONNECT_R2_ON_LEFT;
        }
    }
    return RECT_CONNECT_NONE;
}

RECT_CONTAINS_TYPE DoRectanglesContain(const Rectangle& r1, const Rectangle& r2)
{
    if (r1.Contains(r2)) {
        return R1_CONTAINS_R2;
    }
    if (r2.Contains(r1)) {
        return R2_CONTAINS_R1;
    }
    return CONTAINS_NONE;
}

// Containment goes first, so a rectangle inside another is absorbed rather than cut. An empty
// result means no combination, and CombinePairsOnce then leaves both rectangles in place.
std::list<Rectangle> CombineRectangles(Rectangle r1, Rectangle r2)
{
    RectList pieces = CombineByContainment(r1, r2);
    if (pieces.empty()) {
        pieces = CombineByConnection(r1, r2);
    }
    if (pieces.empty() && r1.Overlaps(r2)) {
        pieces = CombineOverlapping(r1, r2);
    }
    return pieces;
}

std::list<Rectangle> ConsolidateRectangles(std::list<Rectangle> rectlist)
{
    // Fewer than two rectangles come back untouched, empty ones included.
    if (rectlist.size() < 2) {
        return rectlist;
    }
    // A rectangle without pixels adds nothing to the union, and the pieces
    // cut from such rectangles can go on combining for ever.
    rectlist.remove_if([](const Rectangle& r) { return r.W() <= 0 || r.H() <= 0; });
    // Each pass's pieces rejoin the list at its end and can combine in the next pass; the first
    // pass that finds no pair ends the loop and returns the list.
    for (;;) {
        RectList pieces = CombinePairsOnce(rectlist);
        if (pieces.empty()) {
            return rectlist;
        }
        rectlist.splice(rectlist.end(), pieces);
    }
}
