/*
 * Stateless corrections for one link or one angle; angles are radians, and differences are wrapped
 * by at most one turn before they are compared.
 */
#include "engine/cloth/ClothLinks.h"

#include <cmath>

namespace fzgl {

namespace {

constexpr float kLinkPi = 3.14159265f;
constexpr float kLinkCoincident = 0.001192093f;

float Wrap(float d) {
    if (d > kLinkPi) return d - 2.0f * kLinkPi;
    if (d < -kLinkPi) return d + 2.0f * kLinkPi;
    return d;
}

} // namespace

void RelaxLink(Vector4* p, const Vector4& q, float rest, float k) {
    const float dx = q.x - p->x, dy = q.y - p->y, dz = q.z - p->z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Avoids dividing by a near-zero length; k is ignored and p moves the whole rest length.
    if (l > -kLinkCoincident && l < kLinkCoincident) {
        p->x += rest;
        return;
    }
    const float s = (l - rest) / l * k;
    p->x += dx * s;
    p->y += dy * s;
    p->z += dz * s;
}

// With b 0, limits -0.4 and 0.4, a 1 and s 0.5, the excess m is 0.6 and the result 0.7.
float LimitAngle(float a, float b, float lower, float upper, float s) {
    float d = Wrap(a - b);
    if (d >= upper) {
        d = upper;
    } else if (d <= lower) {
        d = lower;
    }
    const float m = Wrap(a - (d + b));
    return a - m * s;
}

} // namespace fzgl
