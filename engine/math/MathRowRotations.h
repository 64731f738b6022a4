#pragma once
// Rotations applied after a matrix (every row turned, the translation row included) and
// a frame built from a forward direction and an up vector. Row vectors: p x M.
#include "engine/math/MathTypes.h"

#include <cmath>

// Every row r (w kept) becomes r x Rx(pitch) x Ry(yaw).
inline Matrix44* Matrix44PostRotateXY(Matrix44* out, const Matrix44* in, float pitch, float yaw) {
    const float sp = std::sin(pitch), cp = std::cos(pitch), sy = std::sin(yaw), cy = std::cos(yaw);
    const Matrix44 m = *in;
    for (int r = 0; r < 4; ++r) {
        const float x = m.m[r][0], y = m.m[r][1], z = m.m[r][2];
        out->m[r][0] = x * cy + y * sy * sp + z * sy * cp;
        out->m[r][1] = y * cp - z * sp;
        out->m[r][2] = -x * sy + y * cy * sp + z * cy * cp;
        out->m[r][3] = m.m[r][3];
    }
    return out;
}

// Z = forward normalised, X = (up x Z) normalised, Y = Z x X; row 3 the position, w 1.
inline Matrix44* Matrix44FromDirection(Matrix44* out, const Vector4& forward, const Vector4& up, const Vector4& position) {
    const auto unit = [](float v[3]) {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length > 0.0f)
            for (int i = 0; i < 3; ++i) v[i] /= length;
    };
    float z[3] = {forward.x, forward.y, forward.z};
    unit(z);
    float x[3] = {up.y * z[2] - up.z * z[1], up.z * z[0] - up.x * z[2], up.x * z[1] - up.y * z[0]};
    unit(x);
    const float y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    for (int i = 0; i < 3; ++i) {
        out->m[0][i] = x[i];
        out->m[1][i] = y[i];
        out->m[2][i] = z[i];
    }
    out->m[0][3] = out->m[1][3] = out->m[2][3] = 0.0f;
    out->m[3][0] = position.x, out->m[3][1] = position.y, out->m[3][2] = position.z, out->m[3][3] = 1.0f;
    return out;
}
