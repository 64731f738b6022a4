#pragma once
// Three-component vector steps and the feature query the contact-set code shares.
#include <cmath>

#include "engine/math/MathTypes.h"
#include "engine/physics/PairDispatch.h"

namespace fzgl {

inline float ManifoldDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector4 ManifoldCross3(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

inline float ManifoldLength3(const Vector4& v) { return std::sqrt(ManifoldDot3(v, v)); }

// The collision library's geometry of one feature of a shape.
inline S_FEATURE_GEOMETRY_QUERY ManifoldFeatureGeometry(const CCollisionShape* shape, uint64_t feature) {
    S_FEATURE_GEOMETRY_QUERY q{};
    q.shape = shape;
    q.feature = feature;
    GetObjectFeatureGeometry(&q);
    return q;
}

}  // namespace fzgl
