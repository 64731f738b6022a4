#pragma once
// View matrix of the left-handed look-to form: a point times the matrix gives its
// coordinates relative to the eye along the view's right, up and forward axes.

#include <cmath>
#include <limits>

#include "engine/math/MathTypes.h"

namespace mathdetail {

// Zero stays zero and an infinite length gives not-a-number components, so a
// degenerate view is visible downstream instead of silently fixed.
inline Vector4 LookAtNormalize3(const Vector4& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    if (std::isinf(length)) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return Vector4{nan, nan, nan, 0.0f};
    }
    return Vector4{v.x / length, v.y / length, v.z / length, 0.0f};
}

inline Vector4 LookAtCross3(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

inline float LookAtDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace mathdetail

inline Matrix44* MatrixLookAt(Matrix44* out, const Vector4& eye, const Vector4& direction, const Vector4& up) {
    using namespace mathdetail;
    const Vector4 z = LookAtNormalize3(direction);
    const Vector4 x = LookAtNormalize3(LookAtCross3(up, z));
    const Vector4 y = LookAtCross3(z, x);
    const Vector4 negEye{-eye.x, -eye.y, -eye.z, 0.0f};
    *out = Matrix44{{{x.x, y.x, z.x, 0.0f},
                     {x.y, y.y, z.y, 0.0f},
                     {x.z, y.z, z.z, 0.0f},
                     {LookAtDot3(negEye, x), LookAtDot3(negEye, y), LookAtDot3(negEye, z), 1.0f}}};
    return out;
}
