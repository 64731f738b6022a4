/*
 * Builds convex bodies of eight corners and six planes, and collects points that span the overlap
 * of two of them: corners of one inside the other, and edges of one crossing planes of the other.
 * The builders share one numbering, with planes in low and high pairs and normals facing inwards,
 * so a distance of 0 or more is inside. They leave the masks alone; SetHexahedronPlaneMask opens a
 * body by disabling planes. IntersectHexahedra ignores the masks and adds to the caller's set,
 * while IntersectMaskedHexahedra obeys them and starts the set afresh.
 */
#include "engine/shadow/Hexahedron.h"

#include <cmath>

#include "engine/shadow/ShadowMath.h"

namespace fzgl {

using namespace shadowmath;

namespace {

// Every append is checked against the capacity: a caller's stale count cannot make a
// clip write past the 48 points of the set.
bool HexAppendPoint(ClipPointSet* set, const Vector4& p) {
    if (set->count >= kClipPointCapacity) return false;
    set->point[set->count++] = p;
    return true;
}

// A t above 1 extends past b, which the half-open edges rely on.
[[gnu::always_inline]] inline Vector4 HexLerp(const Vector4& a, const Vector4& b, float t) {
    const float s = 1.0f - t;
    return Vector4{s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w};
}

// A set bit means inside, so a code equal to kAllPlanes marks a corner inside the whole body. A
// point on a plane counts as inside, a NaN distance as outside. The distances are kept because the
// edge steps derive their crossing from them.
uint32_t HexOutcode(const Vector4& p, const ConvexHexahedron& body, float distances[6]) {
    uint32_t code = 0;
    for (int j = 0; j < 6; ++j) {
        distances[j] = Dot4(body.plane[j], p);
        if (distances[j] >= 0.0f) code |= kPlaneBits[j];
    }
    return code;
}

// The plane a point was computed on is skipped, since rounding could put the point just outside
// it.
bool HexInsideAllBut(const ConvexHexahedron& body, const Vector4& p, int skip) {
    for (int k = 0; k < 6; ++k)
        if (k != skip && !(Dot4(body.plane[k], p) >= 0.0f)) return false;
    return true;
}

// Unmasked edge step: edge body e's edge (a, b) against plane j of body p.
bool HexClipUnmasked(ClipPointSet* set, const ConvexHexahedron& e, const uint32_t codes[8], const float dist[8][6],
                     int a, int b, const ConvexHexahedron& p, int j) {
    // True means carry on, whether or not a point was found; only a full set returns false.
    if (((codes[a] ^ codes[b]) & kPlaneBits[j]) == 0) return true;
    const float da = dist[a][j], db = dist[b][j];
    // The distances differ in sign here, so their ratio gives the crossing: da 2 and db -6 give t
    // = 2 / 8 = 0.25, a quarter of the way from a to b.
    const float t = da / (da - db);
    // At t 0 the crossing is corner a itself, which lies on the plane and already counts as
    // inside. A NaN t fails as well.
    if (!(t > 0.0f && t <= 1.0f)) return true;
    const Vector4 point = HexLerp(e.corner[a], e.corner[b], t);
    if (!HexInsideAllBut(p, point, j)) return true;
    return HexAppendPoint(set, point);
}

// The masked steps, inlined into the intersection (a shadow worker runs it per receiver and
// per caster every frame); the public step functions call the same bodies.
[[gnu::always_inline]] inline bool HexInsideOther(const ConvexHexahedron& body, const Vector4& point, int skipPlane) {
    for (int j = 0; j < 6; ++j) {
        // A disabled plane does not bound the body, so it cannot reject a point.
        if (j == skipPlane || !IsPlaneEnabled(body, j)) continue;
        if (!(Dot4(body.plane[j], point) >= 0.0f)) return false;
    }
    return true;
}

[[gnu::always_inline]] inline void HexCrossOutcodes(HexahedronClipRecord* a, HexahedronClipRecord* b) {
    const auto side = [](HexahedronClipRecord* corners, const ConvexHexahedron& planes) {
        const ConvexHexahedron& body = *corners->body;
        // A disabled plane counts as inside; a NaN distance on an enabled one as outside.
        const uint32_t disabled = ~planes.planeMask & kAllPlanes;
        for (int i = 0; i < 8; ++i) {
            uint32_t code = disabled;
            for (int j = 0; j < 6; ++j) {
                const float d = Dot4(planes.plane[j], body.corner[i]);
                // Stored for disabled planes too; only the outcode takes the mask into account.
                corners->corner[i].distance[j] = d;
                if (d >= 0.0f) code |= kPlaneBits[j];
            }
            // Bits are only added, so a record must come fresh from InitClipRecord; one used
            // before would keep inside bits from another body.
            corners->corner[i].outcode |= code;
        }
    };
    side(a, *b->body);
    side(b, *a->body);
}

[[gnu::always_inline]] inline bool HexClipHalfOpen(const HexahedronClipRecord& edgeBody, int validCorner,
                                                   int otherCorner, const HexahedronClipRecord& planeBody, int plane,
                                                   Vector4* point) {
    // The edge is a ray from its valid corner through the other one and onwards, because the plane
    // that would end it is disabled. The other corner only gives the direction, so t has no upper
    // limit.
    const float dv = GetClipDistance(edgeBody, validCorner, plane);
    const float dw = GetClipDistance(edgeBody, otherCorner, plane);
    // Both corners on one side with the second farther away means the ray leaves the plane.
    // Distances 2 then 5 are rejected, while 5 then 2 cross at t = 5 / 3, beyond the second
    // corner.
    if (IsSameSideOfPlane(edgeBody, validCorner, otherCorner, plane) && std::fabs(dw) > std::fabs(dv)) return false;
    const float diff = dv - dw;
    // A ray almost parallel to the plane would divide by nearly zero and throw the point far away.
    if (std::fabs(diff) <= kShadowEpsilon) return false;
    const float t = dv / diff;
    // Drops a crossing at the start corner or behind it.
    if (!(t > 0.0f)) return false;
    const Vector4 p = HexLerp(edgeBody.body->corner[validCorner], edgeBody.body->corner[otherCorner], t);
    if (!HexInsideOther(*planeBody.body, p, plane)) return false;
    *point = p;
    return true;
}

[[gnu::always_inline]] inline bool HexClipMasked(const HexahedronClipRecord& edgeBody, int edge,
                                                 const HexahedronClipRecord& planeBody, int plane, Vector4* point) {
    const ConvexHexahedron& body = *edgeBody.body;
    const int a = kHexahedronEdges[edge][0], b = kHexahedronEdges[edge][1];
    // With exactly one valid corner the edge is a ray and has to start from that corner, hence the
    // swapped arguments in the second call. Any other edge is treated as a segment between its two
    // corners, and only when it is enabled.
    const bool validA = IsCornerValid(body, a), validB = IsCornerValid(body, b);
    if (validA && !validB) return HexClipHalfOpen(edgeBody, a, b, planeBody, plane, point);
    if (validB && !validA) return HexClipHalfOpen(edgeBody, b, a, planeBody, plane, point);
    if (!IsEdgeEnabled(body, edge)) return false;
    // Also guards the division below: corners on opposite sides have different distances.
    if (IsSameSideOfPlane(edgeBody, a, b, plane)) return false;
    const float da = GetClipDistance(edgeBody, a, plane), db = GetClipDistance(edgeBody, b, plane);
    const float t = da / (da - db);
    if (!(t > 0.0f && t <= 1.0f)) return false;
    const Vector4 p = HexLerp(body.corner[a], body.corner[b], t);
    if (!HexInsideOther(*planeBody.body, p, plane)) return false;
    *point = p;
    return true;
}

// The planes ClipMaskedEdge may accept a point on for this edge: all six for a half-open
// edge (a ray may cross a plane both its corners are outside of), the planes whose sides
// differ for an enabled closed edge, none otherwise.
[[gnu::always_inline]] inline uint32_t HexEdgeCandidates(const HexahedronClipRecord& r, int edge) {
    const ConvexHexahedron& body = *r.body;
    const int a = kHexahedronEdges[edge][0], b = kHexahedronEdges[edge][1];
    if (IsCornerValid(body, a) != IsCornerValid(body, b)) return kAllPlanes;
    if (!IsEdgeEnabled(body, edge)) return 0;
    // The exclusive or leaves the planes that separate the two corners: inside bits 0b011 and
    // 0b110 give 0b101, so two planes are tried.
    return (r.corner[a].outcode ^ r.corner[b].outcode) & kAllPlanes;
}

// Corner i from corner 0 and the three edge vectors, in the corner numbering (bit 4: +ex,
// bit 2: +ey, bit 1: +ez), each sum over all four components.
void HexCornersFromEdges(Vector4 corners[8], const Vector4& c0, const Vector4& ex, const Vector4& ey,
                         const Vector4& ez) {
    // Later corners are built from earlier ones, so the order matters: 3 needs 2, 5 and 6 need 4,
    // and 7 needs 6.
    corners[0] = c0;
    corners[1] = Add4(c0, ez);
    corners[2] = Add4(c0, ey);
    corners[3] = Add4(corners[2], ez);
    corners[4] = Add4(c0, ex);
    corners[5] = Add4(corners[4], ez);
    corners[6] = Add4(corners[4], ey);
    corners[7] = Add4(corners[6], ez);
}

}  // namespace

// The index bits choose the maximum on each axis, so corner 5 (4 + 1) is (max.x, min.y, max.z).
void MakeBoxCorners(Vector4 corners[8], const Vector4& min, const Vector4& max) {
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector4{(i & 4) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 1) ? max.z : min.z, 1.0f};
}

// Transforms one corner and scales three matrix rows into edge vectors, instead of transforming
// eight points. This works because the mapping is linear; w is carried through without a
// perspective divide.
void TransformBoxCorners(Vector4 corners[8], const Vector4& min, const Vector4& max, const Matrix44& matrix) {
    const Vector4 c0 = TransformRow(Vector4{min.x, min.y, min.z, 1.0f}, matrix);
    const Vector4 ex = Scale4(matrix.Row(0), max.x - min.x);
    const Vector4 ey = Scale4(matrix.Row(1), max.y - min.y);
    const Vector4 ez = Scale4(matrix.Row(2), max.z - min.z);
    HexCornersFromEdges(corners, c0, ex, ey, ez);
}

void MakeOrientedBoxCorners(Vector4 corners[8], const OrientedBox& box) {
    const Vector4& h0 = box.halfAxis0;
    const Vector4& h1 = box.halfAxis1;
    const Vector4& h2 = box.halfAxis2;
    // Corner 0 is the centre minus all three half axes, and each full edge is twice its half axis.
    // With centre x 10 and a half axis of 3 along x, the corners lie at 7 and 13.
    const Vector4 c0{box.centre.x - h0.x - h1.x - h2.x, box.centre.y - h0.y - h1.y - h2.y,
                     box.centre.z - h0.z - h1.z - h2.z, box.centre.w};
    HexCornersFromEdges(corners, c0, Scale4(h0, 2.0f), Scale4(h1, 2.0f), Scale4(h2, 2.0f));
}

void BuildHexahedronFromBox(ConvexHexahedron* body, const Vector4& min, const Vector4& max) {
    MakeBoxCorners(body->corner, min, max);
    // Each pair faces inwards from the low and the high side. With x from 2 to 5, a point at x 4
    // has distances 4 - 2 = 2 and 5 - 4 = 1. This needs min to be no greater than max on each
    // axis.
    body->plane[0] = Vector4{1, 0, 0, -min.x};
    body->plane[1] = Vector4{-1, 0, 0, max.x};
    body->plane[2] = Vector4{0, 1, 0, -min.y};
    body->plane[3] = Vector4{0, -1, 0, max.y};
    body->plane[4] = Vector4{0, 0, 1, -min.z};
    body->plane[5] = Vector4{0, 0, -1, max.z};
}

// The normalised half axes serve as face normals, so the axes must be perpendicular and of nonzero
// length for the planes to match the corners.
void BuildHexahedronFromOrientedBox(ConvexHexahedron* body, const OrientedBox& box) {
    MakeOrientedBoxCorners(body->corner, box);
    const Vector4* axes[3] = {&box.halfAxis0, &box.halfAxis1, &box.halfAxis2};
    for (int k = 0; k < 3; ++k) {
        const Vector4 n = Normalise3(*axes[k]);
        // Corner 0 lies on all three low faces and corner 7 on all three high ones, so these two
        // corners place all six planes.
        body->plane[2 * k] = Vector4{n.x, n.y, n.z, -Dot3(n, body->corner[0])};
        body->plane[2 * k + 1] = Vector4{-n.x, -n.y, -n.z, Dot3(n, body->corner[7])};
    }
}

// The box is transformed first and the planes are then rebuilt from it, so no separate matrix for
// planes is needed.
void BuildHexahedronFromTransformedBox(ConvexHexahedron* body, const OrientedBox& box, const Matrix44& matrix) {
    BuildHexahedronFromOrientedBox(body, TransformBox(box, matrix));
}

// Expects forward, up and right to be perpendicular unit vectors; only the side normals are
// normalised here. The corners take their w from position.
void BuildHexahedronFromFrustum(ConvexHexahedron* body, const Vector4& position, const Vector4& forward,
                                const Vector4& up, const Vector4& right, float near, float far, float tanX,
                                float tanY) {
    for (int f = 0; f < 2; ++f) {
        const float z = f ? far : near;
        const Vector4 c{position.x + z * forward.x, position.y + z * forward.y, position.z + z * forward.z, 0.0f};
        // The cross-section grows with distance: with tanX 0.5, half the width is 0.5 at distance
        // 1 and 50 at distance 100.
        const float hx = z * tanX, hy = z * tanY;
        for (int i = 0; i < 4; ++i) {
            const float sx = (i & 2) ? hx : -hx;
            const float sy = (i & 1) ? hy : -hy;
            // Index bits: 4 = +right, 2 = +up, 1 = far.
            body->corner[((i & 2) << 1) | ((i & 1) << 1) | f] =
                Vector4{c.x + sx * right.x + sy * up.x, c.y + sx * right.y + sy * up.y,
                        c.z + sx * right.z + sy * up.z, position.w};
        }
    }
    // Inward normals in the order left, right, bottom, top. With tanX 1 the left normal is
    // (forward + right) / sqrt(2), so a point one unit ahead and one to the left gives exactly 0.
    const Vector4 sides[4] = {
        Normalise3(Vector4{tanX * forward.x + right.x, tanX * forward.y + right.y, tanX * forward.z + right.z, 0}),
        Normalise3(Vector4{tanX * forward.x - right.x, tanX * forward.y - right.y, tanX * forward.z - right.z, 0}),
        Normalise3(Vector4{tanY * forward.x + up.x, tanY * forward.y + up.y, tanY * forward.z + up.z, 0}),
        Normalise3(Vector4{tanY * forward.x - up.x, tanY * forward.y - up.y, tanY * forward.z - up.z, 0})};
    // All four side planes meet at the eye, so position places them whatever the near distance is.
    for (int j = 0; j < 4; ++j) body->plane[j] = Vector4{sides[j].x, sides[j].y, sides[j].z, -Dot3(sides[j], position)};
    // Corner 0 is on the near plane and corner 7 on the far one, and those two normals point
    // towards each other.
    body->plane[4] = Vector4{forward.x, forward.y, forward.z, -Dot3(forward, body->corner[0])};
    body->plane[5] = Vector4{-forward.x, -forward.y, -forward.z, Dot3(forward, body->corner[7])};
}

void BuildHexahedronFromBasis(ConvexHexahedron* body, const Matrix44& basis, float near, float far, float tanX,
                              float tanY) {
    // The rows are right, up, forward and position, passed in reverse order.
    BuildHexahedronFromFrustum(body, basis.Row(3), basis.Row(2), basis.Row(1), basis.Row(0), near, far, tanX, tanY);
}

void BuildHexahedronFromBasisExtent(ConvexHexahedron* body, const Matrix44& basis, const PerspectiveExtent& extent) {
    BuildHexahedronFromBasis(body, basis, extent.near, extent.far, extent.tanX, extent.tanY);
}

// Corners and planes are mapped separately because planes do not transform like points. For the
// two to describe the same body, planeMatrix has to be the inverse transpose of cornerMatrix.
void BuildHexahedronFromMappedBox(ConvexHexahedron* body, const Vector4& min, const Vector4& max,
                                  const Matrix44& cornerMatrix, const Matrix44& planeMatrix) {
    BuildHexahedronFromBox(body, min, max);
    for (Vector4& c : body->corner) {
        Vector4 p = TransformRow(c, cornerMatrix);
        // The perspective divide makes w 1; a corner whose w is close to zero is left undivided
        // rather than sent towards infinity.
        if (std::fabs(p.w) > kShadowEpsilon) {
            const float w = p.w;
            p = Vector4{p.x / w, p.y / w, p.z / w, p.w / w};
        }
        c = p;
    }
    for (Vector4& q : body->plane) {
        Vector4 p = TransformRow(q, planeMatrix);
        const float lengthSq = p.x * p.x + p.y * p.y + p.z * p.z;
        // All four components are divided, so the plane stays put and its distances become true
        // lengths: (0, 0, 2, -6) becomes (0, 0, 1, -3). A plane with almost no normal is left as
        // it is.
        if (lengthSq > kShadowEpsilon) {
            const float l = std::sqrt(lengthSq);
            p = Vector4{p.x / l, p.y / l, p.z / l, p.w / l};
        }
        q = p;
    }
}

void MakePlaneFromNormalAndPoint(Vector4* plane, const Vector4& point, const Vector4& normal) {
    *plane = Vector4{normal.x, normal.y, normal.z, -Dot3(normal, point)};
}

// A corner is valid only while every plane through it is enabled, and an edge only while both its
// planes are. Disabling plane 5 alone (mask 31) drops the four corners and four edges of that
// face; the four edges leading to it keep one valid corner and become rays. Call this instead of
// writing planeMask directly, or the three masks disagree.
void SetHexahedronPlaneMask(ConvexHexahedron* body, uint32_t planeMask) {
    body->planeMask = planeMask;
    uint32_t corners = kAllCorners;
    for (int j = 0; j < 6; ++j)
        if (!((planeMask >> j) & 1u))
            for (uint8_t c : kPlaneCorners[j]) corners &= ~(1u << c);
    body->cornerMask = corners;
    uint32_t edges = 0;
    for (int e = 0; e < 12; ++e)
        if (((planeMask >> kEdgePlanePairs[e][0]) & 1u) && ((planeMask >> kEdgePlanePairs[e][1]) & 1u))
            edges |= 1u << e;
    body->edgeMask = edges;
}

bool IsInsideOtherPlanes(const ConvexHexahedron& body, const Vector4& point, int skipPlane) {
    return HexInsideOther(body, point, skipPlane);
}

// Returns 0 for inside, 1 for outside and 2 for straddling. The box's reach along the normal is
// compared with its centre's distance: with reach 2, a distance of 3 gives 0, -3 gives 1 and 1
// gives 2. Both scale with the normal, so it need not be a unit vector, but the centre's w must be
// 1.
int ClassifyOrientedBoxAgainstPlane(const Vector4& plane, const OrientedBox& box) {
    const float d = Dot4(plane, box.centre);
    const float r = std::fabs(Dot3(plane, box.halfAxis0)) + std::fabs(Dot3(plane, box.halfAxis1)) +
                    std::fabs(Dot3(plane, box.halfAxis2));
    if (r > std::fabs(d)) return 2;
    return d >= 0.0f ? 0 : 1;
}

// The record keeps a pointer to the body, so the body must outlive it.
void InitClipRecord(HexahedronClipRecord* record, const ConvexHexahedron* body) {
    *record = HexahedronClipRecord{};
    record->body = body;
}

// Does not reset the count, so the caller must set it beforehand; points already in the set are
// kept. A point can occur twice, for example when a corner lies exactly on a plane.
void IntersectHexahedra(ClipPointSet* set, const ConvexHexahedron& a, const ConvexHexahedron& b) {
    uint32_t codeA[8], codeB[8];
    float distA[8][6], distB[8][6];
    int addedA = 0, addedB = 0;
    for (int i = 0; i < 8; ++i) {
        codeB[i] = HexOutcode(b.corner[i], a, distB[i]);
        codeA[i] = HexOutcode(a.corner[i], b, distA[i]);
        if (codeB[i] == kAllPlanes && HexAppendPoint(set, b.corner[i])) ++addedB;
        if (codeA[i] == kAllPlanes && HexAppendPoint(set, a.corner[i])) ++addedA;
    }
    // If all eight corners of one body are inside the other, that body is the whole overlap and no
    // edge needs clipping.
    if (addedA == 8 || addedB == 8) return;
    for (int e = 0; e < 12; ++e) {
        const int c0 = kHexahedronEdges[e][0], c1 = kHexahedronEdges[e][1];
        for (int j = 0; j < 6; ++j) {
            // Both bodies use the same edge table, so one loop clips each body's edge against the
            // other's planes and stops once the set is full.
            if (!HexClipUnmasked(set, b, codeB, distB, c0, c1, a, j)) return;
            if (!HexClipUnmasked(set, a, codeA, distA, c0, c1, b, j)) return;
        }
    }
}

void ComputeCrossOutcodes(HexahedronClipRecord* a, HexahedronClipRecord* b) { HexCrossOutcodes(a, b); }

bool ClipHalfOpenEdge(const HexahedronClipRecord& edgeBody, int validCorner, int otherCorner,
                      const HexahedronClipRecord& planeBody, int plane, Vector4* point) {
    return HexClipHalfOpen(edgeBody, validCorner, otherCorner, planeBody, plane, point);
}

bool ClipMaskedEdge(const HexahedronClipRecord& edgeBody, int edge, const HexahedronClipRecord& planeBody, int plane,
                    Vector4* point) {
    return HexClipMasked(edgeBody, edge, planeBody, plane, point);
}

void IntersectMaskedHexahedra(ClipPointSet* set, const ConvexHexahedron& a, const ConvexHexahedron& b) {
    HexahedronClipRecord ra, rb;
    InitClipRecord(&ra, &a);
    InitClipRecord(&rb, &b);
    // The set holds this intersection alone; a count of 0 afterwards means that no overlap was
    // found.
    set->count = 0;
    // Has to run before the corner tests and the edge steps, since both read the outcodes and
    // distances it stores.
    HexCrossOutcodes(&ra, &rb);
    bool aInside = true, bInside = true;
    for (int i = 0; i < 8; ++i) {
        if (IsCornerInsideAll(ra, i)) HexAppendPoint(set, a.corner[i]);
        else aInside = false;
        if (IsCornerInsideAll(rb, i)) HexAppendPoint(set, b.corner[i]);
        else bInside = false;
    }
    // A body wholly inside the other already gave all its corners, which describe the overlap
    // completely.
    if (aInside || bInside) return;
    // Only the planes an edge can cross are clipped: a closed edge whose corners share a
    // plane's side never crosses it, so most of the 144 pairs are skipped up front, in the
    // same order (and with the same points) as trying them all.
    for (int e = 0; e < 12; ++e) {
        const uint32_t candidatesA = HexEdgeCandidates(ra, e), candidatesB = HexEdgeCandidates(rb, e);
        // The union only serves to skip work. Each body's own bits are tested again below, because
        // a plane index refers to a different plane for each body.
        const uint32_t candidates = candidatesA | candidatesB;
        if (!candidates) continue;
        for (int j = 0; j < 6; ++j) {
            if (!(candidates & kPlaneBits[j])) continue;
            Vector4 p;
            // p is written only when the clip succeeds, and the order of the conditions keeps it
            // from being read otherwise. A full set ends the whole intersection with the points
            // found so far.
            if ((candidatesA & kPlaneBits[j]) && HexClipMasked(ra, e, rb, j, &p) && !HexAppendPoint(set, p)) return;
            if ((candidatesB & kPlaneBits[j]) && HexClipMasked(rb, e, ra, j, &p) && !HexAppendPoint(set, p)) return;
        }
    }
}

}  // namespace fzgl
