#pragma once
// The eight shape kinds of the collision world under the names its callers use, and
// the record each kind stores inside a shape object.

#include <cstdint>

#include "engine/collision/CollisionData.h"
#include "engine/collision/HeightField.h"
#include "engine/collision/ShapeRecords.h"

namespace fzgl {

inline constexpr ShapeKind SHAPE_BOX = SHAPE_ORIENTED_BOX;
inline constexpr ShapeKind SHAPE_CONVEX_HULL = SHAPE_CONVEX_MESH;
inline constexpr ShapeKind SHAPE_MESH = SHAPE_TRIANGLE_MESH;
inline constexpr uint32_t kShapeKindCount = 8;

using S_SHAPE_BOX = S_ORIENTED_BOX;
using S_SHAPE_SPHERE = S_SPHERE;
using S_SHAPE_CYLINDER = S_CYLINDER;
using S_SHAPE_CAPSULE = S_CAPSULE;
using S_SHAPE_TRIANGLE = S_TRIANGLE;
using S_SHAPE_HEIGHTFIELD = S_HEIGHTFIELD_PLACEMENT;

// Room for the largest record; every kind fits every shape object.
inline constexpr uint32_t kShapeRecordCapacity = sizeof(S_SHAPE_INSTANCE);
static_assert(sizeof(S_ORIENTED_BOX) <= kShapeRecordCapacity && sizeof(S_TRIANGLE) <= kShapeRecordCapacity &&
              sizeof(S_HEIGHTFIELD_PLACEMENT) <= kShapeRecordCapacity);

// Bytes of the record of a kind (what a clone copies); 0 for a value outside 0..7.
uint32_t GetShapeRecordSize(uint32_t kind);

// True when min - 0.0011920929 < point < max + 0.0011920929 on x, y and z.
bool PointInBoxTolerant(const S_AABB& box, const Vector4& point);
bool IsWithinBoxOnAxis(const S_AABB& box, float value, uint32_t axis);

}  // namespace fzgl
