// A two-cascade atlas drawn through the cascade mapper on the OpenGL backend: each pass
// fills the whole target with one grey, and only its cell takes it (the mapper's viewport
// and scissor). The one-texel border of every cell keeps the clear value. When only the
// second cascade has casters the next frame, it is re-packed over the whole atlas.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/ShadowMapperFactory.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tests/engine/shadow/gl/ReadBackSink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kAtlasW = 128, kAtlasH = 64;


class CascadeAtlasGl : public gltest::ReplayGlFrame {
protected:
    void SetUp() override {
        ReplayGlFrame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        state = CShaderStateManager::Create(gfx, system->m_allocator);
        ASSERT_NE(state, nullptr);
        mapper = CreateCascadeShadowMapper(system->m_allocator);
        ASSERT_NE(mapper, nullptr);
        atlas = gfx->CreateRenderTexture(kAtlasW, kAtlasH, 1, 0, 0, 0);  // four bytes a texel
        ASSERT_NE(atlas, nullptr);
        ASSERT_TRUE(mapper->SetTarget(atlas, nullptr, 0));
        mapper->m_keepTargetPushed = 1;
    }
    void TearDown() override {
        if (mapper) ReleaseRefLocked(mapper);
        if (atlas) ReleaseRefLocked(atlas);
        if (state) state->Release();
        ReplayGlFrame::TearDown();
    }
    // One frame of both cascade passes, each painting the whole target its own grey; the
    // atlas read back, four bytes a texel.
    std::vector<std::uint8_t> Frame(std::uint32_t drawn) {
        mapper->m_cascadeFit.hitMask = drawn;
        mapper->Fit();
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        const std::uint32_t greys[2] = {0xFF404040u, 0xFFC0C0C0u};
        for (std::uint32_t c = 0; c < 2; ++c) {
            if (!mapper->BeginPass(gfx, c)) continue;
            EXPECT_TRUE(gfx->Begin2D());
            Select2DPixelShader(0);
            Rect(0, 0, kAtlasW, kAtlasH, greys[c]);
            gfx->End2D();
            mapper->EndPass(gfx);
        }
        CDX11Surface* surface = atlas->m_surfaces;
        EXPECT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
        shadowgltest::ReadBackSink sink;
        EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, kAtlasW * 4), std::uint64_t{kAtlasW} * 4 * kAtlasH);
        gfx->PopRenderTargets(0);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        return sink.data;
    }
    static std::vector<std::uint8_t> Texel(const std::vector<std::uint8_t>& image, std::uint32_t x, std::uint32_t y) {
        if (image.size() < std::size_t{kAtlasW} * kAtlasH * 4) return {};
        const std::uint8_t* p = image.data() + (std::size_t{y} * kAtlasW + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    CShaderStateManager* state = nullptr;
    CCascadeShadowMapper* mapper = nullptr;
    CDX11Texture* atlas = nullptr;
};

const std::vector<std::uint8_t> kClear = {255, 255, 255, 0}, kDark = {64, 64, 64, 255}, kLight = {192, 192, 192, 255};

TEST_F(CascadeAtlasGl, EachCascadeFillsItsCellAndTheBordersKeepTheClearValue) {
    const std::vector<std::uint8_t> image = Frame(3);
    ASSERT_FALSE(image.empty());
    struct Probe {
        const char* what;
        std::uint32_t x, y;
        const std::vector<std::uint8_t>& value;
    } const probes[] = {
        {"cascade 0, inside", 32, 32, kDark},        {"cascade 0, first texel", 1, 1, kDark},
        {"cascade 0, last texel", 62, 62, kDark},    {"cascade 0, left border", 0, 32, kClear},
        {"cascade 0, top border", 32, 0, kClear},    {"cascade 0, right border", 63, 32, kClear},
        {"cascade 1, left border", 64, 32, kClear},  {"cascade 1, inside", 96, 32, kLight},
        {"cascade 1, first texel", 65, 1, kLight},   {"cascade 1, bottom border", 96, 63, kClear},
        {"cascade 1, right border", 127, 10, kClear},
    };
    for (const Probe& p : probes) EXPECT_EQ(Texel(image, p.x, p.y), p.value) << p.what;
}

TEST_F(CascadeAtlasGl, ACascadeLeftAloneIsRepackedOverTheWholeAtlas) {
    ASSERT_FALSE(Frame(3).empty());
    const std::vector<std::uint8_t> image = Frame(2);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(mapper->m_cascadeRects[1].width, kAtlasW - 2);
    EXPECT_EQ(Texel(image, 32, 32), kLight) << "the old cell of cascade 0";
    EXPECT_EQ(Texel(image, 64, 32), kLight) << "the old border between the cells";
    EXPECT_EQ(Texel(image, 0, 32), kClear);
    EXPECT_EQ(Texel(image, 127, 32), kClear);
    // The same set again: the layout is kept.
    ASSERT_FALSE(Frame(2).empty());
    EXPECT_EQ(mapper->m_cascadeRects[1].x, 1u);
}

}  // namespace
