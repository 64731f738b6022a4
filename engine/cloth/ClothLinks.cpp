#include "engine/cloth/ClothLinks.h"

#include <cmath>

namespace fzgl {

namespace {

constexpr float kLinkPi = 3.14159265f;

float Wrap(float d) {
    if (d > kLinkPi) return d - 2.0f * kLinkPi;
    if (d < -kLinkPi) return d + 2.0f * kLinkPi;
    return d;
}

} // namespace

void PinLinkDirection(Vector4* p, const Vector4& q, const Vector4& n, float k) {
    const float dx = p->x - q.x, dy = p->y - q.y, dz = p->z - q.z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (l > -kClothLinkCoincident && l < kClothLinkCoincident) return;
    const float mx = k * n.x + (1.0f - k) * dx / l, my = k * n.y + (1.0f - k) * dy / l, mz = k * n.z + (1.0f - k) * dz / l;
    const float m = std::sqrt(mx * mx + my * my + mz * mz);
    if (!(m > 0.0f)) return; // the rest direction exactly opposite at k = 0.5: keep the link
    p->x = q.x + l * mx / m, p->y = q.y + l * my / m, p->z = q.z + l * mz / m;
    p->w = q.w;
}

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
