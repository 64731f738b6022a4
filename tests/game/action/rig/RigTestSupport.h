/*
 * Collects debug output in a string for as long as a RigDebugLines lives, compares matrices and
 * vectors component by component within a tolerance, and builds row-convention matrices whose
 * fourth row holds the translation.
 */
#pragma once
// Shared checks of the rig kernel tests: a debug-line catcher and matrix comparisons.
#include "engine/math/MathTypes.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

struct RigDebugLines {
    std::string text;
    RigDebugLines() {
        // The sink holds this object's raw address, so the destructor has to unhook it before the
        // text goes away.
        plat::SetDebugSink([](const char* line, void* self) { static_cast<RigDebugLines*>(self)->text += line; }, this);
    }
    ~RigDebugLines() { plat::SetDebugSink(nullptr, nullptr); }
};

inline void ExpectMatrixNear(const Matrix44& expected, const Matrix44& actual, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected.m[r][c], actual.m[r][c], tolerance) << "m[" << r << "][" << c << "]";
}

inline void ExpectVectorNear(const Vector4& expected, const Vector4& actual, float tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// Rz(a) in the row convention: rows (c, s, 0), (-s, c, 0), (0, 0, 1).
inline Matrix44 RotationZ(float radians, float tx = 0, float ty = 0, float tz = 0) {
    Matrix44 m{};
    // A quarter turn gives c near 0 and s = 1, so the row vector (1, 0, 0) lands on (0, 1, 0).
    const float c = std::cos(radians), s = std::sin(radians);
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    m.m[2][2] = 1;
    m.m[3][0] = tx;
    m.m[3][1] = ty;
    m.m[3][2] = tz;
    m.m[3][3] = 1;
    return m;
}

inline Matrix44 IdentityMatrix() { return RotationZ(0.0f); }
