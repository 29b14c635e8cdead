/*
 * Software doubles of the graphics layer: a 4x4 matrix transform, a transformer that records the
 * view and projection matrices it is given, an image that records clipping calls, and a font with
 * fixed character sizes. TestMatrix puts each new step on the left of its matrix, so steps act on
 * a column vector in call order. Its two static matrices stand for the current view and
 * projection, which RecordingTransformer writes when set and clones when asked to create one.
 * MatrixOf reads the matrix behind a Transform handle.
 */
#include "TestGraphics.hpp"

#include "Vorpa/StringWork.hpp"

#include <cmath>
#include <utility>

namespace vorpatest {

namespace {

TestMatrix::Values Identity()
{
    TestMatrix::Values id{};
    for (int i = 0; i < 4; ++i) {
        id[i][i] = 1.0;
    }
    return id;
}

TestMatrix::Values Product(const TestMatrix::Values& left, const TestMatrix::Values& right)
{
    TestMatrix::Values result{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            for (int k = 0; k < 4; ++k) {
                // Row-by-column product, so Product(next, m) applies m first and next after it.
                result[row][col] += left[row][k] * right[k][col];
            }
        }
    }
    return result;
}

// Gauss-Jordan elimination with partial pivoting; a singular matrix is left
// as it is.
TestMatrix::Values Inverse(TestMatrix::Values a)
{
    TestMatrix::Values inv = Identity();
    for (int col = 0; col < 4; ++col) {
        // Pivots on the row with the largest magnitude in this column at or below the diagonal,
        // which keeps the divisions away from small numbers.
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) {
                pivot = row;
            }
        }
        // No row left can supply a pivot for this column.
        if (a[pivot][col] == 0.0) {
            return a;
        }
        // Every row operation on a is repeated on inv, so once a is reduced to the identity inv
        // holds the inverse.
        std::swap(a[pivot], a[col]);
        std::swap(inv[pivot], inv[col]);
        const double scale = a[col][col];
        for (int k = 0; k < 4; ++k) {
            a[col][k] /= scale;
            inv[col][k] /= scale;
        }
        for (int row = 0; row < 4; ++row) {
            if (row != col) {
                const double factor = a[row][col];
                for (int k = 0; k < 4; ++k) {
                    a[row][k] -= factor * a[col][k];
                    inv[row][k] -= factor * inv[col][k];
                }
            }
        }
    }
    return inv;
}

} // namespace

// Shared by every TestMatrix: the view and projection last set through RecordingTransformer, read
// by GetViewMatrix and GetProjectionMatrix.
TestMatrix TestMatrix::current_view;
TestMatrix TestMatrix::current_projection;

TestMatrix::TestMatrix()
    : m(Identity())
{
}

TestMatrix::TestMatrix(const Values& values)
    : m(values)
{
}

void TestMatrix::Then(const Values& next)
{
    // The new step acts after every earlier one: Scale(2,2,2) then Translate(1,0,0) gives T*S,
    // which maps x to 2x+1.
    m = Product(next, m);
}

TransformBase* TestMatrix::Rotate(double radians, double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction, so the matrix is left unchanged rather than divided by zero.
    if (length == 0.0) {
        return this;
    }
    x /= length;
    y /= length;
    z /= length;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double t = 1.0 - c;
    Values r = Identity();
    // Rotation by the angle about the unit axis in the axis-angle form; with axis (0,0,1) and a
    // quarter turn, c=0 and s=1, and (1,0,0) maps to (0,1,0).
    r[0] = {t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0.0};
    r[1] = {t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0.0};
    r[2] = {t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0.0};
    Then(r);
    return this;
}

TransformBase* TestMatrix::Scale(double xscale, double yscale, double zscale)
{
    Values s = Identity();
    s[0][0] = xscale;
    s[1][1] = yscale;
    s[2][2] = zscale;
    Then(s);
    return this;
}

TransformBase* TestMatrix::Translate(double dx, double dy, double dz)
{
    Values t = Identity();
    // Translation sits in the fourth column, which ApplyTransformation multiplies by a w of 1.
    t[0][3] = dx;
    t[1][3] = dy;
    t[2][3] = dz;
    Then(t);
    return this;
}

TransformBase* TestMatrix::Invert()
{
    m = Inverse(m);
    return this;
}

TransformBase* TestMatrix::Copy(TransformBase* other)
{
    // other must be a TestMatrix; static_cast does not check it.
    m = static_cast<TestMatrix*>(other)->m;
    return this;
}

TransformBase* TestMatrix::ComposeWith(TransformBase* other)
{
    Then(static_cast<TestMatrix*>(other)->m);
    return this;
}

TransformBase* TestMatrix::GetIdentityMatrix()
{
    m = Identity();
    return this;
}

TransformBase* TestMatrix::GetViewMatrix()
{
    m = current_view.m;
    return this;
}

TransformBase* TestMatrix::GetProjectionMatrix()
{
    m = current_projection.m;
    return this;
}

TransformBase* TestMatrix::Clone()
{
    // A new TestMatrix made with new, holding a copy of m.
    return new TestMatrix(m);
}

void TestMatrix::ApplyTransformation(double& x, double& y, double& z)
{
    // The point as a column vector with w = 1, so the fourth column translates it; the resulting w
    // is dropped, with no perspective divide.
    const double in[4] = {x, y, z, 1.0};
    double out[4] = {0.0, 0.0, 0.0, 0.0};
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) {
            out[row] += m[row][k] * in[k];
        }
    }
    x = out[0];
    y = out[1];
    z = out[2];
}

namespace {

// Reaches the matrix inside a handle.
class TransformPeek : public Transform {
public:
    explicit TransformPeek(const Transform& t) : Transform(t) {}
    // Holds only for handles whose transform is a TestMatrix, as RecordingTransformer creates; the
    // cast is not checked.
    const TestMatrix& Matrix() const { return *static_cast<const TestMatrix*>(shared_transform.get()); }
};

} // namespace

TestMatrix::Values MatrixOf(const Transform& t)
{
    return TransformPeek(t).Matrix().Get();
}

// std::stack has no clear, so both stacks are popped until empty.
void RecordingTransformer::Clear()
{
    while (!view_stack.empty()) {
        view_stack.pop();
    }
    while (!proj_stack.empty()) {
        proj_stack.pop();
    }
}

void RecordingTransformer::RebaseTransformStack(VorpaGraphicsContext* /*win*/)
{
    Clear();
    // Both stacks restart with GetViewTransform and GetProjectionTransform as their only entries.
    PushViewTransform(GetViewTransform());
    PushProjectionTransform(GetProjectionTransform());
}

void RecordingTransformer::ResetTransformStack(VorpaGraphicsContext* /*win*/)
{
    Clear();
    // As in RebaseTransformStack, but each stack restarts from identity.
    PushViewTransform(GetIdentityTransform());
    PushProjectionTransform(GetIdentityTransform());
}

TransformBase* RecordingTransformer::CreateIdentityTransform()
{
    return new TestMatrix();
}

TransformBase* RecordingTransformer::CreateViewTransform()
{
    return TestMatrix::current_view.Clone();
}

TransformBase* RecordingTransformer::CreateProjectionTransform()
{
    return TestMatrix::current_projection.Clone();
}

void RecordingTransformer::SetViewTransform(TransformBase* transform)
{
    if (transform == nullptr) {
        // A null transform changes nothing and is only noted, so a test can check that none was
        // passed.
        given_no_matrix = true;
        return;
    }
    TestMatrix::current_view.Copy(transform);
    // Each set matrix is appended in order, so a test can read the whole sequence.
    views_set.push_back(TestMatrix::current_view.Get());
}

void RecordingTransformer::SetProjectionTransform(TransformBase* transform)
{
    if (transform == nullptr) {
        given_no_matrix = true;
        return;
    }
    TestMatrix::current_projection.Copy(transform);
    projections_set.push_back(TestMatrix::current_projection.Get());
}

TestImage::TestImage(std::string name, int width, int height)
    : VorpaImage("TestImage", std::move(name))
{
    w = width;
    h = height;
}

// As a backend image does: its registered sub-images go with it.
TestImage::~TestImage()
{
    TestImage::Free();
}

VorpaImage* TestImage::Clone(VorpaGraphicsContext* parent_window, std::string iname)
{
    auto* copy = new TestImage(std::move(iname), w, h);
    // Same size and type, a new name and the given window; the copy is not added as a child.
    copy->pcontext = parent_window;
    copy->image_type = image_type;
    return copy;
}

VorpaImage* TestImage::CreateSubBitmap(int /*x*/, int /*y*/, int width, int height, std::string iname)
{
    auto* sub = new TestImage(std::move(iname), width, height);
    sub->pcontext = pcontext;
    sub->image_source = SUBBITMAP;
    // With register_children the sub-image becomes a child, which Free passes to FreeChildren;
    // otherwise it only names this image as its parent.
    if (register_children) {
        AddChild(sub);
    } else {
        sub->SetParent(this);
    }
    return sub;
}

bool TestImage::Allocate(int width, int height, IMAGE_TYPE type)
{
    w = width;
    h = height;
    image_type = type;
    return true;
}

bool TestImage::Load(std::string /*file*/, IMAGE_TYPE /*type*/)
{
    // There is no pixel data, so Load and Save always fail.
    return false;
}

bool TestImage::Save(std::string /*filepath*/, std::string /*extension*/)
{
    return false;
}

void TestImage::Free()
{
    // Children go first, then the size drops to zero; the destructor runs this too.
    FreeChildren();
    w = 0;
    h = 0;
}

VorpaColor TestImage::GetPixel(int /*x*/, int /*y*/)
{
    return VorpaColor();
}

void TestImage::SetClippingRectangle(Rectangle r)
{
    // Each call is recorded as text in order: a rectangle at 1,2 of 3 by 4 gives "set 1,2,3,4",
    // and a reset gives "reset".
    clip_calls.push_back(StringPrintF("set %d,%d,%d,%d", r.X(), r.Y(), r.W(), r.H()));
}

void TestImage::ResetClippingRectangle()
{
    clip_calls.push_back("reset");
}

TestFont::TestFont(std::string name, int char_width_px, int line_height_px)
    : VorpaFont("TestFont", std::move(name)), char_width(char_width_px), line_height(line_height_px)
{
}

TestFont::~TestFont() = default;

bool TestFont::Load(std::string file, int size, int /*flags*/, IMAGE_TYPE /*type*/)
{
    srcfile = std::move(file);
    height = size;
    // Only records the file and size and always succeeds; until it runs, Width and Height give 0.
    loaded = true;
    return true;
}

int TestFont::Width(std::string str)
{
    if (!loaded) {
        return 0;
    }
    // The widest line sets the width: lines of 2 and 3 characters with char_width 6 give 3 * 6 =
    // 18.
    int widest = 0;
    for (const std::string& line : SplitByNewLines(str)) {
        const int width = static_cast<int>(line.size()) * char_width;
        widest = width > widest ? width : widest;
    }
    return widest;
}

int TestFont::Height(std::string str, int ls)
{
    if (!loaded) {
        return 0;
    }
    const int lines = static_cast<int>(SplitByNewLines(str).size());
    // Line spacing comes only between lines: 3 lines of height 10 with ls 2 give 30 + 2 * 2 = 34.
    return lines * line_height + ls * (lines - 1);
}

} // namespace vorpatest
