#include "engine/environment/WaterSurfaceCell.h"
#include "engine/model/Hair.h"
#include "tests/engine/environment/WaterTileFixture.h"

#include <cmath>
#include <random>

namespace {

using WaterQueries = watertest::WaterTileTest;

constexpr std::uint32_t kQN = 8, kQM = 8;
constexpr float kQSize = 800.0f; // 100 units a cell

// Writes the complete image as a rest grid whose height at point (i, j) is f(i mod N,
// j mod M), with the given slopes; the simulation is idle between a collect and a kick.
template <typename Height>
void PaintImage(fzgl::CDX11ChoppyWaterTile* tile, Height f, float slopeX = 0.0f, float slopeZ = 0.0f) {
    const std::uint32_t n = tile->m_nResolutionX, m = tile->m_nResolutionZ;
    fzgl::S_WATER_VERTEX* image = tile->m_vertices[tile->m_currentBuffer ^ 1u];
    for (std::int32_t j = -1; j <= static_cast<std::int32_t>(m) + 1; ++j)
        for (std::int32_t i = -1; i <= static_cast<std::int32_t>(n) + 1; ++i) {
            const std::uint32_t wi = static_cast<std::uint32_t>(i + static_cast<std::int32_t>(n)) % n;
            const std::uint32_t wj = static_cast<std::uint32_t>(j + static_cast<std::int32_t>(m)) % m;
            image[(i + 1) + (j + 1) * (n + 3)] = fzgl::S_WATER_VERTEX{
                (i - static_cast<float>(n) / 2) * tile->m_fSizeX / n, f(wi, wj),
                (j - static_cast<float>(m) / 2) * tile->m_fSizeZ / m, fzgl::FloatToHalf(slopeX), fzgl::FloatToHalf(slopeZ)};
        }
}

float QueryHeight(const fzgl::CDX11ChoppyWaterTile* tile, float x, float z) {
    Vector4 p{x, 0.0f, z, 0.0f};
    tile->GetHeight(&p);
    return p.y;
}

TEST_F(WaterQueries, HeightFindsTheCellAtAndAcrossTheEdges) {
    fzgl::CDX11ChoppyWaterTile* tile = MakeTile(kQN, kQM, 1, 1, 0, kQSize);
    ASSERT_NE(tile, nullptr);
    tile->WaitAndSwapBuffers();
    PaintImage(tile, [](std::uint32_t i, std::uint32_t j) { return static_cast<float>(i) + 100.0f * static_cast<float>(j); });
    struct Case {
        float x, z, height;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f},                 // cell 0 with t = 0
        {50.0f, 0.0f, 0.5f},                // half way along x
        {0.0f, 25.0f, 25.0f},               // a quarter along z
        {-25.0f, 0.0f, 7.0f * 0.25f},       // cell N - 1, t = 0.75 toward the wrap column's 0
        {-1e-3f, 0.0f, 7.0f * 1e-5f},       // just below 0: cell N - 1, t close to 1
        // Cells (0, 7) and (1, 7) against the wrap row: (700, 0) and (701, 1) blended.
        {50.0f + 9.0f * kQSize, -75.0f - 3.0f * kQSize, 525.5f},
        // A position that is not a number reads cell 0, never outside the image.
        {INFINITY, 0.0f, 0.0f},
        {NAN, 150.0f, 150.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(QueryHeight(tile, c.x, c.z), c.height, 1e-3f) << c.x << "," << c.z;
    // Far outside answers what the same place inside does.
    EXPECT_EQ(QueryHeight(tile, 150.0f + 64.0f * kQSize, 250.0f - 32.0f * kQSize), QueryHeight(tile, 150.0f, 250.0f));
    Vector4 lost{NAN, 3.0f, INFINITY, 0.0f};
    if (tile->GetSurfaceHeight(&lost)) {
        EXPECT_TRUE(std::isfinite(lost.y));
    }
}

TEST_F(WaterQueries, NormalBlendsTheDecodedSlopes) {
    fzgl::CDX11ChoppyWaterTile* tile = MakeTile(kQN, kQM, 1, 1, 0, kQSize);
    ASSERT_NE(tile, nullptr);
    tile->WaitAndSwapBuffers();
    PaintImage(tile, [](std::uint32_t, std::uint32_t) { return 2.0f; }, 0.5f, -0.25f);
    Vector4 p{333.0f, 0.0f, -12.0f, 0.0f}, normal{};
    tile->GetHeightAndNormal(&p, &normal);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    const float y = std::sqrt(1.0f - 0.25f - 0.0625f);
    EXPECT_NEAR(normal.x, 0.5f, 1e-6f);
    EXPECT_NEAR(normal.y, y, 1e-6f);
    EXPECT_NEAR(normal.z, -0.25f, 1e-6f);
    EXPECT_EQ(normal.w, 0.0f);
    // A zero exponent keeps its mantissa under a zero float exponent; 31 is no infinity.
    EXPECT_EQ(fzgl::DecodeWaterHalf(0x3C00u), 1.0f);
    EXPECT_EQ(fzgl::DecodeWaterHalf(0xC000u), -2.0f);
    EXPECT_EQ(fzgl::DecodeWaterHalf(0x7C00u), 65536.0f);
    EXPECT_LT(fzgl::DecodeWaterHalf(0x0200u), 1e-38f);
    EXPECT_GT(fzgl::DecodeWaterHalf(0x0200u), 0.0f);
}

TEST_F(WaterQueries, WithoutChopTheSurfaceIsTheSplitsTriangle) {
    fzgl::CDX11ChoppyWaterTile* tile = MakeTile(kQN, kQM, 1, 1, 0, kQSize);
    ASSERT_NE(tile, nullptr);
    tile->WaitAndSwapBuffers();
    // Height i x j: in cell (1, 1) the corners are 1, 2, 2, 4.
    PaintImage(tile, [](std::uint32_t i, std::uint32_t j) { return static_cast<float>(i * j); });
    struct Case {
        float tx, tz, triangle, bilinear;
    };
    const Case cases[] = {
        {0.75f, 0.75f, 1.0f * 0.0f + 2.0f * 0.25f + 2.0f * 0.25f + 4.0f * 0.5f, 3.0625f},
        {0.25f, 0.25f, 1.0f * 0.5f + 2.0f * 0.25f + 2.0f * 0.25f, 1.5625f},
        {0.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const float x = (1.0f + c.tx) * 100.0f, z = (1.0f + c.tz) * 100.0f;
        Vector4 p{x, 0.0f, z, 0.0f}, normal{};
        ASSERT_TRUE(tile->GetSurfaceHeightAndNormal(&p, &normal));
        EXPECT_NEAR(p.y, c.triangle, 1e-4f) << c.tx;
        EXPECT_NEAR(QueryHeight(tile, x, z), c.bilinear, 1e-4f) << c.tx;
        EXPECT_NEAR(normal.y, 1.0f, 1e-6f);
    }
}

TEST_F(WaterQueries, AnInsideOutTileRunsOutOfStepsAndLeavesTheOutputs) {
    fzgl::CDX11ChoppyWaterTile* tile = MakeTile(kQN, kQM, 1, 1, 0, kQSize);
    ASSERT_NE(tile, nullptr);
    tile->WaitAndSwapBuffers();
    PaintImage(tile, [](std::uint32_t, std::uint32_t) { return 1.0f; });
    // Mirrored in x: every cell turns the wrong way round, the walk never settles.
    fzgl::S_WATER_VERTEX* image = tile->m_vertices[tile->m_currentBuffer ^ 1u];
    for (std::uint32_t k = 0; k < tile->GetVertexCount(); ++k) image[k].x = -image[k].x;
    Vector4 p{10.0f, 7.0f, 20.0f, 0.0f}, normal{1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_FALSE(tile->GetSurfaceHeightAndNormal(&p, &normal));
    EXPECT_FALSE(tile->GetSurfaceHeight(&p));
    EXPECT_EQ(p.y, 7.0f);
    EXPECT_EQ(normal.x, 1.0f);
    EXPECT_EQ(normal.w, 4.0f);
}

// Every cell of the displaced image tried in turn, with the same split and weights,
// in the patch and its neighbours' copies; false where no cell or more than one holds
// the point (a fold, where the surface has no single height).
bool BruteForceSurface(const fzgl::CDX11ChoppyWaterTile& tile, float x, float z, float* height) {
    const std::uint32_t n = tile.m_nResolutionX, m = tile.m_nResolutionZ;
    const fzgl::S_WATER_VERTEX* image = tile.GetCompleteVertices();
    auto vertex = [&](std::uint32_t i, std::uint32_t j) { return image[(i + 1) + (j + 1) * (n + 3)]; };
    // World 0 .. size is the patch's -size / 2 .. size / 2.
    const float localX = x >= 0.0f ? x - tile.m_fSizeX / 2 : x + tile.m_fSizeX / 2;
    const float localZ = z >= 0.0f ? z - tile.m_fSizeZ / 2 : z + tile.m_fSizeZ / 2;
    int hits = 0;
    for (int shiftZ = -1; shiftZ <= 1; ++shiftZ)
        for (int shiftX = -1; shiftX <= 1; ++shiftX) {
            const fzgl::S_WATER_POINT_XZ q{localX + shiftX * tile.m_fSizeX, localZ + shiftZ * tile.m_fSizeZ};
            for (std::uint32_t j = 0; j < m; ++j)
                for (std::uint32_t i = 0; i < n; ++i) {
                    const fzgl::S_WATER_VERTEX c[4] = {vertex(i, j), vertex(i, j + 1), vertex(i + 1, j), vertex(i + 1, j + 1)};
                    const fzgl::S_WATER_POINT_XZ corners[4] = {{c[0].x, c[0].z}, {c[1].x, c[1].z}, {c[2].x, c[2].z}, {c[3].x, c[3].z}};
                    const int t = fzgl::FindWaterCellTriangle(corners, q);
                    if (t < 0) continue;
                    const int k[2][3] = {{0, 1, 2}, {3, 2, 1}};
                    float w[3];
                    fzgl::GetWaterTriangleWeights(q, corners[k[t][0]], corners[k[t][1]], corners[k[t][2]], w);
                    const float found = w[0] * c[k[t][0]].y + w[1] * c[k[t][1]].y + w[2] * c[k[t][2]].y;
                    // A point on a shared edge is held by both cells with one height.
                    if (hits > 0 && std::fabs(found - *height) > 1e-3f) return false;
                    *height = found;
                    ++hits;
                }
        }
    return hits > 0;
}

TEST_F(WaterQueries, SurfaceWalkFindsWhatEveryCellTriedFinds) {
    std::mt19937 random(7);
    for (float chop : {0.5f, 1.0f, 2.0f}) {
        fzgl::CDX11ChoppyWaterTile* tile = MakeTile(16, 16, 2);
        ASSERT_NE(tile, nullptr);
        SetTestSea(tile, chop);
        tile->SetWaveAmplitude(400.0f);
        RunCycle(tile, 2.0f + chop);
        RunCycle(tile, 2.0f + chop);
        std::uniform_real_distribution<float> inside(-499.0f, 499.0f);
        int compared = 0;
        for (int k = 0; k < 300; ++k) {
            const float x = inside(random), z = inside(random);
            Vector4 p{x, 0.0f, z, 0.0f};
            float expected = 0.0f;
            if (!BruteForceSurface(*tile, x, z, &expected)) continue;
            ++compared;
            ASSERT_TRUE(tile->GetSurfaceHeight(&p)) << x << "," << z;
            ASSERT_NEAR(p.y, expected, 1e-3f) << chop << ": " << x << "," << z;
        }
        EXPECT_GT(compared, 250) << chop;
    }
}

TEST(WaterTriangleWeights, CornersAreasAndCollinearCorners) {
    struct Case {
        const char* name;
        fzgl::S_WATER_POINT_XZ p, p0, p1, p2;
        float w0, w1, w2;
    };
    const Case cases[] = {
        {"on a corner", {2, 0}, {0, 0}, {2, 0}, {0, 2}, 0, 1, 0},
        {"inside", {0.5f, 0.5f}, {0, 0}, {2, 0}, {0, 2}, 0.5f, 0.25f, 0.25f},
        {"all one point", {1, 1}, {3, 3}, {3, 3}, {3, 3}, 1.0f / 3, 1.0f / 3, 1.0f / 3},
        // P0 between P1 and P2 (E < 0), p between P0 and P1: along P0-P1.
        {"a: between P0 and P1", {-1, 0}, {0, 0}, {-4, 0}, {4, 0}, 0.75f, 0.25f, 0},
        // P2 beyond P1 on the same side (E > 0, V <= W), p between P1 and P2 (F < 0): a.
        // E > 0, V <= W, p outside on P0's side (F > 0): a, even outside the segment.
        {"a: same side, P1 nearer", {-1, 0}, {0, 0}, {2, 0}, {4, 0}, 0.5f, 0.5f, 0},
        // E > 0, V > W, p between P2 and P1 (F < 0): e, along P1-P2.
        {"e: beyond P2", {3, 0}, {0, 0}, {4, 0}, {2, 0}, 0, 0.5f, 0.5f},
        // E > 0, V > W, p beyond both (F > 0): d, along P0-P2.
        {"d: outside both", {-2, 0}, {0, 0}, {4, 0}, {2, 0}, 0, 0, 1},
        // E < 0 with p outside P1 (F > 0): c.
        {"c: thirds", {5, 0}, {0, 0}, {4, 0}, {-4, 0}, 1.0f / 3, 1.0f / 3, 1.0f / 3},
    };
    for (const Case& c : cases) {
        float w[3];
        fzgl::GetWaterTriangleWeights(c.p, c.p0, c.p1, c.p2, w);
        EXPECT_NEAR(w[0], c.w0, 1e-6f) << c.name;
        EXPECT_NEAR(w[1], c.w1, 1e-6f) << c.name;
        EXPECT_NEAR(w[2], c.w2, 1e-6f) << c.name;
    }
}

} // namespace
