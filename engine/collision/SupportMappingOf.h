#pragma once
// The support mapping of each shape record, by overload, for code written once over
// the shape kinds. The mapping refers to the record: keep the record alive.

#include <cstring>

#include "engine/collision/CollisionData.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/InstanceTransform.h"
#include "engine/collision/PortalSolver.h"
#include "engine/collision/SupportMapping.h"

namespace fzgl {

inline CBoxSupport MakeSupportMapping(const S_ORIENTED_BOX& s) { return CBoxSupport(s); }
inline CCapsuleSupport MakeSupportMapping(const S_CAPSULE& s) { return CCapsuleSupport(s); }
inline CCylinderSupport MakeSupportMapping(const S_CYLINDER& s) { return CCylinderSupport(s); }
inline CSegmentSupport MakeSupportMapping(const S_SEGMENT& s) { return CSegmentSupport(s); }
inline CSphereSupport MakeSupportMapping(const S_SPHERE& s) { return CSphereSupport(s); }
inline CTriangleSupport MakeSupportMapping(const S_TRIANGLE& s) { return CTriangleSupport(s); }
inline CConvexSupport MakeSupportMapping(const S_SHAPE_INSTANCE& s) { return CConvexSupport(s); }

// A primitive (A) and a placed hull (B) set up for the portal solver in the hull's
// space: the primitive moved there once, the hull through its own data. The state
// points at the members: the object stays where it was built.
template <typename Shape>
struct S_HULL_SPACE_PAIR {
    Shape moved;
    decltype(MakeSupportMapping(moved)) a;
    CLocalConvexSupport b;
    S_PORTAL_STATE state;

    S_HULL_SPACE_PAIR(const Shape& world, const S_SHAPE_INSTANCE& hull)
        : moved(MoveShapeBy(world, GetInstanceInverse(hull))), a(MakeSupportMapping(moved)), b(hull.data) {
        std::memset(&state, 0, sizeof state);
        InitPortalState(&state, a, b);
    }
    S_HULL_SPACE_PAIR(const S_HULL_SPACE_PAIR&) = delete;
    S_HULL_SPACE_PAIR& operator=(const S_HULL_SPACE_PAIR&) = delete;
};

}  // namespace fzgl
