#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowFit.h"
#include "engine/shadow/ShadowMath.h"
#include "tests/engine/shadow/ShadowTestSetup.h"

namespace {

using namespace fzgl;
using shadowtest::AxisBox;
using shadowtest::MakeCameraSetup;
using shadowtest::Project;

DirectionalShadowFit EmptyDirectionalFit() {
    DirectionalShadowFit f{};
    f.receiverBounds = f.casterBounds = kEmptyBoundingBox;
    f.depthRange = kShadowFloatMax;
    return f;
}

// The owner's directional caster acceptance (light-view bounds nearer than the receivers'
// far side and overlapping them strictly in x and y), as the tests need casters.
bool AcceptCaster(DirectionalShadowFit* fit, const OrientedBox& box, const Matrix44& lightView) {
    BoundingBox b;
    TransformOrientedBoxBounds(&b, box, lightView, fit->lightWorld);
    const BoundingBox& r = fit->receiverBounds;
    if (b.min.z >= r.max.z) return false;
    if (!(shadowmath::MaxF(b.min.x, r.min.x) < shadowmath::MinF(b.max.x, r.max.x))) return false;
    if (!(shadowmath::MaxF(b.min.y, r.min.y) < shadowmath::MinF(b.max.y, r.max.y))) return false;
    MergeBoundingBoxes(&fit->casterBounds, b);
    fit->hasCasters = 1;
    return true;
}

TEST(ShadowFit, UpHintSwitchesNearVertical) {
    struct Case {
        float y;
        bool zUp;
    } cases[] = {{-1.0f, true}, {1.0f, true}, {0.9988079f, true}, {-0.99881f, true}, {0.9988f, false},
                 {0.0f, false}, {1.0011921f, true}, {1.0012f, false}};
    for (const Case& c : cases) EXPECT_EQ(GetShadowUpHint(Vector4{0, c.y, 0, 0}).z == 1.0f, c.zUp) << c.y;
}

TEST(ShadowFit, DirectionalFitOfACubeUnderALightStraightDown) {
    // Camera at the origin looking down -z; the unit cube at (0, 0, -5); light along -y.
    ShadowSetup setup = MakeCameraSetup();
    setup.lightDirection = Vector4{0, -1, 0, 0};
    setup.receiverCount = 1;
    const OrientedBox cube = AxisBox({0, 0, -5, 1}, 0.5f, 0.5f, 0.5f);
    DirectionalShadowFit fit = EmptyDirectionalFit();
    Matrix44 lightView;
    ASSERT_TRUE(FocusDirectionalShadow(&fit, &lightView, setup, &cube));
    EXPECT_EQ(fit.hasReceivers, 1u);
    // Light space is (x, z, -y): the cube spans x [-0.5, 0.5], y [-5.5, -4.5], z [-0.5, 0.5].
    const float want[6] = {-0.5f, -5.5f, -0.5f, 0.5f, -4.5f, 0.5f};
    const float got[6] = {fit.receiverBounds.min.x, fit.receiverBounds.min.y, fit.receiverBounds.min.z,
                          fit.receiverBounds.max.x, fit.receiverBounds.max.y, fit.receiverBounds.max.z};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << i;
    // A caster 2.5 above the cube, wider than it.
    ASSERT_TRUE(AcceptCaster(&fit, AxisBox({0, 2.5f, -5, 1}, 1, 0.5f, 1), lightView));
    Matrix44 vp;
    ShadowDepthParams depth;
    FitDirectionalShadowProjection(&fit, &vp, &lightView, &depth, &setup);
    // Depth runs over the casters only: near is the caster's top (z = -3), far the
    // nearer of the two boxes' far sides, the caster's bottom (z = -2); x and y cover the
    // receivers under the caster.
    EXPECT_FLOAT_EQ(fit.depthRange, 1.0f);
    struct Case {
        Vector4 world, clip;
    } cases[] = {{{0.5f, 2, -4.5f, 1}, {-1, 1, 1, 1}},
                 {{-0.5f, -0.5f, -5.5f, 1}, {1, -1, 3.5f, 1}},
                 {{0, 3, -5, 1}, {0, 0, 0, 1}}};
    for (const Case& c : cases) {
        const Vector4 q = Project(vp, c.world);
        EXPECT_NEAR(q.x, c.clip.x, 1e-5f);
        EXPECT_NEAR(q.y, c.clip.y, 1e-5f);
        EXPECT_NEAR(q.z, c.clip.z, 1e-5f);
    }
    // depth = -(a z + b) / (c z + d) gives the light-view depth back.
    for (float z : {0.0f, 0.5f, 1.0f})
        EXPECT_NEAR(-(depth.row0.z * z + depth.row0.w) / (depth.row1.z * z + depth.row1.w), -3.0f + z, 1e-5f);
}

TEST(ShadowFit, FallbacksWithoutReceiversOrCasters) {
    ShadowSetup setup = MakeCameraSetup();
    setup.lightDirection = Vector4{0, -1, 0, 0};
    DirectionalShadowFit fit = EmptyDirectionalFit();
    Matrix44 lightView{}, vp;
    ShadowDepthParams depth{};
    EXPECT_FALSE(FocusDirectionalShadow(&fit, &lightView, setup, nullptr));
    FitDirectionalShadowProjection(&fit, &vp, &lightView, &depth, &setup);
    EXPECT_EQ(vp.m[3][3], 20.0f);  // the camera view with [3][3] = 2 far
    EXPECT_EQ(vp.m[0][0], setup.cameraView.m[0][0]);
    FitDirectionalShadowProjection(&fit, &vp, &lightView, &depth, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(vp.m[r][c], r == 3 && c == 3 ? 1.0f : 0.0f);
    PointShadowFit point{};
    FitPointShadowProjection(&point, &vp, lightView, &depth);
    EXPECT_EQ(vp.m[3][3], 1.0f);
    EXPECT_EQ(vp.m[0][0], 0.0f);
}

TEST(ShadowFit, DegenerateBoxKeepsTheLastFrame) {
    DirectionalShadowFit fit = EmptyDirectionalFit();
    fit.hasReceivers = fit.hasCasters = 1;
    fit.receiverBounds = {{0, 0, 0, 1}, {0, 2, 2, 1}};  // zero width
    fit.casterBounds = {{-1, -1, -1, 1}, {1, 3, 1, 1}};
    Matrix44 lightView{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Matrix44 vp;
    for (auto& row : vp.m)
        for (float& v : row) v = 9.0f;
    ShadowDepthParams depth{{5, 5, 5, 5}, {5, 5, 5, 5}};
    FitDirectionalShadowProjection(&fit, &vp, &lightView, &depth, nullptr);
    EXPECT_EQ(vp.m[1][2], 9.0f);
    EXPECT_EQ(depth.row0.z, 5.0f);
    EXPECT_EQ(fit.depthRange, kShadowFloatMax);
    EXPECT_FLOAT_EQ(lightView.m[3][1], -1.0f);  // the centring still happened
}

TEST(ShadowFit, ZeroOrNonFiniteLightFindsNoReceivers) {
    const OrientedBox cube = AxisBox({0, 0, -5, 1}, 0.5f, 0.5f, 0.5f);
    for (Vector4 direction : {Vector4{0, 0, 0, 0}, Vector4{1.0e-6f, 0, 0, 0}, Vector4{NAN, -1, 0, 0},
                              Vector4{INFINITY, 0, 0, 0}}) {
        ShadowSetup setup = MakeCameraSetup();
        setup.lightDirection = direction;
        setup.lightPosition = Vector4{0, 5, -5, 1};
        setup.spotAngle = 0.5f;
        setup.spotRangeSq = 100;
        setup.receiverCount = 1;
        DirectionalShadowFit fit = EmptyDirectionalFit();
        Matrix44 lightView{}, vp;
        ShadowDepthParams depth{};
        EXPECT_FALSE(FocusDirectionalShadow(&fit, &lightView, setup, &cube));
        EXPECT_EQ(fit.hasReceivers, 0u);
        FitDirectionalShadowProjection(&fit, &vp, &lightView, &depth, &setup);
        EXPECT_TRUE(shadowtest::AllFinite(vp));
        EXPECT_TRUE(shadowtest::AllFinite(lightView));
        SpotShadowFit spot{};
        spot.receiverExtent = spot.casterExtent = kEmptyExtent;
        FocusSpotShadow(&spot, &lightView, setup, &cube);
        EXPECT_EQ(spot.hasReceivers, 0u);
        EXPECT_TRUE(shadowtest::AllFinite(lightView));
    }
}

TEST(ShadowFit, StabilisedSizesAreDiameterHalvings) {
    // The frustum diameter D of the camera; receiver and caster widths of 0.3 D and 0.6 D
    // give D / 2 and D (the 100 / 30 and 100 / 60 cases).
    ShadowSetup setup = MakeCameraSetup();
    setup.lightDirection = Vector4{0, -1, 0, 0};
    ConvexHexahedron camera;
    BuildCameraFrustumBody(&camera, setup);
    const Vector4* c = camera.corner;
    const float d = std::sqrt(shadowmath::MaxF(shadowmath::MaxF(DistanceSquared(c[5], c[2]), DistanceSquared(c[3], c[4])),
                                               DistanceSquared(c[5], c[3])));
    struct Case {
        float width, size;
    } cases[] = {{0.3f * d, 0.5f * d}, {0.6f * d, d}, {0.2f * d, 0.25f * d}};
    for (const Case& k : cases) {
        DirectionalShadowFit fit = EmptyDirectionalFit();
        fit.stabilise = 1;
        fit.resolutionX = fit.resolutionY = 256;
        fit.hasReceivers = fit.hasCasters = 1;
        fit.receiverBounds = {{0.3f, 0.7f, 0, 1}, {0.3f + k.width, 0.7f + k.width, 4, 1}};
        fit.casterBounds = fit.receiverBounds;
        Matrix44 lightView;
        MakeLookToViewMatrix(&lightView, setup.lightDirection, GetShadowUpHint(setup.lightDirection),
                             setup.cameraPosition);
        Matrix44 vp;
        ShadowDepthParams depth;
        FitDirectionalShadowProjection(&fit, &vp, &lightView, &depth, &setup);
        EXPECT_NEAR(-2.0f / vp.m[0][0], k.size, 1e-4f * d);
        EXPECT_NEAR(2.0f / vp.m[2][1], k.size, 1e-4f * d);  // light y is world z here
        // The translation is a whole number of texels.
        for (int axis = 0; axis < 2; ++axis) {
            const float texels = lightView.m[3][axis] / (k.size / 256.0f);
            EXPECT_NEAR(texels, std::round(texels), 1e-3f) << axis;
        }
    }
}

TEST(ShadowFit, StabilisedMapSizeSurvivesCameraTurns) {
    // A ground plate far larger than the view, lit from above; whatever the camera's yaw,
    // the map width stays D / 2^k for a whole k.
    std::mt19937 rng(1450);
    std::uniform_real_distribution<float> yaw(0.0f, 6.2831853f);
    const OrientedBox ground = AxisBox({0, -1, 0, 1}, 200, 0.5f, 200);
    for (int n = 0; n < 40; ++n) {
        const float a = yaw(rng);
        ShadowSetup setup = MakeCameraSetup({0, 2, 0, 1}, {std::sin(a), 1.5f, std::cos(a), 1}, 0.5f, 30.0f, 1.0f, 1.5f);
        setup.lightDirection = shadowmath::Normalise3({0.2f, -1, 0.1f, 0});
        setup.receiverCount = 1;
        DirectionalShadowFit fit = EmptyDirectionalFit();
        fit.stabilise = 1;
        fit.resolutionX = fit.resolutionY = 512;
        Matrix44 lightView, vp;
        ASSERT_TRUE(FocusDirectionalShadow(&fit, &lightView, setup, &ground));
        ASSERT_TRUE(AcceptCaster(&fit, AxisBox({0, 0, 0, 1}, 3, 1, 3), lightView));
        ShadowDepthParams depth;
        FitDirectionalShadowProjection(&fit, &vp, &lightView, &depth, &setup);
        ConvexHexahedron camera;
        BuildCameraFrustumBody(&camera, setup);
        const Vector4* c = camera.corner;
        const float d = std::sqrt(shadowmath::MaxF(
            shadowmath::MaxF(DistanceSquared(c[5], c[2]), DistanceSquared(c[3], c[4])), DistanceSquared(c[5], c[3])));
        // The light view is a rotation, so column 0's length is the projection's 1 / half width.
        const float size = 2.0f / std::sqrt(vp.m[0][0] * vp.m[0][0] + vp.m[1][0] * vp.m[1][0] + vp.m[2][0] * vp.m[2][0]);
        const float k = std::log2(d / size);
        EXPECT_NEAR(k, std::round(k), 1e-4f);
    }
}

TEST(ShadowFit, PointLightStaysWithinRangeAndMinNear) {
    ShadowSetup setup = MakeCameraSetup();
    setup.lightPosition = Vector4{0, 5, -5, 1};
    setup.lightRangeSq = 100;
    setup.receiverCount = 1;
    const OrientedBox cube = AxisBox({0, 0, -5, 1}, 0.5f, 0.5f, 0.5f);
    PointShadowFit fit{};
    fit.receiverExtent = fit.casterExtent = kEmptyExtent;
    fit.minNear = 4.7f;
    Matrix44 lightView, vp;
    ASSERT_TRUE(FocusPointShadow(&fit, &lightView, setup, &cube));
    EXPECT_EQ(fit.hasReceivers, 1u);
    EXPECT_EQ(fit.lightPosition.w, 0.0f);
    EXPECT_FLOAT_EQ(fit.receiverExtent.near, 4.7f);  // the top face is nearer than minNear
    EXPECT_LE(fit.receiverExtent.far, 10.0f);
    // The cube seen from the light fits in the map once a caster as wide is offered.
    fit.casterExtent = fit.receiverExtent;
    fit.hasCasters = 1;
    ShadowDepthParams depth;
    FitPointShadowProjection(&fit, &vp, lightView, &depth);
    Vector4 corners[8];
    MakeOrientedBoxCorners(corners, cube);
    for (const Vector4& p : corners) {
        const Vector4 q = Project(vp, p);
        EXPECT_LE(std::fabs(q.x), 1.0f + 1e-4f);
        EXPECT_LE(std::fabs(q.y), 1.0f + 1e-4f);
    }
    EXPECT_NEAR(1.0f / depth.row1.w, 4.7f, 1e-5f);
    // Out of range: the same cube under a light of range 3 counts for nothing.
    setup.lightRangeSq = 9;
    PointShadowFit far{};
    far.receiverExtent = far.casterExtent = kEmptyExtent;
    setup.lightPosition = Vector4{0, 9, -5, 1};
    EXPECT_FALSE(FocusPointShadow(&far, &lightView, setup, &cube));
    EXPECT_EQ(far.hasReceivers, 0u);
}

TEST(ShadowFit, SpotFitOfACubeUnderALightStraightDown) {
    ShadowSetup setup = MakeCameraSetup();
    setup.lightPosition = Vector4{0, 5, -5, 1};
    setup.lightDirection = Vector4{0, -1, 0, 0};
    setup.spotRangeSq = 100;
    setup.spotAngle = 0.5f;
    setup.receiverCount = 1;
    const OrientedBox cube = AxisBox({0, 0, -5, 1}, 0.5f, 0.5f, 0.5f);
    SpotShadowFit fit{};
    fit.receiverExtent = fit.casterExtent = kEmptyExtent;
    fit.minNear = 1e-5f;
    Matrix44 lightView, vp;
    // The cube's top corners at depth 4.5, 0.5 off the axis: tan 1/9; the cone narrows to
    // twice that angle, tan(2 atan(1/9)) = 0.225.
    EXPECT_NEAR(FocusSpotShadow(&fit, &lightView, setup, &cube), 0.225f, 1e-5f);
    EXPECT_EQ(fit.hasReceivers, 1u);
    EXPECT_NEAR(fit.receiverExtent.near, 4.5f, 1e-5f);
    EXPECT_NEAR(fit.receiverExtent.far, 5.5f, 1e-5f);
    EXPECT_NEAR(fit.receiverExtent.tanX, 1.0f / 9.0f, 1e-5f);
    // A caster from depth 2 to 5: the near plane follows it, the far plane the caster.
    fit.casterExtent = PerspectiveExtent{0.2f, 0.2f, 2.0f, 5.0f};
    fit.hasCasters = 1;
    ShadowDepthParams depth;
    FitSpotShadowProjection(&fit, &vp, lightView, &depth);
    EXPECT_FLOAT_EQ(fit.depthRange, 3.0f);
    for (float z : {0.0f, 1.0f})
        EXPECT_NEAR(-(depth.row0.z * z + depth.row0.w) / (depth.row1.z * z + depth.row1.w), 2.0f + 3.0f * z, 1e-5f);
    const Vector4 q = Project(vp, {0.5f, 0.5f, -4.5f, 1});
    EXPECT_NEAR(std::fabs(q.x), 1.0f, 1e-4f);
}

// Seeded cameras, lights and boxes: whatever the owner accepts is inside the map.
TEST(ShadowFit, AcceptedCastersAndVisibleReceiversProjectIntoTheMap) {
    std::mt19937 rng(166);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // Single-precision bounds of points some tens of units out, over map half-sizes of
    // about a unit: agreement to a thousandth of the map.
    constexpr float kMapSlack = 1e-3f;
    int fitted = 0;
    for (int n = 0; n < 300; ++n) {
        ShadowSetup setup = MakeCameraSetup({u(rng) * 3, 2 + u(rng), u(rng) * 3, 1}, {u(rng) * 4, 0, -6 + u(rng) * 3, 1},
                                            0.5f, 25.0f, 1.0f + 0.3f * u(rng), 1.3f);
        setup.lightDirection = shadowmath::Normalise3({u(rng), -1.0f - std::fabs(u(rng)), u(rng), 0});
        OrientedBox receivers[3];
        for (OrientedBox& r : receivers) r = AxisBox({u(rng) * 6, u(rng), -6 + u(rng) * 6, 1}, 1 + u(rng) * 0.5f, 0.5f, 1.5f);
        setup.receiverCount = 3;
        DirectionalShadowFit fit = EmptyDirectionalFit();
        Matrix44 lightView;
        if (!FocusDirectionalShadow(&fit, &lightView, setup, receivers)) continue;
        OrientedBox casters[6];
        bool accepted[6];
        for (int i = 0; i < 6; ++i) {
            casters[i] = AxisBox({u(rng) * 8, 2 + 2 * u(rng), -6 + u(rng) * 8, 1}, 0.5f, 1, 0.5f);
            accepted[i] = AcceptCaster(&fit, casters[i], lightView);
        }
        if (!fit.hasCasters) continue;
        Matrix44 vp;
        ShadowDepthParams depth;
        const Matrix44 unshifted = lightView;
        FitDirectionalShadowProjection(&fit, &vp, &lightView, &depth, &setup);
        ++fitted;
        // An accepted caster's part over the receivers is in the map, never cut by near.
        for (int i = 0; i < 6; ++i) {
            BoundingBox b;
            TransformOrientedBoxBounds(&b, casters[i], unshifted, fit.lightWorld);
            if (!accepted[i]) {
                const BoundingBox& r = fit.receiverBounds;
                EXPECT_TRUE(b.min.z >= r.max.z || b.max.x <= r.min.x || b.min.x >= r.max.x || b.max.y <= r.min.y ||
                            b.min.y >= r.max.y);
                continue;
            }
            Vector4 corners[8];
            MakeOrientedBoxCorners(corners, casters[i]);
            for (const Vector4& p : corners) EXPECT_GE(Project(vp, p).z, -kMapSlack);
        }
        // The receivers' visible points under the casters project into [-1, 1]^2, and into
        // depth [0, 1] where they also lie within the casters' depth.
        ConvexHexahedron camera;
        BuildCameraFrustumBody(&camera, setup);
        for (const OrientedBox& r : receivers) {
            ConvexHexahedron body;
            BuildReceiverBody(&body, r);
            ClipPointSet set;
            set.count = 0;
            IntersectHexahedra(&set, body, camera);
            for (uint32_t i = 0; i < set.count; ++i) {
                const Vector4 l = Project(unshifted, set.point[i]);
                if (l.x < fit.casterBounds.min.x || l.x > fit.casterBounds.max.x || l.y < fit.casterBounds.min.y ||
                    l.y > fit.casterBounds.max.y)
                    continue;
                const Vector4 q = Project(vp, set.point[i]);
                EXPECT_LE(std::fabs(q.x), 1.0f + kMapSlack);
                EXPECT_LE(std::fabs(q.y), 1.0f + kMapSlack);
                if (l.z < fit.casterBounds.min.z || l.z > fit.casterBounds.max.z) continue;
                EXPECT_GE(q.z, -kMapSlack);
                EXPECT_LE(q.z, 1.0f + kMapSlack);
            }
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(fitted, 50);
}

}  // namespace

namespace {

// The owner's spot caster acceptance: the caster's sphere against the lit cone, then its
// corners grow the caster extent.
bool AcceptSpotCaster(SpotShadowFit* fit, const OrientedBox& box, const Matrix44& lightView) {
    const OrientedBox r = shadowmath::TransformBox(box, lightView);
    const Vector4 diagonal = shadowmath::Add4(shadowmath::Add4(r.halfAxis0, r.halfAxis1), r.halfAxis2);
    const BoundingSphere s{r.centre.x, r.centre.y, r.centre.z, std::sqrt(shadowmath::Dot3(diagonal, diagonal))};
    if (!SphereTouchesSpotCone(s, fit->coneTangent, fit->receiverExtent.far)) return false;
    Vector4 corners[8];
    MakeOrientedBoxCorners(corners, r);
    ExtendExtentByPoints(&fit->casterExtent, corners, 8);
    fit->hasCasters = 1;
    return true;
}

TEST(ShadowFit, SpotCastersAreNeverCutByTheNearPlane) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int fitted = 0;
    for (int n = 0; n < 200; ++n) {
        ShadowSetup setup = MakeCameraSetup({u(rng), 2, u(rng), 1}, {u(rng) * 2, 0, -6, 1}, 0.5f, 30.0f, 1.1f, 1.3f);
        setup.lightPosition = Vector4{u(rng) * 3, 8 + u(rng), -6 + u(rng) * 3, 1};
        setup.lightDirection = shadowmath::Normalise3({u(rng) * 0.3f, -1, u(rng) * 0.3f, 0});
        setup.spotRangeSq = 20 * 20;
        setup.spotAngle = 0.6f + 0.2f * u(rng);
        const OrientedBox ground = AxisBox({0, -0.5f, -6, 1}, 12, 0.5f, 12);
        setup.receiverCount = 1;
        SpotShadowFit fit{};
        fit.receiverExtent = fit.casterExtent = kEmptyExtent;
        fit.minNear = 0.05f;
        Matrix44 lightView;
        FocusSpotShadow(&fit, &lightView, setup, &ground);
        if (!fit.hasReceivers) continue;
        OrientedBox casters[4];
        bool accepted[4];
        for (int i = 0; i < 4; ++i) {
            // Between the light and the ground.
            casters[i] = AxisBox({setup.lightPosition.x + u(rng) * 3, 1 + 3 * (u(rng) + 1), setup.lightPosition.z + u(rng) * 3, 1},
                                 0.4f, 0.4f, 0.4f);
            accepted[i] = AcceptSpotCaster(&fit, casters[i], lightView);
        }
        if (!fit.hasCasters) continue;
        Matrix44 vp;
        ShadowDepthParams depth;
        FitSpotShadowProjection(&fit, &vp, lightView, &depth);
        ++fitted;
        for (int i = 0; i < 4; ++i) {
            if (!accepted[i]) continue;
            Vector4 corners[8];
            MakeOrientedBoxCorners(corners, casters[i]);
            for (const Vector4& p : corners) {
                const Vector4 q = Project(vp, p);
                EXPECT_GE(q.z, -1e-4f);
                // Within the receivers' and the casters' common cone, the corner is in the map.
                const Vector4 l = Project(lightView, p);
                if (std::fabs(l.x) <= l.z * fit.receiverExtent.tanX && std::fabs(l.y) <= l.z * fit.receiverExtent.tanY) {
                    EXPECT_LE(std::fabs(q.x), 1.0f + 1e-3f);
                    EXPECT_LE(std::fabs(q.y), 1.0f + 1e-3f);
                }
            }
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(fitted, 50);
}

}  // namespace
