#ifndef VORPA_TRANSFORM_HPP
#define VORPA_TRANSFORM_HPP

// Drawing passes through a view transform and a projection transform.
// TransformBase is the matrix a backend implements, Transform a value handle
// that owns one matrix and copies it deeply, and Transformer a window's two
// stacks of them, which tells the backend whenever a stack's top changes.

#include <deque>
#include <memory>
#include <stack>

class VorpaGraphicsContext;

class TransformBase {
public:
    TransformBase() = default;
    TransformBase(const TransformBase&) = default;
    TransformBase& operator=(const TransformBase&) = default;
    virtual ~TransformBase() = default;

    // Each returns the matrix itself, so that calls can be chained.
    virtual TransformBase* Rotate(double radians, double x, double y, double z) = 0;
    virtual TransformBase* Scale(double xscale, double yscale, double zscale) = 0;
    virtual TransformBase* Translate(double dx, double dy, double dz) = 0;
    virtual TransformBase* Invert() = 0;
    virtual TransformBase* Copy(TransformBase* other) = 0;
    // This matrix first, then the other.
    virtual TransformBase* ComposeWith(TransformBase* other) = 0;
    virtual TransformBase* GetIdentityMatrix() = 0;
    virtual TransformBase* GetViewMatrix() = 0;
    virtual TransformBase* GetProjectionMatrix() = 0;
    // The new matrix is the caller's.
    virtual TransformBase* Clone() = 0;
    virtual void ApplyTransformation(double& x, double& y, double& z) = 0;
};

// Copying clones the matrix, so two handles never share one.
class Transform {
public:
    Transform() = default;
    // Takes ownership; explicit so that a raw matrix never silently gains a
    // second owner.
    explicit Transform(TransformBase* ptransform);
    // Copies and assignments alike keep to the rules of the handle, also from
    // temporaries: there are no moves.
    Transform(const Transform& transform);
    Transform& operator=(const Transform& rhs);
    ~Transform() = default;

    Transform& operator*=(const Transform& rhs);

    bool Empty() const { return !shared_transform; }

    Transform& Rotate(double radians, double x, double y, double z);
    Transform& Scale(double xscale, double yscale, double zscale);
    Transform& Translate(double dx, double dy, double dz);
    Transform& Invert();
    Transform& GetIdentityMatrix();
    Transform& GetViewMatrix();
    Transform& GetProjectionMatrix();
    Transform& Copy(TransformBase* transform_base);
    // An empty handle leaves the point as it is.
    void ApplyTransformation(double& destx, double& desty, double& destz) const;

protected:
    friend class Transformer;

    std::shared_ptr<TransformBase> shared_transform;
};

// A backend's transformer overrides the protected SetViewTransform and
// SetProjectionTransform; it brings the public forms back into scope with
// using-declarations so that callers keep every form.
class Transformer {
public:
    Transformer() = default;
    Transformer(const Transformer&) = delete;
    Transformer& operator=(const Transformer&) = delete;

    Transform GetIdentityTransform();
    Transform GetViewTransform();
    Transform GetProjectionTransform();

    // Replace the top of a stack, which must not be empty. An empty t is
    // refused by these and the pushes: the backend would be handed no matrix.
    void SetViewTransform(const Transform& t);
    void SetProjectionTransform(const Transform& t);
    void PushViewTransform(const Transform& t);
    void PushProjectionTransform(const Transform& t);
    // Popping the last entry leaves an identity transform in its place.
    void PopViewTransform();
    void PopProjectionTransform();

protected:
    // The matrices these return are the caller's.
    virtual TransformBase* CreateIdentityTransform() = 0;
    virtual TransformBase* CreateViewTransform() = 0;
    virtual TransformBase* CreateProjectionTransform() = 0;
    // Make a matrix current for the drawing target; the backend copies it.
    virtual void SetViewTransform(TransformBase* transform) = 0;
    virtual void SetProjectionTransform(TransformBase* transform) = 0;

public:
    // Empty both stacks, then push the drawing target's current transforms.
    virtual void RebaseTransformStack(VorpaGraphicsContext* win) = 0;
    // Empty both stacks, then push an identity view and an orthographic
    // projection of the drawing target's size.
    virtual void ResetTransformStack(VorpaGraphicsContext* win) = 0;

    virtual ~Transformer() = default;

protected:
    static TransformBase* GetTransformBase(const Transform& t) { return t.shared_transform.get(); }

    std::stack<Transform, std::deque<Transform>> view_stack;
    std::stack<Transform, std::deque<Transform>> proj_stack;
};

#endif // VORPA_TRANSFORM_HPP
