/*
 * Tests a box against a triangle on thirteen axes: three box faces, nine edge pairs and the
 * triangle's plane. Both the interval box and the oriented box are first reduced to a Frame, a box
 * centred on the origin with the triangle moved to match, so one set of routines serves both.
 * TestAxes decides overlap and leaves the negated depths that ContactInFrame uses to choose an
 * axis and build one contact; when it finds a separation, ClosestInFrame can supply the closest
 * points. Results are then carried back to world space. Entry points taking the triangle first
 * call the box-first ones, swapping the points and reversing the normal.
 */
#include "engine/collision/BoxTriangle.h"

#include <cfloat>
#include <cmath>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/SegmentPairs.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"
#include "engine/math/Math.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

namespace {

float Lane(const Vector4& v, int k) { return k == 0 ? v.x : (k == 1 ? v.y : v.z); }
void SetLane(Vector4* v, int k, float s) { (k == 0 ? v->x : (k == 1 ? v->y : v->z)) = s; }
Vector4 UnitAxis(int k, float sign) {
    Vector4 v{0.0f, 0.0f, 0.0f, 0.0f};
    SetLane(&v, k, sign);
    return v;
}

// A box centred on the origin with half sizes h and a triangle in the same frame.
struct Frame {
    Vector4 h;
    S_TRIANGLE t;
    Vector4 edge[3];
};

Frame Centre(const S_AABB& box, const S_TRIANGLE& triangle, Vector4* middle) {
    *middle = WithW((box.maximum + box.minimum) * 0.5f, 0.0f);
    Frame f;
    f.h = WithW((box.maximum - box.minimum) * 0.5f, 0.0f);
    f.t = triangle;
    for (int i = 0; i < 3; ++i) f.t.vertex[i] = WithW(triangle.vertex[i] - *middle, 0.0f);
    // Moving the origin to the box centre changes only the plane's offset. The plane y = 3 has w =
    // -3; with the centre at y = 2 it becomes -1, the plane y = 1 in the frame.
    f.t.plane.nd.w = triangle.plane.nd.w + Dot3V(triangle.plane.nd, *middle);
    for (int i = 0; i < 3; ++i) f.edge[i] = f.t.vertex[(i + 1) % 3] - f.t.vertex[i];
    return f;
}

S_AABB Interval(const Vector4& h) { return S_AABB{h, -h}; }

// Both negated depths of the thirteen axes; false at the first separating one.
bool TestAxes(const Frame& f, float values[13][2]) {
    const Vector4* v = f.t.vertex;
    for (int k = 0; k < 3; ++k) {
        const float a = Lane(v[0], k), b = Lane(v[1], k), c = Lane(v[2], k);
        const float lo = std::fmin(a, std::fmin(b, c)), hi = std::fmax(a, std::fmax(b, c));
        // With half size 1 and a triangle spanning 0.25 to 3 on this axis, the values are -0.75
        // and -4: a push of 0.75 along the positive axis is enough to part them.
        values[k][0] = lo - Lane(f.h, k);
        values[k][1] = -Lane(f.h, k) - hi;
        if (values[k][0] > 0.0f || values[k][1] > 0.0f) return false;
    }
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) {
            const Vector4 L = Cross3V(UnitAxis(k, 1.0f), f.edge[j]);
            float* out = values[3 + k * 3 + j];
            const float r = f.h.x * std::fabs(L.x) + f.h.y * std::fabs(L.y) + f.h.z * std::fabs(L.z);
            // An edge parallel to the box axis gives a zero cross product that separates nothing.
            // The marker -FLT_MAX keeps it from being chosen and tells ContactInFrame not to
            // divide by its length.
            if (r >= -COLLISION_EPSILON && r <= COLLISION_EPSILON) {
                out[0] = out[1] = -FLT_MAX;
                continue;
            }
            const float a = Dot3V(v[0], L), b = Dot3V(v[1], L), c = Dot3V(v[2], L);
            const float lo = std::fmin(a, std::fmin(b, c)), hi = std::fmax(a, std::fmax(b, c));
            out[0] = lo - r;
            out[1] = -r - hi;
            if (out[0] > 0.0f || out[1] > 0.0f) return false;
        }
    }
    const Vector4 n = WithW(f.t.plane.nd, 0.0f);
    const S_AABB box = Interval(f.h);
    Vector4 up, down;
    GetAabbSupport(box, &up, n);
    GetAabbSupport(box, &down, -n);
    const float s1 = Dot3V(n, up) + f.t.plane.nd.w, s2 = Dot3V(n, down) + f.t.plane.nd.w;
    // The two corners farthest along +n and -n lie on the same side only when the plane misses the
    // box. For half size 1 and the plane y = 0.4, s1 = 0.6 and s2 = -1.4, so the box straddles it
    // and the values become -0.6 and -1.4. They are distances only if the plane normal has unit
    // length.
    if (s1 * s2 > 0.0f) return false;
    values[12][0] = -std::fabs(s1);
    values[12][1] = -std::fabs(s2);
    return true;
}

// The margin widens the box, so points on a face or slightly beyond it are accepted too.
bool StrictlyInside(const Vector4& h, const Vector4& p) {
    const float e = COLLISION_EPSILON;
    return std::fabs(p.x) < h.x + e && std::fabs(p.y) < h.y + e && std::fabs(p.z) < h.z + e;
}

// The first point where a triangle edge enters the box, walking from the deepest
// vertex; a hit past the edge's far end is not on the triangle.
bool EdgeEntersBox(const S_AABB& box, const Vector4& from, const Vector4& to, Vector4* hit) {
    const Vector4 d = WithW(to - from, 0.0f);
    const float length = std::sqrt(Dot3V(d, d));
    if (!(length > COLLISION_FINE_EPSILON)) return false;
    const S_RAY ray{WithW(from, 0.0f), d * (1.0f / length)};
    Vector4 point, normal;
    if (!CastRayAabb(&point, &normal, box, ray)) return false;
    // The ray does not end at the far vertex, so the hit distance is checked against the edge's
    // length. The output is written only on success, which lets a caller try several edges with
    // the same variable.
    if (Dot3V(point - from, ray.direction) > length) return false;
    *hit = point;
    return true;
}

// Here n points from the box to the triangle, so the deepest vertex is the one farthest along -n.
// When two vertices tie, vertex 2 wins over the others and vertex 0 over vertex 1.
void BoxAxisPoints(const Frame& f, const Vector4& n, float depth, Vector4* boxPoint, Vector4* triPoint) {
    const Vector4* v = f.t.vertex;
    const Vector4 m = -n;
    int best = 0;
    if (Dot3V(v[1], m) > Dot3V(v[0], m)) best = 1;
    if (Dot3V(v[2], m) >= Dot3V(v[best], m)) best = 2;
    const Vector4 p0 = v[best], p1 = v[(best + 1) % 3], p2 = v[(best + 2) % 3];
    const S_AABB box = Interval(f.h);
    Vector4 t = p0;
    // The deepest vertex may lie outside the box on another axis. The edges are then tried in
    // turn, those from that vertex first, and if none enters the box its nearest box point is
    // used.
    if (!StrictlyInside(f.h, p0) && !EdgeEntersBox(box, p0, p1, &t) && !EdgeEntersBox(box, p0, p2, &t) &&
        !EdgeEntersBox(box, p1, p2, &t)) {
        GetClosestPointOnAabb(box, &t, p0);
    }
    *triPoint = t;
    *boxPoint = t + n * depth;
}

bool ContactInFrame(const Frame& f, Vector4* boxPoint, Vector4* triPoint, Vector4* normal) {
    float values[13][2];
    if (!TestAxes(f, values)) return false;
    // TestAxes works with cross products that are not of unit length. Dividing by the length makes
    // their values distances, comparable with those of the faces and the plane.
    for (int a = 3; a < 12; ++a) {
        if (values[a][0] == -FLT_MAX) continue;
        const Vector4 L = Cross3V(UnitAxis((a - 3) / 3, 1.0f), f.edge[(a - 3) % 3]);
        const float length = std::sqrt(Dot3V(L, L));
        values[a][0] /= length;
        values[a][1] /= length;
    }
    int axis = 0, side = 0;
    float best = values[0][0];
    // The greatest value is the least depth. Only a strictly greater one replaces it, so on a tie
    // box faces come before edges and edges before the triangle's plane.
    for (int a = 0; a < 13; ++a) {
        for (int s = 0; s < 2; ++s) {
            if (values[a][s] > best) best = values[a][s], axis = a, side = s;
        }
    }
    const float depth = -best;
    const Vector4* v = f.t.vertex;
    const Vector4 centroid = (v[0] + v[1] + v[2]) * 0.33333334f;
    Vector4 n;
    if (axis < 3) {
        n = UnitAxis(axis, side == 0 ? 1.0f : -1.0f);
        BoxAxisPoints(f, n, depth, boxPoint, triPoint);
    } else if (axis < 12) {
        n = Cross3V(UnitAxis((axis - 3) / 3, 1.0f), f.edge[(axis - 3) % 3]);
        // The box centre is the origin, so a normal agreeing with the centroid points from the box
        // toward the triangle.
        if (Dot3V(n, centroid) < 0.0f) n = -n;
        int small = 0, big = 0;
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(Lane(n, k)) <= COLLISION_EPSILON) {
                ++small;
            } else {
                big = k;
            }
        }
        if (small == 2) {
            // An edge along a box axis: the contact is that box face's.
            SetLane(&n, big, Lane(n, big) <= 0.0f ? -1.0f : 1.0f);
            BoxAxisPoints(f, n, depth, boxPoint, triPoint);
        } else {
            // Starts as the full diagonal. Lanes where n is not near zero are then fixed to one
            // side, which leaves an edge along the remaining lane: n = (0, 0.6, 0.8) with h = (1,
            // 2, 3) gives the edge from (1, 2, 3) to (-1, 2, 3).
            S_SEGMENT boxEdge{WithW(f.h, 0.0f), WithW(-f.h, 0.0f)};
            for (int k = 0; k < 3; ++k) {
                const float c = Lane(n, k);
                if (std::fabs(c) <= COLLISION_EPSILON) continue;
                SetLane(&boxEdge.p0, k, c > 0.0f ? Lane(f.h, k) : -Lane(f.h, k));
                SetLane(&boxEdge.p1, k, c > 0.0f ? Lane(f.h, k) : -Lane(f.h, k));
            }
            // This must undo the numbering 3 + k * 3 + j used in TestAxes, so that the edge is the
            // one whose cross product was chosen.
            const int j = (axis - 3) % 3;
            const S_SEGMENT triEdge{v[j], v[(j + 1) % 3]};
            Vector4 unused;
            ComputeSegmentSegment(boxEdge, triEdge, boxPoint, triPoint, &unused);
        }
    } else {
        // The box corner farthest along n is dropped onto the plane. With the plane y = 0.4 and
        // half size 1, the corner at y = 1 has s = 0.6 and the triangle point lands at y = 0.4.
        n = WithW(f.t.plane.nd, 0.0f) * (side == 0 ? 1.0f : -1.0f);
        GetAabbSupport(Interval(f.h), boxPoint, n);
        const float s = Dot3V(f.t.plane.nd, *boxPoint) + f.t.plane.nd.w;
        *triPoint = *boxPoint - WithW(f.t.plane.nd, 0.0f) * s;
    }
    n = WithW(Vector3NormalizeSafe(&n), 0.0f);
    const Vector4 gap = *boxPoint - *triPoint;
    const bool apart = std::fabs(gap.x) > COLLISION_EPSILON || std::fabs(gap.y) > COLLISION_EPSILON ||
                       std::fabs(gap.z) > COLLISION_EPSILON;
    // The normal has to agree with box point - triangle point. When that gap is too small to give
    // a direction, the normal is made to point from the box centre toward the centroid instead.
    if (apart ? Dot3V(gap, n) < 0.0f : Dot3V(-centroid, n) > 0.0f) n = -n;
    *normal = n;
    return true;
}

// The closest-point walk between the origin-centred box and the triangle.
void ClosestInFrame(const Frame& f, Vector4* boxPoint, Vector4* triPoint) {
    const S_AABB box = Interval(f.h);
    Vector4 t, b;
    GetClosestPointOnTriangle(f.t, &t, Vector4{0.0f, 0.0f, 0.0f, 0.0f});
    GetClosestPointOnAabb(box, &b, t);
    GetClosestPointOnTriangle(f.t, triPoint, b);
    GetClosestPointOnAabb(box, boxPoint, *triPoint);
}

// The triangle in the box's own frame (box centre at the origin).
Frame IntoBox(const S_ORIENTED_BOX& box, const S_TRIANGLE& triangle) {
    Frame f;
    f.h = WithW(box.halfExtents, 0.0f);
    for (int i = 0; i < 3; ++i) {
        const Vector4 d = triangle.vertex[i] - box.centre;
        f.t.vertex[i] = Vector4{Dot3V(d, box.axis[0]), Dot3V(d, box.axis[1]), Dot3V(d, box.axis[2]), 0.0f};
    }
    // The given plane turned into the frame: recomputed from the turned vertices, a
    // sliver triangle (long edges nearly parallel) rounded to a zero normal there and
    // the contact lost its normal.
    const Vector4 n = WithW(triangle.plane.nd, 0.0f);
    // The offset gains n . centre because the frame's origin sits at the box centre.
    f.t.plane.nd = Vector4{Dot3V(n, box.axis[0]), Dot3V(n, box.axis[1]), Dot3V(n, box.axis[2]),
                           triangle.plane.nd.w + Dot3V(n, box.centre)};
    for (int i = 0; i < 3; ++i) f.edge[i] = f.t.vertex[(i + 1) % 3] - f.t.vertex[i];
    return f;
}

// A w of 0 marks a direction, which is only turned; otherwise p is a point, the centre is added
// and the result has w = 1.
Vector4 OutOfBox(const S_ORIENTED_BOX& box, const Vector4& p, float w) {
    const Vector4 r = box.axis[0] * p.x + box.axis[1] * p.y + box.axis[2] * p.z;
    return w == 0.0f ? WithW(r, 0.0f) : WithW(r + box.centre, 1.0f);
}

}  // namespace

bool OverlapIntervalBoxTriangle(const S_AABB& box, const S_TRIANGLE& triangle) {
    Vector4 middle;
    float values[13][2];
    return TestAxes(Centre(box, triangle, &middle), values);
}
bool OverlapTriangleIntervalBox(const S_TRIANGLE& triangle, const S_AABB& box) {
    return OverlapIntervalBoxTriangle(box, triangle);
}
bool OverlapBoxTriangle(const S_ORIENTED_BOX& box, const S_TRIANGLE& triangle) {
    float values[13][2];
    return TestAxes(IntoBox(box, triangle), values);
}
bool OverlapTriangleBox(const S_TRIANGLE& triangle, const S_ORIENTED_BOX& box) {
    return OverlapBoxTriangle(box, triangle);
}

// Outputs are written only on overlap. The frame is merely shifted, so the points need the box
// centre added back while the normal is already right.
bool ContactIntervalBoxTriangle(Vector4* boxPoint, Vector4* trianglePoint, const S_AABB& box,
                                const S_TRIANGLE& triangle, Vector4* normal) {
    Vector4 middle, b, t, n;
    if (!ContactInFrame(Centre(box, triangle, &middle), &b, &t, &n)) return false;
    *boxPoint = WithW(b + middle, 1.0f);
    *trianglePoint = WithW(t + middle, 1.0f);
    if (normal != nullptr) *normal = n;
    return true;
}
bool ContactTriangleIntervalBox(Vector4* trianglePoint, Vector4* boxPoint, const S_TRIANGLE& triangle,
                                const S_AABB& box, Vector4* normal) {
    if (!ContactIntervalBoxTriangle(boxPoint, trianglePoint, box, triangle, normal)) return false;
    // Swapping the shapes turns the normal round so that it still runs from the first shape to the
    // second.
    if (normal != nullptr) *normal = Vector4{-normal->x, -normal->y, -normal->z, 0.0f};
    return true;
}
bool ContactBoxTriangle(Vector4* boxPoint, Vector4* trianglePoint, const S_ORIENTED_BOX& box,
                        const S_TRIANGLE& triangle, Vector4* normal) {
    Vector4 b, t, n;
    if (!ContactInFrame(IntoBox(box, triangle), &b, &t, &n)) return false;
    *boxPoint = OutOfBox(box, b, 1.0f);
    *trianglePoint = OutOfBox(box, t, 1.0f);
    if (normal != nullptr) *normal = OutOfBox(box, n, 0.0f);
    return true;
}
bool ContactTriangleBox(Vector4* trianglePoint, Vector4* boxPoint, const S_TRIANGLE& triangle,
                        const S_ORIENTED_BOX& box, Vector4* normal) {
    if (!ContactBoxTriangle(boxPoint, trianglePoint, box, triangle, normal)) return false;
    if (normal != nullptr) *normal = Vector4{-normal->x, -normal->y, -normal->z, 0.0f};
    return true;
}

// Returns true only when the shapes are apart, the opposite of the contact functions, and leaves
// the outputs untouched on overlap. The axis values serve only for that decision.
bool ClosestPointsIntervalBoxTriangle(Vector4* boxPoint, Vector4* trianglePoint, const S_AABB& box,
                                      const S_TRIANGLE& triangle) {
    Vector4 middle, b, t;
    const Frame f = Centre(box, triangle, &middle);
    float values[13][2];
    if (TestAxes(f, values)) return false;
    ClosestInFrame(f, &b, &t);
    *boxPoint = WithW(b + middle, 1.0f);
    *trianglePoint = WithW(t + middle, 1.0f);
    return true;
}
bool ClosestPointsTriangleIntervalBox(Vector4* trianglePoint, Vector4* boxPoint, const S_TRIANGLE& triangle,
                                      const S_AABB& box) {
    return ClosestPointsIntervalBoxTriangle(boxPoint, trianglePoint, box, triangle);
}
// The frame is built once and used for both the test and the walk, so the two see the same rounded
// triangle.
bool ClosestPointsBoxTriangle(Vector4* boxPoint, Vector4* trianglePoint, const S_ORIENTED_BOX& box,
                              const S_TRIANGLE& triangle) {
    const Frame f = IntoBox(box, triangle);
    float values[13][2];
    if (TestAxes(f, values)) return false;
    Vector4 b, t;
    ClosestInFrame(f, &b, &t);
    *boxPoint = OutOfBox(box, b, 1.0f);
    *trianglePoint = OutOfBox(box, t, 1.0f);
    return true;
}
bool ClosestPointsTriangleBox(Vector4* trianglePoint, Vector4* boxPoint, const S_TRIANGLE& triangle,
                              const S_ORIENTED_BOX& box) {
    return ClosestPointsBoxTriangle(boxPoint, trianglePoint, box, triangle);
}

}  // namespace fzgl
