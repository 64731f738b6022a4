/*
 * Holds the larger helpers for directions, segments and boxes that the collision queries build on.
 * Segment helpers share one length threshold below which a segment acts as a point, so no division
 * by a tiny length takes place. Outputs go through pointers or return values and no state is kept.
 */
#include "engine/collision/Geometry.h"

namespace fzgl {

Vector4* GetPerpendicular(Vector4* out, const Vector4& d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    // Drops the smallest component, swaps the other two and negates one, which makes the dot
    // product 0. For (3, 0, 4) the scale is 1/5 and the result is (-0.8, 0, 0.6). Ties such as (1,
    // 1, 1) reach the last branch.
    if (ax >= ay && az > ay) {
        const float r = 1.0f / std::sqrt(d.x * d.x + d.z * d.z);
        *out = Vector4{-d.z * r, 0.0f, d.x * r, 0.0f};
    } else if (ay > ax && az >= ax) {
        const float r = 1.0f / std::sqrt(d.y * d.y + d.z * d.z);
        *out = Vector4{0.0f, d.z * r, -d.y * r, 0.0f};
    } else {
        const float r = 1.0f / std::sqrt(d.x * d.x + d.y * d.y);
        *out = Vector4{d.y * r, -d.x * r, 0.0f, 0.0f};
    }
    return out;
}

namespace {
// The axis is expected to be unit length, since half is used as a distance along it. The return
// value is a constant 0.
int CoreSegment(const Vector4& centre, const Vector4& axis, float half, S_SEGMENT* out) {
    out->p0 = WithW(centre - axis * half, 0.0f);
    out->p1 = WithW(centre + axis * half, 0.0f);
    return 0;
}
}  // namespace

int GetCapsuleSegment(const S_CAPSULE& c, S_SEGMENT* out) { return CoreSegment(c.centre, c.axis, c.halfLength, out); }
int GetCapsuleSegment(const S_CYLINDER& c, S_SEGMENT* out) { return CoreSegment(c.centre, c.axis, c.halfHeight, out); }

Vector4* GetSegmentPointClamped(const S_SEGMENT& s, Vector4* out, float t) {
    if (t < 0.0f) {
        *out = s.p0;
    } else if (t > 1.0f) {
        *out = s.p1;
    } else {
        *out = s.p0 * (1.0f - t) + s.p1 * t;
    }
    out->w = 0.0f;
    return out;
}

bool IsPointInAabb(const S_AABB& b, const Vector4& p) {
    const float e = COLLISION_EPSILON;
    return b.minimum.x - e < p.x && p.x < b.maximum.x + e && b.minimum.y - e < p.y && p.y < b.maximum.y + e &&
           b.minimum.z - e < p.z && p.z < b.maximum.z + e;
}

void SeparateEqualIntervalBounds(S_AABB* box) {
    // Neither less nor greater means equal, so a reversed interval is left reversed.
    if (!(box->minimum.x < box->maximum.x) && !(box->minimum.x > box->maximum.x)) box->minimum.x -= COLLISION_EPSILON;
    if (!(box->minimum.y < box->maximum.y) && !(box->minimum.y > box->maximum.y)) box->minimum.y -= COLLISION_EPSILON;
    if (!(box->minimum.z < box->maximum.z) && !(box->minimum.z > box->maximum.z)) box->minimum.z -= COLLISION_EPSILON;
}

float GetSegmentLength(const S_SEGMENT& s) { return Length3(s.p1 - s.p0); }

// The negated comparison also treats a NaN length as degenerate.
bool IsDegenerateSegment(const S_SEGMENT& s) { return !(GetSegmentLength(s) >= COLLISION_FINE_EPSILON); }

Vector4 GetSegmentDirection(const S_SEGMENT& s) {
    const Vector4 d = s.p1 - s.p0;
    const float len = Length3(d);
    if (!(len >= COLLISION_FINE_EPSILON)) return Vector4{0.0f, 0.0f, 0.0f, d.w};
    return Vector4{d.x / len, d.y / len, d.z / len, d.w};
}

float GetSegmentParameter(const S_SEGMENT& s, const Vector4& p) {
    const Vector4 d = s.p1 - s.p0;
    const float len = Length3(d);
    if (!(len >= COLLISION_FINE_EPSILON)) return 0.0f;
    // The result is not clamped: on a segment from x = 0 to x = 4, a point at x = 6 gives 24 / 16
    // = 1.5. GetSegmentPointClamped brings such a value back to an end point.
    return Dot3V(p - s.p0, d) / (len * len);
}

}  // namespace fzgl
