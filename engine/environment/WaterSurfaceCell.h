#pragma once
// The last step of the displaced-surface query, shared with anything that must answer
// it the same way: which triangle of a cell's split holds a point, and the point's
// weights on that triangle's corners (all in the horizontal plane).
#include <cstdint>

namespace fzgl {

struct S_WATER_POINT_XZ {
    float x, z;
};

// Weights of p on (p0, p1, p2), with the tile's rules for corners, collinear corners
// and zero areas.
void GetWaterTriangleWeights(const S_WATER_POINT_XZ& p, const S_WATER_POINT_XZ& p0, const S_WATER_POINT_XZ& p1,
                             const S_WATER_POINT_XZ& p2, float weights[3]);

// Corners c00, c01, c10, c11 of a cell; answers 0 for (c00, c01, c10), 1 for
// (c11, c10, c01), -1 when neither holds p by the engine's point-in-triangle test.
int FindWaterCellTriangle(const S_WATER_POINT_XZ corners[4], const S_WATER_POINT_XZ& p);

// The engine's reading of the vertex's half-float slopes: a zero exponent keeps the
// mantissa with a zero float exponent, infinities are not treated apart.
float DecodeWaterHalf(std::uint16_t bits);

} // namespace fzgl
