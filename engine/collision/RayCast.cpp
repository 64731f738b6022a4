#include "engine/collision/RayCast.h"

#include <cfloat>
#include <cmath>

#include "engine/collision/Geometry.h"
#include "engine/collision/ShapeOps.h"

namespace fzgl {

namespace {

constexpr float kFine = COLLISION_FINE_EPSILON;

Vector4 HitPoint(const S_RAY& ray, float t) { return WithW(ray.origin + ray.direction * t, 1.0f); }

// Slabs of a box folded into [tNear, tFar]. Only the axis and side of the entry and
// exit faces are kept; the normal is built once at the end.
struct Slab {
    float tNear = -FLT_MAX, tFar = FLT_MAX;
    int entryAxis = 0, exitAxis = 0;
    float entrySign = -1.0f, exitSign = 1.0f;

    // lo, hi: the slab's bounds along the axis relative to the origin (lo <= hi),
    // f: the direction along it. False when the ray misses.
    bool Fold(float lo, float hi, float f, int axis) {
        if (0.0f < lo && f < COLLISION_EPSILON) return false;  // beyond the low face, not coming back
        if (hi < 0.0f && f > -COLLISION_EPSILON) return false;
        if (std::fabs(f) <= COLLISION_EPSILON) return true;  // parallel inside the slab
        const float inv = 1.0f / f;
        float t1 = lo * inv, t2 = hi * inv, s1 = -1.0f, s2 = 1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            std::swap(s1, s2);
        }
        if (t1 > tNear) {
            tNear = t1;
            entryAxis = axis;
            entrySign = s1;
        }
        if (t2 < tFar) {
            tFar = t2;
            exitAxis = axis;
            exitSign = s2;
        }
        return !(tNear > tFar) && !(tFar < 0.0f);
    }

    // An origin inside reports where the ray leaves.
    void Result(S_RAY_SPAN* span, const Vector4 axes[3]) const {
        const bool entering = tNear > 0.0f;
        const float t = entering ? tNear : tFar;
        span->t = Vector4{t, t, t, t};
        span->normal = WithW(entering ? axes[entryAxis] * entrySign : axes[exitAxis] * exitSign, 0.0f);
    }
};

const Vector4 kWorldAxes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

// Terms of the ray against the infinite cylinder around a core from base along a.
struct SideTerms {
    Vector4 base;
    Vector4 q;   // origin minus its foot on the axis line
    float s;     // axial position of the origin from the base
    float dist;  // distance of the origin from the axis line
    float m;     // direction along the axis
    float A;     // squared length of the direction across the axis
};

SideTerms ComputeSideTerms(const Vector4& centre, const Vector4& a, float half, const S_RAY& ray) {
    SideTerms t;
    t.base = centre - a * half;
    const Vector4 rel = ray.origin - t.base;
    t.s = Dot3V(rel, a);
    t.q = WithW(rel - a * t.s, 0.0f);
    t.dist = Length3(t.q);
    // On the axis the radial direction is undefined, but its term vanishes with dist.
    const float k = t.dist > kFine ? Dot3V(t.q, ray.direction) / t.dist : 0.0f;
    t.m = Dot3V(ray.direction, a);
    t.A = 1.0f - (t.m * t.m + k * k) + k * k;
    return t;
}

// Parameters t1 <= t2 where the ray crosses the radius; false when it runs parallel to
// the axis or never comes that close. The roots are taken about the ray's closest
// approach to the axis: the textbook form subtracts the squares of a large distance
// and the radius and loses a thin shape far from the origin.
bool SideRoots(const SideTerms& st, const Vector4& a, float r, const S_RAY& ray, float* t1, float* t2) {
    if (std::fabs(st.A) <= COLLISION_EPSILON) return false;
    const Vector4 across = WithW(ray.direction - a * st.m, 0.0f);
    const float t0 = -Dot3V(st.q, across) / st.A;
    const Vector4 nearest = st.q + across * t0;
    const float gap2 = r * r - Dot3V(nearest, nearest);
    if (gap2 < 0.0f) return false;
    const float h = std::sqrt(gap2 / st.A);
    *t1 = t0 - h;
    *t2 = t0 + h;
    return true;
}

bool InsideSphere(const S_SPHERE& s, const Vector4& p) {
    const Vector4 d = p - s.centre;
    return Dot3V(d, d) <= s.radius * s.radius;
}

// Point and normal of a capsule or cylinder side hit at parameter t.
void SideHit(S_RAY_HIT* hit, const S_RAY& ray, float t, const Vector4& base, const Vector4& a) {
    hit->point = HitPoint(ray, t);
    const Vector4 foot = base + a * Dot3V(hit->point - base, a);
    Vector4 n = WithW(hit->point - foot, 0.0f);
    float len = Length3(n);
    if (!(len > COLLISION_FINE_EPSILON)) {
        // A hit on the axis itself (zero radius): face the ray across the axis.
        n = WithW(a * Dot3V(ray.direction, a) - ray.direction, 0.0f);
        len = Length3(n);
        if (!(len > COLLISION_FINE_EPSILON)) {
            GetPerpendicular(&n, a);
            len = 1.0f;
        }
    }
    hit->normal = n * (1.0f / len);
}

// Far intersection of the ray's line with a sphere, found by casting back from beyond
// it: an origin inside the whole shape leaves through this sphere.
bool SphereExit(S_RAY_HIT* hit, const S_SPHERE& end, const S_RAY& ray, float reach) {
    const S_RAY back{WithW(ray.origin + ray.direction * reach, 0.0f), -ray.direction};
    return IntersectRaySphere(hit, end, back);
}


// The cast forms answer only the point and the normal of the full hit record.
template <class Shape>
bool PointAndNormalOf(bool (*intersect)(S_RAY_HIT*, const Shape&, const S_RAY&), const Shape& shape, const S_RAY& ray,
                      Vector4* point, Vector4* normal) {
    S_RAY_HIT hit;
    if (!intersect(&hit, shape, ray)) return false;
    *point = hit.point;
    *normal = hit.normal;
    return true;
}
}  // namespace

bool RayHitsSphereCore(const S_SPHERE& sphere, const S_RAY& ray) {
    const Vector4 toCentre = sphere.centre - ray.origin;
    const float r2 = sphere.radius * sphere.radius;
    if (Dot3V(toCentre, toCentre) <= r2) return true;
    const float s = Dot3V(ray.direction, toCentre);
    if (s < -kFine) return false;
    const Vector4 off = ray.direction * s - toCentre;
    return Dot3V(off, off) - r2 <= 0.0f;
}

float GetRayParameterOfPoint(const S_RAY& ray, const Vector4& point) { return Dot3V(point - ray.origin, ray.direction); }

bool IsNearlyParallel(const Vector4& a, const Vector4& b, float tolerance) {
    const float d = std::fabs(Dot3V(a, b));
    return d >= 1.0f - tolerance && d <= 1.0f + tolerance;
}

bool IntersectRayOrientedBox(S_RAY_SPAN* span, const S_ORIENTED_BOX& box, const S_RAY& ray) {
    const Vector4 d = ray.origin - box.centre;
    const float h[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
    Slab slab;
    for (int i = 0; i < 3; ++i) {
        const float e = Dot3V(box.axis[i], d);
        if (!slab.Fold(-h[i] - e, h[i] - e, Dot3V(box.axis[i], ray.direction), i)) return false;
    }
    slab.Result(span, box.axis);
    return true;
}

bool IntersectRayAabb(S_RAY_SPAN* span, const S_AABB& box, const S_RAY& ray) {
    Slab slab;
    if (!slab.Fold(box.minimum.x - ray.origin.x, box.maximum.x - ray.origin.x, ray.direction.x, 0) ||
        !slab.Fold(box.minimum.y - ray.origin.y, box.maximum.y - ray.origin.y, ray.direction.y, 1) ||
        !slab.Fold(box.minimum.z - ray.origin.z, box.maximum.z - ray.origin.z, ray.direction.z, 2)) {
        return false;
    }
    slab.Result(span, kWorldAxes);
    return true;
}

bool CastRayOrientedBox(Vector4* point, Vector4* normal, const S_ORIENTED_BOX& box, const S_RAY& ray,
                        const S_RAY_QUERY_OPTIONS*) {
    S_RAY_SPAN span;
    if (!IntersectRayOrientedBox(&span, box, ray)) return false;
    *point = HitPoint(ray, span.t.x);
    *normal = span.normal;
    return true;
}

bool CastRayAabb(Vector4* point, Vector4* normal, const S_AABB& box, const S_RAY& ray) {
    S_RAY_SPAN span;
    if (!IntersectRayAabb(&span, box, ray)) return false;
    *point = HitPoint(ray, span.t.x);
    *normal = span.normal;
    return true;
}

bool RayHitsOrientedBox(const S_ORIENTED_BOX& box, const S_RAY& ray) {
    S_RAY_SPAN span;
    return IntersectRayOrientedBox(&span, box, ray);
}

bool RayHitsAabb(const S_AABB& box, const S_RAY& ray) {
    S_RAY_SPAN span;
    return IntersectRayAabb(&span, box, ray);
}

bool IntersectRaySphere(S_RAY_HIT* hit, const S_SPHERE& sphere, const S_RAY& ray) {
    const Vector4 toCentre = sphere.centre - ray.origin;
    const float r2 = sphere.radius * sphere.radius;
    const bool inside = Dot3V(toCentre, toCentre) <= r2;
    const float s = Dot3V(ray.direction, toCentre);
    if (s < -kFine && !inside) return false;
    const Vector4 off = ray.direction * s - toCentre;
    const float k = Dot3V(off, off) - r2;
    if (k > 0.0f) return false;
    const float m = inside ? std::sqrt(-k) : -std::sqrt(-k);
    hit->point = HitPoint(ray, s + m);
    hit->inside = inside ? 1 : 0;
    const Vector4 n = WithW(hit->point - sphere.centre, 0.0f);
    const float len = Length3(n);
    // A point sphere hit dead centre has no surface direction: face the ray.
    hit->normal = len > 0.0f ? n * (1.0f / len) : WithW(-ray.direction, 0.0f);
    return true;
}

bool CastRaySphere(Vector4* point, Vector4* normal, const S_SPHERE& sphere, const S_RAY& ray, const S_RAY_QUERY_OPTIONS*) {
    return PointAndNormalOf(IntersectRaySphere, sphere, ray, point, normal);
}

bool RayHitsSphere(const S_SPHERE& sphere, const S_RAY& ray) { return RayHitsSphereCore(sphere, ray); }

bool IntersectRayCapsule(S_RAY_HIT* hit, const S_CAPSULE& c, const S_RAY& ray) {
    if (!(c.halfLength >= kFine)) return IntersectRaySphere(hit, S_SPHERE{WithW(c.centre, 0.0f), c.radius}, ray);
    const float r = c.radius, L = 2.0f * c.halfLength;
    const SideTerms st = ComputeSideTerms(c.centre, c.axis, c.halfLength, ray);
    const S_SPHERE end0 = GetCapsuleEndSphere(c, false), end1 = GetCapsuleEndSphere(c, true);
    const bool inCore = st.dist <= r + kFine && -kFine < st.s && st.s < L + kFine;
    const bool inside = inCore || InsideSphere(end0, ray.origin) || InsideSphere(end1, ray.origin);
    hit->inside = inside ? 1 : 0;
    const float reach = (L + 2.0f * r) * 1.001f + kFine;

    float t1, t2;
    if (!SideRoots(st, c.axis, r, ray, &t1, &t2)) {
        // Running along the axis within the radius: the end ahead decides. From inside,
        // that is the end the direction points to, and the answer is its exit.
        if (st.dist > r) return false;
        const bool ok = inside ? SphereExit(hit, st.m > 0.0f ? end1 : end0, ray, reach)
                               : IntersectRaySphere(hit, st.s > kFine ? end1 : end0, ray);
        hit->inside = inside ? 1 : 0;
        return ok;
    }
    if (t1 < -kFine && t2 < -kFine) return false;
    float h1 = t1 * st.m + st.s, h2 = t2 * st.m + st.s;
    if ((h1 > L + kFine && h2 > L + kFine) || (h1 < -kFine && h2 < -kFine)) {
        if (!RayHitsSphereCore(end0, ray) && !RayHitsSphereCore(end1, ray)) return false;
    }
    h1 = std::fmin(std::fmax(h1, 0.0f), L);
    h2 = std::fmin(std::fmax(h2, 0.0f), L);
    if (std::fabs(st.m) > COLLISION_EPSILON) {
        t1 = (h1 - st.s) / st.m;
        t2 = (h2 - st.s) / st.m;
    }
    // From inside the ray leaves where it last reaches the radius (or past an end).
    const bool second = inside || ((t1 < -kFine || t1 >= t2) && t2 > -kFine);
    const float t = second ? t2 : t1, h = second ? h2 : h1;
    if (h != 0.0f && h != L) {
        SideHit(hit, ray, t, st.base, c.axis);
        return true;
    }
    const S_SPHERE& end = h == 0.0f ? end0 : end1;
    const bool ok = inside ? SphereExit(hit, end, ray, reach) : IntersectRaySphere(hit, end, ray);
    hit->inside = inside ? 1 : 0;
    return ok;
}

bool CastRayCapsule(Vector4* point, Vector4* normal, const S_CAPSULE& capsule, const S_RAY& ray, const S_RAY_QUERY_OPTIONS*) {
    return PointAndNormalOf(IntersectRayCapsule, capsule, ray, point, normal);
}

bool RayHitsCapsuleCore(const S_CAPSULE& c, const S_RAY& ray, uint8_t* inside) {
    *inside = 0;
    const S_SPHERE centreSphere{WithW(c.centre, 0.0f), c.radius};
    if (!(c.halfLength >= kFine)) return RayHitsSphereCore(centreSphere, ray);
    const float r = c.radius, L = 2.0f * c.halfLength;
    const SideTerms st = ComputeSideTerms(c.centre, c.axis, c.halfLength, ray);
    const S_SPHERE end0 = GetCapsuleEndSphere(c, false), end1 = GetCapsuleEndSphere(c, true);
    if (st.dist <= r + kFine) {
        if (-kFine < st.s && st.s < L + kFine) {
            *inside = 1;
            return true;
        }
        // Beyond an end within the radius: the ray must come back through that end.
        return RayHitsSphereCore(end0, ray) || RayHitsSphereCore(end1, ray);
    }
    float t1, t2;
    if (!SideRoots(st, c.axis, r, ray, &t1, &t2)) return false;
    if (t1 < -kFine && t2 < -kFine) return false;
    const float h1 = t1 * st.m + st.s, h2 = t2 * st.m + st.s;
    if ((h1 > L + kFine && h2 > L + kFine) || (h1 < -kFine && h2 < -kFine)) {
        return RayHitsSphereCore(end0, ray) || RayHitsSphereCore(end1, ray);
    }
    return true;
}

bool RayHitsCapsule(const S_CAPSULE& capsule, const S_RAY& ray) {
    uint8_t inside;
    return RayHitsCapsuleCore(capsule, ray, &inside);
}

bool IntersectRayCylinder(S_RAY_HIT* hit, const S_CYLINDER& c, const S_RAY& ray) {
    const float r = c.radius, L = 2.0f * c.halfHeight;
    const SideTerms st = ComputeSideTerms(c.centre, c.axis, c.halfHeight, ray);
    const bool inside = st.dist <= r + kFine && -kFine < st.s && st.s < L + kFine;
    hit->inside = inside ? 1 : 0;
    float t1, t2;
    if (!SideRoots(st, c.axis, r, ray, &t1, &t2)) {
        if (st.dist > r) return false;
        // From inside the cap ahead of the direction is the exit; from outside (beyond
        // a cap) the cap on the origin's side is the entry.
        const bool top = inside ? st.m > 0.0f : st.s > 0.0f;
        return CastRayPlane(&hit->point, &hit->normal, GetCylinderCapPlane(c, top), ray);
    }
    if (t1 < -kFine && t2 < -kFine) return false;
    float h1 = t1 * st.m + st.s, h2 = t2 * st.m + st.s;
    if ((h1 > L + kFine && h2 > L + kFine) || (h1 < -kFine && h2 < -kFine)) return false;
    h1 = std::fmin(std::fmax(h1, 0.0f), L);
    h2 = std::fmin(std::fmax(h2, 0.0f), L);
    if (std::fabs(st.m) > COLLISION_EPSILON) {
        t1 = (h1 - st.s) / st.m;
        t2 = (h2 - st.s) / st.m;
    }
    const bool second = inside || ((t1 < -kFine || t1 >= t2) && t2 > -kFine);
    const float t = second ? t2 : t1, h = second ? h2 : h1;
    // Clamping to the caps can move both crossings behind an origin beyond a cap that
    // moves away: that is a miss, not a hit behind the ray.
    if (t < -kFine) return false;
    if (h != 0.0f && h != L) {
        SideHit(hit, ray, t, st.base, c.axis);
        return true;
    }
    hit->point = HitPoint(ray, t);
    // A flat cylinder (L = 0) has both caps in one plane: the face toward the ray.
    const bool top = L == 0.0f ? st.m < 0.0f : h == L;
    hit->normal = WithW(top ? c.axis : -c.axis, 0.0f);
    return true;
}

bool CastRayCylinder(Vector4* point, Vector4* normal, const S_CYLINDER& cylinder, const S_RAY& ray, const S_RAY_QUERY_OPTIONS*) {
    return PointAndNormalOf(IntersectRayCylinder, cylinder, ray, point, normal);
}

bool RayHitsCylinderCore(const S_CYLINDER& c, const S_RAY& ray, uint8_t* inside) {
    *inside = 0;
    const float r = c.radius, L = 2.0f * c.halfHeight;
    const SideTerms st = ComputeSideTerms(c.centre, c.axis, c.halfHeight, ray);
    if (st.dist <= r + kFine) {
        if (-kFine < st.s && st.s < L + kFine) {
            *inside = 1;
            return true;
        }
        // Beyond a cap within the radius: it must cross that cap's disc.
        const float capH = st.s < 0.0f ? 0.0f : L;
        const float t = (capH - st.s) / st.m;
        if (!(t >= 0.0f)) return false;
        const Vector4 p = ray.origin + ray.direction * t - st.base;
        const Vector4 radial = p - c.axis * Dot3V(p, c.axis);
        return Dot3V(radial, radial) <= (r + kFine) * (r + kFine);
    }
    float t1, t2;
    if (!SideRoots(st, c.axis, r, ray, &t1, &t2)) return false;
    if (t1 < -kFine && t2 < -kFine) return false;
    const float h1 = t1 * st.m + st.s, h2 = t2 * st.m + st.s;
    if (h1 > L + kFine && h2 > L + kFine) return false;
    return h1 >= -kFine || h2 >= -kFine;
}

bool RayHitsCylinder(const S_CYLINDER& cylinder, const S_RAY& ray) {
    uint8_t inside;
    return RayHitsCylinderCore(cylinder, ray, &inside);
}

bool IntersectRayTriangle(Vector4* point, const S_TRIANGLE& tri, const S_RAY& ray) {
    const Vector4 &A = tri.vertex[0], &B = tri.vertex[1], &C = tri.vertex[2];
    const Vector4 e1 = B - A, e2 = C - A;
    const Vector4 n = Cross3V(e1, e2);
    const float det = -Dot3V(n, ray.direction);
    if (std::fabs(det) <= kFine) return false;
    const Vector4 w = ray.origin - A;
    const float inv = 1.0f / det;
    const float t = Dot3V(w, n) * inv;
    if (t < 0.0f) return false;
    const float u = -Dot3V(w, Cross3V(e2, ray.direction)) * inv;
    const float v = -Dot3V(e1, Cross3V(w, ray.direction)) * inv;
    if (u < 0.0f || v < 0.0f || u + v > 1.0f) return false;
    *point = ray.origin + ray.direction * t;
    return true;
}

bool CastRayTriangle(Vector4* point, Vector4* normal, const S_TRIANGLE& triangle, const S_RAY& ray,
                     const S_RAY_QUERY_OPTIONS*) {
    Vector4 p;
    if (!IntersectRayTriangle(&p, triangle, ray)) return false;
    *point = WithW(p, 1.0f);
    *normal = WithW(triangle.plane.nd, 0.0f);
    return true;
}

bool RayHitsTriangle(const S_TRIANGLE& triangle, const S_RAY& ray) {
    Vector4 p;
    return IntersectRayTriangle(&p, triangle, ray);
}

namespace {
// 0 miss, 1 origin on the plane, 2 hit ahead at *t.
int PlaneRay(const S_PLANE& plane, const S_RAY& ray, float* t) {
    const float d0 = GetPlaneDistance(plane, ray.origin);
    if (std::fabs(d0) <= COLLISION_EPSILON) return 1;
    const Vector4& n = plane.nd;
    const Vector4& d = ray.direction;
    const float d1 = n.x * d.x + n.y * d.y + n.z * d.z + n.w * d.w;
    if (std::fabs(d1) <= COLLISION_EPSILON || d0 * d1 >= 0.0f) return 0;
    *t = std::fabs(d0 / d1);
    return 2;
}
}  // namespace

bool CastRayPlane(Vector4* point, Vector4* normal, const S_PLANE& plane, const S_RAY& ray) {
    float t = 0.0f;
    const int r = PlaneRay(plane, ray, &t);
    if (r == 0) return false;
    *point = HitPoint(ray, r == 1 ? 0.0f : t);
    *normal = WithW(plane.nd, 0.0f);
    return true;
}

bool RayHitsPlane(const S_PLANE& plane, const S_RAY& ray) {
    float t;
    return PlaneRay(plane, ray, &t) != 0;
}

bool RayHitsAllPlanes(const S_PLANE planes[6], const S_RAY& ray) {
    for (int i = 0; i < 6; ++i) {
        if (!RayHitsPlane(planes[i], ray)) return false;
    }
    return true;
}

}  // namespace fzgl
