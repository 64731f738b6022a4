#include "engine/collision/BoxBox.h"

#include <bit>
#include <cfloat>
#include <cstddef>
#include <cmath>
#include <cstring>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/SegmentPairs.h"
#include "engine/collision/ShapeOps.h"
#include "engine/collision/Support.h"

namespace fzgl {

namespace {

float Half(const S_ORIENTED_BOX& b, int i) { return (&b.halfExtents.x)[i]; }

// A separation that is not a number separates; so does one below -slack, the rounding
// the depth may carry. Without the slack, boxes that touch exactly (a flat box lying on
// a point, say) would overlap in one order and not in the other, since the projected
// distance is exactly zero in one box's frame and a rounding residue in the other's.
bool BoxPairSeparates(float s, float slack) { return !(s >= -slack); }

// A bound on the rounding of a depth: a few float steps of the sizes that enter it. It
// is the same number in either order of the boxes (the centre difference taken on the
// world axes, the two boxes' sums added last), so the two orders draw one line.
float BoxPairSlack(const S_ORIENTED_BOX& A, const S_ORIENTED_BOX& B, const Vector4& d) {
    const float sizeA = Half(A, 0) + Half(A, 1) + Half(A, 2);
    const float sizeB = Half(B, 0) + Half(B, 1) + Half(B, 2);
    const float offset = std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
    return 8.0f * FLT_EPSILON * (offset + (sizeA + sizeB));
}

// The vertex of a box farthest along dir, or the edge there when dir is across one of
// its axes (within COLLISION_EPSILON). Returns the number of points: 1 or 2.
int ExtremeFeature(const S_ORIENTED_BOX& box, const Vector4& dir, Vector4* p0, Vector4* p1) {
    Vector4 point = box.centre;
    int edgeAxis = -1;
    for (int m = 0; m < 3; ++m) {
        const float k = Dot3V(box.axis[m], dir);
        if (std::fabs(k) > COLLISION_EPSILON) {
            point = point + box.axis[m] * (k > 0.0f ? Half(box, m) : -Half(box, m));
        } else if (edgeAxis < 0) {
            edgeAxis = m;
        }
    }
    if (edgeAxis < 0) {
        *p0 = point;
        return 1;
    }
    const Vector4 along = box.axis[edgeAxis] * Half(box, edgeAxis);
    *p0 = point - along;
    *p1 = point + along;
    return 2;
}

// The incident box's deepest point along -c, clamped onto the reference face.
void FaceContact(const S_ORIENTED_BOX& reference, int k, const Vector4& c, const S_ORIENTED_BOX& incident,
                 Vector4* facePoint, Vector4* deepPoint) {
    Vector4 s;
    GetOrientedBoxSupport(incident, &s, WithW(-c, 0.0f));
    const Vector4 rel = s - reference.centre;
    Vector4 p = reference.centre;
    for (int m = 0; m < 3; ++m) {
        float coordinate = Dot3V(rel, reference.axis[m]);
        if (m != k) coordinate = std::fmin(std::fmax(coordinate, -Half(reference, m)), Half(reference, m));
        p = p + reference.axis[m] * coordinate;
    }
    const float K = Dot3V(p - (reference.centre + c * Half(reference, k)), c);
    *deepPoint = p;
    *facePoint = K >= -COLLISION_FINE_EPSILON ? p : p - c * K;
}

}  // namespace

// The overlap test writes every term before anything reads it: only the references and
// the normal's w need setting here.
void InitBoxPair(S_BOX_SAT_STATE* pair, const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b) {
    pair->normal = Vector4{0, 0, 0, 0};
    pair->axis = 0;
    pair->a = &a;
    pair->b = &b;
}

bool OverlapBoxBox(S_BOX_SAT_STATE* pair, const Vector4& d) {
    const S_ORIENTED_BOX &A = *pair->a, &B = *pair->b;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            pair->R[i][j] = Dot3V(A.axis[i], B.axis[j]);
            pair->absR[i][j] = std::fabs(pair->R[i][j]);
        }
        pair->t[i] = Dot3V(d, A.axis[i]);
    }
    const float slack = BoxPairSlack(A, B, d);
    for (int i = 0; i < 3; ++i) {
        float s = Half(A, i) - std::fabs(pair->t[i]);
        for (int j = 0; j < 3; ++j) s += pair->absR[i][j] * Half(B, j);
        pair->depth[i] = s;
        if (BoxPairSeparates(s, slack)) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float s = Half(B, j) - std::fabs(Dot3V(d, B.axis[j]));
        for (int i = 0; i < 3; ++i) s += pair->absR[i][j] * Half(A, i);
        pair->depth[3 + j] = s;
        if (BoxPairSeparates(s, slack)) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float& s = pair->depth[6 + i * 3 + j];
            // Ai x Bj is R[i1][j] A(i2) - R[i2][j] A(i1) on A's axes and likewise on B's:
            // with one of those entries near zero it lies along a face axis already
            // tested, and is skipped. Both boxes' entries are asked so the choice is the
            // same in either order of the boxes.
            if (pair->absR[i1][j] <= COLLISION_EPSILON || pair->absR[i2][j] <= COLLISION_EPSILON ||
                pair->absR[i][j1] <= COLLISION_EPSILON || pair->absR[i][j2] <= COLLISION_EPSILON) {
                s = FLT_MAX;
                continue;
            }
            s = Half(A, i1) * pair->absR[i2][j] + Half(A, i2) * pair->absR[i1][j] + Half(B, j1) * pair->absR[i][j2] +
                Half(B, j2) * pair->absR[i][j1] - std::fabs(pair->t[i2] * pair->R[i1][j] - pair->t[i1] * pair->R[i2][j]);
            if (BoxPairSeparates(s, slack)) return false;
        }
    }
    return true;
}

void SelectLeastPenetrationAxis(S_BOX_SAT_STATE* pair) {
    uint64_t best = 0;
    for (uint64_t k = 1; k < 6; ++k) {
        if (pair->depth[k] < pair->depth[best]) best = k;
    }
    // Every edge's scaled depth first, apart from the choice: the roots and divisions
    // then overlap instead of waiting on each other's comparisons. An edge skipped by the
    // overlap test may divide by zero here; its value is never used.
    float scaled[9];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const float a = pair->R[(i + 1) % 3][j], b = pair->R[(i + 2) % 3][j];
            // An edge axis wins only when it is more than 0.05% shallower than a face.
            scaled[i * 3 + j] = pair->depth[6 + i * 3 + j] / std::sqrt(a * a + b * b) * 1.0005f;
        }
    }
    for (int k = 6; k < 15; ++k) {
        if (pair->depth[k] == FLT_MAX) continue;
        // Dividing by the cross product's length (at most 1) only deepens an edge, so an
        // edge already deeper than the best axis is left unscaled: it cannot win.
        if (pair->depth[k] * 1.0005f > pair->depth[best] * 1.00001f) continue;
        pair->depth[k] = scaled[k - 6];
        if (pair->depth[k] < pair->depth[best]) best = static_cast<uint64_t>(k);
    }
    pair->axis = best;
}

void ContactBoxBox(S_BOX_SAT_STATE* pair, Vector4* pointA, Vector4* pointB, const Vector4& d, Vector4* normal) {
    const S_ORIENTED_BOX &A = *pair->a, &B = *pair->b;
    const int k = static_cast<int>(pair->axis);
    if (k < 3) {
        const float side = Dot3V(A.axis[k], d);
        const Vector4 c = WithW(side > 0.0f ? A.axis[k] : -A.axis[k], 0.0f);
        FaceContact(A, k, c, B, pointA, pointB);
        pair->normal = c;
    } else if (k < 6) {
        const int m = k - 3;
        const float side = Dot3V(B.axis[m], d);
        const Vector4 c = WithW(side > 0.0f ? -B.axis[m] : B.axis[m], 0.0f);  // toward A; a zero dot keeps +
        FaceContact(B, m, c, A, pointB, pointA);
        pair->normal = c;
    } else {
        const int i = (k - 6) / 3, j = (k - 6) % 3;
        Vector4 n = WithW(Cross3V(A.axis[i], B.axis[j]), 0.0f);
        n = n * (1.0f / Length3(n));
        if (Dot3V(n, d) < 0.0f) n = -n;
        Vector4 a0, a1, b0, b1;
        const int na = ExtremeFeature(A, n, &a0, &a1);
        const int nb = ExtremeFeature(B, -n, &b0, &b1);
        if (na == 2 && nb == 2) {
            ComputeSegmentSegment(S_SEGMENT{a0, a1}, S_SEGMENT{b0, b1}, pointA, pointB, nullptr);
        } else if (na == 2) {
            GetClosestPointOnSegment(S_SEGMENT{a0, a1}, pointA, b0);
            *pointB = b0;
        } else if (nb == 2) {
            *pointA = a0;
            GetClosestPointOnSegment(S_SEGMENT{b0, b1}, pointB, a0);
        } else {
            *pointA = a0;
            *pointB = b0;
        }
        pair->normal = n;
    }
    *pointA = WithW(*pointA, 1.0f);
    *pointB = WithW(*pointB, 1.0f);
    if (Dot3V(pair->normal, d) < 0.0f) pair->normal = -pair->normal;
    if (normal != nullptr) *normal = WithW(pair->normal, 0.0f);
}

void ClosestPointsBoxBoxApart(const S_BOX_SAT_STATE& pair, Vector4* pointA, Vector4* pointB, const Vector4& start) {
    Vector4 pa, pb;
    GetOrientedBoxSupport(*pair.a, &pa, start);
    GetClosestPointOnOrientedBox(*pair.b, &pb, pa);
    GetClosestPointOnOrientedBox(*pair.a, &pa, pb);
    GetClosestPointOnOrientedBox(*pair.b, &pb, pa);
    GetClosestPointOnOrientedBox(*pair.a, &pa, pb);
    *pointA = WithW(pa, 1.0f);
    *pointB = WithW(pb, 1.0f);
}

bool OverlapIntervalBoxes(const S_AABB& a, const S_AABB& b) { return AabbOverlap(a, b); }

bool AabbOverlap(const S_AABB& a, const S_AABB& b) {
    return !(a.minimum.x > b.maximum.x || b.minimum.x > a.maximum.x || a.minimum.y > b.maximum.y ||
             b.minimum.y > a.maximum.y || a.minimum.z > b.maximum.z || b.minimum.z > a.maximum.z);
}

void ClosestPointsIntervalBoxesApart(const S_AABB& a, const S_AABB& b, Vector4* pointA, Vector4* pointB) {
    const Vector4 toB = (b.maximum + b.minimum) * 0.5f - (a.maximum + a.minimum) * 0.5f;
    Vector4 s, pb, pa;
    GetAabbSupport(a, &s, toB);
    GetClosestPointOnAabb(b, &pb, s);
    GetClosestPointOnAabb(a, &pa, pb);
    *pointA = WithW(pa, 1.0f);
    *pointB = WithW(pb, 1.0f);
}

void ContactIntervalBoxes(const S_AABB& a, const S_AABB& b, Vector4* pointA, Vector4* pointB, Vector4* normal) {
    const Vector4 c = (b.maximum + b.minimum) * 0.5f - (a.maximum + a.minimum) * 0.5f;
    const Vector4 sizeA = a.maximum - a.minimum, sizeB = b.maximum - b.minimum;
    float overlap[3];
    for (int i = 0; i < 3; ++i) overlap[i] = ((&sizeA.x)[i] + (&sizeB.x)[i]) * 0.5f - std::fabs((&c.x)[i]);
    int k = overlap[1] < overlap[0] ? 1 : 0;
    if (overlap[2] <= overlap[k]) k = 2;
    Vector4 push{0, 0, 0, 0};
    (&push.x)[k] = (&c.x)[k] < 0.0f ? -overlap[k] : overlap[k];
    S_AABB moved{b.maximum + push, b.minimum + push};
    SeparateEqualIntervalBounds(&moved);
    ClosestPointsIntervalBoxesApart(a, moved, pointA, pointB);
    *pointB = WithW(*pointB - push, 1.0f);
    if (normal != nullptr) {
        Vector4 n{0, 0, 0, 0};
        (&n.x)[k] = (&c.x)[k] < 0.0f ? -1.0f : 1.0f;
        *normal = n;
    }
}

// The separating test rounds differently with the roles exchanged, so a pair that
// grazes within rounding could answer differently in the two orders; every box pair
// entry runs in one order of the two records and mirrors its outputs.
// The order is memcmp's (the first byte that differs, unsigned), read eight bytes at a
// time in place: every box pair entry asks it, and the library call cost more than the
// compare itself.
bool BoxesInOrder(const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b) {
    static_assert(sizeof(S_ORIENTED_BOX) % 8 == 0, "the boxes are compared in whole words");
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(&a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t at = 0; at < sizeof a; at += 8) {
        uint64_t wa, wb;
        std::memcpy(&wa, pa + at, 8);
        std::memcpy(&wb, pb + at, 8);
        if (wa == wb) continue;
        if constexpr (std::endian::native == std::endian::little) {
            wa = __builtin_bswap64(wa);
            wb = __builtin_bswap64(wb);
        }
        return wa < wb;
    }
    return true;
}

bool BoxesOverlap(const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b) {
    if (!BoxesInOrder(a, b)) return BoxesOverlap(b, a);
    S_BOX_SAT_STATE pair;
    InitBoxPair(&pair, a, b);
    return OverlapBoxBox(&pair, WithW(b.centre - a.centre, 0.0f));
}

bool BoxBoxPenetration(Vector4* pointA, Vector4* pointB, const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b,
                       Vector4* normal) {
    if (!BoxesInOrder(a, b)) {
        const bool hit = BoxBoxPenetration(pointB, pointA, b, a, normal);
        if (hit && normal != nullptr) *normal = Vector4{-normal->x, -normal->y, -normal->z, normal->w};
        return hit;
    }
    S_BOX_SAT_STATE pair;
    InitBoxPair(&pair, a, b);
    const Vector4 d = WithW(b.centre - a.centre, 0.0f);
    if (!OverlapBoxBox(&pair, d)) return false;
    SelectLeastPenetrationAxis(&pair);
    ContactBoxBox(&pair, pointA, pointB, d, normal);
    return true;
}

bool BoxBoxClosestPoints(Vector4* pointA, Vector4* pointB, const S_ORIENTED_BOX& a, const S_ORIENTED_BOX& b) {
    // The answer in the one order; the points (an estimate that starts from A) in the
    // order given, so that moving both boxes moves the points with them.
    if (BoxesOverlap(a, b)) return false;
    S_BOX_SAT_STATE pair;
    InitBoxPair(&pair, a, b);
    const Vector4 d = WithW(b.centre - a.centre, 0.0f);
    OverlapBoxBox(&pair, d);
    ClosestPointsBoxBoxApart(pair, pointA, pointB, d);
    return true;
}

namespace {
S_ORIENTED_BOX ToBox(const S_AABB& b) {
    S_ORIENTED_BOX o;
    AabbToOrientedBox(&o, b);
    return o;
}
}  // namespace

bool OrientedBoxOverlapsAabb(const S_ORIENTED_BOX& a, const S_AABB& b) { return BoxesOverlap(a, ToBox(b)); }
bool OrientedBoxAabbClosestPoints(Vector4* pointA, Vector4* pointB, const S_ORIENTED_BOX& a, const S_AABB& b) {
    return BoxBoxClosestPoints(pointA, pointB, a, ToBox(b));
}
bool OrientedBoxAabbPenetration(Vector4* pointA, Vector4* pointB, const S_ORIENTED_BOX& a, const S_AABB& b,
                                Vector4* normal) {
    return BoxBoxPenetration(pointA, pointB, a, ToBox(b), normal);
}
bool AabbOrientedBoxPenetration(Vector4* pointA, Vector4* pointB, const S_AABB& a, const S_ORIENTED_BOX& b,
                                Vector4* normal) {
    if (!OrientedBoxAabbPenetration(pointB, pointA, b, a, normal)) return false;
    if (normal != nullptr) *normal = WithW(-*normal, 0.0f);
    return true;
}
bool AabbAabbClosestPointsIfApart(Vector4* pointA, Vector4* pointB, const S_AABB& a, const S_AABB& b) {
    if (AabbOverlap(a, b)) return false;
    ClosestPointsIntervalBoxesApart(a, b, pointA, pointB);
    return true;
}
bool AabbAabbContactIfOverlapping(Vector4* pointA, Vector4* pointB, const S_AABB& a, const S_AABB& b, Vector4* normal) {
    if (!AabbOverlap(a, b)) return false;
    ContactIntervalBoxes(a, b, pointA, pointB, normal);
    return true;
}

}  // namespace fzgl
