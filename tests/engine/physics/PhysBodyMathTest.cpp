// Principal axes and inertia conditioning, worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/MathBasis.h"
#include "engine/math/MathMatrix.h"
#include "engine/physics/PhysBodyMath.h"

namespace fzgl {
namespace {

Matrix44 BodyMathTensor(float a00, float a01, float a02, float a11, float a12, float a22) {
    Matrix44 m{};
    m.m[0][0] = a00;
    m.m[0][1] = m.m[1][0] = a01;
    m.m[0][2] = m.m[2][0] = a02;
    m.m[1][1] = a11;
    m.m[1][2] = m.m[2][1] = a12;
    m.m[2][2] = a22;
    m.m[3][3] = 1.0f;
    return m;
}

// Rows of the rotation's matrix are the principal axes: sum of k_j e_j e_j^T.
Matrix44 BodyMathRebuild(const Quaternion& q, const Vector4& k) {
    Matrix44 axes;
    Matrix44FromQuaternion(&axes, &q);
    Matrix44 out{};
    const float d[3] = {k.x, k.y, k.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 3; ++j) out.m[r][c] += axes.m[j][r] * d[j] * axes.m[j][c];
    return out;
}

TEST(PhysBodyMath, BasisKeepsTheFirstDirectionAndIsRightHanded) {
    Matrix44 m;
    MakeBasisFromDirections(&m, Vector4{0, 0, 2, 0}, Vector4{0, 3, 0, 0});
    // z kept; x = y x z = (1, 0, 0); y = z x x = (0, 1, 0).
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m.m[r][c], expected[r][c]) << r << c;
}

TEST(PhysBodyMath, DiagonalTensorStopsBeforeAnyRotation) {
    Quaternion q;
    Vector4 k;
    PhysDiagonalizeInertia(&q, &k, BodyMathTensor(2, 0, 0, 3, 0, 5), 3, 0.0011920929f);
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    EXPECT_FLOAT_EQ(k.x, 2.0f);
    EXPECT_FLOAT_EQ(k.y, 3.0f);
    EXPECT_FLOAT_EQ(k.z, 5.0f);
    EXPECT_FLOAT_EQ(k.w, 1.0f);
}

TEST(PhysBodyMath, OneRotationZeroesACoupledPair) {
    // [[2,1],[1,3]] has eigenvalues (5 -+ sqrt 5) / 2; the third axis stays 5.
    struct Case {
        Matrix44 tensor;
        float moments[3];
    };
    const float lo = (5.0f - std::sqrt(5.0f)) / 2.0f, hi = (5.0f + std::sqrt(5.0f)) / 2.0f;
    const Case cases[] = {
        {BodyMathTensor(2, 1, 0, 3, 0, 5), {lo, hi, 5}},
        {BodyMathTensor(3, 0, 1, 5, 0, 2), {hi, 5, lo}},
    };
    for (const Case& c : cases) {
        Quaternion q;
        Vector4 k;
        PhysDiagonalizeInertia(&q, &k, c.tensor, 3, 0.0011920929f);
        // The moments in some order; the third axis keeps its own.
        float got[3] = {k.x, k.y, k.z}, want[3] = {c.moments[0], c.moments[1], c.moments[2]};
        std::sort(got, got + 3);
        std::sort(want, want + 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f);
        const Matrix44 back = BodyMathRebuild(q, k);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) EXPECT_NEAR(back.m[r][col], c.tensor.m[r][col], 1e-4f) << r << col;
    }
}

TEST(PhysBodyMath, RotatedDiagonalTensorComesBack) {
    // R diag(1, 4, 9) R^T for a turn of 0.5 about z and then 0.3 about x needs more
    // than one rotation; three are enough to get within a small error.
    Matrix44 turn;
    const Vector4 axis{0.6f, 0.0f, 0.8f, 0.0f};
    Matrix44FromUnitAxisAngle(&turn, &axis, 0.7f);
    Matrix44 tensor{};
    const float d[3] = {1, 4, 9};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 3; ++j) tensor.m[r][c] += turn.m[j][r] * d[j] * turn.m[j][c];
    tensor.m[3][3] = 1.0f;
    Quaternion q;
    Vector4 k;
    PhysDiagonalizeInertia(&q, &k, tensor, 12, 1e-6f);
    const Matrix44 back = BodyMathRebuild(q, k);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.m[r][c], tensor.m[r][c], 2e-3f) << r << c;
    EXPECT_NEAR(k.x + k.y + k.z, 14.0f, 1e-3f);
}

TEST(PhysBodyMath, ConditioningWidensThinBoxesOnly) {
    // A 1 x 1 x 10 box of mass 12: moments (101, 101, 2). Short sides become 2.5, then
    // all sides scale by cbrt(10 / 62.5).
    Vector4 k{101.0f, 101.0f, 2.0f, 1.0f};
    PhysConditionInertia(&k, 12.0f);
    const float s = std::cbrt(10.0f / 62.5f);
    const float w = 2.5f * s, h = 2.5f * s, depth = 10.0f * s;
    EXPECT_NEAR(k.x, h * h + depth * depth, 1e-3f);
    EXPECT_NEAR(k.y, w * w + depth * depth, 1e-3f);
    EXPECT_NEAR(k.z, w * w + h * h, 1e-3f);
    EXPECT_FLOAT_EQ(k.w, 1.0f);

    // A cube is left alone; a flat plate (no volume) and rounding below zero give no NaN.
    Vector4 cube{2.0f, 2.0f, 2.0f, 1.0f};
    PhysConditionInertia(&cube, 12.0f);
    EXPECT_NEAR(cube.x, 2.0f, 1e-4f);
    EXPECT_NEAR(cube.z, 2.0f, 1e-4f);
    Vector4 plate{1.0f, 1.0f, 2.0f, 1.0f};
    PhysConditionInertia(&plate, 12.0f);
    Vector4 odd{1.0f, 1.0f, 2.5f, 1.0f};
    PhysConditionInertia(&odd, 12.0f);
    for (const Vector4& v : {plate, odd}) {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_GE(v.x, 0.0f);
    }
}

TEST(PhysBodyMath, UnitQuaternionTestIsStrict) {
    EXPECT_TRUE(PhysIsUnitQuaternion(Quaternion{0, 0, 0, 1}, 0.001f));
    EXPECT_FALSE(PhysIsUnitQuaternion(Quaternion{0, 0, 0, 1.1f}, 0.001f));
    EXPECT_FALSE(PhysIsUnitQuaternion(Quaternion{0, 0, 0, 0}, 0.001f));
}

}  // namespace
}  // namespace fzgl
