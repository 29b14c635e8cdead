#ifndef VORPA_TESTS_TESTGRAPHICS_HPP
#define VORPA_TESTS_TESTGRAPHICS_HPP

// Stand-ins for the backend's matrices, transformer, images and fonts, for
// tests that run without a display.

#include "Vorpa/Area.hpp"
#include "Vorpa/Color.hpp"
#include "Vorpa/Font.hpp"
#include "Vorpa/Image.hpp"
#include "Vorpa/Transform.hpp"

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace vorpatest {

// A 4x4 matrix acting on column vectors (x, y, z, 1). Like the backend's,
// each operation applies after what the matrix already does.
class TestMatrix : public TransformBase {
public:
    using Values = std::array<std::array<double, 4>, 4>;

    TestMatrix();
    explicit TestMatrix(const Values& values);

    TransformBase* Rotate(double radians, double x, double y, double z) override;
    TransformBase* Scale(double xscale, double yscale, double zscale) override;
    TransformBase* Translate(double dx, double dy, double dz) override;
    TransformBase* Invert() override;
    TransformBase* Copy(TransformBase* other) override;
    TransformBase* ComposeWith(TransformBase* other) override;
    TransformBase* GetIdentityMatrix() override;
    TransformBase* GetViewMatrix() override;
    TransformBase* GetProjectionMatrix() override;
    TransformBase* Clone() override;
    void ApplyTransformation(double& x, double& y, double& z) override;

    const Values& Get() const { return m; }
    bool operator==(const TestMatrix& other) const { return m == other.m; }

    // What the drawing target currently uses; the recording transformer
    // sets them.
    static TestMatrix current_view;
    static TestMatrix current_projection;

private:
    // This matrix first, then the given one.
    void Then(const Values& next);

    Values m;
};

// A matrix of values, for comparing.
TestMatrix::Values MatrixOf(const Transform& t);

// Keeps every matrix it is told to make current, in order.
class RecordingTransformer : public Transformer {
public:
    using Transformer::SetProjectionTransform;
    using Transformer::SetViewTransform;

    void RebaseTransformStack(VorpaGraphicsContext* win) override;
    void ResetTransformStack(VorpaGraphicsContext* win) override;

    std::size_t ViewDepth() const { return view_stack.size(); }
    std::size_t ProjectionDepth() const { return proj_stack.size(); }
    // Whether the top entry holds no matrix; the stack must not be empty.
    bool ViewTopEmpty() const { return view_stack.top().Empty(); }
    bool ProjectionTopEmpty() const { return proj_stack.top().Empty(); }
    TestMatrix::Values ViewTop() const { return MatrixOf(view_stack.top()); }
    TestMatrix::Values ProjectionTop() const { return MatrixOf(proj_stack.top()); }

    std::vector<TestMatrix::Values> views_set;
    std::vector<TestMatrix::Values> projections_set;
    // Set when a null matrix was to be made current; nothing is recorded then.
    bool given_no_matrix = false;

protected:
    TransformBase* CreateIdentityTransform() override;
    TransformBase* CreateViewTransform() override;
    TransformBase* CreateProjectionTransform() override;
    void SetViewTransform(TransformBase* transform) override;
    void SetProjectionTransform(TransformBase* transform) override;

private:
    void Clear();
};

// An image without pixels of its own that records its clipping calls as
// "set x,y,w,h" and "reset". Like a backend image, it frees its registered
// sub-images when it is freed or destroyed.
class TestImage : public VorpaImage {
public:
    explicit TestImage(std::string name, int width = 0, int height = 0);
    ~TestImage() override;

    VorpaImage* Clone(VorpaGraphicsContext* parent_window, std::string iname) override;
    // A sub-image with this image as its parent, entered as a child only when
    // register_children is set (the backend leaves them out).
    VorpaImage* CreateSubBitmap(int x, int y, int width, int height, std::string iname) override;
    bool Allocate(int width, int height, IMAGE_TYPE type) override;
    bool Load(std::string file, IMAGE_TYPE type) override;
    bool Save(std::string filepath, std::string extension) override;
    bool Valid() override { return w > 0 && h > 0; }
    void Free() override;
    VorpaColor GetPixel(int x, int y) override;

    void Adopt(VorpaImage* child) { AddChild(child); }
    void Disown(VorpaImage* child) { RemoveChild(child); }
    std::size_t ChildCount() const { return children.size(); }
    bool HasChild(VorpaImage* child) const { return children.count(child) != 0; }

    bool register_children = true;
    std::vector<std::string> clip_calls;

protected:
    void SetClippingRectangle(Rectangle r) override;
    void ResetClippingRectangle() override;
};

// A font of fixed metrics: every character char_width pixels wide, every
// line line_height pixels high. Valid once loaded.
class TestFont : public VorpaFont {
public:
    explicit TestFont(std::string name, int char_width = 8, int line_height = 16);
    ~TestFont() override;

    bool Load(std::string file, int size, int flags, IMAGE_TYPE type) override;
    void Free() override { loaded = false; }
    bool Valid() override { return loaded; }
    int Width(std::string str) override;
    int Height() override { return loaded ? line_height : 0; }
    int Height(std::string str, int ls) override;

private:
    int char_width;
    int line_height;
    bool loaded = false;
};

} // namespace vorpatest

#endif // VORPA_TESTS_TESTGRAPHICS_HPP
