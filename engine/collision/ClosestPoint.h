#pragma once
// Closest surface points of single shapes to a point, and point containment.

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

// Points inside the box move to the nearest face (ties: the maximum face, then z, y, x).
Vector4* GetClosestPointOnAabb(const S_AABB& box, Vector4* out, const Vector4& p);
Vector4* GetClosestPointOnOrientedBox(const S_ORIENTED_BOX& box, Vector4* out, const Vector4& p);
Vector4* GetClosestPointOnSphere(const S_SPHERE& sphere, Vector4* out, const Vector4& p);
// Surface points, also for points inside; a core shorter than COLLISION_FINE_EPSILON
// makes the capsule a sphere.
Vector4* GetClosestPointOnCapsule(const S_CAPSULE& capsule, Vector4* out, const Vector4& p);
Vector4* GetClosestPointOnCylinder(const S_CYLINDER& cylinder, Vector4* out, const Vector4& p);
Vector4* GetClosestPointOnSegment(const S_SEGMENT& segment, Vector4* out, const Vector4& p);
Vector4* GetClosestPointOnRay(const S_RAY& ray, Vector4* out, const Vector4& p);
Vector4* GetClosestPointOnTriangle(const S_TRIANGLE& triangle, Vector4* out, const Vector4& p);
Vector4* GetClosestPointOnTriangleEdges(const S_TRIANGLE& triangle, Vector4* out, const Vector4& p);

bool IsPointInOrientedBox(const S_ORIENTED_BOX& box, const Vector4& p);
bool IsPointInCylinder(const S_CYLINDER& cylinder, const Vector4& p);
bool IsPointInCapsule(const S_CAPSULE& capsule, const Vector4& p);
// On an edge plane counts as inside.
bool IsPointInTrianglePrism(const S_TRIANGLE& triangle, const Vector4& p);
bool IsPointOnTriangle(const S_TRIANGLE& triangle, const Vector4& p);

}  // namespace fzgl
