/*
 * Fits cubic segments to a list of four-component points and evaluates them, working in one
 * caller-supplied block that holds header and arrays. InitSpline lays out the arrays and stores
 * their addresses, SetSplinePoint fills the points, BuildSpline derives the coefficients, and the
 * two evaluators read both. A point changed later leaves the coefficients as they were until
 * BuildSpline runs again. The header holds absolute addresses, so a block copied elsewhere still
 * refers to its old place.
 */
#include "engine/effect/element/EffectSpline.h"


#include "platform/Assert.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace sp = spline;

namespace {

float* Array(const std::uint8_t* s, std::uint32_t field) {
    float* p;
    std::memcpy(&p, s + field, sizeof(p));
    return p;
}

void SetArray(std::uint8_t* s, std::uint32_t field, float* p) { std::memcpy(s + field, &p, sizeof(p)); }

std::uint32_t Used(const std::uint8_t* s) {
    std::uint32_t n;
    std::memcpy(&n, s + sp::kUsedCount, 4);
    return n;
}

} // namespace

std::uint64_t SplineByteSize(std::uint32_t n) {
    OVT_ASSERT(n >= 1);
    // A point takes 16 bytes and a segment 52: 48 for b, c and d, 4 for the work value. The other
    // 64 cover the 48-byte header and up to 15 bytes of alignment. For n = 4 that is 156 + 128 =
    // 284.
    return std::uint64_t{n - 1} * 52u + (std::uint64_t{n} + 4u) * 16u;
}

void InitSpline(std::uint8_t* block, std::uint32_t n) {
    OVT_ASSERT(n >= 1);
    std::memcpy(block + sp::kCount, &n, 4);
    std::memcpy(block + sp::kUsedCount, &n, 4);
    // The points begin at the first 16-byte boundary at least 48 bytes in.
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(block) + 48u + 15u) & ~std::uintptr_t{15};
    auto* points = reinterpret_cast<float*>(at);
    float* b = points + 4u * n;
    SetArray(block, sp::kPoints, points);
    SetArray(block, sp::kB, b);
    SetArray(block, sp::kC, b + 4u * (n - 1));
    SetArray(block, sp::kD, b + 8u * (n - 1));
    SetArray(block, sp::kWork, b + 12u * (n - 1));
}

void SetSplinePoint(std::uint8_t* s, std::uint32_t i, const float* value) { std::memcpy(Array(s, sp::kPoints) + 4 * i, value, 16); }

const float* GetSplinePoint(const std::uint8_t* s, std::uint32_t i) { return Array(s, sp::kPoints) + 4 * i; }

void BuildSpline(std::uint8_t* s) {
    const std::uint32_t n = Used(s);
    OVT_ASSERT(n >= 2);
    const float* p = Array(s, sp::kPoints);
    float* b = Array(s, sp::kB);
    float* c = Array(s, sp::kC);
    float* d = Array(s, sp::kD);
    float* work = Array(s, sp::kWork);
    for (int k = 0; k < 4; ++k) c[k] = c[4 * (n - 1) + k] = 0.0f;
    for (std::uint32_t i = 1; i + 1 < n; ++i)
        for (int k = 0; k < 4; ++k) c[4 * i + k] = 3.0f * (p[4 * (i - 1) + k] - 2.0f * p[4 * i + k] + p[4 * (i + 1) + k]);
    work[0] = 0.0f;
    // Forward sweep over c[i-1] + 4c[i] + c[i+1] = right side, one system per component. For
    // points 0, 1, 0 the right side is -6, work[1] is 0.25 and c[1] becomes -1.5.
    for (std::uint32_t i = 1; i + 1 < n; ++i) {
        work[i] = 1.0f / (4.0f - work[i - 1]);
        for (int k = 0; k < 4; ++k) c[4 * i + k] = (c[4 * i + k] - c[4 * (i - 1) + k]) * work[i];
    }
    for (std::uint32_t i = n - 2; i >= 1; --i)
        for (int k = 0; k < 4; ++k) c[4 * i + k] -= work[i] * c[4 * (i + 1) + k];
    for (std::uint32_t i = 0; i + 1 < n; ++i)
        for (int k = 0; k < 4; ++k) {
            d[4 * i + k] = (c[4 * (i + 1) + k] - c[4 * i + k]) * 0.33333334f;
            b[4 * i + k] = (p[4 * (i + 1) + k] - p[4 * i + k]) - c[4 * i + k] - d[4 * i + k];
        }
}

void EvaluateSplineSegment(const std::uint8_t* s, float* out, std::uint32_t i, float t) {
    const float* p = Array(s, sp::kPoints) + 4 * i;
    const float* b = Array(s, sp::kB) + 4 * i;
    const float* c = Array(s, sp::kC) + 4 * i;
    const float* d = Array(s, sp::kD) + 4 * i;
    for (int k = 0; k < 4; ++k) out[k] = ((d[k] * t + c[k]) * t + b[k]) * t + p[k];
}

void EvaluateSpline(const std::uint8_t* s, float* out, float at) {
    // Needs a used count of at least 2, or the unsigned subtraction wraps.
    const std::uint32_t last = Used(s) - 2;
    // A negative or huge position selects the last segment, as its unsigned floor would.
    const float f = std::floor(at);
    const std::uint32_t i = !(f >= 0.0f) || f >= static_cast<float>(last) ? last : static_cast<std::uint32_t>(f);
    // The parameter is not clamped. With 5 used points, 2.5 gives segment 2 at 0.5, while 6 gives
    // segment 3 at 3.0 and extrapolates.
    EvaluateSplineSegment(s, out, i, at - static_cast<float>(i));
}

} // namespace fzgl
