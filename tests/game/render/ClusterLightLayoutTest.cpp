// The clustered light lists' figures: the buffer sizes of a screen, the slice boundaries
// of a camera, and the processor's assignment keeping what fits.
#include "game/render/ClusterLightLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace cl = clusterlights;

TEST(ClusterLightLayout, AScreenGivesItsTilesClustersBufferAndCounterStart) {
    struct Case {
        std::uint32_t width, height, tilesX, tilesY, clusters, indexBytes, counterStart;
    };
    const Case cases[] = {
        {1920, 1080, 30, 17, 8160, 2065280, 32640},
        // A partial tile counts whole.
        {640, 360, 10, 6, 960, 2007680, 3840},
        {64, 64, 1, 1, 16, 2000128, 64},
        {65, 1, 2, 1, 32, 2000256, 128},
    };
    for (const Case& c : cases) {
        const cl::SScreen s = cl::ScreenOf(c.width, c.height);
        EXPECT_EQ(s.tilesX, c.tilesX) << c.width << " x " << c.height;
        EXPECT_EQ(s.tilesY, c.tilesY) << c.width << " x " << c.height;
        EXPECT_EQ(s.clusters, c.clusters) << c.width << " x " << c.height;
        EXPECT_EQ(s.indexBytes, c.indexBytes) << c.width << " x " << c.height;
        EXPECT_EQ(s.counterStart, c.counterStart) << c.width << " x " << c.height;
        EXPECT_EQ(s.listEnd, c.counterStart + 1000000u);
    }
}

TEST(ClusterLightLayout, TheSliceBoundariesRunFromTheNearPlaneThroughTheFirstSplitToTheLastBoundary) {
    struct Case {
        float nearPlane, farPlane, first, last;
    };
    const Case cases[] = {
        {0.1f, 50000.0f, 500.0f, 20000.0f},
        // The first split keeps 100 beyond the near plane; a near far plane ends the slices.
        {450.0f, 50000.0f, 550.0f, 20000.0f},
        {10.0f, 8000.0f, 500.0f, 8000.0f},
    };
    for (const Case& c : cases) {
        float z[cl::kBoundaries];
        cl::ComputeClusterZ(c.nearPlane, c.farPlane, z);
        EXPECT_FLOAT_EQ(z[0], c.nearPlane);
        EXPECT_FLOAT_EQ(z[1], c.first);
        EXPECT_FLOAT_EQ(z[16], c.last);
        // Slices 1..15 are equal steps of log2 depth.
        const float step = (std::log2(c.last) - std::log2(c.first)) / 15.0f;
        for (std::uint32_t k = 2; k < 16; ++k) EXPECT_NEAR(std::log2(z[k]) - std::log2(z[k - 1]), step, 1e-4f) << k;
    }
}

TEST(ClusterLightLayout, TheProcessorKeepsWhatFitsAndWritesNothingPastTheLists) {
    cl::SAssignInputs in;
    in.width = 640, in.height = 360;
    // An orthographic-like unit inverse: every ray is the view axis, every box the slice's.
    for (int i = 0; i < 4; ++i) in.projectionToView.m[i][i] = in.worldToView.m[i][i] = 1.0f;
    cl::ComputeClusterZ(10.0f, 50000.0f, in.clusterZ);
    std::vector<Vector4> points(cl::kPointLights, Vector4{0, 0, 1000, 1e6f});
    in.points = points.data(), in.pointCount = cl::kPointLights;
    const cl::SScreen s = cl::ScreenOf(in.width, in.height);
    std::vector<std::uint16_t> entries(s.listEnd + 8, 0xBEEF);
    // 1,000,000 / 2048: 488 whole lists and one of 576.
    EXPECT_EQ(cl::AssignOnProcessor(in, entries.data(), s.listEnd), cl::kListEntries);
    std::uint32_t whole = 0, cut = 0;
    for (std::uint32_t c = 0; c < s.clusters; ++c) {
        const std::uint16_t points = entries[c * 4 + 2];
        whole += points == cl::kPointLights ? 1u : 0u;
        cut += points != 0 && points != cl::kPointLights ? 1u : 0u;
        if (points != 0 && points != cl::kPointLights) {
            EXPECT_EQ(points, 576u);
        }
    }
    EXPECT_EQ(whole, 488u);
    EXPECT_EQ(cut, 1u);
    for (std::uint32_t g = 0; g < 8; ++g) EXPECT_EQ(entries[s.listEnd + g], 0xBEEF);
    // Too small a buffer is refused whole.
    EXPECT_EQ(cl::AssignOnProcessor(in, entries.data(), s.listEnd - 1), 0u);
}

} // namespace
