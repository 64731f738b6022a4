// New contact points of a pair: a face clipped against a face or edge, and the two
// ends of parallel rounded segments.
#include <cmath>

#include "engine/collision/ContactRecord.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/Manifold.h"
#include "engine/physics/ManifoldMath.h"
#include "engine/physics/PairDispatch.h"
#include "engine/physics/PhysConstraint.h"

namespace fzgl {

namespace {

// Sides of A shorter than this are skipped, and a face whose squared normal length falls below it
// cannot serve as the reference.
constexpr float kClipEpsilon = 1.1920929e-5f;
// ParallelSegments compares this with a squared cosine, which spares a square root. The cosine
// itself is about 0.99985, so axes up to about one degree apart count as parallel.
constexpr float kClipParallel = 0.9996954f;
// A face of four corners clipped by four sides leaves at most eight corners; room for
// twice that keeps every clip in bounds.
constexpr int kClipMaxVertices = 16;

// The edge from a vertex to the next is a piece of one of B's edges, or lies along
// one of A's side planes once a clip has cut across B.
struct ClipVertex {
    Vector4 point;
    uint64_t keyA;  // A's feature the point lies against
    uint64_t keyB;  // B's feature the point lies on
    uint64_t edgeKey;  // B's edge onward, when not along a side of A
    int side;          // A's side the onward edge runs along, or -1
};

// The smaller id goes first, so an edge has one key whichever way it is walked: 7 to 3 and 3 to 7
// both give MakeEdgeFeature(3, 7). MergeContacts compares keys for equality, so without this a
// reversed winding would look like a new contact.
uint64_t ClipEdgeKey(uint16_t a, uint16_t b) { return a < b ? MakeEdgeFeature(a, b) : MakeEdgeFeature(b, a); }

bool ClipIsFace(uint64_t feature) {
    const uint8_t kind = GetFeatureType(feature);
    return kind == FEATURE_FACE || kind == FEATURE_HULL_FACE;
}

}  // namespace

// Cuts B's point, segment or face by the planes that stand on A's sides, one side at a time, each
// pass feeding the next. The points stay on B and are written to both pointA and pointB;
// ClipFeatures later drops those above the face and projects the rest. The normal is used as a
// unit vector. The caller's array needs room for the two corner counts added together, eight for
// two quads.
uint32_t ClipPolygon(const S_FEATURE_GEOMETRY_QUERY& a, const S_FEATURE_GEOMETRY_QUERY& b, float tolerance,
                     S_PHYS_CONTACT_DESC* out) {
    const int countA = int(a.result);
    const int countB = int(b.result);
    if (countA < 3 || countB < 1 || countB > 4) return 0;
    const Vector4 n = a.normal;
    ClipVertex poly[kClipMaxVertices];
    ClipVertex next[kClipMaxVertices];
    int count = countB;
    for (int i = 0; i < countB; ++i) {
        // The normal leads from A's face towards B, so stepping back along it by the radius gives
        // the point of a rounded B nearest the face.
        const Vector4 p = b.radius != 0.0f ? b.vertices[i] - n * b.radius : b.vertices[i];
        const int j = (i + 1) % countB;
        poly[i] = ClipVertex{WithW(p, 1.0f), a.feature, MakeFeature(FEATURE_VERTEX, b.vertexIds[i]),
                             ClipEdgeKey(b.vertexIds[i], b.vertexIds[j]), -1};
    }
    // The average of A's corners lies inside a convex face, which is what lets the loop below
    // orient the side normals.
    Vector4 centre{};
    for (int j = 0; j < countA; ++j) centre = centre + a.vertices[j] * (1.0f / float(countA));
    const bool open = countB == 2;  // a segment has one edge, clipped once
    for (int j = 0; j < countA && count > 0; ++j) {
        const Vector4& v0 = a.vertices[j];
        const Vector4& v1 = a.vertices[(j + 1) % countA];
        // The cross product lies in the face's plane, at right angles to the side. With a side
        // along (1,0,0) and the normal (0,0,1) it is (0,-1,0), which already points outward if the
        // centre is at positive y and is turned round otherwise.
        Vector4 side = ManifoldCross3(v1 - v0, n);
        const float len = std::sqrt(ManifoldDot3(side, side));
        // A side with no length has no direction to divide by; its neighbours still bound the
        // face.
        if (len < kClipEpsilon) continue;
        side = side * (1.0f / len);
        // Either winding: the side normal points away from the face's centre.
        if (ManifoldDot3(side, centre - v0) > 0.0f) side = -side;
        const uint64_t sideKey = ClipEdgeKey(a.vertexIds[j], a.vertexIds[(j + 1) % countA]);
        const auto classify = [&](const Vector4& p) {
            const float s = ManifoldDot3(side, p - v0);
            // Points within the tolerance of the plane count as on it and are kept. With a
            // tolerance of 0.01, a point 0.005 outside gives 0 and one 0.02 outside gives 1.
            return s > tolerance ? 1 : (s < -tolerance ? -1 : 0);
        };
        // Where this side crosses an earlier side's edge the point is A's corner
        // between the two, lying on B's face.
        const auto crossing = [&](const ClipVertex& from, const Vector4& at, bool leaving) {
            // By default the new point lies where B's edge meets A's side. When the outline leaves
            // A, the edge onward follows side j; when it comes back in, the edge onward is still
            // the one that was cut, so its side is carried over.
            ClipVertex v{at, sideKey, from.edgeKey, from.edgeKey, leaving ? j : from.side};
            if (from.side >= 0) {
                // Two sides share a corner only when they are neighbours. With four sides, an edge
                // along side 0 cut by side 1 gives corner 1, and cut by side 3 gives corner 0; cut
                // by side 2 it gives -1 and the edge keys stay.
                const int corner = (from.side + 1) % countA == j ? j : ((j + 1) % countA == from.side ? from.side : -1);
                if (corner >= 0) {
                    v.keyA = MakeFeature(FEATURE_VERTEX, a.vertexIds[corner]);
                    v.keyB = b.feature;
                }
            }
            return v;
        };
        int made = 0;
        const int edges = open ? 1 : count;
        // A single point has no edge to cut, so it is kept or dropped whole. A segment reduced to
        // one point by an earlier side comes here too.
        if (count == 1 && classify(poly[0].point) <= 0) next[made++] = poly[0];
        for (int i = 0; i < edges && count > 1; ++i) {
            const ClipVertex& cur = poly[i];
            const ClipVertex& following = poly[(i + 1) % count];
            const int cs = classify(cur.point);
            const int fs = classify(following.point);
            if (cs <= 0 && made < kClipMaxVertices) next[made++] = cur;
            Vector4 hit;
            // A crossing is made only when the ends are strictly on opposite sides. From -1 to 2
            // the edge is cut a third of the way along; from 0 to 2 it is not, because the end on
            // the plane has already been kept and a cut would nearly repeat it.
            if (((cs < 0 && fs > 0) || (cs > 0 && fs < 0)) && made < kClipMaxVertices &&
                SegmentPlaneIntersection(cur.point, following.point, side, v0, kClipEpsilon, &hit)) {
                next[made++] = crossing(cur, WithW(hit, 1.0f), cs < 0);
            }
            // A closed outline adds this vertex as the start of its next edge. A segment has no
            // next edge, so its far end must be added here, after any crossing, to keep the points
            // in order.
            if (open && fs <= 0 && made < kClipMaxVertices) next[made++] = following;
        }
        for (int i = 0; i < made; ++i) poly[i] = next[i];
        count = made;
    }
    // Cutting a convex outline by one plane adds at most one corner, so this sum bounds the result
    // and also what is written to the caller's array.
    const int limit = countA + countB;
    if (count > limit) count = limit;
    for (int i = 0; i < count; ++i) {
        out[i] = S_PHYS_CONTACT_DESC{};
        out[i].pointA = poly[i].point;
        out[i].pointB = poly[i].point;
        out[i].normal = n;
        out[i].featureKey1 = poly[i].keyA;
        out[i].featureKey2 = poly[i].keyB;
    }
    return uint32_t(count);
}

// Picks the reference as ClipFeatures does and applies the same test. GenerateContacts asks first
// because a count of 0 from ClipFeatures could also mean that the clip left nothing.
bool HasReferenceFace(const CCollisionShape* a, const CCollisionShape* b, const S_PHYS_CONTACT_DESC& narrow) {
    const bool exchanged = !ClipIsFace(narrow.featureKey1);
    const S_FEATURE_GEOMETRY_QUERY ref =
        exchanged ? ManifoldFeatureGeometry(b, narrow.featureKey2) : ManifoldFeatureGeometry(a, narrow.featureKey1);
    return ref.result >= 3 && ManifoldDot3(ref.normal, ref.normal) >= kClipEpsilon;
}

// The reference face is A's if A's feature is a face, otherwise B's, and the other feature is
// clipped against it. Results are returned in A, B order whichever was chosen.
uint32_t ClipFeatures(const CCollisionShape* a, const CCollisionShape* b, float tolerance,
                      const S_PHYS_CONTACT_DESC& narrow, S_PHYS_CONTACT_DESC* out) {
    const bool exchanged = !ClipIsFace(narrow.featureKey1);
    S_FEATURE_GEOMETRY_QUERY ref = exchanged ? ManifoldFeatureGeometry(b, narrow.featureKey2) : ManifoldFeatureGeometry(a, narrow.featureKey1);
    const S_FEATURE_GEOMETRY_QUERY inc =
        exchanged ? ManifoldFeatureGeometry(a, narrow.featureKey1) : ManifoldFeatureGeometry(b, narrow.featureKey2);
    if (ref.result < 3 || ManifoldDot3(ref.normal, ref.normal) < kClipEpsilon) return 0;
    ref.normal = WithW(ref.normal, 0.0f);
    S_PHYS_CONTACT_DESC scratch[kClipMaxVertices];
    const uint32_t m = ClipPolygon(ref, inc, tolerance, scratch);
    const Vector4 n = ref.normal;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m; ++i) {
        const Vector4 p = scratch[i].pointB;
        // The depth of the point below the face. For a face at z = 0 with its normal up, a point
        // at z = -0.02 gives d = 0.02: it is projected to z = 0 and the normal's w becomes -0.02.
        // A point exactly on the face is kept.
        const float d = ManifoldDot3(n, ref.vertices[0] - p);
        if (d < 0.0f) continue;
        S_PHYS_CONTACT_DESC r = scratch[i];
        r.pointA = WithW(p + n * d, 1.0f);
        r.pointB = p;
        r.normal = WithW(n, -d);
        // With B's face as reference the points and keys came out in B, A order. Swapping them and
        // turning the normal keeps it leading from A to B, and keeps the keys comparable with
        // those of stored contacts.
        if (exchanged) {
            const Vector4 t = r.pointA;
            r.pointA = r.pointB;
            r.pointB = t;
            const uint64_t k = r.featureKey1;
            r.featureKey1 = r.featureKey2;
            r.featureKey2 = k;
            r.normal = -r.normal;
        }
        out[kept++] = r;
    }
    return kept;
}

// Answers true only for two rounded edges that are nearly parallel, and leaves their geometry in
// ga and gb for SegmentContacts. The outputs may be filled even when the answer is false.
bool ParallelSegments(const S_PHYS_CONTACT_DESC& narrow, const CCollisionShape* a, const CCollisionShape* b,
                      S_FEATURE_GEOMETRY_QUERY* ga, S_FEATURE_GEOMETRY_QUERY* gb) {
    if (GetFeatureType(narrow.featureKey1) != FEATURE_EDGE || GetFeatureType(narrow.featureKey2) != FEATURE_EDGE)
        return false;
    *ga = ManifoldFeatureGeometry(a, narrow.featureKey1);
    *gb = ManifoldFeatureGeometry(b, narrow.featureKey2);
    if (ga->result != 2 || gb->result != 2 || ga->radius == 0.0f || gb->radius == 0.0f) return false;
    const Vector4 da = ga->vertices[1] - ga->vertices[0];
    const Vector4 db = gb->vertices[1] - gb->vertices[0];
    const float dot = ManifoldDot3(da, db);
    const float lengths = ManifoldDot3(da, da) * ManifoldDot3(db, db);
    // Squaring the dot product drops its sign, so axes running in opposite directions also count
    // as parallel. The length test comes first to keep a zero-length edge out of the division.
    return lengths > 0.0f && dot * dot / lengths > kClipParallel;
}

// Finds the stretch where the two segments overlap along A and makes a contact at each end of it,
// so at most two are written.
uint32_t SegmentContacts(const S_FEATURE_GEOMETRY_QUERY& ga, const S_FEATURE_GEOMETRY_QUERY& gb, float tolerance,
                         S_PHYS_CONTACT_DESC* out) {
    const Vector4 a0 = ga.vertices[0];
    const Vector4 da = ga.vertices[1] - a0;
    const Vector4 db = gb.vertices[1] - gb.vertices[0];
    const float la = ManifoldDot3(da, da);
    const float lb = ManifoldDot3(db, db);
    if (la <= 0.0f || lb <= 0.0f) return 0;
    // The projections are not divided by A's length, so they run from 0 to la, the length squared.
    // For an A of length 2, la is 4 and a point one unit along gives 2.
    float t[2] = {ManifoldDot3(da, gb.vertices[0] - a0), ManifoldDot3(da, gb.vertices[1] - a0)};
    int first = 0;  // B's end with the smaller projection
    if (t[1] < t[0]) first = 1;
    const float t0 = t[first];
    const float t1 = t[1 - first];
    // The tolerance is a distance, so it is multiplied by A's length to match that scale: 0.01
    // becomes 0.02 for a length of 2.
    const float reach = tolerance * std::sqrt(la);
    if (t0 > la + reach || t1 < -reach) return 0;
    const uint64_t edgeA = ClipEdgeKey(ga.vertexIds[0], ga.vertexIds[1]);
    const uint64_t edgeB = ClipEdgeKey(gb.vertexIds[0], gb.vertexIds[1]);
    uint32_t kept = 0;
    for (int end = 0; end < 2; ++end) {
        // Each end of the overlap belongs to whichever segment stops there. With la = 4 and B
        // projecting to 2 and 6, the near end is B's vertex at 2 and the far end is A's second
        // vertex.
        const bool fromB = end == 0 ? t0 >= 0.0f : t1 <= la;
        Vector4 onA;
        Vector4 onB;
        uint64_t keyA;
        uint64_t keyB;
        if (fromB) {
            const int bEnd = end == 0 ? first : 1 - first;
            onB = gb.vertices[bEnd];
            float s = ManifoldDot3(da, onB - a0) / la;
            // B's end may lie past A by as much as the tolerance; the clamp holds A's point on the
            // segment.
            s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
            onA = a0 + da * s;
            keyA = edgeA;
            keyB = MakeFeature(FEATURE_VERTEX, gb.vertexIds[bEnd]);
        } else {
            const int aEnd = end == 0 ? 0 : 1;
            onA = ga.vertices[aEnd];
            float s = ManifoldDot3(db, onA - gb.vertices[0]) / lb;
            s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
            onB = gb.vertices[0] + db * s;
            keyA = MakeFeature(FEATURE_VERTEX, ga.vertexIds[aEnd]);
            keyB = edgeB;
        }
        const Vector4 gap = onB - onA;
        const float length = std::sqrt(ManifoldDot3(gap, gap));
        // The axes must stand apart far enough to give the contact a direction.
        if (length < tolerance || length <= 0.0f) continue;
        const Vector4 u = WithW(gap * (1.0f / length), 0.0f);
        S_PHYS_CONTACT_DESC& r = out[kept++];
        r = S_PHYS_CONTACT_DESC{};
        r.pointA = WithW(onA + u * ga.radius, 1.0f);
        r.pointB = WithW(onB - u * gb.radius, 1.0f);
        // Negative when the surfaces overlap: axes 0.9 apart with radii of 0.5 each give -0.1.
        r.normal = WithW(u, length - ga.radius - gb.radius);
        r.featureKey1 = keyA;
        r.featureKey2 = keyB;
    }
    return kept;
}

}  // namespace fzgl
