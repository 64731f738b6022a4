// The bounced light's chain on the OpenGL backend, lit by the frame alone: the generated
// character, listed by the uniform channel and drawn by the reflective shadow map
// renderer with the generated programs of its three maps, under no scene of the test's
// own. The frame's commit hands the renderer the light manager's sun (a warm colour, from
// above and behind the camera), and read back, every texel the character covers holds in
// the flux map its colour times the sun times the cosine between its normal and the sun,
// as the flux program works it out from the other two maps, and the depth map puts it back
// on the character as the injection rebuilds it. The propagation volume's drive then
// injects the maps and runs one step: the cells by the character hold light, every colour
// of it, and nothing lies further than the step reaches. With the sun put out the flux
// and the volume are black.
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/shader/LPVShader.h"
#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"
#include "engine/shadow/ShadowMapper.h"
#include "game/action/model/MainModelObject.h"
#include "game/render/LightManager.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/engine/model/gl/CharacterGlFrame.h"
#include "tests/engine/shadow/gl/ReadBackSink.h"
#include "tests/game/render/gl/ReflectiveShadowMapShadersGl.h"
#include "tools/shaderlib/DeferredLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kBounceMapTexels = CReflectiveShadowMapRenderer::kMapSize * CReflectiveShadowMapRenderer::kMapSize;
// The stage's cascade: 32 cells a side of 200 units.
constexpr std::uint32_t kBounceCells = 32;
constexpr float kBounceCellSize = 200.0f;

float BounceHalf(std::uint16_t h) {
    const std::uint32_t exponent = (h >> 10) & 0x1Fu, mantissa = h & 0x3FFu;
    const float magnitude = exponent == 0 ? static_cast<float>(mantissa) / 16777216.0f
                                          : static_cast<float>(0x400u | mantissa) * std::ldexp(1.0f, static_cast<int>(exponent) - 25);
    return (h & 0x8000u) != 0 ? -magnitude : magnitude;
}

// A map texel's three written channels as floats (the maps hold four half floats).
struct SBounceRgb {
    float c[3] = {};
    bool Written() const { return c[0] != 0.0f || c[1] != 0.0f || c[2] != 0.0f; }
};

template <class T>
T* MakeBounceShader(CDX11GraphicsDevice* gfx, const fixtures::Bytes& library) {
    CShaderFile* file = OpenShaderLibraryFromMemory(library.data(), library.size(), true);
    if (file == nullptr) return nullptr;
    S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = file;
    args.table = T::GetConstantTable();
    args.createPrograms = true;
    auto* shader = static_cast<T*>(CreateShaderFromFile<T>(args));
    file->Release();
    return shader;
}

class ReflectiveShadowMapBounceGl : public gltest::CharacterGlFrame {
protected:
    ReflectiveShadowMapBounceGl() : CharacterGlFrame(64, 64) {}

    void SetUp() override {
        CharacterGlFrame::SetUp();
        if (!IsReady()) return;
        if (FindStandardMaterialProgram("ReflectiveShadowMapFlux.ps.cso") == nullptr ||
            shaderlib::BuildLpvInjectionLibrary("BounceInject").empty())
            GTEST_SKIP() << "no reflective shadow map or propagation programs in this build";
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
        view->SetEye(Vector4{0.0f, 300.0f, -800.0f, 1.0f});
        view->SetTarget(Vector4{0.0f, 0.0f, 0.0f, 1.0f});
        view->Update(false);
        CViewManager::Get()->UpdateCameras();
        lights = std::make_unique<CLightManager>();
        lights->Init();
        ASSERT_TRUE(rsmgl::SetMainLight(*lights, kSunDirection, kSunColour));

        // The program's renderer, whose maps the volume's drive injects.
        maps = CReflectiveShadowMapRenderer::Create();
        ASSERT_NE(maps, nullptr);
        ASSERT_TRUE(maps->Setup());
        ASSERT_TRUE(maps->Initialize(*manager));
        ASSERT_NO_FATAL_FAILURE(rsmgl::GiveMapShaders(*maps, gfx));

        auto* injection = MakeBounceShader<CLPVInjectionShader>(gfx, shaderlib::BuildLpvInjectionLibrary("BounceInject"));
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
            shaderlib::LpvPropagationDescription("BouncePropagate"), shaderlib::StandardMaterialPrograms());
        ASSERT_TRUE(built.ok) << built.message;
        auto* propagation = MakeBounceShader<CLPVPropagationShader>(gfx, built.file);
        ASSERT_NE(injection, nullptr);
        ASSERT_NE(propagation, nullptr);
        volumes = std::make_unique<CLightPropagationVolumeSystem>();
        volumes->SetInjectionShader(injection);
        volumes->SetPropagationShader(propagation);
        injection->Release();
        propagation->Release();
    }

    void TearDown() override {
        if (gfx) gfx->WaitDisplayList(gfx->CloseDisplayList());
        volumes.reset();
        if (maps != nullptr) {
            if (manager != nullptr) maps->Terminate(manager.get());
            CReflectiveShadowMapRenderer::Destroy();
            maps = nullptr;
        }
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

    // One frame as the battle draws it: the update side commits the frame (the view's
    // camera and the light manager's lights) and lists the posed character; the drawing
    // side draws the maps, reads them back, and runs the volume's drive over them (one
    // step of amplifier 1 over the stage's cascade), whose "Propagate" result is read.
    void Frame() {
        rsmgl::SListedCharacter caster;
        rsmgl::ListCharacterAndDrawMaps(*manager, *lights, *maps, gfx, character, walk, kBoxMin, kBoxMax, &caster);
        for (std::uint32_t m = 0; m < CReflectiveShadowMapRenderer::kMaps; ++m) {
            read[m].assign(kBounceMapTexels, SBounceRgb{});
            CDX11Surface* surface = maps->GetMapSurface(m);
            if (surface == nullptr || !gfx->PushRenderTargets(&surface, 1, 1, 0, 0)) {
                ADD_FAILURE() << "map " << m << " not readable";
                continue;
            }
            shadowgltest::ReadBackSink sink;
            const std::uint32_t row = CReflectiveShadowMapRenderer::kMapSize * 8;
            EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, row), std::uint64_t{row} * CReflectiveShadowMapRenderer::kMapSize);
            gfx->PopRenderTargets(0);
            for (std::uint32_t t = 0; t < kBounceMapTexels && (t + 1) * 8 <= sink.data.size(); ++t) {
                std::uint16_t h[4];
                std::memcpy(h, &sink.data[std::size_t{t} * 8], sizeof h);
                for (std::uint32_t k = 0; k < 3; ++k) read[m][t].c[k] = BounceHalf(h[k]);
            }
        }
        // The depth map the injection reads, the draw buffer's mapper's target.
        CDX11Texture* depthMap = manager->GetPlainShadowMapper(manager->GetDrawIndex())->m_targets[0];
        SPropagationDrive drive;
        for (int a = 0; a < 3; ++a) drive.extent[a] = kBounceCells * kBounceCellSize;
        drive.steps = 1;
        drive.scaleA = 1.0f;
        drive.injectionScale = 1.0f;
        EXPECT_TRUE(RunPropagationFrame(volumes.get(), manager->GetDrawView(0), drive));
        gfx->EndScene(0);
        manager->EndDrawFrame();
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        ReadDepth(depthMap);
        ReadVolume();
    }

    // The depth map's texels (one float each).
    void ReadDepth(CDX11Texture* map) {
        depth.assign(kBounceMapTexels, -1.0f);
        void* bits = nullptr;
        const std::uint32_t pitch = map != nullptr ? map->LockRect(&bits, 0, 0) : 0;
        ASSERT_NE(bits, nullptr) << "the depth map not readable";
        for (std::uint32_t t = 0; t < kBounceMapTexels; ++t)
            std::memcpy(&depth[t], static_cast<const std::uint8_t*>(bits) + std::size_t{t / CReflectiveShadowMapRenderer::kMapSize} * pitch +
                                       std::size_t{t % CReflectiveShadowMapRenderer::kMapSize} * 4, 4);
        map->UnlockRect(0);
    }
    // Where texel t's depth puts it in the world, as the injection rebuilds it: its centre
    // and depth in the light's clip space, back through the light's matrix.
    Vector4 TexelPosition(std::uint32_t t) const {
        Matrix44 toWorld;
        Matrix44InverseCopy(&toWorld, &maps->GetLightMatrix());
        const float size = static_cast<float>(CReflectiveShadowMapRenderer::kMapSize);
        const float clip[4] = {(static_cast<float>(t % CReflectiveShadowMapRenderer::kMapSize) + 0.5f) / size * 2.0f - 1.0f,
                               1.0f - (static_cast<float>(t / CReflectiveShadowMapRenderer::kMapSize) + 0.5f) / size * 2.0f,
                               depth[t], 1.0f};
        float w[4];
        for (int k = 0; k < 4; ++k)
            w[k] = clip[0] * toWorld.m[0][k] + clip[1] * toWorld.m[1][k] + clip[2] * toWorld.m[2][k] + clip[3] * toWorld.m[3][k];
        return Vector4{w[0] / w[3], w[1] / w[3], w[2] / w[3], 1.0f};
    }

    // The propagated sum's constant band per cell and colour.
    void ReadVolume() {
        cells.assign(std::size_t{3} * kBounceCells * kBounceCells * kBounceCells, 0.0f);
        CCascadeLightPropagationVolume* cascade = volumes->GetCascadeVolume();
        CDX11VolumeTexture* sum =
            cascade != nullptr ? cascade->Volume(CCascadeLightPropagationVolume::kPropagate)->Current(0) : nullptr;
        if (sum == nullptr) {
            ADD_FAILURE() << "no propagated volume";
            return;
        }
        // One read of the whole texture: four floats a cell, the three colours stacked.
        std::uint32_t pitches[2] = {};
        void* bits = nullptr;
        sum->LockBox(pitches, &bits, 0, 0, 0, 0, 0);
        ASSERT_NE(bits, nullptr);
        const auto* base = static_cast<const std::uint8_t*>(bits);
        for (std::uint32_t z = 0; z < 3 * kBounceCells; ++z)
            for (std::uint32_t y = 0; y < kBounceCells; ++y)
                for (std::uint32_t x = 0; x < kBounceCells; ++x)
                    std::memcpy(&cells[(std::size_t{z} * kBounceCells + y) * kBounceCells + x],
                                base + std::size_t{z} * pitches[1] + std::size_t{y} * pitches[0] + std::size_t{x} * 16, 4);
        sum->UnlockBox(0);
    }
    float Cell(std::uint32_t colour, std::uint32_t x, std::uint32_t y, std::uint32_t z) const {
        return cells[((std::size_t{colour} * kBounceCells + z) * kBounceCells + y) * kBounceCells + x];
    }
    // The cell a world position falls in, by the cascade's grid matrix.
    void CellOf(const Vector4& p, std::int32_t (&cell)[3]) const {
        const Matrix44& m = volumes->GetCascadeVolume()->m_snapped[0];
        for (int a = 0; a < 3; ++a)
            cell[a] = static_cast<std::int32_t>(std::floor(
                (p.x * m.m[0][a] + p.y * m.m[1][a] + p.z * m.m[2][a] + m.m[3][a]) * static_cast<float>(kBounceCells)));
    }

    // From above and behind the camera, a warm white.
    static constexpr Vector4 kSunDirection{-0.36f, -0.8f, 0.48f, 0.0f};
    static constexpr Vector4 kSunColour{1.0f, 0.8f, 0.5f, 0.0f};
    static constexpr Vector4 kBoxMin{-60, 0, -60, 1}, kBoxMax{60, 200, 60, 1};
    bool heapUp = false;
    std::unique_ptr<CRenderManager> manager;
    std::unique_ptr<CLightManager> lights;
    CReflectiveShadowMapRenderer* maps = nullptr;
    std::unique_ptr<CLightPropagationVolumeSystem> volumes;
    std::vector<SBounceRgb> read[CReflectiveShadowMapRenderer::kMaps];
    std::vector<float> depth;
    std::vector<float> cells;
};

TEST_F(ReflectiveShadowMapBounceGl, TheFramesSunLightsTheFluxAndTheVolumeCarriesItBesideTheCaster) {
    Frame();
    EXPECT_EQ(maps->SliceLights(), lights->GetDirectionalLights().GetPublishedCount(0)) << "the frame's published lights";
    const std::vector<SBounceRgb>& flux = read[0];
    const std::vector<SBounceRgb>& normal = read[1];
    const std::vector<SBounceRgb>& colour = read[2];
    const float sun[3] = {kSunColour.x, kSunColour.y, kSunColour.z};
    std::uint32_t covered = 0, lit = 0, off = 0, stray = 0, placedOff = 0;
    for (std::uint32_t t = 0; t < kBounceMapTexels; ++t) {
        if (!colour[t].Written()) {
            stray += flux[t].Written();
            continue;
        }
        ++covered;
        // The surface the texel holds lies on the character, inside its caster box.
        const Vector4 at = TexelPosition(t);
        placedOff += !(at.x >= kBoxMin.x && at.x <= kBoxMax.x && at.y >= kBoxMin.y && at.y <= kBoxMax.y &&
                       at.z >= kBoxMin.z && at.z <= kBoxMax.z);
        // The flux program's own sum, from the texel's normal (stored as n / 2 + 1/2) and
        // colour: colour x sun x max(n . -direction, 0).
        float n[3], length = 0.0f;
        for (int a = 0; a < 3; ++a) n[a] = normal[t].c[a] * 2.0f - 1.0f, length += n[a] * n[a];
        length = std::sqrt(length);
        const float facing =
            std::max(-(n[0] * kSunDirection.x + n[1] * kSunDirection.y + n[2] * kSunDirection.z) / length, 0.0f);
        bool near = true;
        for (int k = 0; k < 3; ++k) {
            const float expected = colour[t].c[k] * sun[k] * facing;
            // The half floats' rounding of the three maps.
            near = near && std::fabs(flux[t].c[k] - expected) <= 0.004f * colour[t].c[k] + 0.002f * expected;
        }
        off += !near;
        lit += flux[t].c[0] > 0.01f && flux[t].c[1] > 0.01f && flux[t].c[2] > 0.01f;
    }
    EXPECT_GT(covered, 50u) << "the character covers the maps";
    EXPECT_GT(lit, covered / 4) << "the side turned to the sun sends its light on";
    EXPECT_EQ(off, 0u) << "the flux is the colour times the frame's sun at every covered texel";
    EXPECT_EQ(stray, 0u) << "and nothing where the character is not";
    EXPECT_EQ(placedOff, 0u) << "the depth map places every texel on the character";

    // The propagated light: in every colour beside the character, and (one step) none
    // further than one cell past the cells its box touches.
    std::int32_t low[3], high[3];
    CellOf(kBoxMin, low);
    CellOf(kBoxMax, high);
    for (int a = 0; a < 3; ++a) {
        ASSERT_GE(std::min(low[a], high[a]), 1) << "axis " << a << ": the character inside the cascade";
        ASSERT_LT(std::max(low[a], high[a]), static_cast<std::int32_t>(kBounceCells) - 1);
    }
    float beside[3] = {}, total = 0.0f, outside = 0.0f;
    for (std::uint32_t c = 0; c < 3; ++c)
        for (std::uint32_t z = 0; z < kBounceCells; ++z)
            for (std::uint32_t y = 0; y < kBounceCells; ++y)
                for (std::uint32_t x = 0; x < kBounceCells; ++x) {
                    const float v = Cell(c, x, y, z);
                    const std::int32_t at[3] = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                                static_cast<std::int32_t>(z)};
                    bool within = true;
                    for (int a = 0; a < 3; ++a)
                        within = within && at[a] >= std::min(low[a], high[a]) - 1 && at[a] <= std::max(low[a], high[a]) + 1;
                    total += std::fabs(v);
                    if (within) beside[c] += v;
                    else outside += std::fabs(v);
                }
    EXPECT_TRUE(std::isfinite(total));
    for (std::uint32_t c = 0; c < 3; ++c) EXPECT_GT(beside[c], 0.0f) << "colour " << c << " beside the character";
    EXPECT_EQ(outside, 0.0f) << "one step reaches one cell";
    // The warm sun: more red than blue sent on.
    EXPECT_GT(beside[0], beside[2]);

    // The sun put out: the frame lights nothing, and nothing is carried.
    ASSERT_TRUE(rsmgl::SetMainLight(*lights, kSunDirection, Vector4{0.0f, 0.0f, 0.0f, 0.0f}));
    Frame();
    std::uint32_t written = 0;
    for (const SBounceRgb& t : read[0]) written += t.Written();
    EXPECT_EQ(written, 0u);
    float remaining = 0.0f;
    for (const float v : cells) remaining += std::fabs(v);
    EXPECT_EQ(remaining, 0.0f);
}

} // namespace
