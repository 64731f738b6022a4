/*
 * Offers three questions for each cylinder pair in both argument orders, so a caller can pass the
 * shapes as it holds them. Results follow the order of the call: the first point belongs to the
 * first shape and the normal leaves it. The contact functions do the work, and the inline
 * penetration functions only forward to them.
 */
#pragma once
// Pairs without a closed form (cylinders against cylinders, capsules, segments and
// triangles) answered by the portal solver through support adapters on the stack.
// Conventions as for the other pair cells: ClosestPoints true when apart, Overlap and
// Contact when they intersect, points w = 1, normal from A toward B.

#include "engine/collision/PortalSolver.h"
#include "engine/collision/ShapeRecords.h"
#include "engine/collision/SupportMapping.h"

namespace fzgl {

// The answer for two cylinders does not depend on the argument order, because both orders run the
// same solver query.
bool OverlapCylinderCylinder(const S_CYLINDER& a, const S_CYLINDER& b);
bool OverlapCylinderCapsule(const S_CYLINDER& a, const S_CAPSULE& b);
bool OverlapCylinderSegment(const S_CYLINDER& a, const S_SEGMENT& b);
bool OverlapTriangleCylinder(const S_TRIANGLE& a, const S_CYLINDER& b);
// The reversed forms hold no logic of their own; a change to a pair belongs in the form they
// forward to.
bool OverlapCapsuleCylinder(const S_CAPSULE& a, const S_CYLINDER& b);
bool OverlapSegmentCylinder(const S_SEGMENT& a, const S_CYLINDER& b);
bool OverlapCylinderTriangle(const S_CYLINDER& a, const S_TRIANGLE& b);

// The points are written only when the result is true. Intersecting shapes give false and leave
// both outputs as they were, so test the result before reading them.
bool ClosestPointsCylinderCylinder(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CYLINDER& b);
bool ClosestPointsCylinderCapsule(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CAPSULE& b);
bool ClosestPointsCylinderSegment(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_SEGMENT& b);
bool ClosestPointsTriangleCylinder(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CYLINDER& b);
bool ClosestPointsCapsuleCylinder(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CYLINDER& b);
bool ClosestPointsSegmentCylinder(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CYLINDER& b);
bool ClosestPointsCylinderTriangle(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_TRIANGLE& b);

// True means both points and the normal are filled in. After false the normal should not be read,
// since the solver was handed it directly.
bool ContactCylinderCylinder(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CYLINDER& b, Vector4* normal);
bool ContactCylinderCapsule(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CAPSULE& b, Vector4* normal);
bool ContactCylinderSegment(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_SEGMENT& b, Vector4* normal);
// This is the triangle pair's direct form: the triangle is side A of the solver, unlike the
// capsule and segment pairs, where the cylinder is.
bool ContactTriangleCylinder(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CYLINDER& b, Vector4* normal);
bool ContactCapsuleCylinder(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CYLINDER& b, Vector4* normal);
bool ContactSegmentCylinder(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CYLINDER& b, Vector4* normal);
bool ContactCylinderTriangle(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_TRIANGLE& b, Vector4* normal);

// The same cells under their penetration names.
inline bool PenetrationCylinderCylinder(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CYLINDER& b, Vector4* normal) {
    // Forwards with arguments unchanged, so swapping and normal direction are settled in one
    // place.
    return ContactCylinderCylinder(pA, pB, a, b, normal);
}
inline bool PenetrationCylinderCapsule(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CAPSULE& b, Vector4* normal) {
    return ContactCylinderCapsule(pA, pB, a, b, normal);
}
inline bool PenetrationCylinderSegment(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_SEGMENT& b, Vector4* normal) {
    return ContactCylinderSegment(pA, pB, a, b, normal);
}
inline bool PenetrationTriangleCylinder(Vector4* pA, Vector4* pB, const S_TRIANGLE& a, const S_CYLINDER& b, Vector4* normal) {
    return ContactTriangleCylinder(pA, pB, a, b, normal);
}
inline bool PenetrationCapsuleCylinder(Vector4* pA, Vector4* pB, const S_CAPSULE& a, const S_CYLINDER& b, Vector4* normal) {
    return ContactCapsuleCylinder(pA, pB, a, b, normal);
}
inline bool PenetrationSegmentCylinder(Vector4* pA, Vector4* pB, const S_SEGMENT& a, const S_CYLINDER& b, Vector4* normal) {
    return ContactSegmentCylinder(pA, pB, a, b, normal);
}
inline bool PenetrationCylinderTriangle(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_TRIANGLE& b, Vector4* normal) {
    return ContactCylinderTriangle(pA, pB, a, b, normal);
}

}  // namespace fzgl
