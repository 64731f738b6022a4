#pragma once
// Plain shape records of the collision geometry library. Passive values owned by the
// caller; no record owns memory or has virtual operations. Field order and sizes are
// fixed: the collision world addresses them directly. Nothing may depend on the w lane
// of a record's vectors (constructors write 0).

#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

// Plane sides, interval separation, orthogonality and coincidence.
inline constexpr float COLLISION_EPSILON = 0.0011920929f;
// Zero vectors and parallel directions.
inline constexpr float COLLISION_FINE_EPSILON = 1.1920929e-5f;

enum ShapeKind : uint8_t {
    SHAPE_ORIENTED_BOX = 0,
    SHAPE_SPHERE = 1,
    SHAPE_CYLINDER = 2,
    SHAPE_CAPSULE = 3,
    SHAPE_TRIANGLE = 4,
    SHAPE_CONVEX_MESH = 5,
    SHAPE_TRIANGLE_MESH = 6,
    SHAPE_HEIGHTFIELD = 7,
};

// (normal x, y, z, d): signed distance of p is dot(normal, p) + d.
struct alignas(16) S_PLANE {
    Vector4 nd;
};

struct alignas(16) S_ORIENTED_BOX {
    Vector4 centre;
    Vector4 axis[3];  // unit, pairwise orthogonal
    Vector4 halfExtents;
};

struct alignas(16) S_SPHERE {
    Vector4 centre;
    float radius;
};

struct alignas(16) S_CYLINDER {
    Vector4 centre;
    Vector4 axis;
    float halfHeight;  // from the centre to each cap
    float radius;
};

// Core segment from centre - axis * halfLength to centre + axis * halfLength.
struct alignas(16) S_CAPSULE {
    Vector4 centre;
    Vector4 axis;
    float halfLength;
    float radius;
};

// Counter-clockwise seen from the side the plane normal points to.
struct alignas(16) S_TRIANGLE {
    Vector4 vertex[3];
    S_PLANE plane;
};

struct alignas(16) S_SEGMENT {
    Vector4 p0, p1;
};

// Half line origin + t * direction, t >= 0, direction unit length.
struct alignas(16) S_RAY {
    Vector4 origin, direction;
};

// Maximum first; the w lanes are not maintained.
struct alignas(16) S_AABB {
    Vector4 maximum, minimum;
};

// Box between two corners, packed as six floats; a is the larger corner.
struct S_INTERVAL_BOX {
    float a[3];
    float b[3];
};
inline Vector4 IntervalBoxCentre(const S_INTERVAL_BOX& box) {
    return {(box.a[0] + box.b[0]) * 0.5f, (box.a[1] + box.b[1]) * 0.5f, (box.a[2] + box.b[2]) * 0.5f, 0.0f};
}
inline Vector4 IntervalBoxHalfExtents(const S_INTERVAL_BOX& box) {
    return {(box.a[0] - box.b[0]) * 0.5f, (box.a[1] - box.b[1]) * 0.5f, (box.a[2] - box.b[2]) * 0.5f, 0.0f};
}

// Point, edge or face of a shape facing a direction; only the first count points hold.
struct alignas(16) S_SUPPORT_FEATURE {
    Vector4 points[4];
    uint32_t count;
};

static_assert(sizeof(S_ORIENTED_BOX) == 80 && sizeof(S_SPHERE) == 32 && sizeof(S_CAPSULE) == 48);
static_assert(sizeof(S_CYLINDER) == 48 && sizeof(S_TRIANGLE) == 64 && sizeof(S_AABB) == 32);

}  // namespace fzgl
