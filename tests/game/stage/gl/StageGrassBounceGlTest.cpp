// The stage's grass in the reflective shadow maps on the OpenGL backend: stage 0's
// generated grass, its view scene grown around view 0's camera over the field, drawn by
// the renderer into its three maps at once through the generated grass program of the
// maps (pass shader 77) and the stage's drawer. A caster's box over the field opens the
// maps' pass there; the caster itself (the character, posed at the origin) lies outside
// the map, so every texel written is a blade's. Read back, the colour map holds the
// blades' green, the normal map the ground's normal exactly where the colour is, and the
// flux map the colour lit by the frame's sun at 60 degrees from straight down: half of it.
// Only the blocks the map may show are drawn, the texels the same as drawing them all.
// Without the drawer or the grass program the maps keep their clear value.
#include "engine/environment/GrassScene.h"
#include "engine/environment/PhysicallyBasedVegetationShaders.h"
#include "engine/environment/VegetationPrograms.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "game/action/model/MainModelObject.h"
#include "game/render/LightManager.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageEnvDrawHelpers.h"
#include "game/stage/StageGrass.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/engine/model/gl/CharacterGlFrame.h"
#include "tests/engine/model/gl/CharacterFrameRig.h"
#include "tests/engine/shadow/gl/ReadBackSink.h"
#include "tests/game/render/gl/ReflectiveShadowMapShadersGl.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/datagen/StageEnvironmentData.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kMapTexels = CReflectiveShadowMapRenderer::kMapSize * CReflectiveShadowMapRenderer::kMapSize;

// A map texel: four half floats, the fourth not written by the maps' pass.
struct SBounceTexel {
    std::uint16_t h[4];
    bool Written() const { return (h[0] | h[1] | h[2]) != 0; }
    bool operator==(const SBounceTexel& o) const { return std::memcmp(h, o.h, sizeof h) == 0; }
};

float HalfValue(std::uint16_t h) {
    const std::uint32_t exponent = (h >> 10) & 0x1Fu, mantissa = h & 0x3FFu;
    const float magnitude = exponent == 0 ? static_cast<float>(mantissa) / 16777216.0f
                                          : static_cast<float>(0x400u | mantissa) * std::ldexp(1.0f, static_cast<int>(exponent) - 25);
    return (h & 0x8000u) != 0 ? -magnitude : magnitude;
}

// What the drawer saw: its calls and the shader.
struct SBounceGrassCalls {
    std::uint32_t calls = 0;
    CGrassShader* shader = nullptr;
};
SBounceGrassCalls g_bounceCalls;
CStageGrass* g_bounceGrass = nullptr;
S_CAMERA g_bounceCamera;

std::uint32_t DrawBounceGrass(std::uint32_t view, CGrassShader* shader, const Matrix44& lightToClip) {
    ++g_bounceCalls.calls;
    g_bounceCalls.shader = shader;
    return g_bounceGrass->DrawSecondPass(view, shader, g_bounceCamera, nullptr, false, &lightToClip);
}

class StageGrassBounceGl : public gltest::CharacterGlFrame {
protected:
    StageGrassBounceGl() : CharacterGlFrame(64, 64) {}

    void SetUp() override {
        CharacterGlFrame::SetUp();
        if (!IsReady()) return;
        if (kGrassReflectiveShadowMapPixelProgramSize == 0 ||
            FindStandardMaterialProgram("ReflectiveShadowMapFlux.ps.cso") == nullptr)
            GTEST_SKIP() << "no reflective shadow map programs in this build";
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        heapUp = true;
        manager = std::make_unique<CRenderManager>();
        manager->Init();
        manager->AllocDeviceFrameBuffers();
        manager->SetDrawContext(gfx);
        CViewManager::Create();
        CView* view = CViewManager::Get()->GetView(0);
        view->Setup(nullptr);
        // Over the field of stage 0, 380 up, looking a little below the horizon.
        view->SetEye(Vector4{31700.0f, 380.0f, 32700.0f, 1.0f});
        view->SetTarget(Vector4{32000.0f, 220.0f, 32000.0f, 1.0f});
        view->Update(false);
        CViewManager::Get()->UpdateCameras();
        g_bounceCamera = *CViewManager::Get()->GetCamera(0);
        lights = std::make_unique<CLightManager>();
        lights->Init();
        // The maps' light, the view's main light: white, 60 degrees from straight down.
        ASSERT_TRUE(rsmgl::SetMainLight(*lights, Vector4{0.0f, -0.5f, -0.8660254f, 0.0f}, Vector4{1.0f, 1.0f, 1.0f, 0.0f}));

        ASSERT_TRUE(maps.Setup());
        ASSERT_TRUE(maps.Initialize(*manager));
        ASSERT_NO_FATAL_FAILURE(rsmgl::GiveMapShaders(maps, gfx));
        // Row 77 as the generator writes it, made as the renderer makes its grass rows.
        const shaderlib::BuildResult grassLibrary = shaderlib::BuildShaderLibrary(
            datagen::PassShaderDescription(datagen::kGrassReflectiveShadowMapPassRow, "GrassBounce"),
            datagen::PassShaderPrograms());
        ASSERT_TRUE(grassLibrary.ok) << grassLibrary.message;
        grassShader = stage_env::MakeShader<CPhysicallyBasedGrassShader>(
            grassLibrary.file.data(), static_cast<std::uint32_t>(grassLibrary.file.size()), gfx, system->m_allocator);
        ASSERT_NE(grassShader, nullptr);
        maps.SetGrassShader(grassShader);

        package = datagen::BuildStageGrassPackage(0);
        ASSERT_TRUE(grass.Load(package.data(), static_cast<std::uint32_t>(package.size()), gfx));
        // The view pass grows the view scene around the view's camera; the maps draw it as grown.
        grass.GetViewScene()->SetCamera(g_bounceCamera);
        grass.GetViewScene()->Update(gfx);
        g_bounceGrass = &grass;
        g_bounceCalls = {};
    }

    void TearDown() override {
        CReflectiveShadowMapRenderer::SetStageGrassDrawer(nullptr);
        g_bounceGrass = nullptr;
        // The maps' shaders go before the device does.
        if (manager != nullptr) maps.Terminate(manager.get());
        for (std::uint32_t m = 0; m < CReflectiveShadowMapRenderer::kMaps; ++m) maps.SetShader(nullptr, m);
        maps.SetGrassShader(nullptr);
        if (gfx) gfx->WaitDisplayList(gfx->CloseDisplayList());
        grass.Release();
        if (grassShader != nullptr) grassShader->Release();
        lights.reset();
        if (CViewManager::Get() != nullptr) CViewManager::Destroy();
        manager.reset();
        if (heapUp) {
            SystemHeap::Terminate();
            SystemHeap::Reset();
            FreeSystemMemoryBlocks();
            SetLargeMemoryFlag(true);
        }
        CharacterGlFrame::TearDown();
    }

    // One frame of the maps: the posed character listed with a caster's box over the field
    // (the maps' pass covers the box), the maps drawn under the frame's sun, each of the
    // three read back into `read` (flux, normal, colour).
    void Frame() {
        rsmgl::SListedCharacter caster;
        rsmgl::ListCharacterAndDrawMaps(*manager, *lights, maps, gfx, character, walk, Vector4{31620, -20, 31580, 1},
                                        Vector4{32520, 300, 32480, 1}, &caster);
        for (std::uint32_t m = 0; m < CReflectiveShadowMapRenderer::kMaps; ++m) {
            CDX11Surface* surface = maps.GetMapSurface(m);
            read[m].clear();
            if (surface == nullptr || !gfx->PushRenderTargets(&surface, 1, 1, 0, 0)) {
                ADD_FAILURE() << "map " << m << " not readable";
                continue;
            }
            shadowgltest::ReadBackSink sink;
            const std::uint32_t row = CReflectiveShadowMapRenderer::kMapSize * 8;
            EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, row), std::uint64_t{row} * CReflectiveShadowMapRenderer::kMapSize);
            gfx->PopRenderTargets(0);
            read[m].resize(sink.data.size() / sizeof(SBounceTexel));
            std::memcpy(read[m].data(), sink.data.data(), read[m].size() * sizeof(SBounceTexel));
        }
        gfx->EndScene(0);
        manager->EndDrawFrame();
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
    }

    // The blades alone through the maps' program into three map-sized targets of the maps'
    // format cleared to 0, `light` the transform, colour written as the maps' pass writes
    // it: every block of the view scene drawn (their number in `aloneBatches`); the third
    // target, the colour, read back.
    std::vector<SBounceTexel> Alone(const Matrix44& light) {
        std::vector<SBounceTexel> texels;
        CDX11Texture* targets[CReflectiveShadowMapRenderer::kMaps] = {};
        for (CDX11Texture*& target : targets)
            target = gfx->CreateRenderTexture(CReflectiveShadowMapRenderer::kMapSize, CReflectiveShadowMapRenderer::kMapSize,
                                              1, 3, 0, 0);
        CDX11Texture* depth = gfx->CreateRenderTexture(CReflectiveShadowMapRenderer::kMapSize,
                                                       CReflectiveShadowMapRenderer::kMapSize, 1, 78, 0, 0);
        if (targets[0] == nullptr || targets[1] == nullptr || targets[2] == nullptr || depth == nullptr) {
            ADD_FAILURE() << "no map-sized targets";
        } else {
            EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
            gfx->SetDefaultRenderStates();
            CDX11Surface* surfaces[CReflectiveShadowMapRenderer::kMaps];
            for (std::uint32_t m = 0; m < CReflectiveShadowMapRenderer::kMaps; ++m) surfaces[m] = &targets[m]->m_surfaces[0];
            EXPECT_TRUE(gfx->PushRenderTargetsWithDepth(surfaces, &depth->m_surfaces[0], CReflectiveShadowMapRenderer::kMaps,
                                                        1, 0x31, 0, 1.0f, 0));
            for (std::uint32_t m = 0; m < CReflectiveShadowMapRenderer::kMaps; ++m) RecordColorWrite(gfx, m, 7, false);
            // The light's transform whichever way the pass takes one: set, and as the
            // camera's (which faces the blades as the view's does).
            SetConstantMatrixIfChanged(CShaderStateManager::GetInstance()->Set(kSetTransform), kW2P, light);
            S_CAMERA facing = g_bounceCamera;
            facing.viewProjection = light;
            aloneBatches = grass.DrawSecondPass(0, grassShader, facing, nullptr, false);
            shadowgltest::ReadBackSink sink;
            const std::uint32_t row = CReflectiveShadowMapRenderer::kMapSize * 8;
            EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 2, row), std::uint64_t{row} * CReflectiveShadowMapRenderer::kMapSize);
            gfx->PopRenderTargets(0);
            gfx->EndScene(0);
            gfx->SubmitFrame(nullptr);
            EXPECT_TRUE(gfx->IsDispatcherIdle());
            texels.resize(sink.data.size() / sizeof(SBounceTexel));
            std::memcpy(texels.data(), sink.data.data(), texels.size() * sizeof(SBounceTexel));
        }
        for (CDX11Texture* target : targets)
            if (target != nullptr) ReleaseRefLocked(target);
        if (depth != nullptr) ReleaseRefLocked(depth);
        return texels;
    }

    static std::uint32_t Written(const std::vector<SBounceTexel>& map) {
        std::uint32_t n = 0;
        for (const SBounceTexel& t : map) n += t.Written();
        return n;
    }

    bool heapUp = false;
    std::unique_ptr<CRenderManager> manager;
    std::unique_ptr<CLightManager> lights;
    CReflectiveShadowMapRenderer maps;
    CPhysicallyBasedGrassShader* grassShader = nullptr;
    fixtures::Bytes package;
    CStageGrass grass;
    std::vector<SBounceTexel> read[CReflectiveShadowMapRenderer::kMaps];
    std::uint32_t aloneBatches = 0;
};

TEST_F(StageGrassBounceGl, TheBladesAreDrawnIntoTheFluxNormalAndColourMapsThroughTheStagesDrawer) {
    // No drawer: the caster's pass opens, but nothing of it falls in the map.
    Frame();
    for (const std::vector<SBounceTexel>& map : read) {
        ASSERT_EQ(map.size(), kMapTexels);
        EXPECT_EQ(Written(map), 0u);
    }
    EXPECT_EQ(maps.SlicesDrawn(), 1u);

    CReflectiveShadowMapRenderer::SetStageGrassDrawer(DrawBounceGrass);
    Frame();
    EXPECT_EQ(g_bounceCalls.calls, 1u) << "once a slice, into the three maps at once";
    EXPECT_EQ(g_bounceCalls.shader, grassShader);
    EXPECT_GT(maps.GrassBatchesDrawn(), 10u) << "the blocks the map shows";
    const std::vector<SBounceTexel>& flux = read[0];
    const std::vector<SBounceTexel>& normal = read[1];
    const std::vector<SBounceTexel>& colour = read[2];
    ASSERT_EQ(colour.size(), kMapTexels);
    ASSERT_EQ(flux.size(), kMapTexels);
    ASSERT_EQ(normal.size(), kMapTexels);
    std::uint32_t green = 0, normalOff = 0, fluxOff = 0;
    constexpr std::uint16_t kHalfOne = 0x3C00, kHalfHalf = 0x3800;
    for (std::uint32_t t = 0; t < kMapTexels; ++t) {
        const SBounceTexel& c = colour[t];
        if (!c.Written()) {
            normalOff += normal[t].Written();
            fluxOff += flux[t].Written();
            continue;
        }
        green += HalfValue(c.h[1]) > HalfValue(c.h[0]) && HalfValue(c.h[1]) > HalfValue(c.h[2]);
        // The ground's normal (0, 1, 0) as n / 2 + 1/2.
        const SBounceTexel& n = normal[t];
        normalOff += !(n.h[0] == kHalfHalf && n.h[1] == kHalfOne && n.h[2] == kHalfHalf);
        // Lit by a white sun whose light meets the up normal at cos 60 = 1/2: exactly half
        // the colour in half floats.
        bool half = true;
        for (std::uint32_t k = 0; k < 3; ++k) half = half && HalfValue(flux[t].h[k]) == 0.5f * HalfValue(colour[t].h[k]);
        fluxOff += !half;
    }
    const std::uint32_t blades = Written(colour);
    EXPECT_GT(blades, kMapTexels / 10) << "the field's blades cover the map";
    EXPECT_EQ(green, blades) << "the blades' green, covered";
    EXPECT_EQ(normalOff, 0u) << "the ground's normal exactly where a blade's colour is";
    EXPECT_EQ(fluxOff, 0u) << "half the colour as flux exactly where a blade's colour is";

    // Under the light's transform: every block of the view scene drawn alone through the
    // maps' program with the light matrix the maps were drawn with covers the same texels
    // (inside the pass's scissor, which leaves the border out) as the maps' fewer blocks,
    // those the map may show; under the view's transform they would not. Where blades
    // overlap, the pass's depth bias may let another blade win.
    const std::vector<SBounceTexel> alone = Alone(maps.GetLightMatrix());
    ASSERT_EQ(alone.size(), kMapTexels);
    std::uint32_t covered = 0, coverageOff = 0;
    for (std::uint32_t y = 1; y + 1 < CReflectiveShadowMapRenderer::kMapSize; ++y)
        for (std::uint32_t x = 1; x + 1 < CReflectiveShadowMapRenderer::kMapSize; ++x) {
            const std::uint32_t t = y * CReflectiveShadowMapRenderer::kMapSize + x;
            covered += alone[t].Written();
            coverageOff += colour[t].Written() != alone[t].Written();
        }
    EXPECT_GT(covered, kMapTexels / 10);
    EXPECT_EQ(coverageOff, 0u) << "the maps' blades where the light's transform puts them";
    EXPECT_LT(maps.GrassBatchesDrawn(), aloneBatches / 2) << "most of the view's blocks lie outside the map";

    // Without the renderer's grass program the drawer is not called and the maps are clear.
    maps.SetGrassShader(nullptr);
    g_bounceCalls = {};
    Frame();
    for (const std::vector<SBounceTexel>& map : read) EXPECT_EQ(Written(map), 0u);
    EXPECT_EQ(g_bounceCalls.calls, 0u);
}

} // namespace
