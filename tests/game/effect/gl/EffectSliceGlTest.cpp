// The generated effects as a player sees them: requests made through the action effect
// manager, turned into effects by the game's slice, stepped one second and drawn with
// the generated atlases through the default effect shader, at 640 x 360 from a fixed
// camera, against a golden image. The spawn point's two loops stand left and right,
// the full-gauge aura in the middle and the stone's trail above it. The GPU machines'
// sparks of the stone add their light to the scene.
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
    // An effect played at (x, y) cm, before the first step (step -1) or at that step.
    struct Played {
        std::uint32_t id;
        float x, y;
        int step;
    };
    struct Play {
        bool gpuVariant; // the GPU machines' data, drawn every step (else only the last)
        std::uint32_t background;
        std::vector<Played> played;
    };
    // Effects played over 60 steps of the generated data and drawn, on the effect
    // channels' workers or here.
    void DrawEffects(bool channels, const Play& play, std::vector<std::uint8_t>* image);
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

void EffectSliceGl::DrawEffects(bool channels, const Play& play, std::vector<std::uint8_t>* image) {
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
            const fixtures::Bytes bytes = fixtures::WriteEffectData(play.gpuVariant ? e.gpuDesc : e.desc);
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
        for (const Played& p : play.played) {
            if (p.step < 0) {
                ASSERT_NE(manager.PlayWithMatrix(p.id, At(p.x, p.y, 0), 1, 0), 0u);
            }
        }
        const auto draw = [&] {
            effects.RecordEffectPasses(0);
            ASSERT_TRUE(gfx->BeginScene(0x31, play.background, 1.0f, 0));
            gfx->SetDefaultRenderStates();
            effects.DrawEffectsWithoutScreenEffect(0);
            gfx->EndScene(0);
            gfx->SubmitFrame(nullptr);
            ASSERT_TRUE(gfx->IsDispatcherIdle());
        };
        for (int step = 0; step < 60; ++step) {
            for (const Played& p : play.played) {
                if (p.step == step) {
                    ASSERT_NE(manager.PlayWithMatrix(p.id, At(p.x, p.y, 0), 1, 0), 0u);
                }
            }
            effects.UpdateEffects();
            // The GPU particles step when their frame is drawn.
            if (play.gpuVariant && step < 59) draw();
        }
        draw();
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

void EffectSliceGl::DrawGeneratedEffects(bool channels, std::vector<std::uint8_t>* image) {
    const Play play{false, 0xFF302828u, {{2434, -170, 0, -1}, {2435, 170, 0, -1}, {117, 0, 0, -1}, {1, 0, 160, 30}}};
    DrawEffects(channels, play, image);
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

// The stone's sparks of the GPU machines' data draw additively, the source by its alpha
// added to the scene: their quads come in the order the vertex program's counter gives
// them, which changes from run to run, and a sum is the same in any order. Over a light
// grey no channel of any pixel falls (blended by their alpha the orange sparks would
// pull the blue down), and the sparks show.
TEST_F(EffectSliceGl, TheStonesGpuSparksAddTheirLightToTheScene) {
    constexpr std::uint8_t kGrey = 0xA0;
    std::vector<std::uint8_t> image;
    DrawEffects(false, {true, 0xFFA0A0A0u, {{1, 0, 160, 20}}}, &image);
    if (HasFatalFailure()) return;
    std::uint32_t darker = 0, lit = 0;
    for (std::size_t p = 0; p + 3 < image.size(); p += 4) {
        bool below = false, above = false;
        for (int c = 0; c < 3; ++c) {
            below = below || image[p + c] + 2 < kGrey;
            above = above || image[p + c] > kGrey + 8;
        }
        darker += below ? 1 : 0;
        lit += above ? 1 : 0;
    }
    EXPECT_GT(lit, 50u) << "the sparks show";
    EXPECT_EQ(darker, 0u) << "nothing the sparks draw darkens the scene";
}

} // namespace
