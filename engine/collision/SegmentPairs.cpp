#include "engine/collision/SegmentPairs.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "engine/collision/BoxSegment.h"
#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/RayCast.h"
#include "engine/collision/RayClosest.h"
#include "engine/collision/ShapeOps.h"

namespace fzgl {

namespace {

Vector4 W1(const Vector4& v) { return WithW(v, 1.0f); }

// Unit vector along d; when d is (nearly) zero, the fallback, which must be unit.
Vector4 UnitOr(const Vector4& d, const Vector4& fallback) {
    const float len = Length3(d);
    return len > COLLISION_FINE_EPSILON ? WithW(d * (1.0f / len), 0.0f) : fallback;
}

Vector4 PerpendicularOf(const Vector4& axis) {
    Vector4 p;
    if (IsNearZero3(axis, COLLISION_FINE_EPSILON)) return Vector4{0, 1, 0, 0};
    return *GetPerpendicular(&p, axis);
}

float SegmentPairGap2(const Vector4& p, const Vector4& q) {
    const Vector4 d = WithW(p - q, 0.0f);
    return Dot3V(d, d);
}

void KeepNearerEndPairs(const S_SEGMENT& a, const S_SEGMENT& b, Vector4* pA, Vector4* pB) {
    float best = SegmentPairGap2(*pA, *pB);
    for (const Vector4& end : {a.p0, a.p1}) {
        Vector4 q;
        GetClosestPointOnSegment(b, &q, end);
        const float d = SegmentPairGap2(end, q);
        if (d < best) {
            best = d;
            *pA = end;
            *pB = q;
        }
    }
    for (const Vector4& end : {b.p0, b.p1}) {
        Vector4 q;
        GetClosestPointOnSegment(a, &q, end);
        const float d = SegmentPairGap2(q, end);
        if (d < best) {
            best = d;
            *pA = q;
            *pB = end;
        }
    }
}

}  // namespace

bool IsNearlyEqualPoint(const Vector4& p, const Vector4& q, float tolerance) {
    return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance && std::fabs(p.z - q.z) <= tolerance;
}

int SegmentToRay(const S_SEGMENT& s, S_RAY* out) {
    out->origin = WithW(s.p0, 0.0f);
    out->direction = WithW(GetSegmentDirection(s), 0.0f);
    return 0;
}

Vector4* GetCapsuleEndPointTo(const S_CAPSULE& c, Vector4* out, bool flag) {
    *out = GetCapsuleEndPoint(c, flag);
    return out;
}

Vector4 AbsVector(const Vector4& v) { return Vector4{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)}; }
void AbsVectorInPlace(Vector4* v) { *v = AbsVector(*v); }
bool IsPairDescending(const float pair[2]) { return !(pair[1] >= pair[0]); }

namespace {

bool IsSegmentOrderedBefore(const S_SEGMENT& a, const S_SEGMENT& b) {
    const float ka[6] = {a.p0.x, a.p0.y, a.p0.z, a.p1.x, a.p1.y, a.p1.z};
    const float kb[6] = {b.p0.x, b.p0.y, b.p0.z, b.p1.x, b.p1.y, b.p1.z};
    for (int i = 0; i < 6; ++i) {
        if (ka[i] != kb[i]) return ka[i] < kb[i];
    }
    return false;
}

bool ComputeSegmentSegmentInOrder(const S_SEGMENT& a, const S_SEGMENT& b, Vector4* pA, Vector4* pB,
                                  Vector4* normal) {
    const Vector4 dB = b.p1 - b.p0;
    const float L = Length3(dB);
    Vector4 uB{0, 0, 0, 0};
    if (L >= COLLISION_FINE_EPSILON) {
        uB = dB * (1.0f / L);
        const S_RAY ray{b.p0, uB};
        float t;
        ClosestSegmentPointToRay(pA, &t, a, ray);
        if (t == 0.0f) {
            *pB = b.p0;
        } else if (t > L) {
            *pB = b.p1;
            GetClosestPointOnSegment(a, pA, b.p1);
        } else {
            *pB = b.p0 + uB * t;
        }
    } else {
        // B is a point.
        *pB = b.p0;
        GetClosestPointOnSegment(a, pA, b.p0);
    }
    // Nearly parallel segments make the line step above ill-conditioned: it may settle
    // on a pair farther apart than an end of one from the other segment (two segments
    // meeting end to end at a shallow angle were once found apart in one order). The
    // four end-to-segment pairs are checked too and the nearest pair kept.
    KeepNearerEndPairs(a, b, pA, pB);
    *pA = W1(*pA);
    *pB = W1(*pB);
    // Relative to the longer segment: the answer must not depend on the argument order,
    // and a point-like B still needs a tolerance.
    const float e = std::fmax(L, Length3(a.p1 - a.p0)) * COLLISION_FINE_EPSILON;
    if (!IsNearlyEqualPoint(*pA, *pB, e)) return true;
    if (normal != nullptr) {
        const Vector4 n = Cross3V(a.p1 - a.p0, uB);
        const bool tiny = std::fabs(n.x) < e && std::fabs(n.y) < e && std::fabs(n.z) < e;
        if (tiny || !(Length3(n) > 0.0f)) {
            // Parallel or point-like: any direction across B (or across A when B is a point).
            *normal = PerpendicularOf(L >= COLLISION_FINE_EPSILON ? uB : a.p1 - a.p0);
        } else {
            *normal = WithW(n * (1.0f / Length3(n)), 0.0f);
        }
    }
    return false;
}

}  // namespace

// Segments whose nearest points lie right at the touching tolerance were decided by
// rounding that differs with the order (long segments meeting near an end): the pair
// is always computed in one order of the two records and mirrored back.
bool ComputeSegmentSegment(const S_SEGMENT& a, const S_SEGMENT& b, Vector4* pA, Vector4* pB, Vector4* normal) {
    if (!IsSegmentOrderedBefore(b, a)) return ComputeSegmentSegmentInOrder(a, b, pA, pB, normal);
    const bool apart = ComputeSegmentSegmentInOrder(b, a, pB, pA, normal);
    if (!apart && normal != nullptr) *normal = WithW(-*normal, 0.0f);
    return apart;
}

namespace {

// A strict order of capsule records (radius, half length, centre, axis).
bool IsCapsuleOrderedBefore(const S_CAPSULE& a, const S_CAPSULE& b) {
    const float ka[8] = {a.radius, a.halfLength, a.centre.x, a.centre.y, a.centre.z, a.axis.x, a.axis.y, a.axis.z};
    const float kb[8] = {b.radius, b.halfLength, b.centre.x, b.centre.y, b.centre.z, b.axis.x, b.axis.y, b.axis.z};
    for (int i = 0; i < 8; ++i) {
        if (ka[i] != kb[i]) return ka[i] < kb[i];
    }
    return false;
}

bool ComputeCapsuleCapsuleInOrder(const S_CAPSULE& a, const S_CAPSULE& b, Vector4* pA, Vector4* pB,
                                  Vector4* normal) {
    S_SEGMENT sa, sb;
    GetCapsuleSegment(a, &sa);
    GetCapsuleSegment(b, &sb);
    Vector4 cA, cB;
    // Cores that touch within the segment test's tolerance touch, whatever the radii:
    // the same answer in both orders.
    const bool coresApart = ComputeSegmentSegment(sa, sb, &cA, &cB, nullptr);
    Vector4 d = WithW(cA - cB, 0.0f);
    const float D = Length3(d);
    if (IsNearZero3(d, COLLISION_FINE_EPSILON)) {
        // Touching cores: across both axes, or across A's when they are parallel either
        // way (anti-parallel axes have a zero cross product too).
        const Vector4 cross = Cross3V(a.axis, b.axis);
        d = IsNearZero3(cross, COLLISION_EPSILON) ? PerpendicularOf(a.axis) : cross;
    }
    const Vector4 u = UnitOr(d, PerpendicularOf(a.axis));
    *pA = W1(cA - u * a.radius);
    *pB = W1(cB + u * b.radius);
    if (coresApart && D > a.radius + b.radius) return true;
    if (normal != nullptr) *normal = -u;
    return false;
}

}  // namespace

// Capsules that just touch (core distance equal to the sum of the radii) were decided
// by the rounding of the core distance, which differs with the order of the segments:
// the pair is always computed in one order of the two records and mirrored back.
bool ComputeCapsuleCapsule(const S_CAPSULE& a, const S_CAPSULE& b, Vector4* pA, Vector4* pB, Vector4* normal) {
    if (!IsCapsuleOrderedBefore(b, a)) return ComputeCapsuleCapsuleInOrder(a, b, pA, pB, normal);
    const bool apart = ComputeCapsuleCapsuleInOrder(b, a, pB, pA, normal);
    if (!apart && normal != nullptr) *normal = WithW(-*normal, 0.0f);
    return apart;
}

bool ComputeCapsuleSegment(const S_CAPSULE& a, const S_SEGMENT& b, Vector4* pA, Vector4* pB, Vector4* normal) {
    S_SEGMENT sa;
    GetCapsuleSegment(a, &sa);
    Vector4 cA, cB;
    const bool coresApart = ComputeSegmentSegment(sa, b, &cA, &cB, nullptr);
    Vector4 d = coresApart ? WithW(cA - cB, 0.0f) : Cross3V(GetSegmentDirection(sa), GetSegmentDirection(b));
    // Parallel cores that touch: across A's axis.
    const Vector4 u = UnitOr(d, PerpendicularOf(a.axis));
    *pA = W1(cA - u * a.radius);
    *pB = cB;
    if (coresApart && Length3(cA - cB) > a.radius) return true;
    if (normal != nullptr) *normal = -u;
    return false;
}

bool IntersectSegmentTriangle(const S_TRIANGLE& t, const S_SEGMENT& s) {
    const float s0 = GetPlaneDistance(t.plane, s.p0), s1 = GetPlaneDistance(t.plane, s.p1);
    if (s0 * s1 > 0.0f) return false;
    S_RAY ray;
    SegmentToRay(s, &ray);
    Vector4 point, normal;
    return CastRayTriangle(&point, &normal, t, ray, nullptr);
}

bool ComputeTriangleSegment(const S_TRIANGLE& t, const S_SEGMENT& s, Vector4* pA, Vector4* pB, Vector4* normal) {
    float best = FLT_MAX;
    const Vector4* v = t.vertex;
    const S_SEGMENT edges[3] = {{v[1], v[0]}, {v[2], v[1]}, {v[0], v[2]}};
    for (const S_SEGMENT& edge : edges) {
        Vector4 e, q;
        ComputeSegmentSegment(edge, s, &e, &q, nullptr);
        const float d2 = Dot3V(e - q, e - q);
        if (d2 < best) {
            best = d2;
            *pA = e;
            *pB = q;
        }
    }
    for (const Vector4* p : {&s.p0, &s.p1}) {
        const Vector4 q = ProjectOnPlaneW0(t.plane, *p);
        const float d2 = Dot3V(q - *p, q - *p);
        if (IsPointInTrianglePrism(t, q) && d2 < best) {
            best = d2;
            *pA = q;
            *pB = *p;
        }
    }
    if (!IntersectSegmentTriangle(t, s)) return true;
    if (normal != nullptr) {
        // The plane normal, turned from the triangle toward the segment.
        Vector4 n = WithW(t.plane.nd, 0.0f);
        const Vector4 centroid = (v[0] + v[1] + v[2]) * 0.33333334f;
        if (Dot3V(n, (s.p0 + s.p1) * 0.5f - centroid) < 0.0f) n = -n;
        *normal = n;
    }
    return false;
}

namespace {

// Closest points of a shape X and a capsule via its core: true when apart.
template <typename ClosestToCore, typename Finish>
bool CapsuleClosest(Vector4* pX, Vector4* pC, const S_CAPSULE& c, ClosestToCore closestToCore, Finish finish) {
    S_SEGMENT core;
    GetCapsuleSegment(c, &core);
    Vector4 x, s;
    if (!closestToCore(core, &x, &s)) return false;
    const Vector4 toX = x - s;
    // A shape point no farther from the core than the radius touches the capsule, also
    // when the inside test rounds the other way; a zero radius with the point on the
    // core would otherwise divide zero by zero.
    if (IsPointInCapsule(c, x) || !(Dot3V(toX, toX) > c.radius * c.radius)) return false;
    *pX = x;
    *pC = s + toX * (c.radius / Length3(toX));
    finish(pX, pC);
    return true;
}

// Penetration of a shape X (centre cX) and a capsule from their core closest points.
bool CapsulePenetration(Vector4* pX, Vector4* pC, const S_CAPSULE& c, const S_SEGMENT& core, Vector4 x, Vector4 s,
                        bool apart, const Vector4& cX, const Vector4& fallback, Vector4* normal) {
    Vector4 d;
    if (IsNearlyEqualPoint(x, s, COLLISION_EPSILON)) {
        // The core touches X: push out along the line from X's centre to the core.
        Vector4 q;
        GetSegmentPointClamped(core, &q, GetSegmentParameter(core, cX));
        d = WithW(q - cX, 0.0f);
        apart = false;
    } else {
        d = WithW(x - s, 0.0f);
    }
    // A core through X's centre leaves no direction: use the given one.
    const Vector4 u = UnitOr(d, fallback);
    const float sign = apart ? 1.0f : -1.0f;
    *pX = x;
    *pC = s + u * (sign * c.radius);
    if (apart && !IsPointInCapsule(c, x)) return false;
    if (normal == nullptr) return true;
    Vector4 n;
    if (IsNearlyEqualPoint(*pX, *pC, COLLISION_EPSILON)) {
        const float t = GetSegmentParameter(core, *pC);
        Vector4 target;
        if (t >= 0.0f && t <= 1.0f) {
            GetClosestPointOnSegment(core, &target, *pC);
        } else {
            target = GetCapsuleEndPoint(c, t > 1.0f);
        }
        n = UnitOr(WithW(target - *pC, 0.0f), u);
    } else {
        n = u * -sign;
        if (Dot3V(n, *pX - *pC) < 0.0f) n = -n;
    }
    *normal = WithW(n, 0.0f);
    return true;
}

}  // namespace

bool ComputeAabbCapsule(Vector4* pBox, Vector4* pCapsule, const S_AABB& box, const S_CAPSULE& capsule) {
    return CapsuleClosest(
        pBox, pCapsule, capsule, [&](const S_SEGMENT& core, Vector4* x, Vector4* s) { return ComputeAabbSegment(x, s, box, core); },
        [](Vector4* a, Vector4* b) { *a = W1(*a), *b = W1(*b); });
}

bool ComputeOrientedBoxCapsule(Vector4* pBox, Vector4* pCapsule, const S_ORIENTED_BOX& box, const S_CAPSULE& capsule) {
    return CapsuleClosest(
        pBox, pCapsule, capsule,
        [&](const S_SEGMENT& core, Vector4* x, Vector4* s) {
            S_BOX_SEGMENT_PAIR pair;
            MakeOrientedBoxSegmentSat(&pair, box, core);
            return ComputeOrientedBoxSegment(pair, x, s);
        },
        [](Vector4* a, Vector4* b) { *a = W1(*a), *b = W1(*b); });
}

bool ComputeCapsuleTriangle(Vector4* pTriangle, Vector4* pCapsule, const S_TRIANGLE& triangle, const S_CAPSULE& capsule) {
    // The triangle point keeps the w its inputs carry.
    return CapsuleClosest(
        pTriangle, pCapsule, capsule,
        [&](const S_SEGMENT& core, Vector4* x, Vector4* s) { return ComputeTriangleSegment(triangle, core, x, s, nullptr); },
        [](Vector4*, Vector4*) {});
}

bool ComputeAabbCapsulePenetration(Vector4* pBox, Vector4* pCapsule, const S_AABB& box, const S_CAPSULE& capsule,
                                   Vector4* normal) {
    S_SEGMENT core;
    GetCapsuleSegment(capsule, &core);
    Vector4 x, s;
    const bool apart = ComputeAabbSegment(&x, &s, box, core);
    const bool hit = CapsulePenetration(pBox, pCapsule, capsule, core, x, s, apart, (box.maximum + box.minimum) * 0.5f,
                                        PerpendicularOf(capsule.axis), normal);
    *pBox = W1(*pBox);
    *pCapsule = W1(*pCapsule);
    return hit;
}

bool ComputeOrientedBoxCapsulePenetration(Vector4* pBox, Vector4* pCapsule, const S_ORIENTED_BOX& box,
                                          const S_CAPSULE& capsule, Vector4* normal) {
    S_SEGMENT core;
    GetCapsuleSegment(capsule, &core);
    S_BOX_SEGMENT_PAIR pair;
    MakeOrientedBoxSegmentSat(&pair, box, core);
    Vector4 x, s;
    const bool apart = ComputeOrientedBoxSegment(pair, &x, &s);
    const bool hit = CapsulePenetration(pBox, pCapsule, capsule, core, x, s, apart, box.centre,
                                        PerpendicularOf(capsule.axis), normal);
    *pBox = W1(*pBox);
    *pCapsule = W1(*pCapsule);
    return hit;
}

bool ComputeTriangleCapsulePenetration(Vector4* pTriangle, Vector4* pCapsule, const S_TRIANGLE& triangle,
                                       const S_CAPSULE& capsule, Vector4* normal) {
    S_SEGMENT core;
    GetCapsuleSegment(capsule, &core);
    Vector4 x, s;
    const bool apart = ComputeTriangleSegment(triangle, core, &x, &s, nullptr);
    const Vector4 centroid = (triangle.vertex[0] + triangle.vertex[1] + triangle.vertex[2]) * 0.33333334f;
    const Vector4 planeNormal = UnitOr(WithW(triangle.plane.nd, 0.0f), PerpendicularOf(capsule.axis));
    return CapsulePenetration(pTriangle, pCapsule, capsule, core, x, s, apart, centroid, planeNormal, normal);
}

}  // namespace fzgl
