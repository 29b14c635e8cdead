/*
 * Shapes that can say whether a point lies inside them, draw an outline or fill through a
 * VorpaGraphicsContext, copy themselves and describe themselves to a stream: a rounded rectangle,
 * a circle, an ellipse, a triangle and a group of such areas. The rounded rectangle's hit test is
 * built from three rectangle bands and four corner ellipses. Triangles cache their edge angles and
 * winding in Renew, which the constructor and SetPos run after placing the corners. AreaGroup
 * keeps its members in drawing order and deletes those it was given to own when they are removed,
 * cleared, replaced or the group is destroyed. Clone and CreateBoundingRectangles return objects
 * made with new that the caller must delete.
 */
#include "Vorpa/Areas.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/GraphicsContext.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const double kPi = 3.14159265358979323846;

// A radius of 0 up to half the size; a size of 0 or less has no corners to
// round.
int LimitedRadius(int radius, int size)
{
    // For example, size 7 allows at most 3, so a radius of 5 becomes 3; size -4 gives -2, and the
    // max makes it 0.
    return std::max(0, std::min(radius, size / 2));
}

// A fraction of 0 to 1; one that is not a number rounds nothing.
float LimitedFraction(float fraction)
{
    // Written negated so that NaN, for which every comparison is false, falls into the zero case
    // together with zero and negative fractions.
    if (!(fraction > 0.0f)) {
        return 0.0f;
    }
    return std::min(fraction, 1.0f);
}

// The difference of two ints as a float, formed where it cannot overflow.
float FloatDifference(int a, int b)
{
    // Both ints fit exactly in a double, so even INT_MAX minus INT_MIN is exact before the single
    // rounding to float.
    return static_cast<float>(static_cast<double>(a) - static_cast<double>(b));
}

// An angle brought into (-pi, pi].
double NormalizedTurn(double turn)
{
    // One step each way: 1.5 pi becomes -0.5 pi, and exactly -pi becomes pi, the closed end of the
    // range.
    if (turn <= -kPi) {
        turn += 2.0 * kPi;
    }
    if (turn > kPi) {
        turn -= 2.0 * kPi;
    }
    return turn;
}

// Positive when a, b, c turn clockwise on the screen, the positive sense of
// angles; 0 when they lie on one line. Exact for integer corners.
double TurnSense(const Pos2D& a, const Pos2D& b, const Pos2D& c)
{
    // The cross product of b - a and c - a; for a (0,0), b (1,0), c (0,1) it is 1 * 1 - 0 * 0 = 1.
    return (b.X() - a.X()) * (c.Y() - a.Y()) - (b.Y() - a.Y()) * (c.X() - a.X());
}

} // namespace

// ---------------------------------------------------------- rounded rectangle

RoundedRectangle::RoundedRectangle(Rectangle r, int hradius, int vradius) : Rectangle(r)
{
    // The Rectangle base is built before this body runs, so w and h are already set for SetRadii
    // to limit against.
    SetRadii(hradius, vradius);
}

RoundedRectangle::RoundedRectangle(Rectangle r, float hrad_percent, float vrad_percent) : Rectangle(r)
{
    SetRoundingPercent(hrad_percent, vrad_percent);
}

// The radii are copied unlimited, even when the new rectangle is smaller; Contains limits them
// again.
RoundedRectangle::RoundedRectangle(Rectangle r, const RoundedRectangle& rr)
    : Rectangle(r), hrad(rr.hrad), vrad(rr.vrad)
{
}

void RoundedRectangle::SetRadii(int hradius, int vradius)
{
    // The horizontal radius is limited by the width and the vertical one by the height, each to at
    // most half.
    hrad = LimitedRadius(hradius, w);
    vrad = LimitedRadius(vradius, h);
}

void RoundedRectangle::SetRoundingPercent(float hp, float vp)
{
    // A fraction of 1 gives half the size, the largest radius: w 40 with hp 0.5 gives 40 * 0.5 / 2
    // = 10, and hp 2 is cut to 1, giving 20. The cast truncates.
    SetRadii(static_cast<int>(static_cast<float>(w) * LimitedFraction(hp) / 2.0f),
             static_cast<int>(static_cast<float>(h) * LimitedFraction(vp) / 2.0f));
}

bool RoundedRectangle::Contains(int xpos, int ypos) const
{
    // Radii taken over from another shape may be too large for this one;
    // the hit test limits them as SetRadii would, so that no point outside
    // the rectangle is ever inside.
    const int hr = LimitedRadius(hrad, w);
    const int vr = LimitedRadius(vrad, h);
    // The top band and the bottom band lie between the corners; the middle band spans the full
    // width. For w 10, h 6, hr 3, vr 2: top is x+3..x+6 by 2 rows, middle is rows y+2..y+3 at full
    // width.
    const Rectangle bands[] = {
        Rectangle(x + hr, y, w - 2 * hr, vr),
        Rectangle(x + hr, y + h - vr, w - 2 * hr, vr),
        Rectangle(x, y + vr, w, h - 2 * vr),
    };
    // Each corner ellipse is 2 * hr by 2 * vr, set into its corner of the rectangle; with a radius
    // of 0 it has no size, and Ellipse::Contains finds no point inside it.
    const Ellipse corners[] = {
        Ellipse(x, y, 2 * hr, 2 * vr),
        Ellipse(x + w - 2 * hr, y, 2 * hr, 2 * vr),
        Ellipse(x, y + h - 2 * vr, 2 * hr, 2 * vr),
        Ellipse(x + w - 2 * hr, y + h - 2 * vr, 2 * hr, 2 * vr),
    };
    // Ellipse is built on Rectangle, so one predicate serves both arrays.
    const auto holds = [xpos, ypos](const Rectangle& part) { return part.Contains(xpos, ypos); };
    return std::any_of(std::begin(bands), std::end(bands), holds) ||
           std::any_of(std::begin(corners), std::end(corners), holds);
}

void RoundedRectangle::Draw(VorpaGraphicsContext* win, VorpaColor color) const
{
    Draw(win, 1.0, color);
}

void RoundedRectangle::Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    // The stored radii are passed on as they are.
    win->DrawRoundedRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                              static_cast<float>(h), static_cast<float>(hrad), static_cast<float>(vrad),
                              static_cast<float>(thickness), color);
}

void RoundedRectangle::Fill(VorpaGraphicsContext* win, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    win->DrawFilledRoundedRectangle(x, y, w, h, hrad, vrad, color);
}

RoundedRectangle* RoundedRectangle::Clone() const
{
    return new RoundedRectangle(*this);
}

std::ostream& RoundedRectangle::DescribeTo(std::ostream& os, Indenter indent) const
{
    os << indent << "Rounded ";
    Rectangle::DescribeTo(os, Indenter());
    return os << "\n" << indent << "(hrad,vrad) = (" << hrad << "," << vrad << ")\n";
}

// --------------------------------------------------------------------- circle

Circle::Circle(int xpos, int ypos, int radius) : x(xpos), y(ypos), r(radius)
{
}

void Circle::SetCenter(int xpos, int ypos)
{
    x = xpos;
    y = ypos;
}

void Circle::SetRadius(int radius)
{
    // Negative radii become 0.
    r = std::max(radius, 0);
}

bool Circle::Contains(int xpos, int ypos) const
{
    // Differences are formed without int overflow, even for points far from the centre.
    const float dx = FloatDifference(xpos, x);
    const float dy = FloatDifference(ypos, y);
    const float dist = std::sqrt(dx * dx + dy * dy);
    // Points on the circle count: for r 5, an offset of (3,4) gives a distance of exactly 5 and is
    // inside.
    return dist <= static_cast<float>(r);
}

Circle& Circle::MoveBy(int dx, int dy)
{
    SetCenter(x + dx, y + dy);
    return *this;
}

void Circle::Draw(VorpaGraphicsContext* win, VorpaColor color) const
{
    Draw(win, 1.0, color);
}

void Circle::Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    // The thickness is truncated: 1.9 draws 1 pixel wide, and anything below 1 becomes 0.
    win->DrawCircle(x, y, r, static_cast<int>(thickness), color);
}

void Circle::Fill(VorpaGraphicsContext* win, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    win->DrawFilledCircle(x, y, r, color);
}

std::vector<Rectangle*> Circle::CreateBoundingRectangles() const
{
    // The box covers x - r through x + r inclusive: x 10 with r 3 gives left 7, width 7, so 7..13.
    return {new Rectangle(x - r, y - r, 2 * r + 1, 2 * r + 1)};
}

Circle* Circle::Clone() const
{
    return new Circle(x, y, r);
}

std::ostream& Circle::DescribeTo(std::ostream& os, Indenter indent) const
{
    return os << indent << "Circle (x,y,r) = (" << x << "," << y << "," << r << ")";
}

// -------------------------------------------------------------------- ellipse

Ellipse::Ellipse(Rectangle r) : Rectangle(r)
{
}

Ellipse::Ellipse(int ex, int ey, int ew, int eh) : Rectangle(ex, ey, ew, eh)
{
}

float Ellipse::HalfWidth() const
{
    return static_cast<float>(w) / 2.0f;
}

float Ellipse::HalfHeight() const
{
    return static_cast<float>(h) / 2.0f;
}

float Ellipse::CenterX() const
{
    return static_cast<float>(x) + HalfWidth();
}

float Ellipse::CenterY() const
{
    return static_cast<float>(y) + HalfHeight();
}

bool Ellipse::Contains(int xpos, int ypos) const
{
    // The ellipse of a rectangle without pixels has no inside, not even its
    // centre; a rounded rectangle's corners of radius 0 are such ellipses.
    if (w <= 0 || h <= 0) {
        return false;
    }
    const float a = HalfWidth();
    const float b = HalfHeight();
    const float dx = static_cast<float>(xpos) - CenterX();
    const float dy = static_cast<float>(ypos) - CenterY();
    // The centre would make the denominator below zero, so it is answered first.
    if (dx == 0.0f && dy == 0.0f) {
        return true;
    }
    const float dist2 = dx * dx + dy * dy;
    // The squared distance from the centre to the edge along the point's
    // direction, over the point's own squared distance.
    const float factor = a * a * b * b / (b * b * dx * dx + a * a * dy * dy);
    // The test is dx²/a² + dy²/b² < 1 in another form. With a = b = 5 and offset (3,4), factor =
    // 625 / (25*9 + 25*16) = 1, so a point on the edge is outside.
    return factor * dist2 > dist2;
}

void Ellipse::Draw(VorpaGraphicsContext* win, VorpaColor color) const
{
    Draw(win, 1.0, color);
}

void Ellipse::Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    // The centre and half sizes are floats: x 0 and w 5 give a centre of 2.5.
    win->DrawEllipse(CenterX(), CenterY(), HalfWidth(), HalfHeight(), static_cast<float>(thickness), color);
}

void Ellipse::Fill(VorpaGraphicsContext* win, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    win->DrawFilledEllipse(CenterX(), CenterY(), HalfWidth(), HalfHeight(), color);
}

Ellipse* Ellipse::Clone() const
{
    return new Ellipse(*this);
}

std::ostream& Ellipse::DescribeTo(std::ostream& os, Indenter indent) const
{
    os << indent << "Ellipse (cx,cy,hrad,vrad) = (" << CenterX() << "," << CenterY() << "," << HalfWidth() << ","
       << HalfHeight() << ") ";
    // A fresh Indenter, so the indent is written only once, before "Ellipse".
    Rectangle::DescribeTo(os, Indenter());
    return os << "\n";
}

// ------------------------------------------------------------------- triangle

Triangle::Triangle(int x1, int y1, int x2, int y2, int x3, int y3) : p1(x1, y1), p2(x2, y2), p3(x3, y3)
{
    // Renew must run after the corners are placed, because Contains and Fill read what it caches.
    Renew();
}

void Triangle::SetPos(int x1, int y1, int x2, int y2, int x3, int y3)
{
    p1.SetPos(x1, y1);
    p2.SetPos(x2, y2);
    p3.SetPos(x3, y3);
    Renew();
}

void Triangle::Renew()
{
    // Corners that coincide have no angle between them, so Renew stops early. Old angles may
    // remain, but points_make_triangle is false, and Contains and Fill check it before using them.
    points_unique = !(p1 == p2 || p1 == p3 || p2 == p3);
    points_make_triangle = points_unique;
    if (!points_unique) {
        return;
    }
    angle_ab = p1.AngleToPoint(p2);
    angle_bc = p2.AngleToPoint(p3);
    angle_ca = p3.AngleToPoint(p1);
    // The turn from one edge to the next, judged from the corners
    // themselves: the difference of two rounded angles misses many corners
    // that lie on one line.
    const double turn = TurnSense(p1, p2, p3);
    // Corners on one line, such as (0,0), (1,1), (2,2), give 1 * 2 - 1 * 2 = 0.
    if (turn == 0.0) {
        points_make_triangle = false;
    }
    // The winding decides which side of each edge counts as inside in Contains.
    inside_is_positive_angle = turn > 0.0;
}

bool Triangle::Contains(int xpos, int ypos) const
{
    if (!points_make_triangle) {
        return false;
    }
    const Pos2D p4(xpos, ypos);
    const Pos2D corners[] = {p1, p2, p3};
    const double edges[] = {angle_ab, angle_bc, angle_ca};
    for (int i = 0; i < 3; ++i) {
        // A point on a corner is answered here, before any angle from that corner to itself is
        // taken.
        if (corners[i] == p4) {
            return true;
        }
        // The turn from each edge's direction to the direction of the point; the point is inside
        // only if no turn has the sense opposite to the winding. A turn of exactly 0 is rejected
        // by neither sense.
        const double turn = NormalizedTurn(corners[i].AngleToPoint(p4) - edges[i]);
        if (inside_is_positive_angle ? turn < 0.0 : turn > 0.0) {
            return false;
        }
    }
    return true;
}

Triangle& Triangle::MoveBy(int dx, int dy)
{
    // Renew is not needed: moving all three corners by the same amount keeps every angle and the
    // winding.
    p1.MoveBy(dx, dy);
    p2.MoveBy(dx, dy);
    p3.MoveBy(dx, dy);
    return *this;
}

void Triangle::Draw(VorpaGraphicsContext* win, VorpaColor color) const
{
    Draw(win, 1.0, color);
}

void Triangle::Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    // Lines are drawn even when the corners do not make a triangle.
    p1.DrawLineTo(win, p2, thickness, color);
    p2.DrawLineTo(win, p3, thickness, color);
    p3.DrawLineTo(win, p1, thickness, color);
}

void Triangle::Fill(VorpaGraphicsContext* win, VorpaColor color) const
{
    VORPA_REQUIRE(win);
    // Corners that coincide or lie on one line fill nothing.
    if (points_make_triangle) {
        win->DrawFilledTriangle(static_cast<float>(p1.X()), static_cast<float>(p1.Y()), static_cast<float>(p2.X()),
                                static_cast<float>(p2.Y()), static_cast<float>(p3.X()), static_cast<float>(p3.Y()),
                                color);
    }
}

std::vector<Rectangle*> Triangle::CreateBoundingRectangles() const
{
    const int lx = static_cast<int>(std::min({p1.X(), p2.X(), p3.X()}));
    const int ty = static_cast<int>(std::min({p1.Y(), p2.Y(), p3.Y()}));
    const int rx = static_cast<int>(std::max({p1.X(), p2.X(), p3.X()}));
    const int by = static_cast<int>(std::max({p1.Y(), p2.Y(), p3.Y()}));
    // The +1 counts both end pixels: xs of 2, 5 and 9 give left 2 and width 8.
    return {new Rectangle(lx, ty, rx - lx + 1, by - ty + 1)};
}

Triangle* Triangle::Clone() const
{
    // Rebuilt through the constructor, so Renew recomputes the cached angles for the copy.
    return new Triangle(static_cast<int>(p1.X()), static_cast<int>(p1.Y()), static_cast<int>(p2.X()),
                        static_cast<int>(p2.Y()), static_cast<int>(p3.X()), static_cast<int>(p3.Y()));
}

std::ostream& Triangle::DescribeTo(std::ostream& os, Indenter indent) const
{
    return os << indent << "Triangle points = [" << p1 << "] [" << p2 << "] [" << p3 << "]";
}

// ----------------------------------------------------------------- area group

AreaGroup::~AreaGroup()
{
    // Only members the group owns are deleted; the others are left to their callers.
    ClearAreas();
}

void AreaGroup::AddArea(AreaBase* a, bool delete_area)
{
    // A null area is ignored, and so is the group itself, which would otherwise reach itself again
    // in Contains, Draw and MoveBy.
    if (a == nullptr || a == this) {
        return;
    }
    auto entry = del_map.find(a);
    // An area added again keeps its single place in areas; only its ownership may change.
    if (entry == del_map.end()) {
        entry = del_map.emplace(a, nullptr).first;
        areas.push_back(a);
    }
    std::unique_ptr<AreaBase>& owned = entry->second;
    // Adding a(false) and then a(true) makes the group take ownership; adding a(true) and then
    // a(false) hands it back without deleting it.
    if (delete_area && !owned) {
        owned.reset(a);
    } else if (!delete_area && owned) {
        // Given back: the caller deletes it from now on.
        static_cast<void>(owned.release());
    }
}

void AreaGroup::RemoveArea(AreaBase* a)
{
    const auto entry = del_map.find(a);
    if (a == nullptr || entry == del_map.end()) {
        return;
    }
    // areas and del_map hold the same pointers, so the find succeeds here.
    areas.erase(std::find(areas.begin(), areas.end(), a));
    // Erasing the entry destroys its unique_ptr, which deletes the area if the group owned it.
    del_map.erase(entry);
}

void AreaGroup::ClearAreas()
{
    // Owned members are deleted before their pointers are dropped from both containers.
    for (auto& entry : del_map) {
        entry.second.reset();
    }
    del_map.clear();
    areas.clear();
}

void AreaGroup::CloneAreaGroup(const AreaGroup& ag)
{
    // The copies are made before anything is cleared, so a group can clone
    // itself.
    AreaGroup copies;
    for (const AreaBase* a : ag.areas) {
        // Each copy is owned by the temporary group, so if a later Clone throws, that group's
        // destructor deletes the copies already made.
        copies.AddArea(a->Clone(), true);
    }
    AdoptAreaGroup(copies);
}

void AreaGroup::AdoptAreaGroup(AreaGroup& ag)
{
    // The members are taken before this group clears its own, so adopting
    // itself, or a group this one owns, loses nothing.
    std::vector<AreaBase*> taken_areas = std::move(ag.areas);
    std::map<AreaBase*, std::unique_ptr<AreaBase>> taken_map = std::move(ag.del_map);
    // Clearing leaves ag empty, so it no longer lists or deletes the members it gave up.
    ag.areas.clear();
    ag.del_map.clear();
    // This group's former owned members are deleted here; the taken ones survive because they are
    // held in the locals.
    ClearAreas();
    areas = std::move(taken_areas);
    del_map = std::move(taken_map);
}

bool AreaGroup::Contains(int xpos, int ypos) const
{
    return std::any_of(areas.begin(), areas.end(), [xpos, ypos](const AreaBase* a) { return a->Contains(xpos, ypos); });
}

AreaGroup& AreaGroup::MoveBy(int dx, int dy)
{
    for (AreaBase* a : areas) {
        // Every member is moved, owned or not.
        a->MoveBy(dx, dy);
    }
    return *this;
}

void AreaGroup::Draw(VorpaGraphicsContext* win, VorpaColor color) const
{
    VORPA_REQUIRE(win); // once for the group, not once per member
    for (const AreaBase* a : areas) {
        a->Draw(win, color);
    }
}

void AreaGroup::Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const
{
    VORPA_REQUIRE(win); // once for the group, not once per member
    for (const AreaBase* a : areas) {
        a->Draw(win, thickness, color);
    }
}

void AreaGroup::Fill(VorpaGraphicsContext* win, VorpaColor color) const
{
    VORPA_REQUIRE(win); // once for the group, not once per member
    for (const AreaBase* a : areas) {
        a->Fill(win, color);
    }
}

std::vector<Rectangle*> AreaGroup::CreateBoundingRectangles() const
{
    std::vector<Rectangle*> bounds;
    for (const AreaBase* a : areas) {
        const std::vector<Rectangle*> member_bounds = a->CreateBoundingRectangles();
        // The rectangles come back in member order, and the caller owns every one of them.
        bounds.insert(bounds.end(), member_bounds.begin(), member_bounds.end());
    }
    return bounds;
}

AreaGroup* AreaGroup::Clone() const
{
    // The unique_ptr frees the new group if cloning throws.
    auto group = std::make_unique<AreaGroup>();
    group->CloneAreaGroup(*this);
    return group.release();
}

std::ostream& AreaGroup::DescribeTo(std::ostream& os, Indenter indent) const
{
    // An empty group prints "0 areas. Area = Undefined".
    os << indent << areas.size() << " areas. Area = ";
    if (areas.empty()) {
        os << "Undefined";
    }
    for (const AreaBase* a : areas) {
        os << "[";
        a->DescribeTo(os, Indenter());
        os << "] ";
    }
    return os;
}
