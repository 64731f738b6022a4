#pragma once
// The per-kind tests every mesh walk shares: a shape against a node's box and against
// one triangle, the shape's own box, and the box prefilter that spares a triangle's
// exact test when its box misses the shape's (widened by COLLISION_EPSILON, so no
// answer changes). Included by the mesh query files only.

#include <cmath>

#include "engine/collision/BoxBox.h"
#include "engine/collision/BoxTriangle.h"
#include "engine/collision/CollisionData.h"
#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/MeshImage.h"
#include "engine/collision/PairQueries.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/SphereQueries.h"
#include "engine/collision/TrianglePairs.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

// Each kind: the node-box tests and the triangle tests.
// The sphere enters every node the exact sphere-box test would let it into (a centre
// strictly inside the box grown by COLLISION_EPSILON, or nearer the box than the radius)
// and a few more at that margin: inlined, it spares the call through the generic sphere
// tests at every node, and node culling never decides an answer.
inline float MeshSphereGap(float c, float lo, float hi) {
    const float g = c < lo - COLLISION_EPSILON ? lo - COLLISION_EPSILON - c
                                               : (c > hi + COLLISION_EPSILON ? c - hi - COLLISION_EPSILON : 0.0f);
    return g * g;
}
inline bool MeshOverlapBound(const S_SPHERE& s, const S_AABB& b) {
    const float d = MeshSphereGap(s.centre.x, b.minimum.x, b.maximum.x) + MeshSphereGap(s.centre.y, b.minimum.y, b.maximum.y) +
                    MeshSphereGap(s.centre.z, b.minimum.z, b.maximum.z);
    return d <= s.radius * s.radius;
}
// The exact capsule-box test finds the closest points of the core and the box, some
// thousands of instructions; most nodes of a walk are settled by the boxes alone. A
// node farther on one axis than the radius (and a margin over the exact test's
// rounding) from the core's bounds is apart; one that holds the centre meets it.
inline bool MeshOverlapBound(const S_CAPSULE& s, const S_AABB& b) {
    const Vector4 half = s.axis * s.halfLength;
    const Vector4 p0 = s.centre - half, p1 = s.centre + half;
    const float reach = s.radius * 1.001f + COLLISION_EPSILON;
    const float lo[3] = {std::fmin(p0.x, p1.x) - reach, std::fmin(p0.y, p1.y) - reach, std::fmin(p0.z, p1.z) - reach};
    const float hi[3] = {std::fmax(p0.x, p1.x) + reach, std::fmax(p0.y, p1.y) + reach, std::fmax(p0.z, p1.z) + reach};
    const float bl[3] = {b.minimum.x, b.minimum.y, b.minimum.z}, bh[3] = {b.maximum.x, b.maximum.y, b.maximum.z};
    const float c[3] = {s.centre.x, s.centre.y, s.centre.z};
    bool holdsCentre = true;
    for (int k = 0; k < 3; ++k) {
        if (hi[k] < bl[k] || lo[k] > bh[k]) return false;
        holdsCentre = holdsCentre && bl[k] < c[k] && c[k] < bh[k];
    }
    return holdsCentre || OverlapCapsuleAabb(s, b);
}
inline bool MeshOverlapBound(const S_CYLINDER& s, const S_AABB& b) { return OverlapCylinderAabb(s, b); }
inline bool MeshOverlapBound(const S_ORIENTED_BOX& s, const S_AABB& b) { return OrientedBoxOverlapsAabb(s, b); }
inline bool MeshOverlapBound(const S_SEGMENT& s, const S_AABB& b) { return OverlapSegmentAabb(s, b); }
inline bool MeshOverlapBound(const S_TRIANGLE& s, const S_AABB& b) { return OverlapTriangleIntervalBox(s, b); }
inline bool MeshOverlapBound(const S_SHAPE_INSTANCE& s, const S_AABB& b) { return OverlapConvexShape(s, b); }

inline bool MeshOverlapTriangle(const S_SPHERE& s, const S_TRIANGLE& t) { return OverlapSphereTriangle(s, t); }
inline bool MeshOverlapTriangle(const S_CAPSULE& s, const S_TRIANGLE& t) { return OverlapCapsuleTriangle(s, t); }
inline bool MeshOverlapTriangle(const S_CYLINDER& s, const S_TRIANGLE& t) { return OverlapCylinderTriangle(s, t); }
inline bool MeshOverlapTriangle(const S_ORIENTED_BOX& s, const S_TRIANGLE& t) { return OverlapBoxTriangle(s, t); }
inline bool MeshOverlapTriangle(const S_SEGMENT& s, const S_TRIANGLE& t) { return OverlapSegmentTriangle(s, t); }
inline bool MeshOverlapTriangle(const S_TRIANGLE& s, const S_TRIANGLE& t) { return OverlapTriangleTriangle(s, t); }
inline bool MeshOverlapTriangle(const S_SHAPE_INSTANCE& s, const S_TRIANGLE& t) { return OverlapConvexShape(s, t); }

// A lower bound of the squared distance from the shape to a node's box: the pruning of
// the best-first search is only sound with one. The box of the shape gives it for every
// kind (the pair routines of boxes, triangles and cylinders against a box iterate to an
// estimate that may lie above the true distance); a sphere has an exact one.
inline S_AABB MeshShapeBox(const S_SPHERE& s) { S_AABB b; GetSphereAabb(s, &b); return b; }
inline S_AABB MeshShapeBox(const S_CAPSULE& s) { S_AABB b; GetCapsuleAabb(s, &b); return b; }
inline S_AABB MeshShapeBox(const S_CYLINDER& s) { S_AABB b; GetCylinderAabb(s, &b); return b; }
inline S_AABB MeshShapeBox(const S_ORIENTED_BOX& s) { S_AABB b; GetOrientedBoxAabb(s, &b); return b; }
inline S_AABB MeshShapeBox(const S_SEGMENT& s) { S_AABB b; GetSegmentAabb(s, &b); return b; }
inline S_AABB MeshShapeBox(const S_TRIANGLE& s) { S_AABB b; GetTriangleAabb(s, &b); return b; }
inline S_AABB MeshShapeBox(const S_SHAPE_INSTANCE& s) { S_AABB b; ConvexMeshWorldBounds(s, &b); return b; }

// Boxes that only touch overlap.
inline bool MeshAabbsOverlap(const S_AABB& a, const S_AABB& b) {
    return !(a.minimum.x > b.maximum.x || b.minimum.x > a.maximum.x || a.minimum.y > b.maximum.y ||
             b.minimum.y > a.maximum.y || a.minimum.z > b.maximum.z || b.minimum.z > a.maximum.z);
}

inline bool MeshTriangleMayReach(const S_TRIANGLE& t, const S_AABB& reach) {
    const Vector4 &a = t.vertex[0], &b = t.vertex[1], &c = t.vertex[2];
    return !(std::fmax(a.x, std::fmax(b.x, c.x)) < reach.minimum.x || std::fmin(a.x, std::fmin(b.x, c.x)) > reach.maximum.x ||
             std::fmax(a.y, std::fmax(b.y, c.y)) < reach.minimum.y || std::fmin(a.y, std::fmin(b.y, c.y)) > reach.maximum.y ||
             std::fmax(a.z, std::fmax(b.z, c.z)) < reach.minimum.z || std::fmin(a.z, std::fmin(b.z, c.z)) > reach.maximum.z);
}

inline S_AABB MeshShapeReach(const S_AABB& box) {
    const Vector4 e{COLLISION_EPSILON, COLLISION_EPSILON, COLLISION_EPSILON, 0.0f};
    return S_AABB{box.maximum + e, box.minimum - e};
}
template <typename Shape>
S_AABB MeshShapeReach(const Shape& shape) {
    return MeshShapeReach(MeshShapeBox(shape));
}

// The leaf test of the shape walks: a leaf whose box (known to hold its triangles)
// misses the reach holds no triangle the prefilter would let through, so skipping it
// changes no answer; without that knowledge every leaf is scanned.
inline bool MeshLeafMayReach(const S_MESH_VIEW& mesh, const S_AABB& leaf, const S_AABB& reach) {
    if (!mesh.leafBoxesHoldTriangles) return true;
    return !(leaf.maximum.x < reach.minimum.x || leaf.minimum.x > reach.maximum.x || leaf.maximum.y < reach.minimum.y ||
             leaf.minimum.y > reach.maximum.y || leaf.maximum.z < reach.minimum.z || leaf.minimum.z > reach.maximum.z);
}

}  // namespace fzgl
