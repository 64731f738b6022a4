/*
 * Checks the pass that paints the moving banner pattern into its own render target, by recording
 * the graphics commands it issues and reading the scroll offset afterwards. The targets are global
 * pointers that a test creates through MakeTargets and the teardown releases. The offset is kept
 * between calls and between tests, so expected values are worked out from where it stands at the
 * start and not from zero.
 */
#include "tests/game/ui/HudSheetStandIn.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "game/ui/hud/BannerPattern.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/SceneRender.h"
#include "tests/game/ui/PrimFixture.h"

#include <gtest/gtest.h>


namespace {

class BannerPatternTest : public PrimFixture {
protected:
    void SetUp() override {
        PrimFixture::SetUp();
        HudSheet = EmptyHudSheet();
    }
    void TearDown() override {
        Flush(); // the replay still reads the targets
        for (fzgl::CDX11Texture** t : {&BannerPatternTexture, &BannerPatternSurface}) {
            // Released here and then set to null, so the test that expects no target finds none,
            // whatever ran before it.
            if (*t) fzgl::ReleaseRefLocked(*t);
            *t = nullptr;
        }
        HudSheet = nullptr;
        PrimFixture::TearDown();
    }
    // The first target takes the colour and the second the depth. Only the depth width varies:
    // 1280 matches the colour target, another width makes a pair that cannot be bound together.
    void MakeTargets(std::uint32_t depthWidth) {
        BannerPatternTexture = gfx->CreateRenderTexture(1280, 720, 1, 1, 0, 0);
        BannerPatternSurface = gfx->CreateRenderTexture(depthWidth, 720, 1, 79, 0, 0);
        ASSERT_NE(BannerPatternTexture, nullptr);
        ASSERT_NE(BannerPatternSurface, nullptr);
    }
    // Offsets advance across tests: count calls from wherever it stands.
    static float After(float from, int calls) {
        float o = from;
        // Adds 4 and takes off 192 once the sum reaches it, so 188 goes to 0 and never to 192. A
        // full round is 48 calls.
        for (int i = 0; i < calls; ++i) o = o + 4.0f >= 192.0f ? o + 4.0f - 192.0f : o + 4.0f;
        return o;
    }
};

// Without targets the pass returns before moving the offset. This differs from a refused bind,
// where the offset still moves by one step.
TEST_F(BannerPatternTest, NothingHappensWithoutATarget) {
    const float before = GetBannerPatternOffset();
    const auto commands = Record([] { RenderBannerPattern(); });
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(GetBannerPatternOffset(), before);
}

TEST_F(BannerPatternTest, ThePassDrawsMaskAndTilesInsideItsOwnTargetAndResetsTheCache) {
    MakeTargets(1280);
    // Both cached values are set to something the pass must not leave behind, so the checks at the
    // end prove a reset and not an unchanged start.
    list->cachedBlendMode = 2;
    list->cachedPixelShader = 9;
    // The nesting count before and after must agree, which shows the push of the targets was
    // matched by its pop.
    const std::int32_t nesting = RenderTargetNesting();
    const auto commands = Record([] { RenderBannerPattern(); });
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().op, fzgl::kGfxPushRenderTargets);
    EXPECT_EQ(commands.back().op, fzgl::kGfxPopRenderTargets);
    // The mask and two rows of seven tiles, the viewport and the clip over the whole
    // 1280 x 720 target (the clip's 1920 x 1080 virtual units).
    EXPECT_EQ(Only(commands, fzgl::kGfxDrawQuad2DColors).size(), 15u);
    const auto viewports = Only(commands, fzgl::kGfxSetViewport);
    ASSERT_EQ(viewports.size(), 1u);
    EXPECT_EQ(viewports[0].words[3], 1280u);
    EXPECT_EQ(viewports[0].words[4], 720u);
    const auto clips = Only(commands, fzgl::kGfxSetScissorRect);
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips[0].words[3], 1280u);
    EXPECT_EQ(clips[0].words[4], 720u);
    EXPECT_EQ(Only(commands, fzgl::kGfxBegin2D).size(), 1u);
    EXPECT_EQ(Only(commands, fzgl::kGfxEnd2D).size(), 1u);
    EXPECT_EQ(RenderTargetNesting(), nesting);
    EXPECT_EQ(list->cachedBlendMode, 13u);
    EXPECT_EQ(list->cachedPixelShader, kPixelShaderNone);
}

TEST_F(BannerPatternTest, TheOffsetClimbsFourAFrameAndWrapsAt192) {
    MakeTargets(1280);
    const float start = GetBannerPatternOffset();
    for (int i = 0; i < 4; ++i) RenderBannerPattern();
    EXPECT_EQ(GetBannerPatternOffset(), After(start, 4));
    // With the 4 calls before it this makes 48, a full round, so the offset is back at its start
    // whatever that was.
    for (int i = 0; i < 44; ++i) RenderBannerPattern();
    EXPECT_EQ(GetBannerPatternOffset(), start) << "48 x 4 = 192";
    if (start == 0.0f) {
        RenderBannerPattern();
        RenderBannerPattern();
        RenderBannerPattern();
        RenderBannerPattern();
        EXPECT_EQ(GetBannerPatternOffset(), 16.0f);
    }
}

TEST_F(BannerPatternTest, ARefusedBindDrawsNothingButTheOffsetMoves) {
    // The colour target is 1280 wide and the depth 640. With the bind refused there must be no pop
    // either, or the nesting count would fall below where it began.
    MakeTargets(640); // a depth surface of another size cannot be bound with the colour
    const float before = GetBannerPatternOffset();
    const std::int32_t nesting = RenderTargetNesting();
    const auto commands = Record([] { RenderBannerPattern(); });
    EXPECT_TRUE(Only(commands, fzgl::kGfxDrawQuad2DColors).empty());
    EXPECT_TRUE(Only(commands, fzgl::kGfxPopRenderTargets).empty());
    EXPECT_TRUE(Only(commands, fzgl::kGfxBegin2D).empty());
    EXPECT_EQ(RenderTargetNesting(), nesting);
    EXPECT_EQ(GetBannerPatternOffset(), After(before, 1));
}

} // namespace
