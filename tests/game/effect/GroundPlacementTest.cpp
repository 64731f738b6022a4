// Effects laid on the ground: the height taken, the slope's pitch (at most 30 degrees)
// and yaw, flat ground leaving the effect upright, the scale kept, no query while the
// collision world updates, and a matrix's forward laid along the ground.
#include "game/effect/GroundPlacement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Effect::SGroundAnswer;

Matrix44 Scaled(float x, float y, float z) { return Matrix44{{{x, 0, 0, 0}, {0, y, 0, 0}, {0, 0, z, 0}, {0, 0, 0, 1}}}; }
float RowLength(const Matrix44& m, int r) { return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]); }

// The ground under a point: the terrain unless a stage model's top stands above it (a
// ray at the terrain's height keeps the terrain), water above either lifting the height
// while the slope stays the ground's, water below it changing nothing. Water over a
// 45-degree slope then lays the effect at the water's height tilted by the slope.
TEST(GroundPlacement, TheGroundIsTheHigherOfTerrainAndModelsAndWaterLiftsOnlyTheHeight) {
    const float s45 = std::sqrt(0.5f);
    const Vector4 slope{s45, s45, 0, 0}, deck{0, 1, 0, 0};
    struct Case {
        const char* what;
        Effect::SGroundSources sources;
        float height;
        Vector4 normal;
    };
    const Case cases[] = {
        {"terrain alone", {120, slope, 0, deck, false, 0}, 120, slope},
        {"a ray at the terrain's height", {120, slope, 120, deck, false, 0}, 120, slope},
        {"a deck above the terrain", {120, slope, 300, deck, false, 0}, 300, deck},
        {"water above the terrain", {120, slope, 0, deck, true, 250}, 250, slope},
        {"water below the deck", {120, slope, 300, deck, true, 250}, 300, deck},
    };
    for (const Case& c : cases) {
        const SGroundAnswer ground = Effect::ChooseGround(c.sources);
        EXPECT_EQ(ground.height, c.height) << c.what;
        EXPECT_EQ(ground.normal.x, c.normal.x) << c.what;
        EXPECT_EQ(ground.normal.y, c.normal.y) << c.what;
    }
    const SGroundAnswer flooded = Effect::ChooseGround(cases[3].sources);
    Matrix44 w{};
    Effect::SnapToGroundWith(&flooded, &w, Vector4{0, 100, 0, 1}, Scaled(1, 1, 1), true);
    EXPECT_FLOAT_EQ(w.m[3][1], 250.0f);
    EXPECT_NEAR(std::acos(w.m[1][1]), 0.5235988f, 1e-5f) << "the slope's tilt, at most 30 degrees";
}

TEST(GroundPlacement, SnapsTakeTheHeightAndTiltToTheSlopeAtMostThirtyDegrees) {
    const float s45 = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Vector4 normal;
        float pitch, yaw; // expected, from the Y axis turned: y' = (sin p sin y, cos p, sin p cos y)
    };
    const Case cases[] = {
        {"flat enough", {0.0f, 0.996f, std::sqrt(1.0f - 0.996f * 0.996f), 0}, 0.0f, 0.0f},
        {"a 45-degree slope clamped", {s45, s45, 0.0f, 0}, 0.5235988f, 1.5707964f},
        {"a gentle slope facing z", {0.0f, std::cos(0.2f), std::sin(0.2f), 0}, 0.2f, 0.0f},
    };
    for (const Case& c : cases) {
        SGroundAnswer ground{120.0f, c.normal};
        Matrix44 w = Scaled(5, 5, 5); // the orientation before is discarded
        Effect::SnapToGroundWith(&ground, &w, Vector4{10, 500, 20, 1}, Scaled(1, 1, 1), true);
        EXPECT_FLOAT_EQ(w.m[3][1], 120.0f) << c.what;
        EXPECT_FLOAT_EQ(w.m[3][0], 10.0f) << c.what;
        const float pitch = std::acos(std::fmin(1.0f, w.m[1][1]));
        EXPECT_NEAR(pitch, c.pitch, 1e-5f) << c.what;
        if (c.pitch > 0) {
            EXPECT_NEAR(std::atan2(w.m[1][0], w.m[1][2]), c.yaw, 1e-5f) << c.what;
        } else {
            EXPECT_NEAR(w.m[0][0], 1.0f, 1e-6f) << c.what << ": yawed to 0";
        }
    }
}

TEST(GroundPlacement, ScaleSurvivesAnAlignedSnapAndNoQueryKeepsTheHeight) {
    SGroundAnswer ground{40.0f, {0, 1, 0, 0}};
    Matrix44 w{};
    Effect::SnapToGroundWith(&ground, &w, Vector4{0, 90, 0, 1}, Scaled(2, 2, 2), true);
    for (int r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(RowLength(w, r), 2.0f);
    // The collision world updating: no query, the height stays, the orientation is
    // still S alone.
    Matrix44 turned{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
    Effect::SnapToGroundWith(nullptr, &turned, Vector4{3, 90, 4, 1}, Scaled(1, 1, 1), true);
    EXPECT_FLOAT_EQ(turned.m[3][1], 90.0f);
    EXPECT_FLOAT_EQ(turned.m[0][0], 1.0f);
    // Not aligned: only the translation row changes.
    Matrix44 kept{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}};
    Effect::SnapToGroundWith(&ground, &kept, Vector4{3, 90, 4, 1}, Scaled(1, 1, 1), false);
    EXPECT_FLOAT_EQ(kept.m[0][2], -1.0f);
    EXPECT_FLOAT_EQ(kept.m[3][1], 40.0f);
}

TEST(GroundPlacement, AMatrixLaidOnTheGroundKeepsItsForwardAlongTheSlope) {
    const float s45 = std::sqrt(0.5f);
    SGroundAnswer slope{75.0f, {0, s45, s45, 0}};
    const Matrix44 facingZ{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 200, 6, 1}}};
    Matrix44 out;
    Effect::GroundAlignMatrixWith(&slope, &out, facingZ);
    EXPECT_NEAR(out.m[1][1], s45, 1e-6f) << "up is the normal";
    EXPECT_NEAR(out.m[1][2], s45, 1e-6f);
    EXPECT_NEAR(out.m[2][1], -s45, 1e-6f) << "forward down the slope";
    EXPECT_FLOAT_EQ(out.m[3][1], 75.0f);
    // Forward along the normal: the input with its height changed only.
    SGroundAnswer flat{30.0f, {0, 0, 1, 0}};
    Effect::GroundAlignMatrixWith(&flat, &out, facingZ);
    EXPECT_FLOAT_EQ(out.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(out.m[3][1], 30.0f);
    EXPECT_FLOAT_EQ(out.m[3][0], 5.0f);
}

} // namespace
