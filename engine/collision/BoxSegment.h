#pragma once
// Segment against box: separating axes, penetration and closest points; the oriented
// box is handled in its own frame where it is an axis-aligned interval. Box against
// cylinder builds on these through the cylinder's core segment.

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

// Separating-axis record of a segment against an axis-aligned box.
struct alignas(16) S_SEGMENT_BOX_SAT {
    Vector4 m;  // segment midpoint minus box centre
    Vector4 h;  // half direction (p1 - p0) / 2
    const S_AABB* box;
    const S_SEGMENT* segment;
    float separation[6];  // positive = separated along that axis
    float depth;          // of the chosen axis; FLT_MAX until chosen
};

// An oriented box and a segment in the box's frame.
struct alignas(16) S_BOX_SEGMENT_PAIR {
    S_AABB local;         // +-half extents
    S_SEGMENT localSegment;
    const S_ORIENTED_BOX* box;
    const S_SEGMENT* segment;
};

void InitSegmentBoxSat(S_SEGMENT_BOX_SAT* record, const S_AABB& box, const S_SEGMENT& segment);
bool TestSegmentAabbSat(S_SEGMENT_BOX_SAT* record);     // overlap; stops at the first separating axis
bool ComputeSegmentAabbSat(S_SEGMENT_BOX_SAT* record);  // overlap; all six separations stored
int SelectSegmentAabbAxis(S_SEGMENT_BOX_SAT* record);
void GetSegmentAabbAxisNormal(const S_SEGMENT_BOX_SAT& record, Vector4* normal, int axis);
void GetSegmentAabbContact(S_SEGMENT_BOX_SAT* record, Vector4* onBox, Vector4* onSegment, Vector4* normal);
// For a segment apart from the box.
void GetSegmentAabbClosestPoints(Vector4* onBox, Vector4* onSegment, const S_AABB& box, const S_SEGMENT& segment);
// True when apart: the closest points; else the penetration points.
bool ComputeAabbSegment(Vector4* onBox, Vector4* onSegment, const S_AABB& box, const S_SEGMENT& segment);
bool ComputeAabbSegmentPair(S_SEGMENT_BOX_SAT* record, Vector4* onBox, Vector4* onSegment);

void GetOrientedBoxLocalAabb(const S_ORIENTED_BOX& box, S_AABB* out);
void MakeOrientedBoxSegmentSat(S_BOX_SEGMENT_PAIR* pair, const S_ORIENTED_BOX& box, const S_SEGMENT& segment);
bool ComputeOrientedBoxSegment(const S_BOX_SEGMENT_PAIR& pair, Vector4* onBox, Vector4* onSegment);  // apart
bool ComputeOrientedBoxSegmentPenetration(const S_BOX_SEGMENT_PAIR& pair, Vector4* onBox, Vector4* onSegment,
                                          Vector4* normal);  // overlap

// True when apart. Overlapping: push-out contact points and, if asked, the normal.
bool ComputeOrientedBoxCylinder(const S_ORIENTED_BOX& box, const S_CYLINDER& cylinder, Vector4* onBox,
                                Vector4* onCylinder, Vector4* normal);
bool ComputeAabbCylinderPair(const S_AABB& box, const S_CYLINDER& cylinder, Vector4* onBox, Vector4* onCylinder,
                             Vector4* normal);
// Turns the axis to point from the cylinder's centre toward the box's.
float GetOrientedBoxCylinderSeparation(const S_ORIENTED_BOX& box, const S_CYLINDER& cylinder, Vector4* axis);
void PushOutOrientedBoxCylinder(const S_ORIENTED_BOX& box, const S_CYLINDER& cylinder, Vector4* onBox,
                                Vector4* onCylinder, const Vector4& axis, float depth);

}  // namespace fzgl
