#pragma once
// Closed-form pair routines for segments, capsules and triangles. A capsule is its core
// segment and its radius. Routines answer true when the shapes are apart (except the
// penetration family, which answers whether they intersect), write a point on each
// shape and, where asked, a unit normal pointing from the first shape to the second.

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

bool ComputeSegmentSegment(const S_SEGMENT& a, const S_SEGMENT& b, Vector4* pA, Vector4* pB, Vector4* normal);
bool ComputeCapsuleCapsule(const S_CAPSULE& a, const S_CAPSULE& b, Vector4* pA, Vector4* pB, Vector4* normal);
bool ComputeCapsuleSegment(const S_CAPSULE& a, const S_SEGMENT& b, Vector4* pA, Vector4* pB, Vector4* normal);
// True when the segment does not cross the triangle.
bool ComputeTriangleSegment(const S_TRIANGLE& a, const S_SEGMENT& b, Vector4* pA, Vector4* pB, Vector4* normal);
bool IntersectSegmentTriangle(const S_TRIANGLE& triangle, const S_SEGMENT& segment);

// Capsule closest points (true = apart); outputs untouched when they overlap.
bool ComputeAabbCapsule(Vector4* pBox, Vector4* pCapsule, const S_AABB& box, const S_CAPSULE& capsule);
bool ComputeOrientedBoxCapsule(Vector4* pBox, Vector4* pCapsule, const S_ORIENTED_BOX& box, const S_CAPSULE& capsule);
bool ComputeCapsuleTriangle(Vector4* pTriangle, Vector4* pCapsule, const S_TRIANGLE& triangle, const S_CAPSULE& capsule);

// Capsule penetration (true = intersecting); the normal points from the first shape.
bool ComputeAabbCapsulePenetration(Vector4* pBox, Vector4* pCapsule, const S_AABB& box, const S_CAPSULE& capsule,
                                   Vector4* normal);
bool ComputeOrientedBoxCapsulePenetration(Vector4* pBox, Vector4* pCapsule, const S_ORIENTED_BOX& box,
                                          const S_CAPSULE& capsule, Vector4* normal);
bool ComputeTriangleCapsulePenetration(Vector4* pTriangle, Vector4* pCapsule, const S_TRIANGLE& triangle,
                                       const S_CAPSULE& capsule, Vector4* normal);

bool IsNearlyEqualPoint(const Vector4& p, const Vector4& q, float tolerance);
int SegmentToRay(const S_SEGMENT& segment, S_RAY* out);
Vector4* GetCapsuleEndPointTo(const S_CAPSULE& capsule, Vector4* out, bool flag);
Vector4 AbsVector(const Vector4& v);
void AbsVectorInPlace(Vector4* v);
// False exactly when the second is greater than or equal to the first.
bool IsPairDescending(const float pair[2]);

}  // namespace fzgl
