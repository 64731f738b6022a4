#pragma once
// Ray casts against the primitive shapes. A cast answers whether the half line meets
// the shape and, on a hit, the point (w = 1) and the unit surface normal there. An
// origin inside a solid shape gives the exit point and the exit surface's normal. The
// caller, not the cast, limits the ray's length.

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

// Result of the slab tests: x of t is the ray parameter.
struct alignas(16) S_RAY_SPAN {
    Vector4 t;
    Vector4 normal;
};

struct alignas(16) S_RAY_HIT {
    Vector4 point;
    Vector4 normal;
    uint8_t inside;  // the origin lies inside the shape
};

// Read only by the mesh and heightfield casts; null means all options off. A maximum
// length of 0 is none; the collision world passes none, so a bound is a direct caller's.
struct S_RAY_QUERY_OPTIONS {
    uint8_t cullBackFaces;
    float maximumLength;
};

// Per-kind casts of the collision world's ray query.
bool CastRayOrientedBox(Vector4* point, Vector4* normal, const S_ORIENTED_BOX& box, const S_RAY& ray,
                        const S_RAY_QUERY_OPTIONS* options);
bool CastRaySphere(Vector4* point, Vector4* normal, const S_SPHERE& sphere, const S_RAY& ray,
                   const S_RAY_QUERY_OPTIONS* options);
bool CastRayCylinder(Vector4* point, Vector4* normal, const S_CYLINDER& cylinder, const S_RAY& ray,
                     const S_RAY_QUERY_OPTIONS* options);
bool CastRayCapsule(Vector4* point, Vector4* normal, const S_CAPSULE& capsule, const S_RAY& ray,
                    const S_RAY_QUERY_OPTIONS* options);
bool CastRayTriangle(Vector4* point, Vector4* normal, const S_TRIANGLE& triangle, const S_RAY& ray,
                     const S_RAY_QUERY_OPTIONS* options);
bool CastRayAabb(Vector4* point, Vector4* normal, const S_AABB& box, const S_RAY& ray);
// An origin on the plane is the hit; the normal is the plane's from either side.
bool CastRayPlane(Vector4* point, Vector4* normal, const S_PLANE& plane, const S_RAY& ray);

// Primitive routines.
bool IntersectRayOrientedBox(S_RAY_SPAN* span, const S_ORIENTED_BOX& box, const S_RAY& ray);
bool IntersectRayAabb(S_RAY_SPAN* span, const S_AABB& box, const S_RAY& ray);
bool IntersectRaySphere(S_RAY_HIT* hit, const S_SPHERE& sphere, const S_RAY& ray);
bool IntersectRayCylinder(S_RAY_HIT* hit, const S_CYLINDER& cylinder, const S_RAY& ray);
bool IntersectRayCapsule(S_RAY_HIT* hit, const S_CAPSULE& capsule, const S_RAY& ray);
// Both faces count; a ray in the triangle's plane misses. w = origin w + t * direction w.
bool IntersectRayTriangle(Vector4* point, const S_TRIANGLE& triangle, const S_RAY& ray);

// Hit-only forms: the same answers without building a point or normal.
bool RayHitsOrientedBox(const S_ORIENTED_BOX& box, const S_RAY& ray);
bool RayHitsAabb(const S_AABB& box, const S_RAY& ray);
bool RayHitsSphere(const S_SPHERE& sphere, const S_RAY& ray);
bool RayHitsCylinder(const S_CYLINDER& cylinder, const S_RAY& ray);
bool RayHitsCapsule(const S_CAPSULE& capsule, const S_RAY& ray);
bool RayHitsTriangle(const S_TRIANGLE& triangle, const S_RAY& ray);
bool RayHitsPlane(const S_PLANE& plane, const S_RAY& ray);
// True when the ray meets or starts on every one of six planes (a frustum's).
bool RayHitsAllPlanes(const S_PLANE planes[6], const S_RAY& ray);
// The cores also report whether the origin lies inside the curved part.
bool RayHitsSphereCore(const S_SPHERE& sphere, const S_RAY& ray);
bool RayHitsCapsuleCore(const S_CAPSULE& capsule, const S_RAY& ray, uint8_t* inside);
bool RayHitsCylinderCore(const S_CYLINDER& cylinder, const S_RAY& ray, uint8_t* inside);

float GetRayParameterOfPoint(const S_RAY& ray, const Vector4& point);
bool IsNearlyParallel(const Vector4& a, const Vector4& b, float tolerance);

}  // namespace fzgl
