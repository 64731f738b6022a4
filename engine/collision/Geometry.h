#pragma once
// Small vector, plane and segment operations shared by every query of the library.

#include <cmath>

#include "engine/collision/ShapeRecords.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

// x*x' + y*y' + z*z' replicated into all four lanes.
inline Vector4 Dot3(const Vector4& a, const Vector4& b) {
    const float d = Dot3V(a, b);
    return Vector4{d, d, d, d};
}

inline float Length3(const Vector4& v) { return std::sqrt(Dot3V(v, v)); }

inline bool IsNearZero3(const Vector4& v, float tolerance) {
    return std::fabs(v.x) < tolerance && std::fabs(v.y) < tolerance && std::fabs(v.z) < tolerance;
}

inline int SignFromFlag(bool flag) { return flag ? 1 : -1; }
inline float SignFromFlagF(bool flag) { return flag ? 1.0f : -1.0f; }

inline int GetMaxIndex2(float a, float b) { return b > a ? 1 : 0; }
inline int GetMinIndex2(float a, float b) { return b < a ? 1 : 0; }
inline int GetMaxIndex3(float a, float b, float c) {
    const int i = GetMaxIndex2(a, b);
    return c >= (i == 0 ? a : b) ? 2 : i;
}
inline int GetMinIndex3(float a, float b, float c) {
    const int i = GetMinIndex2(a, b);
    return c <= (i == 0 ? a : b) ? 2 : i;
}

// Unit vector across a non-zero direction, built from its two larger components.
Vector4* GetPerpendicular(Vector4* out, const Vector4& d);

inline float GetPlaneDistance(const S_PLANE& plane, const Vector4& p) { return Dot3V(plane.nd, p) + plane.nd.w; }

inline Vector4 GetRayPoint(const S_RAY& ray, float t) { return ray.origin + ray.direction * t; }

// Core segment of a capsule or cylinder (the half length is the half height).
int GetCapsuleSegment(const S_CAPSULE& capsule, S_SEGMENT* out);
int GetCapsuleSegment(const S_CYLINDER& cylinder, S_SEGMENT* out);
inline int GetCylinderSegment(const S_CYLINDER& cylinder, S_SEGMENT* out) { return GetCapsuleSegment(cylinder, out); }
inline int GetCylinderSegment(const S_CAPSULE& capsule, S_SEGMENT* out) { return GetCapsuleSegment(capsule, out); }

// End point 0 for t < 0, end point 1 for t > 1, the lerp otherwise; w 0.
Vector4* GetSegmentPointClamped(const S_SEGMENT& segment, Vector4* out, float t);

// Strictly inside the box widened by COLLISION_EPSILON.
bool IsPointInAabb(const S_AABB& box, const Vector4& p);

// Per-axis lowering of a minimum equal to its maximum, so the interval is never empty.
void SeparateEqualIntervalBounds(S_AABB* box);

// Segment helpers. A segment shorter than COLLISION_FINE_EPSILON is a point: its
// direction is zero and every parameter is 0.
bool IsDegenerateSegment(const S_SEGMENT& segment);
Vector4 GetSegmentDirection(const S_SEGMENT& segment);
float GetSegmentLength(const S_SEGMENT& segment);
float GetSegmentParameter(const S_SEGMENT& segment, const Vector4& p);

}  // namespace fzgl

namespace fzgl {
// Foot of the perpendicular from p on the plane, w 0.
inline Vector4 ProjectOnPlaneW0(const S_PLANE& plane, const Vector4& p) {
    return WithW(p - plane.nd * GetPlaneDistance(plane, p), 0.0f);
}
}  // namespace fzgl
