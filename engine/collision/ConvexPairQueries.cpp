/*
 * Answers overlap, closest-point and contact queries for pairs that include a cylinder by wrapping
 * both shapes as support mappings and running one portal solver on them. Each query builds its own
 * solver state on the stack, so calls share nothing. One argument order of a mixed pair does the
 * work; the reverse order calls it with shapes and point outputs exchanged, and contacts then turn
 * the normal round. Two cylinders are first put in a fixed order, so the swap there depends on
 * their values.
 */
#include "engine/collision/ConvexPairQueries.h"

#include <cstddef>
#include <cstring>

#include "engine/collision/Geometry.h"

namespace fzgl {

namespace {

// One query: a cleared state (w words and the hit flag 0) on the stack.
struct Query {
    S_PORTAL_STATE state;
    Query(const ISupportMapping& a, const ISupportMapping& b) {
        // Clearing must come before InitPortalState, since it would wipe whatever the initialiser
        // sets.
        std::memset(&state, 0, sizeof state);
        InitPortalState(&state, a, b);
    }
};

// The adapters passed in are temporaries of the caller's return expression, so they live until the
// query has finished.
bool Overlap(const ISupportMapping& a, const ISupportMapping& b) {
    Query q(a, b);
    return ConvexIntersect(&q.state);
}

bool Closest(const ISupportMapping& a, const ISupportMapping& b, Vector4* pA, Vector4* pB) {
    Query q(a, b);
    // A false result means the shapes intersect, and pA and pB are then left as they were. On
    // success both must be valid pointers.
    if (!ConvexClosestPoints(&q.state)) return false;
    *pA = WithW(q.state.pointA, 1.0f);
    *pB = WithW(q.state.pointB, 1.0f);
    return true;
}

bool Penetration(const ISupportMapping& a, const ISupportMapping& b, Vector4* pA, Vector4* pB, Vector4* normal) {
    Query q(a, b);
    // The normal goes straight to the solver while the points are copied only on success, so after
    // false only the points are known to be unchanged.
    if (!ConvexPenetration(&q.state, normal)) return false;
    *pA = WithW(q.state.pointA, 1.0f);
    *pB = WithW(q.state.pointB, 1.0f);
    return true;
}

// Turns a B-to-A normal into A-to-B after a swapped call. A miss leaves the normal alone, and a
// null normal is accepted here.
bool PortalTurned(bool hit, Vector4* normal) {
    if (hit && normal != nullptr) *normal = WithW(-*normal, 0.0f);
    return hit;
}

// The portal solver is iterative and stops within a tolerance, so two thin cylinders
// that barely touch can answer differently with their roles exchanged. Running every
// cylinder pair in one order of the two records makes the answer the same either way.
// Only the fields are compared: the padding after them is not part of the value.
bool CylindersInOrder(const S_CYLINDER& a, const S_CYLINDER& b) {
    // The order is by raw bytes, not by size or position; it only has to be consistent. Equal
    // records count as in order, which keeps the callers from swapping them for ever.
    return std::memcmp(&a, &b, offsetof(S_CYLINDER, radius) + sizeof a.radius) <= 0;
}

}  // namespace

bool OverlapCylinderCylinder(const S_CYLINDER& a, const S_CYLINDER& b) {
    // Recurses at most once: if a sorts after b, then b sorts before a and the second call goes on
    // to the solver.
    if (!CylindersInOrder(a, b)) return OverlapCylinderCylinder(b, a);
    return Overlap(CCylinderSupport(a), CCylinderSupport(b));
}
bool OverlapCylinderCapsule(const S_CYLINDER& a, const S_CAPSULE& b) { return Overlap(CCylinderSupport(a), CCapsuleSupport(b)); }
bool OverlapCylinderSegment(const S_CYLINDER& a, const S_SEGMENT& b) { return Overlap(CCylinderSupport(a), CSegmentSupport(b)); }
bool OverlapTriangleCylinder(const S_TRIANGLE& a, const S_CYLINDER& b) { return Overlap(CTriangleSupport(a), CCylinderSupport(b)); }
bool OverlapCapsuleCylinder(const S_CAPSULE& a, const S_CYLINDER& b) { return OverlapCylinderCapsule(b, a); }
bool OverlapSegmentCylinder(const S_SEGMENT& a, const S_CYLINDER& b) { return OverlapCylinderSegment(b, a); }
bool OverlapCylinderTriangle(const S_CYLINDER& a, const S_TRIANGLE& b) { return OverlapTriangleCylinder(b, a); }

bool ClosestPointsCylinderCylinder(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CYLINDER& b) {
    // The point outputs swap together with the records, so pA still receives the point on a.
    if (!CylindersInOrder(a, b)) return ClosestPointsCylinderCylinder(pB, pA, b, a);
    return Closest(CCylinderSupport(a), CCylinderSupport(b), pA, pB);
}
bool ClosestPointsCylinderCapsule(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CAPSULE& b) {
    return Closest(CCylinderSupport(a), CCapsuleSupport(b), pA, pB);
}
bool ClosestPointsCylinderSegment(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_SEGMENT& b) {
    return Closest(CCylinderSupport(a), CSegmentSupport(b), pA, pB);
}
bool ClosestPointsTriangleCylinder(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CYLINDER& b) {
    return Closest(CTriangleSupport(a), CCylinderSupport(b), pA, pB);
}
bool ClosestPointsCapsuleCylinder(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CYLINDER& b) {
    return ClosestPointsCylinderCapsule(pB, pA, b, a);
}
bool ClosestPointsSegmentCylinder(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CYLINDER& b) {
    return ClosestPointsCylinderSegment(pB, pA, b, a);
}
bool ClosestPointsCylinderTriangle(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_TRIANGLE& b) {
    return ClosestPointsTriangleCylinder(pB, pA, b, a);
}

bool ContactCylinderCylinder(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CYLINDER& b, Vector4* normal) {
    // The inner call has written its normal before PortalTurned negates it, for example (0, 1, 0)
    // becomes (0, -1, 0) for the caller's order.
    if (!CylindersInOrder(a, b)) return PortalTurned(ContactCylinderCylinder(pB, pA, b, a, normal), normal);
    return Penetration(CCylinderSupport(a), CCylinderSupport(b), pA, pB, normal);
}
bool ContactCylinderCapsule(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CAPSULE& b, Vector4* normal) {
    return Penetration(CCylinderSupport(a), CCapsuleSupport(b), pA, pB, normal);
}
bool ContactCylinderSegment(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_SEGMENT& b, Vector4* normal) {
    return Penetration(CCylinderSupport(a), CSegmentSupport(b), pA, pB, normal);
}
bool ContactTriangleCylinder(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CYLINDER& b, Vector4* normal) {
    return Penetration(CTriangleSupport(a), CCylinderSupport(b), pA, pB, normal);
}
bool ContactCapsuleCylinder(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CYLINDER& b, Vector4* normal) {
    // The penetration name forwards to the cylinder-first contact, which runs the solver directly,
    // so this does not loop back.
    return PortalTurned(PenetrationCylinderCapsule(pB, pA, b, a, normal), normal);
}
bool ContactSegmentCylinder(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CYLINDER& b, Vector4* normal) {
    return PortalTurned(PenetrationCylinderSegment(pB, pA, b, a, normal), normal);
}
bool ContactCylinderTriangle(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_TRIANGLE& b, Vector4* normal) {
    return PortalTurned(PenetrationTriangleCylinder(pB, pA, b, a, normal), normal);
}

}  // namespace fzgl
