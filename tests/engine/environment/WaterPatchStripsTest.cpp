/*
 * Checks the index lists that draw a water patch as triangle strips, over combinations of detail
 * levels for the patch and its neighbours. Each strip is decoded back into lattice triangles and
 * judged by geometry: sample points reveal holes and overlaps, and the vertices met along each
 * side reveal cracks between patches. The tile's own 16-bit indices are first compared with a
 * 32-bit build of the same lists, because the later checks read only the wide copy. A separate
 * test pins the index counts and the 16-bit limit by arithmetic, without a tile.
 */
#include "engine/environment/WaterPatchStrips.h"
#include "tests/engine/environment/WaterTileFixture.h"

#include <cmath>
#include <set>

namespace {

using WaterStrips = watertest::WaterTileTest;

// Lattice coordinates: 0 to n and 0 to m lie on the patch, while -1, n + 1 and m + 1 are the ring
// of skirt vertices around it.
struct StripPoint {
    int i, j;
};

struct StripTriangle {
    StripPoint p[3];
};

// The strip's triangles as drawn (every second one turned round), index-degenerate
// ones dropped.
std::vector<StripTriangle> DecodeStrip(const std::uint32_t* indices, std::uint32_t count, std::uint32_t n) {
    std::vector<StripTriangle> out;
    for (std::uint32_t k = 2; k < count; ++k) {
        const std::uint32_t a = indices[k - 2], b = indices[k - 1], c = indices[k];
        // The turn below goes by the position k, not by the triangles kept, so a dropped triangle
        // still counts toward the parity.
        if (a == b || b == c || a == c) continue;
        StripTriangle t;
        const bool odd = ((k - 2) & 1u) != 0;
        const std::uint32_t v[3] = {odd ? b : a, odd ? a : b, c};
        // Rows are n + 3 wide, ring included. With n = 16, index 20 gives 20 % 19 - 1 = 0 and 20 /
        // 19 - 1 = 0, the patch corner (0, 0); index 0 gives (-1, -1) on the ring.
        for (int q = 0; q < 3; ++q)
            t.p[q] = StripPoint{static_cast<int>(v[q] % (n + 3)) - 1, static_cast<int>(v[q] / (n + 3)) - 1};
        out.push_back(t);
    }
    return out;
}

// Twice the signed area of a, b and the point, zero when they are in line. For a = (0, 0), b = (0,
// 1) and the point (1, 0) it is -1, the sign the strips must have.
double StripCross(const StripPoint& a, const StripPoint& b, double x, double z) {
    return (b.i - a.i) * (z - a.j) - (b.j - a.j) * (x - a.i);
}

// Accepts either winding. The signs are strict, so a point exactly on an edge belongs to neither
// triangle beside it.
bool StripContains(const StripTriangle& t, double x, double z) {
    const double d0 = StripCross(t.p[0], t.p[1], x, z), d1 = StripCross(t.p[1], t.p[2], x, z),
                 d2 = StripCross(t.p[2], t.p[0], x, z);
    return (d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0);
}

// Every allowed list covers the patch once, each patch edge uses exactly the vertices
// of the level on that side (its neighbour's on +x and +z), and counts agree.
TEST_F(WaterStrips, EveryListCoversItsPatchOnceAndMeetsItsNeighbours) {
    constexpr std::uint32_t n = 16, m = 16;
    for (std::uint32_t d = 1; d <= 4; ++d)
        for (std::uint32_t e = 0; e <= 3; ++e) {
            SCOPED_TRACE(testing::Message() << "D " << d << " E " << e);
            fzgl::CDX11ChoppyWaterTile* tile = MakeTile(n, m, 1, d, e);
            ASSERT_NE(tile, nullptr);
            std::vector<std::uint32_t> wide(tile->m_totalIndexCount);
            fzgl::BuildPatchStripsWithWidth(tile, wide.data(), e, false);
            const auto* narrow = reinterpret_cast<const std::uint16_t*>(m_indices.data());
            for (std::uint32_t k = 0; k < wide.size(); ++k) ASSERT_EQ(narrow[k], wide[k]) << "16 and 32 bits differ at " << k;
            // Running end of the lists so far: the allowed ones must lie back to back in (a, b, c)
            // order, with no gap or overlap.
            std::uint32_t next = 0;
            for (std::uint32_t a = 0; a < d; ++a)
                for (std::uint32_t b = 0; b < d; ++b)
                    for (std::uint32_t c = 0; c < d; ++c) {
                        SCOPED_TRACE(testing::Message() << a << b << c);
                        const fzgl::S_PATCH_RANGE range = tile->m_rangeTable[(a * d + b) * d + c];
                        // The levels are unsigned, so the smaller is taken from the larger to
                        // avoid wrapping. Only a is compared with b and c; with E = 1 the list (1,
                        // 0, 2) is allowed although b and c differ by two.
                        const bool allowed = (a > b ? a - b : b - a) <= e && (a > c ? a - c : c - a) <= e;
                        if (!allowed) {
                            EXPECT_EQ(range.first, 0u);
                            EXPECT_EQ(range.count, 0u);
                            continue;
                        }
                        EXPECT_EQ(range.first, next);
                        EXPECT_EQ(range.count, fzgl::CountPatchIndices(n, m, a, b, c, false));
                        next += range.count;
                        const std::vector<StripTriangle> triangles = DecodeStrip(wide.data() + range.first, range.count, n);
                        std::vector<StripTriangle> surface;
                        std::set<int> edgeNear, edgeFar, edgeLeft, edgeRight;
                        for (const StripTriangle& t : triangles) {
                            // Surface up, skirts outward: one winding for every triangle.
                            ASSERT_LT(StripCross(t.p[0], t.p[1], t.p[2].i, t.p[2].j), 0.0) << "wound the other way";
                            bool ring = false;
                            for (const StripPoint& p : t.p) ring |= p.i < 0 || p.j < 0 || p.i > int(n) || p.j > int(m);
                            // Skirt triangles lie outside the patch, so they must count neither
                            // toward its coverage nor toward the vertices on its edges.
                            if (ring) continue;
                            const double area = StripCross(t.p[0], t.p[1], t.p[2].i, t.p[2].j);
                            ASSERT_NE(area, 0.0) << "a flat triangle between distinct vertices";
                            surface.push_back(t);
                            for (const StripPoint& p : t.p) {
                                if (p.j == 0) edgeNear.insert(p.i);
                                if (p.j == int(m)) edgeFar.insert(p.i);
                                if (p.i == 0) edgeLeft.insert(p.j);
                                if (p.i == int(n)) edgeRight.insert(p.j);
                            }
                        }
                        // Off-lattice samples, so none falls on an edge.
                        for (std::uint32_t z = 0; z < m; ++z)
                            for (std::uint32_t x = 0; x < n; ++x)
                                for (const double* o : {(const double[]){0.3141, 0.2718}, (const double[]){0.7071, 0.5772}}) {
                                    // No hit means a hole, two mean an overlap.
                                    int hits = 0;
                                    for (const StripTriangle& t : surface) hits += StripContains(t, x + o[0], z + o[1]) ? 1 : 0;
                                    ASSERT_EQ(hits, 1) << "at " << x + o[0] << "," << z + o[1];
                                }
                        auto steps = [](std::uint32_t length, std::uint32_t step) {
                            std::set<int> s;
                            for (std::uint32_t v = 0; v <= length; v += step) s.insert(int(v));
                            return s;
                        };
                        // Near and left follow the patch's own level, far and right the
                        // neighbour's. With a = 1 and b = 2 the right edge uses 0, 4, 8, 12, 16,
                        // exactly the left edge of a +x neighbour drawn at level 2, so no crack
                        // opens.
                        EXPECT_EQ(edgeNear, steps(n, 1u << a));
                        EXPECT_EQ(edgeLeft, steps(m, 1u << a));
                        EXPECT_EQ(edgeFar, steps(n, 1u << c));
                        EXPECT_EQ(edgeRight, steps(m, 1u << b));
                    }
            // Nothing may be left over behind the last list.
            EXPECT_EQ(next, tile->m_totalIndexCount);
        }
}

TEST(WaterStripCounts, WidthAndSkirtsFollowTheGrid) {
    // 255 x 257 = 65,535 vertices still fit 16 bits, 256 x 256 = 65,536 no longer do.
    EXPECT_TRUE(fzgl::UsesShortWaterIndices(252, 254));
    // With 65,536 vertices the last index would be 0xFFFF, which Direct3D 11 reads as a strip cut
    // in 16-bit strips.
    EXPECT_FALSE(fzgl::UsesShortWaterIndices(253, 253));
    EXPECT_FALSE(fzgl::UsesShortWaterIndices(256, 256));
    // D = 1: one full strip, 16 bands of 2 x 17 + 2, and four skirts of 2 x 17 + 2.
    EXPECT_EQ(fzgl::CountAllPatchIndices(16, 16, 1, 0, false), 16u * 36u + 4u * 36u);
    // Mode 1 lacks the two row skirts.
    EXPECT_EQ(fzgl::CountAllPatchIndices(16, 16, 1, 0, true), 16u * 36u + 2u * 36u);
    // E = 0: only (a, a, a) lists.
    EXPECT_EQ(fzgl::CountAllPatchIndices(16, 16, 3, 0, false),
              fzgl::CountPatchIndices(16, 16, 0, 0, 0, false) + fzgl::CountPatchIndices(16, 16, 1, 1, 1, false) +
                  fzgl::CountPatchIndices(16, 16, 2, 2, 2, false));
}

} // namespace
