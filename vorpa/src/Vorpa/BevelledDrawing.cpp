/*
 * Drawing helpers on Rectangle for bevelled interface elements, along with rounded, dotted, shaded
 * and gradient outlines and an inner frame. Each one requires a non-null context and asserts that
 * it is valid before drawing. The raised forms fill a shadow shape offset 2 pixels down and right,
 * then paint the face over it at the rectangle's own corner; the sunken forms paint the face 1
 * pixel in, nearer the shadow. The order matters: the shadow is drawn first so that the face
 * covers it. Triangle faces place an arrow's corners at fifths of the rectangle.
 */
#include "Vorpa/Area.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/GraphicsContext.hpp"

namespace {

// Fifths are taken of the product, (4 × size) / 5, which must not overflow
// for any size an int can hold.
int Fifths(int size, int fifths)
{
    // For example, size 10 and 4 fifths give 40 / 5 = 8; the division truncates toward zero.
    return static_cast<int>(static_cast<long long>(fifths) * size / 5);
}

// A radius lowered by one for the smaller face, never below 0.
int LoweredRadius(int radius)
{
    return radius > 0 ? radius - 1 : 0;
}

// The part of room that a band of the given width takes.
int BandSize(unsigned width, int room)
{
    if (room <= 0) {
        return 0;
    }
    // A band is never wider than the room left: width 3 in room 1 gives 1.
    return width < static_cast<unsigned>(room) ? static_cast<int>(width) : room;
}

void FillBand(VorpaGraphicsContext* win, int x, int y, int w, int h, VorpaColor color)
{
    // A band of no size is not drawn.
    if (w > 0 && h > 0) {
        win->DrawFilledRectangle(x, y, w, h, color);
    }
}

// The face goes through the area's own Fill, so a derived shape shows its
// own outline under the triangle.
void DrawTriangleFace(const Rectangle& face, VorpaGraphicsContext* win, Pos2I p1, Pos2I p2, Pos2I p3,
                      VorpaColor fg_color, VorpaColor bg_color, VorpaColor sd_color)
{
    // The face comes first, then the triangle is filled in sd_color and edged 1 pixel wide in
    // bg_color.
    face.Fill(win, fg_color);
    win->DrawFilledTriangle(p1.X(), p1.Y(), p2.X(), p2.Y(), p3.X(), p3.Y(), sd_color);
    win->DrawTriangle(p1.X(), p1.Y(), p2.X(), p2.Y(), p3.X(), p3.Y(), 1, bg_color);
}

} // namespace

void Rectangle::RoundedFill(VorpaGraphicsContext* win, int hrad, int vrad, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // Radii must not be negative.
    VORPA_ASSERT(hrad >= 0 && vrad >= 0);
    win->DrawFilledRoundedRectangle(x, y, w, h, hrad, vrad, color);
}

void Rectangle::RoundedOutline(VorpaGraphicsContext* win, int hrad, int vrad, VorpaColor color) const
{
    // A thickness of 1.
    RoundedOutline(win, hrad, vrad, 1.0, color);
}

void Rectangle::RoundedOutline(VorpaGraphicsContext* win, int hrad, int vrad, double thickness,
                               VorpaColor color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    VORPA_ASSERT(hrad >= 0 && vrad >= 0);
    win->DrawRoundedRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                              static_cast<float>(h), static_cast<float>(hrad), static_cast<float>(vrad),
                              static_cast<float>(thickness), color);
}

void Rectangle::DottedOutline(VorpaGraphicsContext* win, VorpaColor color, bool even) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // Every second pixel from the corner: w 5 gives offsets 0, 2 and 4 when even, and 1 and 3 when
    // odd.
    const int start = even ? 0 : 1;
    for (int dx = start; dx < w; dx += 2) {
        win->PutPixel(x + dx, y, color);
        // Each step sets one pixel on the top row and one on the row bry, the opposite edge.
        win->PutPixel(x + dx, bry, color);
    }
    for (int dy = start; dy < h; dy += 2) {
        win->PutPixel(x, y + dy, color);
        win->PutPixel(brx, y + dy, color);
    }
}

void Rectangle::DrawShaded(VorpaGraphicsContext* win, VorpaColor tlcol, VorpaColor trcol, VorpaColor brcol,
                           VorpaColor blcol) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    win->DrawShadedRectangle(this, tlcol, trcol, brcol, blcol);
}

void Rectangle::DrawGradientFrameTo(VorpaGraphicsContext* win, const Rectangle* r2, VorpaColor start_color,
                                    VorpaColor finish_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    VORPA_REQUIRE(r2);
    // The far corners lie one past the last pixel, so that the quads cover
    // the edge pixels whole.
    const float tlx1 = static_cast<float>(x);
    const float tly1 = static_cast<float>(y);
    const float brx1 = tlx1 + static_cast<float>(w);
    const float bry1 = tly1 + static_cast<float>(h);
    const float tlx2 = static_cast<float>(r2->x);
    const float tly2 = static_cast<float>(r2->y);
    const float brx2 = tlx2 + static_cast<float>(r2->w);
    const float bry2 = tly2 + static_cast<float>(r2->h);
    const VorpaColor& c1 = start_color;
    const VorpaColor& c2 = finish_color;
    // The four quads are the top, right, bottom and left sides; the edges of this rectangle take
    // start_color and the matching edges of r2 take finish_color, so the colour blends across each
    // side.
    win->DrawShadedQuad(tlx1, tly1, c1, brx1, tly1, c1, brx2, tly2, c2, tlx2, tly2, c2);
    win->DrawShadedQuad(brx1, bry1, c1, brx1, tly1, c1, brx2, tly2, c2, brx2, bry2, c2);
    win->DrawShadedQuad(tlx1, bry1, c1, brx1, bry1, c1, brx2, bry2, c2, tlx2, bry2, c2);
    win->DrawShadedQuad(tlx1, tly1, c1, tlx1, bry1, c1, tlx2, bry2, c2, tlx2, tly2, c2);
}

void Rectangle::DrawInnerFrame(VorpaGraphicsContext* win, unsigned width, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // A width of 0 draws nothing.
    if (width == 0) {
        return;
    }
    // The top band comes first, then the bottom band in what is left, and the
    // side bands lie between them, so no pixel is filled twice.
    const int top = BandSize(width, h);
    const int bottom = BandSize(width, h - top);
    const int middle = h - top - bottom;
    const int left = BandSize(width, w);
    const int right = BandSize(width, w - left);
    FillBand(win, x, y, w, top, color);
    FillBand(win, x, y + h - bottom, w, bottom, color);
    FillBand(win, x, y + top, left, middle, color);
    FillBand(win, x + w - right, y + top, right, middle, color);
}

void Rectangle::DrawGuiRectUp(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // With w 20, the shadow covers x+2..x+19 and the face x..x+17, so a 2-pixel shadow shows on
    // the right and below.
    Rectangle(x + 2, y + 2, w - 2, h - 2).Fill(win, sd_color);
    Rectangle(x, y, w - 2, h - 2).Fill(win, fg_color);
}

void Rectangle::DrawGuiRectDown(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    Rectangle(x + 2, y + 2, w - 2, h - 2).Fill(win, sd_color);
    // The face moves 1 pixel in, leaving only 1 pixel of shadow, so the element looks pressed.
    Rectangle(x + 1, y + 1, w - 2, h - 2).Fill(win, fg_color);
}

void Rectangle::DrawGuiCircleUp(VorpaGraphicsContext* win, int radius, VorpaColor fg_color,
                                VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    const int cx = x + w / 2;
    const int cy = y + h / 2;
    // With radius 10: shadow circles of 10 at the centre and 9 at +1,+1, then a face of 8 at
    // -1,-1, up and to the left.
    win->DrawFilledCircle(cx, cy, radius, sd_color);
    win->DrawFilledCircle(cx + 1, cy + 1, radius - 1, sd_color);
    win->DrawFilledCircle(cx - 1, cy - 1, radius - 2, fg_color);
}

void Rectangle::DrawGuiCircleDown(VorpaGraphicsContext* win, int radius, VorpaColor fg_color,
                                  VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // A radius of 1 or less is raised to 2, so the face radius outer - 2 is at least 0.
    const int outer = radius <= 1 ? 2 : radius;
    const int cx = x + w / 2;
    const int cy = y + h / 2;
    win->DrawFilledCircle(cx, cy, outer, sd_color);
    // Both circles are concentric: radius 6 gives a shadow of 6 and a face of 4.
    win->DrawFilledCircle(cx, cy, outer - 2, fg_color);
}

void Rectangle::DrawGuiRoundedUp(VorpaGraphicsContext* win, int hrad, int vrad, VorpaColor fg_color,
                                 VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    const int hr = LoweredRadius(hrad);
    const int vr = LoweredRadius(vrad);
    // Both shapes are 2 pixels smaller than the rectangle and use the lowered radii.
    Rectangle(x + 2, y + 2, w - 2, h - 2).RoundedFill(win, hr, vr, sd_color);
    Rectangle(x, y, w - 2, h - 2).RoundedFill(win, hr, vr, fg_color);
}

void Rectangle::DrawGuiRoundedDown(VorpaGraphicsContext* win, int hrad, int vrad, VorpaColor fg_color,
                                   VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    const int hr = LoweredRadius(hrad);
    const int vr = LoweredRadius(vrad);
    Rectangle(x + 2, y + 2, w - 2, h - 2).RoundedFill(win, hr, vr, sd_color);
    Rectangle(x + 1, y + 1, w - 2, h - 2).RoundedFill(win, hr, vr, fg_color);
}

void Rectangle::DrawGuiEllipseUp(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // Below 2 pixels, the face's half sizes w/2 - 1 and h/2 - 1 would be negative.
    if (w < 2 || h < 2) {
        return;
    }
    const int cx = x + w / 2;
    const int cy = y + h / 2;
    // With w 20, h 10: shadow at +1,+1 with half sizes 10 and 5, face at -1,-1 with 9 and 4.
    win->DrawFilledEllipse(cx + 1, cy + 1, w / 2, h / 2, sd_color);
    win->DrawFilledEllipse(cx - 1, cy - 1, w / 2 - 1, h / 2 - 1, fg_color);
}

void Rectangle::DrawGuiEllipseDown(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    const int cx = x + w / 2;
    const int cy = y + h / 2;
    // Concentric: w 20 gives a shadow half width of 9 and a face half width of 8.
    win->DrawFilledEllipse(cx, cy, w / 2 - 1, h / 2 - 1, sd_color);
    win->DrawFilledEllipse(cx, cy, w / 2 - 2, h / 2 - 2, fg_color);
}

void Rectangle::DrawGuiTriangleFaceUp(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor bg_color,
                                      VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // Apex at the top fifth, base at four fifths: for x = y = 0 and w = h = 50, the corners are
    // (25,10), (10,40) and (40,40).
    DrawTriangleFace(*this, win, Pos2I(x + w / 2, y + h / 5), Pos2I(x + w / 5, y + Fifths(h, 4)),
                     Pos2I(x + Fifths(w, 4), y + Fifths(h, 4)), fg_color, bg_color, sd_color);
}

void Rectangle::DrawGuiTriangleFaceRight(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor bg_color,
                                         VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // Apex at four fifths across and half the height, with the base on the left fifth.
    DrawTriangleFace(*this, win, Pos2I(x + Fifths(w, 4), y + h / 2), Pos2I(x + w / 5, y + h / 5),
                     Pos2I(x + w / 5, y + Fifths(h, 4)), fg_color, bg_color, sd_color);
}

void Rectangle::DrawGuiTriangleFaceDown(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor bg_color,
                                        VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // Apex at the bottom, four fifths down, with the base on the top fifth.
    DrawTriangleFace(*this, win, Pos2I(x + w / 2, y + Fifths(h, 4)), Pos2I(x + w / 5, y + h / 5),
                     Pos2I(x + Fifths(w, 4), y + h / 5), fg_color, bg_color, sd_color);
}

void Rectangle::DrawGuiTriangleFaceLeft(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor bg_color,
                                        VorpaColor sd_color) const
{
    VORPA_REQUIRE(win);
    VORPA_ASSERT(win->Valid());
    // Apex on the left fifth at half the height, with the base at four fifths across.
    DrawTriangleFace(*this, win, Pos2I(x + w / 5, y + h / 2), Pos2I(x + Fifths(w, 4), y + h / 5),
                     Pos2I(x + Fifths(w, 4), y + Fifths(h, 4)), fg_color, bg_color, sd_color);
}
