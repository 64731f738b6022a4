#pragma once
// Small point and segment helpers of the capsule mover and the geometry built on it.
#include "engine/collision/ShapeRecords.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

// The core segment of a capsule: centre -/+ axis * half length (w 0).
inline int GetAxisSegment(S_SEGMENT* out, const S_CAPSULE& capsule) {
    out->p0 = WithW(capsule.centre - capsule.axis * capsule.halfLength, 0.0f);
    out->p1 = WithW(capsule.centre + capsule.axis * capsule.halfLength, 0.0f);
    return 0;
}

inline Vector4 LerpPoints(const Vector4& p0, const Vector4& p1, float t) {
    return WithW(p0 * (1.0f - t) + p1 * t, 0.0f);
}

inline Vector4 PointOnSegment(const S_SEGMENT& segment, float t) {
    if (t < 0.0f) return segment.p0;
    if (t > 1.0f) return segment.p1;
    return LerpPoints(segment.p0, segment.p1, t);
}

inline Vector4 ClosestPointOnSegment(const S_SEGMENT& segment, const Vector4& p) {
    const Vector4 d = segment.p1 - segment.p0;
    const float dd = Dot3V(d, d);
    const float t = dd > 0.0f ? Dot3V(p - segment.p0, d) / dd : 0.0f;
    return PointOnSegment(segment, t);
}

inline bool NormalsAlmostEqual(const Vector4& a, const Vector4& b) { return Dot3V(a, b) > 0.9988079f; }

inline float SquaredDistance(const Vector4& a, const Vector4& b) {
    const Vector4 d = a - b;
    return Dot3V(d, d);
}

}  // namespace fzgl
