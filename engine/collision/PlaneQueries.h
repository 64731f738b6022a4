#pragma once
// Shape against an unbounded plane: closest points, contact and overlap, all from the
// shape's support point opposite the plane normal (its deepest point behind the plane).
// Unlike the other pair families, a contact normal here is the plane's normal: it
// points from the plane toward the shape (shape point - plane point = s * n, s <= 0).

#include "engine/collision/CollisionData.h"

namespace fzgl {

#define OVT_PLANE_QUERIES(Kind, Record)                                                                       \
    bool ClosestPoints##Kind##Plane(Vector4* pShape, Vector4* pPlane, const Record& shape, const S_PLANE& plane); \
    bool Contact##Kind##Plane(Vector4* pShape, Vector4* pPlane, const Record& shape, const S_PLANE& plane,       \
                              Vector4* normal);                                                              \
    bool ContactPlane##Kind(Vector4* pPlane, Vector4* pShape, const S_PLANE& plane, const Record& shape,         \
                            Vector4* normal);                                                                \
    bool Overlap##Kind##Plane(const Record& shape, const S_PLANE& plane);

OVT_PLANE_QUERIES(Aabb, S_AABB)
OVT_PLANE_QUERIES(OrientedBox, S_ORIENTED_BOX)
OVT_PLANE_QUERIES(Capsule, S_CAPSULE)
OVT_PLANE_QUERIES(Cylinder, S_CYLINDER)
OVT_PLANE_QUERIES(Segment, S_SEGMENT)
OVT_PLANE_QUERIES(Sphere, S_SPHERE)
OVT_PLANE_QUERIES(Triangle, S_TRIANGLE)
// Placed hulls and meshes: their farthest vertex (a mesh as its hull).
OVT_PLANE_QUERIES(Convex, S_SHAPE_INSTANCE)
OVT_PLANE_QUERIES(Mesh, S_SHAPE_INSTANCE)
#undef OVT_PLANE_QUERIES

// The point moved onto the plane when it lies more than 1.2e-5 behind it; w 0.
Vector4* ClampPointToPlaneFront(Vector4* out, const S_PLANE& plane, const Vector4& point);

}  // namespace fzgl
