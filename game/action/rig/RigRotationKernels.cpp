/*
 * Converts arrays of rotations between quaternion, axis-angle, Euler and matrix form, and also
 * composes, blends, aims and decomposes them. Axis-angle work mostly passes through unit
 * quaternions: an element is converted, the maths library does the operation, and the result is
 * converted back as it is written. The kernels share no state and treat each element on its own.
 * Many copy their inputs to locals first, so that out may name the same elements as an input; keep
 * those copies when changing them.
 */
#include "game/action/rig/RigRotationKernels.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathScalar.h"
#include "engine/math/MathVector.h"

#include <cmath>

namespace rtrig {

Quaternion AxisAngleToQuaternion(const Vector4& r) {
    const float lengthSq = r.x * r.x + r.y * r.y + r.z * r.z;
    // Without this exit a zero axis would lead to a division by zero below.
    if (lengthSq >= -kEpsilon && lengthSq <= kEpsilon) return Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    const float inv = 1.0f / std::sqrt(lengthSq);
    float s, c;
    SinCos(r.w * 0.5f, &s, &c);
    // Dividing by the length lets callers pass an axis of any usable length: axis (0, 0, 2) with
    // angle pi has inv 0.5 and s 1, giving (0, 0, 1, 0).
    return Quaternion{r.x * inv * s, r.y * inv * s, r.z * inv * s, c};
}

// Removes scale from the three axis rows while row 3, the translation, stays as copied. Each of
// the three rows must have a non-zero length, since it is used as a divisor.
Matrix44 NormalizedRows(const Matrix44& m) {
    Matrix44 out = m;
    for (int r = 0; r < 3; ++r) {
        const Vector4& row = m.Row(r);
        const float len = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
        out.Row(r) = Vector4{row.x / len, row.y / len, row.z / len, row.w};
    }
    return out;
}

Quaternion QuaternionOfMatrixRows(const Matrix44& m) {
    const Matrix44 n = NormalizedRows(m);
    Quaternion q;
    QuaternionFromMatrix(&q, &n);
    // Takes out the rounding error left by the extraction, so callers get a unit quaternion.
    QuaternionNormalize(&q, &q);
    return q;
}

} // namespace rtrig

namespace {

using rtrig::AxisAngleToQuaternion;

Vector4 ToVector(const Quaternion& q) { return Vector4{q.x, q.y, q.z, q.w}; }

Vector4 AxisAngleOf(const Quaternion& q) {
    Vector4 r;
    QuaternionToAxisAngle(&r, &q);
    return r;
}

Quaternion EulerDegreesToQuaternion(const Vector4& e) {
    // The input's w is ignored.
    const float radians[3] = {e.x * rtrig::kDegToRad, e.y * rtrig::kDegToRad, e.z * rtrig::kDegToRad};
    Quaternion q;
    QuaternionFromEuler(&q, radians);
    return q;
}

// Shared body of the three decompose kernels. Form 0 writes Euler degrees, form 1 a quaternion,
// and any other form an axis-angle.
void Decompose(std::int32_t n, RtRigOperand scale, RtRigOperand rotation, RtRigOperand translation,
               RtRigOperand matrices, int form) {
    for (std::int32_t i = 0; i < n; ++i) {
        // The copy is needed because an output written early may overlap the matrix that later
        // steps still read.
        const Matrix44 m = *matrices.Mat(i);
        if (scale.base != nullptr) {
            Vector4 s;
            // Indexing from s.x relies on x, y and z lying next to each other in Vector4.
            for (int r = 0; r < 3; ++r) (&s.x)[r] = Vector3Length(&m.Row(r));
            s.w = 1.0f;
            *scale.Vec(i) = s;
        }
        // The whole row is written, including its w.
        if (translation.base != nullptr) *translation.Vec(i) = m.Row(3);
        if (rotation.base == nullptr) continue;
        const Matrix44 unit = rtrig::NormalizedRows(m);
        Vector4& out = *rotation.Vec(i);
        if (form == 0) {
            float e[3];
            MatrixToEuler(e, &unit);
            // This form sets x, y and z and leaves the output's w as it was; the other two forms
            // write all four components.
            out.x = e[0] * rtrig::kRadToDeg;
            out.y = e[1] * rtrig::kRadToDeg;
            out.z = e[2] * rtrig::kRadToDeg;
            continue;
        }
        Quaternion q;
        QuaternionFromMatrix(&q, &unit);
        QuaternionNormalize(&q, &q);
        out = form == 1 ? ToVector(q) : AxisAngleOf(q);
    }
}

} // namespace

void RtRigQuaternionMultiply(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Quaternion qa = *a.Quat(i), qb = *b.Quat(i);
        // The operands go in as given, whereas the compose kernels pass b ahead of a.
        QuaternionMultiply(out.Quat(i), &qa, &qb);
    }
}

void RtRigQuaternionConjugate(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    for (std::int32_t i = 0; i < n; ++i) {
        // The conjugate equals the inverse only for a unit quaternion, and nothing here normalises
        // the input.
        const Quaternion q = *a.Quat(i);
        *out.Quat(i) = Quaternion{-q.x, -q.y, -q.z, q.w};
    }
}

void RtRigQuaternionFromMatrix(std::int32_t n, RtRigOperand out, RtRigOperand matrices) {
    for (std::int32_t i = 0; i < n; ++i) *out.Quat(i) = rtrig::QuaternionOfMatrixRows(*matrices.Mat(i));
}

void RtRigQuaternionToAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    for (std::int32_t i = 0; i < n; ++i) *out.Vec(i) = AxisAngleOf(*a.Quat(i));
}

void RtRigAxisAngleToQuaternion(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    for (std::int32_t i = 0; i < n; ++i) *out.Quat(i) = AxisAngleToQuaternion(*a.Vec(i));
}

Quaternion* RtRigAxisAngleQuaternionSafe(Quaternion* out, const Vector4* axis, float angle) {
    const float lengthSq = axis->x * axis->x + axis->y * axis->y + axis->z * axis->z;
    if (lengthSq >= -rtrig::kEpsilon && lengthSq <= rtrig::kEpsilon) {
        *out = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
        return out;
    }
    const float len = std::sqrt(lengthSq);
    // The turn comes from the angle argument. The axis's own w is just carried along and is not
    // read as an angle, unlike in AxisAngleToQuaternion.
    const Vector4 unit{axis->x / len, axis->y / len, axis->z / len, axis->w};
    return QuaternionFromAxisAngle(out, &unit, angle);
}

void RtRigEulerToQuaternion(std::int32_t n, RtRigOperand out, RtRigOperand e) {
    for (std::int32_t i = 0; i < n; ++i) *out.Quat(i) = EulerDegreesToQuaternion(*e.Vec(i));
}

void RtRigEulerToAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand e) {
    for (std::int32_t i = 0; i < n; ++i) *out.Vec(i) = AxisAngleOf(EulerDegreesToQuaternion(*e.Vec(i)));
}

void RtRigAxisAngleToEuler(std::int32_t n, RtRigOperand out, RtRigOperand r) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 v = *r.Vec(i);
        Matrix44 m;
        // This conversion goes through a matrix, since MatrixToEuler takes its angles from one.
        Matrix44FromAxisAngle(&m, &v, v.w);
        float e[3];
        MatrixToEuler(e, &m);
        Vector4& o = *out.Vec(i);
        // Only x, y and z are written; the output's w keeps its old value.
        o.x = e[0] * rtrig::kRadToDeg;
        o.y = e[1] * rtrig::kRadToDeg;
        o.z = e[2] * rtrig::kRadToDeg;
    }
}

void RtRigComposeAxisAngles(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b) {
    // A weight of 1 applies the whole of b.
    RtRigComposeAxisAnglesWeighted(n, out, a, b, 1.0f);
}

void RtRigComposeAxisAnglesWeighted(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float weight) {
    for (std::int32_t i = 0; i < n; ++i) {
        Vector4 rb = *b.Vec(i);
        // Only the angle is scaled, so 90 degrees at weight 0.5 turns 45 degrees about the same
        // axis. rb is a local copy, which leaves b's array unchanged.
        rb.w *= weight;
        const Quaternion qa = AxisAngleToQuaternion(*a.Vec(i)), qb = AxisAngleToQuaternion(rb);
        Quaternion q;
        // With qb as the first operand, a's rotation is applied before b's.
        QuaternionMultiply(&q, &qb, &qa);
        *out.Vec(i) = AxisAngleOf(q);
    }
}

// Gives what remains of a once b is undone: 90 and 30 degrees about one axis leave 60 degrees, and
// equal inputs leave no turn.
void RtRigAxisAngleDifference(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Quaternion qa = AxisAngleToQuaternion(*a.Vec(i));
        Quaternion qb = AxisAngleToQuaternion(*b.Vec(i));
        // Negating x, y and z inverts qb, which holds because AxisAngleToQuaternion returns a unit
        // quaternion.
        qb = Quaternion{-qb.x, -qb.y, -qb.z, qb.w};
        Quaternion q;
        QuaternionMultiply(&q, &qb, &qa);
        *out.Vec(i) = AxisAngleOf(q);
    }
}

void RtRigRotateVectorsAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand r, RtRigOperand v,
                                 std::int32_t rStride, std::int32_t vStride) {
    for (std::int32_t i = 0; i < n; ++i) {
        // The rotation and the vector have separate strides, so the two inputs may be laid out
        // differently.
        const Quaternion q = AxisAngleToQuaternion(*r.Vec(i, rStride));
        const Vector4 p = *v.Vec(i, vStride);
        QuaternionRotateVector(out.Vec(i), &q, &p);
    }
}

namespace {
float ClampSlerpT(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
} // namespace

void RtRigSlerp(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float t, bool clamp,
                std::int32_t aStride, std::int32_t bStride) {
    // Without the clamp, a t outside 0 to 1 is handed to QuaternionSlerp as it is.
    const float u = clamp ? ClampSlerpT(t) : t;
    for (std::int32_t i = 0; i < n; ++i) {
        const Quaternion qa = *a.Quat(i, aStride), qb = *b.Quat(i, bStride);
        QuaternionSlerp(out.Quat(i), &qa, &qb, u);
    }
}

void RtRigSlerpArray(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, RtRigArrayView t, bool clamp,
                     std::int32_t aStride, std::int32_t bStride, std::int32_t tStride) {
    for (std::int32_t i = 0; i < n; ++i) {
        // The stride counts floats: 0 uses the first t for every element, and 2 takes every other
        // one.
        const float ti = t.F(i * tStride);
        const Quaternion qa = *a.Quat(i, aStride), qb = *b.Quat(i, bStride);
        QuaternionSlerp(out.Quat(i), &qa, &qb, clamp ? ClampSlerpT(ti) : ti);
    }
}

// Builds an orthonormal frame from two directions and reads its rotation. Y is the aim, Z is
// perpendicular to both up and aim, and X completes the frame, so up lies in the XY plane on the X
// side. Aim (0, 1, 0) with up (1, 0, 0) gives Z (0, 0, 1) and X (1, 0, 0), which is no rotation.
void RtRigAimAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand aim, RtRigOperand up, std::int32_t aimStride,
                       std::int32_t upStride) {
    for (std::int32_t i = 0; i < n; ++i) {
        Vector4 y = *aim.Vec(i, aimStride), u = *up.Vec(i, upStride), z, x;
        Vector3Normalize(&y, &y);
        // Up must not be parallel to aim, or the cross product is zero and Z has no direction.
        Vector3Cross(&z, &u, &y);
        Vector3Normalize(&z, &z);
        Vector3Cross(&x, &y, &z);
        Vector3Normalize(&x, &x);
        Matrix44 m;
        // Fills row 3 with no translation, as only rows 0 to 2 are set below.
        Matrix44Identity(&m);
        m.Row(0) = Vector4{x.x, x.y, x.z, 0.0f};
        m.Row(1) = Vector4{y.x, y.y, y.z, 0.0f};
        m.Row(2) = Vector4{z.x, z.y, z.z, 0.0f};
        Quaternion q;
        QuaternionFromMatrix(&q, &m);
        *out.Vec(i) = AxisAngleOf(q);
    }
}

void RtRigMultiplyMatrices(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b) {
    for (std::int32_t i = 0; i < n; ++i) {
        // Both matrices are copied so that out may be a or b.
        const Matrix44 ma = *a.Mat(i), mb = *b.Mat(i);
        Matrix44Multiply(out.Mat(i), &ma, &mb);
    }
}

void RtRigMultiplyMatrices3x3(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Matrix44 ma = *a.Mat(i), mb = *b.Mat(i);
        Matrix44Multiply3x3(out.Mat(i), &ma, &mb);
    }
}

void RtRigInvertMatrices(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    for (std::int32_t i = 0; i < n; ++i) Matrix44InverseCopy(out.Mat(i), a.Mat(i));
}

void RtRigInvertMatrices3x3(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Matrix44 m = *a.Mat(i);
        Matrix44Inverse3x3(out.Mat(i), &m);
    }
}

void RtRigScaleFromMatrices(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    for (std::int32_t i = 0; i < n; ++i) {
        // The copy keeps all three rows intact while o is written, even if o lies inside the
        // matrix. The output's w is left alone, whereas Decompose sets it to 1.
        const Matrix44 m = *a.Mat(i);
        Vector4& o = *out.Vec(i);
        o.x = Vector3Length(&m.Row(0));
        o.y = Vector3Length(&m.Row(1));
        o.z = Vector3Length(&m.Row(2));
    }
}

void RtRigMatrixFromScaleQuaternionTranslation(std::int32_t n, RtRigOperand out, RtRigOperand s, RtRigOperand q,
                                               RtRigOperand t) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 sv = *s.Vec(i), tv = *t.Vec(i);
        // The quaternion is used as given, with no normalising, so it should already have unit
        // length.
        const Quaternion qv = *q.Quat(i);
        Matrix44FromScaleRotationTranslation(out.Mat(i), &sv, &qv, &tv);
    }
}

void RtRigMatrixFromScaleAxisAngleTranslation(std::int32_t n, RtRigOperand out, RtRigOperand s, RtRigOperand r,
                                              RtRigOperand t, std::int32_t sStride, std::int32_t rStride,
                                              std::int32_t tStride) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 sv = *s.Vec(i, sStride), tv = *t.Vec(i, tStride);
        // The angle is read from w, and an axis too short to use gives a matrix with scale and
        // translation but no turn.
        const Quaternion qv = AxisAngleToQuaternion(*r.Vec(i, rStride));
        Matrix44FromScaleRotationTranslation(out.Mat(i), &sv, &qv, &tv);
    }
}

void RtRigDecomposeEuler(std::int32_t n, RtRigOperand scale, RtRigOperand rotation, RtRigOperand translation,
                         RtRigOperand matrices) {
    Decompose(n, scale, rotation, translation, matrices, 0);
}

void RtRigDecomposeQuaternion(std::int32_t n, RtRigOperand scale, RtRigOperand rotation, RtRigOperand translation,
                              RtRigOperand matrices) {
    Decompose(n, scale, rotation, translation, matrices, 1);
}

void RtRigDecomposeAxisAngle(std::int32_t n, RtRigOperand scale, RtRigOperand rotation, RtRigOperand translation,
                             RtRigOperand matrices) {
    // Form 2 follows the quaternion path and converts at the end, so the angle is written to w in
    // radians.
    Decompose(n, scale, rotation, translation, matrices, 2);
}
