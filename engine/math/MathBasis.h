#pragma once
// An orthonormal frame from two directions: the first is kept exactly, the second only
// decides the turn about it.
#include <cmath>

#include "engine/math/MathTypes.h"

// Row 2 = a normalised; row 0 = normalise(b x row 2); row 1 = row 2 x row 0;
// translation 0 and w 1.
inline Matrix44* MakeBasisFromDirections(Matrix44* out, const Vector4& a, const Vector4& b) {
    const auto unit = [](float x, float y, float z, float* o) {
        const float r = 1.0f / std::sqrt(x * x + y * y + z * z);
        o[0] = x * r;
        o[1] = y * r;
        o[2] = z * r;
    };
    float z[3], x[3];
    unit(a.x, a.y, a.z, z);
    unit(b.y * z[2] - b.z * z[1], b.z * z[0] - b.x * z[2], b.x * z[1] - b.y * z[0], x);
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    for (int c = 0; c < 3; ++c) {
        out->m[0][c] = x[c];
        out->m[1][c] = y[c];
        out->m[2][c] = z[c];
        out->m[3][c] = 0.0f;
    }
    out->m[0][3] = out->m[1][3] = out->m[2][3] = 0.0f;
    out->m[3][3] = 1.0f;
    return out;
}
