// The light propagation volume system over one 32-cubed cascade on the OpenGL backend, with
// the injection and propagation shaders of the generated pass libraries: the cascade
// placed around a camera, cleared, one lit reflective-shadow-map texel injected and one
// propagation step run, which writes straight into "Propagate". Read back, its sum holds
// the injected light in the texel's cell and in exactly its six face neighbours, twice
// as much when the flux doubles, and the clear of flags 25 empties "Injection" only. A
// wall of occluders injected across the light's way cuts what reaches a far cell by the
// occlusion amplifier's share of what the wall blocks.
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/shader/LPVShader.h"
#include "game/render/LightPropagationVolumeSystem.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/shaderlib/DeferredLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace fzgl;
using V = CCascadeLightPropagationVolume;

class LightPropagationVolumeGl : public gltest::ShaderGlFrame {
protected:
    void TearDown() override {
        volume.reset();
        system.reset();
        if (injection) injection->Release();
        if (propagation) propagation->Release();
        if (injectionFile) injectionFile->Release();
        for (CDX11Texture* t : maps) ReleaseRefLocked(t);
        ShaderGlFrame::TearDown();
    }
    // A float map of `size` x `size` texels, each `texel`.
    S_TEXTURE_BINDING* Map(const float (&texel)[4], std::uint32_t size = 1) {
        CDX11Texture* t = gfx->CreateUnorderedAccessTexture(size, size, 1, 4, 0);
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        maps.push_back(t);
        void* bits = nullptr;
        std::uint32_t pitch = t->LockRect(&bits, 0, 1);
        if (pitch == 0) pitch = size * 16;
        for (std::uint32_t y = 0; bits && y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
                std::memcpy(static_cast<std::uint8_t*>(bits) + y * pitch + x * 16, texel, 16);
        t->UnlockRect(0);
        return &t->m_binding;
    }
    bool MakeSystem() {
        injection = MakeShaderFrom<CLPVInjectionShader>(shaderlib::BuildLpvInjectionLibrary("LpvInject"),
                                                        CLPVInjectionShader::GetConstantTable());
        injectionFile = file, file = nullptr, shader = nullptr;
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
            shaderlib::LpvPropagationDescription("LpvPropagate"), shaderlib::StandardMaterialPrograms());
        EXPECT_TRUE(built.ok) << built.message;
        propagation = MakeShaderFrom<CLPVPropagationShader>(built.file, CLPVPropagationShader::GetConstantTable());
        shader = nullptr;
        if (!injection || !propagation) return false;
        system = std::make_unique<CLightPropagationVolumeSystem>();
        system->SetInjectionShader(injection);
        system->SetPropagationShader(propagation);
        bool complete = false;
        volume = CLightPropagationVolumeSystem::CreateCascadeVolume(kSize, kSize, kSize, 1, 1.75f, Vector4{}, 31, &complete);
        EXPECT_TRUE(complete);
        return volume != nullptr && complete;
    }
    // One frame: placed about a camera at the origin looking along +z (cells of one unit:
    // the grid spans x, y -16 .. 16 and z -26 .. 6), cleared by flags 25, the texel of
    // light-clip depth 0 (world (0, 0, 0): cell (16, 16, 26)) with normal -z and red flux
    // `red` injected, one step with a flux amplifier of 6 (a neighbour's share is its
    // whole light). The injection's flux scale and displacement as given.
    //
    // With a wall: a second injection, of a 64 x 64 map whose light clip space spans the
    // grid's x and y (x, y / 16) at world z 2.25 (cell 28.25, so the occluders, half a
    // cell on, stand in the face between cells 27 and 28), its normals `wallNormal`, no
    // flux, occluders only; four texels a cell.
    void RunFrame(float red, float fluxScale = 1.0f, float displacement = 0.0f,
                  const CLightPropagationVolumeSystem::SPropagationDescription* propagationIn = nullptr,
                  const Vector4* wallNormal = nullptr) {
        const Matrix44 view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        CLightPropagationVolumeSystem::UpdateCascades(*volume, view, Vector4{32.0f, 32.0f, 32.0f, 0.0f});
        CLightPropagationVolumeSystem::SLightDescription light;
        light.clearFlags = 25;
        light.lightMatrix = view;
        light.fluxScale = fluxScale;
        light.displacement = displacement;
        const float depth[4] = {0, 0, 0, 1}, normal[4] = {0.5f, 0.5f, 0, 0}, flux[4] = {red, 0, 0, 1};
        S_TEXTURE_BINDING* depthMap = Map(depth);
        S_TEXTURE_BINDING* normalMap = Map(normal);
        S_TEXTURE_BINDING* fluxMap = Map(flux);
        CLightPropagationVolumeSystem::SPropagationDescription steps;
        steps.baseSteps = 1;
        steps.fluxAmplifier = 6.0f;
        if (propagationIn) steps = *propagationIn;
        CLightPropagationVolumeSystem::SLightDescription wall = light;
        S_TEXTURE_BINDING* wallMaps[4] = {};
        if (wallNormal) {
            wall.lightMatrix = Matrix44{{{1.0f / 16, 0, 0, 0}, {0, 1.0f / 16, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
            wall.geometry = 1;
            const float wallDepth[4] = {2.25f, 0, 0, 1}, normal01[4] = {(wallNormal->x + 1) / 2, (wallNormal->y + 1) / 2,
                                                     (wallNormal->z + 1) / 2, 0};
            const float none[4] = {0, 0, 0, 1}, grey[4] = {0.5f, 0.5f, 0.5f, 1};
            wallMaps[0] = Map(none, 64), wallMaps[1] = Map(normal01, 64), wallMaps[2] = Map(wallDepth, 64);
            wallMaps[3] = Map(grey, 64);
        }
        ASSERT_TRUE(gfx->BeginScene(0x31, 0, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        EXPECT_EQ(system->ClearVolumes(gfx, *volume, light, 0), 1u) << "eight textures of one size: one set";
        EXPECT_EQ(system->Inject(gfx, *volume, fluxMap, normalMap, depthMap, nullptr, light), 1u);
        if (wallNormal) {
            EXPECT_EQ(system->Inject(gfx, *volume, wallMaps[0], wallMaps[1], wallMaps[2], wallMaps[3], wall), 1u);
        }
        EXPECT_EQ(system->Propagate(gfx, *volume, steps), steps.baseSteps);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    }
    static float Read(CDX11VolumeTexture* v, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
        std::uint32_t pitches[2] = {};
        void* cell = nullptr;
        v->LockBox(pitches, &cell, 0, x, y, z, 0);
        float value = -1.0f;
        if (cell) std::memcpy(&value, cell, 4);
        v->UnlockBox(0);
        return value;
    }
    static constexpr std::uint32_t kSize = 32;
    CLPVInjectionShader* injection = nullptr;
    CLPVPropagationShader* propagation = nullptr;
    CShaderFile* injectionFile = nullptr;
    std::unique_ptr<CLightPropagationVolumeSystem> system;
    std::unique_ptr<CCascadeLightPropagationVolume> volume;
    std::vector<CDX11Texture*> maps;
};

TEST_F(LightPropagationVolumeGl, OneInjectedTexelReachesItsSixNeighboursAndScalesWithItsFlux) {
    if (shaderlib::BuildLpvInjectionLibrary("LpvInject").empty()) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(MakeSystem());
    const std::uint32_t x = 16, y = 16, z = 26;
    // The cosine about -z's constant band, 0.886227 x the flux.
    constexpr float kBand0 = 0.886227f;
    for (const float red : {1.0f, 2.0f}) {
        SCOPED_TRACE(red);
        RunFrame(red);
        CCombinedPropagationVolume* result = volume->Volume(V::kPropagate);
        // The one step wrote the other buffer, which the frame's flip made the current one.
        ASSERT_EQ(result->m_current, red == 1.0f ? 3u : 0u);
        CDX11VolumeTexture* sum = result->Current(0);
        ASSERT_NE(sum, nullptr);
        EXPECT_NEAR(Read(sum, x, y, z), kBand0 * red, 1e-4f) << "the lit cell";
        const std::uint32_t neighbours[6][3] = {{x + 1, y, z}, {x - 1, y, z}, {x, y + 1, z},
                                                {x, y - 1, z}, {x, y, z + 1}, {x, y, z - 1}};
        for (const auto& c : neighbours)
            EXPECT_NEAR(Read(sum, c[0], c[1], c[2]), kBand0 * red, 1e-4f) << c[0] << "," << c[1] << "," << c[2];
        EXPECT_EQ(Read(sum, x + 1, y + 1, z), 0.0f) << "a diagonal";
        EXPECT_EQ(Read(sum, x + 2, y, z), 0.0f) << "two steps away";
        EXPECT_EQ(Read(sum, x + 1, y, z + kSize), 0.0f) << "the green set stays dark";
    }
    // Flags 25 clear "Injection" (both buffers) but keep "Accumulate" and "Propagate".
    CCombinedPropagationVolume* injected = volume->Volume(V::kInjection);
    EXPECT_NE(Read(injected->Texture(0), x, y, z) + Read(injected->Texture(3), x + 1, y, z), 0.0f);
    CLightPropagationVolumeSystem::SLightDescription clear;
    clear.clearFlags = 25;
    ASSERT_TRUE(gfx->BeginScene(0x31, 0, 1.0f, 0));
    EXPECT_EQ(system->ClearVolumes(gfx, *volume, clear, 0), 1u);
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    for (std::uint32_t t : {0u, 3u}) {
        EXPECT_EQ(Read(injected->Texture(t), x, y, z), 0.0f) << "injection texture " << t;
        EXPECT_EQ(Read(injected->Texture(t), x + 1, y, z), 0.0f) << "injection texture " << t;
    }
    EXPECT_NEAR(Read(volume->Volume(V::kPropagate)->Current(0), x, y, z), kBand0 * 2.0f, 1e-4f);
}

// The stage's injection values at work: a flux scale of 2.5 injects 2.5 times the light
// into the same cell, and a displacement of one cell moves the point one cell along its
// normal (-z: from cell z 26 to 25), its neighbours with it.
TEST_F(LightPropagationVolumeGl, TheFluxScaleScalesAndTheDisplacementMovesTheInjectedLight) {
    if (shaderlib::BuildLpvInjectionLibrary("LpvInject").empty()) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(MakeSystem());
    constexpr float kBand0 = 0.886227f;
    const std::uint32_t x = 16, y = 16;
    struct Case {
        float scale, displacement;
        std::uint32_t litZ;
    };
    for (const Case& c : {Case{2.5f, 0.0f, 26}, Case{1.0f, 1.0f, 25}, Case{1.0f, 2.0f, 24}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", displacement " << c.displacement);
        RunFrame(1.0f, c.scale, c.displacement);
        CDX11VolumeTexture* sum = volume->Volume(V::kPropagate)->Current(0);
        ASSERT_NE(sum, nullptr);
        EXPECT_NEAR(Read(sum, x, y, c.litZ), kBand0 * c.scale, 1e-4f) << "the lit cell";
        EXPECT_NEAR(Read(sum, x, y, c.litZ - 1), kBand0 * c.scale, 1e-4f) << "its neighbour along the normal";
        EXPECT_NEAR(Read(sum, x + 1, y, c.litZ), kBand0 * c.scale, 1e-4f) << "its neighbour across";
        if (c.litZ != 26) {
            EXPECT_EQ(Read(sum, x + 1, y, 26), 0.0f) << "the surface's own cell row stays dark across";
        }
    }
}

// Three steps from the lit cell (16, 16, 26) to the far cell (16, 16, 29): the only
// three-step path is the straight one, so with a flux amplifier of 6 (each step passes a
// neighbour's whole light on) the far cell's sum is the lit cell's band 0.886227 times
// what crosses the face between cells 27 and 28. A wall there facing z covers all of that
// face in "Geometry" (A); one whose normal (-0.8, 0, -0.6) leans towards x covers
// 0.6 / 0.8 = 0.75 of it. The amplifier scales what is covered, the rest passes.
// "Reflect" (B) only marks the wall's cells, a whole face whichever way it leans; with
// both flags B's volume is the one bound.
TEST_F(LightPropagationVolumeGl, AWallOfOccludersCutsTheLightReachingAFarCellByTheAmplifier) {
    if (shaderlib::BuildLpvInjectionLibrary("LpvInject").empty()) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(MakeSystem());
    constexpr float kBand0 = 0.886227f;
    const Vector4 facing{0, 0, -1, 0}, leaning{-0.8f, 0, -0.6f, 0};
    struct Case {
        const char* what;
        const Vector4* wall;
        std::uint8_t a, b;
        float amplifier, passes;
    };
    const Case cases[] = {
        {"no wall", nullptr, 1, 0, 1.0f, 1.0f},
        {"occlusion off", &facing, 0, 0, 1.0f, 1.0f},
        {"faces, amplifier 1", &facing, 1, 0, 1.0f, 0.0f},
        {"faces, amplifier 0.25", &facing, 1, 0, 0.25f, 0.75f},
        {"faces, leaning wall", &leaning, 1, 0, 1.0f, 0.25f},
        {"faces, leaning wall, amplifier 0.5", &leaning, 1, 0, 0.5f, 0.625f},
        {"faces, amplifier 2 blocks no more than all", &leaning, 1, 0, 2.0f, 0.0f},
        {"cells, leaning wall, amplifier 0.5", &leaning, 0, 1, 0.5f, 0.5f},
        {"both: cells bound last", &leaning, 1, 1, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLightPropagationVolumeSystem::SPropagationDescription steps;
        steps.baseSteps = 3;
        steps.fluxAmplifier = 6.0f;
        steps.occlusionA = c.a, steps.occlusionB = c.b;
        steps.occlusionAmplifier = c.amplifier;
        RunFrame(1.0f, 1.0f, 0.0f, &steps, c.wall);
        CDX11VolumeTexture* sum = volume->Volume(V::kPropagate)->Current(0);
        ASSERT_NE(sum, nullptr);
        EXPECT_NEAR(Read(sum, 16, 16, 29), kBand0 * c.passes, 1e-4f) << "the far cell";
        EXPECT_NEAR(Read(sum, 16, 16, 26), kBand0 * 7.0f, 1e-4f) << "the lit cell: itself and its six returns";
    }
}

} // namespace
