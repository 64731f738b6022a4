#pragma once
// The support mapping of each shape record, by overload, for code written once over
// the shape kinds. The mapping refers to the record: keep the record alive.

#include "engine/collision/CollisionData.h"
#include "engine/collision/HullSupport.h"
#include "engine/collision/SupportMapping.h"

namespace fzgl {

inline CBoxSupport MakeSupportMapping(const S_ORIENTED_BOX& s) { return CBoxSupport(s); }
inline CCapsuleSupport MakeSupportMapping(const S_CAPSULE& s) { return CCapsuleSupport(s); }
inline CCylinderSupport MakeSupportMapping(const S_CYLINDER& s) { return CCylinderSupport(s); }
inline CSegmentSupport MakeSupportMapping(const S_SEGMENT& s) { return CSegmentSupport(s); }
inline CSphereSupport MakeSupportMapping(const S_SPHERE& s) { return CSphereSupport(s); }
inline CTriangleSupport MakeSupportMapping(const S_TRIANGLE& s) { return CTriangleSupport(s); }
inline CConvexSupport MakeSupportMapping(const S_SHAPE_INSTANCE& s) { return CConvexSupport(s); }

}  // namespace fzgl
