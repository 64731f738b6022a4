// The generated effects as a player sees them: requests made through the action effect
// manager, turned into effects by the game's slice, stepped one second and drawn with
// the generated atlases through the default effect shader, at 640 x 360 from a fixed
// camera, against a golden image. The spawn point's two loops stand left and right,
// the full-gauge aura in the middle and the stone's trail above it.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "game/effect/EffectSystem.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/game/effect/EffectTestHeap.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/datagen/EffectFileWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::uint32_t kWidth = 640, kHeight = 360;

class EffectSliceGl : public gltest::ReplayGlFrame {
protected:
    EffectSliceGl() { width = kWidth, height = kHeight; }
    // The generated effects stepped and drawn, on the effect channels' workers or here.
    void DrawGeneratedEffects(bool channels, std::vector<std::uint8_t>* image);
};

Matrix44 At(float x, float y, float z) {
    Matrix44 m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
    return m;
}

// Pixels whose colour lies further than `by` from the background's in some channel.
std::uint32_t CountLit(const std::vector<std::uint8_t>& image, std::uint32_t x0, std::uint32_t x1, std::uint8_t by) {
    std::uint32_t n = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const std::uint8_t* p = image.data() + (std::size_t{y} * kWidth + x) * 4;
            if (p[0] > 40 + by || p[1] > 40 + by || p[2] > 48 + by) ++n;
        }
    return n;
}

void EffectSliceGl::DrawGeneratedEffects(bool channels, std::vector<std::uint8_t>* image) {
    ASSERT_TRUE(effecttest::EnsureSystemHeap());
    CViewManager::Create();
    CView* view = CViewManager::Get()->GetView(0);
    ASSERT_NE(view, nullptr);
    // Centimetres, as the battle's views: five metres back, a metre and a half up.
    view->Set(Vector4{0, 150, 500, 1}, Vector4{0, 90, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.9f, 10.0f, 10000.0f,
              static_cast<float>(kWidth) / kHeight, 0);
    view->fzgl::CCamera::Update(true, true);

    std::vector<datagen::EffectSource> sources;
    std::string error;
    ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
    {
        Effect::CActionEffectManager manager;
        effecttest::SRunningEffectSystem running;
        Effect::CEffectSystem& effects = running.Get();
        for (const datagen::EffectSource& e : sources) {
            const fixtures::Bytes bytes = fixtures::WriteEffectData(e.desc);
            ASSERT_TRUE(effects.SetEffectData(static_cast<std::int32_t>(e.id), bytes.data(), static_cast<std::uint32_t>(bytes.size())));
        }
        for (std::uint32_t t = 0; t < datagen::kEffectTextureCount; ++t) {
            fixtures::Bytes file = datagen::EffectAtlasTexture(t);
            fzgl::CByteArrayInputStream stream;
            stream.Attach(file.data(), 0, file.size());
            fzgl::CDX11TexContext* texture = gfx->CreateTextureFromStream(&stream);
            ASSERT_NE(texture, nullptr);
            effects.SetTexture(t, texture);
        }
        effects.AttachActionManager(&manager);
        if (channels) {
            ASSERT_TRUE(effects.CreateChannels());
        }
        ASSERT_NE(manager.PlayWithMatrix(2434, At(-170, 0, 0), 1, 0), 0u);
        ASSERT_NE(manager.PlayWithMatrix(2435, At(170, 0, 0), 1, 0), 0u);
        ASSERT_NE(manager.PlayWithMatrix(117, At(0, 0, 0), 1, 0), 0u);
        for (int step = 0; step < 60; ++step) {
            if (step == 30) {
                ASSERT_NE(manager.PlayWithMatrix(1, At(0, 160, 0), 1, 0), 0u);
            }
            effects.UpdateEffects();
        }
        effects.RecordEffectPasses(0);

        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF302828u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        effects.DrawEffectsWithoutScreenEffect(0);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_GT(effects.GetDrawnEntries(), 0u);
        if (channels) {
            // Ids 1 and 117 on channel 1, 2434 on 2, 2435 on 3; channel 0 ran empty groups.
            EXPECT_EQ(effects.GetChannelEntries(0), 0u);
            for (std::uint32_t c = 1; c < 4; ++c) EXPECT_GT(effects.GetChannelEntries(c), 60u) << c;
            effects.ReleaseChannels();
        }
    }
    CViewManager::Destroy();
    *image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

TEST_F(EffectSliceGl, GeneratedEffectsDrawWithTheirAtlasesAsTheyPlay) {
    std::vector<std::uint8_t> image;
    DrawGeneratedEffects(false, &image);
    if (HasFatalFailure()) return;
    // Each third of the picture shows its effect over a fair area.
    EXPECT_GT(CountLit(image, 0, kWidth / 3, 24), 200u) << "the left loop";
    EXPECT_GT(CountLit(image, kWidth / 3, 2 * kWidth / 3, 24), 1000u) << "the aura and the stone";
    EXPECT_GT(CountLit(image, 2 * kWidth / 3, kWidth, 24), 200u) << "the right loop";

    const gltest::GoldenImage got = gltest::GoldenFromRgba(image, kWidth, kHeight);
    const std::string path = std::string(OVT_GOLDEN_DIR) + "/effect_slice_generated.rgbz";
    if (gltest::UpdatingGoldenImages()) {
        ASSERT_TRUE(gltest::WriteGoldenImage(path, got));
        return;
    }
    gltest::GoldenImage golden;
    ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
    const std::uint32_t differing = gltest::CountGoldenDifferences(got, golden, 2);
    if (differing != 0) (void)gltest::WriteGoldenImage(::testing::TempDir() + "effect_slice_generated.rgbz", got);
    EXPECT_EQ(differing, 0u);
}

// The same play on the four effect channels: the same effects over the same areas. The
// particles' own random draws come from the effect engine's one shared generator, which
// the four workers now take turns on, so single particles stand elsewhere than in the
// one-thread golden image.
TEST_F(EffectSliceGl, OnTheEffectChannelsTheGeneratedEffectsDrawAsOnOneThread) {
    std::vector<std::uint8_t> image;
    DrawGeneratedEffects(true, &image);
    if (HasFatalFailure()) return;
    EXPECT_GT(CountLit(image, 0, kWidth / 3, 24), 200u) << "the left loop";
    EXPECT_GT(CountLit(image, kWidth / 3, 2 * kWidth / 3, 24), 1000u) << "the aura and the stone";
    EXPECT_GT(CountLit(image, 2 * kWidth / 3, kWidth, 24), 200u) << "the right loop";
}

} // namespace
