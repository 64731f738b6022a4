#pragma once
// The inverse of an affine transform (row vectors, translation in row 3). Collision,
// cloth, effects and model code bring points into an object's frame with it, so it
// reads only the 3x3 block and the translation: column 3 is assumed (0, 0, 0, 1).
#include "engine/math/MathTypes.h"

// `out` may be `in`: every input element is read before the first write. A singular
// 3x3 block (determinant exactly 0) leaves `out` as it was, so a caller's previous
// frame survives a degenerate one.
inline Matrix44* MatrixInverse4x4(Matrix44* out, const Matrix44* in) {
    const float(*m)[4] = in->m;
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    const float c02 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const float c10 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c11 = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    const float c12 = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    const float c20 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float c21 = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    const float c22 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const float d = m[0][0] * c00 + m[1][0] * c01 + m[2][0] * c02;
    if (d == 0.0f) return out;
    const float r = 1.0f / d;
    const float t0 = m[3][0], t1 = m[3][1], t2 = m[3][2];
    *out = Matrix44{{{c00 * r, c01 * r, c02 * r, 0.0f},
                     {c10 * r, c11 * r, c12 * r, 0.0f},
                     {c20 * r, c21 * r, c22 * r, 0.0f},
                     {(-t0 * c00 - t1 * c10 - t2 * c20) * r, (-t0 * c01 - t1 * c11 - t2 * c21) * r,
                      (-t0 * c02 - t1 * c12 - t2 * c22) * r, 1.0f}}};
    return out;
}
