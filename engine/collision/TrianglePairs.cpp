/*
 * Tests two triangles in two independent ways. The contact test measures both face normals and the
 * nine edge cross products as separating axes, then builds its points from the axis of least
 * overlap. The overlap test fills the pair's signed plane distances, turns B's into the points
 * where B meets A's plane, and clips the segment between them to A. The closest-point search runs
 * the overlap test first and goes on only when it finds none.
 */
#include "engine/collision/TrianglePairs.h"

#include <cmath>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/Geometry.h"
#include "engine/collision/SegmentPairs.h"
#include "engine/collision/Support.h"

namespace fzgl {

namespace {

Vector4 PairCentroid(const S_TRIANGLE& t) { return (t.vertex[0] + t.vertex[1] + t.vertex[2]) * 0.33333334f; }
Vector4 Edge(const S_TRIANGLE& t, int i) { return t.vertex[(i + 1) % 3] - t.vertex[i]; }
const Vector4& SupportVertex(const S_TRIANGLE& t, const Vector4& d) { return t.vertex[GetTriangleSupportIndex(t, d)]; }

}  // namespace

float TriangleAxisSeparation(const S_TRIANGLE& a, const S_TRIANGLE& b, const Vector4& cA, const Vector4& cB,
                             const Vector4& reference, Vector4* axis) {
    // Both callers here pass A's centroid minus B's, so the axis ends up pointing from B to A.
    if (Dot3V(*axis, reference) < 0.0f) *axis = WithW(-*axis, axis->w);
    const Vector4& pA = SupportVertex(a, -*axis);
    const Vector4& pB = SupportVertex(b, *axis);
    // Centroid distance along the axis minus how far each triangle reaches toward the other.
    // Centroids 5 apart with reaches of 2 and 1 give a gap of 2; reaches of 3 and 4 give -2.
    return std::fabs(Dot3V(*axis, cA - cB)) - (std::fabs(Dot3V(*axis, pA - cA)) + std::fabs(Dot3V(*axis, pB - cB)));
}

bool ContactTriangleTriangle(Vector4* pointA, Vector4* pointB, const S_TRIANGLE& a, const S_TRIANGLE& b, Vector4* normal) {
    const Vector4 cA = PairCentroid(a), cB = PairCentroid(b), r = cA - cB;
    float best = -3.4028235e38f;
    int bestIndex = -1;
    Vector4 bestAxis{0, 0, 0, 0};
    for (int f = 0; f < 2; ++f) {
        Vector4 axis = WithW((f == 0 ? a : b).plane.nd, 0.0f);
        const float s = TriangleAxisSeparation(a, b, cA, cB, r, &axis);
        if (s > 0.0f) return false;
        // All separations kept here are zero or negative, so the largest is the shallowest
        // overlap: -0.2 replaces -0.5. The strict comparison leaves A's face in place on a tie.
        if (s > best) best = s, bestAxis = axis, bestIndex = f;
    }
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
            Vector4 c = Cross3V(Edge(a, j), Edge(b, k));
            // Parallel edges give no usable axis, and the division by the length below would blow
            // up on a product near zero.
            if (std::fabs(c.x) <= COLLISION_EPSILON && std::fabs(c.y) <= COLLISION_EPSILON &&
                std::fabs(c.z) <= COLLISION_EPSILON) {
                continue;  // parallel edges
            }
            c = c * (1.0f / std::sqrt(Dot3V(c, c)));
            const float s = TriangleAxisSeparation(a, b, cA, cB, r, &c);
            if (s > 0.0f) return false;
            // A winning edge is stored 10% deeper, so a later edge may still replace it.
            if (s > best) best = s * 1.1f, bestAxis = c, bestIndex = 2 + 3 * j + k;
        }
    }
    // Every separation not a number (values beyond the float range): no axis was
    // measured and no contact can be built from one.
    if (bestIndex < 0) return false;
    if (bestIndex == 0 || bestIndex == 1) {
        const S_TRIANGLE& face = bestIndex == 0 ? a : b;
        const S_TRIANGLE& other = bestIndex == 0 ? b : a;
        // The other triangle's vertex deepest toward the face (the axis points from B to A).
        const Vector4 p = SupportVertex(other, bestIndex == 0 ? bestAxis : -bestAxis);
        // The foot lies on the face's plane and is not clamped to the triangle's edges.
        const Vector4 foot = ProjectOnPlaneW0(face.plane, p);
        *(bestIndex == 0 ? pointB : pointA) = p;
        *(bestIndex == 0 ? pointA : pointB) = foot;
    } else {
        // Undoes 2 + 3 * j + k: index 9 gives i = 7, so j = 2 and k = 1, which is A's edge 2-0
        // against B's edge 1-2.
        const int i = bestIndex - 2, j = i / 3, k = i % 3;
        ComputeSegmentSegment(S_SEGMENT{a.vertex[j], a.vertex[(j + 1) % 3]}, S_SEGMENT{b.vertex[k], b.vertex[(k + 1) % 3]},
                              pointA, pointB, nullptr);
    }
    *pointA = WithW(*pointA, 1.0f);
    *pointB = WithW(*pointB, 1.0f);
    if (normal != nullptr) {
        Vector4 n = WithW(bestAxis, 0.0f);
        // r runs from B to A, so a normal that agrees with it is turned round to point from A to
        // B.
        if (Dot3V(n, r) > 0.0f) n = -n;
        *normal = n;
    }
    return true;
}

// Fills all six distances before it answers; the crossing test relies on the last three.
bool RejectTrianglePairByPlanes(S_TRIANGLE_PAIR* pair) {
    const S_TRIANGLE &a = *pair->a, &b = *pair->b;
    for (int i = 0; i < 3; ++i) {
        pair->distance[i] = GetPlaneDistance(b.plane, a.vertex[i]);
        pair->distance[3 + i] = GetPlaneDistance(a.plane, b.vertex[i]);
    }
    // Both comparisons are strict, so a vertex exactly on the plane keeps the pair alive, and so
    // do coplanar triangles.
    auto oneSide = [](const float* d) {
        return (d[0] > 0.0f && d[1] > 0.0f && d[2] > 0.0f) || (d[0] < 0.0f && d[1] < 0.0f && d[2] < 0.0f);
    };
    return !oneSide(pair->distance) && !oneSide(pair->distance + 3);
}

int GetTrianglePlaneCrossings(const S_TRIANGLE& b, const float d[3], Vector4 out[3]) {
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const int n = (i + 1) % 3;
        // Distances 1 and -3 give t = 0.25, a quarter of the way along the edge. A vertex on the
        // plane makes the product zero for both its edges and is added once, by the edge that
        // starts there.
        if (d[i] * d[n] < 0.0f) {
            const float t = d[i] / (d[i] - d[n]);
            out[count++] = WithW(b.vertex[i] * (1.0f - t) + b.vertex[n] * t, 0.0f);
        } else if (d[i] == 0.0f) {
            out[count++] = WithW(b.vertex[i], 0.0f);
        }
    }
    return count;
}

bool TriangleCrossesTriangle(S_TRIANGLE_PAIR* pair) {
    if (!RejectTrianglePairByPlanes(pair)) return false;
    const S_TRIANGLE& a = *pair->a;
    Vector4 inner[3];
    // These point into A as long as its normal agrees with its winding. They are not unit length,
    // which is enough because only signs and ratios are used.
    for (int i = 0; i < 3; ++i) inner[i] = Cross3V(a.plane.nd, Edge(a, i));
    Vector4 points[3];
    const int count = GetTrianglePlaneCrossings(*pair->b, pair->distance + 3, points);
    if (count == 0) return false;
    // The crossing segment (the first two points) meets A exactly when some part of it
    // lies inside all three edge half-planes: clip it against them in turn. (Counting
    // how many edges each end passes before failing would call a segment that passes
    // outside a corner a crossing.)
    const Vector4 q0 = points[0], q1 = count > 1 ? points[1] : points[0];
    // lo and hi bound the part of q0-q1 still inside. With f0 = -1 and f1 = 3 the segment enters
    // at 0.25, so lo rises to that; lo above hi means nothing is left. A single point has q0 equal
    // to q1 and is simply kept or rejected.
    float lo = 0.0f, hi = 1.0f;
    for (int i = 0; i < 3 && lo <= hi; ++i) {
        const float f0 = Dot3V(q0 - a.vertex[i], inner[i]), f1 = Dot3V(q1 - a.vertex[i], inner[i]);
        if (f0 < 0.0f && f1 < 0.0f) return false;
        if (f0 < 0.0f) lo = std::fmax(lo, f0 / (f0 - f1));
        if (f1 < 0.0f) hi = std::fmin(hi, f0 / (f0 - f1));
    }
    return lo <= hi;
}

bool OverlapTriangleTriangle(const S_TRIANGLE& a, const S_TRIANGLE& b) {
    S_TRIANGLE_PAIR pair{&a, &b, {}};
    return TriangleCrossesTriangle(&pair);
}

bool ClosestPointsTriangleTriangle(Vector4* pointA, Vector4* pointB, const S_TRIANGLE& a, const S_TRIANGLE& b) {
    if (OverlapTriangleTriangle(a, b)) return false;
    const Vector4 toward = (b.vertex[0] + b.vertex[1] + b.vertex[2] - a.vertex[0] - a.vertex[1] - a.vertex[2]) * 0.33333334f;
    int far = 0;
    for (int i = 1; i < 3; ++i) {
        if (Dot3V(a.vertex[i], toward) > Dot3V(a.vertex[far], toward)) far = i;
    }
    Vector4 b1, a1, b2;
    // Each step takes the nearest point to the one before, so the gap can only shrink or stay. The
    // number of steps is fixed; nothing checks whether another would still shorten it.
    GetClosestPointOnTriangle(b, &b1, a.vertex[far]);
    GetClosestPointOnTriangle(a, &a1, b1);
    GetClosestPointOnTriangle(b, &b2, a1);
    *pointA = WithW(a1, 1.0f);
    *pointB = WithW(b2, 1.0f);
    return true;
}

}  // namespace fzgl
