#pragma once
// The triangle of a heightfield cell that holds a point and the height there, shared by
// the plain height lookup and the neighbourhood queries so both answer alike.

#include <cstdint>

namespace fzgl {

// Corners A (c, r), B (c + 1, r), C (c, r + 1), D (c + 1, r + 1). Regions: 0 (A, C, B)
// and 1 (D, B, C) for split flag zero, 2 (C, D, A) and 3 (B, A, D) otherwise; the
// offsets are measured from the region's right-angle corner (its first vertex).
struct S_HEIGHTFIELD_CELL_POINT {
    uint32_t region;
    float offsetX, offsetZ;
};

inline S_HEIGHTFIELD_CELL_POINT ChooseCellRegion(bool split, float s, float fx, float fz) {
    if (split) {
        if (s <= (s - fx) + fz) return {2, fx, s - fz};
        return {3, s - fx, fz};
    }
    if (fx + fz >= s) return {1, s - fx, s - fz};
    return {0, fx, fz};
}

// Corner indices (0 A, 1 B, 2 C, 3 D) of each region's triangle in vertex order.
inline constexpr uint8_t kHeightFieldRegionCorners[4][3] = {{0, 2, 1}, {3, 1, 2}, {2, 3, 0}, {1, 0, 3}};

// heights: A, B, C, D. The first vertex plus the differences to its neighbours along z
// and along x, weighted by the offsets over the cell size.
inline float InterpolateRegionHeight(const S_HEIGHTFIELD_CELL_POINT& at, float s, const float heights[4]) {
    // Neighbour along z and along x of each region's first vertex.
    static constexpr uint8_t kAlongZ[4] = {2, 1, 0, 3}, kAlongX[4] = {1, 2, 3, 0};
    const float inv = 1.0f / s;
    const float u = at.offsetX * inv, v = at.offsetZ * inv;
    const float h0 = heights[kHeightFieldRegionCorners[at.region][0]];
    return h0 + (heights[kAlongZ[at.region]] - h0) * v + (heights[kAlongX[at.region]] - h0) * u;
}

}  // namespace fzgl
