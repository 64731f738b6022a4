// Culling planes from a view matrix: left, right, top, bottom, near, far, each
// normalised; a sphere touching a plane from outside is still in.
#include "game/battle/CullFrustum.h"

#include <gtest/gtest.h>

namespace {

Matrix44 Scaled(float s) {
    Matrix44 m = {{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}, {0, 0, 0, 1}}};
    return m;
}

TEST(CullFrustum, PlanesComeFromTheColumnsInTheirOrder) {
    // Scale 2: the view box is -0.5..0.5 on every axis; column 0 = (2, 0, 0, 0), column 3
    // = (0, 0, 0, 1), so left = (2, 0, 0, 1) / 2.
    SCullFrustum f;
    BuildFrustumPlanes(&f, Scaled(2.0f));
    const Vector4 expected[6] = {{1, 0, 0, 0.5f}, {-1, 0, 0, 0.5f}, {0, -1, 0, 0.5f},
                                 {0, 1, 0, 0.5f}, {0, 0, 1, 0.5f},  {0, 0, -1, 0.5f}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.planes[i].x, expected[i].x) << i;
        EXPECT_EQ(f.planes[i].y, expected[i].y) << i;
        EXPECT_EQ(f.planes[i].z, expected[i].z) << i;
        EXPECT_EQ(f.planes[i].w, expected[i].w) << i;
    }
    // A translation in row 3 moves the box: x = 3 is its centre now.
    Matrix44 moved = Scaled(1.0f);
    moved.m[3][0] = -3.0f;
    BuildFrustumPlanes(&f, moved);
    EXPECT_TRUE(IsSphereInFrustum(f, {3.0f, 0.0f, 0.0f, 1.0f}, 0.0f));
    EXPECT_FALSE(IsSphereInFrustum(f, {0.0f, 0.0f, 0.0f, 1.0f}, 0.5f));
}

TEST(CullFrustum, ASphereTouchingFromOutsideIsInside) {
    SCullFrustum f;
    BuildFrustumPlanes(&f, Scaled(1.0f));  // -1..1
    struct Case {
        Vector4 centre;
        float radius;
        bool in3d, inXZ;
    };
    const Case cases[] = {
        {{-3.0f, 0.0f, 0.0f, 1.0f}, 2.0f, true, true},     // left distance -2 = -radius
        {{-3.0f, 0.0f, 0.0f, 1.0f}, 1.999f, false, false},
        {{0.0f, 0.0f, 4.0f, 1.0f}, 3.0f, true, true},      // far distance -3
        {{0.0f, 0.0f, 4.0f, 1.0f}, 2.9f, false, false},
        {{0.0f, 100.0f, 0.0f, 1.0f}, 1.0f, false, true},   // far above: only the height is out
        {{0.0f, -100.0f, 0.5f, 1.0f}, 0.0f, false, true},
        {{5.0f, 100.0f, 0.0f, 1.0f}, 1.0f, false, false},  // out to the right as well
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSphereInFrustum(f, c.centre, c.radius), c.in3d) << c.centre.x << " " << c.centre.y;
        EXPECT_EQ(IsSphereInFrustumXZ(f, c.centre, c.radius), c.inXZ) << c.centre.x << " " << c.centre.y;
    }
    Vector4 plane = {0.0f, 3.0f, 4.0f, 10.0f};
    NormalizePlane(&plane);
    EXPECT_EQ(plane.y, 0.6f);
    EXPECT_EQ(plane.w, 2.0f);
    EXPECT_EQ(PlaneDistanceXZ({1.0f, 1.0f, 1.0f, 1.0f}, {2.0f, 50.0f, 3.0f, 1.0f}), 6.0f);
    EXPECT_EQ(PlaneDistance({1.0f, 1.0f, 1.0f, 1.0f}, {2.0f, 50.0f, 3.0f, 1.0f}), 56.0f);
}

TEST(CullFrustum, TheStageCullsAgainstTheSetView) {
    const Matrix44 kept = GetBattleCullMatrix();
    EXPECT_TRUE(IsStageBoxInView({0.5f, 0.5f, 0.5f, 1.0f}, 0.1f));
    SetBattleCullMatrix(Scaled(0.01f));  // -100..100
    EXPECT_TRUE(IsStageBoxInView({90.0f, 0.0f, 0.0f, 1.0f}, 1.0f));
    EXPECT_FALSE(IsStageBoxInView({150.0f, 0.0f, 0.0f, 1.0f}, 10.0f));
    SetBattleCullMatrix(kept);
}

}  // namespace
