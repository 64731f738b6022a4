// Render textures read back by the built-in 2D texture program on the OpenGL backend:
// a depth render texture after the pass that wrote it, and a texture bound through a
// view of another format kind. Point sampled over the whole 64 x 64 back buffer. And a
// cube render texture's faces, each read back as its own.
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tests/engine/shadow/gl/ReadBackSink.h"

#include <gtest/gtest.h>

namespace {

using gltest::GlFrameProbe;
using gltest::ReplayGlFrame;

class TextureViewGlFrame : public ReplayGlFrame {
protected:
    void TearDown() override {
        for (fzgl::CDX11Texture* t : textures) fzgl::ReleaseRefLocked(t);
        ReplayGlFrame::TearDown();
    }
    fzgl::CDX11Texture* RenderTexture(std::uint32_t code, std::uint32_t srgb = 0) {
        fzgl::CDX11Texture* t = gfx->CreateRenderTexture(width, height, 1, code, 0, srgb);
        EXPECT_NE(t, nullptr) << "code " << code;
        if (t) textures.push_back(t);
        return t;
    }
    // The back buffer covered by `texture`, bound with the given view format kind.
    void DrawTexture(fzgl::CDX11Texture* texture, std::uint32_t viewFormat) {
        texture->m_binding.m_samplerWord = 0x00000111ull; // clamp, point
        ASSERT_TRUE(gfx->Begin2D());
        Select2DPixelShader(3);
        gfx->SetTexture(4, 0, &texture->m_binding, viewFormat);
        Rect(0, 0, 64, 64, 0xFFFFFFFFu);
        gfx->End2D();
    }
    std::vector<std::uint8_t> Finish() {
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        gfx->WaitDispatcherIdle();
        return ReadBackBuffer();
    }
    std::vector<fzgl::CDX11Texture*> textures;
};

// A depth render texture (code 5, as the device's own depth texture is made) holds the
// depth its pass wrote once the pass is popped with the depth copy: 0.25 reads 64.
TEST_F(TextureViewGlFrame, ADepthRenderTextureReadsTheDepthItsPassWrote) {
    fzgl::CDX11Texture* colour = RenderTexture(0);
    fzgl::CDX11Texture* depth = RenderTexture(5);
    ASSERT_TRUE(colour && depth);
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    fzgl::CDX11Surface* targets[1] = {colour->m_surfaces};
    ASSERT_TRUE(gfx->PushRenderTargetsWithDepth(targets, depth->m_surfaces, 1, 1, 0x31, 0, 0.25f, 0));
    gfx->PopRenderTargets(0x40000001u);
    DrawTexture(depth, depth->m_binding.FormatKind());
    const std::vector<std::uint8_t> image = Finish();
    const GlFrameProbe probes[] = {{"depth 0.25", 32, 32, {64, 0, 0, 255}, 1}, {"corner", 1, 62, {64, 0, 0, 255}, 1}};
    ExpectProbes(image, probes, std::size(probes));
}

// A render texture bound through a view of another format kind samples its texels:
// code 9 (RGBA over typeless storage) viewed as kind 0, the linear RGBA.
TEST_F(TextureViewGlFrame, ATextureBoundInAnotherFormatKindSamplesItsTexels) {
    fzgl::CDX11Texture* image = RenderTexture(9);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    fzgl::CDX11Surface* targets[1] = {image->m_surfaces};
    ASSERT_TRUE(gfx->PushRenderTargets(targets, 1, 1, 0x01, 0xFF3264C8u)); // red 200, green 100, blue 50
    gfx->PopRenderTargets(1);
    DrawTexture(image, 0);
    EXPECT_NE(image->m_binding.m_altView, nullptr) << "the kind-0 view was made";
    const std::vector<std::uint8_t> frame = Finish();
    const GlFrameProbe probes[] = {{"texel", 32, 32, {200, 100, 50, 255}, 1}};
    ExpectProbes(frame, probes, std::size(probes));
}

// Each face of a cube render texture is a target of its own: cleared to its own red
// (0, 40, .. 200), every face reads back its own red, not the first face's, at both
// levels of a two-level cube.
TEST_F(TextureViewGlFrame, EachFaceOfACubeRenderTextureReadsBackItsOwnTexels) {
    constexpr std::uint32_t kEdge = 16, kMips = 2;
    fzgl::CDX11CubeTexture* cube = gfx->CreateCubeRenderTexture(kEdge, kMips, 0, 0, 0);
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    for (std::uint32_t face = 0; face < 6; ++face) {
        for (std::uint32_t mip = 0; mip < kMips; ++mip) {
            fzgl::CDX11Surface* surface = &cube->m_surfaces[face * kMips + mip];
            ASSERT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0x01, 0xFF000000u | ((40u * face + mip) << 16)));
            gfx->PopRenderTargets(1);
        }
    }
    for (std::uint32_t face = 0; face < 6; ++face) {
        for (std::uint32_t mip = 0; mip < kMips; ++mip) {
            SCOPED_TRACE(face * 10 + mip);
            const std::uint32_t edge = kEdge >> mip;
            fzgl::CDX11Surface* surface = &cube->m_surfaces[face * kMips + mip];
            ASSERT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
            shadowgltest::ReadBackSink sink;
            EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, edge * 4), std::uint64_t{edge} * edge * 4);
            gfx->PopRenderTargets(0);
            ASSERT_EQ(sink.data.size(), std::size_t{edge} * edge * 4);
            EXPECT_EQ(sink.data[2], 40u * face + mip) << "red, the third byte read";
            EXPECT_EQ(sink.data[sink.data.size() - 2], 40u * face + mip);
        }
    }
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    gfx->WaitDispatcherIdle();
    fzgl::ReleaseRefLocked(cube);
}

} // namespace
