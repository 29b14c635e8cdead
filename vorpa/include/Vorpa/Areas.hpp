#ifndef VORPA_AREAS_HPP
#define VORPA_AREAS_HPP

// The shapes beside Rectangle: a rectangle with rounded corners, a circle,
// the ellipse inscribed in a rectangle, a triangle, and a group of areas
// that remembers which of them it owns.

#include "Vorpa/Area.hpp"

#include <map>
#include <memory>
#include <ostream>
#include <vector>

class RoundedRectangle : public Rectangle {
public:
    RoundedRectangle(Rectangle r, int hradius, int vradius);
    RoundedRectangle(Rectangle r, float hrad_percent, float vrad_percent);
    // The radii of rr as they are, not limited to the size of r.
    RoundedRectangle(Rectangle r, const RoundedRectangle& rr);
    RoundedRectangle(const RoundedRectangle&) = default;
    RoundedRectangle& operator=(const RoundedRectangle&) = default;
    ~RoundedRectangle() override = default;

    // Each radius is limited to 0 .. half the size in its direction.
    void SetRadii(int hradius, int vradius);
    // Fractions of half the size, limited to 0..1.
    void SetRoundingPercent(float hp, float vp);

    bool Contains(int xpos, int ypos) const override;
    void Draw(VorpaGraphicsContext* win, VorpaColor color) const override;
    void Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const override;
    void Fill(VorpaGraphicsContext* win, VorpaColor color) const override;
    RoundedRectangle* Clone() const override;
    std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const override;

private:
    int hrad = 0;
    int vrad = 0;
};

class Circle : public AreaBase {
public:
    Circle() = default;
    // A negative radius is kept: such a circle contains no point.
    Circle(int xpos, int ypos, int radius);
    Circle(const Circle&) = default;
    Circle& operator=(const Circle&) = default;
    ~Circle() override = default;

    void SetCenter(int xpos, int ypos);
    // A negative radius becomes 0.
    void SetRadius(int radius);

    // The edge is inside.
    bool Contains(int xpos, int ypos) const override;
    Circle& MoveBy(int dx, int dy) override;
    void Draw(VorpaGraphicsContext* win, VorpaColor color) const override;
    void Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const override;
    void Fill(VorpaGraphicsContext* win, VorpaColor color) const override;
    std::vector<Rectangle*> CreateBoundingRectangles() const override;
    Circle* Clone() const override;
    std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const override;

protected:
    int x = 0;
    int y = 0;
    int r = 0;
};

// The ellipse inscribed in the rectangle, with centre and half-axes in float.
class Ellipse : public Rectangle {
public:
    explicit Ellipse(Rectangle r);
    Ellipse(int ex, int ey, int ew, int eh);
    Ellipse(const Ellipse&) = default;
    Ellipse& operator=(const Ellipse&) = default;
    ~Ellipse() override = default;

    // Strictly inside the edge: a point on the edge is outside.
    bool Contains(int xpos, int ypos) const override;
    void Draw(VorpaGraphicsContext* win, VorpaColor color) const override;
    void Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const override;
    void Fill(VorpaGraphicsContext* win, VorpaColor color) const override;
    Ellipse* Clone() const override;
    std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const override;

private:
    float CenterX() const;
    float CenterY() const;
    float HalfWidth() const;
    float HalfHeight() const;
};

// Corners that coincide or lie on one line make no triangle: it contains
// no point and does not fill, though its lines are still drawn.
class Triangle : public AreaBase {
public:
    Triangle() = default;
    Triangle(int x1, int y1, int x2, int y2, int x3, int y3);
    Triangle(const Triangle&) = default;
    Triangle& operator=(const Triangle&) = default;
    ~Triangle() override = default;

    void SetPos(int x1, int y1, int x2, int y2, int x3, int y3);

    // The edges and corners are inside.
    bool Contains(int xpos, int ypos) const override;
    Triangle& MoveBy(int dx, int dy) override;
    void Draw(VorpaGraphicsContext* win, VorpaColor color) const override;
    void Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const override;
    void Fill(VorpaGraphicsContext* win, VorpaColor color) const override;
    std::vector<Rectangle*> CreateBoundingRectangles() const override;
    Triangle* Clone() const override;
    std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const override;

protected:
    void Renew();

    Pos2D p1;
    Pos2D p2;
    Pos2D p3;
    double angle_ab = 0.0;
    double angle_bc = 0.0;
    double angle_ca = 0.0;
    bool inside_is_positive_angle = false;
    bool points_unique = false;
    bool points_make_triangle = false;
};

// Areas in the order they were added, each once; the group deletes the
// members it owns when they are removed or cleared, or when it dies.
class AreaGroup : public AreaBase {
public:
    AreaGroup() = default;
    // A copy would have to choose who owns the members.
    AreaGroup(const AreaGroup&) = delete;
    AreaGroup& operator=(const AreaGroup&) = delete;
    ~AreaGroup() override;

    // Adding a member again changes only whether the group owns it; when the
    // group gives up a member, the caller owns it again. A null area and the
    // group itself are ignored.
    void AddArea(AreaBase* a, bool delete_area);
    void RemoveArea(AreaBase* a);
    void ClearAreas();
    // Makes this group own copies of the members of ag.
    void CloneAreaGroup(const AreaGroup& ag);
    // Takes the members of ag with their ownership, leaving ag empty.
    void AdoptAreaGroup(AreaGroup& ag);

    bool Contains(int xpos, int ypos) const override;
    AreaGroup& MoveBy(int dx, int dy) override;
    void Draw(VorpaGraphicsContext* win, VorpaColor color) const override;
    void Draw(VorpaGraphicsContext* win, double thickness, VorpaColor color) const override;
    void Fill(VorpaGraphicsContext* win, VorpaColor color) const override;
    std::vector<Rectangle*> CreateBoundingRectangles() const override;
    AreaGroup* Clone() const override;
    std::ostream& DescribeTo(std::ostream& os, Indenter indent = Indenter()) const override;

protected:
    std::vector<AreaBase*> areas;
    // One entry per member, holding the member when the group owns it and
    // null when it stays the caller's.
    std::map<AreaBase*, std::unique_ptr<AreaBase>> del_map;
};

#endif // VORPA_AREAS_HPP
