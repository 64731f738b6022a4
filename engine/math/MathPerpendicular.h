#pragma once
// Two unit vectors perpendicular to a direction, for building a frame around a light's
// direction when no second direction is known. The zero component of u is taken on the
// smallest axis of d, so u never comes from a near-cancelled cross product.
#include <cmath>

#include "engine/math/MathTypes.h"

// No failure: a zero d gives non-finite values, which the caller must not feed it.
inline void PerpendicularBasis(Vector4* u, Vector4* v, const Vector4& d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    const float lengthSq = d.x * d.x + d.y * d.y + d.z * d.z;
    if (ax >= ay && ay < az) {
        const float s = d.x * d.x + d.z * d.z;
        const float ru = 1.0f / std::sqrt(s);
        const float rv = 1.0f / std::sqrt(s * lengthSq);
        *u = Vector4{-d.z * ru, 0.0f, d.x * ru, 0.0f};
        *v = Vector4{d.x * d.y * rv, -s * rv, d.z * d.y * rv, 0.0f};
    } else if (ax < ay && ax <= az) {
        const float s = d.y * d.y + d.z * d.z;
        const float ru = 1.0f / std::sqrt(s);
        const float rv = 1.0f / std::sqrt(s * lengthSq);
        *u = Vector4{0.0f, d.z * ru, -d.y * ru, 0.0f};
        *v = Vector4{-s * rv, d.x * d.y * rv, d.x * d.z * rv, 0.0f};
    } else {
        const float s = d.x * d.x + d.y * d.y;
        const float ru = 1.0f / std::sqrt(s);
        const float rv = 1.0f / std::sqrt(s * lengthSq);
        *u = Vector4{d.y * ru, -d.x * ru, 0.0f, 0.0f};
        *v = Vector4{d.x * d.z * rv, d.y * d.z * rv, -s * rv, 0.0f};
    }
}
