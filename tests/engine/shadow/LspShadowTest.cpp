#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/math/MathMatrix.h"
#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/LspShadow.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowMath.h"
#include "tests/engine/shadow/ShadowTestSetup.h"

namespace {

using namespace fzgl;
using shadowtest::AxisBox;
using shadowtest::Project;

const Matrix44 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// A camera 5 above a ground plate, looking ahead and a little down; the light falls
// steeply from ahead, so the view and light directions are far from parallel.
struct LspScene {
    ShadowSetup setup;
    LspShadowParams params{};
    LspShadowFit fit{};
    std::vector<Vector4> points = std::vector<Vector4>(48 * 8);
    OrientedBox ground = AxisBox({0, -0.5f, -15, 1}, 20, 0.5f, 15);

    explicit LspScene(uint8_t mode, Vector4 light = shadowmath::Normalise3({0, -1, 0.3f, 0})) {
        setup = shadowtest::MakeCameraSetup({0, 5, 0, 1}, {0, 3, -10, 1}, 0.5f, 40.0f, 1.0f, 1.3f);
        setup.lightDirection = light;
        setup.receiverCount = 1;
        params.cosLimitLsp = 0.99f;
        params.cosLimitSqrt = 0.9f;
        params.mode = mode;
        params.autoWarpDistance = 1;
        fit.setup = &setup;
        fit.params = &params;
        fit.casterPoints = points.data();
        fit.casterPointCapacity = static_cast<uint32_t>(points.size());
        fit.offsetScale = 0.5f;
        fit.minWarpDistance = 1.0f;
        fit.warpDistance = 1.0f;
    }

    bool Focus() {
        EXPECT_TRUE(ResetLspFit(&fit));
        Vector4 forward;
        float c;
        DecideLspWarp(&params, setup, &forward, &c);
        if (params.lspEnabled) {
            SetLspLightSpace(&fit, forward, c);
            return FocusLspReceivers(&fit, &ground);
        }
        SetUniformLightSpace(&fit, forward);
        return FocusUniformReceivers(&fit, &ground);
    }

    bool Offer(const OrientedBox& box) {
        float depth;
        if (!params.lspEnabled) {
            BoundingBox b;
            if (!TestUniformCaster(fit, &b, box)) return false;
            MergeBoundingBoxes(&fit.casterBox, b);
            fit.hasCasters = 1;
            return true;
        }
        return params.mode < 2 ? AddLspCasterWeighted(&fit, box, &depth) : AddLspCaster(&fit, box, &depth);
    }
};

TEST(LspShadow, WarpSwitchesOffNearParallelWithoutTouchingSinGamma) {
    struct Case {
        float lightZ;
        bool enabled;
    } cases[] = {{-0.99f, false}, {0.99f, false}, {-0.5f, true}, {0.98f, true}};
    for (const Case& k : cases) {
        ShadowSetup setup = shadowtest::MakeCameraSetup();
        setup.lightDirection = Vector4{0, -std::sqrt(1 - k.lightZ * k.lightZ), k.lightZ, 0};
        LspShadowParams params{};
        params.cosLimitLsp = 0.99f;
        params.cosLimitSqrt = 0.7f;
        params.sinGamma = -7.0f;
        Vector4 forward;
        float c;
        DecideLspWarp(&params, setup, &forward, &c);
        EXPECT_EQ(params.lspEnabled != 0, k.enabled) << k.lightZ;
        EXPECT_EQ(params.useSqrtRule != 0, std::fabs(k.lightZ) < 0.7f);
        EXPECT_FLOAT_EQ(params.sinGamma, k.enabled ? std::sqrt(1 - k.lightZ * k.lightZ) : -7.0f);
    }
}

// A record whose camera basis and light view are both identity: camera view depth is
// light z.
struct BareLspFit {
    ShadowSetup setup{};
    LspShadowParams params{};
    LspShadowFit fit{};
    BareLspFit() {
        params.cameraBasis = kIdentity;
        fit.setup = &setup;
        fit.params = &params;
        fit.lightView = fit.lightWorld = kIdentity;
    }
};

TEST(LspShadow, ProjectionCentreKeepsTheMinimumWarpDistance) {
    // The extent's depths 1..2 are light z.
    struct Case {
        float warpDistance, minWarpDistance, d;
    } cases[] = {{1, 5, 4}, {10, 5, 9}};
    for (const Case& k : cases) {
        BareLspFit bare;
        LspShadowFit& fit = bare.fit;
        fit.warpDistance = k.warpDistance;
        fit.minWarpDistance = k.minWarpDistance;
        fit.depthPlane = Vector4{0, 0, 1, 0};
        Vector4 offset{0.25f, -0.5f, 3, 0};
        PlaceLspProjectionCentre(&fit, &offset, PerspectiveExtent{1, 1, 1, 2}, false);
        EXPECT_FLOAT_EQ(offset.x, -0.25f);
        EXPECT_FLOAT_EQ(offset.y, 0.5f);
        EXPECT_FLOAT_EQ(offset.z, k.d);
        EXPECT_FLOAT_EQ(fit.lightView.m[3][2], k.d);
        EXPECT_FLOAT_EQ(fit.depthPlane.w, -k.d);
        EXPECT_FLOAT_EQ(fit.warpExtent.near, 1 + k.d);
        EXPECT_FLOAT_EQ(fit.warpExtent.far, 2 + k.d);
        // Moved by -0.25 in x, the widest corners are x = -2.25 at depth 2 + d and -1.25 at 1 + d.
        EXPECT_FLOAT_EQ(fit.warpExtent.tanX, std::fmax(2.25f / (2 + k.d), 1.25f / (1 + k.d)));
    }
}

TEST(LspShadow, CasterDepthPullsTheWarpNearSideBack) {
    // Mode 3's placement: casters from light z -3 put minZ there, d = 5 + 3 = 8, and the
    // warp's near side comes back from 1 + 8 to 8 - 3 = 5; the depth plane moves by
    // d + (5 - 9) = 4.
    BareLspFit bare;
    LspShadowFit& fit = bare.fit;
    fit.warpDistance = 1;
    fit.minWarpDistance = 5;
    fit.casterBox = {{-1, -1, -3, 1}, {1, 1, 0, 1}};
    Vector4 offset{0, 0, 0, 0};
    PlaceLspProjectionCentre(&fit, &offset, PerspectiveExtent{1, 1, 1, 2}, true);
    EXPECT_FLOAT_EQ(offset.z, 8);
    EXPECT_FLOAT_EQ(fit.warpExtent.near, 5);
    EXPECT_FLOAT_EQ(fit.warpExtent.far, 10);
    EXPECT_FLOAT_EQ(fit.depthPlane.w, -4);
}

TEST(LspShadow, RecentringNeedsWeightsAndAnOrthoBoxNeedsWidth) {
    LspScene scene(0);
    ASSERT_TRUE(scene.Focus());
    ASSERT_TRUE(scene.Offer(AxisBox({0, 6, -12, 1}, 0.5f, 0.5f, 0.5f)));
    // Without weights the focus step's box and light view are used as they are.
    for (float& s : scene.fit.centroidSums) s = 0.0f;
    const Matrix44 lightView = scene.fit.lightView;
    Matrix44 out, want;
    RecentreLspWarpOnCasters(&scene.fit, &out);
    EXPECT_EQ(std::memcmp(&lightView, &scene.fit.lightView, sizeof lightView), 0);
    FitOrthoToBox(&want, scene.fit.casterBox, shadowmath::Product(lightView, scene.fit.warp));
    EXPECT_EQ(std::memcmp(&out, &want, sizeof out), 0);
    // A box of no width leaves the last frame's matrix.
    Matrix44 kept = kIdentity;
    FitOrthoToBox(&kept, BoundingBox{{1, 0, 0, 1}, {1, 1, 1, 1}}, kIdentity);
    EXPECT_EQ(std::memcmp(&kept, &kIdentity, sizeof kept), 0);
    FitOrthoToBox(&kept, BoundingBox{{0, 0, 1, 1}, {1, 1, 1, 1}}, kIdentity);
    EXPECT_EQ(std::memcmp(&kept, &kIdentity, sizeof kept), 0);
}

TEST(LspShadow, UniformCasterTestNeedsStrictOverlapAndNearness) {
    BareLspFit bare;
    LspShadowFit& fit = bare.fit;
    fit.receiverBox = {{0, 0, 0, 1}, {1, 1, 1, 1}};
    struct Case {
        Vector4 centre;
        bool accepted;
    } cases[] = {{{1, 0.5f, -1, 1}, true},     // overlaps x by half a unit
                 {{1.5f, 0.5f, -1, 1}, false}, // touches x = 1 at an edge only
                 {{0.5f, -0.5f, -1, 1}, false},// touches y = 0 at an edge only
                 {{0.5f, 0.5f, 1.5f, 1}, false},  // its near side at the receivers' far side
                 {{0.5f, 0.5f, 1.25f, 1}, true}};
    for (const Case& c : cases) {
        BoundingBox b;
        EXPECT_EQ(TestUniformCaster(fit, &b, AxisBox(c.centre, 0.5f, 0.5f, 0.5f)), c.accepted)
            << c.centre.x << " " << c.centre.y << " " << c.centre.z;
    }
}

TEST(LspShadow, CullBodyAcceptsCastersTowardsTheLightOnly) {
    for (uint8_t mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(mode));
        LspScene scene(mode);
        ASSERT_TRUE(scene.Focus());
        ASSERT_TRUE(scene.params.lspEnabled);
        EXPECT_EQ(scene.fit.focusValid, 1u);
        // Between the light and the ground, high above it: inside the open body.
        EXPECT_TRUE(scene.Offer(AxisBox({0, 6, -12, 1}, 0.5f, 0.5f, 0.5f)));
        // Under the ground: the same map x and y, but farther from the light.
        EXPECT_FALSE(scene.Offer(AxisBox({0, -6, -12, 1}, 0.5f, 0.5f, 0.5f)));
        // Far to the side.
        EXPECT_FALSE(scene.Offer(AxisBox({200, 3, -12, 1}, 0.5f, 0.5f, 0.5f)));
        EXPECT_EQ(scene.fit.hasCasters, 1u);
        EXPECT_GT(scene.fit.casterPointCount, 0u);
        if (mode < 2) {
            EXPECT_GT(scene.fit.centroidSums[4], 0.0f);
        }
    }
}

// Whatever refinement each mode takes, the accepted casters' clipped parts end up inside
// the map: x and y in [-1, 1], depth in [0, 1].
TEST(LspShadow, FitKeepsAcceptedCastersInTheMap) {
    for (uint8_t mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(mode));
        LspScene scene(mode);
        ASSERT_TRUE(scene.Focus());
        const OrientedBox casters[] = {AxisBox({-3, 2, -8, 1}, 1, 2, 1), AxisBox({4, 1, -20, 1}, 1, 1, 1),
                                       AxisBox({0, 0.5f, -5, 1}, 0.5f, 0.5f, 0.5f)};
        for (const OrientedBox& c : casters) scene.Offer(c);
        ASSERT_EQ(scene.fit.hasCasters, 1u);
        // The stored points are in the focus step's light space; carry them to the world.
        Matrix44 toWorld;
        Matrix44InverseCopy(&toWorld, &scene.fit.lightView);
        std::vector<Vector4> world;
        for (uint32_t i = 0; i < scene.fit.casterPointCount; ++i) {
            const Vector4 p = scene.points[i];
            world.push_back(Project(toWorld, Vector4{p.x / p.w, p.y / p.w, p.z / p.w, 1}));
        }
        Matrix44 out;
        FitLspShadowProjection(&scene.fit, &out);
        ASSERT_TRUE(shadowtest::AllFinite(out));
        for (const Vector4& p : world) {
            const Vector4 q = Project(out, p);
            EXPECT_LE(std::fabs(q.x), 1.0f + 1e-3f);
            EXPECT_LE(std::fabs(q.y), 1.0f + 1e-3f);
            EXPECT_GE(q.z, -1e-3f);
            EXPECT_LE(q.z, 1.0f + 1e-3f);
        }
    }
}

TEST(LspShadow, WithoutCastersEveryFitGivesTheCameraFallback) {
    for (uint8_t mode : {0, 2}) {
        for (bool parallel : {false, true}) {
            LspScene scene(mode, parallel ? shadowmath::Normalise3({0, -2, -10, 0}) : shadowmath::Normalise3({0, -1, 0.3f, 0}));
            scene.Focus();
            EXPECT_EQ(scene.params.lspEnabled != 0, !parallel);
            Matrix44 out;
            FitLspShadowProjection(&scene.fit, &out);
            EXPECT_EQ(out.m[3][3], 80.0f);
            EXPECT_EQ(out.m[0][0], scene.setup.cameraView.m[0][0]);
        }
    }
}

TEST(LspShadow, UniformFallbackCentresAndSnapsByTexelsPlusTwo) {
    ShadowSetup setup = shadowtest::MakeCameraSetup();
    LspShadowParams params{};
    LspShadowFit fit{};
    fit.setup = &setup;
    fit.params = &params;
    fit.lightView = kIdentity;
    fit.hasCasters = 1;
    fit.receiverBox = {{0, 0, 0, 1}, {4, 2, 10, 1}};
    fit.casterBox = {{1, -1, -3, 1}, {3, 3, 1, 1}};
    Matrix44 out;
    FitLspUniformFallback(&fit, &out, nullptr);
    // Box x [1, 3], y [0, 2]; depth from the casters' near -3 to the overlap's far 1.
    EXPECT_FLOAT_EQ(fit.lightView.m[3][0], -2);
    EXPECT_FLOAT_EQ(fit.lightView.m[3][1], -1);
    const Vector4 a = Project(out, {1, 0, -3, 1}), b = Project(out, {3, 2, 1, 1});
    EXPECT_FLOAT_EQ(a.x, 1);
    EXPECT_FLOAT_EQ(a.y, -1);
    EXPECT_FLOAT_EQ(a.z, 0);
    EXPECT_FLOAT_EQ(b.x, -1);
    EXPECT_FLOAT_EQ(b.z, 1);
    EXPECT_EQ(fit.casterNearMin, kShadowFloatMax);
    // Stabilised: the receivers' box and the nearest caster; a map of 6 x 6 texels snaps
    // to (width / 8): x -2 - fmod(-2, 0.5) = -2, y -1 - fmod(-1, 0.25) = -1 ... so offset
    // the box by a quarter to see the snap.
    fit.lightView = kIdentity;
    params.stabilise = 1;
    fit.casterNearMin = -2;
    fit.receiverBox = {{0.1f, 0.1f, 0, 1}, {4.1f, 2.1f, 10, 1}};
    const uint32_t resolution[4] = {0, 0, 6, 6};
    FitLspUniformFallback(&fit, &out, resolution);
    // Translation -2.1 snapped to multiples of 4 / 8 = 0.5 towards zero: -2.0;
    // -1.1 to multiples of 2 / 8 = 0.25: -1.0.
    EXPECT_NEAR(fit.lightView.m[3][0], -2.0f, 1e-5f);
    EXPECT_NEAR(fit.lightView.m[3][1], -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Project(out, {0, 0, -2, 1}).z, 0.0f);
}

TEST(LspShadow, CasterPointsStopAtTheCapacity) {
    LspScene scene(0);
    scene.fit.casterPointCapacity = 5;
    ASSERT_TRUE(scene.Focus());
    EXPECT_TRUE(scene.Offer(AxisBox({0, 6, -12, 1}, 0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(scene.fit.casterPointCount, 5u);
    EXPECT_GT(scene.fit.casterPointsDropped, 0u);
    for (size_t i = 5; i < scene.points.size(); ++i) EXPECT_EQ(scene.points[i].x, 0.0f);
}

TEST(LspShadow, ZeroOrNonFiniteLightLeavesEveryOutputFinite) {
    for (Vector4 light : {Vector4{0, 0, 0, 0}, Vector4{NAN, 0, 0, 0}}) {
        for (uint8_t mode : {0, 3}) {
            LspScene scene(mode, light);
            EXPECT_FALSE(scene.Focus());
            EXPECT_EQ(scene.fit.focusValid, 0u);
            EXPECT_TRUE(shadowtest::AllFinite(scene.fit.lightView));
            Matrix44 out;
            FitLspShadowProjection(&scene.fit, &out);
            EXPECT_TRUE(shadowtest::AllFinite(out));
        }
    }
}

}  // namespace
