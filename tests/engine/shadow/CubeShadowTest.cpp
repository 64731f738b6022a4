/*
 * Checks the steps that fit a point light's six cube faces, in the order they depend on each
 * other. The receiver region around the light first decides which faces are open and how far they
 * reach; casters are then tested against that region and leave hit bits and near depths in the
 * fit; the projections are built last, from the hits alone. All steps share one CubeShadowFit, so
 * each test starts from a reset fit or a copy of one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/shadow/CubeShadow.h"
#include "engine/shadow/ShadowMath.h"
#include "tests/engine/shadow/ShadowTestSetup.h"

namespace {

using namespace fzgl;
using shadowtest::AxisBox;

// The light position and region go in after the reset and before FinishCubeRegion, which derives
// the face mask and far distance from them.
CubeShadowFit CubeFitWithRegion(BoundingBox region, float range) {
    CubeShadowFit fit{};
    ResetCubeShadowFit(&fit);
    fit.lightPosition = Vector4{0, 0, 0, 1};
    fit.receiverRegion = region;
    FinishCubeRegion(&fit, range);
    return fit;
}

TEST(CubeShadow, RegionDecidesFacesAndFar) {
    struct Case {
        BoundingBox region;
        float range;
        uint32_t faces;
        float far;
    } cases[] = {
        {{{-1, -3, -5, 1}, {2, 4, 6, 1}}, 10, 63, 6},     // holds the light: all six
        {{{1, -1, -1, 1}, {2, 1, 1, 1}}, 10, 61, 2},      // wholly on +x: no -X face
        {{{-30, -30, -30, 1}, {30, 30, 30, 1}}, 10, 63, 10},  // far clamped to the range
        {{{0.5f, 0.5f, -4, 1}, {3, 2, -1, 1}}, 10, 1 | 4 | 16, 4},
    };
    // Bits 0 to 5 stand for +X, -X, +Y, -Y, -Z, +Z. Far is the longest reach along a single axis,
    // not the distance to a corner: the first region gives 6 from its z side, though its far
    // corner is about 7.5 away. The last region lies at positive x and y and negative z, so it
    // opens 1 + 4 + 16, with far 4 from z = -4.
    for (const Case& c : cases) {
        const CubeShadowFit fit = CubeFitWithRegion(c.region, c.range);
        EXPECT_EQ(fit.faceMask, c.faces);
        EXPECT_FLOAT_EQ(fit.far, c.far);
    }
}

TEST(CubeShadow, FocusMeasuresTheVisibleReceiversAroundTheLight) {
    ShadowSetup setup = shadowtest::MakeCameraSetup();
    setup.lightPosition = Vector4{0, 0, -5, 1};
    setup.lightRangeSq = 400;
    setup.receiverCount = 1;
    const OrientedBox room = AxisBox({0, 0, -5, 1}, 1.5f, 1.5f, 1.5f);
    for (uint32_t kind : {1u, 2u, 3u}) {
        setup.lightKind = kind;
        setup.spotRangeSq = 1;  // a spot of range 1 clamps the far distance
        CubeShadowFit fit{};
        ResetCubeShadowFit(&fit);
        FocusCubeShadow(&fit, setup, &room);
        // Kind 1 leaves the fit as the reset made it. For the others the room reaches 1.5 from the
        // light on each side, well inside the light range of 20, and only the spot range cuts it
        // to 1.
        EXPECT_EQ(fit.faceMask, kind == 1 ? 0u : 63u) << kind;
        EXPECT_NEAR(fit.far, kind == 1 ? 0.0f : kind == 2 ? 1.5f : 1.0f, 1e-5f) << kind;
    }
}

TEST(CubeShadow, CasterFacesAndNearEstimates) {
    // Receivers all round the light within 1.5.
    const CubeShadowFit base = CubeFitWithRegion({{-1.5f, -1.5f, -1.5f, 1}, {1.5f, 1.5f, 1.5f, 1}}, 10);
    struct Case {
        OrientedBox box;
        uint32_t faces;
        float nearX;  // depth written for +X when accepted
    } cases[] = {
        {AxisBox({3, 0, 0, 1}, 0.5f, 0.5f, 0.5f), 0, 0},            // beyond the receivers on +x
        {AxisBox({1, 0, 0, 1}, 0.25f, 0.25f, 0.25f), 1, 0.75f},     // +X only; straddles y and z
        {AxisBox({1, 1, 0, 1}, 0.25f, 0.25f, 0.25f), 1 | 4, 0.75f},  // on the 45-degree edge
        {AxisBox({1, 1.2f, 0, 1}, 0.25f, 0.1f, 0.25f), 1 | 4, 1.1f},  // the y side is nearer
        {AxisBox({0, 0, -1, 1}, 0.3f, 0.3f, 0.3f), 16, 0},
    };
    for (const Case& c : cases) {
        // A fresh copy per case, because hit bits add up in the fit. In the fourth case the box
        // starts at x = 0.75 but y = 1.1; a point belongs to +X only while y is at most x, so its
        // nearest depth there is 1.1.
        CubeShadowFit fit = base;
        fit.minNear = 0.01f;
        float depths[6] = {-1, -1, -1, -1, -1, -1};
        EXPECT_EQ(GetCasterCubeFaces(fit, c.box), c.faces);
        EXPECT_EQ(AddCubeCaster(&fit, c.box, depths), c.faces);
        EXPECT_EQ(fit.hitMask, c.faces);
        if (c.faces & 1) {
            EXPECT_FLOAT_EQ(depths[0], c.nearX);
        }
        for (uint32_t f = 0; f < 6; ++f) {
            if (!(c.faces & (1u << f))) {
                EXPECT_EQ(depths[f], -1.0f);
            }
        }
    }
    CubeShadowFit fit = base;
    float depth = -1;
    // Face index 6 is out of range and face 1 looks along -X, away from the box; neither refusal
    // may leave a hit bit behind.
    EXPECT_FALSE(AddCubeCasterToFace(&fit, AxisBox({1, 0, 0, 1}, 0.25f, 0.25f, 0.25f), &depth, 6));
    EXPECT_FALSE(AddCubeCasterToFace(&fit, AxisBox({1, 0, 0, 1}, 0.25f, 0.25f, 0.25f), &depth, 1));
    EXPECT_TRUE(AddCubeCasterToFace(&fit, AxisBox({1, 0, 0, 1}, 0.25f, 0.25f, 0.25f), &depth, 0));
    EXPECT_EQ(fit.hitMask, 1u);
}

TEST(CubeShadow, FitWritesOnlyFacesWithHits) {
    CubeShadowFit fit = CubeFitWithRegion({{-1.5f, -1.5f, -1.5f, 1}, {1.5f, 1.5f, 1.5f, 1}}, 10);
    fit.minNear = 0.01f;
    float depths[6];
    ASSERT_EQ(AddCubeCaster(&fit, AxisBox({1, 0, 0, 1}, 0.25f, 0.25f, 0.25f), depths), 1u);
    Matrix44 faces[6];
    for (Matrix44& m : faces) m.m[0][0] = 42.0f;
    Matrix44 distance;
    float params[5];
    FitCubeShadowProjections(&fit, faces, &distance, params);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(faces[i].m[0][0], 42.0f);
    // +X face: depth 0 at the caster's near side 0.75, 1 at its far side 1.25; the 45-degree
    // edges at the map's borders.
    struct Case {
        Vector4 p, clip;
    } cases[] = {{{0.75f, 0, 0, 1}, {0, 0, 0, 1}}, {{1.25f, 0, 0, 1}, {0, 0, 1, 1}}, {{1, 1, 0, 1}, {0, 1, 0.625f, 1}},
                 {{1, 0, 1, 1}, {1, 0, 0.625f, 1}}};
    // Depth is far / (far - near) x (1 - near / x), so x = 1 gives 1.25 / 0.5 x 0.25 = 0.625.
    // World z becomes clip x on this face.
    for (const Case& c : cases) {
        const Vector4 q = shadowtest::Project(faces[0], c.p);
        EXPECT_NEAR(q.x, c.clip.x, 1e-5f);
        EXPECT_NEAR(q.y, c.clip.y, 1e-5f);
        EXPECT_NEAR(q.z, c.clip.z, 1e-5f);
    }
    // Distance normalisation from the one face with hits: d = 1 / (sqrt 3 x 1.25 - 0.75).
    const float d = 1.0f / (std::sqrt(3.0f) * 1.25f - 0.75f);
    EXPECT_FLOAT_EQ(params[3], d);
    EXPECT_FLOAT_EQ(params[4], -d * 0.75f);
    // The normalised distance is the length of xyz plus w. For a point 2 from the light that is
    // 1.25 x 0.7067, about 0.883.
    const Vector4 q = shadowmath::TransformRow(Vector4{0, 2, 0, 1}, distance);
    EXPECT_NEAR(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z) + q.w, (2 - 0.75f) * d, 1e-5f);
}

}  // namespace
