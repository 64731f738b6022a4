#pragma once
// Support functions: the point of a convex shape farthest along a direction, and the
// support features (face, edge or point facing a direction) that contact clipping uses.
// Capsule, sphere and feature forms add direction * radius, so they expect a unit
// direction; box, segment and triangle forms accept any length.

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

Vector4* GetAabbSupport(const S_AABB& box, Vector4* out, const Vector4& d);
Vector4* GetOrientedBoxSupport(const S_ORIENTED_BOX& box, Vector4* out, const Vector4& d);
Vector4* GetSphereSupport(const S_SPHERE& sphere, Vector4* out, const Vector4& d);
Vector4* GetCapsuleSupport(const S_CAPSULE& capsule, Vector4* out, const Vector4& d);
Vector4* GetCylinderSupport(const S_CYLINDER& cylinder, Vector4* out, const Vector4& d);
Vector4* GetSegmentSupport(const S_SEGMENT& segment, Vector4* out, const Vector4& d);
Vector4* GetTriangleSupport(const S_TRIANGLE& triangle, Vector4* out, const Vector4& d);
int GetTriangleSupportIndex(const S_TRIANGLE& triangle, const Vector4& d);

void GetAabbSupportFeature(const S_AABB& box, S_SUPPORT_FEATURE* out, const Vector4& d);
void GetOrientedBoxSupportFeature(const S_ORIENTED_BOX& box, S_SUPPORT_FEATURE* out, const Vector4& d);
// 1 when the feature lies on the +axis side, else -1 (also for the side edge: 1).
int8_t GetCapsuleSupportFeature(const S_CAPSULE& capsule, S_SUPPORT_FEATURE* out, const Vector4& d);
void GetCylinderSupportFeature(const S_CYLINDER& cylinder, S_SUPPORT_FEATURE* out, const Vector4& d);
void GetSegmentSupportFeature(const S_SEGMENT& segment, S_SUPPORT_FEATURE* out, const Vector4& d);
void GetSphereSupportFeature(const S_SPHERE& sphere, S_SUPPORT_FEATURE* out, const Vector4& d);

// The side line when d is nearly perpendicular to the axis (closer for long shapes).
// A core shorter than COLLISION_FINE_EPSILON has no side edge: it is a sphere or disc.
bool GetCapsuleSideEdge(const S_CAPSULE& capsule, float* k, S_SUPPORT_FEATURE* out, const Vector4& d);
bool GetCylinderSideEdge(const S_CYLINDER& cylinder, float* k, S_SUPPORT_FEATURE* out, const Vector4& d);

// Four corners of the face of axis 0-2 on side +1.0 or -1.0, in winding order.
void GetAabbFaceCorners(const S_AABB& box, Vector4 out[4], int axis, float side);
void GetOrientedBoxFaceCorners(const S_ORIENTED_BOX& box, Vector4 out[4], int axis, float side);

}  // namespace fzgl
