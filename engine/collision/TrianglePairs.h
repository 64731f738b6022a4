#pragma once
// Triangle against triangle: an eleven-axis separating test giving one contact (points
// on both and a normal from A to B), and the crossing-line overlap test.

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

struct alignas(16) S_TRIANGLE_PAIR {
    const S_TRIANGLE* a;
    const S_TRIANGLE* b;
    float distance[6];  // A's vertices to B's plane, then B's vertices to A's plane
};

bool ContactTriangleTriangle(Vector4* pointA, Vector4* pointB, const S_TRIANGLE& a, const S_TRIANGLE& b, Vector4* normal);
// Positive: a gap along the unit axis; negative: overlap depth. Turns the axis to agree
// with the reference.
float TriangleAxisSeparation(const S_TRIANGLE& a, const S_TRIANGLE& b, const Vector4& centroidA,
                             const Vector4& centroidB, const Vector4& reference, Vector4* axis);
bool OverlapTriangleTriangle(const S_TRIANGLE& a, const S_TRIANGLE& b);
bool TriangleCrossesTriangle(S_TRIANGLE_PAIR* pair);
// True when apart: A's vertex farthest toward B's centroid, then alternate nearest points
// (B, A, B). Nothing is written when they overlap.
bool ClosestPointsTriangleTriangle(Vector4* pointA, Vector4* pointB, const S_TRIANGLE& a, const S_TRIANGLE& b);
// False when one triangle lies strictly on one side of the other's plane.
bool RejectTrianglePairByPlanes(S_TRIANGLE_PAIR* pair);
// Points where B's edges cross A's plane (at most 3); d: B's vertex distances.
int GetTrianglePlaneCrossings(const S_TRIANGLE& b, const float d[3], Vector4 out[3]);

}  // namespace fzgl
