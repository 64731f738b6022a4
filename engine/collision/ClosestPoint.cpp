/*
 * Projects a point onto single shapes and tests whether shapes contain it. The projections write
 * the result through the out pointer and return that pointer, so calls can be chained. Boxes,
 * capsules and cylinders are solved in terms of their own axes, which must have unit length.
 * Triangle queries use both the vertices and the stored plane, so the two must agree.
 */
#include "engine/collision/ClosestPoint.h"

#include <cmath>

#include "engine/collision/Geometry.h"

namespace fzgl {

Vector4* GetClosestPointOnAabb(const S_AABB& b, Vector4* out, const Vector4& p) {
    // The bounds and the point are indexed as arrays, which relies on x, y and z lying next to
    // each other in memory.
    const float* mx = &b.maximum.x;
    const float* mn = &b.minimum.x;
    const float* pp = &p.x;
    Vector4 r{p.x, p.y, p.z, 0.0f};
    float* rr = &r.x;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (pp[i] < mn[i]) {
            rr[i] = mn[i];
            inside = false;
        } else if (pp[i] > mx[i]) {
            rr[i] = mx[i];
            inside = false;
        }
    }
    if (inside) {
        float dist[3], face[3];
        for (int i = 0; i < 3; ++i) {
            const float up = mx[i] - pp[i], down = pp[i] - mn[i];
            if (down < up) {
                dist[i] = down;
                face[i] = mn[i];
            } else {
                dist[i] = up;
                face[i] = mx[i];
            }
        }
        // Z wins a tie with either other axis, and x wins a tie with y. The centre of a box from
        // -1 to 1 therefore goes to (0, 0, 1).
        int axis = dist[1] < dist[0] ? 1 : 0;
        if (dist[2] <= dist[axis]) axis = 2;
        rr[axis] = face[axis];
    }
    *out = r;
    return out;
}

Vector4* GetClosestPointOnOrientedBox(const S_ORIENTED_BOX& b, Vector4* out, const Vector4& p) {
    const Vector4 d = p - b.centre;
    const Vector4 local{Dot3V(d, b.axis[0]), Dot3V(d, b.axis[1]), Dot3V(d, b.axis[2]), 0.0f};
    S_AABB interval{WithW(b.halfExtents, 0.0f), WithW(-b.halfExtents, 0.0f)};
    SeparateEqualIntervalBounds(&interval);
    Vector4 q;
    GetClosestPointOnAabb(interval, &q, local);
    *out = WithW(b.centre + b.axis[0] * q.x + b.axis[1] * q.y + b.axis[2] * q.z, b.centre.w);
    return out;
}

Vector4* GetClosestPointOnSphere(const S_SPHERE& s, Vector4* out, const Vector4& p) {
    Vector4 d = p - s.centre;
    // At the centre every direction is equally near, so +X is taken to avoid dividing by zero.
    if (IsNearZero3(d, COLLISION_FINE_EPSILON)) d = Vector4{1, 0, 0, 0};
    *out = s.centre + d * (s.radius / Length3(d));
    return out;
}

Vector4* GetClosestPointOnCapsule(const S_CAPSULE& c, Vector4* out, const Vector4& p) {
    S_SEGMENT core;
    GetCapsuleSegment(c, &core);
    Vector4 q;
    if (IsDegenerateSegment(core)) {
        q = core.p0;
    } else {
        const Vector4 e = core.p1 - core.p0;
        const float t = Dot3V(p - core.p0, e) / Dot3V(e, e);
        // Clamping to an end makes that cap act as a sphere: a core from z = 0 to 4 and a point at
        // z = 6 give t = 1.5, hence p1.
        q = t < 0.0f ? core.p0 : (t > 1.0f ? core.p1 : core.p0 * (1.0f - t) + core.p1 * t);
    }
    Vector4 d = p - q;
    if (IsNearZero3(d, COLLISION_FINE_EPSILON)) GetPerpendicular(&d, c.axis);
    *out = q + d * (c.radius / Length3(d));
    return out;
}

// Splits the point into a height h along the axis and a radial part r. gap is the distance left to
// the nearer cap plane, zero or negative at or beyond it.
Vector4* GetClosestPointOnCylinder(const S_CYLINDER& c, Vector4* out, const Vector4& p) {
    const Vector4 rel = p - c.centre;
    const float h = Dot3V(rel, c.axis);
    const Vector4 r = rel - c.axis * h;
    const float s = h > 0.0f ? 1.0f : -1.0f;
    const float gap = c.halfHeight - std::fabs(h);
    const Vector4 cap = c.centre + c.axis * (s * c.halfHeight);
    // On the axis r is too short to give a direction, so any perpendicular serves. With radius 1
    // and half height 3, h = 1 leaves gap 2 and picks the side; h = 2.5 leaves 0.5 and picks the
    // cap.
    if (std::fabs(r.x) <= COLLISION_EPSILON && std::fabs(r.y) <= COLLISION_EPSILON &&
        std::fabs(r.z) <= COLLISION_EPSILON) {
        if (gap <= 0.0f) {
            *out = cap;
            return out;
        }
        Vector4 perp;
        GetPerpendicular(&perp, c.axis);
        Vector4 side = c.centre + c.axis * h + perp * c.radius;
        side.w = c.centre.w + c.axis.w * h;
        *out = gap >= c.radius ? side : cap;
        return out;
    }
    const float q = Dot3V(r, r);
    const float r2 = c.radius * c.radius;
    if (gap <= 0.0f) {
        *out = cap + (q > r2 ? r * (c.radius / std::sqrt(q)) : r);
        return out;
    }
    const Vector4 side = c.centre + c.axis * h + r * (c.radius / std::sqrt(q));
    const Vector4 toSide = p - side;
    // Only a point inside can be nearer to the cap; a tie goes to the side.
    if (q < r2 && gap * gap < Dot3V(toSide, toSide)) {
        *out = cap + r;
    } else {
        *out = side;
    }
    return out;
}

Vector4* GetClosestPointOnSegment(const S_SEGMENT& s, Vector4* out, const Vector4& p) {
    return GetSegmentPointClamped(s, out, GetSegmentParameter(s, p));
}

Vector4* GetClosestPointOnRay(const S_RAY& ray, Vector4* out, const Vector4& p) {
    // No division by the squared length, so the direction must be a unit vector. Points behind the
    // origin map to the origin.
    const float t = Dot3V(ray.direction, p - ray.origin);
    *out = t > 0.0f ? ray.origin + ray.direction * t : ray.origin;
    return out;
}

// Tests the vertex regions first, then the edges, and leaves the face for last. For a = (0, 0, 0),
// b = (4, 0, 0), c = (0, 4, 0) and p = (1, -1, 0), d1 = 4 and d3 = -12, so edge ab gives 4 / 16 of
// its length: (1, 0, 0).
Vector4* GetClosestPointOnTriangle(const S_TRIANGLE& t, Vector4* out, const Vector4& p) {
    const Vector4 &a = t.vertex[0], &b = t.vertex[1], &c = t.vertex[2];
    const Vector4 ab = b - a, ac = c - a;
    const float d1 = Dot3V(ab, p - a), d2 = Dot3V(ac, p - a);
    if (d1 <= 0.0f && d2 <= 0.0f) return &(*out = a);
    const float d3 = Dot3V(ab, p - b), d4 = Dot3V(ac, p - b);
    if (d3 >= 0.0f && d4 <= d3) return &(*out = b);
    const float d5 = Dot3V(ab, p - c), d6 = Dot3V(ac, p - c);
    if (d6 >= 0.0f && d5 <= d6) return &(*out = c);
    if (d3 * d6 - d5 * d4 <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        return &(*out = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
    }
    if (d5 * d2 - d1 * d6 <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return &(*out = a + ac * (d2 / (d2 - d6)));
    if (d1 * d4 - d3 * d2 <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return &(*out = a + ab * (d1 / (d1 - d3)));
    *out = ProjectOnPlaneW0(t.plane, p);
    return out;
}

Vector4* GetClosestPointOnTriangleEdges(const S_TRIANGLE& t, Vector4* out, const Vector4& p) {
    const Vector4 foot = ProjectOnPlaneW0(t.plane, p);
    if (IsPointInTrianglePrism(t, foot)) return &(*out = foot);
    Vector4 best{};
    float bestDist = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const S_SEGMENT edge{t.vertex[i], t.vertex[(i + 1) % 3]};
        Vector4 q;
        GetSegmentPointClamped(edge, &q, GetSegmentParameter(edge, p));
        const Vector4 d = p - q;
        const float dist = Dot3V(d, d);
        // The first edge always seeds the best. On equal distances edge 0 holds against edge 1,
        // while edge 2 replaces either.
        if (i == 0 || (i == 1 && dist < bestDist) || (i == 2 && dist <= bestDist)) {
            best = q;
            bestDist = dist;
        }
    }
    *out = best;
    return out;
}

bool IsPointInOrientedBox(const S_ORIENTED_BOX& b, const Vector4& p) {
    const Vector4 d = p - b.centre;
    const float local[3] = {Dot3V(d, b.axis[0]), Dot3V(d, b.axis[1]), Dot3V(d, b.axis[2])};
    const float h[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    for (int i = 0; i < 3; ++i) {
        float lo = -h[i];
        // Equal bounds occur only at a half extent of 0; the low side then gets a second epsilon
        // of slack.
        if (lo == h[i]) lo -= COLLISION_EPSILON;
        if (!(lo - COLLISION_EPSILON < local[i] && local[i] < h[i] + COLLISION_EPSILON)) return false;
    }
    return true;
}

bool IsPointInCylinder(const S_CYLINDER& c, const Vector4& p) {
    const Vector4 rel = p - c.centre;
    const float h = Dot3V(c.axis, rel);
    const Vector4 r = rel - c.axis * h;
    return std::fabs(h) <= c.halfHeight && Dot3V(r, r) <= c.radius * c.radius;
}

bool IsPointInCapsule(const S_CAPSULE& c, const Vector4& p) {
    // The straight part is tested as a cylinder, then a sphere at each end covers the caps.
    // Surface points count as inside.
    const S_CYLINDER body{c.centre, c.axis, c.halfLength, c.radius};
    if (IsPointInCylinder(body, p)) return true;
    const float r2 = c.radius * c.radius;
    const Vector4 e0 = p - (c.centre - c.axis * c.halfLength);
    if (Dot3V(e0, e0) <= r2) return true;
    const Vector4 e1 = p - (c.centre + c.axis * c.halfLength);
    return Dot3V(e1, e1) <= r2;
}

bool IsPointInTrianglePrism(const S_TRIANGLE& t, const Vector4& p) {
    for (int i = 0; i < 3; ++i) {
        const Vector4& v = t.vertex[i];
        const Vector4 e = t.vertex[(i + 1) % 3] - v;
        // Edge cross normal points outward only if the vertices run counter-clockwise seen from
        // the normal's side. It lies in the plane, so the height of p above the triangle has no
        // effect.
        if (Dot3V(p - v, Cross3V(e, t.plane.nd)) > 0.0f) return false;
    }
    return true;
}

bool IsPointOnTriangle(const S_TRIANGLE& t, const Vector4& p) {
    const float d = GetPlaneDistance(t.plane, p);
    // The prism is unbounded along the normal, so the distance test limits it to a thin slab
    // around the plane.
    return d >= -COLLISION_EPSILON && d <= COLLISION_EPSILON && IsPointInTrianglePrism(t, p);
}

}  // namespace fzgl
