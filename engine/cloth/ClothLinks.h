#pragma once
// Position-level link corrections shared by the Verlet kinds: relax a link towards its
// rest length moving one point, and pull an angle back into a window about its rest
// angle by a strength.
#include "engine/math/MathTypes.h"

#include <cmath>

namespace fzgl {

// Closer than this, two linked points count as one.
constexpr float kClothLinkCoincident = 0.001192093f;

// Only p moves: by k times its link's error towards q. Coincident points part along +x.
// Inline: the sheets' relaxation passes call it for every link several times a step.
inline void RelaxLink(Vector4* p, const Vector4& q, float rest, float k) {
    const float dx = q.x - p->x, dy = q.y - p->y, dz = q.z - p->z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (l > -kClothLinkCoincident && l < kClothLinkCoincident) {
        p->x += rest;
        return;
    }
    const float s = (l - rest) / l * k;
    p->x += dx * s;
    p->y += dy * s;
    p->z += dz * s;
}
// Both points move, each by half of k times the error; coincident: p parts along +x.
inline void RelaxLinkBoth(Vector4* p, Vector4* q, float rest, float k) {
    const float dx = q->x - p->x, dy = q->y - p->y, dz = q->z - p->z;
    const float l = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (l > -kClothLinkCoincident && l < kClothLinkCoincident) {
        p->x += rest;
        return;
    }
    const float e = (l - rest) / l * k * 0.5f;
    p->x += dx * e, p->y += dy * e, p->z += dz * e;
    q->x -= dx * e, q->y -= dy * e, q->z -= dz * e;
}
// Turns the link q -> p towards the unit direction n by the weight k, keeping its length
// (p.w takes q's); coincident points are left alone.
void PinLinkDirection(Vector4* p, const Vector4& q, const Vector4& n, float k);
// The current angle a limited to [b + lower, b + upper] by the fraction s of the way.
float LimitAngle(float a, float b, float lower, float upper, float s);

} // namespace fzgl
