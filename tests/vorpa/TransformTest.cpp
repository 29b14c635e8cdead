/*
 * Tests the Transform handle over TestMatrix and the Transformer stacks over RecordingTransformer.
 * A Transform owns a matrix or is empty: copying clones the matrix, and assignment empties, clones
 * or copies values depending on which sides are empty. The transformer keeps a view stack and a
 * projection stack. Push stores a copy, Set replaces the top, and each pop makes the earlier entry
 * current, with every new current matrix recorded in views_set or projections_set. Misuse with
 * empty stacks or empty handles is fatal when checks are fatal and ignored otherwise, so the tests
 * on each side skip themselves in the other configuration.
 */
#include "Vorpa/Transform.hpp"

#include "TestGraphics.hpp"
#include "VorpaTest.hpp"

#include <gtest/gtest.h>

#include <type_traits>

using vorpatest::MatrixOf;
using vorpatest::RecordingTransformer;
using vorpatest::TestMatrix;

namespace {

// Hands a new TestMatrix to a handle that takes ownership of it; the tests use the result as the
// identity.
Transform Identity()
{
    return Transform(new TestMatrix());
}

Transform Scaled(double s)
{
    Transform t = Identity();
    // A uniform scale: Scaled(2.0) maps (1, 1, 1) to (2, 2, 2).
    t.Scale(s, s, s);
    return t;
}

Transform Moved(double dx)
{
    Transform t = Identity();
    // Moves along x only: Moved(4.0) maps (1, 0, 0) to (5, 0, 0).
    t.Translate(dx, 0.0, 0.0);
    return t;
}

struct Point {
    double x, y, z;
};

Point Apply(const Transform& t, Point p)
{
    // ApplyTransformation works on a const handle and rewrites the three coordinates in place.
    t.ApplyTransformation(p.x, p.y, p.z);
    return p;
}

void ExpectPoint(Point p, Point expected)
{
    // The tolerance absorbs rounding, for example from Invert.
    EXPECT_NEAR(p.x, expected.x, 1e-9);
    EXPECT_NEAR(p.y, expected.y, 1e-9);
    EXPECT_NEAR(p.z, expected.z, 1e-9);
}

} // namespace

// A raw matrix never turns into a second owner behind the caller's back.
static_assert(!std::is_convertible<TransformBase*, Transform>::value, "taking a matrix must be explicit");
static_assert(std::is_constructible<Transform, TransformBase*>::value, "a handle takes a matrix");

TEST(Transform, CopiesAreIndependent)
{
    const Transform source = Scaled(2.0);
    // The copy must hold its own clone: scaling it by 3 gives 6 while the source stays at 2.
    Transform copy(source);
    copy.Scale(3.0, 3.0, 3.0);
    ExpectPoint(Apply(source, {1, 1, 1}), {2, 2, 2});
    ExpectPoint(Apply(copy, {1, 1, 1}), {6, 6, 6});
}

TEST(Transform, AssignmentRules)
{
    // An empty right side empties the handle.
    Transform full = Scaled(2.0);
    full = Transform();
    EXPECT_TRUE(full.Empty());

    // An empty handle takes a clone.
    Transform empty;
    Transform source = Scaled(2.0);
    // The empty target receives a clone, so scaling the source by 5 afterwards leaves it at 2.
    empty = source;
    source.Scale(5.0, 5.0, 5.0);
    ExpectPoint(Apply(empty, {1, 0, 0}), {2, 0, 0});

    // Between two full handles the values are copied into the existing matrix.
    auto* own_matrix = new TestMatrix();
    Transform target(own_matrix);
    // The target keeps own_matrix and receives only its values, so own_matrix alone moves the
    // origin to x = 4.
    target = Moved(4.0);
    ExpectPoint(Apply(target, {1, 0, 0}), {5, 0, 0});
    double x = 0.0, y = 0.0, z = 0.0;
    own_matrix->ApplyTransformation(x, y, z);
    EXPECT_EQ(x, 4.0);

    // Self-assignment must leave the values intact: still 1 + 4 = 5.
    target = target;
    ExpectPoint(Apply(target, {1, 0, 0}), {5, 0, 0});
}

TEST(Transform, ScaleAndInverse)
{
    Transform t = Scaled(0.5);
    // 0.5 maps (1024, 768) to (512, 384); Invert must map it back.
    const Point screen = Apply(t, {1024, 768, 0});
    ExpectPoint(screen, {512, 384, 0});
    t.Invert();
    ExpectPoint(Apply(t, screen), {1024, 768, 0});
}

TEST(Transform, OperationsChainInOrder)
{
    Transform t = Identity();
    // Translate returns the handle, so calls chain. The translation reaches the point first: (1,
    // 1, 0) becomes (2, 1, 0) and is then doubled to (4, 2, 0), where applying the scale first
    // would give 3 for x.
    t.Translate(1, 0, 0).Scale(2, 2, 2);
    ExpectPoint(Apply(t, {1, 1, 0}), {4, 2, 0});

    Transform composed = Moved(1.0);
    // Composing with *= keeps the same order and gives the same (4, 2, 0).
    composed *= Scaled(2.0);
    ExpectPoint(Apply(composed, {1, 1, 0}), {4, 2, 0});

    // Resets t to the identity, so (3, 4, 5) passes through unchanged.
    t.GetIdentityMatrix();
    ExpectPoint(Apply(t, {3, 4, 5}), {3, 4, 5});
}

TEST(Transform, EmptyHandlesDoNotDereference)
{
    const Transform empty;
    // An empty handle leaves the point as it is.
    ExpectPoint(Apply(empty, {1, 2, 3}), {1, 2, 3});

    Transform copied;
    // Copy of a null matrix leaves the handle empty.
    copied.Copy(nullptr);
    EXPECT_TRUE(copied.Empty());
    TestMatrix doubled;
    doubled.Scale(2, 2, 2);
    // An empty handle takes a clone, so the later tenfold scale does not reach it; the second Copy
    // into the now full handle copies the current values, 2 × 10 = 20.
    copied.Copy(&doubled);
    doubled.Scale(10, 10, 10);
    ExpectPoint(Apply(copied, {1, 1, 1}), {2, 2, 2});
    copied.Copy(&doubled);
    ExpectPoint(Apply(copied, {1, 1, 1}), {20, 20, 20});
}

TEST(Transform, ChecksForEmptyHandles)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // The messages are regular expressions, hence the escaped parentheses.
    VORPA_EXPECT_FATAL({ const Transform empty; Transform copy(empty); }, "Assertion failed : !transform.Empty\\(\\)");
    VORPA_EXPECT_FATAL(Transform().Scale(1, 1, 1), "Assertion failed : !Empty\\(\\)");
    VORPA_EXPECT_FATAL({ Transform t = Identity(); t *= Transform(); }, "Assertion failed : !rhs.Empty\\(\\)");
    VORPA_EXPECT_FATAL({ Transform t; t *= Identity(); }, "Assertion failed : !Empty\\(\\)");
}

TEST(Transformer, PopOfAnEmptyStackIsChecked)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    // A fresh RecordingTransformer has empty stacks until ResetTransformStack seeds them.
    VORPA_EXPECT_FATAL({ RecordingTransformer tr; tr.PopViewTransform(); }, "Assertion failed : !view_stack.empty\\(\\)");
    VORPA_EXPECT_FATAL({ RecordingTransformer tr; tr.SetProjectionTransform(Identity()); },
                       "Assertion failed : !proj_stack.empty\\(\\)");
}

TEST(Transformer, AnEmptyTransformIsChecked)
{
    VORPA_SKIP_UNLESS_CHECKS_ARE_FATAL();
    VORPA_EXPECT_FATAL({
        RecordingTransformer tr;
        tr.ResetTransformStack(nullptr);
        tr.SetViewTransform(Transform());
    }, "Assertion failed : !t.Empty\\(\\)");
    VORPA_EXPECT_FATAL({
        RecordingTransformer tr;
        tr.ResetTransformStack(nullptr);
        tr.SetProjectionTransform(Transform());
    }, "Assertion failed : !t.Empty\\(\\)");
    VORPA_EXPECT_FATAL({ RecordingTransformer tr; tr.PushViewTransform(Transform()); },
                       "Assertion failed : !t.Empty\\(\\)");
    VORPA_EXPECT_FATAL({ RecordingTransformer tr; tr.PushProjectionTransform(Transform()); },
                       "Assertion failed : !t.Empty\\(\\)");
}

TEST(Transformer, ReleasePopOfAnEmptyStackDoesNothing)
{
    // Without fatal checks the same misuse is ignored: the pops on empty stacks and the Set on an
    // empty view stack record nothing and add no entry.
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    RecordingTransformer tr;
    tr.PopViewTransform();
    tr.PopProjectionTransform();
    tr.SetViewTransform(Identity());
    EXPECT_EQ(tr.ViewDepth(), 0u);
    EXPECT_TRUE(tr.views_set.empty());
    EXPECT_TRUE(tr.projections_set.empty());
}

// The backend must never be handed a missing matrix, nor a stack hold one.
TEST(Transformer, ReleaseEmptyTransformsLeaveTheStacksAlone)
{
    VORPA_SKIP_IF_CHECKS_ARE_FATAL();
    RecordingTransformer tr;
    // Reset seeds one entry on each stack, so after the two pushes each depth is 2.
    tr.ResetTransformStack(nullptr);
    tr.PushViewTransform(Moved(2.0));
    tr.PushProjectionTransform(Scaled(0.5));
    // Clears the records so that only the calls below can show up.
    tr.views_set.clear();
    tr.projections_set.clear();

    tr.SetViewTransform(Transform());
    tr.SetProjectionTransform(Transform());
    tr.PushViewTransform(Transform());
    tr.PushProjectionTransform(Transform());
    // No call below hands the backend a missing matrix.
    EXPECT_FALSE(tr.given_no_matrix);
    EXPECT_TRUE(tr.views_set.empty());
    EXPECT_TRUE(tr.projections_set.empty());
    // The empty handles were neither pushed nor stored over the tops.
    ASSERT_EQ(tr.ViewDepth(), 2u);
    ASSERT_EQ(tr.ProjectionDepth(), 2u);
    ASSERT_FALSE(tr.ViewTopEmpty());
    ASSERT_FALSE(tr.ProjectionTopEmpty());
    EXPECT_EQ(tr.ViewTop(), MatrixOf(Moved(2.0)));
    EXPECT_EQ(tr.ProjectionTop(), MatrixOf(Scaled(0.5)));
}

TEST(Transformer, PopsMakeEachEarlierTransformCurrent)
{
    RecordingTransformer tr;
    // Starts each stack at depth 1, holding the identity.
    tr.ResetTransformStack(nullptr);
    tr.views_set.clear();
    tr.PushViewTransform(Moved(1.0));
    tr.PushViewTransform(Moved(2.0));
    tr.PushViewTransform(Moved(3.0));
    EXPECT_EQ(tr.ViewDepth(), 4u);
    tr.PopViewTransform();
    tr.PopViewTransform();
    tr.PopViewTransform();
    EXPECT_EQ(tr.ViewDepth(), 1u);
    const std::vector<TestMatrix::Values> expected = {
        MatrixOf(Moved(1.0)), MatrixOf(Moved(2.0)), MatrixOf(Moved(3.0)),
        MatrixOf(Moved(2.0)), MatrixOf(Moved(1.0)), MatrixOf(Identity()),
    };
    // Each push and each pop hands the new top to the backend, so the record is 1, 2, 3 on the way
    // up, then 2, 1 and the reset's identity on the way down.
    EXPECT_EQ(tr.views_set, expected);
}

TEST(Transformer, PoppingTheLastEntryLeavesAnIdentity)
{
    RecordingTransformer tr;
    // No reset, so each push lands on an empty stack at depth 1.
    tr.PushViewTransform(Scaled(3.0));
    tr.PushProjectionTransform(Scaled(4.0));
    // Popping the only entry leaves an identity at depth 1 and hands it to the backend.
    tr.PopViewTransform();
    tr.PopProjectionTransform();
    EXPECT_EQ(tr.ViewDepth(), 1u);
    EXPECT_EQ(tr.ProjectionDepth(), 1u);
    EXPECT_EQ(tr.ViewTop(), MatrixOf(Identity()));
    EXPECT_EQ(tr.views_set.back(), MatrixOf(Identity()));
    EXPECT_EQ(tr.projections_set.back(), MatrixOf(Identity()));
}

TEST(Transformer, SetReplacesTheTopAndPushStoresACopy)
{
    RecordingTransformer tr;
    tr.ResetTransformStack(nullptr);
    Transform pushed = Scaled(2.0);
    tr.PushViewTransform(pushed);
    // Changing the caller's handle afterwards must not reach the stored copy.
    pushed.Scale(10, 10, 10);
    EXPECT_EQ(tr.ViewTop(), MatrixOf(Scaled(2.0)));

    // Set replaces the top without changing the depth of 2.
    tr.SetViewTransform(Moved(7.0));
    EXPECT_EQ(tr.ViewDepth(), 2u);
    EXPECT_EQ(tr.ViewTop(), MatrixOf(Moved(7.0)));
    EXPECT_EQ(tr.views_set.back(), MatrixOf(Moved(7.0)));
    tr.PopViewTransform();
    EXPECT_EQ(tr.views_set.back(), MatrixOf(Identity()));
}

TEST(Transformer, RebaseTakesTheTargetsCurrentMatrices)
{
    RecordingTransformer tr;
    tr.ResetTransformStack(nullptr);
    tr.PushViewTransform(Moved(5.0));
    tr.PushProjectionTransform(Scaled(0.5));
    // Rebase collapses each stack to one entry holding the matrix that was current.
    tr.RebaseTransformStack(nullptr);
    EXPECT_EQ(tr.ViewDepth(), 1u);
    EXPECT_EQ(tr.ProjectionDepth(), 1u);
    EXPECT_EQ(MatrixOf(tr.GetViewTransform()), MatrixOf(Moved(5.0)));
    EXPECT_EQ(MatrixOf(tr.GetProjectionTransform()), MatrixOf(Scaled(0.5)));
    Transform view = Identity();
    // GetViewMatrix fills the handle with the view matrix in effect, which the rebase left at
    // Moved(5.0).
    view.GetViewMatrix();
    EXPECT_EQ(MatrixOf(view), MatrixOf(Moved(5.0)));
}
