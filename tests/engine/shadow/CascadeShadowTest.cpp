#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/shadow/CascadeShadow.h"
#include "engine/shadow/ShadowMath.h"
#include "tests/engine/shadow/ShadowTestSetup.h"

namespace {

using namespace fzgl;
using shadowtest::AxisBox;

// A camera 3 above a long ground plate, looking ahead and down at it; light steeply from
// above.
struct CascadeScene {
    ShadowSetup setup = shadowtest::MakeCameraSetup({0, 3, 0, 1}, {0, 2.2f, -1, 1}, 0.5f, 60.0f, 1.0f, 1.5f);
    OrientedBox ground = AxisBox({0, -0.5f, -50, 1}, 40, 0.5f, 50);
    CascadeScene() {
        setup.lightDirection = shadowmath::Normalise3({0.2f, -1, -0.4f, 0});
        setup.receiverCount = 1;
    }
};

void InitOrthoCascades(CascadeShadowFit* c, ShadowSetup* setup, const float (&split)[4], uint32_t count) {
    *c = CascadeShadowFit{};
    for (DirectionalShadowFit& r : c->cascadeRecords) {
        r.receiverBounds = r.casterBounds = kEmptyBoundingBox;
        r.depthRange = kShadowFloatMax;
    }
    for (int i = 0; i < 4; ++i) c->splitFar[i] = split[i];
    c->cascadeCount = count;
    c->setup = setup;
}

void InitLspCascades(CascadeLspShadowFit* c, ShadowSetup* setup, const float (&split)[4], uint32_t count,
                     std::vector<Vector4>* points) {
    *c = CascadeLspShadowFit{};
    c->params.cosLimitLsp = 0.99f;
    c->params.cosLimitSqrt = 0.9f;
    c->params.autoWarpDistance = 1;
    for (LspShadowFit& r : c->cascadeRecords) {
        r.setup = setup;
        r.params = &c->params;
        r.casterPoints = points->data();
        r.casterPointCapacity = static_cast<uint32_t>(points->size());
        r.offsetScale = 0.5f;
        r.minWarpDistance = 1.0f;
        ResetLspFit(&r);
    }
    for (int i = 0; i < 4; ++i) c->splitFar[i] = split[i];
    c->cascadeCount = count;
    c->setup = setup;
}

TEST(CascadeShadow, EmptySlicesAreSkippedAndNearFarRestored) {
    const float split[4] = {5, 5, 20, 40};  // cascade 1 covers [5, 5]
    struct Case {
        const char* name;
        int variant;  // 0 orthographic, 1 warp on, 2 warp off (stabilised, measures the frustum)
        uint32_t mask;
    } cases[] = {{"orthographic", 0, 0b1101}, {"warp", 1, 0b1101}, {"fallback", 2, 0b1111}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CascadeScene scene;
        if (k.variant == 2) scene.setup.lightDirection = shadowmath::Normalise3({0, -0.8f, -1, 0});  // along the view: warp off
        std::vector<Vector4> points(48 * 4);
        if (k.variant == 0) {
            CascadeShadowFit c;
            InitOrthoCascades(&c, &scene.setup, split, 4);
            FocusCascades(&c, &scene.ground);
            EXPECT_EQ(c.validMask, k.mask);
            // Each slice measured its own depth range of the ground: later ones reach farther.
            EXPECT_GT(c.cascadeRecords[3].receiverBounds.max.y - c.cascadeRecords[3].receiverBounds.min.y,
                      c.cascadeRecords[0].receiverBounds.max.y - c.cascadeRecords[0].receiverBounds.min.y);
        } else {
            CascadeLspShadowFit c;
            InitLspCascades(&c, &scene.setup, split, 4, &points);
            c.params.stabilise = k.variant == 2;
            FocusLspCascades(&c, &scene.ground);
            EXPECT_EQ(c.params.lspEnabled != 0, k.variant == 1);
            EXPECT_EQ(c.validMask, k.mask);
        }
        EXPECT_EQ(scene.setup.cameraNear, 0.5f);
        EXPECT_EQ(scene.setup.cameraFar, 60.0f);
    }
    // No cascades: nothing runs, nothing changes.
    CascadeScene scene;
    CascadeShadowFit c;
    InitOrthoCascades(&c, &scene.setup, split, 0);
    FocusCascades(&c, &scene.ground);
    EXPECT_EQ(c.validMask, 0u);
    EXPECT_EQ(c.cascadeRecords[0].receiverBounds.min.x, kShadowInfinity);
}

TEST(CascadeShadow, SelectPlaneGivesCameraDepthMinusTheFirstSplit) {
    CascadeScene scene;
    scene.setup.cameraPosition = Vector4{1, 2, 3, 1};
    scene.setup.cameraTarget = Vector4{1, 1, 2, 1};
    const float split[4] = {8, 16, 32, 64};
    CascadeShadowFit c;
    InitOrthoCascades(&c, &scene.setup, split, 2);  // all four splits are read even so
    // Any invertible cascade-0 matrix: here an orthographic light projection with a turn.
    const Matrix44 m{{{0, 0.1f, 0.02f, 0}, {0.2f, 0, 0.01f, 0}, {0, -0.05f, 0.03f, 0}, {0.3f, -0.4f, 0.5f, 1}}};
    CascadeSelectConstants k;
    ASSERT_TRUE(MakeCascadeSelectConstants(c, &k, m));
    EXPECT_FLOAT_EQ(k.value[4], 8);
    EXPECT_FLOAT_EQ(k.value[5], 24);
    EXPECT_FLOAT_EQ(k.value[6], 56);
    EXPECT_EQ(k.value[7], 0);
    // Points along the view direction at camera depths 8 (the split: 0) and 20 (12).
    const Vector4 forward = shadowmath::Normalise3({0, -1, -1, 0});
    for (float depth : {8.0f, 20.0f, 2.0f}) {
        const Vector4 p{1 + forward.x * depth + 0.7f, 2 + forward.y * depth, 3 + forward.z * depth, 1};
        const Vector4 q = shadowmath::TransformRow(p, m);
        const Vector4 tex{0.5f * q.x + 0.5f * q.w, -0.5f * q.y + 0.5f * q.w, q.z, q.w};
        const float value = tex.x * k.value[0] + tex.y * k.value[1] + tex.z * k.value[2] + tex.w * k.value[3];
        EXPECT_NEAR(value, depth - 8.0f, 1e-3f) << depth;
    }
    // A singular matrix leaves the constants alone.
    CascadeSelectConstants before = k;
    EXPECT_FALSE(MakeCascadeSelectConstants(c, &k, Matrix44{}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(k.value[i], before.value[i]);
}

TEST(CascadeShadow, FitsWriteEveryCascade) {
    CascadeScene scene;
    const float split[4] = {6, 15, 30, 60};
    CascadeShadowFit c;
    InitOrthoCascades(&c, &scene.setup, split, 3);
    FocusCascades(&c, &scene.ground);
    ASSERT_EQ(c.validMask, 0b111u);
    // A caster over the ground for each cascade: the receivers' boxes taken as the casters'.
    for (int i = 0; i < 3; ++i) {
        c.cascadeRecords[i].casterBounds = c.cascadeRecords[i].receiverBounds;
        c.cascadeRecords[i].casterBounds.min.z -= 2.0f;
        c.cascadeRecords[i].hasCasters = 1;
    }
    Matrix44 matrices[4] = {};
    matrices[3].m[0][0] = 42.0f;
    ShadowDepthParams depth[4];
    CascadeSelectConstants k{};
    FitCascades(&c, matrices, &k, depth);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shadowtest::AllFinite(matrices[i]));
        EXPECT_EQ(matrices[i].m[3][3], 1.0f);
    }
    EXPECT_EQ(matrices[3].m[0][0], 42.0f);  // beyond cascadeCount
    EXPECT_FLOAT_EQ(k.value[5], 24.0f);
    // The perspective cascades fall back to the camera view without casters.
    std::vector<Vector4> points(48 * 4);
    CascadeLspShadowFit l;
    InitLspCascades(&l, &scene.setup, split, 2, &points);
    FocusLspCascades(&l, &scene.ground);
    EXPECT_EQ(l.validMask, 0b11u);
    Matrix44 lm[4];
    FitLspCascades(&l, lm, &k);
    EXPECT_EQ(lm[1].m[3][3], 120.0f);
}

}  // namespace

namespace {

using namespace fzgl;

// The reset checks every cascade up to the count before it empties any: one cascade
// without its parameters leaves the block as it was.
TEST(CascadeShadow, ResetLspCascadesEmptiesTheCountedFitsOrNoneOfThem) {
    CascadeScene scene;
    std::vector<Vector4> points(64);
    const float split[4] = {5, 10, 20, 40};
    CascadeLspShadowFit c;
    InitLspCascades(&c, &scene.setup, split, 2, &points);
    for (LspShadowFit& r : c.cascadeRecords) {
        r.casterNearMin = 1.0f;
        r.casterPointCount = 7;
    }
    c.validMask = 3;
    c.cascadeRecords[1].params = nullptr;
    EXPECT_FALSE(ResetLspCascades(&c));
    EXPECT_EQ(c.validMask, 3u);
    EXPECT_EQ(c.cascadeRecords[0].casterPointCount, 7u) << "nothing emptied";

    c.cascadeRecords[1].params = &c.params;
    c.cascadeRecords[3].params = nullptr;  // past the count: not asked for
    EXPECT_TRUE(ResetLspCascades(&c));
    EXPECT_EQ(c.validMask, 0u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(c.cascadeRecords[i].casterPointCount, 0u) << i;
        EXPECT_EQ(c.cascadeRecords[i].casterNearMin, kShadowFloatMax) << i;
    }
    EXPECT_EQ(c.cascadeRecords[2].casterPointCount, 7u) << "past the count: untouched";
}

} // namespace
