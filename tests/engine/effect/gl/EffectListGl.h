#pragma once
// What the effect frame tests on the OpenGL backend share: a 320 x 180 frame seen from
// 6 units up the z axis, the recorded entries of a display list drawn additively through
// the default effect shader without a depth test, the world point's pixel, and the
// picture against its golden image.
#include "engine/effect/DefaultEffectShader.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace effectgl {

constexpr std::uint32_t kWidth = 320, kHeight = 180;
// Colour and alpha: source x source alpha + destination.
constexpr std::uint32_t kAdditiveBlend = 0x00114400u;

// A 32 x 32 texture for strips: white, its alpha falling from the middle of v to both
// edges.
inline std::vector<std::uint8_t> EdgeFadeTexels() {
    std::vector<std::uint8_t> t(32 * 32 * 4, 255);
    for (int y = 0; y < 32; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / 32.0f;
        const float a = 1.0f - std::fabs(2.0f * v - 1.0f);
        for (int x = 0; x < 32; ++x) t[(y * 32 + x) * 4 + 3] = static_cast<std::uint8_t>(255.0f * std::sqrt(a));
    }
    return t;
}

class EffectListGlFrame : public gltest::ReplayGlFrame {
protected:
    EffectListGlFrame() {
        width = kWidth, height = kHeight;
        camera.Set(Vector4{0, 0, 6, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.8f, 0.5f, 50.0f,
                   static_cast<float>(kWidth) / kHeight, 0);
        camera.Update(true, true);
    }

    void MakeEdgeFadeTexture(fzgl::S_TEXTURE_BINDING& texture) {
        edgeFade = EdgeFadeTexels();
        MakeTexture(32, 32, edgeFade.data(), texture);
    }

    // The entries in order over the clear colour (24, 16, 16), the frame's stream bound
    // with the effect vertex's layout; the picture read back.
    void DrawAdditively(fzgl::CDX11DefaultEffectShader& shader, fzgl::S_TEXTURE_BINDING* texture,
                        const fzgl::S_EFFECT_FRAME& frame, const std::vector<fzgl::S_EFFECT_DRAW_ENTRY>& drawn,
                        std::vector<std::uint8_t>* image) {
        using namespace fzgl;
        // Words A and B hold their bytes blue, green, red, alpha (format 14).
        const S_VERTEX_ELEMENT elements[4] = {{0, 0, 3, 0, 0, 0}, {0, 16, 14, 0, 10, 0}, {0, 20, 14, 0, 10, 1}, {0, 24, 1, 0, 5, 0}};
        CDX11VertexDeclaration* layout = gfx->CreateVertexDeclaration(elements, 4);
        ASSERT_NE(layout, nullptr);
        EffectDrawContext draw{gfx, texture, {}};
        for (std::uint32_t& w : draw.blendWords) w = kAdditiveBlend;
        S_EFFECT_SCENE scene;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) scene.transform[4 * r + c] = camera.viewProjection.m[c][r];
        const S_EFFECT_FOG noFog{{0, 0, 0, 1}, 0, 0.0f, 1.0f};
        ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF101018u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        // Overlaps add up, whatever their depths: no depth test.
        Raw({GfxWord(kGfxSetBlendEnable, 0x100u), GfxWord(kGfxSetDepthTest, 0)});
        gfx->m_states.SetBlendEnable(0, true);
        gfx->m_states.SetDepthTest(false);
        gfx->SetVertexDeclaration(layout);
        gfx->SetVertexStream(0, frame.stream, sizeof(S_EFFECT_VERTEX), 0);
        ASSERT_TRUE(shader.Begin(draw, scene, noFog, nullptr, nullptr, 0));
        ASSERT_TRUE(shader.SetPass(draw, 0));
        for (const S_EFFECT_DRAW_ENTRY& e : drawn) shader.DrawItem(draw, EffectDrawItem{e.word, e.firstVertex, nullptr, 0, nullptr});
        shader.EndPass(draw);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        ASSERT_TRUE(gfx->IsDispatcherIdle());
        *image = ReadBackBuffer();
        ReleaseRefLocked(layout);
    }

    // The pixel (RGBA) the world point (x, y, 0) falls on.
    const std::uint8_t* At(const std::vector<std::uint8_t>& image, float x, float y) const {
        Vector4 p{x, y, 0, 1};
        Vector4Transform(&p, &camera.viewProjection, &p);
        const int sx = static_cast<int>((p.x / p.w * 0.5f + 0.5f) * kWidth);
        const int sy = static_cast<int>((0.5f - p.y / p.w * 0.5f) * kHeight);
        return image.data() + (static_cast<std::size_t>(sy) * kWidth + sx) * 4;
    }

    // Within 2 a channel of golden/<name> (OVT_UPDATE_GOLDEN=1 rewrites it); a picture
    // that differs is written to the test's temporary folder.
    static void ExpectGolden(const std::vector<std::uint8_t>& image, const std::string& name) {
        const gltest::GoldenImage got = gltest::GoldenFromRgba(image, kWidth, kHeight);
        const std::string path = std::string(OVT_GOLDEN_DIR) + "/" + name;
        if (gltest::UpdatingGoldenImages()) {
            ASSERT_TRUE(gltest::WriteGoldenImage(path, got));
            return;
        }
        gltest::GoldenImage golden;
        ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path << " is missing: run with OVT_UPDATE_GOLDEN=1";
        const std::uint32_t differing = gltest::CountGoldenDifferences(got, golden, 2);
        if (differing != 0) (void)gltest::WriteGoldenImage(::testing::TempDir() + name, got);
        EXPECT_EQ(differing, 0u);
    }

    fzgl::CCamera camera;
    std::vector<std::uint8_t> edgeFade;
};

} // namespace effectgl
