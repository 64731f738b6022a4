/*
 * Builds, composes, interpolates and applies rotations held as quaternions, and combines whole
 * Transforms with them. Half angles go in and QuaternionRotateVector applies q on both sides,
 * which gives the full turn. The conversions match the matrix functions in sense and in Euler
 * order. Most functions expect unit input without checking it, so a result that may have drifted
 * has to pass through QuaternionNormalize, as TransformCombine does.
 */
#pragma once
// Quaternion functions. Hamilton product; as rotations, QuaternionMultiply(a, b)
// applies b first, then a. out may alias an input unless an entry says otherwise.

#include <cmath>

#include "engine/math/MathMatrix.h"
#include "engine/math/MathScalar.h"
#include "engine/math/MathTypes.h"
#include "engine/math/MathVector.h"

inline Quaternion* QuaternionIdentity(Quaternion* out) {
    *out = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    return out;
}

// The argument order matches Matrix44Multiply, not Matrix44Product: the matrix of this result is
// matrix(b) x matrix(a).
inline Quaternion* QuaternionMultiply(Quaternion* out, const Quaternion* a, const Quaternion* b) {
    const Quaternion p = *a, q = *b;
    *out = Quaternion{p.w * q.x + q.w * p.x + (p.y * q.z - p.z * q.y),
                      p.w * q.y + q.w * p.y + (p.z * q.x - p.x * q.z),
                      p.w * q.z + q.w * p.z + (p.x * q.y - p.y * q.x),
                      p.w * q.w - (p.x * q.x + p.y * q.y + p.z * q.z)};
    return out;
}

inline Vector4* QuaternionRotateVector(Vector4* out, const Quaternion* q, const Vector4* v) {
    const Vector4 u{q->x, q->y, q->z, 0.0f};
    const float qw = q->w;
    const Vector4 vv = *v;
    Vector4 uxv, t, uxt;
    Vector3Cross(&uxv, &u, &vv);
    // Expands q v q* with u as the vector part: t = w v + u x v, then (u.v) u + w t + u x t. A
    // quarter turn about z on (1, 0, 0) gives t = (0.7071, 0.7071, 0) and the result (0, 1, 0). A
    // non-unit q also scales by its squared length.
    t = Vector4{qw * vv.x + uxv.x, qw * vv.y + uxv.y, qw * vv.z + uxv.z, 0.0f};
    Vector3Cross(&uxt, &u, &t);
    const float d = Vector3Dot(&u, &vv);
    *out = Vector4{d * u.x + qw * t.x + uxt.x, d * u.y + qw * t.y + uxt.y, d * u.z + qw * t.z + uxt.z, vv.w};
    return out;
}

// Shorter-arc interpolation with polynomial arc cosine and sine ratio; the result is
// not normalised and t is not clamped.
inline Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion* a, const Quaternion* b, float t) {
    const Quaternion p = *a, q = *b;
    const float d = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
    float wa, wb;
    // Beyond 0.9 either way the arc is under about 26 degrees, so plain linear weights are used.
    if (-0.9f < d && d < 0.9f) {
        const float d2 = d * d;
        float arc = mathconst::kHalfPi -
                    ((((d2 * 0.041791946f + 0.04464286f) * d2 + 0.075f) * d2 + 0.16666667f) * d2 + 1.0f) * d;
        // A negative d means q lies on the far side; the arc to -q is taken instead, and the sign
        // change of wb below completes that.
        if (arc >= mathconst::kHalfPi) arc = mathconst::kPi - arc;
        // g is 120 times the series of sin(u) / u, given u squared; the 120 cancels in the ratio.
        // For d = 0 and t = 0.5 each weight is 108.04 x 0.5 / 76.74 = 0.704, against an exact
        // 0.707.
        auto g = [](float u2) { return (u2 - 20.0f) * u2 + 120.0f; };
        const float a2 = arc * arc;
        const float r = 1.0f / g(a2);
        const float u = 1.0f - t;
        wb = g(t * t * a2) * t * r;
        wa = g(u * u * a2) * u * r;
    } else {
        wa = 1.0f - t;
        wb = t;
    }
    if (d < 0.0f) wb = -wb;
    *out = Quaternion{p.x * wa + q.x * wb, p.y * wa + q.y * wb, p.z * wa + q.z * wb, p.w * wa + q.w * wb};
    return out;
}

// The same x, then y, then z order as Matrix44FromEuler, multiplied out for half angles.
inline Quaternion* QuaternionFromEuler(Quaternion* out, const float* angles) {
    float sx, cx, sy, cy, sz, cz;
    SinCos(angles[0] * 0.5f, &sx, &cx);
    SinCos(angles[1] * 0.5f, &sy, &cy);
    SinCos(angles[2] * 0.5f, &sz, &cz);
    *out = Quaternion{cy * sx * cz - sy * cx * sz, sy * cx * cz + cy * sx * sz, cy * cx * sz - sy * sx * cz,
                      sy * sx * sz + cy * cx * cz};
    return out;
}

// The axis is not normalised.
inline Quaternion* QuaternionFromAxisAngle(Quaternion* out, const Vector4* axis, float angle) {
    float s, c;
    SinCos(angle * 0.5f, &s, &c);
    *out = Quaternion{axis->x * s, axis->y * s, axis->z * s, c};
    return out;
}

// Reads the 3x3 part, which must be a pure rotation: a scale would distort the square roots.
inline Quaternion* QuaternionFromMatrix(Quaternion* out, const Matrix44* mat) {
    const float(*m)[4] = mat->m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation the trace is 4w^2 - 1, so s is 2w and above 1, and the division is well
    // conditioned.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float f = 0.5f / s;
        *out = Quaternion{(m[1][2] - m[2][1]) * f, (m[2][0] - m[0][2]) * f, (m[0][1] - m[1][0]) * f, 0.5f * s};
        return out;
    }
    // Otherwise the largest diagonal element picks the largest of x, y, z to divide by. A half
    // turn about z has the diagonal (-1, -1, 1): i = 2, s = sqrt(1 + 2 + 1) = 2, and z = 1.
    int i = 0;
    if (m[1][1] > m[0][0]) i = 1;
    if (m[2][2] > m[i][i]) i = 2;
    // j and k must follow i cyclically, or w gets the wrong sign.
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
    const float f = 0.5f / s;
    float qv[3];
    qv[i] = 0.5f * s;
    qv[j] = (m[i][j] + m[j][i]) * f;
    qv[k] = (m[i][k] + m[k][i]) * f;
    *out = Quaternion{qv[0], qv[1], qv[2], (m[j][k] - m[k][j]) * f};
    return out;
}

// Shortest arc from the unit direction a onto the unit direction b; out must not be a.
inline Quaternion* QuaternionFromTwoVectors(Quaternion* out, const Vector4* a, const Vector4* b) {
    using namespace mathconst;
    const float d = Vector3Dot(a, b);
    Vector4 c;
    Vector3Cross(&c, a, b);
    const bool parallel = std::fabs(c.x) <= kEpsilon && std::fabs(c.y) <= kEpsilon && std::fabs(c.z) <= kEpsilon;
    if (d > 1.0f || (parallel && d >= 0.0f)) return QuaternionIdentity(out);
    if (!parallel && d >= -kOneMinusEpsilon100) {
        // w is the cosine of half the angle. c has length sin(angle) = 2 w sin(half), so dividing
        // by 2w leaves the vector part.
        const float w = std::sqrt((d + 1.0f) * 0.5f);
        const float r = 1.0f / (2.0f * w);
        *out = Quaternion{c.x * r, c.y * r, c.z * r, w};
        return out;
    }
    // Opposite or nearly so: a half turn about the axis across a's smallest component.
    const float ax = std::fabs(a->x), ay = std::fabs(a->y), az = std::fabs(a->z);
    // z stays the choice when a's z is smallest or ties. Crossing with the axis least aligned with
    // a keeps the product well away from zero.
    Vector4 e{0.0f, 0.0f, 1.0f, 0.0f};
    if (ay > ax) {
        if (az > ax) e = Vector4{1.0f, 0.0f, 0.0f, 0.0f};
    } else if (az > ay) {
        e = Vector4{0.0f, 1.0f, 0.0f, 0.0f};
    }
    Vector4 axis;
    Vector3Cross(&axis, &e, a);
    Vector3Normalize(&axis, &axis);
    *out = Quaternion{axis.x, axis.y, axis.z, 0.0f};
    return out;
}

// out.xyz = axis, out.w = angle; a rotation too small to carry an axis gives (0, 0, 1, 0).
inline Vector4* QuaternionToAxisAngle(Vector4* out, const Quaternion* q) {
    const float r = 1.0f / std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    const float x = q->x * r, y = q->y * r, z = q->z * r;
    float c = q->w * r;
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    const float h = std::acos(c);
    const float s = SinApprox(h);
    // The sine also vanishes near a full turn, where w is about -1, so that case reports angle 0
    // as well.
    if (s >= -mathconst::kEpsilon100 && s <= mathconst::kEpsilon100) {
        *out = Vector4{0.0f, 0.0f, 1.0f, 0.0f};
        return out;
    }
    *out = Vector4{x / s, y / s, z / s, 2.0f * h};
    return out;
}

// No guard against a zero quaternion.
inline Quaternion* QuaternionNormalize(Quaternion* out, const Quaternion* q) {
    const float len = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w);
    *out = Quaternion{q->x / len, q->y / len, q->z / len, q->w / len};
    return out;
}

// The child's position is scaled, turned and moved by the parent: parent position (10, 0, 0) with
// scale 2 and no rotation puts a child at (1, 0, 0) at (12, 0, 0). Scales multiply per component,
// so this equals applying child then parent when the parent's scale is uniform.
inline Transform* TransformCombine(Transform* out, const Transform* parent, const Transform* child) {
    const Transform p = *parent, c = *child;
    Vector4 scaled{p.scale.x * c.position.x, p.scale.y * c.position.y, p.scale.z * c.position.z, 0.0f};
    Vector4 rotated;
    QuaternionRotateVector(&rotated, &p.rotation, &scaled);
    out->position = Vector4{p.position.x + rotated.x, p.position.y + rotated.y, p.position.z + rotated.z,
                            p.position.w};
    QuaternionMultiply(&out->rotation, &p.rotation, &c.rotation);
    // Stops rounding from changing the length along a chain of transforms.
    QuaternionNormalize(&out->rotation, &out->rotation);
    Vector4MultiplyComponents(&out->scale, &p.scale, &c.scale);
    return out;
}
