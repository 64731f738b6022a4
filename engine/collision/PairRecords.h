#pragma once
// Pair-record forms of the pair cells: the same queries with the two shapes taken from
// a record the caller fills once (a capsule or cylinder's core segment is stored with
// them), as the mesh walkers pass them.

#include "engine/collision/BoxSegment.h"
#include "engine/collision/ShapeRecords.h"

namespace fzgl {

struct alignas(16) S_SHAPE_PAIR {
    const void* a;
    const void* b;
    S_SEGMENT core;  // of the capsule or cylinder, where the pair has one
};

// The overlap record of a box and a segment holds both by value, box first.
struct alignas(16) S_AABB_SEGMENT_PAIR {
    S_AABB box;
    S_SEGMENT segment;
};

// Pointers, then the core segment of B (a capsule or cylinder; of A when only A has one).
void InitCapsulePair(S_SHAPE_PAIR* pair, const void* a, const void* b, const S_SEGMENT& core);
void InitTriangleSegmentPair(S_SHAPE_PAIR* pair, const S_TRIANGLE& triangle, const S_SEGMENT& segment);

bool PenetrationCapsuleCapsulePair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationCapsuleSegmentPair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationSegmentSegmentPair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationTriangleSegmentPair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationOrientedBoxCylinderPair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationAabbCylinderPair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationAabbSegmentPair(S_SEGMENT_BOX_SAT* record, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationCylinderCylinderPair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationCylinderCapsulePair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationCylinderSegmentPair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);
bool PenetrationTriangleCylinderPair(const S_SHAPE_PAIR& pair, Vector4* pA, Vector4* pB, Vector4* normal);

bool OverlapCapsuleCapsulePair(const S_SHAPE_PAIR& pair);
bool OverlapCapsuleSegmentPair(const S_SHAPE_PAIR& pair);
bool OverlapSegmentSegmentPair(const S_SHAPE_PAIR& pair);
bool OverlapAabbCapsulePair(const S_SHAPE_PAIR& pair);
bool OverlapOrientedBoxCapsulePair(const S_SHAPE_PAIR& pair);
bool OverlapTriangleCapsulePair(const S_SHAPE_PAIR& pair);
bool OverlapAabbCylinderPair(const S_SHAPE_PAIR& pair);
bool OverlapOrientedBoxCylinderPair(const S_SHAPE_PAIR& pair);
bool OverlapAabbSegmentPair(const S_AABB_SEGMENT_PAIR& pair);

// Second entries the collision world's tables bind; they only forward.
bool ClosestPointsCylinderCylinderEntry(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CYLINDER& b);
bool ClosestPointsCylinderCapsuleEntry(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CAPSULE& b);
bool PenetrationCylinderCylinderEntry(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CYLINDER& b, Vector4* n);
bool PenetrationCylinderCapsuleEntry(Vector4* pA, Vector4* pB, const S_CYLINDER& a, const S_CAPSULE& b, Vector4* n);
bool OverlapCylinderCylinderEntry(const S_CYLINDER& a, const S_CYLINDER& b);
bool OverlapCylinderCapsuleEntry(const S_CYLINDER& a, const S_CAPSULE& b);

// Copies both points of a two-point record (pointA, pointB first), w = 1.
void CopyPointPair(const Vector4 points[2], Vector4* p, Vector4* q);

}  // namespace fzgl
