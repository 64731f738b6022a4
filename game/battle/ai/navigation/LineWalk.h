#pragma once
// The straight walk from cell A's centre towards cell B, one cell boundary at a time,
// shared by the stage-cell and the coarse-cell line tests. Each step crosses the
// nearer boundary (both at a tie, where the corner test decides); the walk arrives
// once it has reached B's column and row in the direction of travel, and answers true
// after 100 steps without testing further (a cost cap).
#include <cstdint>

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
    for (std::uint32_t step = 0; step < kLineWalkSteps; ++step) {
        constexpr float kNoCrossing = 3.4028235e38f;
        float tx = kNoCrossing, tz = kNoCrossing;
        if (dx > 0.0f) tx = (WalkFloor(x) + 1.0000119f - x) / dx;
        if (dx < 0.0f) tx = (WalkFloor(x) - 1.1920929e-5f - x) / dx;
        if (dz > 0.0f) tz = (WalkFloor(z) + 1.0000119f - z) / dz;
        if (dz < 0.0f) tz = (WalkFloor(z) - 1.1920929e-5f - z) / dz;
        const float t = tx < tz ? tx : tz;
        x += dx * t;
        z += dz * t;
        if (tx == tz) {
            // Both boundaries at once: the corner cells are the two ways round.
            const auto nx = static_cast<std::int64_t>(WalkFloor(x));
            const auto nz = static_cast<std::int64_t>(WalkFloor(z));
            if (!corner(cx, cz, nx, nz)) return false;
        }
        const auto nx = static_cast<std::int64_t>(WalkFloor(x));
        const auto nz = static_cast<std::int64_t>(WalkFloor(z));
        if (arrivalFirst && arrived(nx, nz)) return true;
        if (!enter(cx, cz, nx, nz)) return false;
        if (!arrivalFirst && arrived(nx, nz)) return true;
        cx = nx;
        cz = nz;
    }
    return true;
}

} // namespace nav
