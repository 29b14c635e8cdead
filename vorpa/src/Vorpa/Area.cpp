/*
 * Keeps a rectangle as its top-left corner, its inclusive bottom-right corner (brx, bry) and its
 * width and height, and every setter changes one pair and then recomputes the other with
 * RenewCorners or RenewDimensions, so the two always agree. Hit tests and overlap tests read the
 * corners. Drawing, filling and point-to-point lines hand the coordinates to a
 * VorpaGraphicsContext, which must be non-null.
 */
#include "Vorpa/Area.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/GraphicsContext.hpp"

#include <algorithm>

const Rectangle BADRECTANGLE(-1, -1, -1, -1);

std::ostream& operator<<(std::ostream& os, const Pos2D& p)
{
    return os << p.X() << " , " << p.Y();
}

std::ostream& AreaBase::DescribeTo(std::ostream& os, Indenter indent) const
{
    return os << indent << "AreaBase::DescribeTo - This classes DescribeTo has not yet been implented.";
}

std::ostream& operator<<(std::ostream& os, const AreaBase& area)
{
    return area.DescribeTo(os, Indenter());
}

// Deletes every rectangle, then empties the vector so that it holds no pointers to freed memory.
void DestroyBoundingRectangles(std::vector<Rectangle*>& vrect)
{
    for (Rectangle* r : vrect) {
        delete r;
    }
    vrect.clear();
}

void Rectangle::RenewCorners()
{
    // The corner is the last pixel inside the rectangle: x=10, w=5 gives brx=14.
    brx = x + w - 1;
    bry = y + h - 1;
}

void Rectangle::RenewDimensions()
{
    // The inverse of RenewCorners: x=10, brx=14 gives w=5.
    w = brx - x + 1;
    h = bry - y + 1;
}

void Rectangle::SetPos(int xpos, int ypos)
{
    x = xpos;
    y = ypos;
    RenewCorners();
}

void Rectangle::SetCenterPos(int cxpos, int cypos)
{
    // Uses integer division: with w=5 and cxpos=10, x=8 and the rectangle covers 8..14 minus the
    // last, that is 8..12, centred on 10; with w=4 it covers 8..11.
    SetPos(cxpos - w / 2, cypos - h / 2);
}

void Rectangle::SetCorners(int x1, int y1, int x2, int y2)
{
    // The corners may come in any order: min and max put the top-left first.
    x = std::min(x1, x2);
    brx = std::max(x1, x2);
    y = std::min(y1, y2);
    bry = std::max(y1, y2);
    RenewDimensions();
}

void Rectangle::SetCornerPos(RECT_CORNER_POS rcpos, int xpos, int ypos)
{
    // The three unmoved edges are kept, and SetCorners swaps a moved corner that crosses its
    // opposite one.
    int left = x;
    int top = y;
    int right = brx;
    int bottom = bry;
    switch (rcpos) {
    case RECT_CORNER_TL:
        left = xpos;
        top = ypos;
        break;
    case RECT_CORNER_TR:
        right = xpos;
        top = ypos;
        break;
    case RECT_CORNER_BR:
        right = xpos;
        bottom = ypos;
        break;
    case RECT_CORNER_BL:
        left = xpos;
        bottom = ypos;
        break;
    }
    SetCorners(left, top, right, bottom);
}

void Rectangle::SetDimensions(int width, int height)
{
    w = width;
    h = height;
    RenewCorners();
}

void Rectangle::SetArea(int xpos, int ypos, int width, int height)
{
    x = xpos;
    y = ypos;
    SetDimensions(width, height);
}

void Rectangle::Scale(double scale)
{
    // Keeps the position and truncates toward zero: w=5 at scale 0.5 becomes 2.
    SetDimensions(static_cast<int>(w * scale), static_cast<int>(h * scale));
}

bool Rectangle::Contains(int xpos, int ypos) const
{
    // Every edge counts as inside, since the corners are inclusive.
    return !(xpos < x || xpos > brx || ypos < y || ypos > bry);
}

bool Rectangle::Contains(const Rectangle& r) const
{
    return !(r.x < x || r.y < y || r.brx > brx || r.bry > bry);
}

bool Rectangle::Overlaps(const Rectangle& r) const
{
    // Rectangles that share only an edge overlap: one ending at brx=14 and one starting at x=14
    // both hold column 14.
    return !(x > r.brx || brx < r.x || y > r.bry || bry < r.y);
}

Rectangle& Rectangle::MoveBy(int dx, int dy)
{
    SetPos(x + dx, y + dy);
    return *this;
}

std::vector<Rectangle*> Rectangle::CreateBoundingRectangles() const
{
    // The caller owns the new rectangle; DestroyBoundingRectangles frees it.
    return {new Rectangle(x, y, w, h)};
}

Rectangle* Rectangle::Clone() const
{
    return new Rectangle(x, y, w, h);
}

std::ostream& Rectangle::DescribeTo(std::ostream& os, Indenter indent) const
{
    return os << indent
              << StringPrintF("Rectangle (x,y,brx,bry,w,h) = (%i,%i,%i,%i,%i,%i)", x, y, brx, bry, w, h);
}

void Rectangle::Draw(VorpaGraphicsContext* win, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    win->DrawRectangle(x, y, w, h, 1, color);
}

void Rectangle::Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // The thickness is truncated to a whole number of pixels: 2.9 draws as 2.
    win->DrawRectangle(x, y, w, h, static_cast<int>(thickness), color);
}

void Rectangle::Fill(VorpaGraphicsContext* win, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    win->DrawFilledRectangle(x, y, w, h, color);
}

template <class TYPE>
void Pos2T<TYPE>::DrawLineTo(VorpaGraphicsContext* win, const Pos2T& p, VorpaColor color) const
{
    DrawLineTo(win, p, 1.0, color);
}

template <class TYPE>
void Pos2T<TYPE>::DrawLineTo(VorpaGraphicsContext* win, const Pos2T& p, double thickness, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    win->DrawLine(static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(p.tx), static_cast<float>(p.ty),
                  static_cast<float>(thickness), color);
}

// The two points the library names; the line drawing needs the whole window
// interface, which the header cannot include.
template void Pos2T<int>::DrawLineTo(VorpaGraphicsContext*, const Pos2T<int>&, VorpaColor) const;
template void Pos2T<int>::DrawLineTo(VorpaGraphicsContext*, const Pos2T<int>&, double, VorpaColor) const;
template void Pos2T<double>::DrawLineTo(VorpaGraphicsContext*, const Pos2T<double>&, VorpaColor) const;
template void Pos2T<double>::DrawLineTo(VorpaGraphicsContext*, const Pos2T<double>&, double, VorpaColor) const;
