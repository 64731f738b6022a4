/*
 * Sends each single-shape query to the library function for the shape's kind, so that a test needs
 * one signature per query. The functions share no state; each is a switch on s.kind that passes
 * the matching record on. No switch has a default label. Where a result is returned after the
 * switch, a kind without a case gets a zero vector, a zero box or false.
 */
#include "tools/collision/ShapeDispatch.h"

#include <cmath>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Frustum.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/RayClosest.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"

namespace collisiontest {

Vector4 ClosestPoint(const AnyShape& s, const Vector4& p) {
    Vector4 out{};
    switch (s.kind) {
        case Prim::Box: GetClosestPointOnOrientedBox(s.box, &out, p); break;
        case Prim::Sphere: GetClosestPointOnSphere(s.sphere, &out, p); break;
        case Prim::Cylinder: GetClosestPointOnCylinder(s.cylinder, &out, p); break;
        case Prim::Capsule: GetClosestPointOnCapsule(s.capsule, &out, p); break;
        case Prim::Triangle: GetClosestPointOnTriangle(s.triangle, &out, p); break;
        case Prim::Aabb: GetClosestPointOnAabb(s.aabb, &out, p); break;
        case Prim::Segment: GetClosestPointOnSegment(s.segment, &out, p); break;
    }
    return out;
}

bool Contains(const AnyShape& s, const Vector4& p) {
    switch (s.kind) {
        case Prim::Box: return IsPointInOrientedBox(s.box, p);
        // Compares squared distances, which avoids a square root and counts the surface as inside:
        // radius 5 and offset (3, 4, 0) give 25 <= 25, so true.
        case Prim::Sphere: {
            const Vector4 d = p - s.sphere.centre;
            return Dot3V(d, d) <= s.sphere.radius * s.sphere.radius;
        }
        case Prim::Cylinder: return IsPointInCylinder(s.cylinder, p);
        case Prim::Capsule: return IsPointInCapsule(s.capsule, p);
        // A triangle has no volume, so no point counts as contained, not even one lying on it. The
        // segment below is treated alike.
        case Prim::Triangle: return false;
        case Prim::Aabb: return IsPointInAabb(s.aabb, p);
        case Prim::Segment: return false;
    }
    return false;
}

Vector4 Support(const AnyShape& s, const Vector4& d) {
    Vector4 out{};
    switch (s.kind) {
        case Prim::Box: GetOrientedBoxSupport(s.box, &out, d); break;
        case Prim::Sphere: GetSphereSupport(s.sphere, &out, d); break;
        case Prim::Cylinder: GetCylinderSupport(s.cylinder, &out, d); break;
        case Prim::Capsule: GetCapsuleSupport(s.capsule, &out, d); break;
        case Prim::Triangle: GetTriangleSupport(s.triangle, &out, d); break;
        case Prim::Aabb: GetAabbSupport(s.aabb, &out, d); break;
        case Prim::Segment: GetSegmentSupport(s.segment, &out, d); break;
    }
    return out;
}

S_AABB Bounds(const AnyShape& s) {
    S_AABB out{};
    switch (s.kind) {
        case Prim::Box: GetOrientedBoxAabb(s.box, &out); break;
        case Prim::Sphere: GetSphereAabb(s.sphere, &out); break;
        case Prim::Cylinder: GetCylinderAabb(s.cylinder, &out); break;
        case Prim::Capsule: GetCapsuleAabb(s.capsule, &out); break;
        case Prim::Triangle: GetTriangleAabb(s.triangle, &out); break;
        // An AABB is its own bound, so the record is copied as it stands.
        case Prim::Aabb: out = s.aabb; break;
        case Prim::Segment: GetSegmentAabb(s.segment, &out); break;
    }
    return out;
}

// Casts that take a fifth argument get null for it, so whatever they would write there is not
// available to callers of this function. The AABB and segment casts are called without one.
bool CastRay(const AnyShape& s, const S_RAY& ray, Vector4* point, Vector4* normal) {
    switch (s.kind) {
        case Prim::Box: return CastRayOrientedBox(point, normal, s.box, ray, nullptr);
        case Prim::Sphere: return CastRaySphere(point, normal, s.sphere, ray, nullptr);
        case Prim::Cylinder: return CastRayCylinder(point, normal, s.cylinder, ray, nullptr);
        case Prim::Capsule: return CastRayCapsule(point, normal, s.capsule, ray, nullptr);
        case Prim::Triangle: return CastRayTriangle(point, normal, s.triangle, ray, nullptr);
        case Prim::Aabb: return CastRayAabb(point, normal, s.aabb, ray);
        case Prim::Segment: return CastRaySegment(point, normal, s.segment, ray);
    }
    return false;
}

// The yes or no form of CastRay. It goes through separate library functions, so the two answers
// can be checked against each other for the same ray.
bool RayHits(const AnyShape& s, const S_RAY& ray) {
    switch (s.kind) {
        case Prim::Box: return RayHitsOrientedBox(s.box, ray);
        case Prim::Sphere: return RayHitsSphere(s.sphere, ray);
        case Prim::Cylinder: return RayHitsCylinder(s.cylinder, ray);
        case Prim::Capsule: return RayHitsCapsule(s.capsule, ray);
        case Prim::Triangle: return RayHitsTriangle(s.triangle, ray);
        case Prim::Aabb: return RayHitsAabb(s.aabb, ray);
        case Prim::Segment: return RayHitsSegment(s.segment, ray);
    }
    return false;
}

// Both outputs stay unwritten for a kind without a case. The sphere case writes through t
// unchecked, so t must not be null.
void ClosestToRay(const AnyShape& s, const S_RAY& ray, Vector4* point, float* t) {
    switch (s.kind) {
        case Prim::Box: ClosestPointOnOrientedBoxToRay(point, t, s.box, ray); break;
        case Prim::Sphere: {
            // The t written by this call is replaced below by the centre's projection on the ray,
            // which is a distance only for a unit direction. With the origin at zero and direction
            // +x, a centre at (5, 1, 0) gives t = 5. A centre at (-2, 1, 0) lies behind the origin
            // and gives -2, raised to 0 because a ray does not extend backwards.
            ClosestPointOnSphereToRay(point, t, s.sphere, ray);
            // Report the ray parameter of the paired ray point, like the other forms.
            *t = std::fmax(Dot3V(s.sphere.centre - ray.origin, ray.direction), 0.0f);
            break;
        }
        case Prim::Cylinder: ClosestPointOnCylinderToRay(point, t, s.cylinder, ray); break;
        case Prim::Capsule: ClosestPointOnCapsuleToRay(point, t, s.capsule, ray); break;
        case Prim::Triangle: ClosestPointOnTriangleToRay(point, t, s.triangle, ray); break;
        case Prim::Aabb: ClosestPointOnAabbToRay(point, t, s.aabb, ray); break;
        case Prim::Segment: ClosestSegmentPointToRay(point, t, s.segment, ray); break;
    }
}

bool InFrustum(const AnyShape& s, const S_FRUSTUM& f) {
    switch (s.kind) {
        case Prim::Box: return IsOrientedBoxInFrustum(s.box, f);
        case Prim::Sphere: return IsSphereInFrustum(s.sphere, f);
        case Prim::Cylinder: return IsCylinderInFrustum(s.cylinder, f);
        case Prim::Capsule: return IsCapsuleInFrustum(s.capsule, f);
        case Prim::Triangle: return IsTriangleInFrustum(s.triangle, f);
        case Prim::Aabb: return IsAabbInFrustum(s.aabb, f);
        case Prim::Segment: return IsSegmentInFrustum(s.segment, f);
    }
    return false;
}

}  // namespace collisiontest
