#pragma once
// What the light pools share of a light's colour.
#include "engine/math/MathTypes.h"

// A colour whose red, green and blue all lie within a float step of 0 lights nothing:
// the pools leave such lights out of the visible lists.
inline bool IsBlackLightColour(const Vector4& colour) {
    constexpr float kEpsilon = 0.000011920929f;
    const auto near = [](float v) { return v >= -kEpsilon && v <= kEpsilon; };
    return near(colour.x) && near(colour.y) && near(colour.z);
}
