#pragma once
// Contact with features between a primitive and a placed convex hull: the portal solver
// finds the penetration in the hull's space; the primitive names its feature by its own
// rule, a hull side by the hull vertices of the final portal (one vertex, an edge, or a
// hull face; three vertices on one line make the longest of their edges). Answers 1
// with contact 0 and the count written, or 0 with nothing but possibly contact 0's
// normal touched.

#include <cstdint>

#include "engine/collision/CollisionData.h"
#include "engine/collision/ContactRecord.h"

namespace fzgl {

struct S_PORTAL_STATE;
struct S_HULL_VIEW;

inline constexpr uint32_t kPortalIdUnset = 0xFFFFFFFFu;

#define OVT_CONVEX_CONTACT_MANIFOLD(Record)                                                                        \
    int ContactManifoldShapeConvex(S_CONTACT_MANIFOLD* manifold, const Record& shape, const S_SHAPE_INSTANCE& hull); \
    int ContactManifoldShapeConvexEntry(S_CONTACT_MANIFOLD* manifold, const Record& shape,                        \
                                        const S_SHAPE_INSTANCE& hull);
OVT_CONVEX_CONTACT_MANIFOLD(S_ORIENTED_BOX)
OVT_CONVEX_CONTACT_MANIFOLD(S_CAPSULE)
OVT_CONVEX_CONTACT_MANIFOLD(S_CYLINDER)
OVT_CONVEX_CONTACT_MANIFOLD(S_SPHERE)
OVT_CONVEX_CONTACT_MANIFOLD(S_TRIANGLE)
OVT_CONVEX_CONTACT_MANIFOLD(S_SHAPE_INSTANCE)
#undef OVT_CONVEX_CONTACT_MANIFOLD

// Hull first: the shape-first contact with its sides swapped.
int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* manifold, const S_SHAPE_INSTANCE& hull, const S_ORIENTED_BOX& shape);
int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* manifold, const S_SHAPE_INSTANCE& hull, const S_CAPSULE& shape);
int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* manifold, const S_SHAPE_INSTANCE& hull, const S_CYLINDER& shape);
int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* manifold, const S_SHAPE_INSTANCE& hull, const S_SPHERE& shape);
int ContactManifoldConvexShape(S_CONTACT_MANIFOLD* manifold, const S_SHAPE_INSTANCE& hull, const S_TRIANGLE& shape);

// The feature three portal ids name on a hull (in this order; an unset id is all ones).
uint64_t MakePortalFeature(const S_HULL_VIEW& hull, uint32_t s0, uint32_t s1, uint32_t s2);
// A's ids in A's own winding (slots 1, 3, 2), then B's (slots 1, 2, 3).
void GetPortalFeatureIds(const S_PORTAL_STATE& state, uint32_t* a1, uint32_t* a2, uint32_t* a3, uint32_t* b1,
                         uint32_t* b2, uint32_t* b3);

}  // namespace fzgl
