#pragma once
// Box against box: the fifteen-axis separating test, the axis of least penetration and
// the single contact it gives, closest points of boxes found apart, and the
// axis-aligned variants. Normals point from A to B: pointA - pointB = depth * normal.

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

// Filled by the overlap test; the contact step reads it.
struct alignas(16) S_BOX_SAT_STATE {
    const S_ORIENTED_BOX* a;
    const S_ORIENTED_BOX* b;
    float R[3][3];     // Ai . Bj
    float t[3];        // centre difference on A's axes
    float absR[3][3];  // |R|
    float depth[15];   // A faces, B faces, then edges Ai x Bj (i * 3 + j); FLT_MAX for skipped edges
    uint64_t axis;     // of least penetration
    Vector4 normal;
};

void InitBoxPair(S_BOX_SAT_STATE* pair, const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b);
// d = centre B - centre A. Stops at the first separating axis; touching overlaps, and a
// separation that is not a number separates.
bool OverlapBoxBox(S_BOX_SAT_STATE* pair, const Vector4& d);
void SelectLeastPenetrationAxis(S_BOX_SAT_STATE* pair);
// After a successful overlap test.
void ContactBoxBox(S_BOX_SAT_STATE* pair, Vector4* pointA, Vector4* pointB, const Vector4& d, Vector4* normal);
// Two alternations of closest points from A's support point along the start direction.
void ClosestPointsBoxBoxApart(const S_BOX_SAT_STATE& pair, Vector4* pointA, Vector4* pointB, const Vector4& start);

bool OverlapIntervalBoxes(const S_AABB& a, const S_AABB& b);
void ClosestPointsIntervalBoxesApart(const S_AABB& a, const S_AABB& b, Vector4* pointA, Vector4* pointB);
void ContactIntervalBoxes(const S_AABB& a, const S_AABB& b, Vector4* pointA, Vector4* pointB, Vector4* normal);

// Entries of the pair tables. Each runs in one order of the two records (the first
// by bytes) and mirrors its outputs, so both orders answer alike.
bool BoxesInOrder(const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b);
bool BoxesOverlap(const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b);
bool BoxBoxPenetration(Vector4* pointA, Vector4* pointB, const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b,
                       Vector4* normal);
bool BoxBoxClosestPoints(Vector4* pointA, Vector4* pointB, const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b);
bool OrientedBoxOverlapsAabb(const S_ORIENTED_BOX& a, const S_AABB& b);
bool OrientedBoxAabbClosestPoints(Vector4* pointA, Vector4* pointB, const S_ORIENTED_BOX& a, const S_AABB& b);
bool OrientedBoxAabbPenetration(Vector4* pointA, Vector4* pointB, const S_ORIENTED_BOX& a, const S_AABB& b,
                                Vector4* normal);
bool AabbOrientedBoxPenetration(Vector4* pointA, Vector4* pointB, const S_AABB& a, const S_ORIENTED_BOX& b,
                                Vector4* normal);
bool AabbOverlap(const S_AABB& a, const S_AABB& b);
bool AabbAabbClosestPointsIfApart(Vector4* pointA, Vector4* pointB, const S_AABB& a, const S_AABB& b);
bool AabbAabbContactIfOverlapping(Vector4* pointA, Vector4* pointB, const S_AABB& a, const S_AABB& b, Vector4* normal);

}  // namespace fzgl
