/*
 * Blends from a to b by scaling the distance b - a with a curve over t and adding a; t is not
 * clamped here. The integer eases go through AsInt, which calls the float curve, while LerpInt
 * stays in integer arithmetic and so rounds differently.
 */
#include "source/system/Easing.h"

#include "engine/math/Math.h"

#include <cmath>

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

using Curve = float (*)(float a, float b, float t);

std::int32_t AsInt(Curve curve, std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den) {
    if (den == 0) return a;
    const float t = static_cast<float>(num) / static_cast<float>(den);
    // The blended sum is truncated, not the offset: a curve value of 6.67 becomes 6.
    return static_cast<std::int32_t>(curve(static_cast<float>(a), static_cast<float>(b), t));
}

} // namespace

float LerpF(float a, float b, float t) { return (b - a) * t + a; }

std::int32_t LerpInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den) {
    if (den == 0) return a;
    // 32-bit arithmetic that wraps instead of trapping on overflow.
    const std::uint32_t scaled =
        (static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a)) * static_cast<std::uint32_t>(num);
    // Here the quotient is truncated before a is added: from 10 to 0 at 1/3, -10 / 3 gives -3 and
    // the result is 7. The 64-bit division keeps the lowest 32-bit value divided by -1 from
    // overflowing.
    const std::int64_t quotient = static_cast<std::int64_t>(static_cast<std::int32_t>(scaled)) / den;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(quotient) + static_cast<std::uint32_t>(a));
}

float EaseInSine(float a, float b, float t) { return (1.0f - CosApprox(t * kHalfPi)) * (b - a) + a; }
float EaseOutSine(float a, float b, float t) { return SinApprox(t * kHalfPi) * (b - a) + a; }
float EaseInOutCosine(float a, float b, float t) { return (1.0f - std::cos(t * kPi)) * (b - a) * 0.5f + a; }
// The added half turn flips the cosine: at t = 0 it is -1, so the factor is 2 * 0.5 = 1 and the
// result is b.
float EaseInOutCosineReverse(float a, float b, float t) {
    return (1.0f - std::cos(t * kPi + kPi)) * (b - a) * 0.5f + a;
}

std::int32_t EaseInSineInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den) {
    return AsInt(EaseInSine, a, b, num, den);
}
std::int32_t EaseOutSineInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den) {
    return AsInt(EaseOutSine, a, b, num, den);
}
std::int32_t EaseInOutCosineInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den) {
    return AsInt(EaseInOutCosine, a, b, num, den);
}
std::int32_t EaseInOutCosineReverseInt(std::int32_t a, std::int32_t b, std::int32_t num, std::int32_t den) {
    return AsInt(EaseInOutCosineReverse, a, b, num, den);
}
