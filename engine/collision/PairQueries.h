/*
 * Declares shape-pair queries in three families over the same pairs, so a caller can go from a
 * yes-or-no test to closest points or a contact without rearranging its shapes. Output points come
 * first, pA on shape a and pB on shape b, whichever order the underlying routine takes. Mixed
 * pairs are declared in both orders, and the cylinder is paired here with the two box forms only.
 * The inline Penetration names forward to Contact, and several reversed Contact functions call
 * them in turn, so both names must keep the same meaning.
 */
#pragma once
// The pair-query cells the collision world's pair tables bind: Overlap, ClosestPoints
// and Contact (a point on each shape and the normal; also reachable under their
// Penetration names) for each ordered pair of box, capsule, segment, triangle and the
// box forms of the cylinder. Conventions: ClosestPoints answers true when apart,
// Overlap and Contact when they intersect; points carry w = 1; a penetration
// normal points from A toward B. A cell whose routine takes the other order swaps the
// shapes and points and negates the normal, never the answer.

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

// The overlap family returns only the answer. A caller that also needs points has to ask the
// ClosestPoints or Contact cell of the same pair, which does its geometry work afresh.
bool OverlapAabbCapsule(const S_AABB& a, const S_CAPSULE& b);
// The box is converted to an oriented one and handed to the next cylinder cell, so both box forms
// share one cylinder routine and one idea of touching.
bool OverlapAabbCylinder(const S_AABB& a, const S_CYLINDER& b);
bool OverlapAabbSegment(const S_AABB& a, const S_SEGMENT& b);
bool OverlapOrientedBoxCapsule(const S_ORIENTED_BOX& a, const S_CAPSULE& b);
bool OverlapOrientedBoxCylinder(const S_ORIENTED_BOX& a, const S_CYLINDER& b);
// Solved in the box's own frame, where the oriented box becomes an axis-aligned one and
// OverlapAabbSegment can finish the test.
bool OverlapOrientedBoxSegment(const S_ORIENTED_BOX& a, const S_SEGMENT& b);
// A pair of equal shapes needs one cell only. A caller that exchanges the two shapes in the other
// families must exchange its point pointers too and expect the opposite normal.
bool OverlapCapsuleCapsule(const S_CAPSULE& a, const S_CAPSULE& b);
bool OverlapCapsuleAabb(const S_CAPSULE& a, const S_AABB& b);
bool OverlapCapsuleOrientedBox(const S_CAPSULE& a, const S_ORIENTED_BOX& b);
bool OverlapCapsuleSegment(const S_CAPSULE& a, const S_SEGMENT& b);
// Forwards to OverlapTriangleCapsule, so any change to the capsule and triangle test belongs there
// and reaches both orders.
bool OverlapCapsuleTriangle(const S_CAPSULE& a, const S_TRIANGLE& b);
bool OverlapCylinderAabb(const S_CYLINDER& a, const S_AABB& b);
bool OverlapCylinderOrientedBox(const S_CYLINDER& a, const S_ORIENTED_BOX& b);
bool OverlapSegmentSegment(const S_SEGMENT& a, const S_SEGMENT& b);
bool OverlapSegmentAabb(const S_SEGMENT& a, const S_AABB& b);
bool OverlapSegmentOrientedBox(const S_SEGMENT& a, const S_ORIENTED_BOX& b);
bool OverlapSegmentCapsule(const S_SEGMENT& a, const S_CAPSULE& b);
// Decided by a plain intersection routine that yields no points, separate from the one behind the
// closest-point and contact cells of this pair.
bool OverlapSegmentTriangle(const S_SEGMENT& a, const S_TRIANGLE& b);
bool OverlapTriangleSegment(const S_TRIANGLE& a, const S_SEGMENT& b);
bool OverlapTriangleCapsule(const S_TRIANGLE& a, const S_CAPSULE& b);

// True means there is a gap between pA and pB. On false the shapes meet, and the Contact cell of
// the same pair is the one that describes how.
bool ClosestPointsAabbCapsule(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CAPSULE& b);
bool ClosestPointsAabbCylinder(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CYLINDER& b);
bool ClosestPointsAabbSegment(Vector4* pA, Vector4* pB, const S_AABB& a, const S_SEGMENT& b);
bool ClosestPointsOrientedBoxCapsule(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CAPSULE& b);
// Its answer is the exact opposite of OverlapOrientedBoxCylinder, since both return the result of
// one routine and only the overlap cell negates it.
bool ClosestPointsOrientedBoxCylinder(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CYLINDER& b);
bool ClosestPointsOrientedBoxSegment(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_SEGMENT& b);
bool ClosestPointsCapsuleCapsule(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CAPSULE& b);
// pA is still the point on the capsule, although the routine underneath works with the box first;
// the exchange is done inside, so callers must not repeat it.
bool ClosestPointsCapsuleAabb(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_AABB& b);
bool ClosestPointsCapsuleOrientedBox(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_ORIENTED_BOX& b);
bool ClosestPointsCapsuleSegment(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_SEGMENT& b);
bool ClosestPointsCapsuleTriangle(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_TRIANGLE& b);
bool ClosestPointsCylinderAabb(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_AABB& b);
bool ClosestPointsCylinderOrientedBox(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_ORIENTED_BOX& b);
bool ClosestPointsSegmentSegment(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_SEGMENT& b);
bool ClosestPointsSegmentAabb(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_AABB& b);
// Reversed through ClosestPointsOrientedBoxSegment, which builds the pair record, so this cell
// needs no record of its own.
bool ClosestPointsSegmentOrientedBox(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_ORIENTED_BOX& b);
bool ClosestPointsSegmentCapsule(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CAPSULE& b);
bool ClosestPointsSegmentTriangle(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_TRIANGLE& b);
bool ClosestPointsTriangleSegment(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_SEGMENT& b);
bool ClosestPointsTriangleCapsule(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CAPSULE& b);

// The answer has the opposite sense to ClosestPoints: for a box and a capsule 2 units apart,
// ClosestPointsAabbCapsule returns true and this returns false. Use the points and normal as a
// contact only after a true answer.
bool ContactAabbCapsule(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CAPSULE& b, Vector4* normal);
bool ContactAabbCylinder(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CYLINDER& b, Vector4* normal);
// On false none of the three outputs is written, so a caller must not read them unless it set them
// beforehand.
bool ContactAabbSegment(Vector4* pA, Vector4* pB, const S_AABB& a, const S_SEGMENT& b, Vector4* normal);
bool ContactOrientedBoxCapsule(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CAPSULE& b,
                                   Vector4* normal);
bool ContactOrientedBoxCylinder(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CYLINDER& b,
                                    Vector4* normal);
// Goes through a pair record and a penetration routine of its own rather than through
// ContactAabbSegment, although the overlap tests of the two box forms are linked.
bool ContactOrientedBoxSegment(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_SEGMENT& b,
                                   Vector4* normal);
bool ContactCapsuleCapsule(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CAPSULE& b, Vector4* normal);
// With the box directly below the capsule, the box-first routine gives an upward normal such as
// (0, 1, 0). Here the capsule is A, so the caller receives (0, -1, 0).
bool ContactCapsuleAabb(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_AABB& b, Vector4* normal);
bool ContactCapsuleOrientedBox(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_ORIENTED_BOX& b,
                                   Vector4* normal);
bool ContactCapsuleSegment(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_SEGMENT& b, Vector4* normal);
bool ContactCapsuleTriangle(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_TRIANGLE& b, Vector4* normal);
bool ContactCylinderAabb(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_AABB& b, Vector4* normal);
bool ContactCylinderOrientedBox(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_ORIENTED_BOX& b,
                                    Vector4* normal);
// The contact and overlap answers come from the same routine with the same negation; this one
// merely hands over the caller's points and normal instead of scratch ones.
bool ContactSegmentSegment(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_SEGMENT& b, Vector4* normal);
bool ContactSegmentAabb(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_AABB& b, Vector4* normal);
bool ContactSegmentOrientedBox(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_ORIENTED_BOX& b,
                                   Vector4* normal);
bool ContactSegmentCapsule(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CAPSULE& b, Vector4* normal);
// Computed as a triangle and segment contact and then reversed, so the normal points from the
// segment toward the triangle.
bool ContactSegmentTriangle(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_TRIANGLE& b, Vector4* normal);
bool ContactTriangleCapsule(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CAPSULE& b, Vector4* normal);
bool ContactTriangleSegment(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_SEGMENT& b, Vector4* normal);

// The same cells under their penetration names.
inline bool PenetrationAabbCapsule(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CAPSULE& b, Vector4* normal) {
    // Arguments pass through in the same order and the answer is returned as it is. Any exchange
    // or reversal has already happened in the Contact cell, so a forwarder must not add another.
    return ContactAabbCapsule(pA, pB, a, b, normal);
}
inline bool PenetrationAabbCylinder(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CYLINDER& b, Vector4* normal) {
    return ContactAabbCylinder(pA, pB, a, b, normal);
}
inline bool PenetrationAabbSegment(Vector4* pA, Vector4* pB, const S_AABB& a, const S_SEGMENT& b, Vector4* normal) {
    return ContactAabbSegment(pA, pB, a, b, normal);
}
// ContactCapsuleOrientedBox calls this name with its shapes exchanged, so the forwarder has to
// lead to the box-first cell and not back to the reversed one, or the two would call each other
// without end.
inline bool PenetrationOrientedBoxCapsule(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CAPSULE& b, Vector4* normal) {
    return ContactOrientedBoxCapsule(pA, pB, a, b, normal);
}
inline bool PenetrationOrientedBoxCylinder(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CYLINDER& b, Vector4* normal) {
    return ContactOrientedBoxCylinder(pA, pB, a, b, normal);
}
inline bool PenetrationOrientedBoxSegment(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_SEGMENT& b, Vector4* normal) {
    return ContactOrientedBoxSegment(pA, pB, a, b, normal);
}
inline bool PenetrationCapsuleCapsule(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CAPSULE& b, Vector4* normal) {
    return ContactCapsuleCapsule(pA, pB, a, b, normal);
}
// The path from here runs through ContactCapsuleAabb, PenetrationAabbCapsule and
// ContactAabbCapsule to the routine, with a single reversal of the normal on the way.
inline bool PenetrationCapsuleAabb(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_AABB& b, Vector4* normal) {
    return ContactCapsuleAabb(pA, pB, a, b, normal);
}
inline bool PenetrationCapsuleOrientedBox(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_ORIENTED_BOX& b, Vector4* normal) {
    return ContactCapsuleOrientedBox(pA, pB, a, b, normal);
}
inline bool PenetrationCapsuleSegment(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_SEGMENT& b, Vector4* normal) {
    return ContactCapsuleSegment(pA, pB, a, b, normal);
}
// A shorter path than its box counterparts: ContactCapsuleTriangle calls the triangle routine
// itself instead of passing through PenetrationTriangleCapsule.
inline bool PenetrationCapsuleTriangle(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_TRIANGLE& b, Vector4* normal) {
    return ContactCapsuleTriangle(pA, pB, a, b, normal);
}
inline bool PenetrationCylinderAabb(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_AABB& b, Vector4* normal) {
    return ContactCylinderAabb(pA, pB, a, b, normal);
}
inline bool PenetrationCylinderOrientedBox(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_ORIENTED_BOX& b, Vector4* normal) {
    return ContactCylinderOrientedBox(pA, pB, a, b, normal);
}
inline bool PenetrationSegmentSegment(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_SEGMENT& b, Vector4* normal) {
    return ContactSegmentSegment(pA, pB, a, b, normal);
}
inline bool PenetrationSegmentAabb(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_AABB& b, Vector4* normal) {
    return ContactSegmentAabb(pA, pB, a, b, normal);
}
inline bool PenetrationSegmentOrientedBox(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_ORIENTED_BOX& b, Vector4* normal) {
    return ContactSegmentOrientedBox(pA, pB, a, b, normal);
}
inline bool PenetrationSegmentCapsule(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CAPSULE& b, Vector4* normal) {
    return ContactSegmentCapsule(pA, pB, a, b, normal);
}
inline bool PenetrationSegmentTriangle(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_TRIANGLE& b, Vector4* normal) {
    return ContactSegmentTriangle(pA, pB, a, b, normal);
}
inline bool PenetrationTriangleCapsule(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CAPSULE& b, Vector4* normal) {
    return ContactTriangleCapsule(pA, pB, a, b, normal);
}
// Serves direct callers, the reversed ContactSegmentTriangle and the pair-record wrapper
// PenetrationTriangleSegmentPair, so its triangle-first order matters to all of them.
inline bool PenetrationTriangleSegment(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_SEGMENT& b, Vector4* normal) {
    return ContactTriangleSegment(pA, pB, a, b, normal);
}

}  // namespace fzgl
