/*
 * Finds how a segment meets a box, and builds box against cylinder on top of that.
 * InitSegmentBoxSat prepares a record, the six-axis test fills in its separations, and these lead
 * either to closest points, when one is positive, or to the axis of least penetration and its
 * contact. Oriented boxes reuse the interval code by carrying the segment into the box's frame and
 * the answers back to world space. The cylinder test draws its first axis from the cylinder's core
 * segment, adds the cylinder's and the box's own axes, then iterates closest points or pushes the
 * cylinder out. Functions that answer both cases return true when apart.
 */
#include "engine/collision/BoxSegment.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/RayClosest.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"

namespace fzgl {

namespace {

Vector4 BoxCentre(const S_AABB& b) { return (b.maximum + b.minimum) * 0.5f; }
Vector4 BoxHalf(const S_AABB& b) { return (b.maximum - b.minimum) * 0.5f; }

// The first three values are distances along the box axes. The last three use the box axes crossed
// with h, so they grow with the segment's length until SelectSegmentAabbAxis scales them. A
// segment from (0.5, 0, 0) to (2.5, 0, 0) against an origin box of half size 1 has m = (1.5, 0, 0)
// and h = (1, 0, 0), which gives -0.5, -1, -1, 0, -1, -1.
void Separations(const Vector4& m, const Vector4& h, const Vector4& e, float out[6]) {
    out[0] = std::fabs(m.x) - (e.x + std::fabs(h.x));
    out[1] = std::fabs(m.y) - (e.y + std::fabs(h.y));
    out[2] = std::fabs(m.z) - (e.z + std::fabs(h.z));
    out[3] = std::fabs(m.y * h.z - h.y * m.z) - (e.y * std::fabs(h.z) + e.z * std::fabs(h.y));
    out[4] = std::fabs(h.x * m.z - m.x * h.z) - (e.x * std::fabs(h.z) + e.z * std::fabs(h.x));
    out[5] = std::fabs(h.y * m.x - m.y * h.x) - (e.y * std::fabs(h.x) + e.x * std::fabs(h.y));
}

Vector4 WithW1(Vector4 v) { return WithW(v, 1.0f); }

}  // namespace

// The record keeps the addresses, so the box and the segment must outlive it.
void InitSegmentBoxSat(S_SEGMENT_BOX_SAT* r, const S_AABB& box, const S_SEGMENT& segment) {
    r->m = Vector4{0, 0, 0, 0};
    r->h = Vector4{0, 0, 0, 0};
    r->box = &box;
    r->segment = &segment;
    for (float& s : r->separation) s = 0.0f;
    r->depth = FLT_MAX;
}

bool ComputeSegmentAabbSat(S_SEGMENT_BOX_SAT* r) {
    r->m = (r->segment->p0 + r->segment->p1) * 0.5f - BoxCentre(*r->box);
    r->h = (r->segment->p1 - r->segment->p0) * 0.5f;
    Separations(r->m, r->h, BoxHalf(*r->box), r->separation);
    // Zero does not separate, so touching counts as overlap. The verdict comes after all six
    // values are stored because the axis choice reads them.
    for (float s : r->separation) {
        if (s > 0.0f) return false;
    }
    return true;
}

// A false return from a face axis leaves the separations unwritten; after a true return all six
// are set.
bool TestSegmentAabbSat(S_SEGMENT_BOX_SAT* r) {
    // Same values in the same order; the first positive one separates.
    r->m = (r->segment->p0 + r->segment->p1) * 0.5f - BoxCentre(*r->box);
    r->h = (r->segment->p1 - r->segment->p0) * 0.5f;
    const Vector4 e = BoxHalf(*r->box);
    const Vector4 &m = r->m, &h = r->h;
    if (std::fabs(m.x) - (e.x + std::fabs(h.x)) > 0.0f) return false;
    if (std::fabs(m.y) - (e.y + std::fabs(h.y)) > 0.0f) return false;
    if (std::fabs(m.z) - (e.z + std::fabs(h.z)) > 0.0f) return false;
    Separations(m, h, e, r->separation);
    return !(r->separation[3] > 0.0f || r->separation[4] > 0.0f || r->separation[5] > 0.0f);
}

// Scales the last three separations in place, so it may run only once after each test.
// GetSegmentAabbContact makes that call itself.
int SelectSegmentAabbAxis(S_SEGMENT_BOX_SAT* r) {
    const float L = Length3(r->h);
    float* sep = r->separation;
    if (L >= COLLISION_FINE_EPSILON) {
        const float inv = 1.0f / L;
        sep[3] *= inv;
        sep[4] *= inv;
        sep[5] *= inv;
        // Nearly parallel to a box axis, the segment cannot use that axis's cross product.
        const Vector4 u = r->h * inv;
        // A unit vector cannot have two lanes of 0.9 or more, so at most one axis is ruled out;
        // the upper limit leaves room for rounding. With u = (1, 0, 0) the x cross product has no
        // length and its separation is 0, which would otherwise beat a true face value of -0.5.
        auto along = [](float c) { return std::fabs(c) >= 0.9f && std::fabs(c) <= 1.1f; };
        if (along(u.x)) {
            sep[3] = -FLT_MAX;
        } else if (along(u.y)) {
            sep[4] = -FLT_MAX;
        } else if (along(u.z)) {
            sep[5] = -FLT_MAX;
        }
    } else {
        // A point-like segment has no direction: only the face axes apply.
        sep[3] = sep[4] = sep[5] = -FLT_MAX;
    }
    // On overlap the values are zero or negative, and the one nearest zero needs the shortest
    // push. The strict comparison lets the lower index win a tie, so a face is preferred to an
    // edge.
    int best = 0;
    for (int i = 1; i < 6; ++i) {
        if (sep[i] > sep[best]) best = i;
    }
    r->depth = -sep[best];
    return best;
}

// The normal points from the box toward the segment, following the sign of m. A midpoint level
// with the box centre gets -1 on a face axis.
void GetSegmentAabbAxisNormal(const S_SEGMENT_BOX_SAT& r, Vector4* normal, int axis) {
    *normal = Vector4{0, 0, 0, 0};
    if (axis < 3) {
        (&normal->x)[axis] = (&r.m.x)[axis] <= 0.0f ? -1.0f : 1.0f;
        return;
    }
    // These are u crossed with the box axis. The axis choice never returns 3 or more for a
    // point-like segment or for one nearly along that box axis, which keeps both divisions away
    // from zero.
    const float L = Length3(r.h);
    const Vector4 u = r.h * (1.0f / L);
    Vector4 n = axis == 3 ? Vector4{0, u.z, -u.y, 0} : axis == 4 ? Vector4{-u.z, 0, u.x, 0} : Vector4{u.y, -u.x, 0, 0};
    if (!(Dot3V(n, r.m) > 0.0f)) n = -n;
    *normal = WithW(n * (1.0f / Length3(n)), 0.0f);
}

void GetSegmentAabbClosestPoints(Vector4* onBox, Vector4* onSegment, const S_AABB& box, const S_SEGMENT& s) {
    const Vector4 d = s.p1 - s.p0;
    const float L = Length3(d);
    // Written as a negation so that a length that is not a number also takes the point path.
    if (!(L >= COLLISION_FINE_EPSILON)) {
        *onSegment = s.p0;
        GetClosestPointOnAabb(box, onBox, s.p0);
        return;
    }
    const S_RAY ray{s.p0, d * (1.0f / L)};
    Vector4 q;
    float t;
    ClosestPointOnAabbToRay(&q, &t, box, ray);
    // The direction has unit length, so t is a distance from p0 and compares directly with L: with
    // L = 4, t = 6 lies past the end and p1 is used instead.
    if (t == 0.0f) {
        *onSegment = s.p0;
        GetClosestPointOnAabb(box, onBox, s.p0);
    } else if (t > L) {
        *onSegment = s.p1;
        GetClosestPointOnAabb(box, onBox, s.p1);
    } else {
        *onSegment = ray.origin + ray.direction * t;
        *onBox = q;
    }
    // When the line through the segment meets the box beyond an end, the ray answer
    // says nothing about the segment: an end point may be much nearer.
    for (const Vector4* end : {&s.p0, &s.p1}) {
        Vector4 b;
        GetClosestPointOnAabb(box, &b, *end);
        if (Dot3V(b - *end, b - *end) < Dot3V(*onBox - *onSegment, *onBox - *onSegment)) {
            *onSegment = *end;
            *onBox = b;
        }
    }
}

// Needs a record whose test found overlap. The points satisfy box point - segment point = depth *
// normal in the face case.
void GetSegmentAabbContact(S_SEGMENT_BOX_SAT* r, Vector4* onBox, Vector4* onSegment, Vector4* normal) {
    const int k = SelectSegmentAabbAxis(r);
    Vector4 n;
    GetSegmentAabbAxisNormal(*r, &n, k);
    const S_AABB& box = *r->box;
    const S_SEGMENT& seg = *r->segment;
    if (k >= 3) {
        // Edge contact: move the segment clear of the box, find the closest pair, and
        // take the segment point at the box point's parameter.
        const float D = Length3(box.maximum - box.minimum);
        // The normal of an edge axis is perpendicular to the segment, so the whole segment
        // projects to one point on it. The box spans at most its diagonal D there, so a shift by D
        // carries the segment to the box's boundary or beyond.
        const S_SEGMENT moved{seg.p0 + n * D, seg.p1 + n * D};
        Vector4 unused;
        GetSegmentAabbClosestPoints(onBox, &unused, box, moved);
        GetSegmentPointClamped(seg, onSegment, GetSegmentParameter(seg, *onBox));
    } else {
        // The end lying least far along n is the deeper one. For the segment from (0.5, 0, 0) to
        // (2.5, 0, 0) and half size 1, n is +x and depth 0.5, so the segment point is (0.5, 0, 0)
        // and the box point (1, 0, 0).
        const Vector4& end = Dot3V(n, seg.p1) < Dot3V(n, seg.p0) ? seg.p1 : seg.p0;
        Vector4 q = end;
        if (!IsPointInAabb(box, end)) GetClosestPointOnAabb(box, &q, end);
        *onSegment = q;
        *onBox = q + n * r->depth;
    }
    *onBox = WithW1(*onBox);
    *onSegment = WithW1(*onSegment);
    if (normal != nullptr) *normal = n;
}

bool ComputeAabbSegmentPair(S_SEGMENT_BOX_SAT* r, Vector4* onBox, Vector4* onSegment) {
    if (!ComputeSegmentAabbSat(r)) {
        GetSegmentAabbClosestPoints(onBox, onSegment, *r->box, *r->segment);
        *onBox = WithW1(*onBox);
        *onSegment = WithW1(*onSegment);
        return true;
    }
    GetSegmentAabbContact(r, onBox, onSegment, nullptr);
    return false;
}

bool ComputeAabbSegment(Vector4* onBox, Vector4* onSegment, const S_AABB& box, const S_SEGMENT& segment) {
    S_SEGMENT_BOX_SAT r;
    InitSegmentBoxSat(&r, box, segment);
    return ComputeAabbSegmentPair(&r, onBox, onSegment);
}

void GetOrientedBoxLocalAabb(const S_ORIENTED_BOX& box, S_AABB* out) {
    out->maximum = WithW(box.halfExtents, 0.0f);
    out->minimum = WithW(-box.halfExtents, 0.0f);
    SeparateEqualIntervalBounds(out);
}

// The pair stores pointers to the world records. The box must stay alive and unchanged until the
// answers have been turned back through it.
void MakeOrientedBoxSegmentSat(S_BOX_SEGMENT_PAIR* pair, const S_ORIENTED_BOX& box, const S_SEGMENT& segment) {
    GetOrientedBoxLocalAabb(box, &pair->local);
    pair->localSegment.p0 = OrientedBoxWorldToLocal(box, segment.p0);
    pair->localSegment.p1 = OrientedBoxWorldToLocal(box, segment.p1);
    pair->box = &box;
    pair->segment = &segment;
}

bool ComputeOrientedBoxSegment(const S_BOX_SEGMENT_PAIR& pair, Vector4* onBox, Vector4* onSegment) {
    Vector4 b, s;
    const bool apart = ComputeAabbSegment(&b, &s, pair.local, pair.localSegment);
    *onBox = WithW1(OrientedBoxLocalToWorld(*pair.box, b));
    *onSegment = WithW1(OrientedBoxLocalToWorld(*pair.box, s));
    return apart;
}

// On false nothing is written to the outputs. The normal is a direction, so it is turned to world
// space without the box centre being added.
bool ComputeOrientedBoxSegmentPenetration(const S_BOX_SEGMENT_PAIR& pair, Vector4* onBox, Vector4* onSegment,
                                          Vector4* normal) {
    S_SEGMENT_BOX_SAT r;
    InitSegmentBoxSat(&r, pair.local, pair.localSegment);
    if (!ComputeSegmentAabbSat(&r)) return false;
    Vector4 b, s, n;
    GetSegmentAabbContact(&r, &b, &s, &n);
    *onBox = WithW1(OrientedBoxLocalToWorld(*pair.box, b));
    *onSegment = WithW1(OrientedBoxLocalToWorld(*pair.box, s));
    if (normal != nullptr) *normal = OrientedBoxLocalToWorldDirection(*pair.box, n);
    return true;
}

// Takes the distance between centres along the axis minus the reach of both shapes: centres 5
// apart with reaches 1 and 2 give 2, centres 2 apart give -1. The result is a true distance only
// for a unit axis.
float GetOrientedBoxCylinderSeparation(const S_ORIENTED_BOX& box, const S_CYLINDER& cyl, Vector4* axis) {
    const Vector4 between = box.centre - cyl.centre;
    if (Dot3V(*axis, between) < 0.0f) *axis = WithW(-*axis, axis->w);
    const Vector4 a = WithW(*axis, 0.0f);
    Vector4 sb, sc;
    GetOrientedBoxSupport(box, &sb, -a);
    GetCylinderSupport(cyl, &sc, a);
    return std::fabs(Dot3V(a, between)) - (std::fabs(Dot3V(a, sb - box.centre)) + std::fabs(Dot3V(a, sc - cyl.centre)));
}

// The depth is passed as the separation, so it is zero or negative, and adding axis * depth moves
// the cylinder away from the box. With axis +x and depth -0.5 the cylinder shifts by -1.5 in x; a
// box point at x = -1 then pairs with a cylinder point at x = -0.5.
void PushOutOrientedBoxCylinder(const S_ORIENTED_BOX& box, const S_CYLINDER& cyl, Vector4* onBox, Vector4* onCylinder,
                                const Vector4& axis, float depth) {
    S_CYLINDER moved = cyl;
    moved.centre = cyl.centre + WithW(axis, 0.0f) * (3.0f * depth);
    Vector4 pb, pc;
    GetClosestPointOnOrientedBox(box, &pb, moved.centre);
    GetClosestPointOnCylinder(moved, &pc, pb);
    GetClosestPointOnOrientedBox(box, &pb, pc);
    *onBox = pb;
    *onCylinder = pb - WithW(axis, 0.0f) * depth;
}

bool ComputeOrientedBoxCylinder(const S_ORIENTED_BOX& box, const S_CYLINDER& cyl, Vector4* onBox, Vector4* onCylinder,
                                Vector4* normal) {
    S_SEGMENT core;
    GetCylinderSegment(cyl, &core);
    S_BOX_SEGMENT_PAIR pair;
    MakeOrientedBoxSegmentSat(&pair, box, core);
    Vector4 b0, c0;
    const bool coreApart = ComputeOrientedBoxSegment(pair, &b0, &c0);
    const Vector4 between = WithW(box.centre - cyl.centre, 0.0f);
    Vector4 a0 = WithW(b0 - c0, 0.0f);
    // For a core apart from the box, b0 - c0 already points from cylinder to box. For a
    // penetrating core it follows the contact normal, from box to cylinder, and has to be
    // reversed. A core just touching gives no usable difference, so the line of centres stands in.
    if (IsNearZero3(a0, COLLISION_EPSILON)) {
        a0 = between;
    } else if (!coreApart) {
        a0 = -a0;
    }
    const float a0Len = Length3(a0);
    // Concentric shapes have no first direction: any fixed one serves.
    a0 = a0Len > 0.0f ? a0 * (1.0f / a0Len) : Vector4{0, 1, 0, 0};

    Vector4 axes[5] = {a0, WithW(cyl.axis, 0.0f), WithW(box.axis[0], 0.0f), WithW(box.axis[1], 0.0f),
                       WithW(box.axis[2], 0.0f)};
    int bestApart = -1, bestOverlap = -1;
    float apartS = 0.0f, overlapS = 0.0f;
    // Keeps the smallest positive separation and, apart from it, the overlap nearest zero. One
    // positive axis is enough to call the shapes apart, whatever the others say.
    for (int i = 0; i < 5; ++i) {
        const float s = GetOrientedBoxCylinderSeparation(box, cyl, &axes[i]);
        if (s > 0.0f) {
            if (bestApart < 0 || s < apartS) bestApart = i, apartS = s;
        } else if (bestOverlap < 0 || s > overlapS) {
            bestOverlap = i, overlapS = s;
        }
    }
    if (bestApart >= 0) {
        Vector4 a = axes[bestApart];
        if (Dot3V(a, between) < 0.0f) a = -a;
        Vector4 p, q;
        GetCylinderSupport(cyl, &p, a);
        GetClosestPointOnOrientedBox(box, &q, p);
        float previous = 0.0f;
        // Each projection onto a convex shape cannot lengthen the gap, so alternating them closes
        // in on the nearest pair. It stops when the squared gap repeats exactly, or after eight
        // rounds. The normal is not written on this path.
        for (int i = 0; i < 8; ++i) {
            GetClosestPointOnCylinder(cyl, &p, q);
            GetClosestPointOnOrientedBox(box, &q, p);
            const float d2 = Dot3V(q - p, q - p);
            if (d2 == previous) break;
            previous = d2;
        }
        *onBox = WithW1(q);
        *onCylinder = WithW1(p);
        return true;
    }
    if (bestOverlap < 0) {
        // Every separation was NaN (degenerate records): report contact at the centres.
        *onBox = WithW1(box.centre);
        *onCylinder = WithW1(cyl.centre);
        if (normal != nullptr) *normal = Vector4{0, 1, 0, 0};
        return false;
    }
    const Vector4 a = axes[bestOverlap];
    PushOutOrientedBoxCylinder(box, cyl, onBox, onCylinder, a, overlapS);
    *onBox = WithW1(*onBox);
    *onCylinder = WithW1(*onCylinder);
    // The axis was turned to point from the cylinder toward the box; the normal runs
    // from the box (A) to the cylinder (B) like every other pair's, so that
    // box point - cylinder point = depth * normal.
    if (normal != nullptr) *normal = WithW(-a, 0.0f);
    return false;
}

bool ComputeAabbCylinderPair(const S_AABB& box, const S_CYLINDER& cylinder, Vector4* onBox, Vector4* onCylinder,
                             Vector4* normal) {
    S_ORIENTED_BOX obb;
    AabbToOrientedBox(&obb, box);
    return ComputeOrientedBoxCylinder(obb, cylinder, onBox, onCylinder, normal);
}

}  // namespace fzgl
