#pragma once
// Rotation about an axis by an angle given as its sine and cosine (row vectors).
#include "engine/math/MathTypes.h"

namespace fzgl {

inline Matrix44* AxisAngleMatrix(Matrix44* out, const float* axis, float sine, float cosine) {
    float x = axis[0], y = axis[1], z = axis[2];
    const float k = 1.0f - cosine;
    const float lengthSquared = x * x + y * y + z * z;
    float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z;
    float xs = x * sine, ys = y * sine, zs = z * sine;
    // A nearly unit axis is used as it stands, so stored unit axes cost no square root.
    if (lengthSquared < 0.9999881f || lengthSquared > 1.0000119f) {
        const float length = __builtin_sqrtf(lengthSquared);
        xx /= lengthSquared, yy /= lengthSquared, zz /= lengthSquared;
        xy /= lengthSquared, xz /= lengthSquared, yz /= lengthSquared;
        xs /= length, ys /= length, zs /= length;
    }
    *out = Matrix44{{{xx * k + cosine, xy * k + zs, xz * k - ys, 0.0f},
                     {xy * k - zs, yy * k + cosine, yz * k + xs, 0.0f},
                     {xz * k + ys, yz * k - xs, zz * k + cosine, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}}};
    return out;
}

} // namespace fzgl
