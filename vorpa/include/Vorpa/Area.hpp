#ifndef VORPA_AREA_HPP
#define VORPA_AREA_HPP

// Plane geometry in integer window pixels, x growing to the right and y
// downward: points, the interface every 2-D shape implements, and Rectangle,
// the shape everything else measures with.

#include "Vorpa/Color.hpp"
#include "Vorpa/StringWork.hpp"

#include <cmath>
#include <ostream>
#include <vector>

class VorpaGraphicsContext;
class Rectangle;

template <class TYPE>
class Pos2T {
public:
    Pos2T() : tx(), ty() {}
    Pos2T(const TYPE& x, const TYPE& y) : tx(x), ty(y) {}

    void SetPos(TYPE x, TYPE y)
    {
        tx = x;
        ty = y;
    }
    Pos2T& MoveBy(TYPE dx, TYPE dy)
    {
        SetPos(tx + dx, ty + dy);
        return *this;
    }

    TYPE X() const { return tx; }
    TYPE Y() const { return ty; }

    bool operator==(const Pos2T& p) const { return tx == p.tx && ty == p.ty; }

    // In screen coordinates a positive angle turns clockwise.
    double AngleToPoint(const Pos2T& p) const
    {
        return std::atan2(static_cast<double>(p.ty - ty), static_cast<double>(p.tx - tx));
    }

    // Drawn with the window's float line primitive; built for Pos2I and Pos2D.
    void DrawLineTo(VorpaGraphicsContext* win, const Pos2T& p, VorpaColor color) const;
    void DrawLineTo(VorpaGraphicsContext* win, const Pos2T& p, double thickness, VorpaColor color) const;

private:
    TYPE tx;
    TYPE ty;
};

typedef Pos2T<int> Pos2I;
typedef Pos2T<double> Pos2D;

std::ostream& operator<<(std::ostream& os, const Pos2D& p);

class AreaBase {
public:
    AreaBase() = default;
    AreaBase(const AreaBase&) = default;
    AreaBase& operator=(const AreaBase&) = default;
    virtual ~AreaBase() = default;

    virtual bool Contains(int xpos, int ypos) const = 0;
    virtual AreaBase& MoveBy(int dx, int dy) = 0;
    virtual void Draw(VorpaGraphicsContext* win, VorpaColor color) const = 0;
    virtual void Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const = 0;
    virtual void Fill(VorpaGraphicsContext* win, VorpaColor color) const = 0;
    // The rectangles are the caller's: release them with DestroyBoundingRectangles.
    virtual std::vector<Rectangle*> CreateBoundingRectangles() const = 0;
    // The copy is the caller's.
    virtual AreaBase* Clone() const = 0;
    virtual std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const;
};

std::ostream& operator<<(std::ostream& os, const AreaBase& area);

void DestroyBoundingRectangles(std::vector<Rectangle*>& vrect);

enum RECT_CORNER_POS {
    RECT_CORNER_TL = 0,
    RECT_CORNER_TR = 1,
    RECT_CORNER_BR = 2,
    RECT_CORNER_BL = 3
};

// The inclusive corner (brx, bry) is kept in step with the size; hit tests
// compare against the corner fields alone. Sizes of 0 or less contain no point
// and are stored as given.
class Rectangle : public AreaBase {
public:
    constexpr Rectangle(int xpos, int ypos, int width, int height)
        : x(xpos), y(ypos), w(width), h(height), brx(xpos + width - 1), bry(ypos + height - 1)
    {
    }
    Rectangle(const Rectangle&) = default;
    Rectangle& operator=(const Rectangle&) = default;
    ~Rectangle() override = default;

    int X() const { return x; }
    int Y() const { return y; }
    int W() const { return w; }
    int H() const { return h; }
    int BRX() const { return brx; }
    int BRY() const { return bry; }
    int Width() const { return w; }
    int Height() const { return h; }

    void SetPos(int xpos, int ypos);
    void SetCenterPos(int cxpos, int cypos);
    // Any two opposite corners, in any order; both end up inside.
    void SetCorners(int x1, int y1, int x2, int y2);
    void SetCornerPos(RECT_CORNER_POS rcpos, int xpos, int ypos);
    void SetDimensions(int width, int height);
    void SetArea(int xpos, int ypos, int width, int height);
    // The top-left corner stays.
    void Scale(double scale);

    using AreaBase::Contains;
    bool Contains(int xpos, int ypos) const override;
    // Whether r lies wholly inside.
    bool Contains(const Rectangle& r) const;
    // Whether the two share at least one pixel row and column.
    bool Overlaps(const Rectangle& r) const;

    Rectangle& MoveBy(int dx, int dy) override;
    void Draw(VorpaGraphicsContext* win, VorpaColor color) const override;
    void Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const override;
    void Fill(VorpaGraphicsContext* win, VorpaColor color) const override;
    std::vector<Rectangle*> CreateBoundingRectangles() const override;
    Rectangle* Clone() const override;
    std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const override;

    // Plain drawing of this rectangle's outline and face.
    void RoundedFill(VorpaGraphicsContext* win, int hrad, int vrad, VorpaColor color) const;
    void RoundedOutline(VorpaGraphicsContext* win, int hrad, int vrad, VorpaColor color) const;
    void RoundedOutline(VorpaGraphicsContext* win, int hrad, int vrad, double thickness, VorpaColor color) const;
    // Every second pixel of the outline, starting on the first when even.
    void DottedOutline(VorpaGraphicsContext* win, VorpaColor color, bool even) const;
    void DrawShaded(VorpaGraphicsContext* win, VorpaColor tlcol, VorpaColor trcol, VorpaColor brcol,
                    VorpaColor blcol) const;
    // Joins each edge to the same edge of r2, shading from start_color here
    // to finish_color at r2.
    void DrawGradientFrameTo(VorpaGraphicsContext* win, const Rectangle* r2, VorpaColor start_color,
                             VorpaColor finish_color) const;
    // Bands of the given width along the inside of the edges; a width that
    // reaches past the middle fills the whole rectangle.
    void DrawInnerFrame(VorpaGraphicsContext* win, unsigned width, VorpaColor color) const;

    // Button faces: the shadow (sd_color) goes first, down and to the right,
    // the face (fg_color) last, on top; a pressed face sits on its shadow.
    void DrawGuiRectUp(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor sd_color) const;
    void DrawGuiRectDown(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor sd_color) const;
    void DrawGuiCircleUp(VorpaGraphicsContext* win, int radius, VorpaColor fg_color, VorpaColor sd_color) const;
    void DrawGuiCircleDown(VorpaGraphicsContext* win, int radius, VorpaColor fg_color, VorpaColor sd_color) const;
    void DrawGuiRoundedUp(VorpaGraphicsContext* win, int hrad, int vrad, VorpaColor fg_color,
                          VorpaColor sd_color) const;
    void DrawGuiRoundedDown(VorpaGraphicsContext* win, int hrad, int vrad, VorpaColor fg_color,
                            VorpaColor sd_color) const;
    void DrawGuiEllipseUp(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor sd_color) const;
    void DrawGuiEllipseDown(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor sd_color) const;

    // The area's own Fill with the face colour, then a direction triangle
    // filled with the shadow colour and outlined with bg_color.
    void DrawGuiTriangleFaceUp(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor bg_color,
                               VorpaColor sd_color) const;
    void DrawGuiTriangleFaceRight(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor bg_color,
                                  VorpaColor sd_color) const;
    void DrawGuiTriangleFaceDown(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor bg_color,
                                 VorpaColor sd_color) const;
    void DrawGuiTriangleFaceLeft(VorpaGraphicsContext* win, VorpaColor fg_color, VorpaColor bg_color,
                                 VorpaColor sd_color) const;

protected:
    void RenewCorners();
    void RenewDimensions();

    int x;
    int y;
    int w;
    int h;
    int brx;
    int bry;
};

// No rectangle at all; it contains no point. Constant-initialised, so any
// static initialiser may use it.
extern const Rectangle BADRECTANGLE;

#endif // VORPA_AREA_HPP
