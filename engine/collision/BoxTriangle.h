#pragma once
// Box against triangle: overlap by thirteen separating axes (three box axes, nine edge
// crossings, the triangle plane), one contact from the axis of least penetration, and
// closest points when apart. Normals point from the box toward the triangle:
// box point - triangle point = depth * normal. Oriented boxes run the interval-box
// tests in their own frame.

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

bool OverlapIntervalBoxTriangle(const S_AABB& box, const S_TRIANGLE& triangle);
bool OverlapTriangleIntervalBox(const S_TRIANGLE& triangle, const S_AABB& box);
bool OverlapBoxTriangle(const S_ORIENTED_BOX& box, const S_TRIANGLE& triangle);
bool OverlapTriangleBox(const S_TRIANGLE& triangle, const S_ORIENTED_BOX& box);

// normal may be null; nothing is written when the answer is false.
bool ContactIntervalBoxTriangle(Vector4* boxPoint, Vector4* trianglePoint, const S_AABB& box,
                                const S_TRIANGLE& triangle, Vector4* normal);
bool ContactTriangleIntervalBox(Vector4* trianglePoint, Vector4* boxPoint, const S_TRIANGLE& triangle,
                                const S_AABB& box, Vector4* normal);
bool ContactBoxTriangle(Vector4* boxPoint, Vector4* trianglePoint, const S_ORIENTED_BOX& box,
                        const S_TRIANGLE& triangle, Vector4* normal);
bool ContactTriangleBox(Vector4* trianglePoint, Vector4* boxPoint, const S_TRIANGLE& triangle,
                        const S_ORIENTED_BOX& box, Vector4* normal);

// True when apart; nothing is written when they overlap.
bool ClosestPointsIntervalBoxTriangle(Vector4* boxPoint, Vector4* trianglePoint, const S_AABB& box,
                                      const S_TRIANGLE& triangle);
bool ClosestPointsTriangleIntervalBox(Vector4* trianglePoint, Vector4* boxPoint, const S_TRIANGLE& triangle,
                                      const S_AABB& box);
bool ClosestPointsBoxTriangle(Vector4* boxPoint, Vector4* trianglePoint, const S_ORIENTED_BOX& box,
                              const S_TRIANGLE& triangle);
bool ClosestPointsTriangleBox(Vector4* trianglePoint, Vector4* boxPoint, const S_TRIANGLE& triangle,
                              const S_ORIENTED_BOX& box);

}  // namespace fzgl
