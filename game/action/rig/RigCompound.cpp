/*
 * Computes rig joint matrices from arrays of input matrices, vectors and weights, and writes them
 * through the out operand. The two weighted Euler entry points share one loop and differ only in
 * the optional offset. RtRigLimitedAim aims one joint at another and scales the resulting angles,
 * while RtRigCorrectiveRotationGroups applies RtRigCorrectiveRotation to three runs of outputs. No
 * state is kept between calls, and positions are read from and written to row 3 of a matrix.
 */
#include "game/action/rig/RigCompound.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathVector.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;

Matrix44 Product(const Matrix44& x, const Matrix44& y) {
    Matrix44 out;
    Matrix44Product(&out, &x, &y);
    return out;
}

Matrix44 Inverse(const Matrix44& x) {
    Matrix44 out;
    Matrix44InverseCopy(&out, &x);
    return out;
}

// Rows 0-2 divided by their lengths over all four components.
Matrix44 NormalizeRows4(const Matrix44& x) {
    Matrix44 out = x;
    for (int r = 0; r < 3; ++r) {
        const Vector4& v = x.Row(r);
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
        out.Row(r) = Vector4{v.x / len, v.y / len, v.z / len, v.w / len};
    }
    return out;
}

Matrix44 FromEuler(float x, float y, float z) {
    const float angles[3] = {x, y, z};
    Matrix44 out;
    Matrix44FromEuler(&out, angles);
    return out;
}

Matrix44 TranslationMatrix(float x, float y, float z) {
    Matrix44 out;
    Matrix44Identity(&out);
    out.Row(3) = Vector4{x, y, z, 1.0f};
    return out;
}

Matrix44 Translate(const Matrix44& x, const Vector4& p) {
    Matrix44 out;
    Matrix44Translate(&out, &x, &p);
    return out;
}

// acos of a cosine rounding may have pushed past 1.
float SafeAcos(float c) { return std::acos(std::clamp(c, -1.0f, 1.0f)); }

// Temporaries normalised the way every direction here is: zero stays zero.
Vector4 Unit(const Vector4& v) { return Vector3NormalizeSafe(&v); }

// The rotation turning direction `from` onto the unit direction `to`; a zero axis leaves
// cos on the diagonal.
Matrix44 AimRotation(const Vector4& from, const Vector4& to) {
    // Turning (1, 0, 0) onto (0, 1, 0) gives the axis (0, 0, 1) and 90 degrees. Only `from` is
    // normalised for the dot product, so `to` has to arrive with unit length.
    Vector4 axis;
    Vector3Cross(&axis, &from, &to);
    axis = Vector3NormalizeSafe(&axis);
    const Vector4 unitFrom = Vector3NormalizeSafe(&from);
    const float angle = SafeAcos(Vector3Dot(&unitFrom, &to));
    Matrix44 out;
    Matrix44FromUnitAxisAngle(&out, &axis, angle);
    return out;
}

// Takes the rotation of b relative to m as Euler angles, scales each angle by its own weight and
// puts the result between d and m. With all weights zero the Euler matrix is the identity, which
// leaves d times m. The result is stored last, so out may share element i with an input.
void WeightedEuler(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, RtRigOperand c, RtRigOperand d,
                   RtRigOperand weights, const RtRigOperand* gains) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Matrix44 m = Product(*c.Mat(i), *a.Mat(i));
        const Matrix44 k = NormalizeRows4(Product(*b.Mat(i), Inverse(m)));
        float e[3];
        MatrixToEuler(e, &k);
        const Vector4 w = *weights.Vec(i);
        Matrix44 result = Product(Product(*d.Mat(i), FromEuler(e[0] * w.x, e[1] * w.y, e[2] * w.z)), m);
        if (gains != nullptr) {
            const Vector4 g = *gains->Vec(i);
            // The offset grows with the unweighted angles in degrees: 0.5 radians is about 28.65,
            // which a gain of 0.1 turns into 2.87. The y offset follows the z angle and the z
            // offset the y angle.
            const float ex = e[0] * kDegreesPerRadian, ey = e[1] * kDegreesPerRadian, ez = e[2] * kDegreesPerRadian;
            result = Product(TranslationMatrix(ex * g.x, ez * g.y, ey * g.z), result);
        }
        *out.Mat(i) = result;
    }
}

} // namespace

void RtRigWeightedEulerRotation(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, RtRigOperand c,
                                RtRigOperand d, RtRigOperand weights) {
    WeightedEuler(n, out, a, b, c, d, weights, nullptr);
}

void RtRigWeightedEulerRotationWithOffset(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b,
                                          RtRigOperand c, RtRigOperand d, RtRigOperand weights, RtRigOperand gains) {
    WeightedEuler(n, out, a, b, c, d, weights, &gains);
}

Matrix44* RtRigCorrectiveRotation(Matrix44* out, const Matrix44* m, const Matrix44* r, const Matrix44* p,
                                  const Vector4* target, float minimumFactor) {
    const Matrix44 f = Product(*p, *m);
    const Matrix44 l = Product(*r, Inverse(f));
    const Vector4 row = l.Row(0);
    // This is the cross product of the x axis with row, the axis that turns x towards row; alpha
    // below is the angle between the two.
    const Vector4 axis{0.0f, -row.z, row.y, 0.0f};
    const float length = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
    const float alpha = SafeAcos(row.x / length);
    const Vector4 d = Unit(Vector4{0.0f, target->y - p->m[3][1], target->z - p->m[3][2], 0.0f});
    // The cosine, in the yz plane, between the way row leans and the way from p's position to the
    // target. A target on the leaning side gets the full angle; one on the far side gets alpha
    // times minimumFactor.
    const float c = (row.y * d.y + row.z * d.z) / std::sqrt(row.y * row.y + row.z * row.z);
    const float beta = alpha * std::max(c, minimumFactor);
    // Up to a quarter turn beta is used as it is; beyond that it is stretched by its ratio to a
    // quarter turn and capped at a half turn. A beta of 1.0 stays 1.0, 2.0 becomes about 2.55, and
    // from about 2.22 on the cap holds.
    const float angle = std::min(std::max(beta / 1.5707964f, 1.0f) * beta, 3.1415927f);
    return Matrix44FromAxisAngle(out, &axis, angle);
}

void RtRigLimitedAim(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, RtRigOperand c, RtRigOperand d,
                     RtRigOperand k, float g1, float g2, float g3, float g4, float g5, float g6) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Matrix44 w1 = Product(*c.Mat(i), *a.Mat(i));
        const Matrix44 w2 = Product(*d.Mat(i), *b.Mat(i));
        const Vector4 dir =
            Unit(Vector4{w2.m[3][0] - w1.m[3][0], w2.m[3][1] - w1.m[3][1], w2.m[3][2] - w1.m[3][2], 0.0f});
        const Matrix44 x = Product(w1, AimRotation(w1.Row(0), dir));
        const Matrix44 km = *k.Mat(i);
        const Matrix44 l = NormalizeRows4(Product(Product(x, Inverse(Product(km, w1))), Inverse(km)));
        float e[3];
        MatrixToEuler(e, &l);
        float xr, yr, o1 = 0.0f, o2 = 0.0f;
        // Element 0 is one side and the later elements mirror it: the e[2] term changes sign and
        // the tests on e[1] are reversed. So e[1] of -0.2 in element 0 and 0.2 in element 1 are
        // both scaled by g3.
        if (i == 0) {
            xr = g1 * e[0] + g2 * e[2];
            yr = e[1] * (e[1] < 0.0f ? g3 : g4);
            // The offset appears for one sign of yr only. With g6 at 0.1, a yr of 0.1 here gives
            // 0.01 and -0.01, written below as about 0.57 in x and -0.57 in z; a yr of -0.1 on the
            // mirrored side gives 0.57 in both.
            if (yr > 0.0f) {
                o1 = g6 * yr;
                o2 = -g6 * yr;
            }
        } else {
            xr = g1 * e[0] - g2 * e[2];
            yr = e[1] * (e[1] > 0.0f ? g3 : g4);
            if (yr < 0.0f) o1 = o2 = -g6 * yr;
        }
        Matrix44 euler = FromEuler(xr, yr, g5 * e[2]);
        euler.Row(3) = Vector4{o1 * kDegreesPerRadian, 0.0f, o2 * kDegreesPerRadian, 1.0f};
        *out.Mat(i) = Product(euler, w1);
    }
}

// The outputs lie in the order n1, n2, n3, although the counts are passed as n2, n3, n1. Weights
// are indexed by output position across the groups, while each group's points start again at 0.
void RtRigCorrectiveRotationGroups(std::int32_t /*total*/, std::int32_t n2, std::int32_t n3, std::int32_t n1,
                                   const RtRigCorrectiveGroups& o) {
    // Held by reference and read for later outputs too, so out must not overlap this matrix.
    const Matrix44& m = *o.m.Mat(0);
    for (std::int32_t j = 0; j < n1; ++j) {
        const Vector4 p = *o.points1.Vec(j);
        Matrix44 ca, cb;
        RtRigCorrectiveRotation(&ca, &m, o.r1.Mat(0), o.p1.Mat(0), &p, o.weights.F(j));
        RtRigCorrectiveRotation(&cb, &m, o.r2.Mat(0), o.p2.Mat(0), &p, o.weights.F(j));
        Quaternion qa, qb, q;
        QuaternionFromMatrix(&qa, &ca);
        QuaternionFromMatrix(&qb, &cb);
        // Normalising the sum gives the rotation midway between the two: 0 and 40 degrees about
        // one axis give 20.
        q = Quaternion{qa.x + qb.x, qa.y + qb.y, qa.z + qb.z, qa.w + qb.w};
        QuaternionNormalize(&q, &q);
        Matrix44 rotation;
        Matrix44FromQuaternion(&rotation, &q);
        *o.out.Mat(j) = Product(Translate(rotation, p), m);
    }
    // The operands z, x2, y, x1, f and p0 are read only here, so they are not touched when this
    // group is empty.
    if (n2 > 0) {
        const Matrix44 g = Product(*o.z.Mat(0), *o.x2.Mat(0));
        const Matrix44 t0 = Product(*o.y.Mat(0), *o.x1.Mat(0));
        const Matrix44& f = *o.f.Mat(0);
        const Vector4 d =
            Unit(Vector4{g.m[3][0] - f.m[3][0], g.m[3][1] - f.m[3][1], g.m[3][2] - f.m[3][2], 0.0f});
        const Matrix44 aim = AimRotation(f.Row(0), d);
        for (std::int32_t j = n1; j < n1 + n2; ++j) {
            const Vector4 p = *o.points2.Vec(j - n1);
            const Matrix44 placed = Product(f, Translate(aim, p));
            Matrix44 corrective;
            RtRigCorrectiveRotation(&corrective, &t0, &placed, o.p0.Mat(0), &p, o.weights.F(j));
            *o.out.Mat(j) = Product(Translate(corrective, p), t0);
        }
    }
    for (std::int32_t j = n1 + n2; j < n1 + n2 + n3; ++j) {
        // The first half of the group uses r1 and p1, the rest r2 and p2. With n1 = 2, n2 = 1 and
        // n3 = 4, outputs 3 and 4 take the first pair, 5 and 6 the second; an odd n3 gives the
        // extra one to the second.
        const bool firstPair = j < n1 + n2 + n3 / 2;
        const Vector4 p = *o.points3.Vec(j - n1 - n2);
        Matrix44 corrective;
        RtRigCorrectiveRotation(&corrective, &m, firstPair ? o.r1.Mat(0) : o.r2.Mat(0),
                                firstPair ? o.p1.Mat(0) : o.p2.Mat(0), &p, o.weights.F(j));
        *o.out.Mat(j) = Product(Translate(corrective, p), m);
    }
}
