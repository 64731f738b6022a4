/*
 * Answers overlap, closest-point and contact questions for pairs of shapes by handing each pair to
 * a geometry routine and fitting the result to one convention. The Compute routines that yield
 * closest points answer true for apart, so the overlap and contact functions built on them negate
 * that answer. Mixed pairs come in both orders: one order works on the shapes as given, the other
 * exchanges shapes and output points, and Turned then reverses a contact normal. Nothing is kept
 * between calls; working records live on the stack.
 */
#include "engine/collision/PairQueries.h"

#include "engine/collision/BoxSegment.h"
#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/SegmentPairs.h"
#include "engine/collision/ShapeOps.h"

namespace fzgl {

namespace {

// Lets segment routines serve a capsule. They measure to the core only, so the radius still has to
// be brought in afterwards, which the callers here do with IsPointInCapsule.
S_SEGMENT Core(const S_CAPSULE& c) {
    S_SEGMENT s;
    GetCapsuleSegment(c, &s);
    return s;
}

// The result is returned by value, so a box passed on as ToBox(a) is a temporary that lasts until
// the end of the calling expression. That is enough for a direct call but not for keeping its
// address.
S_ORIENTED_BOX ToBox(const S_AABB& b) {
    S_ORIENTED_BOX o;
    AabbToOrientedBox(&o, b);
    return o;
}

// The swap rule: the answer stands, the normal turns around.
bool Turned(bool answer, Vector4* normal) {
    // The reversal happens only on a hit and only when a normal was asked for; on a miss the
    // vector stays as the routine left it. The old w is put back explicitly, so (0, 1, 0, w)
    // becomes (0, -1, 0, w).
    if (answer && normal != nullptr) *normal = WithW(-*normal, normal->w);
    return answer;
}

}  // namespace

// Overlap.
bool OverlapAabbCapsule(const S_AABB& a, const S_CAPSULE& b) {
    Vector4 x, s;
    // A false answer means the core itself meets the box, and the short circuit then skips x.
    // Otherwise x is the box point nearest the core, and the capsule reaches the box exactly when
    // it contains x: with a gap of 0.4, a radius of 0.5 overlaps and a radius of 0.3 does not.
    return !ComputeAabbSegment(&x, &s, a, Core(b)) || IsPointInCapsule(b, x);
}
bool OverlapAabbCylinder(const S_AABB& a, const S_CYLINDER& b) { return OverlapOrientedBoxCylinder(ToBox(a), b); }
bool OverlapAabbSegment(const S_AABB& a, const S_SEGMENT& b) {
    S_SEGMENT_BOX_SAT r;
    InitSegmentBoxSat(&r, a, b);
    // A yes or no is enough here, so this runs the Test form of the separating-axis check;
    // ContactAabbSegment runs the Compute form on the same kind of record because it goes on to
    // read a contact from it.
    return TestSegmentAabbSat(&r);
}
bool OverlapOrientedBoxCapsule(const S_ORIENTED_BOX& a, const S_CAPSULE& b) {
    const S_SEGMENT core = Core(b);
    S_BOX_SEGMENT_PAIR pair;
    MakeOrientedBoxSegmentSat(&pair, a, core);
    Vector4 x, s;
    // Same core-then-radius test as for the axis-aligned box, with the pair record built first
    // because ComputeOrientedBoxSegment reads its shapes from there.
    return !ComputeOrientedBoxSegment(pair, &x, &s) || IsPointInCapsule(b, x);
}
bool OverlapOrientedBoxCylinder(const S_ORIENTED_BOX& a, const S_CYLINDER& b) {
    Vector4 x, y;
    // The points are scratch and the normal is passed as null, since only the answer is wanted.
    // The contact and closest-point versions use the same routine, so the three agree on where
    // touching ends.
    return !ComputeOrientedBoxCylinder(a, b, &x, &y, nullptr);
}
bool OverlapOrientedBoxSegment(const S_ORIENTED_BOX& a, const S_SEGMENT& b) {
    S_BOX_SEGMENT_PAIR pair;
    MakeOrientedBoxSegmentSat(&pair, a, b);
    // The pair record holds the box as an axis-aligned box together with the segment as
    // localSegment, so the oriented case reduces to the axis-aligned test. The record must be
    // filled before either member is read.
    return OverlapAabbSegment(pair.local, pair.localSegment);
}
bool OverlapCapsuleCapsule(const S_CAPSULE& a, const S_CAPSULE& b) {
    Vector4 x, y;
    return !ComputeCapsuleCapsule(a, b, &x, &y, nullptr);
}
// Overlap does not depend on order, so a reversed cell only exchanges its arguments; there is no
// point or normal to correct.
bool OverlapCapsuleAabb(const S_CAPSULE& a, const S_AABB& b) { return OverlapAabbCapsule(b, a); }
bool OverlapCapsuleOrientedBox(const S_CAPSULE& a, const S_ORIENTED_BOX& b) { return OverlapOrientedBoxCapsule(b, a); }
bool OverlapCapsuleSegment(const S_CAPSULE& a, const S_SEGMENT& b) {
    Vector4 x, y;
    return !ComputeCapsuleSegment(a, b, &x, &y, nullptr);
}
bool OverlapCapsuleTriangle(const S_CAPSULE& a, const S_TRIANGLE& b) { return OverlapTriangleCapsule(b, a); }
bool OverlapCylinderAabb(const S_CYLINDER& a, const S_AABB& b) { return OverlapAabbCylinder(b, a); }
bool OverlapCylinderOrientedBox(const S_CYLINDER& a, const S_ORIENTED_BOX& b) { return OverlapOrientedBoxCylinder(b, a); }
bool OverlapSegmentSegment(const S_SEGMENT& a, const S_SEGMENT& b) {
    Vector4 x, y;
    return !ComputeSegmentSegment(a, b, &x, &y, nullptr);
}
bool OverlapSegmentAabb(const S_SEGMENT& a, const S_AABB& b) { return OverlapAabbSegment(b, a); }
bool OverlapSegmentOrientedBox(const S_SEGMENT& a, const S_ORIENTED_BOX& b) { return OverlapOrientedBoxSegment(b, a); }
bool OverlapSegmentCapsule(const S_SEGMENT& a, const S_CAPSULE& b) { return OverlapCapsuleSegment(b, a); }
// Both segment and triangle orders use IntersectSegmentTriangle with the triangle first, not the
// ComputeTriangleSegment routine behind the closest-point and contact cells. A change to one
// routine therefore does not carry over to the other queries.
bool OverlapSegmentTriangle(const S_SEGMENT& a, const S_TRIANGLE& b) { return IntersectSegmentTriangle(b, a); }
bool OverlapTriangleSegment(const S_TRIANGLE& a, const S_SEGMENT& b) { return IntersectSegmentTriangle(a, b); }
bool OverlapTriangleCapsule(const S_TRIANGLE& a, const S_CAPSULE& b) {
    Vector4 x, s;
    // Here x is the triangle point nearest the core. It is tested against the capsule only when
    // the core misses the triangle.
    return !ComputeTriangleSegment(a, Core(b), &x, &s, nullptr) || IsPointInCapsule(b, x);
}

// Closest points (true = apart).
bool ClosestPointsAabbCapsule(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CAPSULE& b) {
    return ComputeAabbCapsule(pA, pB, a, b);
}
bool ClosestPointsAabbCylinder(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CYLINDER& b) {
    // This routine takes the shapes before the points, while ComputeAabbCapsule takes the points
    // first; check the order when copying a cell.
    return ComputeOrientedBoxCylinder(ToBox(a), b, pA, pB, nullptr);
}
bool ClosestPointsAabbSegment(Vector4* pA, Vector4* pB, const S_AABB& a, const S_SEGMENT& b) {
    return ComputeAabbSegment(pA, pB, a, b);
}
bool ClosestPointsOrientedBoxCapsule(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CAPSULE& b) {
    return ComputeOrientedBoxCapsule(pA, pB, a, b);
}
bool ClosestPointsOrientedBoxCylinder(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CYLINDER& b) {
    return ComputeOrientedBoxCylinder(a, b, pA, pB, nullptr);
}
bool ClosestPointsOrientedBoxSegment(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_SEGMENT& b) {
    S_BOX_SEGMENT_PAIR pair;
    MakeOrientedBoxSegmentSat(&pair, a, b);
    return ComputeOrientedBoxSegment(pair, pA, pB);
}
bool ClosestPointsCapsuleCapsule(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CAPSULE& b) {
    return ComputeCapsuleCapsule(a, b, pA, pB, nullptr);
}
bool ClosestPointsCapsuleAabb(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_AABB& b) {
    // The routine writes the box point first, so pB goes in first to receive it and pA receives
    // the capsule point. Both are Vector4 pointers, so the compiler would not notice a missed
    // exchange.
    return ComputeAabbCapsule(pB, pA, b, a);
}
bool ClosestPointsCapsuleOrientedBox(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_ORIENTED_BOX& b) {
    return ComputeOrientedBoxCapsule(pB, pA, b, a);
}
bool ClosestPointsCapsuleSegment(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_SEGMENT& b) {
    return ComputeCapsuleSegment(a, b, pA, pB, nullptr);
}
bool ClosestPointsCapsuleTriangle(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_TRIANGLE& b) {
    // Despite its name, ComputeCapsuleTriangle takes the triangle and the triangle's point first,
    // as ClosestPointsTriangleCapsule shows, so this is the order that needs the exchange.
    return ComputeCapsuleTriangle(pB, pA, b, a);
}
bool ClosestPointsCylinderAabb(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_AABB& b) {
    return ClosestPointsAabbCylinder(pB, pA, b, a);
}
bool ClosestPointsCylinderOrientedBox(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_ORIENTED_BOX& b) {
    return ComputeOrientedBoxCylinder(b, a, pB, pA, nullptr);
}
bool ClosestPointsSegmentSegment(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_SEGMENT& b) {
    return ComputeSegmentSegment(a, b, pA, pB, nullptr);
}
bool ClosestPointsSegmentAabb(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_AABB& b) {
    return ComputeAabbSegment(pB, pA, b, a);
}
bool ClosestPointsSegmentOrientedBox(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_ORIENTED_BOX& b) {
    return ClosestPointsOrientedBoxSegment(pB, pA, b, a);
}
bool ClosestPointsSegmentCapsule(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CAPSULE& b) {
    return ComputeCapsuleSegment(b, a, pB, pA, nullptr);
}
bool ClosestPointsSegmentTriangle(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_TRIANGLE& b) {
    return ComputeTriangleSegment(b, a, pB, pA, nullptr);
}
bool ClosestPointsTriangleSegment(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_SEGMENT& b) {
    return ComputeTriangleSegment(a, b, pA, pB, nullptr);
}
bool ClosestPointsTriangleCapsule(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CAPSULE& b) {
    return ComputeCapsuleTriangle(pA, pB, a, b);
}

// Penetration (true = intersecting).
bool ContactAabbCapsule(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CAPSULE& b, Vector4* normal) {
    // The penetration routine already answers true for intersecting, so its result is not negated,
    // unlike the cells built on a closest-point routine.
    return ComputeAabbCapsulePenetration(pA, pB, a, b, normal);
}
bool ContactAabbCylinder(Vector4* pA, Vector4* pB, const S_AABB& a, const S_CYLINDER& b, Vector4* normal) {
    return !ComputeOrientedBoxCylinder(ToBox(a), b, pA, pB, normal);
}
bool ContactAabbSegment(Vector4* pA, Vector4* pB, const S_AABB& a, const S_SEGMENT& b, Vector4* normal) {
    S_SEGMENT_BOX_SAT r;
    InitSegmentBoxSat(&r, a, b);
    // The record has to be initialised, then computed, and only then read for the contact. On a
    // miss the function returns before pA, pB or normal is written.
    if (!ComputeSegmentAabbSat(&r)) return false;
    GetSegmentAabbContact(&r, pA, pB, normal);
    return true;
}
bool ContactOrientedBoxCapsule(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CAPSULE& b,
                                   Vector4* normal) {
    return ComputeOrientedBoxCapsulePenetration(pA, pB, a, b, normal);
}
bool ContactOrientedBoxCylinder(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_CYLINDER& b,
                                    Vector4* normal) {
    return !ComputeOrientedBoxCylinder(a, b, pA, pB, normal);
}
bool ContactOrientedBoxSegment(Vector4* pA, Vector4* pB, const S_ORIENTED_BOX& a, const S_SEGMENT& b,
                                   Vector4* normal) {
    S_BOX_SEGMENT_PAIR pair;
    MakeOrientedBoxSegmentSat(&pair, a, b);
    return ComputeOrientedBoxSegmentPenetration(pair, pA, pB, normal);
}
bool ContactCapsuleCapsule(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CAPSULE& b, Vector4* normal) {
    return !ComputeCapsuleCapsule(a, b, pA, pB, normal);
}
bool ContactCapsuleAabb(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_AABB& b, Vector4* normal) {
    // The inner call treats the box as A, so its normal runs from box to capsule. Turned reverses
    // it to run from capsule to box, while the exchanged pointers already put each point on its
    // own shape.
    return Turned(PenetrationAabbCapsule(pB, pA, b, a, normal), normal);
}
bool ContactCapsuleOrientedBox(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_ORIENTED_BOX& b,
                                   Vector4* normal) {
    return Turned(PenetrationOrientedBoxCapsule(pB, pA, b, a, normal), normal);
}
bool ContactCapsuleSegment(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_SEGMENT& b, Vector4* normal) {
    return !ComputeCapsuleSegment(a, b, pA, pB, normal);
}
bool ContactCapsuleTriangle(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_TRIANGLE& b, Vector4* normal) {
    // Calls the penetration routine directly, the same one ContactTriangleCapsule uses, so there
    // is exactly one reversal between the routine's normal and the caller's.
    return Turned(ComputeTriangleCapsulePenetration(pB, pA, b, a, normal), normal);
}
bool ContactCylinderAabb(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_AABB& b, Vector4* normal) {
    return Turned(PenetrationAabbCylinder(pB, pA, b, a, normal), normal);
}
bool ContactCylinderOrientedBox(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_ORIENTED_BOX& b,
                                    Vector4* normal) {
    return Turned(PenetrationOrientedBoxCylinder(pB, pA, b, a, normal), normal);
}
bool ContactSegmentSegment(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_SEGMENT& b, Vector4* normal) {
    return !ComputeSegmentSegment(a, b, pA, pB, normal);
}
bool ContactSegmentAabb(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_AABB& b, Vector4* normal) {
    return Turned(PenetrationAabbSegment(pB, pA, b, a, normal), normal);
}
bool ContactSegmentOrientedBox(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_ORIENTED_BOX& b,
                                   Vector4* normal) {
    return Turned(PenetrationOrientedBoxSegment(pB, pA, b, a, normal), normal);
}
bool ContactSegmentCapsule(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CAPSULE& b, Vector4* normal) {
    // The inner cell has already turned the routine's apart answer into a hit answer. Negating
    // again here would report misses as contacts, so only the normal is changed.
    return Turned(PenetrationCapsuleSegment(pB, pA, b, a, normal), normal);
}
bool ContactSegmentTriangle(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_TRIANGLE& b, Vector4* normal) {
    return Turned(PenetrationTriangleSegment(pB, pA, b, a, normal), normal);
}
bool ContactTriangleCapsule(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CAPSULE& b, Vector4* normal) {
    return ComputeTriangleCapsulePenetration(pA, pB, a, b, normal);
}
bool ContactTriangleSegment(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_SEGMENT& b, Vector4* normal) {
    // Passing a real normal pointer is what sets this call apart from
    // ClosestPointsTriangleSegment; the routine and argument order are the same and the answer is
    // inverted.
    return !ComputeTriangleSegment(a, b, pA, pB, normal);
}

}  // namespace fzgl
