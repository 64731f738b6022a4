// Reflective-shadow-map texels injected into a light propagation volume on the OpenGL
// backend: the injection shader's programs (depth, normal and flux maps read by the vertex
// program at the slots of codes 128-130 of binding table A, the geometry program picking
// the slice) draw one
// point a texel into the red, green and blue volumes (32 cubed, every slice a layer of
// one target); read back, the light sits in exactly the cell its position and
// displacement give, as the coefficients of a cosine about its normal times its flux,
// and a texel outside the volume leaves nothing.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/LPVShader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/shaderlib/DeferredLibraries.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;

class LPVInjectionGl : public gltest::ShaderGlFrame {
protected:
    void TearDown() override {
        for (CDX11Texture* t : maps) ReleaseRefLocked(t);
        for (plat::GpuTexture3D* v : volumes) v->Release();
        ShaderGlFrame::TearDown();
    }
    // A float map of two texels in a row.
    S_TEXTURE_BINDING* Map(const float (&texels)[8]) {
        CDX11Texture* t = gfx->CreateUnorderedAccessTexture(2, 1, 1, 4, 0);
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        maps.push_back(t);
        void* bits = nullptr;
        t->LockRect(&bits, 0, 1);
        EXPECT_NE(bits, nullptr);
        if (bits) std::memcpy(bits, texels, 32);
        t->UnlockRect(0);
        return &t->m_binding;
    }
    // A float volume that can be drawn into, all of its slices one layered target.
    bool Volume(CDX11Surface* surface) {
        const plat::GpuTexture3DDesc desc{kSize, kSize, kSize, 1, plat::GpuFormat::R32G32B32A32Float, plat::kUsageDefault,
                                          plat::kBindShaderResource | plat::kBindRenderTarget, 0, 0};
        plat::GpuTexture3D* volume = nullptr;
        if (gpu->CreateTexture3D(desc, nullptr, &volume) != plat::kGpuOk) return false;
        volumes.push_back(volume);
        const plat::GpuViewDesc view{plat::GpuFormat::R32G32B32A32Float,
                                     static_cast<std::uint32_t>(plat::GpuTargetViewDim::Texture3D), 0, 1, 0, kSize, 0, 0, 0};
        plat::GpuTargetView* target = nullptr;
        if (gpu->CreateTargetView(volume, &view, &target) != plat::kGpuOk) return false;
        surface->m_refCount = 1;
        surface->m_owned = 1;
        surface->Set(volume, target, kSize, kSize, 4, 0);
        target->Release();
        return true;
    }
    // The cells of volume `v` as floats, four a cell, x fastest.
    std::vector<float> Read(std::size_t v) {
        plat::GpuTexture3DDesc desc{kSize, kSize, kSize, 1, plat::GpuFormat::R32G32B32A32Float, plat::kUsageStaging, 0,
                                    plat::kCpuRead, 0};
        plat::GpuTexture3D* staging = nullptr;
        EXPECT_EQ(gpu->CreateTexture3D(desc, nullptr, &staging), plat::kGpuOk);
        if (!staging) return {};
        immediate->CopyResource(staging, volumes[v]);
        plat::GpuMapped mapped{};
        EXPECT_EQ(immediate->Map(staging, 0, plat::GpuMap::Read, 0, &mapped), plat::kGpuOk);
        std::vector<float> cells(std::size_t{4} * kSize * kSize * kSize, -1.0f);
        for (std::uint32_t z = 0; z < kSize && mapped.data; ++z)
            for (std::uint32_t y = 0; y < kSize; ++y)
                std::memcpy(&cells[(std::size_t{z} * kSize + y) * kSize * 4],
                            static_cast<const std::uint8_t*>(mapped.data) + std::size_t{z} * mapped.depthPitch +
                                std::size_t{y} * mapped.rowPitch,
                            std::size_t{16} * kSize);
        immediate->Unmap(staging, 0);
        staging->Release();
        return cells;
    }
    // The cells that hold anything.
    static std::vector<std::uint32_t> Lit(const std::vector<float>& cells) {
        std::vector<std::uint32_t> lit;
        for (std::uint32_t c = 0; c < cells.size() / 4; ++c)
            if (cells[4 * c] != 0 || cells[4 * c + 1] != 0 || cells[4 * c + 2] != 0 || cells[4 * c + 3] != 0) lit.push_back(c);
        return lit;
    }
    static constexpr std::uint32_t kSize = 32;
    std::vector<CDX11Texture*> maps;
    std::vector<plat::GpuTexture3D*> volumes;
};

TEST_F(LPVInjectionGl, OneTexelLandsInTheCellItsPositionAndDisplacementGive) {
    if (shaderlib::BuildLpvInjectionLibrary("LpvInject").empty()) GTEST_SKIP() << "no programs in this build";
    auto* inject = MakeShaderFrom<CLPVInjectionShader>(shaderlib::BuildLpvInjectionLibrary("LpvInject"),
                                                       CLPVInjectionShader::GetConstantTable());
    ASSERT_NE(inject, nullptr);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(inject->m_mapSlots[i], i) << "map " << i;
    // The two texels' centres lie at the light's clip x -0.5 and 0.5, y 0; the matrix
    // takes clip (x, y, depth) to the volume's (x / 2 + 0.55, y + 0.6, depth). Texel 0 at
    // depth 0.45 lands at volume coordinates (0.3, 0.6, 0.45): cell (9, 19, 14); one cell
    // along the normal -z (written 0 .. 1 per axis): cell (9, 19, 13). Flux red 1, blue
    // 0.5. Texel 1 lies behind the volume (depth 1.2, slice 38 of 32) and is dropped.
    const float depth[8] = {0.45f, 0, 0, 1, 1.2f, 0, 0, 1};
    const float normal[8] = {0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0}, flux[8] = {1, 0, 0.5f, 1, 1, 1, 1, 1};
    inject->SetRSMTextures(Map(depth), Map(normal), Map(flux));
    inject->m_projectionToVolume = Matrix44{{{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.55f, 0.6f, 0, 1}}};
    inject->m_rsmWidth = 2;
    inject->m_rsmHeight = 1;
    inject->m_displacement = 1.0f;
    inject->m_fluxScale = 2.0f;
    inject->m_cascadeLevel = 0;
    CDX11Surface surfaces[3];
    for (CDX11Surface& s : surfaces) ASSERT_TRUE(Volume(&s));
    CDX11Surface* targets[3] = {&surfaces[0], &surfaces[1], &surfaces[2]};
    const float point[3] = {0, 0, 0};
    const S_VERTEX_ELEMENT element = {0, 0, 2, 0, 0, 0};
    ASSERT_TRUE(MakeVertices(point, sizeof point, &element, 1));

    ASSERT_TRUE(gfx->BeginScene(0x31, 0, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    ASSERT_TRUE(gfx->PushRenderTargets(targets, 3, 1, 1, 0));
    gfx->SetVertexDeclaration(layout);
    gfx->SetVertexStream(0, vertices, 12, 0);
    // One point: nothing to add to, so plain writes (the game blends additively).
    for (std::uint32_t t = 0; t < 3; ++t) RecordBlendEnable(gfx, t, false);
    ASSERT_TRUE(inject->Begin());
    EXPECT_EQ(inject->GetPassCount(), 1u);
    ASSERT_TRUE(inject->BeginPass(0));
    inject->Apply();
    Raw({GfxWord(kGfxDraw, 0), 0, 2}); // one point per map texel
    inject->ResetPass();
    inject->EndPass();
    inject->End();
    gfx->PopRenderTargets(0);
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    EXPECT_TRUE(gfx->IsDispatcherIdle());
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);

    const std::uint32_t cell = (13 * kSize + 19) * kSize + 9;
    const std::vector<float> red = Read(0), green = Read(1), blue = Read(2);
    ASSERT_FALSE(red.empty());
    EXPECT_EQ(Lit(red), std::vector<std::uint32_t>{cell});
    // The cosine about -z: (0.886227, -1.023327 x 0, 1.023327 x -1, 0), times flux scale 2.
    EXPECT_NEAR(red[4 * cell], 2 * 0.886227f, 1e-5f);
    EXPECT_NEAR(red[4 * cell + 1], 0.0f, 1e-6f);
    EXPECT_NEAR(red[4 * cell + 2], -2 * 1.023327f, 1e-5f);
    EXPECT_NEAR(red[4 * cell + 3], 0.0f, 1e-6f);
    EXPECT_TRUE(Lit(green).empty()) << "no green flux inside the volume";
    EXPECT_EQ(Lit(blue), std::vector<std::uint32_t>{cell});
    EXPECT_NEAR(blue[4 * cell], 0.886227f, 1e-5f);
}

} // namespace
