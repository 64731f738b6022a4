// The default effect shader's programs on the OpenGL backend: 16 x 16 quads through
// both pixel programs and every fog mode, placed by a view transform whose rows and
// columns differ, over a grey 1 x 1 texture. Every vertex is at distance 1 (clip w),
// so the fog factor is the same over a quad and each colour is worked out by hand.
#include "engine/effect/DefaultEffectShader.h"
#include "engine/graphics/VertexStream.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"

#include <gtest/gtest.h>

namespace {

using gltest::GlFrameProbe;

struct EffectGlVertex {
    float position[4];
    std::uint8_t colour0[4];
    std::uint8_t colour1[4];
    float uv[2];
};
static_assert(sizeof(EffectGlVertex) == 32);

using EffectGlFrame = gltest::ReplayGlFrame;

TEST_F(EffectGlFrame, BothProgramsWithEveryFogModeGiveTheColoursWorkedOutByHand) {
    fzgl::CDX11DefaultEffectShader shader;
    ASSERT_TRUE(shader.CreatePrograms(gfx));

    const std::uint8_t grey[4] = {128, 128, 128, 255};
    fzgl::S_TEXTURE_BINDING binding;
    MakeTexture(1, 1, grey, binding);

    // Six quads side by side and a row below: x 16k .. 16k + 16 of row r.
    constexpr int kQuads = 6;
    std::vector<EffectGlVertex> vertices;
    for (int k = 0; k < kQuads; ++k) {
        const float x0 = static_cast<float>(16 * (k % 4)), y0 = static_cast<float>(16 * (k / 4));
        const float corners[6][2] = {{x0, y0}, {x0 + 16, y0}, {x0, y0 + 16}, {x0 + 16, y0}, {x0 + 16, y0 + 16}, {x0, y0 + 16}};
        for (const auto& c : corners) vertices.push_back({{c[0], c[1], 0.0f, 1.0f}, {255, 0, 0, 255}, {0, 0, 64, 0}, {0.5f, 0.5f}});
    }
    fzgl::CDX11VertexStream* stream =
        gfx->CreateVertexStream(vertices.data(), vertices.size() * sizeof(EffectGlVertex), 0);
    ASSERT_NE(stream, nullptr);
    const fzgl::S_VERTEX_ELEMENT elements[4] = {
        {0, 0, 3, 0, 0, 0}, {0, 16, 13, 0, 10, 0}, {0, 20, 13, 0, 10, 1}, {0, 24, 1, 0, 5, 0}};
    fzgl::CDX11VertexDeclaration* effectDeclaration = gfx->CreateVertexDeclaration(elements, 4);
    ASSERT_NE(effectDeclaration, nullptr);

    fzgl::EffectDrawContext draw{gfx, &binding, {fzgl::kDefaultBlendWord}};
    // Stored rows: x = p.x / 32 - 1, y = 1 - p.y / 32, z = 0.5, w = 1.
    const fzgl::S_EFFECT_SCENE scene{{1.0f / 32, 0, 0, -1, 0, -1.0f / 32, 0, 1, 0, 0, 0, 0.5f, 0, 0, 0, 1}};
    struct Step {
        std::uint32_t fogMode, pass;
    };
    const Step steps[kQuads] = {{0, 0}, {0, 6}, {1, 0}, {2, 0}, {3, 0}, {1, 7}};

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    gfx->SetVertexDeclaration(effectDeclaration);
    gfx->SetVertexStream(0, stream, sizeof(EffectGlVertex), 0);
    for (int k = 0; k < kQuads; ++k) {
        // Fog from distance 0 to 2 in green; every vertex is at distance 1.
        const fzgl::S_EFFECT_FOG fog{{0.0f, 1.0f, 0.0f, 1.0f}, steps[k].fogMode, 0.0f, 2.0f};
        ASSERT_TRUE(shader.Begin(draw, scene, fog, nullptr, nullptr, 0));
        ASSERT_TRUE(shader.SetPass(draw, steps[k].pass));
        const fzgl::EffectDrawItem item{(6u << 20) | 3u, static_cast<std::uint32_t>(6 * k), nullptr, 0, nullptr};
        shader.DrawItem(draw, item);
        shader.EndPass(draw);
    }
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    shader.ReleasePrograms(nullptr);
    fzgl::ReleaseRefLocked(stream);
    fzgl::ReleaseRefLocked(effectDeclaration);

    // Vertex colour (1, 0, 0.251); texture t = 0.502. A: t x colour = (0.502, 0, 0.126);
    // B: colour + t x (1 - colour) = (1, 0.502, 0.627). Fog: clFog + f x (rgb - clFog)
    // with f = 0.5 (linear), 2^(log2(0.05) / 2) = 0.2236 (exponential),
    // 2^(log2(0.05) / 4) = 0.4729 (quadratic); black fog for pass 7.
    const GlFrameProbe probes[] = {
        {"program A without fog", 8, 8, {128, 0, 32, 255}, 2},
        {"program B without fog", 24, 8, {255, 128, 160, 255}, 2},
        {"linear fog", 40, 8, {64, 128, 16, 255}, 2},
        {"exponential fog", 56, 8, {29, 198, 7, 255}, 2},
        {"quadratic fog", 8, 24, {61, 134, 15, 255}, 2},
        {"linear fog in black", 24, 24, {64, 0, 16, 255}, 2},
        {"untouched", 40, 40, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, std::size(probes));
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
}

} // namespace
