#pragma once
// The feature of a placed convex hull at a point for a direction: the vertex, edge or
// triangle of the hull the point lies on, steered by a hint (the feature the caller
// matched before). Faces are walked through the direction's octant list when the hull
// has a face table, else all front-facing triangles in order.

#include <cstdint>

#include "engine/collision/CollisionData.h"

namespace fzgl {

enum HullFeatureSlot : uint8_t {
    HULL_SLOT_FACE = 0,
    HULL_SLOT_VERTEX,
    HULL_SLOT_HINT_MATCH,
    HULL_SLOT_EDGE,
    HULL_SLOT_FACE_AT_NORMAL,
    HULL_SLOT_COUNT,
};

struct alignas(16) S_HULL_FEATURE_QUERY {
    Vector4 point;      // hull space, w 0
    Vector4 direction;  // hull space, unit
    const S_SHAPE_INSTANCE* hull;
    uint64_t hint;
    uint64_t result;
    uint64_t slots[HULL_SLOT_COUNT];
};

// The vertex or edge (perpendicular to the query direction) of a hull triangle the
// query point lies on, into the result; left as it was when neither.
void ClassifyHullTrianglePoint(S_HULL_FEATURE_QUERY* query, const S_TRIANGLE& triangle, const uint16_t vertices[3],
                               const Vector4& planeNormal);
// True, with the result and the face-at-normal slot set to the face, when the point lies
// on the triangle and the direction is its normal.
bool IsHullFaceAtNormal(S_HULL_FEATURE_QUERY* query, const S_TRIANGLE& triangle, uint32_t triangleIndex,
                        const Vector4& planeNormal);
void InitHullFeatureQuery(S_HULL_FEATURE_QUERY* query, const S_SHAPE_INSTANCE& hull, const Vector4& point,
                          const Vector4& direction, uint64_t hint);
void StoreHullFeatureSlot(S_HULL_FEATURE_QUERY* query, HullFeatureSlot slot);
// One triangle of the walk; false stops it.
bool VisitHullTriangle(S_HULL_FEATURE_QUERY* query, uint32_t triangle);
bool VisitHullTriangleByOctant(S_HULL_FEATURE_QUERY* query, uint32_t triangle);
void FinishHullFeatureQuery(S_HULL_FEATURE_QUERY* query, const Vector4& worldPoint);

// World point and direction; hint (may be null) is read (none when null) and receives
// the final hint.
uint64_t FindHullFeature(uint64_t* out, const S_SHAPE_INSTANCE& hull, const Vector4& point, const Vector4& direction,
                         uint64_t* hint);

}  // namespace fzgl
