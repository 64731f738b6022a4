#pragma once
// The small numbers and measures the camera files share.
#include "engine/math/MathTypes.h"

#include <cmath>

constexpr float kCameraPi = 3.14159265f;
// A float within this counts as zero: timers end below it, and camera points whose eye
// and look-at share x and z within it are refused.
constexpr float kCameraEpsilon = 1.1920929e-5f;

inline float CameraDistance(const Vector4& a, const Vector4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
