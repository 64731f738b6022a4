/*
 * Checks the LSP shadow mapper and the scratch memory its caster points come from. A directional
 * light's fit goes through ResetFit, Focus, GetCasterTest, the caster calls and Fit, in that
 * order, since each step needs what the one before left in the mapper. GetCasterTest is where
 * scratch words are taken.
 */
#include "engine/shadow/LspShadowMapper.h"
#include "tests/engine/shadow/ShadowMapperRig.h"
#include "tests/engine/shadow/ShadowTestSetup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace fzgl;

namespace {

TEST(LspScratch, TenCastersInTwoMapsTakeTheirPointsAndChainTheSize) {
    EXPECT_EQ(LspPointBufferBytes(10, 2), 15376u);
    alignas(16) std::vector<std::uint32_t> words(8000, 0);
    words[1] = 5;  // the running size at the cursor
    ShadowScratchArea area{&words[1], 1, 8000};
    Vector4* points = ReserveShadowScratch(&area, LspPointBufferBytes(10, 2));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(points) % 16, 0u);
    EXPECT_GE(reinterpret_cast<std::uint8_t*>(points), reinterpret_cast<std::uint8_t*>(&words[1]));
    // 15376 bytes are 3844 words. The running size moves along with the cursor, 5 + 3844 = 3849,
    // so an area needs one word beyond the block; a failed reservation leaves the area untouched.
    EXPECT_EQ(area.cursor, &words[1] + 3844);
    EXPECT_EQ(area.usedWords, 1u + 3844u);
    EXPECT_EQ(*area.cursor, 5u + 3844u);
    ShadowScratchArea small{&words[0], 0, 3844};
    EXPECT_EQ(ReserveShadowScratch(&small, 15376), nullptr) << "no room for the chained word";
    EXPECT_EQ(small.cursor, &words[0]);
    EXPECT_EQ(small.usedWords, 0u);
}

struct LspMapper : ::testing::Test {
    shadowtest::MapperRig r;
    ShadowMapperFits fits;
    CLSPShadowMapper m{r.bias, &fits, nullptr};
    alignas(16) std::uint32_t scratchWords[4096] = {};
    ShadowScratchArea scratch{scratchWords, 0, 4096};
};

TEST_F(LspMapper, CasterTestsOnlyForDirectionalLightsWithCastersAndAFocus) {
    EXPECT_FALSE(m.GetCasterTest(2, &scratch, 3));
    EXPECT_FALSE(m.GetCasterTest(1, &scratch, 0));
    EXPECT_EQ(m.m_depthParamsDirty, 0) << "no fit ran";
    // With the right light and casters but no focus there is nothing to test against, so the fit
    // runs inside this call and marks the depth parameters dirty.
    EXPECT_FALSE(m.GetCasterTest(1, &scratch, 3)) << "unfocused";
    EXPECT_EQ(m.m_depthParamsDirty, 1) << "fitted at once";
}

TEST_F(LspMapper, AFocusedWarpTakesItsPointsAndAShadowingCasterMarksTheMapDrawn) {
    fits.setup = shadowtest::MakeCameraSetup({0, 5, 0, 1}, {0, 5, -10, 1}, 1.0f, 60.0f, 1.0f, 1.0f);
    fits.setup.lightKind = kShadowLightDirectional;
    fits.setup.lightDirection = Vector4{0, -1, 0, 0};
    const OrientedBox ground = shadowtest::AxisBox({0, 0, -30, 1}, 40, 0.5f, 40);
    ASSERT_TRUE(m.ResetFit());
    m.m_pendingReceivers = &ground;
    fits.setup.receiverCount = 1;
    ASSERT_TRUE(m.Focus());
    // Focus uses up the pending receivers and clears the pointer, so they must be set again for
    // another focus.
    EXPECT_EQ(m.m_pendingReceivers, nullptr);
    ASSERT_TRUE(m.GetCasterTest(1, &scratch, 2));
    // Points are reserved only when the fit chose the warp, so these checks depend on that choice.
    if (m.m_lspParams.lspEnabled) {
        EXPECT_EQ(scratch.usedWords, CLSPShadowMapper::GetPointBufferSize(2) / 4);
        EXPECT_EQ(m.m_lspFit.casterPointCapacity, 96u);
    }
    // The box hangs between the downward light and the ground in view, so its shadow falls on a
    // receiver.
    const OrientedBox box = shadowtest::AxisBox({0, 3, -15, 1}, 1, 1, 1);
    EXPECT_TRUE(m.ProbeCaster(box));
    EXPECT_TRUE(m.AcceptCaster(box));
    m.Fit();
    EXPECT_EQ(m.m_renderMask, 1u);
    EXPECT_TRUE(shadowtest::AllFinite(m.m_viewProjection));
}

}  // namespace
