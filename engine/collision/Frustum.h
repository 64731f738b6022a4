#pragma once
// View volume as six outward planes taken from a view-projection matrix, with sign
// bytes that let box tests pick their nearest corner without branching on normals.

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

struct Matrix44;

namespace fzgl {

struct S_SHAPE_INSTANCE;

// Plane order: left, right, bottom, top, then far/near or near/far by the order flag.
// A point is inside a plane when its signed distance is at most 0.
struct alignas(16) S_FRUSTUM {
    S_PLANE planes[6];
    uint8_t signs[6][4];  // byte i = 1 when normal component i < 0; byte 3 unused
};

// Option bit: the near plane is z >= 0 (instead of z >= -w).
inline constexpr uint8_t FRUSTUM_NEAR_Z_ZERO = 2;

uint8_t BuildFrustum(S_FRUSTUM* frustum, const Matrix44& m, bool farFirst, uint8_t options);
uint8_t BuildFrustumFromMatrix(S_FRUSTUM* frustum, const Matrix44& m, uint8_t options);
void SetFrustumPlanes(S_FRUSTUM* frustum, const Matrix44& m, bool farFirst, uint8_t options);
uint8_t UpdateFrustumSigns(S_FRUSTUM* frustum);
void GetFrustumCorners(const S_FRUSTUM& frustum, Vector4 out[8]);
// corners may be null.
void GetFrustumAabb(const S_FRUSTUM& frustum, S_AABB* out, Vector4* corners);

bool IsPointInFrustum(const S_FRUSTUM& frustum, const Vector4& p);
// A box touching a plane from outside is rejected.
bool IsAabbInFrustum(const S_AABB& box, const S_FRUSTUM& frustum);
bool IsAabbInFrustum(const S_FRUSTUM& frustum, const S_AABB& box);
// Shapes touching a plane from outside still count as inside.
bool IsOrientedBoxInFrustum(const S_ORIENTED_BOX& box, const S_FRUSTUM& frustum);
bool IsCapsuleInFrustum(const S_CAPSULE& capsule, const S_FRUSTUM& frustum);
bool IsCylinderInFrustum(const S_CYLINDER& cylinder, const S_FRUSTUM& frustum);
bool IsSegmentInFrustum(const S_SEGMENT& segment, const S_FRUSTUM& frustum);
bool IsSphereInFrustum(const S_SPHERE& sphere, const S_FRUSTUM& frustum);
bool IsTriangleInFrustum(const S_TRIANGLE& triangle, const S_FRUSTUM& frustum);
bool IsTriangleInFrustum(const S_FRUSTUM& frustum, const S_TRIANGLE& triangle);
// A placed convex hull or triangle mesh, by its support point.
bool IsConvexMeshInFrustum(const S_SHAPE_INSTANCE& hull, const S_FRUSTUM& frustum);
bool IsMeshInFrustum(const S_SHAPE_INSTANCE& mesh, const S_FRUSTUM& frustum);

bool DoesPlaneCutFrustum(const S_PLANE& plane, const S_FRUSTUM& frustum);
float PlaneDot4(const S_PLANE& plane, const Vector4& v);
bool IsPlaneDot4Positive(const S_PLANE& plane, const Vector4& v);
S_PLANE* NormalizePlane(const S_PLANE& plane, S_PLANE* out);

}  // namespace fzgl
