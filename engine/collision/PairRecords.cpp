/*
 * Adapts the typed pair queries to callers that hold two shapes in an S_SHAPE_PAIR behind untyped
 * pointers. An Init function stores the addresses, and a Pair function later casts them back to
 * the types it expects and calls the matching query. The record carries no type tag that these
 * functions check, so choosing a function that fits the stored shapes is the caller's duty. The
 * Entry functions skip the record and forward typed shapes directly.
 */
#include "engine/collision/PairRecords.h"

#include "engine/collision/ConvexPairQueries.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/PairQueries.h"

namespace fzgl {

namespace {
template <typename Record>
const Record& A(const S_SHAPE_PAIR& p) {
    // The cast is unchecked: reading a record as S_CAPSULE when a points to an S_AABB compiles and
    // is undefined behaviour. The stored pointer must also be non-null, because it is dereferenced
    // at once.
    return *static_cast<const Record*>(p.a);
}
template <typename Record>
const Record& B(const S_SHAPE_PAIR& p) {
    return *static_cast<const Record*>(p.b);
}
}  // namespace

// Only the addresses of a and b are stored, so both shapes must outlive the record and a later
// change to them is seen through it. The core is supplied by the caller and not checked against
// either shape.
void InitCapsulePair(S_SHAPE_PAIR* pair, const void* a, const void* b, const S_SEGMENT& core) {
    pair->a = a;
    pair->b = b;
    pair->core = core;
}

void InitTriangleSegmentPair(S_SHAPE_PAIR* pair, const S_TRIANGLE& triangle, const S_SEGMENT& segment) {
    pair->a = &triangle;
    pair->b = &segment;
    // The segment is held twice, by address in b and as the core. The wrappers here read b, so
    // changing the segment afterwards reaches them but leaves the core at its old value.
    pair->core = segment;
}

bool PenetrationCapsuleCapsulePair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationCapsuleCapsule(pA, pB, A<S_CAPSULE>(p), B<S_CAPSULE>(p), n);
}
bool PenetrationCapsuleSegmentPair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationCapsuleSegment(pA, pB, A<S_CAPSULE>(p), B<S_SEGMENT>(p), n);
}
bool PenetrationSegmentSegmentPair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationSegmentSegment(pA, pB, A<S_SEGMENT>(p), B<S_SEGMENT>(p), n);
}
// Matches the order InitTriangleSegmentPair stores, triangle in a and segment in b.
bool PenetrationTriangleSegmentPair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationTriangleSegment(pA, pB, A<S_TRIANGLE>(p), B<S_SEGMENT>(p), n);
}
bool PenetrationOrientedBoxCylinderPair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationOrientedBoxCylinder(pA, pB, A<S_ORIENTED_BOX>(p), B<S_CYLINDER>(p), n);
}
bool PenetrationAabbCylinderPair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationAabbCylinder(pA, pB, A<S_AABB>(p), B<S_CYLINDER>(p), n);
}
bool PenetrationAabbSegmentPair(S_SEGMENT_BOX_SAT* r, Vector4* pA, Vector4* pB, Vector4* n) {
    // Takes a record that InitSegmentBoxSat has already filled and performs the remaining steps of
    // ContactAabbSegment. The computation works on the caller's record itself, and on a miss the
    // points and normal stay unwritten.
    if (!ComputeSegmentAabbSat(r)) return false;
    GetSegmentAabbContact(r, pA, pB, n);
    return true;
}
bool PenetrationCylinderCylinderPair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationCylinderCylinder(pA, pB, A<S_CYLINDER>(p), B<S_CYLINDER>(p), n);
}
bool PenetrationCylinderCapsulePair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationCylinderCapsule(pA, pB, A<S_CYLINDER>(p), B<S_CAPSULE>(p), n);
}
bool PenetrationCylinderSegmentPair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationCylinderSegment(pA, pB, A<S_CYLINDER>(p), B<S_SEGMENT>(p), n);
}
bool PenetrationTriangleCylinderPair(const S_SHAPE_PAIR& p, Vector4* pA, Vector4* pB, Vector4* n) {
    return PenetrationTriangleCylinder(pA, pB, A<S_TRIANGLE>(p), B<S_CYLINDER>(p), n);
}

bool OverlapCapsuleCapsulePair(const S_SHAPE_PAIR& p) { return OverlapCapsuleCapsule(A<S_CAPSULE>(p), B<S_CAPSULE>(p)); }
bool OverlapCapsuleSegmentPair(const S_SHAPE_PAIR& p) { return OverlapCapsuleSegment(A<S_CAPSULE>(p), B<S_SEGMENT>(p)); }
bool OverlapSegmentSegmentPair(const S_SHAPE_PAIR& p) { return OverlapSegmentSegment(A<S_SEGMENT>(p), B<S_SEGMENT>(p)); }
bool OverlapAabbCapsulePair(const S_SHAPE_PAIR& p) { return OverlapAabbCapsule(A<S_AABB>(p), B<S_CAPSULE>(p)); }
bool OverlapOrientedBoxCapsulePair(const S_SHAPE_PAIR& p) {
    return OverlapOrientedBoxCapsule(A<S_ORIENTED_BOX>(p), B<S_CAPSULE>(p));
}
bool OverlapTriangleCapsulePair(const S_SHAPE_PAIR& p) { return OverlapTriangleCapsule(A<S_TRIANGLE>(p), B<S_CAPSULE>(p)); }
bool OverlapAabbCylinderPair(const S_SHAPE_PAIR& p) { return OverlapAabbCylinder(A<S_AABB>(p), B<S_CYLINDER>(p)); }
bool OverlapOrientedBoxCylinderPair(const S_SHAPE_PAIR& p) {
    return OverlapOrientedBoxCylinder(A<S_ORIENTED_BOX>(p), B<S_CYLINDER>(p));
}
// This pair record has typed box and segment members, so no cast is needed and the shape types
// cannot be mixed up.
bool OverlapAabbSegmentPair(const S_AABB_SEGMENT_PAIR& p) { return OverlapAabbSegment(p.box, p.segment); }

bool ClosestPointsCylinderCylinderEntry(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CYLINDER& b) {
    return ClosestPointsCylinderCylinder(pA, pB, a, b);
}
bool ClosestPointsCylinderCapsuleEntry(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CAPSULE& b) {
    return ClosestPointsCylinderCapsule(pA, pB, a, b);
}
bool PenetrationCylinderCylinderEntry(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CYLINDER& b, Vector4* n) {
    return PenetrationCylinderCylinder(pA, pB, a, b, n);
}
bool PenetrationCylinderCapsuleEntry(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CAPSULE& b, Vector4* n) {
    return PenetrationCylinderCapsule(pA, pB, a, b, n);
}
bool OverlapCylinderCylinderEntry(const S_CYLINDER& a, const S_CYLINDER& b) { return OverlapCylinderCylinder(a, b); }
bool OverlapCylinderCapsuleEntry(const S_CYLINDER& a, const S_CAPSULE& b) { return OverlapCylinderCapsule(a, b); }

// Both points get w = 1 whatever they held, so (2, 3, 4, 0) is delivered as (2, 3, 4, 1). The
// array must hold two elements, and p must not refer to points[1], because p is written before
// that element is read.
void CopyPointPair(const Vector4 points[2], Vector4* p, Vector4* q) {
    *p = WithW(points[0], 1.0f);
    *q = WithW(points[1], 1.0f);
}

}  // namespace fzgl
