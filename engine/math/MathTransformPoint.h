#pragma once
// A point carried by a joint transform (position, rotation, scale).
#include "engine/math/MathQuaternion.h"

// A point carried by a transform: scaled, turned, then moved; w comes out 1.
inline Vector4* TransformPoint(Vector4* out, const Transform* t, const Vector4* p) {
    const Vector4 scaled{p->x * t->scale.x, p->y * t->scale.y, p->z * t->scale.z, 0.0f};
    Vector4 rotated;
    QuaternionRotateVector(&rotated, &t->rotation, &scaled);
    *out = Vector4{rotated.x + t->position.x, rotated.y + t->position.y, rotated.z + t->position.z, 1.0f};
    return out;
}
