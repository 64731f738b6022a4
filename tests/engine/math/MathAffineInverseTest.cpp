/*
 * Checks two matrix inverses, the general MatrixInverse4x4 and InverseScaledRigid for scaled
 * rotations, against known inverses, products that must give the identity, and each other.
 * Matrices are affine in the row-vector layout: the 3x3 block sits in rows 0 to 2 and the
 * translation in row 3. AffineRows builds the inputs, and the matrix helpers compare results
 * either exactly or within a tolerance. Calls that share one matrix for input and output, singular
 * input and stray values in column 3 are covered as well.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/math/Math.h"
#include "engine/math/MathAffineInverse.h"

namespace {

// Column 3 isn't part of the argument: value-initialisation zeroes it and the last element is then
// set to 1, so each result is affine with column (0, 0, 0, 1).
Matrix44 AffineRows(const float rows[4][3]) {
    Matrix44 m{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) m.m[i][j] = rows[i][j];
    }
    m.m[3][3] = 1.0f;
    return m;
}

// Element by element as floats: the negated zero translation of the identity is -0.
void ExpectMatrixEq(const Matrix44& a, const Matrix44& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_EQ(a.m[i][j], b.m[i][j]) << i << "," << j;
    }
}

void ExpectMatrixNear(const Matrix44& a, const Matrix44& b, float tolerance) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
    }
}

TEST(MatrixInverse4x4Test, IdentityTranslationAndAGeneralTransform) {
    Matrix44 identity, out;
    Matrix44Identity(&identity);
    EXPECT_EQ(MatrixInverse4x4(&out, &identity), &out);
    ExpectMatrixEq(out, identity);

    Matrix44 move = identity;
    move.m[3][0] = 3.0f, move.m[3][1] = -4.0f, move.m[3][2] = 5.5f;
    MatrixInverse4x4(&out, &move);
    Matrix44 back = identity;
    back.m[3][0] = -3.0f, back.m[3][1] = 4.0f, back.m[3][2] = -5.5f;
    ExpectMatrixEq(out, back);

    // Rotation, shear and scale with a translation: in x inverse is the identity.
    const float rows[4][3] = {{0.0f, 2.0f, 0.0f}, {-1.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 4.0f}, {7.0f, -2.0f, 1.0f}};
    const Matrix44 m = AffineRows(rows);
    MatrixInverse4x4(&out, &m);
    Matrix44 product;
    Matrix44Product(&product, &m, &out);
    ExpectMatrixNear(product, identity, 1e-6f);
}

TEST(MatrixInverse4x4Test, InPlaceMatchesASeparateOutput) {
    // The 3x3 determinant is 1 * (1 - 0) - 2 * (0 - 6) = 13, so an inverse exists and is written.
    // The off-diagonal terms make later elements depend on input elements that an in-place call
    // could already have overwritten.
    const float rows[4][3] = {{1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 3.0f}, {2.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
    Matrix44 m = AffineRows(rows), separate;
    MatrixInverse4x4(&separate, &m);
    MatrixInverse4x4(&m, &m);
    EXPECT_EQ(std::memcmp(&m, &separate, sizeof m), 0);
}

TEST(MatrixInverse4x4Test, SingularBlockLeavesTheOutputUntouched) {
    // Zero scale on y; the output holds a marker pattern that must survive.
    const float rows[4][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {5.0f, 6.0f, 7.0f}};
    const Matrix44 m = AffineRows(rows);
    Matrix44 out, before;
    // Fills the output with 0.25, 1.25 up to 15.25, so a write of zeros or of the identity would
    // show in the byte comparison.
    for (int i = 0; i < 16; ++i) (&out.m[0][0])[i] = static_cast<float>(i) + 0.25f;
    before = out;
    MatrixInverse4x4(&out, &m);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
}

TEST(MatrixInverse4x4Test, ColumnThreeIsNeverRead) {
    const float rows[4][3] = {{2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f}, {1.0f, 2.0f, 3.0f}};
    const Matrix44 clean = AffineRows(rows);
    Matrix44 dirty = clean;
    // Large and negative values and a zero corner: if any of them entered the arithmetic, the two
    // results would differ in their bytes.
    dirty.m[0][3] = 9.0f, dirty.m[1][3] = -3.0f, dirty.m[2][3] = 1e30f, dirty.m[3][3] = 0.0f;
    Matrix44 a, b;
    MatrixInverse4x4(&a, &clean);
    MatrixInverse4x4(&b, &dirty);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(b.m[0][3], 0.0f);
    EXPECT_EQ(b.m[1][3], 0.0f);
    EXPECT_EQ(b.m[2][3], 0.0f);
    EXPECT_EQ(b.m[3][3], 1.0f);
}

TEST(InverseScaledRigidTest, MatchesTheGeneralInverseOnScaledRotations) {
    // Rows: a quarter turn about y scaled by 2, then 0.5 and 4 on the others, moved.
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    const float rows[4][3] = {{2 * c, 0, -2 * s}, {0, 0.5f, 0}, {4 * s, 0, 4 * c}, {3, -1, 7}};
    const Matrix44 m = AffineRows(rows);
    Matrix44 expected, got;
    MatrixInverse4x4(&expected, &m);
    InverseScaledRigid(&got, &m);
    ExpectMatrixNear(got, expected, 1e-5f);
    // Column 3 of the result is (0, 0, 0, 1) whatever the input holds there.
    Matrix44 dirty = m;
    dirty.m[0][3] = 5.0f;
    dirty.m[3][3] = 9.0f;
    InverseScaledRigid(&got, &dirty);
    ExpectMatrixNear(got, expected, 1e-5f);
    EXPECT_EQ(got.m[0][3], 0.0f);
    EXPECT_EQ(got.m[3][3], 1.0f);
    // In place.
    Matrix44 in = m;
    InverseScaledRigid(&in, &in);
    ExpectMatrixNear(in, expected, 1e-5f);
    // Point round trip.
    Vector4 p{1.5f, -2.0f, 0.25f, 1.0f}, q, back;
    Vector4Transform(&q, &m, &p);
    Vector4Transform(&back, &in, &q);
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.y, p.y, 1e-5f);
    EXPECT_NEAR(back.z, p.z, 1e-5f);
}

} // namespace
