#pragma once
// Queries on a convex hull placed by an instance record (data: an S_HULL_VIEW): support
// points, the face that best faces a direction, containment, the closest surface point,
// bounds and rays. With octant tables the support, face, containment and closest-point
// queries visit one octant's list (sampled, so they may differ from full loops);
// without tables they loop over everything.

#include <cstdint>

#include "engine/collision/CollisionData.h"
#include "engine/collision/HullImage.h"

namespace fzgl {

// Up to three points and their count.
struct alignas(16) S_HULL_POINTS {
    Vector4 points[3];
    uint64_t count;
};

struct S_HULL_SUPPORT_TRIPLE {
    Vector4 points[4];
    uint8_t count;
};

inline const S_HULL_VIEW& HullOf(const S_SHAPE_INSTANCE& hull) { return *static_cast<const S_HULL_VIEW*>(hull.data); }

// The rotation part of the inverse matrix applied to a world direction (w kept).
Vector4 DirectionToMeshLocal(const S_SHAPE_INSTANCE& record, const Vector4& direction);

Vector4* ConvexMeshSupportLocal(const S_SHAPE_INSTANCE& hull, Vector4* out, const Vector4& direction,
                                uint32_t* vertex);
Vector4* ConvexMeshSupport(const S_SHAPE_INSTANCE& hull, Vector4* out, const Vector4& direction, uint32_t* vertex);
void ConvexMeshSupportTriple(const S_SHAPE_INSTANCE& hull, S_HULL_SUPPORT_TRIPLE* out, const Vector4& direction);
void ConvexMeshContactFace(const S_SHAPE_INSTANCE& hull, S_HULL_POINTS* out, const Vector4& direction);
void ConvexMeshContactFaceIndexed(const S_SHAPE_INSTANCE& hull, S_HULL_POINTS* out, uint32_t vertices[3],
                                  const Vector4& direction);
bool ConvexMeshContainsPoint(const S_SHAPE_INSTANCE& hull, const Vector4& point);
Vector4* ConvexMeshClosestPoint(const S_SHAPE_INSTANCE& hull, Vector4* out, const Vector4& point, uint32_t* face);
void ConvexMeshLocalBounds(const S_HULL_VIEW& hull, S_AABB* out);
void ConvexMeshWorldBounds(const S_SHAPE_INSTANCE& hull, S_AABB* out);
void ConvexMeshHalfExtents(const S_SHAPE_INSTANCE& hull, Vector4* out);
bool CastRayConvexMesh(Vector4* point, Vector4* normal, const S_SHAPE_INSTANCE& hull, const S_RAY& ray);
bool RayHitsConvexMesh(const S_SHAPE_INSTANCE& hull, const S_RAY& ray);

// Face f of the hull in hull space, plane from the stored vertex order.
void GetHullFaceTriangle(const S_HULL_VIEW& hull, uint32_t face, S_TRIANGLE* out);

void SetAabbHalfExtents(S_AABB* box, const Vector4& halfExtents);
float ClampFloat(float x, float low, float high);

}  // namespace fzgl
