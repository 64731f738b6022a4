/*
 * Checks MatrixLookAt by sending world points through the matrix and comparing them with
 * hand-worked eye coordinates. LookAtApply multiplies a row vector by the matrix itself, so the
 * expected values don't depend on the library's own transform. Degenerate directions are then
 * tested on the raw elements.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"

namespace {

Vector4 LookAtApply(const Matrix44& m, const Vector4& p) {
    Vector4 r;
    r.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + p.w * m.m[3][0];
    r.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + p.w * m.m[3][1];
    r.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + p.w * m.m[3][2];
    r.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + p.w * m.m[3][3];
    return r;
}

TEST(MatrixLookAt, PointsBecomeEyeRelativeRightUpForward) {
    // Eye at (1, 2, 3) looking down -z with y up: right is -x, forward is -z.
    Matrix44 m;
    // Direction and up have lengths 5 and 3, yet a point 4 units ahead must come out at z = 4, so
    // the matrix has to use normalised axes.
    EXPECT_EQ(MatrixLookAt(&m, Vector4{1, 2, 3, 1}, Vector4{0, 0, -5, 0}, Vector4{0, 3, 0, 0}), &m);
    struct Case {
        Vector4 point, expected;
    } cases[] = {
        {{1, 2, 3, 1}, {0, 0, 0, 1}},
        {{1, 2, -1, 1}, {0, 0, 4, 1}},   // ahead
        {{0, 2, 3, 1}, {1, 0, 0, 1}},    // world -x is the right
        {{1, 5, 3, 1}, {0, 3, 0, 1}},    // above
    };
    for (const Case& c : cases) {
        const Vector4 r = LookAtApply(m, c.point);
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-6f);
        EXPECT_EQ(r.w, 1.0f);
    }
    EXPECT_EQ(m.m[0][3], 0.0f);
    EXPECT_EQ(m.m[2][3], 0.0f);
}

TEST(MatrixLookAt, DegenerateInputsGiveZeroOrNotANumber) {
    Matrix44 m;
    MatrixLookAt(&m, Vector4{0, 0, 0, 1}, Vector4{0, 0, 0, 0}, Vector4{0, 1, 0, 0});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], 0.0f);
    // Column 2 gives the forward coordinate. An infinite x in the direction turns even its z
    // element into NaN, although the direction's own z is 0.
    MatrixLookAt(&m, Vector4{0, 0, 0, 1}, Vector4{INFINITY, 0, 0, 0}, Vector4{0, 1, 0, 0});
    EXPECT_TRUE(std::isnan(m.m[0][2]));
    EXPECT_TRUE(std::isnan(m.m[2][2]));
}

} // namespace
