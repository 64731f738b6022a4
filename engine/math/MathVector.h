/*
 * Supplies the small arithmetic, rotation and test functions on Vector4 that the matrix and
 * quaternion code is built from. Results are computed in full or from copies before out is
 * written, which is what makes in-place calls work. Choosing between a Vector3 and a Vector4
 * variant decides what happens to w, and so whether a value still acts as a point or a direction
 * in Vector4Transform. The rotations take radians and share SinCos with the matrix code.
 */
#pragma once
// Vector functions. Vector3* work on x, y, z and keep the first operand's w; Vector4*
// use all four lanes. Every function writes through out and returns it; out may alias
// an input.

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/math/MathScalar.h"
#include "engine/math/MathTypes.h"

// w takes no part, so points and directions can be mixed freely.
inline float Vector3Dot(const Vector4* a, const Vector4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

inline float Vector3Length(const Vector4* v) { return std::sqrt(Vector3Dot(v, v)); }

inline Vector4* Vector4Set(Vector4* out, float x, float y, float z, float w) {
    *out = Vector4{x, y, z, w};
    return out;
}

// Computes v x m with all four lanes: w = 1 picks up the translation in row 3, w = 0 leaves it
// out. A projection's w is returned without being divided through.
inline Vector4* Vector4Transform(Vector4* out, const Matrix44* m, const Vector4* v) {
    const Vector4 t = *v;
    const float(*r)[4] = m->m;
    out->x = t.x * r[0][0] + t.y * r[1][0] + t.z * r[2][0] + t.w * r[3][0];
    out->y = t.x * r[0][1] + t.y * r[1][1] + t.z * r[2][1] + t.w * r[3][1];
    out->z = t.x * r[0][2] + t.y * r[1][2] + t.z * r[2][2] + t.w * r[3][2];
    out->w = t.x * r[0][3] + t.y * r[1][3] + t.z * r[2][3] + t.w * r[3][3];
    return out;
}

// Turns y towards z, as Matrix44PostRotateX does to a row: (0, 1, 0) becomes (0, 0, 1) at a
// quarter turn.
inline Vector4* Vector4RotateX(Vector4* out, const Vector4* v, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    const Vector4 t = *v;
    *out = Vector4{t.x, t.y * c - t.z * s, t.y * s + t.z * c, t.w};
    return out;
}

// The cycle runs z towards x, so (0, 0, 1) becomes (1, 0, 0) at a quarter turn.
inline Vector4* Vector4RotateY(Vector4* out, const Vector4* v, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    const Vector4 t = *v;
    *out = Vector4{t.x * c + t.z * s, t.y, t.z * c - t.x * s, t.w};
    return out;
}

inline Vector4* Vector4RotateZ(Vector4* out, const Vector4* v, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    const Vector4 t = *v;
    *out = Vector4{t.x * c - t.y * s, t.x * s + t.y * c, t.z, t.w};
    return out;
}

// w is set to 0, not taken from a, so the result acts as a direction.
inline Vector4* Vector3Cross(Vector4* out, const Vector4* a, const Vector4* b) {
    const Vector4 p = *a, q = *b;
    *out = Vector4{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x, 0.0f};
    return out;
}

// Rodrigues rotation; the axis is taken as unit length.
inline Vector4* Vector4RotateAxis(Vector4* out, const Vector4* v, const Vector4* axis, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    const Vector4 t = *v, k = *axis;
    Vector4 kxv;
    Vector3Cross(&kxv, &k, &t);
    // The share of t along k, which the turn must leave alone. With k = (0, 0, 1), t = (1, 0, 5)
    // and a quarter turn, kd is 5 and the result is (0, 1, 5).
    const float kd = Vector3Dot(&k, &t) * (1.0f - c);
    *out = Vector4{t.x * c + kxv.x * s + k.x * kd, t.y * c + kxv.y * s + k.y * kd,
                   t.z * c + kxv.z * s + k.z * kd, t.w};
    return out;
}

// No guard against zero length: callers that may pass one use Vector3NormalizeSafe.
inline Vector4* Vector3Normalize(Vector4* out, const Vector4* v) {
    const float len = Vector3Length(v);
    *out = Vector4{v->x / len, v->y / len, v->z / len, v->w};
    return out;
}

// Zero stays zero; an infinite length poisons all four lanes so the caller sees it.
inline Vector4 Vector3NormalizeSafe(const Vector4* v) {
    const float q = Vector3Dot(v, v);
    // Squares overflow once a component passes about 1.8e19, so finite input can land here too.
    // Without the test, finite lanes divided by infinity would give 0 and look like a zero vector.
    if (q == std::numeric_limits<float>::infinity()) {
        const float n = std::numeric_limits<float>::quiet_NaN();
        return Vector4{n, n, n, n};
    }
    const float len = std::sqrt(q);
    // Also catches tiny vectors whose squares underflow to 0.
    if (len == 0.0f) return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    // Unlike Vector3Normalize, this divides w by the length as well.
    return Vector4{v->x / len, v->y / len, v->z / len, v->w / len};
}

// An exact comparison without tolerance: 0 equals -0, and a vector holding a NaN is not equal even
// to itself.
inline bool Vector4Equal(const Vector4* a, const Vector4* b) {
    return a->x == b->x && a->y == b->y && a->z == b->z && a->w == b->w;
}

namespace mathdetail {
// Returns the bit pattern without its sign. Among these patterns 0x7F800000 is infinity, finite
// values lie below it and NaNs above it, so integer comparisons are enough to classify a float.
inline uint32_t AbsBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u & 0x7FFFFFFFu;
}
}  // namespace mathdetail

// All four lanes count, so a bad w fails the test even when x, y and z are fine.
inline bool IsVector4Finite(const Vector4* v) {
    using mathdetail::AbsBits;
    return AbsBits(v->x) < 0x7F800000u && AbsBits(v->y) < 0x7F800000u &&
           AbsBits(v->z) < 0x7F800000u && AbsBits(v->w) < 0x7F800000u;
}

// Infinity does not count as NaN: a vector with an infinite lane and no NaN fails both this test
// and IsVector4Finite.
inline bool HasVector4NaN(const Vector4* v) {
    using mathdetail::AbsBits;
    return AbsBits(v->x) > 0x7F800000u || AbsBits(v->y) > 0x7F800000u ||
           AbsBits(v->z) > 0x7F800000u || AbsBits(v->w) > 0x7F800000u;
}

inline Vector4* Vector4Scale(Vector4* out, const Vector4* v, float s) {
    *out = Vector4{v->x * s, v->y * s, v->z * s, v->w * s};
    return out;
}

inline Vector4* Vector3Scale(Vector4* out, const Vector4* v, float s) {
    *out = Vector4{v->x * s, v->y * s, v->z * s, v->w};
    return out;
}

// Multiplies by the reciprocal, so the last bit can differ from a true division. An s of 0 turns
// zero lanes into NaN and other finite lanes into infinity.
inline Vector4* Vector4DivideScalar(Vector4* out, const Vector4* v, float s) {
    return Vector4Scale(out, v, 1.0f / s);
}

inline Vector4* Vector3DivideScalar(Vector4* out, const Vector4* v, float s) {
    return Vector3Scale(out, v, 1.0f / s);
}

inline Vector4* Vector4AddScaled(Vector4* out, const Vector4* a, const Vector4* b, float s) {
    *out = Vector4{a->x + b->x * s, a->y + b->y * s, a->z + b->z * s, a->w + b->w * s};
    return out;
}

inline Vector4* Vector3AddScaled(Vector4* out, const Vector4* a, const Vector4* b, float s) {
    *out = Vector4{a->x + b->x * s, a->y + b->y * s, a->z + b->z * s, a->w};
    return out;
}

// The difference of two points with w = 1 gets w = 0 and is a direction; Vector3Subtract would
// leave w at 1.
inline Vector4* Vector4Subtract(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = Vector4{a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w};
    return out;
}

inline Vector4* Vector3Subtract(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = Vector4{a->x - b->x, a->y - b->y, a->z - b->z, a->w};
    return out;
}

inline Vector4* Vector4MultiplyComponents(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = Vector4{a->x * b->x, a->y * b->y, a->z * b->z, a->w * b->w};
    return out;
}

inline Vector4* Vector3MultiplyComponents(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = Vector4{a->x * b->x, a->y * b->y, a->z * b->z, a->w};
    return out;
}

// The saved copy also makes a == b harmless. The returned a holds what b held.
inline Vector4* Vector4Swap(Vector4* a, Vector4* b) {
    const Vector4 t = *a;
    *a = *b;
    *b = t;
    return a;
}

inline Vector4* Vector4Zero(Vector4* out) { return Vector4Set(out, 0.0f, 0.0f, 0.0f, 0.0f); }
inline Vector4* Vector4UnitY(Vector4* out) { return Vector4Set(out, 0.0f, 1.0f, 0.0f, 0.0f); }
inline Vector4* Vector4UnitZ(Vector4* out) { return Vector4Set(out, 0.0f, 0.0f, 1.0f, 0.0f); }

inline Vector4* Vector4Add(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = Vector4{a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w};
    return out;
}

inline Vector4* Vector3Add(Vector4* out, const Vector4* a, const Vector4* b) {
    *out = Vector4{a->x + b->x, a->y + b->y, a->z + b->z, a->w};
    return out;
}

inline float Vector4Dot(const Vector4* a, const Vector4* b) { return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w; }

inline Vector4* Vector4Abs(Vector4* out, const Vector4* v) {
    *out = Vector4{std::fabs(v->x), std::fabs(v->y), std::fabs(v->z), std::fabs(v->w)};
    return out;
}

// t is not clamped, so values outside 0..1 extrapolate. For 2 and 6 with t = 0.25 a lane is 2 x
// 0.75 + 6 x 0.25 = 3.
inline Vector4* Vector4Lerp(Vector4* out, const Vector4* a, const Vector4* b, float t) {
    const float s = 1.0f - t;
    *out = Vector4{a->x * s + b->x * t, a->y * s + b->y * t, a->z * s + b->z * t, a->w * s + b->w * t};
    return out;
}

// w comes from a for every t and is not blended.
inline Vector4* Vector3Lerp(Vector4* out, const Vector4* a, const Vector4* b, float t) {
    const float s = 1.0f - t;
    *out = Vector4{a->x * s + b->x * t, a->y * s + b->y * t, a->z * s + b->z * t, a->w};
    return out;
}

// memmove allows out and v to be the same or overlap, which memcpy does not.
inline Vector4* Vector4Copy(Vector4* out, const Vector4* v) {
    std::memmove(out, v, sizeof(Vector4));
    return out;
}

// Leaves out.w as it was.
inline Vector4* Vector3Copy(Vector4* out, const Vector4* v) {
    // All three lanes are read before the first write, so an overlapping out does not disturb the
    // copy.
    const float x = v->x, y = v->y, z = v->z;
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

inline Vector4* Vector3Negate(Vector4* out, const Vector4* v) {
    *out = Vector4{-v->x, -v->y, -v->z, v->w};
    return out;
}

// The point p through the rows of m (row 3 the translation); out.w is 1.
inline Vector4* Vector3TransformPoint(Vector4* out, const Matrix44* m, const Vector4* p) {
    const Vector4 q = *p;
    // Starts from the translation and adds each row times its coordinate. p's w and column 3 of m
    // are not read, so this suits affine matrices; a projection needs Vector4Transform. The local
    // r lets out be p or a row of m.
    Vector4 r{m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
    for (int row = 0; row < 3; ++row) {
        const float c = row == 0 ? q.x : (row == 1 ? q.y : q.z);
        r.x += c * m->m[row][0];
        r.y += c * m->m[row][1];
        r.z += c * m->m[row][2];
    }
    *out = r;
    return out;
}

// No guard: 0 gives infinity, as the callers expect of a length they know is not 0.
inline float ReciprocalSqrt(float x) { return 1.0f / std::sqrt(x); }
