/*
 * Finds which vertex, edge or triangle a world point touches on a placed hull by carrying one
 * query record through a walk over the hull's triangles. FindHullFeature fills the record in hull
 * space, then each visited triangle classifies the point and weighs that result under the hint,
 * which may store it in a slot or end the walk. FinishHullFeatureQuery has to run last, because
 * with a hint it picks from the slots rather than from the running result. The hint can itself
 * change during the walk and is handed back to the caller.
 */
#include "engine/collision/HullFeatures.h"

#include <cmath>
#include <initializer_list>

#include "engine/collision/ClosestPoint.h"
#include "engine/collision/ContactRecord.h"
#include "engine/collision/HullImage.h"
#include "engine/collision/HullQueries.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/VectorOperators.h"

namespace fzgl {

namespace {

constexpr uint64_t kHullFeatureNone = FEATURE_NONE;
// An edge within this (as a cosine) of perpendicular to the direction can be the feature.
constexpr float kHullEdgeAcross = 0.0016f;

// Compares per axis with the bound included, so it accepts a small box rather than a sphere. It
// also serves to compare a direction with a plane normal.
bool HullPointsCoincide(const Vector4& a, const Vector4& b) {
    const float e = COLLISION_EPSILON;
    return std::fabs(a.x - b.x) <= e && std::fabs(a.y - b.y) <= e && std::fabs(a.z - b.z) <= e;
}

uint64_t HullFeatureWithType(uint64_t feature, uint8_t type) { return (feature & ~uint64_t(0xFF)) | type; }

// Looks at the type byte alone: VisitHullTriangle writes a triangle index into a result that is
// still none, so comparing the whole value would miss it.
bool IsHullFeatureNone(uint64_t feature) { return GetFeatureType(feature) == FEATURE_NONE; }

// Steps a and b of a visit: false when the point is off the triangle's plane.
bool ClassifyOnHullTriangle(S_HULL_FEATURE_QUERY* q, uint32_t t, S_TRIANGLE* triangle) {
    const S_HULL_VIEW& hull = HullOf(*q->hull);
    GetHullFaceTriangle(hull, t, triangle);
    const float s = Dot3V(triangle->plane.nd, q->point) + triangle->plane.nd.w;
    if (s < -COLLISION_EPSILON || s > COLLISION_EPSILON) return false;
    // Face is the starting answer for a point on the plane, even outside the triangle's edges; the
    // classification below replaces it only on finding a vertex or an edge.
    q->result = MakeTriangleFeature(FEATURE_FACE, t);
    uint16_t ids[3];
    ReadHullFace(hull, t, ids);
    ClassifyHullTrianglePoint(q, *triangle, ids, WithW(triangle->plane.nd, 0.0f));
    return true;
}

// Step c: what the result means under the hint; false stops the walk.
bool WeighHullResult(S_HULL_FEATURE_QUERY* q, const S_TRIANGLE& triangle, uint32_t t) {
    const Vector4 n = WithW(triangle.plane.nd, 0.0f);
    const uint8_t result = GetFeatureType(q->result);
    switch (GetFeatureType(q->hint)) {
        // Without a hint the first vertex or edge ends the walk, while a face ends it only once
        // the direction is confirmed as its normal.
        case FEATURE_NONE:
            if (result != FEATURE_FACE) return false;
            return !IsHullFaceAtNormal(q, triangle, t, n);
        case FEATURE_FACE:
            // A face hint never stops the walk, so a later find overwrites an earlier one in the
            // same slot. This test also turns q->result into the face, while the local result
            // keeps the earlier classification.
            if (IsHullFaceAtNormal(q, triangle, t, n)) {
                StoreHullFeatureSlot(q, HULL_SLOT_FACE);
            } else if (result == FEATURE_EDGE) {
                StoreHullFeatureSlot(q, HULL_SLOT_EDGE);
            } else if (result == FEATURE_VERTEX) {
                StoreHullFeatureSlot(q, HULL_SLOT_VERTEX);
            }
            return true;
        default:
            if (result == FEATURE_FACE) return !IsHullFaceAtNormal(q, triangle, t, n);
            // The vertex feature carries a second vertex id from bit 22, so changing the type byte
            // alone keeps both ids.
            if (result == FEATURE_VERTEX) q->result = HullFeatureWithType(q->result, FEATURE_EDGE);
            if (GetFeatureType(q->hint) != FEATURE_EDGE) {
                // Any other hint follows what was found, as an edge.
                q->hint = result == FEATURE_EDGE ? q->result : HullFeatureWithType(q->hint, FEATURE_EDGE);
            }
            StoreHullFeatureSlot(q, HULL_SLOT_HINT_MATCH);
            return true;
    }
}

}  // namespace

void ClassifyHullTrianglePoint(S_HULL_FEATURE_QUERY* q, const S_TRIANGLE& t, const uint16_t ids[3], const Vector4& n) {
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // Corner i is tested before edge i to j, and both before corner j. A point at corner 1 is
        // therefore reported as edge 0-1 when that edge lies across the direction.
        if (HullPointsCoincide(q->point, t.vertex[i])) {
            q->result = MakeFeature(FEATURE_VERTEX, ids[i]) | (uint64_t(ids[j] & kFeatureSecondMask) << 22);
            return;
        }
        const Vector4 along = WithW(t.vertex[j] - t.vertex[i], 0.0f);
        const Vector4 e = Vector3NormalizeSafe(&along);
        const float across = Dot3V(e, q->direction);
        // Both vectors have to be unit length for this to be a cosine; 0.0016 allows about 0.09
        // degrees away from perpendicular.
        if (across < -kHullEdgeAcross || across > kHullEdgeAcross) continue;
        const Vector4 mn = Cross3V(n, e);
        const Vector4 m = Vector3NormalizeSafe(&mn);
        // m lies in the plane at right angles to the edge, so this is the signed distance of the
        // point from the edge's line.
        const float off = Dot3V(m, q->point) - Dot3V(m, t.vertex[i]);
        if (off >= -COLLISION_EPSILON && off <= COLLISION_EPSILON) {
            q->result = CanonicaliseEdgeFeature(MakeEdgeFeature(ids[i], ids[j]));
            return;
        }
    }
}

bool IsHullFaceAtNormal(S_HULL_FEATURE_QUERY* q, const S_TRIANGLE& t, uint32_t index, const Vector4& n) {
    if (!IsPointOnTriangle(t, q->point) || !HullPointsCoincide(q->direction, n)) return false;
    q->result = MakeTriangleFeature(FEATURE_FACE, index);
    q->slots[HULL_SLOT_FACE_AT_NORMAL] = q->result;
    return true;
}

void InitHullFeatureQuery(S_HULL_FEATURE_QUERY* q, const S_SHAPE_INSTANCE& hull, const Vector4& point,
                          const Vector4& direction, uint64_t hint) {
    const Matrix44 inverse = GetInstanceInverse(hull);
    q->point = TransformInstancePoint(inverse, point, 0.0f);
    const float(*r)[4] = inverse.m;
    // Only the 3 x 3 part of the inverse is applied, since a direction must not pick up the
    // translation. The result is normalised because the edge and normal tests compare it with unit
    // vectors.
    const Vector4 d{direction.x * r[0][0] + direction.y * r[1][0] + direction.z * r[2][0],
                    direction.x * r[0][1] + direction.y * r[1][1] + direction.z * r[2][1],
                    direction.x * r[0][2] + direction.y * r[1][2] + direction.z * r[2][2], direction.w};
    const Vector4 unit = Vector3NormalizeSafe(&d);
    q->direction = Vector4{unit.x, unit.y, unit.z, direction.w};
    q->hull = &hull;
    q->hint = hint;
    q->result = kHullFeatureNone;
    for (uint64_t& s : q->slots) s = kHullFeatureNone;
}

void StoreHullFeatureSlot(S_HULL_FEATURE_QUERY* q, HullFeatureSlot slot) { q->slots[slot] = q->result; }

bool VisitHullTriangle(S_HULL_FEATURE_QUERY* q, uint32_t t) {
    S_TRIANGLE triangle;
    GetHullFaceTriangle(HullOf(*q->hull), t, &triangle);
    // A triangle seen exactly edge-on gives 0 and is still visited.
    if (Dot3V(triangle.plane.nd, q->direction) < 0.0f) return true;
    // A result left as none names the last front-facing triangle visited.
    const uint64_t payload = kFeatureTriangleMask << 8;
    q->result = (q->result & ~payload) | ((uint64_t(t) & kFeatureTriangleMask) << 8);
    if (!ClassifyOnHullTriangle(q, t, &triangle)) return true;
    return WeighHullResult(q, triangle, t);
}

// Has no facing test and leaves the result alone when the point is off the plane, unlike
// VisitHullTriangle.
bool VisitHullTriangleByOctant(S_HULL_FEATURE_QUERY* q, uint32_t t) {
    S_TRIANGLE triangle;
    if (!ClassifyOnHullTriangle(q, t, &triangle)) return true;
    return WeighHullResult(q, triangle, t);
}

void FinishHullFeatureQuery(S_HULL_FEATURE_QUERY* q, const Vector4& worldPoint) {
    if (IsHullFeatureNone(q->hint)) return;
    // The order is the priority. With an edge hint, an edge found on one triangle fills the
    // hint-match slot, and it wins even if a later triangle ends the walk as face at normal.
    for (HullFeatureSlot s : {HULL_SLOT_FACE, HULL_SLOT_VERTEX, HULL_SLOT_HINT_MATCH, HULL_SLOT_EDGE,
                              HULL_SLOT_FACE_AT_NORMAL}) {
        if (!IsHullFeatureNone(q->slots[s])) {
            q->result = q->slots[s];
            return;
        }
    }
    // No slot was filled, for example because the point is off the plane of each visited triangle,
    // so the closest face answers. This takes the world point, as the placed instance is passed
    // along with it.
    Vector4 onSurface;
    uint32_t face = 0;
    ConvexMeshClosestPoint(*q->hull, &onSurface, worldPoint, &face);
    q->result = MakeTriangleFeature(FEATURE_FACE, face);
}

uint64_t FindHullFeature(uint64_t* out, const S_SHAPE_INSTANCE& hull, const Vector4& point, const Vector4& direction,
                         uint64_t* hint) {
    S_HULL_FEATURE_QUERY q;
    InitHullFeatureQuery(&q, hull, point, direction, hint != nullptr ? *hint : kHullFeatureNone);
    const S_HULL_VIEW& view = HullOf(hull);
    // The octant comes from the hull-space direction, so the query must be initialised first.
    if (view.faceTable != 0) {
        const S_HULL_LIST list = HullFaceList(view, DirectionOctant(q.direction));
        for (uint32_t i = 0; i < list.count; ++i) {
            if (!VisitHullTriangleByOctant(&q, ReadHullListEntry(view, list, i))) break;
        }
    } else {
        for (uint32_t t = 0; t < view.faceCount; ++t) {
            if (!VisitHullTriangle(&q, t)) break;
        }
    }
    FinishHullFeatureQuery(&q, point);
    *out = q.result;
    if (hint != nullptr) *hint = q.hint;
    return q.result;
}

}  // namespace fzgl
