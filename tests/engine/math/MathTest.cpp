/*
 * Tests the math library's trigonometry, conversions, rotations, matrices, quaternions, vectors
 * and Gaussian functions. Most rotation and matrix checks build one result by two routes and
 * compare them, so conventions such as row vectors and multiplication order must agree across
 * functions. Random inputs come from generators with fixed seeds, while edge cases use hand-worked
 * values. Many library calls return their output pointer, which lets the tests nest them and
 * dereference the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/math/Math.h"

namespace {

// Exposes the representation of a float, so that +0 and -0 count as different, which a float
// comparison would not show. The memcpy avoids the aliasing problem of a pointer cast.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void ExpectNear(const Vector4& a, const Vector4& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}

void ExpectNear(const Matrix44& a, const Matrix44& b, float tol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << "," << j;
}

// Normalising four independent normal samples favours no direction in four dimensions, so the
// rotations are spread evenly. The call normalises in place and its returned pointer is copied
// out.
Quaternion RandomUnitQuaternion(std::mt19937& rng) {
    std::normal_distribution<float> n;
    Quaternion q{n(rng), n(rng), n(rng), n(rng)};
    return *QuaternionNormalize(&q, &q);
}

TEST(SinCos, MatchesLibraryWithinStatedAccuracyAndIsBitConsistent) {
    float worst = 0.0f;
    for (int i = -400000; i <= 400000; ++i) {
        // Maps the integer steps onto -4 pi to 4 pi, two full turns each way. Computing x from i
        // instead of adding up a step keeps rounding from accumulating.
        const float x = static_cast<float>(i) * (4.0f * mathconst::kPi / 400000.0f);
        float s, c;
        SinCos(x, &s, &c);
        ASSERT_EQ(Bits(s), Bits(SinApprox(x))) << x;
        ASSERT_EQ(Bits(c), Bits(CosApprox(x))) << x;
        // Negative angles: negated sine, same cosine, bit for bit (0 and -0 both give +0).
        if (i != 0) {
            ASSERT_EQ(Bits(SinApprox(-x)), Bits(-SinApprox(x))) << x;
        }
        ASSERT_EQ(Bits(CosApprox(-x)), Bits(CosApprox(x))) << x;
        // The reference is computed in double and rounded to float afterwards, so the measured
        // error is almost entirely that of the approximation.
        worst = std::fmax(worst, std::fabs(s - static_cast<float>(std::sin(static_cast<double>(x)))));
        worst = std::fmax(worst, std::fabs(c - static_cast<float>(std::cos(static_cast<double>(x)))));
    }
    // Range reduction subtracts float 2*pi repeatedly, so the error grows slightly
    // beyond the first turn; within two turns it stays near the series' own 1.2e-5.
    EXPECT_LT(worst, 1.5e-5f);
}

TEST(SinCos, EdgeValues) {
    // The start values are the reverse of the expected results, so a call that failed to write
    // either output would be caught.
    float s = 1.0f, c = 0.0f;
    SinCos(-0.0f, &s, &c);
    EXPECT_EQ(Bits(s), Bits(0.0f));
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(Bits(SinApprox(-0.0f)), Bits(0.0f));
    EXPECT_EQ(CosApprox(0.0f), 1.0f);
    EXPECT_EQ(Bits(SinApprox(mathconst::kPi)), Bits(-0.0f));
    // Arguments that a subtraction loop can never reduce must still return.
    EXPECT_TRUE(std::isfinite(SinApprox(3.0e8f)));
    EXPECT_TRUE(std::isnan(CosApprox(INFINITY)));
    EXPECT_TRUE(std::isnan(SinApprox(NAN)));
}

TEST(Atan2Wrapped, EdgeValues) {
    // Differs from the standard atan2, which gives about 3 pi / 4 for the first pair and -pi for
    // the second: tiny inputs on both axes give 0, and a negative zero y gives +pi.
    EXPECT_EQ(Atan2Wrapped(1e-6f, -1e-6f), 0.0f);
    EXPECT_EQ(Atan2Wrapped(-0.0f, -1.0f), mathconst::kPi);
    EXPECT_NEAR(Atan2Wrapped(1.0f, 1.0f), 0.7853982f, 1e-6f);
}

TEST(FloatToInt32Clamped, SaturatesAndMapsNaNToZero) {
    EXPECT_EQ(FloatToInt32Clamped(NAN), 0);
    EXPECT_EQ(FloatToInt32Clamped(1e20f), 2147483647);
    EXPECT_EQ(FloatToInt32Clamped(-INFINITY), -2147483647 - 1);
    // 2147483648 is 2^31, one above the largest int32, so it saturates. Floats just below 2^31 are
    // 128 apart: 2147483520 is the largest that fits, 2147483392 the next one down, and both must
    // convert exactly. The last case, -3.7 to -3, shows truncation toward zero.
    EXPECT_EQ(FloatToInt32Clamped(2147483648.0f), 2147483647);
    EXPECT_EQ(FloatToInt32Clamped(2147483520.0f), 2147483520);
    EXPECT_EQ(FloatToInt32Clamped(2147483392.0f), 2147483392);
    EXPECT_EQ(FloatToInt32Clamped(-3.7f), -3);
}

TEST(MathRotation, ElementaryRotationSense) {
    const Vector4 x{1, 0, 0, 0}, y{0, 1, 0, 0}, z{0, 0, 1, 0};
    const float q = mathconst::kHalfPi;
    Vector4 r;
    // The tolerance of 2e-5 leaves room for the sine and cosine approximation, whose error alone
    // can reach about 1.2e-5.
    ExpectNear(*Vector4RotateX(&r, &y, q), z, 2e-5f);  // +Y toward +Z
    ExpectNear(*Vector4RotateY(&r, &z, q), x, 2e-5f);  // +Z toward +X
    ExpectNear(*Vector4RotateZ(&r, &x, q), y, 2e-5f);  // +X toward +Y
    const float ax[3] = {q, 0, 0};
    Matrix44 m;
    ExpectNear(*Vector4Transform(&r, Matrix44FromEuler(&m, ax), &y), z, 2e-5f);
    ExpectNear(*Vector4RotateAxis(&r, &y, &x, q), z, 2e-5f);
    Quaternion qq;
    ExpectNear(*QuaternionRotateVector(&r, QuaternionFromAxisAngle(&qq, &x, q), &y), z, 2e-5f);
}

TEST(MathRotation, AllRepresentationsAgreeOnRandomRotations) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> ang(-3.0f, 3.0f), unit(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        // Halving the middle angle keeps it within 1.5, short of the quarter turn at about 1.5708
        // where the X and Z rotations act about the same line and the angles are no longer unique.
        const float e[3] = {ang(rng), ang(rng) * 0.5f, ang(rng)};
        Matrix44 me, mq, ma, mu;
        Quaternion qe;
        Matrix44FromEuler(&me, e);
        Matrix44FromQuaternion(&mq, QuaternionFromEuler(&qe, e));
        ExpectNear(me, mq, 1e-4f);

        // Euler order: rotate about X first, then Y, then Z (fixed axes).
        Matrix44 rx, ry, rz, xy, xyz;
        const float ex[3] = {e[0], 0, 0}, ey[3] = {0, e[1], 0}, ez[3] = {0, 0, e[2]};
        Matrix44Product(&xy, Matrix44FromEuler(&rx, ex), Matrix44FromEuler(&ry, ey));
        Matrix44Product(&xyz, &xy, Matrix44FromEuler(&rz, ez));
        ExpectNear(me, xyz, 1e-5f);

        // Quaternion rotation equals the transform by its matrix; axis-angle forms agree.
        const Vector4 v{unit(rng), unit(rng), unit(rng), 0.5f};
        Vector4 a, b;
        QuaternionRotateVector(&a, &qe, &v);
        const Vector4 v0{v.x, v.y, v.z, 0.0f};
        Vector4Transform(&b, &mq, &v0);
        // The quaternion rotation passes the input's w of 0.5 through unchanged, whereas the
        // matrix route was given w = 0. The expected vector therefore takes only x, y and z from
        // the matrix.
        ExpectNear(a, Vector4{b.x, b.y, b.z, 0.5f}, 1e-4f);

        // Adding 2 keeps z at 1 or more, so the axis can't be close to zero length.
        // Matrix44FromAxisAngle is given this unnormalised axis, while the unit variant and the
        // quaternion get the normalised k.
        Vector4 axis{unit(rng), unit(rng), unit(rng) + 2.0f, 0.0f};
        const Vector4 k = Vector3NormalizeSafe(&axis);
        const float angle = ang(rng);
        Quaternion qa;
        Matrix44FromQuaternion(&mq, QuaternionFromAxisAngle(&qa, &k, angle));
        ExpectNear(*Matrix44FromAxisAngle(&ma, &axis, angle), mq, 1e-4f);
        ExpectNear(*Matrix44FromUnitAxisAngle(&mu, &k, angle), mq, 1e-4f);
        Vector4RotateAxis(&a, &v, &k, angle);
        QuaternionRotateVector(&b, &qa, &v);
        ExpectNear(a, b, 1e-4f);

        // Round trips: matrix -> Euler -> matrix and quaternion -> matrix -> quaternion.
        float back[3];
        Matrix44 again;
        // Compares the rebuilt matrices rather than the angles, since different angle triples can
        // describe the same rotation.
        Matrix44FromEuler(&again, MatrixToEuler(back, &me));
        ExpectNear(again, me, 2e-4f);
        const Quaternion q = RandomUnitQuaternion(rng);
        Quaternion q2;
        QuaternionFromMatrix(&q2, Matrix44FromQuaternion(&mq, &q));
        // q and -q are the same rotation, so the extraction may return either. A negative dot
        // product means the opposite sign came back, and it is flipped before the components are
        // compared.
        const float sign = (q.x * q2.x + q.y * q2.y + q.z * q2.z + q.w * q2.w) < 0 ? -1.0f : 1.0f;
        ExpectNear(Vector4{q2.x * sign, q2.y * sign, q2.z * sign, q2.w * sign}, Vector4{q.x, q.y, q.z, q.w},
                   1e-5f);
    }
}

TEST(MathMatrix, ProductOrderAndInverses) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    for (int i = 0; i < 500; ++i) {
        Matrix44 a, b;
        // Fills all sixteen elements, column 3 included, so the product and the full inverse are
        // tested on matrices that aren't affine.
        for (auto& row : a.m)
            for (float& f : row) f = u(rng);
        for (auto& row : b.m)
            for (float& f : row) f = u(rng);
        const Vector4 p{u(rng), u(rng), u(rng), 1.0f};
        Vector4 viaA, thenB, direct;
        Vector4Transform(&thenB, &b, Vector4Transform(&viaA, &a, &p));
        Matrix44 ab, ba;
        Vector4Transform(&direct, Matrix44Product(&ab, &a, &b), &p);
        ExpectNear(direct, thenB, 1e-3f);
        // Matrix44Multiply takes its factors in the opposite order to Matrix44Product. The zero
        // tolerance asks for equal values, not merely close ones.
        Matrix44Multiply(&ba, &b, &a);  // b x a reversed: transforms by a, then b
        ExpectNear(ab, ba, 0.0f);

        Vector4 det;
        Matrix44 inv, id, ident;
        Matrix44Identity(&ident);
        Matrix44Inverse(&inv, &det, &a);
        // The inverse divides by the determinant, so a small one magnifies rounding errors.
        // Matrices at or below 0.5 in magnitude are left out of the identity check.
        if (std::fabs(det.x) > 0.5f) ExpectNear(*Matrix44Product(&id, &a, &inv), ident, 1e-3f);
        Matrix44 t, tt;
        ExpectNear(*Matrix44Transpose(&tt, Matrix44Transpose(&t, &a)), a, 0.0f);

        // Rigid transform: the orthonormal inverse undoes it.
        const Quaternion q = RandomUnitQuaternion(rng);
        const Vector4 tr{u(rng), u(rng), u(rng), 1.0f};
        Matrix44 rigid, rinv;
        Matrix44FromQuaternionTranslation(&rigid, &q, &tr);
        Matrix44InverseOrthonormal(&rinv, &rigid);
        ExpectNear(*Matrix44Product(&id, &rigid, &rinv), ident, 1e-5f);
        Matrix44 inv3;
        Matrix44Inverse3x3(&inv3, &rigid);
        // Matrix44Inverse3x3 inverts only the rotation block, so the translation is replaced by
        // (0, 0, 0, 1) before the product is compared with the identity.
        Matrix44 rot = rigid;
        rot.Row(3) = Vector4{0, 0, 0, 1};
        ExpectNear(*Matrix44Product(&id, &rot, &inv3), ident, 1e-5f);
    }
}

TEST(MathMatrix, SingularInverses) {
    Matrix44 singular{};
    singular.m[0][0] = singular.m[1][1] = 1.0f;  // z row and w row zero
    Matrix44 out;
    // A nonzero byte pattern shows whether the 3x3 inverse writes anything when its block is
    // singular; it must leave the output as it was.
    std::memset(&out, 0x5A, sizeof out);
    const Matrix44 before = out;
    Matrix44Inverse3x3(&out, &singular);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
    Vector4 det;
    // The full inverse has a different contract on singular input: it reports a determinant of 0
    // and still writes the output, which then holds at least one value that isn't finite. Callers
    // have to look at the determinant.
    Matrix44Inverse(&out, &det, &singular);
    EXPECT_EQ(det.x, 0.0f);
    EXPECT_EQ(det.w, 0.0f);
    EXPECT_FALSE(IsVector4Finite(&out.Row(0)) && IsVector4Finite(&out.Row(1)) && IsVector4Finite(&out.Row(2)) &&
                 IsVector4Finite(&out.Row(3)));
}

TEST(MathMatrix, ComposedBuildersMatchProducts) {
    const float e[3] = {0.3f, -0.7f, 1.1f};
    const Vector4 t{1, 2, 3, 1}, s{2, 3, 4, 0};
    Matrix44 m, r, tm, expect;
    Matrix44FromEulerTranslation(&m, e, &t);
    Matrix44FromEuler(&r, e);
    Matrix44Identity(&tm);
    tm.Row(3) = t;
    ExpectNear(m, *Matrix44Product(&expect, &r, &tm), 1e-6f);

    // Post and pre rotations are products with the elementary matrices.
    const float ax[3] = {0.4f, 0, 0}, ay[3] = {0, 0.4f, 0};
    Matrix44 rx, ry, out;
    Matrix44FromEuler(&rx, ax);
    Matrix44FromEuler(&ry, ay);
    // m has a translation, so the order matters. A post-rotation also turns the translation row,
    // while a pre-rotation leaves that row as it is.
    ExpectNear(*Matrix44PostRotateX(&out, &m, 0.4f), *Matrix44Product(&expect, &m, &rx), 1e-5f);
    ExpectNear(*Matrix44PostRotateY(&out, &m, 0.4f), *Matrix44Product(&expect, &m, &ry), 1e-5f);
    ExpectNear(*Matrix44PreRotateX(&out, &m, 0.4f), *Matrix44Product(&expect, &rx, &m), 1e-5f);
    ExpectNear(*Matrix44MultiplyEuler(&out, &m, e), *Matrix44Product(&expect, &m, &r), 1e-5f);

    // Scale, then rotate, then translate.
    Quaternion q;
    QuaternionFromEuler(&q, e);
    Matrix44 srt, sm;
    Matrix44FromScaleRotationTranslation(&srt, &s, &q, &t);
    Matrix44Identity(&sm);
    sm.m[0][0] = s.x;
    sm.m[1][1] = s.y;
    sm.m[2][2] = s.z;
    Matrix44 srExpect;
    // With row vectors the left factor acts first: sm scales, then m rotates and translates, so
    // the translation itself isn't scaled.
    Matrix44Product(&srExpect, &sm, &m);
    ExpectNear(srt, srExpect, 2e-4f);
    // Scaling columns and translating are right products.
    Matrix44 sc, scExpect;
    // As right products these also act on the translation row (1, 2, 3): scaling the columns by
    // (2, 3, 4) makes it (2, 6, 12), and translating by t makes it (2, 4, 6).
    ExpectNear(*Matrix44ScaleColumns(&sc, &m, &s), *Matrix44Product(&scExpect, &m, &sm), 1e-6f);
    ExpectNear(*Matrix44Translate(&sc, &m, &t), *Matrix44Product(&scExpect, &m, &tm), 1e-6f);
    Matrix44 m3;
    // The argument order follows Matrix44Multiply, so the second matrix acts first and the
    // matching product is rx times r.
    Matrix44Multiply3x3(&m3, &r, &rx);
    Matrix44Product(&expect, &rx, &r);
    expect.Row(3) = Vector4{0, 0, 0, 1};
    ExpectNear(m3, expect, 1e-6f);
}

TEST(MathQuaternion, TwoVectorsSlerpAxisAngleAndTransforms) {
    std::mt19937 rng(3);
    std::normal_distribution<float> n;
    for (int i = 0; i < 1000; ++i) {
        Vector4 a{n(rng), n(rng), n(rng), 0}, b{n(rng), n(rng), n(rng), 0};
        Vector3Normalize(&a, &a);
        Vector3Normalize(&b, &b);
        // Every tenth pair is exactly opposite. The rotation axis is then not determined by the
        // inputs, and random sampling would hardly ever produce the case.
        if (i % 10 == 0) b = Vector4{-a.x, -a.y, -a.z, 0};  // opposite: half turn
        Quaternion q;
        Vector4 r;
        QuaternionFromTwoVectors(&q, &a, &b);
        // Within 0.05 of opposite the answer is a half turn, which lands on -a, not b.
        const bool nearlyOpposite = Vector3Dot(&a, &b) < -mathconst::kOneMinusEpsilon100;
        ExpectNear(*QuaternionRotateVector(&r, &q, &a), b, nearlyOpposite ? 0.05f : 2e-3f);

        const Quaternion p = RandomUnitQuaternion(rng), s = RandomUnitQuaternion(rng);
        Quaternion o;
        // The casts let the Vector4 helper compare quaternions, which relies on both types holding
        // x, y, z and w as four floats in the same order.
        ExpectNear(reinterpret_cast<Vector4&>(*QuaternionSlerp(&o, &p, &s, 0.0f)),
                   reinterpret_cast<const Vector4&>(p), 2e-5f);
        QuaternionSlerp(&o, &p, &s, 1.0f);
        // Slerp takes the shorter arc. When the dot product of p and s is negative it ends on -s,
        // the same rotation, while the start keeps the sign of p.
        const float sign = (p.x * s.x + p.y * s.y + p.z * s.z + p.w * s.w) < 0 ? -1.0f : 1.0f;
        ExpectNear(reinterpret_cast<Vector4&>(o), Vector4{s.x * sign, s.y * sign, s.z * sign, s.w * sign}, 2e-4f);
        QuaternionSlerp(&o, &p, &s, 0.5f);
        // Not normalised: the linear blend used near |d| = 0.9 shortens it by up to 2.5%.
        EXPECT_NEAR(std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z + o.w * o.w), 1.0f, 0.03f);

        Vector4 aa;
        QuaternionToAxisAngle(&aa, &p);
        Quaternion back;
        // QuaternionToAxisAngle packs the axis into x, y and z and the angle into w, so the two
        // are separated before the quaternion is rebuilt.
        Vector4 axis{aa.x, aa.y, aa.z, 0};
        QuaternionFromAxisAngle(&back, &axis, aa.w);
        const float sg = (back.x * p.x + back.y * p.y + back.z * p.z + back.w * p.w) < 0 ? -1.0f : 1.0f;
        ExpectNear(Vector4{back.x * sg, back.y * sg, back.z * sg, back.w * sg}, Vector4{p.x, p.y, p.z, p.w}, 1e-3f);

        // Transform combination equals the product of the two matrices.
        Transform parent{{n(rng), n(rng), n(rng), 1}, p, {1.5f, 1.5f, 1.5f, 1}};
        Transform child{{n(rng), n(rng), n(rng), 1}, s, {0.5f, 0.5f, 0.5f, 1}};
        Transform out;
        TransformCombine(&out, &parent, &child);
        Matrix44 mp, mc, mo, expect;
        Matrix44FromScaleRotationTranslation(&mp, &parent.scale, &parent.rotation, &parent.position);
        Matrix44FromScaleRotationTranslation(&mc, &child.scale, &child.rotation, &child.position);
        Matrix44FromScaleRotationTranslation(&mo, &out.scale, &out.rotation, &out.position);
        // The child acts first and the parent second, so the child is the left factor.
        ExpectNear(mo, *Matrix44Product(&expect, &mc, &mp), 1e-4f);
    }
    Vector4 tiny;
    const Quaternion id{0, 0, 0, 1};
    // A zero rotation has no axis of its own; the result falls back to +Z with angle 0.
    ExpectNear(*QuaternionToAxisAngle(&tiny, &id), Vector4{0, 0, 1, 0}, 0.0f);
}

TEST(MathVector, NormalizeSafeAndLaneTests) {
    // Squaring 3e38 overflows a float, so big has an infinite squared length and NaN must reach
    // even w. For v the length of x, y and z is 5, and w is divided by it too: 10 / 5 = 2.
    const Vector4 zero{0, 0, 0, 0}, big{3e38f, 3e38f, 0, 1}, v{3, 0, 4, 10};
    ExpectNear(Vector3NormalizeSafe(&zero), zero, 0.0f);
    const Vector4 nan = Vector3NormalizeSafe(&big);
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.w));
    ExpectNear(Vector3NormalizeSafe(&v), Vector4{0.6f, 0, 0.8f, 2.0f}, 1e-6f);
    const Vector4 inf{1, INFINITY, 0, 0}, qnan{0, 0, NAN, 0};
    EXPECT_FALSE(IsVector4Finite(&inf));
    // Infinity fails the finite test but isn't NaN, so the two predicates aren't opposites of each
    // other.
    EXPECT_FALSE(HasVector4NaN(&inf));
    EXPECT_TRUE(HasVector4NaN(&qnan));
    const Vector4 pz{0, 0, 0, 0}, nz{-0.0f, 0, 0, 0};
    // Equality follows float comparison: zeros of either sign match, and a vector holding NaN
    // isn't equal even to itself.
    EXPECT_TRUE(Vector4Equal(&pz, &nz));
    EXPECT_FALSE(Vector4Equal(&qnan, &qnan));
}

}  // namespace

namespace {

TEST(MathErfTest, ComplementaryErrorFunctionValues) {
    // Reference values of erfc.
    const float cases[][2] = {{0.0f, 1.0f}, {0.5f, 0.47950012f}, {1.0f, 0.15729921f}, {2.0f, 0.0046777350f},
                              {-1.0f, 1.8427008f}};
    for (const auto& c : cases) EXPECT_NEAR(Erfc(c[0]), c[1], 1e-6f) << c[0];
    EXPECT_NEAR(Erf(0.5f), 0.52049988f, 1e-6f);
    EXPECT_NEAR(Erf(-0.5f), -0.52049988f, 1e-6f);
}

TEST(MathErfTest, GaussianIntervalProbabilityBounds) {
    for (float s : {0.01f, 0.5f, 3.0f}) {
        EXPECT_FLOAT_EQ(GaussianIntervalProbability(2.0f, 2.0f, 2.0f, s), 0.0f);
        // An interval of 100 spreads on either side of the mean holds practically the whole mass,
        // whatever the spread.
        EXPECT_NEAR(GaussianIntervalProbability(2.0f - 100.0f * s, 2.0f + 100.0f * s, 2.0f, s), 1.0f, 1e-6f);
    }
    // Half the mass lies above the mean; the width is spread x 1.1892071, so one such
    // width holds erf(1) / 2.
    EXPECT_NEAR(GaussianIntervalProbability(0.0f, 1.1892071f, 0.0f, 1.0f), 0.42135039f, 1e-6f);
    // No spread: a step at the mean, never NaN.
    const float steps[][4] = {{1.0f, 3.0f, 2.0f, 1.0f}, {2.0f, 2.0f, 2.0f, 0.0f}, {2.0f, 3.0f, 2.0f, 0.5f},
                              {3.0f, 4.0f, 2.0f, 0.0f}, {3.0f, 1.0f, 2.0f, -1.0f}};
    for (const float spread : {0.0f, -1.0f}) {
        for (const auto& c : steps) EXPECT_EQ(GaussianIntervalProbability(c[0], c[1], c[2], spread), c[3]) << c[0] << " " << c[1];
    }
}

// Takes the expected vector by value, so callers can pass a temporary although Vector4Equal needs
// an address.
bool Same(const Vector4* v, Vector4 expected) { return Vector4Equal(v, &expected); }

TEST(MathVectorTest, SumsLerpsCopiesAndPointTransform) {
    const Vector4 a{1.0f, -2.0f, 3.0f, 4.0f};
    const Vector4 b{5.0f, 6.0f, -7.0f, 8.0f};
    Vector4 out{};
    EXPECT_TRUE(Same(Vector4Add(&out, &a, &b), Vector4{6.0f, 4.0f, -4.0f, 12.0f}));
    // The Vector3 forms of add, lerp and negate take w from the first operand, here 4, instead of
    // computing it.
    EXPECT_TRUE(Same(Vector3Add(&out, &a, &b), Vector4{6.0f, 4.0f, -4.0f, 4.0f}));
    EXPECT_EQ(Vector4Dot(&a, &b), 5.0f - 12.0f - 21.0f + 32.0f);
    EXPECT_TRUE(Same(Vector4Abs(&out, &a), Vector4{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_TRUE(Same(Vector4Lerp(&out, &a, &b, 0.25f), Vector4{2.0f, -0.0f, 0.5f, 5.0f}));
    EXPECT_TRUE(Same(Vector3Lerp(&out, &a, &b, 0.25f), Vector4{2.0f, 0.0f, 0.5f, 4.0f}));
    // The nines show that Vector3Copy keeps the w already in the destination, unlike the Vector3
    // arithmetic above.
    out = Vector4{9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_TRUE(Same(Vector3Copy(&out, &b), Vector4{5.0f, 6.0f, -7.0f, 9.0f}));
    EXPECT_TRUE(Same(Vector4Copy(&out, &b), b));
    EXPECT_TRUE(Same(Vector3Negate(&out, &a), Vector4{-1.0f, 2.0f, -3.0f, 4.0f}));
    Matrix44 m{};
    Matrix44Identity(&m);
    m.m[0][1] = 2.0f; // x feeds y
    m.m[3][0] = 10.0f;
    m.m[3][2] = -1.0f;
    const Vector4 p{1.0f, 1.0f, 1.0f, 0.0f};
    // The point's w of 0 is ignored and treated as 1, so the translation applies: x = 1 + 10 = 11,
    // y = 1 * 2 + 1 = 3, z = 1 - 1 = 0, and the result's w is 1.
    EXPECT_TRUE(Same(Vector3TransformPoint(&out, &m, &p), Vector4{11.0f, 3.0f, 0.0f, 1.0f}));
    EXPECT_EQ(ReciprocalSqrt(4.0f), 0.5f);
}

} // namespace

#include "engine/math/VectorOperators.h"

namespace {

TEST(MathVectorOperators, EqualityComparesAllFourLanesWithoutTolerance) {
    const Vector4 a = {1.0f, 2.0f, 3.0f, 1.0f};
    EXPECT_TRUE(a == (Vector4{1.0f, 2.0f, 3.0f, 1.0f}));
    EXPECT_FALSE(a != (Vector4{1.0f, 2.0f, 3.0f, 1.0f}));
    // Only the fourth lane differs: unequal.
    EXPECT_TRUE(a != (Vector4{1.0f, 2.0f, 3.0f, 0.0f}));
    EXPECT_FALSE(a == (Vector4{1.0f, 2.0f, 3.0f, 0.0f}));
    // nextafter gives the closest float above 3, so even the smallest possible difference must
    // count as unequal.
    EXPECT_TRUE(a != (Vector4{1.0f, 2.0f, std::nextafter(3.0f, 4.0f), 1.0f}));
    EXPECT_TRUE((Vector4{-0.0f, 0.0f, 0.0f, 0.0f}) == (Vector4{0.0f, 0.0f, 0.0f, 0.0f}));
    // Both sides are the same object, so a shortcut that compared addresses or bytes would wrongly
    // report equality.
    const Vector4 nan = {std::nanf(""), 0.0f, 0.0f, 0.0f};
    EXPECT_TRUE(nan != nan);
    EXPECT_EQ(a == (Vector4{1.0f, 2.0f, 3.0f, 1.0f}), Vector4Equal(&a, &a));
}

} // namespace
