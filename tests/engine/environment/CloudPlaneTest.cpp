/*
 * Checks the cloud plane without its shader: the strip and UVs of the grid, creation and cloning,
 * the height curve with its bounds, and the cover that gates scrolling. The grid functions run on
 * small arrays, while the plane tests build through Make on a private heap and a null graphics
 * device. SetUp counts live GPU objects and TearDown compares, so a plane left unreleased fails
 * its test.
 */
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/CloudPlane.h"
#include "engine/graphics/VertexStream.h"
#include "platform/gpu/GpuDevice.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace fzgl;

namespace {

class CloudPlaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_.resize(1u << 20);
        heap_.Initialize(memory_.data(), memory_.size(), 4, 4, 20);
        liveBefore_ = device_.gpu->LiveObjects();
    }
    void TearDown() override {
        EXPECT_EQ(heap_.CountUsedBlocks(), 0u);
        EXPECT_EQ(device_.gpu->LiveObjects(), liveBefore_);
    }
    CCloudPlane* Make(std::uint32_t cx, std::uint32_t cz, std::uint32_t layers) {
        const S_CLOUD_PLANE_RECORD r{cx, cz, layers, 80000.0f, 0.0f, 0.0f, 4000.0f, 4000.0f};
        return CCloudPlane::Create(r, nullptr, device_.gfx, &heap_);
    }

    // One device at a time: each test makes its own, as the shader rig does.
    fixtures::NullGraphics device_{16ull << 20};
    std::vector<std::uint8_t> memory_;
    CSafeMemoryAllocator heap_;
    int liveBefore_ = 0;
};

TEST(CloudGrid, StripWalksEachRowBackwardsAndJoinsRowsWithARepeatedPair) {
    EXPECT_EQ(CloudGridVertexCount(16, 16), 289u);
    EXPECT_EQ(CloudGridIndexCount(16, 16), 574u);
    // Rows of three vertices: row 0 = 0 1 2, row 1 = 3 4 5, row 2 = 6 7 8.
    std::uint16_t indices[14];
    // A row pairs each vertex with the one in the next row, from the right: 2 5, 1 4, 0 3. The
    // join repeats 3, the last index, and 5, the first of the next row, which makes triangles of
    // no area. That gives 2 x 6 + 2 = 14 indices.
    BuildCloudGridIndices(indices, 2, 2);
    const std::uint16_t expected[14] = {2, 5, 1, 4, 0, 3, 3, 5, 5, 8, 4, 7, 3, 6};
    for (int i = 0; i < 14; ++i) EXPECT_EQ(indices[i], expected[i]) << i;
    float uv[2 * 6];
    BuildCloudGridVertices(uv, 2, 1);
    const float expectedUv[12] = {0, 0, 0.5f, 0, 1, 0, 0, 1, 0.5f, 1, 1, 1};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(uv[i], expectedUv[i]) << i;
}

// Wrapping starts strictly beyond 1 or -1: -1.2 becomes -0.2, while exactly 1 and -1 stay as they
// are.
TEST(CloudGrid, OffsetsWrapByOneTurnOnce) {
    EXPECT_FLOAT_EQ(WrapCloudOffset(1.0000001f), 1.0000001f - 1.0f);
    EXPECT_FLOAT_EQ(WrapCloudOffset(-1.2f), -0.2f);
    EXPECT_EQ(WrapCloudOffset(1.0f), 1.0f);
    EXPECT_EQ(WrapCloudOffset(-1.0f), -1.0f);
    EXPECT_EQ(WrapCloudOffset(0.3f), 0.3f);
}

TEST_F(CloudPlaneTest, CreatesTheGridAndRefusesBadRecords) {
    CCloudPlane* plane = Make(16, 16, 2);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetIndexCount(), 574u);
    EXPECT_EQ(plane->m_layers[1].streamCodeA, 1u);
    EXPECT_EQ(plane->m_layers[1].streamCodeB, 129u);
    CCloudPlane* clone = plane->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->m_indices, plane->m_indices);
    EXPECT_EQ(clone->m_layerCount, 2u);
    ReleaseRefLocked(plane);
    // The clone keeps the shared streams alive on its own.
    EXPECT_NE(clone->m_vertices->m_size, 0u);
    ReleaseRefLocked(clone);

    // The layer count must be 1 or 2 and both cell counts at least 1. A refused record gives null,
    // and TearDown's heap count also checks that it leaves no block behind.
    EXPECT_EQ(Make(16, 16, 0), nullptr);
    EXPECT_EQ(Make(16, 16, 3), nullptr);
    EXPECT_EQ(Make(0, 16, 2), nullptr);
    EXPECT_EQ(Make(16, 0, 2), nullptr);
    EXPECT_EQ(Make(256, 256, 2), nullptr); // 257 x 257 vertices pass 16-bit indices
    // 256 x 256 vertices make 65536, so the highest index is 65535, the last that 16 bits can
    // hold.
    CCloudPlane* largest = Make(255, 255, 1);
    ASSERT_NE(largest, nullptr);
    ReleaseRefLocked(largest);
}

TEST_F(CloudPlaneTest, HeightCurveReachesTheGroundAtPlaneSizeTimesRootOnePointTwo) {
    CCloudPlane* plane = Make(16, 16, 2);
    ASSERT_NE(plane, nullptr);
    for (float h : {0.0f, 15000.0f, 40000.0f}) {
        plane->SetHeight(h);
        EXPECT_FLOAT_EQ(plane->HeightAt(0.0f, 0.0f), h + 0.12f * 80000.0f);
        const float r = 80000.0f * std::sqrt(1.2f);
        EXPECT_NEAR(plane->HeightAt(r, 0.0f), 0.0f, 0.05f) << h;
        // 0.6 and 0.8 squared add up to 1, so this point is also at distance r and shows that z
        // counts as well as x.
        EXPECT_NEAR(plane->HeightAt(0.6f * r, 0.8f * r), 0.0f, 0.05f) << h;
    }
    // Bounds: inside the box the top is the curve's crest; outside it is lowered.
    plane->SetHeight(15000.0f);
    Vector4 box[2];
    EXPECT_TRUE(plane->GetBounds(Vector4{100.0f, 0.0f, 100.0f, 1.0f}, box));
    EXPECT_EQ(box[0].x, 64000.0f);
    EXPECT_EQ(box[0].y, plane->m_curveConstant);
    EXPECT_EQ(box[1].y, 0.0f);
    // The point is 3000 outside the box on x and within it on z, so the top is the curve's height
    // at distance 3000.
    EXPECT_FALSE(plane->GetBounds(Vector4{-3000.0f, 0.0f, 100.0f, 1.0f}, box));
    EXPECT_FLOAT_EQ(box[0].y, plane->HeightAt(3000.0f, 0.0f));
    // This is far beyond the curve's zero near 87636, and the top stops at 0 instead of going
    // negative.
    EXPECT_FALSE(plane->GetBounds(Vector4{-1e6f, 0.0f, 100.0f, 1.0f}, box));
    EXPECT_EQ(box[0].y, 0.0f);
    ReleaseRefLocked(plane);
}

TEST_F(CloudPlaneTest, CoverageEasesToItsTargetAndScrollsOnlyWithCover) {
    CCloudPlane* plane = Make(4, 4, 2);
    ASSERT_NE(plane, nullptr);
    plane->m_layers[0].velocityU = 0.5f;
    plane->m_layers[1].velocityV = -0.25f;
    plane->m_octaveFactors[2] = 3.0f;
    // At its target the coverage stays; the scrolls move.
    plane->Update(0.5f);
    EXPECT_EQ(plane->m_coverage, 1.0f);
    // Offsets run against the velocity: -0.5 x 0.5 s = -0.25, and layer 1's negative velocity
    // gives +0.125.
    EXPECT_FLOAT_EQ(plane->m_layers[0].offsetU, -0.25f);
    EXPECT_FLOAT_EQ(plane->m_layers[1].offsetV, 0.125f);
    EXPECT_FLOAT_EQ(plane->m_scrollOffsets[2][0], -0.5f * 2.0f * 0.5f);
    EXPECT_EQ(plane->m_scrollOffsets[0][0], 0.0f);
    // Towards 0.4 at 0.2 a second: 0.8 after one second, never past the target.
    plane->m_targetCoverage = 0.4f;
    plane->Update(1.0f);
    EXPECT_FLOAT_EQ(plane->m_coverage, 0.8f);
    // Ten seconds at 0.2 would move the cover by 2.0 when 0.4 remains, so the step has to stop at
    // the target.
    plane->Update(10.0f);
    EXPECT_EQ(plane->m_coverage, 0.4f);
    // Without cover nothing scrolls.
    plane->m_coverage = 0.0f;
    // The target is zeroed as well, since a target above 0 would let Update raise the cover again.
    plane->m_targetCoverage = 0.0f;
    const float u = plane->m_layers[0].offsetU;
    plane->Update(0.25f);
    EXPECT_EQ(plane->m_layers[0].offsetU, u);
    ReleaseRefLocked(plane);
}

} // namespace
