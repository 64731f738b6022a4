/*
 * Checks the arithmetic behind the sky plane's constants by calling the functions directly, with
 * no device, shader or recorded commands. Scalar helpers for far depth, elevation ramp, half
 * texels and parameter-set matching are compared with small tables of inputs. The ray matrix is
 * checked by sending clip positions through it and looking at the directions that come out, and
 * the scattering block by values worked out by hand. The tests share no state, so each can be read
 * and run alone.
 */
#include "engine/environment/SkyPlaneValues.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fzgl;

namespace {

constexpr float kDegree = 3.1415927f / 180.0f;

// Unreversed, the far plane is at 1, 1 and 0 for conventions 0, 2 and 4. Reversed, it is at 0
// under convention 2 but at -1 under the other two, so reversal is not simply one minus the depth.
TEST(SkyPlaneValues, FarDepthByConventionAndReversedDepth) {
    struct Case {
        bool reversed;
        std::uint32_t convention;
        float depth;
    } cases[] = {{false, 0, 1.0f}, {false, 2, 1.0f}, {false, 4, 0.0f},
                 {true, 0, -1.0f}, {true, 2, 0.0f},  {true, 4, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reversed << " " << c.convention);
        EXPECT_EQ(SkyFarDepth(c.reversed, c.convention), c.depth);
    }
    // The device keeps a 0..1 clip depth: the value the sky reads is 2.
    EXPECT_EQ(GetDepthConvention(), 2u);
}

TEST(SkyPlaneValues, ElevationRampIsZeroAtFifteenDegreesUpAndOneAtFifteenDown) {
    const Vector4 ramp = SkyElevationRamp(kSkyRampStartDegrees * kDegree, kSkyRampEndDegrees * kDegree);
    // The ramp is applied to the sine of the elevation, which is the y of a unit direction, so a
    // shader needs no inverse trigonometry. The horizon therefore gives ramp.y alone, 0.5.
    auto at = [&](float degrees) { return ramp.x * std::sin(degrees * kDegree) + ramp.y; };
    EXPECT_NEAR(at(15.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(at(-15.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(at(0.0f), 0.5f, 1e-6f);
    // k = 1 / (cos 105 - cos 75) = -1 / (2 sin 15).
    EXPECT_NEAR(ramp.x, -1.0f / (2.0f * std::sin(15.0f * kDegree)), 1e-5f);
}

TEST(SkyPlaneValues, HalfTexelAndParameterSetMatching) {
    float half[2];
    SkyHalfTexel(half, 256, 64);
    EXPECT_EQ(half[0], 0.5f / 256.0f);
    EXPECT_EQ(half[1], 0.5f / 64.0f);
    // A width of zero must give 0 and not the infinity that dividing by it would.
    SkyHalfTexel(half, 0, 1);
    EXPECT_EQ(half[0], 0.0f);

    // Each set is two flags and a number. Against a, b changes only the value of a set flag (1 to
    // 5), c turns the second flag on, and d changes the number. The last argument is the set's
    // size in bytes.
    const std::uint32_t a[3] = {1, 0, 7}, b[3] = {5, 0, 7}, c[3] = {1, 1, 7}, d[3] = {1, 0, 8};
    EXPECT_TRUE(SkyParameterSetsMatch(a, b, 12)); // flags compare as booleans
    EXPECT_FALSE(SkyParameterSetsMatch(a, c, 12));
    EXPECT_FALSE(SkyParameterSetsMatch(a, d, 12));
    EXPECT_TRUE(SkyParameterSetsMatch(a, d, 8)); // no number in a set of two words
}

TEST(SkyPlaneValues, RayMatrixTurnsClipPositionsWithTheCameraAndIgnoresTheEye) {
    Matrix44 projection, view, ray;
    MatrixPerspectiveFov(&projection, 60.0f * kDegree, 16.0f / 9.0f, 1.0f, 1000.0f, 2, 1.0f);
    // The lambda holds ray by reference, so it uses whatever matrix was built last. It multiplies
    // a row vector by the matrix and normalises, since only the direction matters.
    auto direction = [&](float x, float y) {
        const float clip[4] = {x, y, 1.0f, 1.0f};
        float d[4];
        for (int c = 0; c < 4; ++c)
            d[c] = clip[0] * ray.m[0][c] + clip[1] * ray.m[1][c] + clip[2] * ray.m[2][c] + clip[3] * ray.m[3][c];
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        return Vector4{d[0] / len, d[1] / len, d[2] / len, 0.0f};
    };
    // A camera at (100, 50, -30) looking along +x; the camera looks down its own -z.
    Matrix44 world;
    // The rows of world are the camera's axes. Looking along +x with y up puts the camera's right
    // on +z, and its z axis on -x because it looks down -z. The identity supplies the y row.
    Matrix44Identity(&world);
    world.m[0][0] = 0; world.m[0][2] = 1;  // camera x axis -> world +z
    world.m[2][0] = -1; world.m[2][2] = 0; // camera z axis -> world -x
    world.m[3][0] = 100; world.m[3][1] = 50; world.m[3][2] = -30;
    Matrix44InverseCopy(&view, &world);
    BuildSkyRayMatrix(&ray, view, projection);
    Vector4 centre = direction(0.0f, 0.0f);
    EXPECT_NEAR(centre.x, 1.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-5f);
    // The top of the screen looks up by half the field of view.
    Vector4 top = direction(0.0f, 1.0f);
    // Half of the 60 degree field is 30 degrees, so y should be 0.5.
    EXPECT_NEAR(top.y, std::sin(30.0f * kDegree), 1e-4f);
    // The sine alone would also accept a ray leaning backwards.
    EXPECT_GT(top.x, 0.0f);
    const Matrix44 first = ray;
    // Only the eye moves, by thousands of units. Any translation left in the ray matrix would show
    // far above the tolerance.
    world.m[3][0] = -5000; world.m[3][1] = 9000;
    Matrix44InverseCopy(&view, &world);
    BuildSkyRayMatrix(&ray, view, projection);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(ray.m[r][c], first.m[r][c], 1e-4f);
}

TEST(SkyPlaneValues, ScatteringConstantsForFixedInputs) {
    S_SKY_SCATTERING p;
    p.rayleigh = Vector4{1.0f, 2.0f, 0.0f, 0.0f};
    p.mie = Vector4{1.0f, 0.0f, 1e-6f, 0.0f};
    p.mieAsymmetry = 0.5f;
    p.extinction = 4.0f;
    p.scalar = 9.0f;
    p.nearDistance = 10.0f;
    p.farDistance = 50.0f;
    p.sunIntensity = 2.0f;
    S_SKY_SCATTERING_BLOCK b;
    ComputeScatteringConstants(&b, Vector4{1.0f, 0.5f, 2.0f, 1.0f}, Vector4{1.0f, 0.5f, 0.25f, 0.75f}, p,
                               Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    // beta = (2, 2, 1e-6); q = (4/2 x 1, 4/2 x 0.5, 1e-6 kept as it is x 2) = (2, 1, 2e-6).
    EXPECT_FLOAT_EQ(b.v[0].x, -2.0f);
    // In the third channel beta is just 1e-6. Dividing the extinction of 4 by it would give 4
    // million, so that channel keeps the small value instead.
    EXPECT_FLOAT_EQ(b.v[0].z, -1e-6f);
    EXPECT_EQ(b.v[0].w, 9.0f);
    EXPECT_FLOAT_EQ(b.v[1].x, 2.0f);
    EXPECT_FLOAT_EQ(b.v[1].z, 0.5f);
    EXPECT_EQ(b.v[1].w, 0.75f);
    // 0.059683103 is 3 / (16 pi), the constant of the Rayleigh phase function; it multiplies the
    // Rayleigh coefficient and q.
    EXPECT_FLOAT_EQ(b.v[2].x, 1.0f * 0.059683103f * 2.0f);
    EXPECT_FLOAT_EQ(b.v[2].y, 2.0f * 0.059683103f * 1.0f);
    // With an asymmetry g of 0.5, -2g is -1 here and 1 + g x g is 1.25 in the next vector's w: the
    // two terms of the Henyey-Greenstein denominator.
    EXPECT_EQ(b.v[2].w, -1.0f);
    EXPECT_FLOAT_EQ(b.v[3].x, 0.25f / 12.566371f * 2.0f);
    EXPECT_FLOAT_EQ(b.v[3].z, 1e-6f * 0.25f / 12.566371f * 2e-6f);
    EXPECT_EQ(b.v[3].w, 1.25f);
    // Planet constants for an eye on the ground: a = 6.378e6, b = 10000.
    EXPECT_EQ(b.v[4].x, -6.378e6f);
    // At height 0 the whole atmosphere is above the eye: 2ab is 1.2756e11, and b squared adds 1e8.
    EXPECT_FLOAT_EQ(b.v[4].z, 2.0f * 6.378e6f * 10000.0f + 1e8f);
    EXPECT_FLOAT_EQ(b.inverseRange, 1.0f / 40.0f);
    EXPECT_EQ(b.nearDistance, 10.0f);
}

} // namespace
