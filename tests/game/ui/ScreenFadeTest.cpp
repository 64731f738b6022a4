#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "game/ui/PrimDrawList.h"
#include "game/ui/PrimSprt.h"
#include "game/ui/ScreenFade.h"
#include "source/system/Settings.h"
#include "tests/engine/graphics/GfxDecoder.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ScreenFadeQueue : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        list = CPrimDrawList::Create();
        fade = CScreenFade::Create();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(fade, nullptr);
    }
    void TearDown() override {
        CScreenFade::Destroy();
        CPrimDrawList::Destroy();
        ArchiveFixture::TearDown();
    }
    CPrimDrawList* list = nullptr;
    CScreenFade* fade = nullptr;
};

TEST_F(ScreenFadeQueue, TheVeilIsQueuedOnTheDefaultLayerOnlyWhileItShows) {
    list->SetDefaultLayer(0);
    fade->Draw();
    EXPECT_EQ(list->GetQueued(0), 0u) << "a clear screen queues nothing";
    fade->Start(4.0f, CScreenFade::kWhitePreset, 1);
    fade->Update(1.0f); // a quarter of the way in
    fade->Draw();
    EXPECT_EQ(list->GetQueued(0), 1u);
    fade->Start(0.0f, CScreenFade::kBlackPreset, 1);
    fade->Draw();
    EXPECT_EQ(list->GetQueued(0), 2u);
    // Without a graphics device the blocks wait for the frame's list to be emptied.
    list->DrawLayer(0);
    EXPECT_EQ(list->GetQueued(0), 2u);
    list->Clear();
    EXPECT_EQ(list->GetQueued(0), 0u);
}

float FadeWordFloat(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

TEST(PrimSpriteDraw, AFullScreenSpriteCoversTheResolutionInOneQuad) {
    fixtures::NullGraphics rig(64ull << 20);
    GameSettings().Set(SettingId::Resolution, 3);
    fzgl::CDX11Texture* target = rig.gfx->CreateRenderTexture(1280, 720, 1, 0, 0, 0);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(rig.gfx->PushRenderTargets(&target->m_surfaces, 1, 1, 0, 0));

    CPrimSprt veil;
    veil.SetupFullScreen(0x000000u, 0x80, true);
    const std::uint32_t* from = rig.gfx->m_write;
    veil.Draw();
    EXPECT_EQ(rig.gfx->m_write, from) << "hidden";
    veil.SetHidden(false);
    veil.Draw();
    const auto recorded = gfxtest::DecodeWords(from, rig.gfx->m_write);
    ASSERT_EQ(recorded.size(), 1u);
    ASSERT_EQ(recorded[0].op, fzgl::kGfxDrawQuad2DColors);
    const float corners[8] = {0, 0, 1280, 0, 0, 720, 1280, 720};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(FadeWordFloat(recorded[0].words[1 + i]), corners[i]) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(recorded[0].words[17 + i], 0x80000000u);

    rig.gfx->PopRenderTargets(0);
    fzgl::ReleaseRefLocked(target);
    GameSettings().ResetToDefaults();
}

} // namespace
