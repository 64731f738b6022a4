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
