/*
 * Finds where a convex shape reaches farthest along a direction d, as a single point or as a
 * feature of one, two or four points. Boxes report a whole face; capsules and cylinders report a
 * side line when d is nearly square to the axis and otherwise one point. Results go to the
 * caller's record, where count says how many points were written. Ties resolve to fixed choices,
 * so equal input gives equal output.
 */
#include "engine/collision/Support.h"

#include <cmath>

#include "engine/collision/Geometry.h"

namespace fzgl {

Vector4* GetAabbSupport(const S_AABB& b, Vector4* out, const Vector4& d) {
    *out = Vector4{d.x > 0.0f ? b.maximum.x : b.minimum.x, d.y > 0.0f ? b.maximum.y : b.minimum.y,
                   d.z > 0.0f ? b.maximum.z : b.minimum.z, 0.0f};
    return out;
}

// Each axis is settled by itself; one square to d takes its minus half extent.
Vector4* GetOrientedBoxSupport(const S_ORIENTED_BOX& b, Vector4* out, const Vector4& d) {
    const float h[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    Vector4 p = b.centre;
    for (int i = 0; i < 3; ++i) {
        const float s = Dot3V(b.axis[i], d) > 0.0f ? h[i] : -h[i];
        p = p + b.axis[i] * s;
    }
    *out = p;
    return out;
}

Vector4* GetSphereSupport(const S_SPHERE& s, Vector4* out, const Vector4& d) {
    *out = s.centre + d * s.radius;
    return out;
}

// The core's direction alone picks the end, and a d square to it takes p0.
Vector4* GetCapsuleSupport(const S_CAPSULE& c, Vector4* out, const Vector4& d) {
    S_SEGMENT core;
    GetCapsuleSegment(c, &core);
    *out = (Dot3V(d, core.p1 - core.p0) > 0.0f ? core.p1 : core.p0) + d * c.radius;
    return out;
}

Vector4* GetCylinderSupport(const S_CYLINDER& c, Vector4* out, const Vector4& d) {
    const Vector4& a = c.axis;
    const float k = Dot3V(a, d);
    const float ak = std::fabs(k);
    const float s = k > 0.0f ? 1.0f : -1.0f;
    // With d along the axis the whole cap is equally far, so its centre is returned. Going on
    // would stretch a radial part that is mere rounding to the full radius and pick an arbitrary
    // rim point.
    if (ak - COLLISION_FINE_EPSILON <= 1.0f && ak + COLLISION_FINE_EPSILON >= 1.0f) {
        *out = c.centre + a * (s * c.halfHeight);
        return out;
    }
    const Vector4 r{d.x - a.x * k, d.y - a.y * k, d.z - a.z * k, 0.0f};
    const Vector4 moved = c.centre + r;
    // A zero radial part leaves the centre unchanged, which keeps the division by its length from
    // being reached.
    if (moved.x != c.centre.x || moved.y != c.centre.y || moved.z != c.centre.z || moved.w != c.centre.w) {
        const float scale = c.radius / Length3(r);
        Vector4 p = c.centre + r * scale + a * (s * c.halfHeight);
        p.w = c.centre.w - c.radius * c.centre.w + s * c.halfHeight * a.w;
        *out = p;
        return out;
    }
    *out = c.centre - a * c.halfHeight;
    return out;
}

Vector4* GetSegmentSupport(const S_SEGMENT& s, Vector4* out, const Vector4& d) {
    *out = Dot3V(d, s.p1 - s.p0) > 0.0f ? s.p1 : s.p0;
    return out;
}

// Vertex 0 wins a tie with 1, but 2 wins a tie with either: dots 5, 5, 3 give 0, and 5, 5, 5 (or a
// zero d) give 2.
int GetTriangleSupportIndex(const S_TRIANGLE& t, const Vector4& d) {
    const float dots[3] = {Dot3V(d, t.vertex[0]), Dot3V(d, t.vertex[1]), Dot3V(d, t.vertex[2])};
    const int i = dots[0] < dots[1] ? 1 : 0;
    return dots[i] <= dots[2] ? 2 : i;
}

Vector4* GetTriangleSupport(const S_TRIANGLE& t, Vector4* out, const Vector4& d) {
    *out = t.vertex[GetTriangleSupportIndex(t, d)];
    return out;
}

namespace {

// Axis most aligned with d (first wins ties) and the side it faces.
void ChooseFace(const Vector4 axes[3], const Vector4& d, int* face, float* side) {
    // The i == 0 test makes sure both outputs are written. For world axes, d = (0.6, -0.8, 0)
    // gives face 1 and side -1; a zero d gives face 0 and side -1.
    float best = -3.4028235e38f;
    for (int i = 0; i < 3; ++i) {
        const float dot = Dot3V(axes[i], d);
        const float score = std::fabs(dot);
        if (i == 0 || score > best) {
            best = score;
            *face = i;
            *side = dot > 0.0f ? 1.0f : -1.0f;
        }
    }
}

}  // namespace

// Walks the rim, so corners with neighbouring indices share an edge. Both sides use the same walk,
// so its turn seen from outside differs between them. Lanes are indexed from x, which needs x, y
// and z to be adjacent floats.
void GetAabbFaceCorners(const S_AABB& b, Vector4 out[4], int f, float side) {
    static const int kOther[3][2] = {{1, 2}, {0, 2}, {1, 0}};
    const int a = kOther[f][0], c = kOther[f][1];
    const float* mx = &b.maximum.x;
    for (int i = 0; i < 4; ++i) {
        out[i] = b.minimum;
        float* p = &out[i].x;
        if (i == 1 || i == 2) p[a] = mx[a];
        if (i == 2 || i == 3) p[c] = mx[c];
        if (side > 0.0f) p[f] = mx[f];
    }
}

void GetOrientedBoxFaceCorners(const S_ORIENTED_BOX& b, Vector4 out[4], int f, float side) {
    const float h[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
    const int g = (f + 1) % 3, k = (f + 2) % 3;
    const Vector4 face = b.centre + b.axis[f] * (side * h[f]);
    const Vector4 u = b.axis[g] * h[g], v = b.axis[k] * h[k];
    out[0] = face + u + v;
    out[1] = face + u - v;
    out[2] = face - u - v;
    out[3] = face - u + v;
}

void GetAabbSupportFeature(const S_AABB& box, S_SUPPORT_FEATURE* out, const Vector4& d) {
    static const Vector4 kWorld[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    int face = 0;
    float side = -1.0f;
    ChooseFace(kWorld, d, &face, &side);
    GetAabbFaceCorners(box, out->points, face, side);
    out->count = 4;
}

void GetOrientedBoxSupportFeature(const S_ORIENTED_BOX& box, S_SUPPORT_FEATURE* out, const Vector4& d) {
    int face = 0;
    float side = -1.0f;
    ChooseFace(box.axis, d, &face, &side);
    GetOrientedBoxFaceCorners(box, out->points, face, side);
    out->count = 4;
}

namespace {

// Writes k before any early return, because the capsule caller reads it after a false result. The
// length check also keeps the threshold's division away from zero. With radius 1 the limit on |k|
// is about 0.0174 at half length 1 and 0.00174 at 10.
bool SideEdge(const Vector4& centre, const Vector4& a, float half, float radius, float* k, S_SUPPORT_FEATURE* out,
              const Vector4& d) {
    *k = Dot3V(a, d);
    if (!(half >= COLLISION_FINE_EPSILON)) return false;
    const float threshold = radius * 0.034899f / (half * 2.0f);
    if (std::fabs(*k) >= threshold) return false;
    // Part of d across the axis: -(a x (a x d)).
    const Vector4 p = WithW(-Cross3V(a, Cross3V(a, d)), 0.0f);
    const float len = Length3(p);
    if (!(len > 0.0f)) return false;  // d along or zero: no side to pick
    const Vector4 o = p * (radius / len);
    out->points[0] = centre + o - a * half;
    out->points[1] = centre + o + a * half;
    out->count = 2;
    return true;
}

}  // namespace

bool GetCapsuleSideEdge(const S_CAPSULE& c, float* k, S_SUPPORT_FEATURE* out, const Vector4& d) {
    return SideEdge(c.centre, c.axis, c.halfLength, c.radius, k, out, d);
}

bool GetCylinderSideEdge(const S_CYLINDER& c, float* k, S_SUPPORT_FEATURE* out, const Vector4& d) {
    return SideEdge(c.centre, c.axis, c.halfHeight, c.radius, k, out, d);
}

// A single point at k = 0 counts as the minus side, as for the core end chosen here.
int8_t GetCapsuleSupportFeature(const S_CAPSULE& c, S_SUPPORT_FEATURE* out, const Vector4& d) {
    float k;
    if (GetCapsuleSideEdge(c, &k, out, d)) return 1;
    const float s = k > 0.0f ? 1.0f : -1.0f;
    Vector4 p = c.centre + c.axis * (s * c.halfLength) + d * c.radius;
    p.w = c.radius * d.w;
    out->points[0] = p;
    out->count = 1;
    return k > 0.0f ? 1 : -1;
}

// A d along the axis yields only the cap's centre, not its rim.
void GetCylinderSupportFeature(const S_CYLINDER& c, S_SUPPORT_FEATURE* out, const Vector4& d) {
    float k;
    if (GetCylinderSideEdge(c, &k, out, d)) return;
    GetCylinderSupport(c, &out->points[0], d);
    out->count = 1;
}

// Both ends are equally far when d is square to the segment; a degenerate segment still reports
// one point.
void GetSegmentSupportFeature(const S_SEGMENT& s, S_SUPPORT_FEATURE* out, const Vector4& d) {
    const float k = Dot3V(GetSegmentDirection(s), d);
    if (k >= -COLLISION_FINE_EPSILON && k <= COLLISION_FINE_EPSILON && !IsDegenerateSegment(s)) {
        out->points[0] = s.p0;
        out->points[1] = s.p1;
        out->count = 2;
        return;
    }
    GetSegmentSupport(s, &out->points[0], d);
    out->count = 1;
}

void GetSphereSupportFeature(const S_SPHERE& s, S_SUPPORT_FEATURE* out, const Vector4& d) {
    GetSphereSupport(s, &out->points[0], d);
    out->count = 1;
}

}  // namespace fzgl
