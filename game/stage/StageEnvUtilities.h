#pragma once
// Small angle and vector helpers of the stage's sky and lights, in radians where angles.
#include <cstdint>

inline constexpr float kStagePi = 3.14159265f;

// Into (-pi, pi]: one turn added or taken away.
inline float WrapAngleSigned(float a) {
    if (a > kStagePi) return a - 2.0f * kStagePi;
    if (a <= -kStagePi) return a + 2.0f * kStagePi;
    return a;
}
// A negative angle one turn up.
inline float WrapAnglePositive(float a) { return a < 0.0f ? a + 2.0f * kStagePi : a; }
// 0 unless above 0 (a NaN too).
inline float ClampNonNegative(float a) { return a > 0.0f ? a : 0.0f; }

inline void Abs4(float out[4], const float in[4]) {
    for (std::uint32_t i = 0; i < 4; ++i) out[i] = in[i] < 0.0f ? -in[i] : in[i];
}
inline void Mul2(float out[2], const float a[2], const float b[2]) {
    out[0] = a[0] * b[0];
    out[1] = a[1] * b[1];
}
inline void Set2(float out[2], float x, float y) {
    out[0] = x;
    out[1] = y;
}
