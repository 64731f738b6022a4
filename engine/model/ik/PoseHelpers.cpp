/*
 * Measures angles against joint ranges and derives perpendiculars, rotation differences and
 * parent-relative transforms. Results depend on the arguments alone, as no state is kept between
 * calls. Conjugates stand in for inverses throughout, so rotations passed in must have unit
 * length.
 */
#include "engine/model/ik/PoseHelpers.h"

#include <cmath>

#include "engine/math/MathQuaternion.h"

namespace fzgl {

namespace {

// Distance on the circle: above half a turn the other way round is shorter.
float PoseCircleDistance(float d) {
    d = std::fabs(d);
    return d > mathconst::kPi ? mathconst::kTwoPi - d : d;
}

}  // namespace

bool AngleRangeCheck(float a, float lo, float hi, float* margin) {
    const bool wraps = lo > hi;
    const bool outside = wraps ? (hi < a && a < lo) : (a < lo || a > hi);
    if (outside) {
        const float d1 = PoseCircleDistance(a - lo);
        const float d2 = PoseCircleDistance(a - hi);
        if (d1 >= d2) {
            // The move must head towards hi from above, so a positive difference is taken the
            // other way round the circle. With the range -1 to 2.5 and a = -3, hi - a is 5.5,
            // which becomes about -0.78: down through -pi to 2.5.
            float m = hi - a;
            if (m > 0.0f) m -= mathconst::kTwoPi;
            *margin = m;
        } else {
            float m = lo - a;
            if (m < 0.0f) m += mathconst::kTwoPi;
            *margin = m;
        }
        return true;
    }
    // Unrolls a wrapping range so that lo <= a <= hi holds as plain numbers. For lo = 3, hi = -3
    // and a = -3.1, hi becomes 3.28 and a 3.18, leaving a margin of about 0.1 to hi.
    if (wraps) {
        hi += mathconst::kTwoPi;
        if (a < lo) a += mathconst::kTwoPi;
    }
    *margin = (hi - a >= a - lo) ? lo - a : hi - a;
    return false;
}

Vector4* PerpendicularXY(float x, float y, Vector4* out) {
    if (std::fabs(x) <= mathconst::kEpsilon && std::fabs(y) <= mathconst::kEpsilon) {
        *out = Vector4{1.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    const float len = std::sqrt(x * x + y * y);
    *out = Vector4{y / len, -x / len, 0.0f, 0.0f};
    return out;
}

Quaternion* QuaternionDelta(const Quaternion* a, const Quaternion* b, Quaternion* out, bool shorter) {
    Quaternion bb = *b;
    if (shorter) {
        // Comparing squared distances to b and -b picks the sign without a square root; both signs
        // describe the same rotation.
        const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z, dw = a->w - b->w;
        const float sx = a->x + b->x, sy = a->y + b->y, sz = a->z + b->z, sw = a->w + b->w;
        if (dx * dx + dy * dy + dz * dz + dw * dw > sx * sx + sy * sy + sz * sz + sw * sw)
            bb = Quaternion{-b->x, -b->y, -b->z, -b->w};
    }
    const Quaternion ca{-a->x, -a->y, -a->z, a->w};
    return QuaternionMultiply(out, &bb, &ca);
}

Transform* TransformToLocal(Transform* transform, const Transform* parent) {
    const Quaternion inv{-parent->rotation.x, -parent->rotation.y, -parent->rotation.z, parent->rotation.w};
    Quaternion r;
    QuaternionMultiply(&r, &inv, &transform->rotation);
    QuaternionNormalize(&transform->rotation, &r);
    const Vector4& ps = parent->scale;
    transform->scale = Vector4{transform->scale.x / ps.x, transform->scale.y / ps.y, transform->scale.z / ps.z,
                               transform->scale.w};
    // Undoes the parent in reverse order: translation, then rotation, then scale. With an
    // unrotated parent at x = 10 and scale 2, world x = 14 becomes local x = 2. The parent's scale
    // components must not be zero.
    const Vector4 d{transform->position.x - parent->position.x, transform->position.y - parent->position.y,
                    transform->position.z - parent->position.z, 0.0f};
    Vector4 back;
    QuaternionRotateVector(&back, &inv, &d);
    transform->position = Vector4{back.x / ps.x, back.y / ps.y, back.z / ps.z, 0.0f};
    return transform;
}

}  // namespace fzgl
