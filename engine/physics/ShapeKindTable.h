#pragma once
// The per-kind operation table of the shapes: nine operations, one entry per kind,
// each handing the shape's record to the routine written for that kind.

#include "engine/physics/CollisionShape.h"

namespace fzgl {

struct S_SHAPE_KIND_TABLE {
    bool (*containsPoint[kShapeKindCount])(const CCollisionShape&, const Vector4&);
    void (*getAabb[kShapeKindCount])(const CCollisionShape&, S_AABB*);
    bool (*rayCast[kShapeKindCount])(const CCollisionShape&, Vector4*, Vector4*, const S_RAY&, const void*);
    void (*getCentre[kShapeKindCount])(const CCollisionShape&, Vector4*);
    void (*setCentre[kShapeKindCount])(CCollisionShape&, const Vector4&);
    void (*getHalfExtents[kShapeKindCount])(const CCollisionShape&, Vector4*);
    void (*setSize[kShapeKindCount])(CCollisionShape&, const Vector4&);
    void (*scale[kShapeKindCount])(CCollisionShape&, const Vector4&);
    void (*setOrientation[kShapeKindCount])(CCollisionShape&, const Quaternion&);
};

extern const S_SHAPE_KIND_TABLE kShapeKindTable;

// The rotation of an instance transform with its uniform scale divided out.
void GetInstanceOrientation(const S_SHAPE_INSTANCE& instance, Quaternion* out);

}  // namespace fzgl
