#pragma once
// The pair-query cells the collision world's pair tables bind: Overlap, ClosestPoints
// and Penetration for each ordered pair of box, capsule, segment, triangle and the
// box forms of the cylinder. Conventions: ClosestPoints answers true when apart,
// Overlap and Penetration when they intersect; points carry w = 1; a penetration
// normal points from A toward B. A cell whose routine takes the other order swaps the
// shapes and points and negates the normal, never the answer.

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

bool OverlapAabbCapsule(const S_AABB& a, const S_CAPSULE& b);
bool OverlapAabbCylinder(const S_AABB& a, const S_CYLINDER& b);
bool OverlapAabbSegment(const S_AABB& a, const S_SEGMENT& b);
bool OverlapOrientedBoxCapsule(const S_ORIENTED_BOX& a, const S_CAPSULE& b);
bool OverlapOrientedBoxCylinder(const S_ORIENTED_BOX& a, const S_CYLINDER& b);
bool OverlapOrientedBoxSegment(const S_ORIENTED_BOX& a, const S_SEGMENT& b);
bool OverlapCapsuleCapsule(const S_CAPSULE& a, const S_CAPSULE& b);
bool OverlapCapsuleAabb(const S_CAPSULE& a, const S_AABB& b);
bool OverlapCapsuleOrientedBox(const S_CAPSULE& a, const S_ORIENTED_BOX& b);
bool OverlapCapsuleSegment(const S_CAPSULE& a, const S_SEGMENT& b);
bool OverlapCapsuleTriangle(const S_CAPSULE& a, const S_TRIANGLE& b);
bool OverlapCylinderAabb(const S_CYLINDER& a, const S_AABB& b);
bool OverlapCylinderOrientedBox(const S_CYLINDER& a, const S_ORIENTED_BOX& b);
bool OverlapSegmentSegment(const S_SEGMENT& a, const S_SEGMENT& b);
bool OverlapSegmentAabb(const S_SEGMENT& a, const S_AABB& b);
bool OverlapSegmentOrientedBox(const S_SEGMENT& a, const S_ORIENTED_BOX& b);
bool OverlapSegmentCapsule(const S_SEGMENT& a, const S_CAPSULE& b);
bool OverlapSegmentTriangle(const S_SEGMENT& a, const S_TRIANGLE& b);
bool OverlapTriangleSegment(const S_TRIANGLE& a, const S_SEGMENT& b);
bool OverlapTriangleCapsule(const S_TRIANGLE& a, const S_CAPSULE& b);

bool ClosestPointsAabbCapsule(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CAPSULE& b);
bool ClosestPointsAabbCylinder(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CYLINDER& b);
bool ClosestPointsAabbSegment(Vector4* pA, Vector4* pB, const S_AABB& a, const S_SEGMENT& b);
bool ClosestPointsOrientedBoxCapsule(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CAPSULE& b);
bool ClosestPointsOrientedBoxCylinder(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CYLINDER& b);
bool ClosestPointsOrientedBoxSegment(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_SEGMENT& b);
bool ClosestPointsCapsuleCapsule(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CAPSULE& b);
bool ClosestPointsCapsuleAabb(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_AABB& b);
bool ClosestPointsCapsuleOrientedBox(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_ORIENTED_BOX& b);
bool ClosestPointsCapsuleSegment(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_SEGMENT& b);
bool ClosestPointsCapsuleTriangle(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_TRIANGLE& b);
bool ClosestPointsCylinderAabb(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_AABB& b);
bool ClosestPointsCylinderOrientedBox(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_ORIENTED_BOX& b);
bool ClosestPointsSegmentSegment(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_SEGMENT& b);
bool ClosestPointsSegmentAabb(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_AABB& b);
bool ClosestPointsSegmentOrientedBox(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_ORIENTED_BOX& b);
bool ClosestPointsSegmentCapsule(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CAPSULE& b);
bool ClosestPointsSegmentTriangle(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_TRIANGLE& b);
bool ClosestPointsTriangleSegment(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_SEGMENT& b);
bool ClosestPointsTriangleCapsule(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CAPSULE& b);

bool PenetrationAabbCapsule(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CAPSULE& b, Vector4* normal);
bool PenetrationAabbCylinder(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CYLINDER& b, Vector4* normal);
bool PenetrationAabbSegment(Vector4* pA, Vector4* pB, const S_AABB& a, const S_SEGMENT& b, Vector4* normal);
bool PenetrationOrientedBoxCapsule(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CAPSULE& b,
                                   Vector4* normal);
bool PenetrationOrientedBoxCylinder(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CYLINDER& b,
                                    Vector4* normal);
bool PenetrationOrientedBoxSegment(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_SEGMENT& b,
                                   Vector4* normal);
bool PenetrationCapsuleCapsule(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CAPSULE& b, Vector4* normal);
bool PenetrationCapsuleAabb(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_AABB& b, Vector4* normal);
bool PenetrationCapsuleOrientedBox(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_ORIENTED_BOX& b,
                                   Vector4* normal);
bool PenetrationCapsuleSegment(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_SEGMENT& b, Vector4* normal);
bool PenetrationCapsuleTriangle(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_TRIANGLE& b, Vector4* normal);
bool PenetrationCylinderAabb(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_AABB& b, Vector4* normal);
bool PenetrationCylinderOrientedBox(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_ORIENTED_BOX& b,
                                    Vector4* normal);
bool PenetrationSegmentSegment(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_SEGMENT& b, Vector4* normal);
bool PenetrationSegmentAabb(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_AABB& b, Vector4* normal);
bool PenetrationSegmentOrientedBox(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_ORIENTED_BOX& b,
                                   Vector4* normal);
bool PenetrationSegmentCapsule(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CAPSULE& b, Vector4* normal);
bool PenetrationSegmentTriangle(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_TRIANGLE& b, Vector4* normal);
bool PenetrationTriangleCapsule(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CAPSULE& b, Vector4* normal);
bool PenetrationTriangleSegment(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_SEGMENT& b, Vector4* normal);

// The collision world's contact table (one point on each shape and the normal) names
// these entries Contact; they are the penetration cells above.
inline bool ContactOrientedBoxCapsule(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CAPSULE& b,
                                      Vector4* normal) {
    return PenetrationOrientedBoxCapsule(pA, pB, a, b, normal);
}
inline bool ContactOrientedBoxCylinder(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CYLINDER& b,
                                       Vector4* normal) {
    return PenetrationOrientedBoxCylinder(pA, pB, a, b, normal);
}
inline bool ContactCapsuleCapsule(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CAPSULE& b, Vector4* normal) {
    return PenetrationCapsuleCapsule(pA, pB, a, b, normal);
}
inline bool ContactCapsuleTriangle(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_TRIANGLE& b, Vector4* normal) {
    return PenetrationCapsuleTriangle(pA, pB, a, b, normal);
}

}  // namespace fzgl
