/*
 * Finds nearest points between a ray and other shapes by breaking the harder shapes down into
 * simpler ones. The two-line solver serves the segment query, which clamps its answer to the ends.
 * The triangle query tries the plane first and falls back to its three edges, and the box query
 * picks one face and runs the triangle query on both halves. Capsules and cylinders go through
 * their core segment, a sphere through its centre. Directions must be unit, because dot products
 * with them are used as distances. No state is kept between calls.
 */
#include "engine/collision/RayClosest.h"

#include <cmath>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"

namespace fzgl {

namespace {

// Parameter of the point of a half line nearest p (0 when p lies behind its start).
float HalfLineParameter(const Vector4& start, const Vector4& dir, const Vector4& p) {
    // fmax also turns a NaN product into 0.
    return std::fmax(Dot3V(p - start, dir), 0.0f);
}

float Distance2(const Vector4& a, const Vector4& b) {
    const Vector4 d = a - b;
    return Dot3V(d, d);
}

}  // namespace

void ClosestLinesParameters(float* s, float* t, const S_RAY& l1, const S_RAY& l2) {
    const Vector4 &p = l1.origin, &d1 = l1.direction, &o = l2.origin, &d2 = l2.direction;
    const Vector4 w = o - p;
    const Vector4 n = Cross3V(d1, d2);
    if (std::fabs(n.x) <= COLLISION_EPSILON && std::fabs(n.y) <= COLLISION_EPSILON &&
        std::fabs(n.z) <= COLLISION_EPSILON) {
        *s = Dot3V(d1, w);
        *t = 0.0f;
        // For parallel lines t starts at 0 and s is the projection of o. With equal directions and
        // o 5 behind p, s = -5 becomes s = 0, t = 5: the second ray runs on until it is level with
        // p. With opposite directions a negative s is only clamped.
        if (Dot3V(d1, d2) <= 0.0f) {
            *s = std::fmax(*s, 0.0f);
        } else if (*s < 0.0f) {
            *t = -*s;
            *s = 0.0f;
        }
        return;
    }
    // Not zero: the parallel case has already returned.
    const float n2 = Dot3V(n, n);
    *s = Dot3V(Cross3V(w, d2), n) / n2;
    *t = Dot3V(Cross3V(w, d1), n) / n2;
    // The more negative parameter is clamped and the other projected again. For s = -1, t = -3 the
    // first test fails, so t becomes 0 and s is recomputed; both leave non-negative.
    if (*s < 0.0f && *s < *t) {
        *s = 0.0f;
        *t = HalfLineParameter(o, d2, p);
    } else if (*t < 0.0f) {
        *t = 0.0f;
        *s = HalfLineParameter(p, d1, o);
    }
}

void ClosestSegmentRayParameters(float* f, float* t, const S_SEGMENT& seg, const S_RAY& ray) {
    const Vector4 u = seg.p1 - seg.p0;
    const float len = Length3(u);
    // The negated test also catches a NaN length before the division by len.
    if (!(len >= COLLISION_FINE_EPSILON)) {
        *f = 0.0f;
        *t = HalfLineParameter(ray.origin, ray.direction, seg.p0);
        return;
    }
    const S_RAY line{seg.p0, WithW(u * (1.0f / len), 0.0f)};
    float s;
    ClosestLinesParameters(&s, t, line, ray);
    *f = s / len;
    // Past an end, t no longer fits and is projected again from that end. Segment (0,0,0)-(4,0,0)
    // with a ray from (6,3,0) along -y gives s = 6, f = 1.5, clamped to 1, and t = 3 for p1.
    if (*f > 0.0f && *f <= 1.0f) return;
    *f = *f > 1.0f ? 1.0f : 0.0f;
    *t = HalfLineParameter(ray.origin, ray.direction, *f == 0.0f ? seg.p0 : seg.p1);
}

void ClosestSegmentPointToRay(Vector4* point, float* t, const S_SEGMENT& seg, const S_RAY& ray) {
    float f;
    ClosestSegmentRayParameters(&f, t, seg, ray);
    *point = WithW(seg.p0 * (1.0f - f) + seg.p1 * f, 1.0f);
}

bool RayHitsSegment(const S_SEGMENT& seg, const S_RAY& ray) {
    Vector4 p;
    float t;
    ClosestSegmentPointToRay(&p, &t, seg, ray);
    const Vector4 d = p - GetRayPoint(ray, t);
    return std::fabs(d.x) <= COLLISION_EPSILON && std::fabs(d.y) <= COLLISION_EPSILON &&
           std::fabs(d.z) <= COLLISION_EPSILON;
}

bool CastRaySegment(Vector4* point, Vector4* normal, const S_SEGMENT& seg, const S_RAY& ray) {
    if (!RayHitsSegment(seg, ray)) return false;
    float t;
    ClosestSegmentPointToRay(point, &t, seg, ray);
    // The segment has no surface: answer the direction across it that faces the ray.
    const Vector4 axis = GetSegmentDirection(seg);
    const Vector4 back = WithW(-ray.direction, 0.0f);
    // Removing the part along the segment leaves a normal square to it: for axis x and direction
    // (0.6, -0.8, 0), back is (-0.6, 0.8, 0), n is (0, 0.8, 0) and the result (0, 1, 0). A ray
    // along the segment leaves nothing, hence the fallbacks.
    Vector4 n = back - axis * Dot3V(back, axis);
    const float len = Length3(n);
    if (len > COLLISION_FINE_EPSILON) {
        n = n * (1.0f / len);
    } else if (IsNearZero3(axis, COLLISION_FINE_EPSILON)) {
        n = back;
    } else {
        GetPerpendicular(&n, axis);
    }
    *normal = WithW(n, 0.0f);
    return true;
}

void ClosestPointOnPlaneToRay(Vector4* point, float* t, const S_PLANE& plane, const S_RAY& ray) {
    Vector4 normal;
    // A ray that misses the plane runs parallel to it or away from it, so its origin is the
    // nearest point and is projected with t = 0.
    if (CastRayPlane(point, &normal, plane, ray)) {
        *t = Length3(*point - ray.origin);
        return;
    }
    *point = WithW(ray.origin - plane.nd * GetPlaneDistance(plane, ray.origin), 1.0f);
    *t = 0.0f;
}

void ClosestPointOnTriangleToRay(Vector4* point, float* t, const S_TRIANGLE& tri, const S_RAY& ray) {
    // Reads tri.plane, which must match the vertices beforehand.
    ClosestPointOnPlaneToRay(point, t, tri.plane, ray);
    if (IsPointOnTriangle(tri, *point)) return;
    float best = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const S_SEGMENT edge{tri.vertex[i], tri.vertex[(i + 1) % 3]};
        Vector4 s;
        float te;
        ClosestSegmentPointToRay(&s, &te, edge, ray);
        const float d = Distance2(s, GetRayPoint(ray, te));
        // On equal distances the third edge replaces the earlier choice but the second does not.
        if (i == 0 || (i == 1 && d < best) || (i == 2 && d <= best)) {
            best = d;
            *point = s;
            *t = te;
        }
    }
}

void ClosestPointOnOrientedBoxToRay(Vector4* point, float* t, const S_ORIENTED_BOX& box, const S_RAY& given) {
    // The full diagonal of the box, so a step this long from inside leaves no interior ahead of
    // it.
    const float reach = 2.0f * Length3(box.halfExtents);
    const bool inside = IsPointInOrientedBox(box, given.origin);
    const bool hit = inside || RayHitsOrientedBox(box, given);
    S_RAY ray = given;
    // Start outside so that the nearest face, not the interior, answers.
    if (inside) ray.origin = ray.origin - ray.direction * reach;
    Vector4 Q, R;
    if (hit) {
        GetClosestPointOnOrientedBox(box, &Q, ray.origin);
        GetClosestPointOnRay(ray, &R, Q);
    } else {
        GetClosestPointOnRay(ray, &R, box.centre);
        GetClosestPointOnOrientedBox(box, &Q, R);
    }
    Vector4 N = WithW(R - Q, 0.0f);
    if (std::fabs(N.x) <= COLLISION_EPSILON && std::fabs(N.y) <= COLLISION_EPSILON &&
        std::fabs(N.z) <= COLLISION_EPSILON) {
        N = WithW(R - box.centre, 0.0f);
        const Vector4 toCentre = box.centre - R;
        const float len = Length3(toCentre);
        // fabs accepts a ray pointing toward or away from the centre; a zero length counts as
        // aligned and avoids the division.
        const float along = len > 0.0f ? std::fabs(Dot3V(ray.direction, toCentre) / len) : 1.0f;
        if (len <= COLLISION_FINE_EPSILON || (along >= 0.9988079f && along <= 1.0011921f)) {
            const float h[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
            // Picks the thinnest axis: h = (3, 1, 1) goes from 0 to 1 to 2. On ties z wins, then
            // x.
            int axis = h[1] < h[0] ? 1 : 0;
            if (h[2] <= h[axis]) axis = 2;
            N = box.axis[axis];
        }
    }
    N = WithW(N * (1.0f / Length3(N)), 0.0f);
    if (hit) ray.origin = ray.origin + N * reach;

    S_SUPPORT_FEATURE face;
    GetOrientedBoxSupportFeature(box, &face, N);
    const Vector4* c = face.points;
    // The halves share the diagonal c[0]-c[2], so the points must run round the face. Their planes
    // are empty until UpdateTrianglePlane fills them.
    S_TRIANGLE tris[2] = {{{c[0], c[1], c[2]}, {}}, {{c[2], c[3], c[0]}, {}}};
    Vector4 best{};
    float bestT = 0.0f, bestD = 0.0f;
    for (int i = 0; i < 2; ++i) {
        UpdateTrianglePlane(&tris[i]);
        Vector4 p;
        float tt;
        ClosestPointOnTriangleToRay(&p, &tt, tris[i], ray);
        const float d = Distance2(p, GetRayPoint(ray, tt));
        if (i == 0 || d <= bestD) {
            best = p;
            bestT = tt;
            bestD = d;
        }
    }
    // On a hit the working ray was shifted, so its parameter is replaced by a projection on the
    // given ray.
    if (hit) bestT = Dot3V(best - given.origin, given.direction);
    *point = best;
    *t = std::fmax(bestT, 0.0f);
}

void ClosestPointOnAabbToRay(Vector4* point, float* t, const S_AABB& box, const S_RAY& ray) {
    S_ORIENTED_BOX obb;
    AabbToOrientedBox(&obb, box);
    ClosestPointOnOrientedBoxToRay(point, t, obb, ray);
}

void ClosestPointOnCapsuleToRay(Vector4* point, float* t, const S_CAPSULE& capsule, const S_RAY& ray) {
    S_SEGMENT core;
    GetCapsuleSegment(capsule, &core);
    float f;
    // t is where the ray is nearest the core, not where it enters the surface.
    ClosestSegmentRayParameters(&f, t, core, ray);
    GetClosestPointOnCapsule(capsule, point, GetRayPoint(ray, *t));
    point->w = 1.0f;
}

void ClosestPointOnCylinderToRay(Vector4* point, float* t, const S_CYLINDER& cylinder, const S_RAY& ray) {
    S_SEGMENT core;
    GetCylinderSegment(cylinder, &core);
    float f;
    ClosestSegmentRayParameters(&f, t, core, ray);
    GetClosestPointOnCylinder(cylinder, point, GetRayPoint(ray, *t));
    point->w = 1.0f;
}

// The distance is not the ray parameter: from the origin along x, with centre (3, 5, 0) and radius
// 1, the point is (3, 4, 0) and the distance 5, while the parameter is 3.
void ClosestPointOnSphereToRay(Vector4* point, float* distance, const S_SPHERE& sphere, const S_RAY& ray) {
    Vector4 r;
    GetClosestPointOnRay(ray, &r, sphere.centre);
    GetClosestPointOnSphere(sphere, point, r);
    *distance = Length3(*point - ray.origin);
}

}  // namespace fzgl
