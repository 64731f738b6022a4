#pragma once
// The program-wide single-precision vector and matrix functions with the program's own
// polynomial sine and cosine. Row-vector convention: v' = v M; rows 0-2 are the
// images of the axes, row 3 the translation. Euler angles (x, y, z) stand for
// Rx(x) Ry(y) Rz(z): about X first, then Y, then Z. Every function writes through its
// output pointer and answers it; the output may alias an input.
#include <cmath>
#include <cstdint>

struct alignas(16) Vector4 {
    float x, y, z, w;
};

struct alignas(16) Matrix44 {
    float m[4][4];
};

namespace inline_math_detail {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

inline float Sine5(float u) {
    const float u2 = u * u;
    return ((u2 * u2) + (6.0f - u2) * 20.0f) * u * 0.008333334f;
}

inline float Cosine6(float u) {
    const float u2 = u * u;
    return ((u2 * u2 + 360.0f) * (30.0f - u2) - 10080.0f) * 0.0013888889f;
}

} // namespace inline_math_detail

// Sine and cosine by polynomial, accurate to about 1.2e-5. sine and cosine must be
// two different floats.
inline void SinCos(float angle, float* sine, float* cosine) {
    using namespace inline_math_detail;
    if (angle == 0.0f) {
        *sine = 0.0f;
        *cosine = 1.0f;
        return;
    }
    bool sineNegative = angle < 0.0f;
    bool cosineNegative = false;
    float a = std::fabs(angle);
    if (!std::isfinite(a)) {
        *sine = *cosine = NAN;
        return;
    }
    // Whole turns by repeated subtraction; where a turn no longer changes the float
    // (beyond about 2^24) a remainder takes over, so a huge angle cannot hang.
    if (a - kTwoPi == a) a = std::fmod(a, kTwoPi);
    while (a >= kTwoPi) a -= kTwoPi;
    if (a >= kPi) {
        a -= kPi;
        sineNegative = !sineNegative;
        cosineNegative = !cosineNegative;
    }
    if (a >= kHalfPi) {
        a = kPi - a;
        cosineNegative = !cosineNegative;
    }
    const float s = a < 0.6683185f ? Sine5(a) : Cosine6(kHalfPi - a);
    const float c = a < 0.9083185f ? Cosine6(a) : Sine5(kHalfPi - a);
    *sine = sineNegative ? -s : s;
    *cosine = cosineNegative ? -c : c;
}

inline float SinApprox(float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    return s;
}

inline float CosApprox(float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    return c;
}

// The arctangent of y / x in (-pi, pi]; 0 when both lie within 1.1920929e-5 of zero.
inline float Atan2Wrapped(float y, float x) {
    constexpr float kEpsilon = 1.1920929e-5f;
    if (std::fabs(y) <= kEpsilon && std::fabs(x) <= kEpsilon) return 0.0f;
    const float r = std::atan2(y, x);
    if (r > inline_math_detail::kPi) return r - inline_math_detail::kTwoPi;
    if (r <= -inline_math_detail::kPi) return r + inline_math_detail::kTwoPi;
    return r;
}

inline Matrix44* Matrix44Identity(Matrix44* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = r == c ? 1.0f : 0.0f;
    return out;
}

// out = m Rx(angle): in every row y' = y c - z s, z' = y s + z c.
inline Matrix44* Matrix44PostRotateX(Matrix44* out, const Matrix44* m, float angle) {
    float s, c;
    SinCos(angle, &s, &c);
    const Matrix44 in = *m;
    for (int r = 0; r < 4; ++r) {
        out->m[r][0] = in.m[r][0];
        out->m[r][1] = in.m[r][1] * c - in.m[r][2] * s;
        out->m[r][2] = in.m[r][1] * s + in.m[r][2] * c;
        out->m[r][3] = in.m[r][3];
    }
    return out;
}

// out = m R(angles) on the x, y, z of all four rows; the w column is copied.
inline Matrix44* Matrix44MultiplyEuler(Matrix44* out, const Matrix44* m, const float* angles) {
    float sx, cx, sy, cy, sz, cz;
    SinCos(angles[0], &sx, &cx);
    SinCos(angles[1], &sy, &cy);
    SinCos(angles[2], &sz, &cz);
    const Matrix44 in = *m;
    for (int r = 0; r < 4; ++r) {
        float x = in.m[r][0], y = in.m[r][1], z = in.m[r][2];
        // Rx: +Y toward +Z.
        const float y1 = y * cx - z * sx, z1 = y * sx + z * cx;
        y = y1;
        z = z1;
        // Ry: +Z toward +X.
        const float x2 = x * cy + z * sy, z2 = z * cy - x * sy;
        x = x2;
        z = z2;
        // Rz: +X toward +Y.
        const float x3 = x * cz - y * sz, y3 = x * sz + y * cz;
        out->m[r][0] = x3;
        out->m[r][1] = y3;
        out->m[r][2] = z;
        out->m[r][3] = in.m[r][3];
    }
    return out;
}

// out = v M, v taken as a row of four components.
inline Vector4* Vector4Transform(Vector4* out, const Matrix44* m, const Vector4* v) {
    const Vector4 in = *v;
    float r[4];
    for (int j = 0; j < 4; ++j)
        r[j] = in.x * m->m[0][j] + in.y * m->m[1][j] + in.z * m->m[2][j] + in.w * m->m[3][j];
    *out = {r[0], r[1], r[2], r[3]};
    return out;
}
