#pragma once
// The sweeps, L corners and staircases over a grid of cells, shared by the coarse
// and the fine walks: `passes(x, z)` is the grid's cell test. Each sweep tests its
// start too and answers the last coordinate that passed (the start when it fails).
#include "game/battle/ai/navigation/NavField.h"

#include <cstdint>

namespace nav {

inline constexpr std::uint32_t kStaircasePasses = 8;

inline std::uint32_t AxisDistance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

template <typename Passes>
std::uint32_t SweepCellsX(std::uint32_t x, std::uint32_t z, std::uint32_t toX, Passes passes) {
    if (!passes(x, z)) return x;
    while (x != toX) {
        const std::uint32_t next = toX > x ? x + 1 : x - 1;
        if (!passes(next, z)) break;
        x = next;
    }
    return x;
}
template <typename Passes>
std::uint32_t SweepCellsZ(std::uint32_t x, std::uint32_t z, std::uint32_t toZ, Passes passes) {
    return SweepCellsX(z, x, toZ, [&](std::uint32_t a, std::uint32_t b) { return passes(b, a); });
}
// Along x; a column counts only when its cell passes and its z-sweep reaches toZ.
template <typename Passes>
std::uint32_t SweepCellsXWithZRun(std::uint32_t x, std::uint32_t z, std::uint32_t toX, std::uint32_t toZ, Passes passes) {
    return SweepCellsX(x, z, toX, [&](std::uint32_t cx, std::uint32_t cz) {
        return passes(cx, cz) && SweepCellsZ(cx, cz, toZ, passes) == toZ;
    });
}
template <typename Passes>
std::uint32_t SweepCellsZWithXRun(std::uint32_t x, std::uint32_t z, std::uint32_t toZ, std::uint32_t toX, Passes passes) {
    return SweepCellsZ(x, z, toZ, [&](std::uint32_t cx, std::uint32_t cz) {
        return passes(cx, cz) && SweepCellsX(cx, cz, toX, passes) == toX;
    });
}
// The corner of an L path, the longer axis first.
template <typename Passes>
SAlgCell CellLCorner(const SAlgCell& from, const SAlgCell& to, Passes passes) {
    if (AxisDistance(to.z, from.z) > AxisDistance(to.x, from.x)) {
        const std::uint32_t z = SweepCellsZ(from.x, from.z, to.z, passes);
        return {SweepCellsXWithZRun(from.x, from.z, to.x, z, passes), z, from.area};
    }
    const std::uint32_t x = SweepCellsX(from.x, from.z, to.x, passes);
    return {x, SweepCellsZWithXRun(from.x, from.z, to.z, x, passes), from.area};
}
// Up to 8 passes, each a sweep along the axis of the larger difference then along the
// other; false once a pass makes no progress on its second axis.
template <typename Passes>
bool CellStaircase(const SAlgCell& from, const SAlgCell& to, Passes passes) {
    if (from == to) return true;
    std::uint32_t x = from.x, z = from.z;
    for (std::uint32_t pass = 0; pass < kStaircasePasses; ++pass) {
        bool progress = false;
        if (AxisDistance(to.z, z) > AxisDistance(to.x, x)) {
            z = SweepCellsZ(x, z, to.z, passes);
            const std::uint32_t nx = SweepCellsX(x, z, to.x, passes);
            progress = nx != x;
            x = nx;
        } else {
            x = SweepCellsX(x, z, to.x, passes);
            const std::uint32_t nz = SweepCellsZ(x, z, to.z, passes);
            progress = nz != z;
            z = nz;
        }
        if (x == to.x && z == to.z) return true;
        if (!progress) return false;
    }
    return false;
}

} // namespace nav
