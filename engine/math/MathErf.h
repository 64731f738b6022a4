#pragma once
// The error function family by the 28-term Chebyshev expansion of the complementary
// error function, and the probability mass of a Gaussian between two bounds, which
// the motion blends use as an S-shaped weight.
#include <cmath>

// erfc(x) for x >= 0; a negative x is answered through erfc(-x) = 2 - erfc(x).
inline float Erfc(float x) {
    static constexpr double kCoefficients[28] = {
        -1.3026537197817094,   6.4196979235649026e-1, 1.9476473204185836e-2, -9.561514786808631e-3,
        -9.46595344482036e-4,  3.66839497852761e-4,   4.2523324806907e-5,    -2.0278578112534e-5,
        -1.624290004647e-6,    1.303655835580e-6,     1.5626441722e-8,       -8.5238095915e-8,
        6.529054439e-9,        5.059343495e-9,        -9.91364156e-10,       -2.27365122e-10,
        9.6467911e-11,         2.394038e-12,          -6.886027e-12,         8.94487e-13,
        3.13092e-13,           -1.12708e-13,          3.81e-16,              7.106e-15,
        -1.523e-15,            -9.4e-17,              1.21e-16,              -2.8e-17};
    if (x < 0.0f) return 2.0f - Erfc(-x);
    const double z = x;
    const double t = 2.0 / (2.0 + z);
    const double ty = 4.0 * t - 2.0;
    double d = 0.0;
    double dd = 0.0;
    for (int j = 27; j > 0; --j) {
        const double previous = d;
        d = ty * d - dd + kCoefficients[j];
        dd = previous;
    }
    return static_cast<float>(t * std::exp(-z * z + 0.5 * (kCoefficients[0] + ty * d) - dd));
}

inline float Erf(float x) { return x >= 0.0f ? 1.0f - Erfc(x) : Erfc(-x) - 1.0f; }

// The mass between a and b of a bell of the mean and spread, its width taken as
// spread x 1.1892071 (the square root of 1.4142135): the curves built on it were tuned
// with that width, not with the textbook spread x sqrt(2).
// A spread of 0 or less is a step at the mean rather than a division by nothing.
inline float GaussianIntervalProbability(float a, float b, float mean, float spread) {
    if (!(spread > 0.0f)) {
        const auto sign = [](float d) { return d > 0.0f ? 1.0f : (d < 0.0f ? -1.0f : 0.0f); };
        return (sign(b - mean) - sign(a - mean)) * 0.5f;
    }
    const float s = spread * 1.1892071f;
    const float u = (b - mean) / s;
    const float v = (a - mean) / s;
    return (Erf(u) - Erf(v)) * 0.5f;
}
