/*
 * Checks the bounds, projection and view matrix helpers used in shadow fitting, mostly against
 * values worked out by hand. The projection and view tests push a few points through a matrix with
 * shadowtest::Project and compare the results, which for the perspective matrix are the values
 * after the divide by w. Translation sits in row 3 of the matrices, and light depth grows along
 * the forward axis. The box test instead draws random oriented boxes and compares two independent
 * ways of bounding them. No state is shared, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowMath.h"
#include "tests/engine/shadow/ShadowOracle.h"
#include "tests/engine/shadow/ShadowTestSetup.h"

namespace {

using namespace fzgl;

TEST(ShadowBounds, OrthoProjectionMirrorsXAndMapsDepthToUnit) {
    Matrix44 p;
    // The first two sizes are half extents: view x 2 lands at clip -2 / 2 = -1, and depth 3 at (3
    // - 1) / (5 - 1) = 0.5.
    ASSERT_TRUE(MakeShadowOrthoProjection(&p, 2, 1, 1, 5));
    struct Case {
        Vector4 view, clip;
    } cases[] = {{{2, 1, 1, 1}, {-1, 1, 0, 1}}, {{-2, -1, 5, 1}, {1, -1, 1, 1}}, {{0, 0, 3, 1}, {0, 0, 0.5f, 1}}};
    for (const Case& c : cases) {
        const Vector4 q = shadowtest::Project(p, c.view);
        EXPECT_FLOAT_EQ(q.x, c.clip.x);
        EXPECT_FLOAT_EQ(q.y, c.clip.y);
        EXPECT_NEAR(q.z, c.clip.z, 1e-6f);
    }
    // A zero depth range becomes 0.01; a zero-width box writes nothing.
    ASSERT_TRUE(MakeShadowOrthoProjection(&p, 1, 1, 4, 4));
    // The depth scale is 1 / 0.01 = 100, and the offset is -near times the scale, -4 * 100 = -400.
    EXPECT_FLOAT_EQ(p.m[2][2], 100.0f);
    EXPECT_FLOAT_EQ(p.m[3][2], -400.0f);
    // The sevens are a sentinel: a rejected call must leave the caller's previous matrix intact,
    // not half written.
    Matrix44 untouched;
    for (auto& row : untouched.m)
        for (float& v : row) v = 7.0f;
    EXPECT_FALSE(MakeShadowOrthoProjection(&untouched, 1.0e-5f, 1, 0, 1));
    // A negative size this close to zero is rejected like a positive one.
    EXPECT_FALSE(MakeShadowOrthoProjection(&untouched, 1, -1.0e-5f, 0, 1));
    for (auto& row : untouched.m)
        for (float v : row) EXPECT_EQ(v, 7.0f);
}

TEST(ShadowBounds, PerspectiveProjectionMapsNearAndFarToZeroAndOne) {
    Matrix44 p;
    // The scales are -1 / tanX = -1 and 1 / tanY = 2. Depth is far * (z - near) / (z * (far -
    // near)), so z = 2 gives 11 * 1 / (2 * 10) = 0.55, already past the middle.
    MakeShadowPerspectiveProjection(PerspectiveExtent{1.0f, 0.5f, 1.0f, 11.0f}, &p, 1.0f);
    EXPECT_FLOAT_EQ(p.m[0][0], -1.0f);
    EXPECT_FLOAT_EQ(p.m[1][1], 2.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    struct Case {
        Vector4 view, clip;
    } cases[] = {{{1, 0.5f, 1, 1}, {-1, 1, 0, 1}}, {{-11, -5.5f, 11, 1}, {1, -1, 1, 1}}, {{2, 1, 2, 1}, {-1, 1, 0.55f, 1}}};
    for (const Case& c : cases) {
        const Vector4 q = shadowtest::Project(p, c.view);
        EXPECT_NEAR(q.x, c.clip.x, 1e-6f);
        EXPECT_NEAR(q.y, c.clip.y, 1e-6f);
        EXPECT_NEAR(q.z, c.clip.z, 1e-6f);
    }
}

TEST(ShadowBounds, LookToViewOfALightStraightDown) {
    // Down (0, -1, 0) with the z up hint: right +x, up +z, forward -y.
    Matrix44 v, w;
    MakeLookToViewMatrix(&v, {0, -1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1});
    MakeLookToWorldMatrix(&w, {0, -1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1});
    // Relative to the eye the point is (2, 5, 3): 2 along right, 3 along up and -5 along forward,
    // so it lies behind the eye.
    const Vector4 q = shadowtest::Project(v, {3, 7, 6, 1});
    EXPECT_FLOAT_EQ(q.x, 2);
    EXPECT_FLOAT_EQ(q.y, 3);
    EXPECT_FLOAT_EQ(q.z, -5);
    // The world matrix is its inverse.
    const Vector4 back = shadowtest::Project(w, q);
    EXPECT_FLOAT_EQ(back.x, 3);
    EXPECT_FLOAT_EQ(back.y, 7);
    EXPECT_FLOAT_EQ(back.z, 6);
}

TEST(ShadowBounds, BoxMeasuresAgreeWithTheirCorners) {
    std::mt19937 rng(7);
    Matrix44 view;
    MakeLookToViewMatrix(&view, shadowmath::Normalise3({0.3f, -0.8f, 0.5f, 0}), {0, 1, 0, 0}, {2, 3, -1, 1});
    // The view holds only a rotation and a translation, which is what lets a rigid inverse stand
    // in for a general one.
    const Matrix44 world = shadowmath::RigidInverse(view);
    for (int n = 0; n < 50; ++n) {
        const OrientedBox box = shadowtest::RandomOrientedBox(rng);
        Vector4 corners[8];
        MakeOrientedBoxCorners(corners, box);
        BoundingBox byCorners = kEmptyBoundingBox, byAxes, world0 = kEmptyBoundingBox, bounds;
        ExtendBoundsByPoints(&byCorners, corners, 8, view);
        TransformOrientedBoxBounds(&byAxes, box, view, world);
        for (const Vector4& c : corners) GrowBoundsByPoint(&world0, c);
        GetOrientedBoxBounds(&bounds, box);
        // Each pointer walks a box as eight floats, min then max; the index list below skips 3 and
        // 7, the two w values.
        const float* a[] = {&byCorners.min.x, &world0.min.x};
        const float* b[] = {&byAxes.min.x, &bounds.min.x};
        for (int k = 0; k < 2; ++k)
            for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_NEAR(a[k][i], b[k][i], 1e-4f);
    }
    // An axis box rebuilt from its bounds and the identity.
    OrientedBox o;
    const Matrix44 identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // Half the size (2, 4, 6) gives half axes of 1, 2 and 3, and the centre is the midpoint (1, 2,
    // 3).
    MakeOrientedBoxFromBoxAndMatrix(&o, {0, 0, 0, 1}, {2, 4, 6, 1}, identity);
    EXPECT_FLOAT_EQ(o.halfAxis0.x, 1);
    EXPECT_FLOAT_EQ(o.halfAxis1.y, 2);
    EXPECT_FLOAT_EQ(o.halfAxis2.z, 3);
    EXPECT_FLOAT_EQ(o.centre.z, 3);
    EXPECT_FLOAT_EQ(o.centre.w, 1);
}

TEST(ShadowBounds, ProjectedPointsNearInfinityStayUndivided) {
    const Matrix44 identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const Vector4 points[] = {{2, 4, 6, 2}, {5, -1, 0, 1.0e-6f}};
    BoundingBox box = kEmptyBoundingBox;
    // The first point divides to (1, 2, 3). Dividing the second by its w of 1e-6 would put x at 5
    // million and ruin the box, so it enters as (5, -1, 0).
    ExtendBoundsByProjectedPoints(&box, points, 2, identity);
    EXPECT_FLOAT_EQ(box.min.x, 1);
    EXPECT_FLOAT_EQ(box.max.x, 5);  // the second point kept its x
    EXPECT_FLOAT_EQ(box.min.y, -1);
    EXPECT_FLOAT_EQ(box.max.z, 3);
    EXPECT_EQ(box.min.w, 1.0f);
    // Count 0 leaves even the w alone.
    BoundingBox same = {{1, 1, 1, 5}, {2, 2, 2, 5}};
    ExtendBoundsByProjectedPoints(&same, points, 0, identity);
    EXPECT_EQ(same.min.w, 5.0f);
}

TEST(ShadowBounds, ExtentPointsOnTheEyePlaneWidenOnlyDepth) {
    PerspectiveExtent e = kEmptyExtent;
    ExtendExtentByPoint(&e, {4, 2, 2, 1});
    EXPECT_FLOAT_EQ(e.tanX, 2);
    EXPECT_FLOAT_EQ(e.tanY, 1);
    // Dividing by this depth would give a tangent of 10 million and leave the map almost no
    // resolution for real content, yet near must still reach the point.
    ExtendExtentByPoint(&e, {100, 100, 1.0e-5f, 1});
    EXPECT_FLOAT_EQ(e.tanX, 2);
    EXPECT_FLOAT_EQ(e.tanY, 1);
    EXPECT_FLOAT_EQ(e.near, 1.0e-5f);
    EXPECT_FLOAT_EQ(e.far, 2);
    EXPECT_TRUE(IsExtentValid(e));
    EXPECT_FALSE(IsExtentValid(kEmptyExtent));
    EXPECT_FLOAT_EQ(GetExtentAspect(e), 2);
    // A zero tanY cannot be a divisor, so the aspect falls back to 1.
    EXPECT_FLOAT_EQ(GetExtentAspect(PerspectiveExtent{3, 0, 0, 1}), 1);
    MakeViewFrustumCorners(e, nullptr);  // a null output writes nothing
}

TEST(ShadowBounds, SphereGrowsOncePerFarPoint) {
    BoundingSphere s{0, 0, 0, 1};
    GrowSphereToPoint(&s, {0.5f, 0.5f, 0, 1});  // inside: unchanged
    EXPECT_EQ(s.radius, 1.0f);
    GrowSphereToPoint(&s, {3, 0, 0, 1});  // touches (3, 0, 0) and the old far side (-1, 0, 0)
    EXPECT_FLOAT_EQ(s.x, 1);
    EXPECT_FLOAT_EQ(s.radius, 2);
    const BoundingSphere once = s;
    // The point now lies exactly on the surface, 1 + 2 = 3, so offering it again must not creep
    // the sphere outwards; hence the exact comparisons.
    GrowSphereToPoint(&s, {3, 0, 0, 1});
    EXPECT_EQ(s.x, once.x);
    EXPECT_EQ(s.radius, once.radius);
}

TEST(ShadowBounds, SphereAgainstSpotCone) {
    // Cone of half-angle 45 degrees (tan 1), range 10.
    struct Case {
        // At depth 5 the cone's side is at x = 5, sloping at 45 degrees, so x = 5.5 is 0.5 /
        // sqrt(2) = 0.35 from it and x = 6.5 is 1.06, just over the radius. Beyond the cap the
        // limit in x is 10 * 1 + 1 = 11, which separates 10.5 from 11.5.
        BoundingSphere s;
        bool touches;
    } cases[] = {
        {{0, 0, 5, 1}, true},      // on the axis
        {{5.5f, 0, 5, 1}, true},   // beside, reaching the side by 0.5
        {{6.5f, 0, 5, 1}, false},  // beside, out of reach
        {{0, 0, -2, 1}, false},    // behind the apex
        {{0.5f, 0, -0.5f, 1}, true},  // holds the apex
        {{0, 0, 10.5f, 1}, true},  // straddles the far cap
        {{10.5f, 0, 10.5f, 1}, true},   // beyond the cap, within tan range + r of the axis
        {{11.5f, 0, 10.5f, 1}, false},  // beyond the cap and too far out
        {{0, 0, 11.5f, 1}, false},      // wholly beyond the cap
    };
    for (const Case& c : cases) EXPECT_EQ(SphereTouchesSpotCone(c.s, 1.0f, 10.0f), c.touches) << c.s.x << " " << c.s.z;
}

}  // namespace
