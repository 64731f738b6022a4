#pragma once
// Closest pairs of points between a ray (unit direction) and a line, segment, plane,
// triangle, box or round shape, with the ray parameter there. The pair queries build
// on these.

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

// Lines are given like rays (point and unit direction) but run both ways; parameters
// are clamped at 0 as the half lines need.
void ClosestLinesParameters(float* s, float* t, const S_RAY& line1, const S_RAY& line2);
// f in [0, 1] along the segment, t along the ray. A segment shorter than
// COLLISION_FINE_EPSILON is its first end point.
void ClosestSegmentRayParameters(float* f, float* t, const S_SEGMENT& segment, const S_RAY& ray);
void ClosestSegmentPointToRay(Vector4* point, float* t, const S_SEGMENT& segment, const S_RAY& ray);
bool RayHitsSegment(const S_SEGMENT& segment, const S_RAY& ray);
bool CastRaySegment(Vector4* point, Vector4* normal, const S_SEGMENT& segment, const S_RAY& ray);

void ClosestPointOnPlaneToRay(Vector4* point, float* t, const S_PLANE& plane, const S_RAY& ray);
void ClosestPointOnTriangleToRay(Vector4* point, float* t, const S_TRIANGLE& triangle, const S_RAY& ray);
void ClosestPointOnOrientedBoxToRay(Vector4* point, float* t, const S_ORIENTED_BOX& box, const S_RAY& ray);
void ClosestPointOnAabbToRay(Vector4* point, float* t, const S_AABB& box, const S_RAY& ray);
void ClosestPointOnCapsuleToRay(Vector4* point, float* t, const S_CAPSULE& capsule, const S_RAY& ray);
void ClosestPointOnCylinderToRay(Vector4* point, float* t, const S_CYLINDER& cylinder, const S_RAY& ray);
// distance: from the ray origin to the returned surface point.
void ClosestPointOnSphereToRay(Vector4* point, float* distance, const S_SPHERE& sphere, const S_RAY& ray);

}  // namespace fzgl
