/*
 * Builds, combines, inverts and takes apart affine transforms for row vectors. Most rotation
 * builders end in SetRotationRows, which writes a whole matrix and resets row 3, so a translation
 * is stored after it. Pre-rotations mix rows and act before the matrix; post-rotations mix columns
 * and act after it, turning the translation as well. MatrixToEuler undoes the x, y, z order that
 * SetFromEulerSinCos lays down, so those two must change together.
 */
#pragma once
// 4x4 matrix functions, row-vector convention. The matrix that applies A and then B is
// A x B. Built matrices have column 3 = (0, 0, 0, 1). out may alias an input unless an
// entry says otherwise.

#include <cmath>

#include "engine/math/MathScalar.h"
#include "engine/math/MathTypes.h"
#include "engine/math/MathVector.h"

namespace mathdetail {

// Row i of the result is row i of a carried through b, so a acts first. The sums gather in r,
// which lets out be a, b or both.
inline void Product(Matrix44* out, const Matrix44& a, const Matrix44& b) {
    Matrix44 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
        }
    }
    *out = r;
}

inline void SetRotationRows(Matrix44* out, float r00, float r01, float r02, float r10, float r11,
                            float r12, float r20, float r21, float r22) {
    *out = Matrix44{{{r00, r01, r02, 0.0f}, {r10, r11, r12, 0.0f}, {r20, r21, r22, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// The terms are Rx x Ry x Rz multiplied out: a row vector turns about x, then y, then z, in
// radians. Angles (0, 0, pi/2) make row 0 about (0, 1, 0), so +x goes to +y.
inline void SetFromEulerSinCos(Matrix44* out, const float* angles) {
    float sx, cx, sy, cy, sz, cz;
    SinCos(angles[0], &sx, &cx);
    SinCos(angles[1], &sy, &cy);
    SinCos(angles[2], &sz, &cz);
    SetRotationRows(out, cy * cz, cy * sz, -sy, sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy,
                    cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy);
}

// Rodrigues' formula as a matrix. k must have length 1, or the rows are no longer orthonormal. For
// k = (0, 0, 1) row 0 is (c, s, 0), the same sense as the Euler z turn.
inline void SetFromUnitAxis(Matrix44* out, const Vector4& k, float angle) {
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    SetRotationRows(out, t * k.x * k.x + c, t * k.x * k.y + s * k.z, t * k.x * k.z - s * k.y,
                    t * k.x * k.y - s * k.z, t * k.y * k.y + c, t * k.y * k.z + s * k.x,
                    t * k.x * k.z + s * k.y, t * k.y * k.z - s * k.x, t * k.z * k.z + c);
}

}  // namespace mathdetail

inline Matrix44* Matrix44Identity(Matrix44* out) {
    mathdetail::SetRotationRows(out, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    return out;
}

// out = b x a: transforms by b, then by a.
inline Matrix44* Matrix44Multiply(Matrix44* out, const Matrix44* a, const Matrix44* b) {
    mathdetail::Product(out, *b, *a);
    return out;
}

// out = a x b: transforms by a, then by b.
inline Matrix44* Matrix44Product(Matrix44* out, const Matrix44* a, const Matrix44* b) {
    mathdetail::Product(out, *a, *b);
    return out;
}

// Multiplies the upper 3x3 blocks as b x a, so b acts first. Row 3 and column 3 of both inputs are
// ignored; the result takes them from the identity placed in r.
inline Matrix44* Matrix44Multiply3x3(Matrix44* out, const Matrix44* a, const Matrix44* b) {
    Matrix44 r;
    Matrix44Identity(&r);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = b->m[i][0] * a->m[0][j] + b->m[i][1] * a->m[1][j] + b->m[i][2] * a->m[2][j];
        }
    }
    *out = r;
    return out;
}

// Cofactor inverse. No zero-determinant test: a singular input gives non-finite
// elements and a determinant of 0, which the caller can check.
inline Matrix44* Matrix44Inverse(Matrix44* out, Vector4* determinant, const Matrix44* mat) {
    const float* m = &mat->m[0][0];
    float inv[16];
    // Each inv entry is a signed 3x3 minor already in its transposed place. They go to a local
    // array because later entries still need the input, which would be spoiled if out is mat.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Row 0 of the input times column 0 of inv. For the diagonal (2, 2, 2, 1), inv[0] is 4 and det
    // is 2 x 4 = 8, so the first element becomes 4 / 8 = 0.5.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    const float r = 1.0f / det;
    float* o = &out->m[0][0];
    for (int i = 0; i < 16; ++i) o[i] = inv[i] * r;
    *determinant = Vector4{det, det, det, det};
    return out;
}

// The determinant is dropped, so a singular matrix shows only as non-finite elements in out.
inline Matrix44* Matrix44InverseCopy(Matrix44* out, const Matrix44* m) {
    Vector4 det;
    Matrix44 t;
    Matrix44Inverse(&t, &det, m);
    *out = t;
    return out;
}

// Leaves out untouched for a singular matrix so a caller's previous value survives.
inline Matrix44* Matrix44Inverse3x3(Matrix44* out, const Matrix44* mat) {
    const float(*m)[4] = mat->m;
    // These three cofactors are row 0 of the inverse before division, and they also give the
    // determinant by expansion down column 0.
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c10 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    const float c20 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const float det = m[0][0] * c00 + m[1][0] * c10 + m[2][0] * c20;
    // Only an exact 0 is refused; a nearly singular matrix goes on and can yield very large
    // elements. The return value is out either way and does not tell the cases apart.
    if (det == 0.0f) return out;
    const float r = 1.0f / det;
    Matrix44 o;
    // The input's translation is dropped, not inverted: row 3 comes out as (0, 0, 0, 1).
    mathdetail::SetRotationRows(&o, c00 * r, c10 * r, c20 * r, (m[2][0] * m[1][2] - m[1][0] * m[2][2]) * r,
                                (m[0][0] * m[2][2] - m[2][0] * m[0][2]) * r,
                                (m[1][0] * m[0][2] - m[0][0] * m[1][2]) * r,
                                (m[1][0] * m[2][1] - m[2][0] * m[1][1]) * r,
                                (m[2][0] * m[0][1] - m[0][0] * m[2][1]) * r,
                                (m[0][0] * m[1][1] - m[1][0] * m[0][1]) * r);
    *out = o;
    return out;
}

// Needs unit-length, mutually perpendicular rows 0..2, where the transpose is the inverse; nothing
// checks this. A scale of 2 would stay 2 instead of becoming 0.5, which is the case
// InverseScaledRigid handles.
inline Matrix44* Matrix44InverseOrthonormal(Matrix44* out, const Matrix44* mat) {
    const Matrix44 m = *mat;
    const Vector4 t = m.Row(3);
    mathdetail::SetRotationRows(out, m.m[0][0], m.m[1][0], m.m[2][0], m.m[0][1], m.m[1][1], m.m[2][1],
                                m.m[0][2], m.m[1][2], m.m[2][2]);
    // The old translation is negated and turned back. With row 0 = (0, 1, 0), row 1 = (-1, 0, 0)
    // and translation (5, 0, 0), row 3 becomes (0, 5, 0).
    out->m[3][0] = -Vector3Dot(&t, &m.Row(0));
    out->m[3][1] = -Vector3Dot(&t, &m.Row(1));
    out->m[3][2] = -Vector3Dot(&t, &m.Row(2));
    return out;
}

// The inverse of a matrix whose rows 0..2 are mutually orthogonal (a rotation with a
// scale per axis): each row over its squared length, transposed, and the translation
// brought back through them. Column 3 becomes (0, 0, 0, 1). A zero row divides by 0 as
// IEEE says. `out` may be `mat`.
inline Matrix44* InverseScaledRigid(Matrix44* out, const Matrix44* mat) {
    const Matrix44 m = *mat;
    Matrix44 r{};
    for (int i = 0; i < 3; ++i) {
        // One division by the length makes the row unit, the second inverts its scale. A row (2,
        // 0, 0) gives 0.25 and the element 2 x 0.25 = 0.5; a translation of 6 along x becomes -(6
        // x 2) x 0.25 = -3.
        const float inverseSquare = 1.0f / Vector3Dot(&m.Row(i), &m.Row(i));
        for (int j = 0; j < 3; ++j) r.m[j][i] = m.m[i][j] * inverseSquare;
        r.m[3][i] = -Vector3Dot(&m.Row(3), &m.Row(i)) * inverseSquare;
    }
    r.m[3][3] = 1.0f;
    *out = r;
    return out;
}

inline Matrix44* Matrix44Transpose(Matrix44* out, const Matrix44* mat) {
    const Matrix44 m = *mat;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out->m[i][j] = m.m[j][i];
    return out;
}

// Equals mat x translation, so t acts after mat. Each row takes t times its own column 3: with the
// usual (0, 0, 0, 1) only row 3 shifts, while a projection's rows shift by their w weight.
inline Matrix44* Matrix44Translate(Matrix44* out, const Matrix44* mat, const Vector4* t) {
    const Matrix44 m = *mat;
    const float tv[3] = {t->x, t->y, t->z};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) out->m[i][j] = m.m[i][j] + m.m[i][3] * tv[j];
        out->m[i][3] = m.m[i][3];
    }
    return out;
}

// Equals mat x scale: it acts after the matrix and stretches the translation too, so a row 3 x of
// 5 with s->x = 2 becomes 10.
inline Matrix44* Matrix44ScaleColumns(Matrix44* out, const Matrix44* mat, const Vector4* s) {
    const Matrix44 m = *mat;
    for (int i = 0; i < 4; ++i) {
        out->m[i][0] = m.m[i][0] * s->x;
        out->m[i][1] = m.m[i][1] * s->y;
        out->m[i][2] = m.m[i][2] * s->z;
        out->m[i][3] = m.m[i][3];
    }
    return out;
}

// Equals Rx x mat, so the translation stays put. At a quarter turn row 1 becomes the old row 2,
// and row 2 the negated old row 1.
inline Matrix44* Matrix44PreRotateX(Matrix44* out, const Matrix44* mat, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    const Matrix44 m = *mat;
    for (int j = 0; j < 3; ++j) {
        out->m[0][j] = m.m[0][j];
        out->m[1][j] = c * m.m[1][j] + s * m.m[2][j];
        out->m[2][j] = c * m.m[2][j] - s * m.m[1][j];
        out->m[3][j] = m.m[3][j];
    }
    // Column 3 is set, not carried over, so the input has to be affine; a projection would lose
    // its w terms.
    out->m[0][3] = out->m[1][3] = out->m[2][3] = 0.0f;
    out->m[3][3] = 1.0f;
    return out;
}

// Rotation about y applied before the matrix (row vectors): rows 0 and 2 mix.
inline Matrix44* Matrix44PreRotateY(Matrix44* out, const Matrix44* mat, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    const Matrix44 m = *mat;
    for (int j = 0; j < 3; ++j) {
        // Here the minus sits on the lower-numbered row, unlike in the x and z turns: a quarter
        // turn makes row 0 the negated old row 2.
        out->m[0][j] = c * m.m[0][j] - s * m.m[2][j];
        out->m[1][j] = m.m[1][j];
        out->m[2][j] = s * m.m[0][j] + c * m.m[2][j];
        out->m[3][j] = m.m[3][j];
    }
    out->m[0][3] = out->m[1][3] = out->m[2][3] = 0.0f;
    out->m[3][3] = 1.0f;
    return out;
}

// Rotation about z applied before the matrix (row vectors): rows 0 and 1 mix.
inline Matrix44* Matrix44PreRotateZ(Matrix44* out, const Matrix44* mat, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    const Matrix44 m = *mat;
    for (int j = 0; j < 3; ++j) {
        out->m[0][j] = c * m.m[0][j] + s * m.m[1][j];
        out->m[1][j] = c * m.m[1][j] - s * m.m[0][j];
        out->m[2][j] = m.m[2][j];
        out->m[3][j] = m.m[3][j];
    }
    out->m[0][3] = out->m[1][3] = out->m[2][3] = 0.0f;
    out->m[3][3] = 1.0f;
    return out;
}

// Equals mat x Rx: y and z mix in every row, so a translation (0, 1, 0) swings to (0, 0, 1) at a
// quarter turn. Column 3 is kept, unlike in the pre-rotations.
inline Matrix44* Matrix44PostRotateX(Matrix44* out, const Matrix44* mat, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    for (int i = 0; i < 4; ++i) {
        // No row depends on another, so saving the two mixed values is enough for out to be mat.
        const float y = mat->m[i][1], z = mat->m[i][2];
        out->m[i][0] = mat->m[i][0];
        out->m[i][1] = y * c - z * s;
        out->m[i][2] = y * s + z * c;
        out->m[i][3] = mat->m[i][3];
    }
    return out;
}

inline Matrix44* Matrix44PostRotateY(Matrix44* out, const Matrix44* mat, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    for (int i = 0; i < 4; ++i) {
        const float x = mat->m[i][0], z = mat->m[i][2];
        out->m[i][0] = x * c + z * s;
        out->m[i][1] = mat->m[i][1];
        out->m[i][2] = z * c - x * s;
        out->m[i][3] = mat->m[i][3];
    }
    return out;
}

inline Matrix44* Matrix44FromEuler(Matrix44* out, const float* angles) {
    mathdetail::SetFromEulerSinCos(out, angles);
    return out;
}

// The Euler rotation acts after mat, on its translation too. Row 3 and column 3 of the rotation
// are trivial and skipped, and mat's column 3 passes through, so a projection keeps its w terms.
inline Matrix44* Matrix44MultiplyEuler(Matrix44* out, const Matrix44* mat, const float* angles) {
    Matrix44 r;
    mathdetail::SetFromEulerSinCos(&r, angles);
    const Matrix44 m = *mat;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j)
            out->m[i][j] = m.m[i][0] * r.m[0][j] + m.m[i][1] * r.m[1][j] + m.m[i][2] * r.m[2][j];
        out->m[i][3] = m.m[i][3];
    }
    return out;
}

inline Matrix44* Matrix44FromEulerTranslation(Matrix44* out, const float* angles, const Vector4* t) {
    // t may be row 3 of out, which the rotation builder resets, so it is copied first.
    const Vector4 tv = *t;
    mathdetail::SetFromEulerSinCos(out, angles);
    out->Row(3) = Vector4{tv.x, tv.y, tv.z, 1.0f};
    return out;
}

// q must have length 1 and is not normalised here. A quarter turn about z, (0, 0, 0.7071, 0.7071),
// gives row 0 = (1 - 2 x 0.5, 2 x 0.5, 0) = (0, 1, 0).
inline Matrix44* Matrix44FromQuaternion(Matrix44* out, const Quaternion* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    mathdetail::SetRotationRows(out, 1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z,
                                2.0f * x * z - 2.0f * w * y, 2.0f * x * y - 2.0f * w * z,
                                1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x,
                                2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x,
                                1.0f - 2.0f * x * x - 2.0f * y * y);
    return out;
}

inline Matrix44* Matrix44FromQuaternionTranslation(Matrix44* out, const Quaternion* q, const Vector4* t) {
    const Vector4 tv = *t;
    Matrix44FromQuaternion(out, q);
    out->Row(3) = Vector4{tv.x, tv.y, tv.z, 1.0f};
    return out;
}

// Scaling row i by sc[i] makes the scale act before the rotation, along the object's own axes: s =
// (2, 1, 1) with a quarter turn about z gives row 0 = (0, 2, 0).
inline Matrix44* Matrix44FromScaleRotationTranslation(Matrix44* out, const Vector4* s, const Quaternion* q,
                                                      const Vector4* t) {
    const Vector4 sv = *s, tv = *t;
    Matrix44FromQuaternion(out, q);
    const float sc[3] = {sv.x, sv.y, sv.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out->m[i][j] *= sc[i];
    out->Row(3) = Vector4{tv.x, tv.y, tv.z, 1.0f};
    return out;
}

inline Matrix44* Matrix44FromUnitAxisAngle(Matrix44* out, const Vector4* axis, float angle) {
    mathdetail::SetFromUnitAxis(out, *axis, angle);
    return out;
}

// A zero axis stays zero after normalising, which leaves cos(angle) times the identity in the 3x3
// part.
inline Matrix44* Matrix44FromAxisAngle(Matrix44* out, const Vector4* axis, float angle) {
    mathdetail::SetFromUnitAxis(out, Vector3NormalizeSafe(axis), angle);
    return out;
}

// out must not overlap m: the angles are written while m is still read.
inline float* MatrixToEuler(float* out, const Matrix44* mat) {
    using namespace mathconst;
    const float(*m)[4] = mat->m;
    // This is the sine of the y angle. Rounding can push it just past 1, where asin would return
    // NaN, hence the clamp.
    float s = -m[0][2];
    if (s >= 1.0f) s = 1.0f;
    if (s <= -1.0f) s = -1.0f;
    const float as = std::fabs(s);
    // With y near 90 degrees either way, x and z turn about the same line and only their
    // combination is recoverable. Fixing z at 0 leaves sin x in -m[2][1] and cos x in m[1][1].
    if (as >= kOneMinusEpsilon && as <= kOnePlusEpsilon) {
        out[1] = s >= 0.0f ? kHalfPi : -kHalfPi;
        out[2] = 0.0f;
        if (std::fabs(m[1][1]) <= kEpsilon) {
            out[0] = -m[2][1] >= 0.0f ? kHalfPi : -kHalfPi;
        } else {
            out[0] = std::atan2(-m[2][1], m[1][1]);
        }
        return out;
    }
    out[1] = std::asin(s);
    if (std::fabs(m[0][0]) <= kEpsilon) {
        out[2] = m[0][1] >= 0.0f ? kHalfPi : -kHalfPi;
    } else {
        // Both arguments carry the factor cos y, which is positive here and so does not change the
        // angle.
        out[2] = std::atan2(m[0][1], m[0][0]);
    }
    if (std::fabs(m[2][2]) <= kEpsilon) {
        out[0] = m[1][2] >= 0.0f ? kHalfPi : -kHalfPi;
    } else if (m[1][2] * m[1][2] + m[2][2] * m[2][2] > kEpsilon100) {
        out[0] = std::atan2(m[1][2], m[2][2]);
    } else {
        float sz, cz;
        SinCos(out[2], &sz, &cz);
        // Within about 2 degrees of the pole the cos y factor makes m[1][2] and m[2][2] small and
        // imprecise. Combining column 0 of rows 1 and 2 cancels the mixed terms and leaves sin x
        // and cos x times one positive sum. out[2] must already be set.
        const float k = cz * s;
        out[0] = std::atan2(m[1][0] * k + m[2][0] * sz, m[2][0] * k - m[1][0] * sz);
    }
    return out;
}
