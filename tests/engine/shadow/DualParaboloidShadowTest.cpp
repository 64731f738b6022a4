#include <gtest/gtest.h>

#include <cmath>

#include "engine/shadow/DualParaboloidShadow.h"
#include "tests/engine/shadow/ShadowTestSetup.h"

namespace {

using namespace fzgl;
using shadowtest::AxisBox;

// The camera looks down -z at a receiver box; the light sits at the given point.
DualParaboloidShadowFit FocusedFit(Vector4 light, const OrientedBox& receiver, float range = 20) {
    ShadowSetup setup = shadowtest::MakeCameraSetup();
    setup.lightKind = kShadowLightPoint;
    setup.lightPosition = light;
    setup.lightRangeSq = range * range;
    setup.receiverCount = 1;
    DualParaboloidShadowFit fit;
    InitDualParaboloidFit(&fit);
    EXPECT_TRUE(ResetDualParaboloidFit(&fit, setup));
    FocusDualParaboloidShadow(&fit, setup, &receiver);
    return fit;
}

TEST(DualParaboloidShadow, ReceiversOnOneSideOpenOneHemisphere) {
    // The receivers from z -6.5 to -3.5; a light at z -8 sees them all in hemisphere 0.
    const OrientedBox box = AxisBox({0, 0, -5, 1}, 1.5f, 1.5f, 1.5f);
    DualParaboloidShadowFit fit = FocusedFit({0, 0, -8, 1}, box);
    EXPECT_EQ(fit.receiverMask, 1u);
    EXPECT_NEAR(fit.hemisphereRange[0], std::sqrt(1.5f * 1.5f * 2 + 4.5f * 4.5f), 1e-5f);
    EXPECT_EQ(fit.hemisphereRange[1], 0.0f);
    // Hemisphere 1 has no range: everything behind the light is refused.
    float depth = -1;
    EXPECT_FALSE(AddDualParaboloidCasterToHemisphere(&fit, AxisBox({0, 0, -9, 1}, 0.5f, 0.5f, 0.5f), &depth, 1));
    EXPECT_FALSE(AddDualParaboloidCasterToHemisphere(&fit, AxisBox({0, 0, -6, 1}, 0.5f, 0.5f, 0.5f), &depth, 2));
    // A light in the middle of the box reaches both.
    EXPECT_EQ(FocusedFit({0, 0, -5, 1}, box).receiverMask, 3u);
}

TEST(DualParaboloidShadow, CasterDistancesPerHemisphere) {
    const OrientedBox room = AxisBox({0, 0, -5, 1}, 1.5f, 1.5f, 1.5f);
    DualParaboloidShadowFit fit = FocusedFit({0, 0, -5, 1}, room);
    struct Case {
        OrientedBox box;
        uint32_t bits;
        float near0, near1;
    } cases[] = {
        // Straddles the light's x and y planes above it: near = z0 = 0.5.
        {AxisBox({0, 0, -4, 1}, 0.5f, 0.5f, 0.5f), 1, 0.5f, -1},
        {AxisBox({0, 0, -6, 1}, 0.5f, 0.5f, 0.5f), 2, -1, 0.5f},
        // Holds the light: both, at distance 0.
        {AxisBox({0, 0, -5, 1}, 0.5f, 0.5f, 0.5f), 3, 0, 0},
        // Off to the side: near = sqrt(1^2 + 0 + 0.5^2) in hemisphere 0.
        {AxisBox({1.5f, 0, -4, 1}, 0.5f, 0.5f, 0.5f), 1, std::sqrt(1.25f), -1},
        // Out of range.
        {AxisBox({0, 0, 10, 1}, 0.5f, 0.5f, 0.5f), 0, -1, -1},
    };
    for (const Case& c : cases) {
        DualParaboloidShadowFit f = fit;
        EXPECT_EQ(ProbeDualParaboloidCaster(f, c.box), c.bits);
        EXPECT_EQ(f.hitMask, 0u);
        float depths[2] = {-1, -1};
        EXPECT_EQ(AddDualParaboloidCaster(&f, c.box, depths), c.bits);
        EXPECT_EQ(f.hitMask, c.bits);
        EXPECT_NEAR(depths[0], c.near0, 1e-5f);
        EXPECT_NEAR(depths[1], c.near1, 1e-5f);
    }
}

TEST(DualParaboloidShadow, FitMirrorsHemisphereZeroAndKeepsTheOther) {
    const OrientedBox room = AxisBox({0, 0, -5, 1}, 1.5f, 1.5f, 1.5f);
    DualParaboloidShadowFit fit = FocusedFit({0, 0, -5, 1}, room);
    float depths[2];
    ASSERT_EQ(AddDualParaboloidCaster(&fit, AxisBox({0, 0, -4, 1}, 0.5f, 0.5f, 0.5f), depths), 1u);
    Matrix44 views[2], vps[2], first;
    vps[1].m[0][0] = 42.0f;
    float range[2], params[6];
    FitDualParaboloidShadow(&fit, views, vps, range, &first, params);
    // Near 0.5; far = the caster's far corner sqrt(0.5^2 + 0.5^2 + 1.5^2) + 1.
    EXPECT_FLOAT_EQ(range[0], 0.5f);
    EXPECT_NEAR(range[1], std::sqrt(2.75f) + 1, 1e-5f);
    EXPECT_EQ(vps[1].m[0][0], 42.0f);
    EXPECT_EQ(first.m[0][0], vps[0].m[0][0]);
    // The light goes to the origin and +z to -z in hemisphere 0's view.
    const Vector4 q = shadowtest::Project(views[0], {0, 0, -3, 1});
    EXPECT_FLOAT_EQ(q.x, 0);
    EXPECT_FLOAT_EQ(q.z, -2);
    EXPECT_FLOAT_EQ(params[2], -5);
    EXPECT_FLOAT_EQ(params[3], 1);
    EXPECT_NEAR(params[4] * range[0] + params[5], 0.0f, 1e-6f);
    EXPECT_NEAR(params[4] * range[1] + params[5], 1.0f, 1e-6f);
}

TEST(DualParaboloidShadow, NoCastersAndOtherLightKinds) {
    const OrientedBox room = AxisBox({0, 0, -5, 1}, 1.5f, 1.5f, 1.5f);
    DualParaboloidShadowFit fit = FocusedFit({0, 0, -5, 1}, room);
    Matrix44 views[2] = {}, vps[2] = {}, first;
    views[0].m[1][1] = vps[0].m[1][1] = 7.0f;
    float range[2], params[6];
    FitDualParaboloidShadow(&fit, views, vps, range, &first, params);
    EXPECT_EQ(range[0], kShadowFloatMax);
    EXPECT_EQ(views[0].m[1][1], 7.0f);
    EXPECT_EQ(vps[0].m[1][1], 7.0f);
    for (float p : params) EXPECT_TRUE(std::isfinite(p));
    // A reset for a spot light changes nothing.
    ShadowSetup spot{};
    spot.lightKind = kShadowLightSpot;
    fit.hitMask = 3;
    EXPECT_FALSE(ResetDualParaboloidFit(&fit, spot));
    EXPECT_EQ(fit.hitMask, 3u);
    EXPECT_EQ(fit.receiverMask, 3u);
}

}  // namespace
