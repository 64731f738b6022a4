#pragma once
// The graphics layer's own small vector and matrix helpers, used by the shader system,
// the collision geometry and the debug visualiser.
#include "engine/math/MathTypes.h"

#include <cmath>

namespace fzgl {

inline constexpr Vector4 kIdentityQuaternion = {0.0f, 0.0f, 0.0f, 1.0f};

// The transpose of the matrix whose rows are rows[0..3].
inline Matrix44* Matrix44TransposeRows(Matrix44* out, const Vector4 rows[4]) {
    const float* r[4] = {&rows[0].x, &rows[1].x, &rows[2].x, &rows[3].x};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) out->m[i][j] = r[j][i];
    }
    return out;
}

inline Matrix44* Matrix44Scale(Matrix44* out, const Vector4& s) {
    *out = Matrix44{{{s.x, 0, 0, 0}, {0, s.y, 0, 0}, {0, 0, s.z, 0}, {0, 0, 0, 1}}};
    return out;
}

// A unit vector perpendicular to v (w 0), built from the two largest components so the
// divisor never vanishes for a non-zero v. The zero vector has no answer (NaNs).
inline Vector4 PerpendicularUnit(const Vector4& v) {
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    Vector4 r;
    if (ay > ax ? az >= ax : az > ay) {
        r = ay > ax ? Vector4{0.0f, v.z, -v.y, 0.0f} : Vector4{-v.z, 0.0f, v.x, 0.0f};
    } else {
        r = Vector4{v.y, -v.x, 0.0f, 0.0f};
    }
    const float inv = 1.0f / std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return Vector4{r.x * inv, r.y * inv, r.z * inv, 0.0f};
}

// Each of x, y, z strictly between -e and e.
inline bool IsWithinBox(const Vector4& v, const Vector4& e) {
    return v.x > -e.x && v.x < e.x && v.y > -e.y && v.y < e.y && v.z > -e.z && v.z < e.z;
}

} // namespace fzgl
