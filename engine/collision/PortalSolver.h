#pragma once
// Convex portal queries on the Minkowski difference D = B - A of two shapes seen only
// through their support mappings: overlap, penetration (a point on each and a normal
// from A to B, pointA - pointB = normal * depth) and closest points when apart.

#include <cstdint>

#include "engine/collision/ShapeRecords.h"

namespace fzgl {

class ISupportMapping;

// The working state of one query, on the caller's stack. Slot i is p[i], a[i], b[i]
// and the feature ids; p[i] = b[i] - a[i].
struct alignas(16) S_PORTAL_STATE {
    Vector4 pointA;
    Vector4 pointB;
    Vector4 p[5];  // p0 interior point, p1-p3 the portal, p4 the newest support point
    Vector4 a[5];
    Vector4 b[5];
    Vector4 normal;
    const ISupportMapping* shapeA;
    const ISupportMapping* shapeB;
    uint8_t hit;
    uint32_t featureA[5];
    uint32_t featureB[5];
};

void InitPortalState(S_PORTAL_STATE* state, const ISupportMapping& shapeA, const ISupportMapping& shapeB);
bool ConvexIntersect(S_PORTAL_STATE* state);
bool ConvexPenetration(S_PORTAL_STATE* state, Vector4* normal);
bool ConvexClosestPoints(S_PORTAL_STATE* state);
void ClearPortalHit(S_PORTAL_STATE* state);

}  // namespace fzgl
