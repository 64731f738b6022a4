#pragma once
// Moving points between the world and the space of a placed hull or mesh.

#include "engine/collision/CollisionData.h"
#include "engine/collision/ShapeOps.h"
#include "engine/math/Math.h"

namespace fzgl {

// A record placing nothing yet: identity matrix, scale 1, not mirrored, no data and no
// box (the caller gives both).
inline void InitConvexMeshRecord(S_SHAPE_INSTANCE* record) {
    *record = S_SHAPE_INSTANCE{};
    Matrix44Identity(&record->matrix);
    record->scale = 1.0f;
}

inline Matrix44 GetInstanceInverse(const S_SHAPE_INSTANCE& instance) {
    Matrix44 inverse;
    Matrix44InverseCopy(&inverse, &instance.matrix);
    return inverse;
}

// p (taken with w 1) carried by m; the result gets the given w.
inline Vector4 TransformInstancePoint(const Matrix44& m, const Vector4& p, float w) {
    Vector4 in{p.x, p.y, p.z, 1.0f}, out;
    Vector4Transform(&out, &m, &in);
    return Vector4{out.x, out.y, out.z, w};
}

// A copy of a shape carried by m (into a hull's or a mesh's space): points moved, axes
// turned and renormalised, lengths scaled; a placed hull gets its own placement first.
inline S_ORIENTED_BOX MoveShapeBy(S_ORIENTED_BOX s, const Matrix44& m) { TransformOrientedBox(&s, m); return s; }
inline S_SPHERE MoveShapeBy(S_SPHERE s, const Matrix44& m) { TransformSphere(&s, m); return s; }
inline S_CAPSULE MoveShapeBy(S_CAPSULE s, const Matrix44& m) { TransformCapsule(&s, m); return s; }
inline S_CYLINDER MoveShapeBy(S_CYLINDER s, const Matrix44& m) { TransformCylinder(&s, m); return s; }
inline S_SEGMENT MoveShapeBy(S_SEGMENT s, const Matrix44& m) { TransformSegment(&s, m); return s; }
inline S_TRIANGLE MoveShapeBy(S_TRIANGLE s, const Matrix44& m) { TransformTriangle(&s, m); return s; }
inline S_SHAPE_INSTANCE MoveShapeBy(S_SHAPE_INSTANCE s, const Matrix44& m) {
    Matrix44 moved;
    Matrix44Product(&moved, &s.matrix, &m);
    s.matrix = moved;
    return s;
}

}  // namespace fzgl
