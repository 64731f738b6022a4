#pragma once
// Helpers the link tree's source files share.
#include <cmath>

#include "engine/core/Resource.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathTypes.h"

namespace fzgl {

// Plain reference counts: trees, poses and chunks are retained and released only by the
// thread that owns them.
void FbIkAddRef(CResource* object);
void FbIkReleaseRef(CResource* object);

inline Vector4 FbIkRotate(const Quaternion& q, const Vector4& v) {
    Vector4 out;
    const Vector4 in{v.x, v.y, v.z, 0.0f};
    QuaternionRotateVector(&out, &q, &in);
    out.w = 0.0f;
    return out;
}

inline Quaternion FbIkMul(const Quaternion& a, const Quaternion& b) {
    Quaternion out;
    QuaternionMultiply(&out, &a, &b);
    return out;
}

inline Quaternion FbIkConj(const Quaternion& q) { return Quaternion{-q.x, -q.y, -q.z, q.w}; }

inline Vector4 FbIkCross(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

inline float FbIkDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vector4 FbIkSub(const Vector4& a, const Vector4& b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

inline Vector4 FbIkAdd(const Vector4& a, const Vector4& b) { return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }

inline Vector4 FbIkScale(const Vector4& a, float s) { return Vector4{a.x * s, a.y * s, a.z * s, 0.0f}; }

inline float FbIkLength3(const Vector4& a) { return std::sqrt(FbIkDot3(a, a)); }

// The point p of a bone's frame in world space: scaled, turned, moved.
inline Vector4 FbIkPointToWorld(const Transform& t, const Vector4& p) {
    const Vector4 scaled{p.x * t.scale.x, p.y * t.scale.y, p.z * t.scale.z, 0.0f};
    return FbIkAdd(t.position, FbIkRotate(t.rotation, scaled));
}

}  // namespace fzgl
