// The drawing operations of the Allegro 5 window: each converts its colours
// and makes one Allegro call on the thread's current target.

#include "Vorpa/backends/Allegro5/Allegro5GraphicsContext.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Color.hpp"
#include "Vorpa/backends/Allegro5/Allegro5Font.hpp"

#include <allegro5/allegro_font.h>
#include <allegro5/allegro_primitives.h>

namespace {

// Integer coordinates name pixels; Allegro's pixel centres lie half a pixel in.
constexpr float kCentre = 0.5f;

// Moves an integer pixel index to that pixel's centre, e.g. 3 becomes 3.5, so one-pixel outlines
// cover whole pixels instead of straddling two.
float Centred(int coordinate)
{
    return static_cast<float>(coordinate) + kCentre;
}

// Plain conversion without the half-pixel offset, for edges that lie on pixel boundaries.
float F(int value)
{
    return static_cast<float>(value);
}

} // namespace

// z, u and v are stored as given; the shaded quad passes zeros because it draws no texture.
ALLEGRO_VERTEX MakeAllegro5Vertex(float x, float y, float z, float u, float v, ALLEGRO_COLOR color)
{
    ALLEGRO_VERTEX vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.u = u;
    vertex.v = v;
    vertex.color = color;
    return vertex;
}

// ------------------------------------------------------- integer primitives

void Allegro5GraphicsContext::PutPixel(int x, int y, VorpaColor c)
{
    // al_put_pixel writes the colour directly, bypassing blending, unlike al_draw_pixel in the
    // float overload; like every drawing call here, it runs only when CanDraw() holds.
    if (CanDraw()) {
        al_put_pixel(x, y, GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawLine(int x1, int y1, int x2, int y2, VorpaColor c)
{
    if (CanDraw()) {
        // Both ends are pixel centres, and the width is fixed at one pixel.
        al_draw_line(Centred(x1), Centred(y1), Centred(x2), Centred(y2), GetAllegroColor(c), 1.0f);
    }
}

void Allegro5GraphicsContext::DrawRectangle(int x, int y, int w, int h, int thickness, VorpaColor c)
{
    if (CanDraw()) {
        al_draw_rectangle(Centred(x), Centred(y), F(x + w - 1), F(y + h - 1), GetAllegroColor(c), F(thickness));
    }
}

void Allegro5GraphicsContext::DrawFilledRectangle(int x, int y, int w, int h, VorpaColor c)
{
    if (CanDraw()) {
        // Filled shapes use pixel boundaries: x = 10, w = 5 covers 10.0 to 15.0, exactly pixels 10
        // to 14.
        al_draw_filled_rectangle(F(x), F(y), F(x + w), F(y + h), GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawRoundedRectangle(int x, int y, int w, int h, int rx, int ry, VorpaColor c)
{
    if (CanDraw()) {
        // The outline's thickness is fixed at one pixel; rx and ry are the corner radii.
        al_draw_rounded_rectangle(F(x), F(y), F(x + w), F(y + h), F(rx), F(ry), GetAllegroColor(c), 1.0f);
    }
}

void Allegro5GraphicsContext::DrawFilledRoundedRectangle(int x, int y, int w, int h, int rx, int ry, VorpaColor c)
{
    if (CanDraw()) {
        al_draw_filled_rounded_rectangle(F(x), F(y), F(x + w), F(y + h), F(rx), F(ry), GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawCircle(int cx, int cy, int radius, int thickness, VorpaColor c)
{
    // A negative radius draws nothing; a radius of zero is still passed on.
    if (radius >= 0 && CanDraw()) {
        al_draw_circle(Centred(cx), Centred(cy), F(radius), GetAllegroColor(c), F(thickness));
    }
}

void Allegro5GraphicsContext::DrawFilledCircle(int cx, int cy, int radius, VorpaColor c)
{
    if (radius >= 0 && CanDraw()) {
        al_draw_filled_circle(Centred(cx), Centred(cy), F(radius), GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawEllipse(int cx, int cy, int rx, int ry, int thickness, VorpaColor c)
{
    // Both radii must be non-negative for anything to be drawn.
    if (rx >= 0 && ry >= 0 && CanDraw()) {
        al_draw_ellipse(Centred(cx), Centred(cy), F(rx), F(ry), GetAllegroColor(c), F(thickness));
    }
}

void Allegro5GraphicsContext::DrawFilledEllipse(int cx, int cy, int rx, int ry, VorpaColor c)
{
    if (rx >= 0 && ry >= 0 && CanDraw()) {
        al_draw_filled_ellipse(Centred(cx), Centred(cy), F(rx), F(ry), GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int thickness,
                                           VorpaColor c)
{
    // All three corners are moved to pixel centres, as in DrawLine.
    if (CanDraw()) {
        al_draw_triangle(Centred(x1), Centred(y1), Centred(x2), Centred(y2), Centred(x3), Centred(y3),
                         GetAllegroColor(c), F(thickness));
    }
}

void Allegro5GraphicsContext::DrawFilledTriangle(int x1, int y1, int x2, int y2, int x3, int y3, VorpaColor c)
{
    if (CanDraw()) {
        al_draw_filled_triangle(Centred(x1), Centred(y1), Centred(x2), Centred(y2), Centred(x3), Centred(y3),
                                GetAllegroColor(c));
    }
}

// --------------------------------------------------------- float primitives

void Allegro5GraphicsContext::PutPixel(float x, float y, VorpaColor c)
{
    if (CanDraw()) {
        // al_draw_pixel goes through the current blender, so a translucent colour mixes with what
        // lies below.
        al_draw_pixel(x, y, GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawLine(float x1, float y1, float x2, float y2, float thickness, VorpaColor c)
{
    if (CanDraw()) {
        // Float overloads pass coordinates to Allegro unchanged; the caller chooses whether they
        // fall on pixel centres or boundaries.
        al_draw_line(x1, y1, x2, y2, GetAllegroColor(c), thickness);
    }
}

void Allegro5GraphicsContext::DrawRectangle(float x, float y, float w, float h, float thickness, VorpaColor c)
{
    if (CanDraw()) {
        // w and h become the far corner, x + w and y + h.
        al_draw_rectangle(x, y, x + w, y + h, GetAllegroColor(c), thickness);
    }
}

void Allegro5GraphicsContext::DrawFilledRectangle(float x, float y, float w, float h, VorpaColor c)
{
    if (CanDraw()) {
        al_draw_filled_rectangle(x, y, x + w, y + h, GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawRoundedRectangle(float x, float y, float w, float h, float rx, float ry,
                                                   float thickness, VorpaColor c)
{
    if (CanDraw()) {
        al_draw_rounded_rectangle(x, y, x + w, y + h, rx, ry, GetAllegroColor(c), thickness);
    }
}

void Allegro5GraphicsContext::DrawFilledRoundedRectangle(float x, float y, float w, float h, float rx, float ry,
                                                         VorpaColor c)
{
    if (CanDraw()) {
        al_draw_filled_rounded_rectangle(x, y, x + w, y + h, rx, ry, GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawCircle(float cx, float cy, float radius, float thickness, VorpaColor c)
{
    // thickness is passed as given; Allegro treats a value of 0 or less as a one-pixel hairline.
    if (CanDraw()) {
        al_draw_circle(cx, cy, radius, GetAllegroColor(c), thickness);
    }
}

void Allegro5GraphicsContext::DrawFilledCircle(float cx, float cy, float radius, VorpaColor c)
{
    if (CanDraw()) {
        al_draw_filled_circle(cx, cy, radius, GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawEllipse(float cx, float cy, float rx, float ry, float thickness, VorpaColor c)
{
    if (CanDraw()) {
        al_draw_ellipse(cx, cy, rx, ry, GetAllegroColor(c), thickness);
    }
}

void Allegro5GraphicsContext::DrawFilledEllipse(float cx, float cy, float rx, float ry, VorpaColor c)
{
    if (CanDraw()) {
        al_draw_filled_ellipse(cx, cy, rx, ry, GetAllegroColor(c));
    }
}

void Allegro5GraphicsContext::DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3,
                                           float thickness, VorpaColor c)
{
    if (CanDraw()) {
        al_draw_triangle(x1, y1, x2, y2, x3, y3, GetAllegroColor(c), thickness);
    }
}

void Allegro5GraphicsContext::DrawFilledTriangle(float x1, float y1, float x2, float y2, float x3, float y3,
                                                 VorpaColor c)
{
    if (CanDraw()) {
        al_draw_filled_triangle(x1, y1, x2, y2, x3, y3, GetAllegroColor(c));
    }
}

// ------------------------------------------------------------ shaded areas

void Allegro5GraphicsContext::DrawShadedRectangle(const Rectangle* r, VorpaColor tl, VorpaColor tr, VorpaColor br,
                                                  VorpaColor bl)
{
    VORPA_REQUIRE(r);
    // The far edges are X + W and Y + H, the same boundary convention as DrawFilledRectangle.
    const float lx = F(r->X());
    const float rx = F(r->X() + r->W());
    const float ty = F(r->Y());
    const float by = F(r->Y() + r->H());
    // Corners are passed in order around the rectangle (top-left, top-right, bottom-right,
    // bottom-left), which the fan below needs to cover it without a gap or overlap.
    DrawShadedQuad(lx, ty, tl, rx, ty, tr, rx, by, br, lx, by, bl);
}

void Allegro5GraphicsContext::DrawShadedQuad(float x1, float y1, VorpaColor c1, float x2, float y2, VorpaColor c2,
                                             float x3, float y3, VorpaColor c3, float x4, float y4, VorpaColor c4)
{
    if (!CanDraw()) {
        return;
    }
    const ALLEGRO_VERTEX corners[4] = {
        MakeAllegro5Vertex(x1, y1, 0.0f, 0.0f, 0.0f, GetAllegroColor(c1)),
        MakeAllegro5Vertex(x2, y2, 0.0f, 0.0f, 0.0f, GetAllegroColor(c2)),
        MakeAllegro5Vertex(x3, y3, 0.0f, 0.0f, 0.0f, GetAllegroColor(c3)),
        MakeAllegro5Vertex(x4, y4, 0.0f, 0.0f, 0.0f, GetAllegroColor(c4)),
    };
    // A fan over vertices 0 to 4 makes the triangles (1,2,3) and (1,3,4), and Allegro blends the
    // corner colours across each; no texture and the default vertex layout are used.
    al_draw_prim(corners, nullptr, nullptr, 0, 4, ALLEGRO_PRIM_TRIANGLE_FAN);
}

// ------------------------------------------------------------------ images

void Allegro5GraphicsContext::Draw(VorpaImage* img, float x, float y, int flags)
{
    ALLEGRO_BITMAP* const bitmap = GetAllegroBitmap(img);
    // The bitmap is required before CanDraw() is asked, so a missing bitmap is reported even when
    // nothing would be drawn.
    VORPA_REQUIRE(bitmap);
    if (CanDraw()) {
        // flags are handed to Allegro as given, e.g. its flip flags.
        al_draw_bitmap(bitmap, x, y, flags);
    }
}

void Allegro5GraphicsContext::DrawRegion(VorpaImage* img, Rectangle src, float x, float y, int flags)
{
    ALLEGRO_BITMAP* const bitmap = GetAllegroBitmap(img);
    VORPA_REQUIRE(bitmap);
    if (CanDraw()) {
        // The source rectangle's x, y, w and h select the part of the bitmap that is drawn at (x,
        // y).
        al_draw_bitmap_region(bitmap, F(src.X()), F(src.Y()), F(src.W()), F(src.H()), x, y, flags);
    }
}

void Allegro5GraphicsContext::DrawStretchedRegion(VorpaImage* img, float sx, float sy, float sw, float sh, float dx,
                                                  float dy, float dw, float dh, int flags)
{
    ALLEGRO_BITMAP* const bitmap = GetAllegroBitmap(img);
    VORPA_REQUIRE(bitmap);
    if (CanDraw()) {
        // The source area, sw by sh, is stretched to fill dw by dh at (dx, dy).
        al_draw_scaled_bitmap(bitmap, sx, sy, sw, sh, dx, dy, dw, dh, flags);
    }
}

void Allegro5GraphicsContext::DrawTinted(VorpaImage* img, int x, int y, VorpaColor col)
{
    ALLEGRO_BITMAP* const bitmap = GetAllegroBitmap(img);
    VORPA_REQUIRE(bitmap);
    if (CanDraw()) {
        // Integer positions are passed without the half-pixel offset, and no flip flags are used.
        al_draw_tinted_bitmap(bitmap, GetAllegroColor(col), F(x), F(y), 0);
    }
}

// An image without pixels draws nothing.
void Allegro5GraphicsContext::DrawTintedRegion(VorpaImage* img, Rectangle src, float x, float y, VorpaColor col)
{
    ALLEGRO_BITMAP* const bitmap = GetAllegroBitmap(img);
    if (bitmap != nullptr && CanDraw()) {
        al_draw_tinted_bitmap_region(bitmap, GetAllegroColor(col), F(src.X()), F(src.Y()), F(src.W()), F(src.H()),
                                     x, y, 0);
    }
}

// An image without pixels has nothing to convert.
void Allegro5GraphicsContext::ConvertColorToAlpha(VorpaImage* img, VorpaColor alpha_color)
{
    ALLEGRO_BITMAP* const bitmap = GetAllegroBitmap(img);
    if (bitmap != nullptr) {
        // Pixels matching alpha_color become fully transparent in the bitmap itself, not only in
        // one drawing.
        al_convert_mask_to_alpha(bitmap, GetAllegroColor(alpha_color));
    }
}

// -------------------------------------------------------------------- text

void Allegro5GraphicsContext::DrawTextString(VorpaFont* font, std::string str, float x, float y, VorpaColor c,
                                             HALIGNMENT halign, VALIGNMENT valign)
{
    // All four font checks run before CanDraw(), so a font that is not an Allegro font is reported
    // even when nothing would be drawn.
    VORPA_REQUIRE(font);
    VORPA_REQUIRE(font->Valid());
    auto* const a5font = dynamic_cast<Allegro5Font*>(font);
    VORPA_REQUIRE(a5font);
    VORPA_REQUIRE(a5font->AllegroFont());
    if (!CanDraw()) {
        return;
    }
    ALLEGRO_FONT* const native = a5font->AllegroFont();
    // Left and top alignment need no measuring, so the common case skips both Allegro queries.
    if (halign != HALIGN_LEFT || valign != VALIGN_TOP) {
        // tw is the pixel width of str as Allegro lays it out in this font.
        const int tw = al_get_text_width(native, str.c_str());
        const int th = al_get_font_line_height(native);
        if (halign == HALIGN_CENTER) {
            // Halving is done in integers: text 101 pixels wide moves left by 50, not 50.5.
            x -= F(tw / 2);
        } else if (halign == HALIGN_RIGHT) {
            x -= F(tw);
        }
        if (valign == VALIGN_CENTER) {
            // Vertical alignment uses the font's line height, not the height of these glyphs;
            // bottom alignment puts the line's lower edge at y.
            y -= F(th / 2);
        } else if (valign == VALIGN_BOTTOM) {
            y -= F(th);
        }
    }
    // Flag 0 draws left-aligned from x, since alignment was already applied by moving x and y.
    al_draw_text(native, GetAllegroColor(c), x, y, 0, str.c_str());
}
