#pragma once
// Moving points between the world and the space of a placed hull or mesh.

#include "engine/collision/CollisionData.h"
#include "engine/math/Math.h"

namespace fzgl {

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

}  // namespace fzgl
