#pragma once
// The program's own sine and cosine: branches and two short series, no table and no
// library call, about 1.2e-5 accurate. Results must be bit-reproducible across callers,
// so the evaluation order below is fixed.

#include <cmath>

#include "engine/math/MathTypes.h"

namespace mathdetail {

// Sine series to u^5.
inline float SineSeries(float u) {
    const float u2 = u * u;
    return ((u2 * u2) + (6.0f - u2) * 20.0f) * u * 0.008333334f;
}

// Cosine series to u^6.
inline float CosineSeries(float u) {
    const float u2 = u * u;
    return ((u2 * u2 + 360.0f) * (30.0f - u2) - 10080.0f) * 0.0013888889f;
}

// Folds the angle into [0, pi/2] and reports the signs of the sine and the cosine.
inline float ReduceAngle(float x, bool* sineNegative, bool* cosineNegative) {
    *sineNegative = x < 0.0f;
    *cosineNegative = false;
    float a = std::fabs(x);
    // Repeated subtraction (not fmod) keeps results identical to the reference values.
    // Above about 1e8 a subtraction no longer changes the value and infinity never
    // does: such arguments would hang the loop, so large ones are folded once first.
    if (!(a < 65536.0f)) {
        a = std::isfinite(a) ? std::fmod(a, mathconst::kTwoPi) : a - a;  // infinity -> NaN
    }
    while (a >= mathconst::kTwoPi) a -= mathconst::kTwoPi;
    if (a >= mathconst::kPi) {
        a -= mathconst::kPi;
        *sineNegative = !*sineNegative;
        *cosineNegative = !*cosineNegative;
    }
    if (a >= mathconst::kHalfPi) {
        a = mathconst::kPi - a;
        *cosineNegative = !*cosineNegative;
    }
    return a;
}

inline float SineOfReduced(float a) {
    return a < 0.6683185f ? SineSeries(a) : CosineSeries(mathconst::kHalfPi - a);
}

inline float CosineOfReduced(float a) {
    return a < 0.9083185f ? CosineSeries(a) : SineSeries(mathconst::kHalfPi - a);
}

}  // namespace mathdetail

inline float SinApprox(float x) {
    if (x == 0.0f) return 0.0f;
    bool sn, cn;
    const float a = mathdetail::ReduceAngle(x, &sn, &cn);
    const float s = mathdetail::SineOfReduced(a);
    return sn ? -s : s;
}

inline float CosApprox(float x) {
    if (x == 0.0f) return 1.0f;
    bool sn, cn;
    const float a = mathdetail::ReduceAngle(x, &sn, &cn);
    const float c = mathdetail::CosineOfReduced(a);
    return cn ? -c : c;
}

// sine and cosine must be two different floats.
inline void SinCos(float x, float* sine, float* cosine) {
    if (x == 0.0f) {
        *sine = 0.0f;
        *cosine = 1.0f;
        return;
    }
    bool sn, cn;
    const float a = mathdetail::ReduceAngle(x, &sn, &cn);
    const float s = mathdetail::SineOfReduced(a);
    const float c = mathdetail::CosineOfReduced(a);
    *sine = sn ? -s : s;
    *cosine = cn ? -c : c;
}

// atan2 in (-pi, pi]; a near-zero vector has angle 0.
inline float Atan2Wrapped(float y, float x) {
    if (std::fabs(y) <= mathconst::kEpsilon && std::fabs(x) <= mathconst::kEpsilon) return 0.0f;
    const float r = std::atan2(y, x);
    if (r > mathconst::kPi) return r - mathconst::kTwoPi;
    if (r <= -mathconst::kPi) return r + mathconst::kTwoPi;
    return r;
}
