/*
 * Wraps an ALLEGRO_TRANSFORM in the TransformBase interface. Each operation changes the held
 * matrix in place through Allegro and returns this, so calls chain. Other TransformBase objects
 * are reached through Ours, which yields null for a null or non-Allegro matrix: Copy then throws,
 * ComposeWith ignores it, and the transformer's setters fail their requirement.
 * Allegro5Transformer makes these matrices, installs them as Allegro's current view or projection,
 * and refills its two stacks either from the drawing target's size or from Allegro's current
 * transforms.
 */
#include "Vorpa/backends/Allegro5/Allegro5Transform.hpp"

#include "Vorpa/Exception.hpp"
#include "Vorpa/GraphicsContext.hpp"
#include "Vorpa/Image.hpp"

namespace {

// Yields null both for a null pointer and for a matrix of another backend, so each caller handles
// the two cases alike.
Allegro5TransformBase* Ours(TransformBase* matrix)
{
    return dynamic_cast<Allegro5TransformBase*>(matrix);
}

} // namespace

Allegro5TransformBase::Allegro5TransformBase(const ALLEGRO_TRANSFORM& matrix)
    : t(matrix)
{
}

Allegro5TransformBase::Allegro5TransformBase()
{
    // ALLEGRO_TRANSFORM has no constructor, so the matrix must be set explicitly or it would hold
    // indeterminate values.
    al_identity_transform(&t);
}

Allegro5TransformBase::Allegro5TransformBase(Allegro5TransformBase* other)
{
    // Goes through the throwing Copy, so constructing from a null pointer throws.
    Copy(other);
}

TransformBase* Allegro5TransformBase::Rotate(double radians, double x, double y, double z)
{
    // Allegro takes the axis first and the angle last, the reverse of this method's order. All
    // values are narrowed to float, the precision Allegro stores.
    al_rotate_transform_3d(&t, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z),
                           static_cast<float>(radians));
    return this;
}

TransformBase* Allegro5TransformBase::Scale(double xscale, double yscale, double zscale)
{
    al_scale_transform_3d(&t, static_cast<float>(xscale), static_cast<float>(yscale), static_cast<float>(zscale));
    return this;
}

TransformBase* Allegro5TransformBase::Translate(double dx, double dy, double dz)
{
    // As with Allegro's other transform builders, the translation takes effect after whatever the
    // matrix already does.
    al_translate_transform_3d(&t, static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz));
    return this;
}

TransformBase* Allegro5TransformBase::Invert()
{
    al_invert_transform(&t);
    return this;
}

TransformBase* Allegro5TransformBase::Copy(TransformBase* other)
{
    // A null or non-Allegro matrix becomes null here, so the overload below throws for it.
    return Copy(Ours(other));
}

TransformBase* Allegro5TransformBase::Copy(Allegro5TransformBase* other)
{
    if (other == nullptr) {
        throw VorpaException("Allegro5TransformBase::Copy(Allegro5TransformBase*) : transform_base is NULL!\n");
    }
    al_copy_transform(&t, &other->t);
    return this;
}

// A null or foreign matrix leaves this one as it is.
TransformBase* Allegro5TransformBase::ComposeWith(TransformBase* other)
{
    Allegro5TransformBase* const ours = Ours(other);
    VORPA_REQUIRE_OR(ours, this);
    // The result applies this matrix first and the other one after it.
    al_compose_transform(&t, &ours->t);
    return this;
}

TransformBase* Allegro5TransformBase::GetIdentityMatrix()
{
    al_identity_transform(&t);
    return this;
}

TransformBase* Allegro5TransformBase::GetViewMatrix()
{
    // Without a current transform from Allegro, the matrix keeps its previous value.
    if (const ALLEGRO_TRANSFORM* current = al_get_current_transform()) {
        al_copy_transform(&t, current);
    }
    return this;
}

TransformBase* Allegro5TransformBase::GetProjectionMatrix()
{
    if (const ALLEGRO_TRANSFORM* current = al_get_current_projection_transform()) {
        al_copy_transform(&t, current);
    }
    return this;
}

TransformBase* Allegro5TransformBase::Clone()
{
    // The caller owns the new object, which starts as a copy of this matrix.
    return new Allegro5TransformBase(this);
}

void Allegro5TransformBase::ApplyTransformation(double& x, double& y, double& z)
{
    // Coordinates pass through float for Allegro, so the results come back with float precision
    // only.
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    float fz = static_cast<float>(z);
    al_transform_coordinates_3d(&t, &fx, &fy, &fz);
    x = fx;
    y = fy;
    z = fz;
}

// ------------------------------------------------------------ transformer

TransformBase* Allegro5Transformer::CreateIdentityTransform()
{
    // The caller owns the returned matrix.
    return new Allegro5TransformBase();
}

TransformBase* Allegro5Transformer::CreateViewTransform()
{
    // The same new object is returned, now holding Allegro's current view transform.
    return (new Allegro5TransformBase())->GetViewMatrix();
}

TransformBase* Allegro5Transformer::CreateProjectionTransform()
{
    return (new Allegro5TransformBase())->GetProjectionMatrix();
}

void Allegro5Transformer::SetViewTransform(TransformBase* transform)
{
    Allegro5TransformBase* const ours = Ours(transform);
    VORPA_REQUIRE(ours);
    // Installs the matrix as the view transform for Allegro's current target.
    al_use_transform(&ours->AllegroTransform());
}

void Allegro5Transformer::SetProjectionTransform(TransformBase* transform)
{
    Allegro5TransformBase* const ours = Ours(transform);
    VORPA_REQUIRE(ours);
    al_use_projection_transform(&ours->AllegroTransform());
}

void Allegro5Transformer::ClearStacks()
{
    // Replaces both stacks with empty ones.
    view_stack = {};
    proj_stack = {};
}

void Allegro5Transformer::ResetTransformStack(VorpaGraphicsContext* win)
{
    VORPA_REQUIRE(win);
    VORPA_REQUIRE(win->GetDrawingTarget());
    ClearStacks();
    const VorpaImage* target = win->GetDrawingTarget();
    ALLEGRO_TRANSFORM projection;
    // Set to identity first because al_orthographic_transform composes onto the matrix it is
    // given.
    al_identity_transform(&projection);
    // Maps pixel coordinates with the origin at the top left: a 640 x 480 target spans x 0..640
    // and y 0..480, with z from -1 to 1.
    al_orthographic_transform(&projection, 0.0f, 0.0f, -1.0f, static_cast<float>(target->W()),
                              static_cast<float>(target->H()), 1.0f);
    // The stacks are cleared first, so each one ends with exactly one entry.
    PushViewTransform(GetIdentityTransform());
    PushProjectionTransform(Transform(new Allegro5TransformBase(projection)));
}

void Allegro5Transformer::RebaseTransformStack(VorpaGraphicsContext*)
{
    ClearStacks();
    const ALLEGRO_TRANSFORM* view = al_get_current_transform();
    const ALLEGRO_TRANSFORM* projection = al_get_current_projection_transform();
    VORPA_REQUIRE(view && projection);
    // Allegro's matrices are copied into new objects, so later changes to Allegro's current
    // transforms leave the stacks as they are.
    PushViewTransform(Transform(new Allegro5TransformBase(*view)));
    PushProjectionTransform(Transform(new Allegro5TransformBase(*projection)));
}
