// The battle frame's deferred-renderer slots over a renderer on the null backend: while
// battle bit 30 stands (the world map's picture in place of the field) the propagation
// volume and the indirect pass are left out of a view; with it clear they run.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Texture.h"
#include "game/app/BattleDeferredCalls.h"
#include "game/battle/BattleEnv.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DeferredRendererEntries.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/engine/graphics/NullGfxDevice.h"
#include "tests/game/render/DeferredRendererArchive.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each slot is run against a null device and judged by what it leaves behind: the render-target
// pushes recorded in the command list, and the step count the renderer keeps of its last
// propagation. The fixture brings up the renderer system, then the device, then the battle
// environment whose flags the slots read, and takes them down in reverse. The test runs the same
// two slots under both flag states, so the zeros of the first half are set against the non-zero
// results of the second.
class BattleDeferredCallsTest : public DeferredRendererArchive {
protected:
    void SetUp() override {
        if (!HasPrograms()) GTEST_SKIP() << "no programs in this build";
        ASSERT_NO_FATAL_FAILURE(StartRendererSystem());
        device.Start();
        CBattleEnv::SetInstance(&env);
    }
    // gtest calls this even when SetUp skipped or failed, so the device may never have started;
    // hence the null checks.
    void TearDown() override {
        if (device.gfx != nullptr) device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
        DestroyDeferredRenderer();
        CBattleEnv::SetInstance(nullptr);
        if (device.gfx != nullptr) device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
        device.Stop();
        StopRendererSystem();
    }
    std::size_t PushesOf(EBattleCall call, std::int32_t number) {
        // The write position is taken before the call, so only words this slot records are
        // decoded; the test's own push of the screen target is not counted.
        const std::uint32_t* from = device.gfx->m_write;
        SBattleCallArgs args;
        args.view = 0;
        args.number = number;
        RunBattleDeferredCall(call, args);
        std::size_t pushes = 0;
        for (const gfxtest::DecodedCommand& c : gfxtest::DecodeWords(from, device.gfx->m_write))
            pushes += c.op == fzgl::kGfxPushRenderTargets ? 1u : 0u;
        return pushes;
    }

    NullGfxDevice device;
    CBattleEnv env;
};

TEST_F(BattleDeferredCallsTest, TheMovieBitLeavesTheVolumeAndTheIndirectPassOut) {
    WritePassShaders(78, true);
    CreateDeferredRenderer(false);
    ASSERT_TRUE(CreateDeferredRendererResources());
    CClusteredShadingMgr* renderer = GetDeferredRenderer();
    // No stage object: the view drives the propagation volume.
    ApplyDeferredRendererView(0);
    ASSERT_TRUE(IsPropagationVolumeEnabled());
    std::uint32_t values[16] = {};
    // The step count sits in the upper 16 bits of the second word: 6 << 16 is read back below as 6
    // steps.
    values[1] = 6u << 16;
    const float scale = 1.0f;
    // The word carries the float's bit pattern, 0x3F800000 for 1.0f; a plain assignment would
    // store the integer 1.
    std::memcpy(&values[2], &scale, sizeof scale);
    SetPropagationParameters(values);
    const std::uint32_t shader = GameSettings().Get(SettingId::Shader);
    GameSettings().Set(SettingId::Shader, 0);
    fzgl::CDX11Texture* screen = device.gfx->CreateRenderTexture(64, 64, 1, 3, 0, 0);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(device.gfx->PushRenderTargets(&screen->m_surfaces, 1, 1, 0, 0));
    env.SetFlags(1ull << 30);
    EXPECT_EQ(PushesOf(EBattleCall::kShadowRefreshSecond, 0), 0u);
    // This must be read before the flag is cleared, as the next run overwrites it with 6.
    EXPECT_EQ(renderer->GetLastPropagation().steps, 0u) << "the volume propagated under the movie bit";
    EXPECT_EQ(PushesOf(EBattleCall::kLighting, 5), 0u) << "the indirect pass ran under the movie bit";
    env.SetFlags(0);
    (void)PushesOf(EBattleCall::kShadowRefreshSecond, 0);
    EXPECT_EQ(renderer->GetLastPropagation().steps, 6u);
    EXPECT_EQ(PushesOf(EBattleCall::kLighting, 5), 1u) << "the indirect pass draws into its own layer";
    GameSettings().Set(SettingId::Shader, shader);
    device.gfx->PopRenderTargets(0);
    // The recorded commands refer to the screen texture, so the list is closed and waited for
    // before its reference is released.
    device.gfx->WaitDisplayList(device.gfx->CloseDisplayList());
    fzgl::ReleaseRefLocked(screen);
}

} // namespace
