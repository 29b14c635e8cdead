#ifndef VORPA_RECTANGLEMERGE_HPP
#define VORPA_RECTANGLEMERGE_HPP

// Merging rectangles into sets of rectangles that cover their union exactly
// and do not overlap one another.

#include "Vorpa/Area.hpp"

#include <list>

// How the second rectangle touches the first: edge to edge, along the whole
// of an equal span.
enum RECT_CONNECT_TYPE {
    RECT_CONNECT_NONE = 0,
    RECT_CONNECT_R2_ON_TOP = 1,
    RECT_CONNECT_R2_ON_BOTTOM = 2,
    RECT_CONNECT_R2_ON_RIGHT = 3,
    RECT_CONNECT_R2_ON_LEFT = 4
};

enum RECT_CONTAINS_TYPE {
    CONTAINS_NONE = 0,
    R1_CONTAINS_R2 = 1,
    R2_CONTAINS_R1 = 2
};

RECT_CONNECT_TYPE DoRectanglesConnect(const Rectangle& r1, const Rectangle& r2);
// Two equal rectangles give R1_CONTAINS_R2.
RECT_CONTAINS_TYPE DoRectanglesContain(const Rectangle& r1, const Rectangle& r2);

// Rectangles that cover the union of the two exactly, without overlapping
// one another; empty when the two neither overlap nor connect.
std::list<Rectangle> CombineRectangles(Rectangle r1, Rectangle r2);

// Combines pairs until no two rectangles of the list combine any more.
std::list<Rectangle> ConsolidateRectangles(std::list<Rectangle> rectlist);

#endif // VORPA_RECTANGLEMERGE_HPP
