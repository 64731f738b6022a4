#pragma once
// The straight walk from cell A's centre towards cell B, one cell boundary at a time,
// shared by the stage-cell and the coarse-cell line tests. Each step crosses the
// nearer boundary (both at a tie, where the corner test decides); the walk arrives
// once it has reached B's column and row in the direction of travel, and answers true
// after 100 steps without testing further (a cost cap).
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace nav {

inline constexpr std::uint32_t kLineWalkSteps = 100;

// floor() of a walk coordinate (well within the 32-bit range), without the library
// call a build without SSE 4.1 makes of it: the truncation, one lower for a negative
// value with a fraction. The same value as std::floor for every such float.
inline float WalkFloor(float v) {
    const float t = static_cast<float>(static_cast<std::int32_t>(v));
    return t > v ? t - 1.0f : t;
}

// corner(cx, cz, nx, nz): at a tie, whether the walk may pass the corner from the
// current cell (cx, cz) to the diagonal one; enter(cx, cz, nx, nz): whether it may
// step into the new cell. With arrivalFirst the arrival is checked before the cell
// entered is tested, so B itself is never tested.
// min(a, b) as a < b ? a : b, and v + step when a == b, without a branch: which axis
// a step crosses follows the slope and is no pattern a branch predictor learns, and
// the comparison waits on the step's divisions.
inline float WalkMin(float a, float b) {
#if defined(__SSE__)
    return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b)));
#else
    return a < b ? a : b;
#endif
}
inline float WalkStepIfEqual(float v, float a, float b, float step) {
#if defined(__SSE__)
    const __m128 equal = _mm_cmpeq_ss(_mm_set_ss(a), _mm_set_ss(b));
    return _mm_cvtss_f32(_mm_add_ss(_mm_set_ss(v), _mm_and_ps(equal, _mm_set_ss(step))));
#else
    return a == b ? v + step : v;
#endif
}

// A floor the walk carried was wrong: the true floors of (x, z). Kept out of line so
// that the check before it stays a branch, off the chain from one step to the next.
[[gnu::noinline, gnu::cold]] inline void WalkRefloor(float x, float z, float* fx, float* fz) {
    *fx = WalkFloor(x);
    *fz = WalkFloor(z);
}

template <typename Corner, typename Enter>
bool WalkCellLine(std::uint32_t ax, std::uint32_t az, std::uint32_t bx, std::uint32_t bz, bool arrivalFirst,
                  Corner corner, Enter enter) {
    const float dx = static_cast<float>(static_cast<std::int64_t>(bx) - ax);
    const float dz = static_cast<float>(static_cast<std::int64_t>(bz) - az);
    float x = static_cast<float>(ax) + 0.5f;
    float z = static_cast<float>(az) + 0.5f;
    std::int64_t cx = ax, cz = az;
    auto arrived = [&](std::int64_t px, std::int64_t pz) {
        const bool doneX = dx > 0.0f ? px >= bx : (dx < 0.0f ? px <= bx : true);
        const bool doneZ = dz > 0.0f ? pz >= bz : (dz < 0.0f ? pz <= bz : true);
        return doneX && doneZ;
    };
    if (arrived(cx, cz)) return true;
    // The next boundary is floor + 1.0000119 ahead, floor - 1.1920929e-5 behind; an
    // axis without movement never crosses.
    constexpr float kNoCrossing = 3.4028235e38f;
    const float offX = dx > 0.0f ? 1.0000119f : -1.1920929e-5f;
    const float offZ = dz > 0.0f ? 1.0000119f : -1.1920929e-5f;
    const float stepX = dx > 0.0f ? 1.0f : -1.0f;
    const float stepZ = dz > 0.0f ? 1.0f : -1.0f;
    // floor(x) and floor(z), carried from step to step: the axis crossed moves one
    // cell, the other stays. Each is checked against the true floor, which so stays
    // off the chain of dependent operations from one step to the next.
    float fx = WalkFloor(x), fz = WalkFloor(z);
    for (std::uint32_t step = 0; step < kLineWalkSteps; ++step) {
        const float tx = dx != 0.0f ? (fx + offX - x) / dx : kNoCrossing;
        const float tz = dz != 0.0f ? (fz + offZ - z) / dz : kNoCrossing;
        const float t = WalkMin(tx, tz);
        x += dx * t;
        z += dz * t;
        fx = WalkStepIfEqual(fx, t, tx, stepX);
        fz = WalkStepIfEqual(fz, t, tz, stepZ);
        if (WalkFloor(x) != fx || WalkFloor(z) != fz) [[unlikely]]
            WalkRefloor(x, z, &fx, &fz);
        const auto nx = static_cast<std::int64_t>(fx);
        const auto nz = static_cast<std::int64_t>(fz);
        // Both boundaries at once: the corner cells are the two ways round.
        if (tx == tz && !corner(cx, cz, nx, nz)) return false;
        if (arrivalFirst && arrived(nx, nz)) return true;
        if (!enter(cx, cz, nx, nz)) return false;
        if (!arrivalFirst && arrived(nx, nz)) return true;
        cx = nx;
        cz = nz;
    }
    return true;
}

} // namespace nav
