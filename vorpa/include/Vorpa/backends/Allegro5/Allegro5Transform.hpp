#ifndef VORPA_BACKENDS_ALLEGRO5_ALLEGRO5TRANSFORM_HPP
#define VORPA_BACKENDS_ALLEGRO5_ALLEGRO5TRANSFORM_HPP

// Matrices and a window's transform stacks on Allegro 5. Allegro keeps one
// view and one projection transform per target bitmap, on the calling
// thread: "current" below means those of the thread's drawing target.

#include "Vorpa/Transform.hpp"

#include <allegro5/allegro.h>

class Allegro5TransformBase : public TransformBase {
public:
    explicit Allegro5TransformBase(const ALLEGRO_TRANSFORM& matrix);
    // The identity.
    Allegro5TransformBase();
    // A null other raises VorpaException, as Copy does.
    explicit Allegro5TransformBase(Allegro5TransformBase* other);

    TransformBase* Rotate(double radians, double x, double y, double z) override;
    TransformBase* Scale(double xscale, double yscale, double zscale) override;
    TransformBase* Translate(double dx, double dy, double dz) override;
    TransformBase* Invert() override;
    // A null or foreign matrix raises VorpaException.
    TransformBase* Copy(TransformBase* other) override;
    // Allegro's order: this matrix first, then the other, which must be ours.
    TransformBase* ComposeWith(TransformBase* other) override;
    TransformBase* GetIdentityMatrix() override;
    TransformBase* GetViewMatrix() override;
    TransformBase* GetProjectionMatrix() override;
    TransformBase* Clone() override;
    void ApplyTransformation(double& x, double& y, double& z) override;

    TransformBase* Copy(Allegro5TransformBase* other);
    const ALLEGRO_TRANSFORM& AllegroTransform() const { return t; }

private:
    ALLEGRO_TRANSFORM t{};
};

class Allegro5Transformer : public Transformer {
public:
    using Transformer::SetProjectionTransform;
    using Transformer::SetViewTransform;

    void RebaseTransformStack(VorpaGraphicsContext* win) override;
    void ResetTransformStack(VorpaGraphicsContext* win) override;

protected:
    TransformBase* CreateIdentityTransform() override;
    TransformBase* CreateViewTransform() override;
    TransformBase* CreateProjectionTransform() override;
    void SetViewTransform(TransformBase* transform) override;
    void SetProjectionTransform(TransformBase* transform) override;

private:
    void ClearStacks();
};

#endif // VORPA_BACKENDS_ALLEGRO5_ALLEGRO5TRANSFORM_HPP
