// Trails on the OpenGL backend: a ribbon whose history was stepped along a wave and a
// blade swept through a turn, each sampled by its kind's own history step, culled into a
// display list as the callback nodes a cull registers, recorded through the kinds' draw
// callbacks and drawn additively through the default effect shader over a texture that
// fades to the strips' edges, at 320 x 180.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/CallbackDraw.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/TrailElement.h"
#include "tests/engine/effect/gl/EffectListGl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace trailframegl {
namespace {

using namespace fzgl;
namespace tr = trail;

constexpr std::uint16_t kSamples = 16;
constexpr float kInterval = 1.0f / 16.0f;
constexpr float kStep = 1.0f / 48.0f;
constexpr int kSteps = 48;
constexpr float kPi = 3.14159265f;

class TrailFrameGl : public effectgl::EffectListGlFrame {};

// A history element of 16 samples a sixteenth of a second apart, its alpha halved
// after 2/3 s, drawing particles whose draw header holds its kind's callback.
struct TrailPiece {
    explicit TrailPiece(std::uint32_t kind) : element(700, 0), particle(tr::kBladeSamples + 48u * kSamples, 0) {
        SetEffectU32(element.data() + element::kKind, kind);
        SetEffectU16(element.data() + tr::kCapacity, kSamples);
        SetEffectF32(element.data() + tr::kInterval, kInterval);
        SetEffectF32(element.data() + tr::kFadeRate, 1.5f);
        std::uint8_t* p = particle.data();
        SetEffectU16(p + kParticleDrawPart, 5);
        BindDrawCallback(p, kind == 6 ? BladeDraw : RibbonDraw, element.data());
        // The empty history: one sample of negative age.
        SetEffectF32(p + (kind == 6 ? tr::kBladeSamples + 32 : tr::kSamples + 16), -1.0f);
    }
    std::uint8_t* Node() { return particle.data() + kParticleDrawPart; }
    std::vector<std::uint8_t> element, particle;
};

TEST_F(TrailFrameGl, ARibbonAlongAWaveAndABladeSweepMatchTheirGoldenImage) {
    CDX11DefaultEffectShader shader;
    ASSERT_TRUE(shader.CreatePrograms(gfx));
    S_TEXTURE_BINDING texture;
    MakeEdgeFadeTexture(texture);

    // The ribbon: a blue point 0.12 wide crossing the left half on one period of a
    // sine; the blade, gold: edge A rising over the right half while its 1.2-long edge turns
    // from leaning left to leaning right.
    TrailPiece ribbon(4), blade(6);
    std::uint8_t* rp = ribbon.particle.data();
    SetEffectU32(rp + tr::kColour, 0xFF4080FFu);
    SetEffectF32(rp + tr::kAlpha, 1.0f);
    SetEffectF32(rp + tr::kSize, 0.12f);
    std::uint8_t* bp = blade.particle.data();
    SetEffectU32(bp + tr::kBladeColour, 0xFFFFC040u);
    SetEffectF32(bp + tr::kBladeAlpha, 1.0f);
    SetEffectF32(bp + tr::kBladeWidth, 1.2f);
    for (int i = 0; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        SetEffectF32(rp + tr::kPosition, -3.2f + 2.6f * t);
        SetEffectF32(rp + tr::kPosition + 4, 0.6f + 0.6f * std::sin(2.0f * kPi * t));
        const float turn = 0.7f - 1.4f * t;
        SetEffectF32(bp + tr::kBladeMatrix + 16, -std::sin(turn));
        SetEffectF32(bp + tr::kBladeMatrix + 20, std::cos(turn));
        SetEffectF32(bp + tr::kBladeMatrix + 48, 0.4f + 2.4f * t);
        SetEffectF32(bp + tr::kBladeMatrix + 52, -1.6f + 0.5f * std::sin(kPi * t));
        if (i == 0) continue;
        AdvanceTrailHistory(ribbon.element.data(), rp, kStep);
        AdvanceBladeHistory(blade.element.data(), bp, kStep);
    }
    // A second's steps fill both rings.
    ASSERT_EQ((rp[tr::kHead + 1] + kSamples - rp[tr::kHead]) % kSamples, kSamples - 1u);
    ASSERT_EQ((bp[tr::kBladeHead + 1] + kSamples - bp[tr::kBladeHead]) % kSamples, kSamples - 1u);

    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(gfx, 64, 32, 256, 2, system->m_allocator, nullptr);
    ASSERT_NE(list, nullptr);
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    ASSERT_TRUE(list->BeginFrame(1, &camera, nullptr, nullptr));
    list->AddEntry(ribbon.Node(), 0.12f, nullptr);
    list->AddEntry(blade.Node(), 0.12f, nullptr);
    list->EndFrame(&recorder);
    const S_EFFECT_FRAME& frame = list->CurrentFrame();
    EXPECT_EQ(frame.list.verticesRefused, 0u);
    EXPECT_EQ(frame.list.entriesRefused, 0u);
    // One strip each: the current pair and a pair per sample.
    ASSERT_EQ(frame.list.frontCount, 2u);
    std::vector<S_EFFECT_DRAW_ENTRY> drawn(frame.list.entries, frame.list.entries + frame.list.frontCount);
    for (const S_EFFECT_DRAW_ENTRY& e : drawn) EXPECT_EQ(e.word >> 20, 2u * kSamples + 2u);
    list->Draw();

    std::vector<std::uint8_t> image;
    ASSERT_NO_FATAL_FAILURE(DrawAdditively(shader, &texture, frame, drawn, &image));
    shader.ReleasePrograms(nullptr);
    ReleaseRefLocked(list);
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    auto at = [&](float x, float y) { return At(image, x, y); };
    // The ribbon where the point was a sample ago, nearly opaque (alpha 1 / (1 + 1.5 /
    // 16)): blue and green over the clear colour (24, 16, 16); where it was a second
    // back less a sample, faded to 1 / (1 + 1.5 x 14 / 16).
    auto wave = [](float t) { return Vector4{-3.2f + 2.6f * t, 0.6f + 0.6f * std::sin(2.0f * kPi * t), 0, 1}; };
    const Vector4 recent = wave(15.0f / 16.0f), early = wave(2.0f / 16.0f);
    const std::uint8_t* head = at(recent.x, recent.y);
    EXPECT_GT(head[2], 200);
    EXPECT_GT(head[1], 90);
    const std::uint8_t* old = at(early.x, early.y);
    EXPECT_GT(old[2], 60);
    EXPECT_LT(old[2], head[2] - 60);
    // Below the wave's crest, off the ribbon: the clear colour.
    const std::uint8_t* under = at(-2.55f, 0.2f);
    EXPECT_NEAR(under[0], 24, 2);
    EXPECT_NEAR(under[2], 16, 2);
    // The blade's band covers the ground its edge swept: the middle of the sweep, half
    // way up the edge as it stood half a second ago, is lit red and green.
    const float halfTurn = 0.0f;
    const std::uint8_t* band = at(0.4f + 1.2f - 0.6f * std::sin(halfTurn), -1.6f + 0.5f + 0.6f * std::cos(halfTurn));
    EXPECT_GT(band[0], 120);
    EXPECT_GT(band[1], 80);
    // Beyond the edge's reach above the band: the clear colour.
    const std::uint8_t* above = at(1.6f, 0.5f);
    EXPECT_NEAR(above[0], 24, 2);
    EXPECT_NEAR(above[1], 16, 2);

    ExpectGolden(image, "trail_frame.rgbz");
}

} // namespace
} // namespace trailframegl
