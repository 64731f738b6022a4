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

TEST_F(EffectSliceGl, GeneratedEffectsDrawWithTheirAtlasesAsTheyPlay) {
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
    }
    CViewManager::Destroy();
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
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

} // namespace
