/*
 * Transform is a value handle over a TransformBase object: copying one clones that object,
 * assigning copies into the object already held, and each operation forwards to it and returns
 * *this so calls can be chained. Transformer keeps a view stack and a projection stack of
 * Transforms. Setting replaces the top, pushing adds an entry, and each change also hands the new
 * top's TransformBase to the matching backend overload. A pop that empties a stack pushes an
 * identity transform, so a pop never leaves empty a stack that held entries.
 */
#include "Vorpa/Transform.hpp"

#include "Vorpa/Exception.hpp"

Transform::Transform(TransformBase* ptransform)
    : shared_transform(ptransform)
{
}

// The clone gives this handle its own object, so later changes to either copy do not reach the
// other; an empty source, where the assert is compiled out, leaves this handle empty.
Transform::Transform(const Transform& transform)
{
    VORPA_ASSERT(!transform.Empty());
    if (!transform.Empty()) {
        shared_transform.reset(transform.shared_transform->Clone());
    }
}

// Three cases: an empty right side empties this handle, an empty left side clones the right side,
// and otherwise the right side's state is copied into the object already held, which keeps its
// identity; self-assignment changes nothing.
Transform& Transform::operator=(const Transform& rhs)
{
    if (rhs.Empty()) {
        shared_transform.reset();
    } else if (Empty()) {
        shared_transform.reset(rhs.shared_transform->Clone());
    } else if (this != &rhs) {
        shared_transform->Copy(rhs.shared_transform.get());
    }
    return *this;
}

Transform& Transform::operator*=(const Transform& rhs)
{
    VORPA_ASSERT(!rhs.Empty());
    VORPA_ASSERT(!Empty());
    shared_transform->ComposeWith(rhs.shared_transform.get());
    return *this;
}

Transform& Transform::Rotate(double radians, double x, double y, double z)
{
    VORPA_ASSERT(!Empty());
    shared_transform->Rotate(radians, x, y, z);
    return *this;
}

Transform& Transform::Scale(double xscale, double yscale, double zscale)
{
    VORPA_ASSERT(!Empty());
    shared_transform->Scale(xscale, yscale, zscale);
    return *this;
}

Transform& Transform::Translate(double dx, double dy, double dz)
{
    VORPA_ASSERT(!Empty());
    shared_transform->Translate(dx, dy, dz);
    return *this;
}

Transform& Transform::Invert()
{
    VORPA_ASSERT(!Empty());
    shared_transform->Invert();
    return *this;
}

Transform& Transform::GetIdentityMatrix()
{
    VORPA_ASSERT(!Empty());
    shared_transform->GetIdentityMatrix();
    return *this;
}

Transform& Transform::GetViewMatrix()
{
    VORPA_ASSERT(!Empty());
    shared_transform->GetViewMatrix();
    return *this;
}

Transform& Transform::GetProjectionMatrix()
{
    VORPA_ASSERT(!Empty());
    shared_transform->GetProjectionMatrix();
    return *this;
}

Transform& Transform::Copy(TransformBase* transform_base)
{
    // A null source leaves the handle as it was.
    if (transform_base == nullptr) {
        return *this;
    }
    if (Empty()) {
        shared_transform.reset(transform_base->Clone());
    } else {
        shared_transform->Copy(transform_base);
    }
    return *this;
}

void Transform::ApplyTransformation(double& destx, double& desty, double& destz) const
{
    // An empty handle leaves the coordinates unchanged.
    if (!Empty()) {
        shared_transform->ApplyTransformation(destx, desty, destz);
    }
}

Transform Transformer::GetIdentityTransform()
{
    return Transform(CreateIdentityTransform());
}

Transform Transformer::GetViewTransform()
{
    return Transform(CreateViewTransform());
}

Transform Transformer::GetProjectionTransform()
{
    return Transform(CreateProjectionTransform());
}

void Transformer::SetViewTransform(const Transform& t)
{
    VORPA_REQUIRE(!view_stack.empty());
    VORPA_REQUIRE(!t.Empty());
    // Assigning to the top copies t's state rather than sharing t's object, so later changes to t
    // do not reach the stack.
    view_stack.top() = t;
    SetViewTransform(GetTransformBase(t));
}

void Transformer::SetProjectionTransform(const Transform& t)
{
    VORPA_REQUIRE(!proj_stack.empty());
    VORPA_REQUIRE(!t.Empty());
    proj_stack.top() = t;
    SetProjectionTransform(GetTransformBase(t));
}

void Transformer::PushViewTransform(const Transform& t)
{
    VORPA_REQUIRE(!t.Empty());
    view_stack.push(t);
    SetViewTransform(GetTransformBase(t));
}

void Transformer::PushProjectionTransform(const Transform& t)
{
    VORPA_REQUIRE(!t.Empty());
    proj_stack.push(t);
    SetProjectionTransform(GetTransformBase(t));
}

void Transformer::PopViewTransform()
{
    VORPA_ASSERT(!view_stack.empty());
    if (view_stack.empty()) {
        return; // release: silently nothing, callers rely on popping an empty stack
    }
    view_stack.pop();
    // The identity goes through PushViewTransform, which also applies it, so the backend does not
    // keep the popped transform.
    if (view_stack.empty()) {
        PushViewTransform(GetIdentityTransform());
    } else {
        SetViewTransform(GetTransformBase(view_stack.top()));
    }
}

void Transformer::PopProjectionTransform()
{
    VORPA_ASSERT(!proj_stack.empty());
    if (proj_stack.empty()) {
        return; // release: silently nothing, callers rely on popping an empty stack
    }
    proj_stack.pop();
    if (proj_stack.empty()) {
        PushProjectionTransform(GetIdentityTransform());
    } else {
        SetProjectionTransform(GetTransformBase(proj_stack.top()));
    }
}
