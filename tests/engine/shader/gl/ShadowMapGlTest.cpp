// The shadow-map shader on the OpenGL backend: the quad of the material scene drawn as a
// caster writes its window depth (0.5: byte 128) where it covers the map; with alpha
// testing on, the shader selects its alpha-tested variant and the texels below half alpha
// (the texture's right half) cast nothing. Then the whole round: the caster drawn into a
// float shadow map, and a physically based receiver, given the map by the plain shadow
// mapper, lit by the sun outside the caster's shadow and by the ambient light alone
// inside it.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShadowMapShader.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/WavingAnimationShader.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/ShadowMapperFactory.h"
#include "tests/engine/shader/gl/OneMapMapper.h"
#include "tools/shaderlib/DeferredLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StageLibraries.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace fzgl;

// The light's clip x, y = world x / 2, y / 2, every point at depth 0.6.
const Matrix44 kReceiverLight{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.6f, 1}}};

// World x 0.75 maps to map pixel 44 (the caster's), x 1.25 to pixel 52 (depth 1). Lit:
// (0.5 + 0.2) x (0.8, 0.4, 0.2); in shadow the ambient alone: 0.2 x the same.
constexpr std::uint8_t kLit[4] = {143, 71, 36, 255}, kShadowed[4] = {41, 20, 10, 255};

class ShadowMapGl : public gltest::MaterialGlScene {
protected:
    // The shadow-map shader bound to `mapper`, whose one constant is "sbias"; null when it
    // cannot be made (reported).
    // The swaying form, from the stage's library, takes the wave set `wave` after the
    // mapper's set.
    template <class T = CShadowMapShader>
    T* MakeCaster(CShaderConstantSet* wave = nullptr) {
        static constexpr S_SHADER_CONSTANT_DESC names[1] = {{"sbias", 2, kShaderFloat4, 0, 0}};
        static constexpr CShaderConstantTable table{nullptr, 0, 1, names};
        mapper.m_constantSet = CShaderConstantSet::Attach(storage, &table);
        mapper.m_activeMapper = &active;
        mapper.m_refCount = 1;
        mapper.m_kind = 0;
        CShaderConstantSet* extra[2] = {mapper.m_constantSet, wave};
        fixtures::Bytes library = shaderlib::BuildShadowMapLibrary("ShadowMap");
        if (wave) {
            const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(
                shaderlib::WavingShadowMapDescription("WavingShadow"), shaderlib::StandardMaterialPrograms());
            EXPECT_TRUE(built.ok) << built.message;
            library = built.file;
        }
        auto* s = MakeShaderFrom<T>(library, wave ? &WavingConstantTable() : nullptr, wave ? 2 : 1, extra);
        if (s) s->SetShadowMapContext(&mapper);
        return s;
    }
    template <class T = CShadowMapShader>
    std::vector<std::uint8_t> DrawCaster(bool alphaTest, CShaderConstantSet* wave = nullptr) {
        auto* s = MakeCaster<T>(wave);
        if (!s) return {};
        if (wave) before(s);
        if (!MakeQuadVertices()) return {};
        // Opaque left texel, transparent right one.
        static const std::uint8_t texels[8] = {255, 255, 255, 255, 255, 255, 255, 0};
        StageMaterial(2, texels, texture, list, material);
        material.textures[0].samplerB = 1; // an alpha map: the shadow pass samples it
        DepthCamera(camera);
        scene.m_camera = &camera;
        s->m_stateManager->SetSceneContext(&scene);
        std::vector<std::uint8_t> image = DrawPass(0xFF202020u, sizeof(gltest::MaterialGlVertex), [&] {
            SetQuadInputs(s, &material, &list);
            // Blending would select the alpha-tested variant too: off unless testing alpha.
            RecordBlendEnable(gfx, 0, false);
            if (!alphaTest) return;
            std::uint32_t* p = gfx->Reserve(1);
            p[0] = GfxWord(kGfxSetAlphaTest, 1);
            gfx->Commit(p + 1);
            gfx->m_states.SetAlphaTest(true);
        }, [] {});
        s->m_stateManager->SetSceneContext(nullptr);
        variant = ParameterWord0(s);
        return image;
    }
    static std::uint32_t ParameterWord0(const CShader* s) {
        std::uint32_t v = 0;
        std::memcpy(&v, s->m_parameterBlock, 4);
        return v;
    }
    // The caster drawn into a 64 x 64 float map, then the physically based receiver, given
    // the map by the mapper `makeMapper` makes over it (its receiver constants written at the
    // receiver's Begin), with the state manager's sampling mode on or off. The caster's
    // camera gives the quad window depth 0.5 over map pixels x 32 .. 48, y 24 .. 40; the
    // receiver's camera puts the same quad there on the screen. The mapper's light maps
    // world x, y to clip x / 2, y / 2 at depth 0.6 everywhere, which its texture-space matrix
    // turns into map u = x / 4 + 0.5, v = 0.5 - y / 4. Empty when something failed.
    std::vector<std::uint8_t> CasterThenReceiver(const std::function<CShadowMapper*(CDX11Texture*)>& makeMapper, bool sample) {
        RegisterAmbientOcclusionCreator();
        if (!MakeCaster()) return {};
        caster = shader, casterFile = file;
        shader = nullptr, file = nullptr;
        auto* receiver = MakeShaderFrom<CPhysicallyBasedStandardShader>(
            shaderlib::BuildPhysicallyBasedLibrary("Pb", false), CPhysicallyBasedStandardShader::ConstantTable());
        if (!receiver || !MakeQuadVertices()) return {};
        AlbedoMaterial(texture, list, material);
        DepthCamera(camera);
        static const S_DIRECTIONAL_LIGHT sun{{0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 1}};
        scene.m_lightCounts[kLightDirectional] = 1;
        scene.m_lights[kLightDirectional] = &sun;
        scene.m_ambient = {0.2f, 0.2f, 0.2f, 1};
        scene.m_camera = &camera;
        map = gfx->CreateRenderTexture(64, 64, 1, 2, 0, 0);
        if (!map) return {};
        CShadowMapper* maps = makeMapper(map);
        if (!maps) return {};
        CShaderStateManager* state = receiver->m_stateManager;
        state->SetSceneContext(&scene);
        gltest::SampleShadows(state, sample);

        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        gfx->SetVertexDeclaration(layout);
        gfx->SetVertexStream(0, vertices, sizeof(gltest::MaterialGlVertex), 0);
        // A map the caster is not drawn into stays at depth 1.
        if (emptyMap != nullptr) {
            CDX11Surface* empty = emptyMap->m_surfaces;
            EXPECT_TRUE(gfx->PushRenderTargets(&empty, 1, 1, 1, 0xFFFFFFFFu));
            gfx->PopRenderTargets(0);
        }
        // Nothing cast: depth 1 everywhere.
        CDX11Surface* surface = map->m_surfaces;
        EXPECT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 1, 0xFFFFFFFFu));
        EXPECT_TRUE(caster->Begin());
        SetQuadInputs(caster, &material, &list);
        RecordBlendEnable(gfx, 0, false);
        EXPECT_EQ(caster->GetPassCount(), 1u);
        EXPECT_TRUE(caster->BeginPass(0));
        caster->Apply();
        Draw6();
        caster->ResetPass();
        caster->EndPass();
        caster->End();
        gfx->PopRenderTargets(0);
        scene.m_shadowMapper = maps;
        EXPECT_TRUE(receiver->Begin());
        SetQuadInputs(receiver, &material, &list);
        EXPECT_EQ(receiver->GetPassCount(), 1u);
        EXPECT_TRUE(receiver->BeginPass(0));
        receiver->Apply();
        Draw6();
        receiver->ResetPass();
        receiver->EndPass();
        receiver->End();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        std::vector<std::uint8_t> image = ReadBackBuffer();
        state->SetSceneContext(nullptr);
        scene.m_shadowMapper = nullptr;
        ReleaseRefLocked(maps);
        return image;
    }

    void ExpectReceiver(const std::vector<std::uint8_t>& image, bool shadowed) {
        const std::uint8_t* under = shadowed ? kShadowed : kLit;
        const gltest::GlFrameProbe probes[] = {
            {"receiver where the caster covers the map", 36, 32, {under[0], under[1], under[2], 255}, 2},
            {"receiver outside it", 44, 32, {kLit[0], kLit[1], kLit[2], 255}, 2},
        };
        ExpectProbes(image, probes, 2);
    }

    // What one round made, let go of so the next round starts afresh.
    void ReleaseRound() {
        if (shader) shader->Release();
        if (file) file->Release();
        if (caster) caster->Release();
        if (casterFile) casterFile->Release();
        if (map) ReleaseRefLocked(map);
        if (emptyMap) ReleaseRefLocked(emptyMap);
        emptyMap = nullptr;
        if (vertices) ReleaseRefLocked(vertices);
        if (layout) ReleaseRefLocked(layout);
        shader = nullptr, file = nullptr, caster = nullptr, casterFile = nullptr, map = nullptr;
        vertices = nullptr, layout = nullptr;
        scene = S_SCENE_VIEW_BLOCK{};
    }
    void TearDown() override {
        if (shader) shader->Release();
        shader = nullptr;
        if (caster) caster->Release();
        if (casterFile) casterFile->Release();
        if (map) ReleaseRefLocked(map);
        if (emptyMap) ReleaseRefLocked(emptyMap);
        MaterialGlScene::TearDown();
    }
    void Draw6() { Raw({GfxWord(kGfxDraw, 3), 0, 6}); }
    CShader* caster = nullptr;
    CShaderFile* casterFile = nullptr;
    CDX11Texture* map = nullptr;
    // A second map, cleared and left empty, when a round makes one.
    CDX11Texture* emptyMap = nullptr;
    CShadowMapper mapper;
    CShadowMapper* active = &mapper;
    alignas(16) std::uint8_t storage[512] = {};
    S_TEXTURE_BINDING texture;
    MaterialTextureList list;
    MeshMaterialRecord material{};
    S_CAMERA camera;
    S_SCENE_VIEW_BLOCK scene;
    std::uint32_t variant = 99;
    std::function<void(CShader*)> before = [](CShader*) {};
};

TEST_F(ShadowMapGl, ACasterWritesItsDepthWhereItCoversTheMap) {
    if (shaderlib::BuildShadowMapLibrary("ShadowMap").empty()) GTEST_SKIP() << "no programs in this build";
    const std::vector<std::uint8_t> image = DrawCaster(false);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(variant, 0u);
    const gltest::GlFrameProbe probes[] = {
        {"caster, left half", 34, 32, {128, 0, 0, 255}, 1},
        {"caster, right half", 46, 32, {128, 0, 0, 255}, 1},
        {"beside the caster", 24, 32, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, 3);
}

TEST_F(ShadowMapGl, AlphaTestingSelectsTheVariantThatDropsClearTexels) {
    if (shaderlib::BuildShadowMapLibrary("ShadowMap").empty()) GTEST_SKIP() << "no programs in this build";
    const std::vector<std::uint8_t> image = DrawCaster(true);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(variant, 1u);
    const gltest::GlFrameProbe probes[] = {
        {"opaque half", 34, 32, {128, 0, 0, 255}, 1},
        {"clear half", 46, 32, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, 2);
}

// The swaying caster writes its depth where the trunk bend moved it: the waving GL test's
// bend (top corners 0.7 world units along x, bottom ones 0.5, at 16 pixels a unit), with
// the phase the colour form's draw would have left in the shared wave set.
TEST_F(ShadowMapGl, TheWavingCasterWritesItsDepthWhereTheBendMovedIt) {
    if (shaderlib::BuildShadowMapLibrary("ShadowMap").empty()) GTEST_SKIP() << "no programs in this build";
    CShaderConstantSet* wave = CreateWaveSet(system->m_allocator);
    ASSERT_NE(wave, nullptr);
    const float wind[4] = {1, 0, 0, 0};
    SetConstantVectorCached(wave, kWaWind, wind);
    UpdateWavePhase(wave, S_FLOAT4{0.125f, 0, 0, 0});
    before = [](CShader* s) {
        const float trunk[4] = {1, 1, 4.8f, 1};
        SetConstantVectorCached(s->m_constantSet, kWaTrnk, trunk);
    };
    const std::vector<std::uint8_t> image = DrawCaster<CWavingAnimationShadowMapShader>(false, wave);
    wave->Release();
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(variant, 0u);
    const gltest::GlFrameProbe probes[] = {
        {"inside, near the top right", 58, 25, {128, 0, 0, 255}, 1},
        {"inside, near the bottom right", 55, 39, {128, 0, 0, 255}, 1},
        {"left of the moved top edge", 41, 25, {32, 32, 32, 255}, 0},
        {"where the unmoved quad's left edge was", 34, 32, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, 4);
}

TEST_F(ShadowMapGl, ACasterDarkensTheReceiverBeneathIt) {
    if (shaderlib::BuildShadowMapLibrary("ShadowMap").empty()) GTEST_SKIP() << "no programs in this build";
    const std::vector<std::uint8_t> image = CasterThenReceiver([this](CDX11Texture* target) -> CShadowMapper* {
        CShadowMapper* plain = CreateShadowMapper(0, system->m_allocator);
        if (!plain || !plain->SetTarget(target, nullptr, 0)) return plain;
        plain->m_viewProjection = kReceiverLight;
        return plain;
    }, true);
    ASSERT_FALSE(image.empty());
    ExpectReceiver(image, true);
}

// The sun's cascade mapper as the battle keeps it, one texture per cascade: its first
// cascade's matrix and map reach the receiver ("mW2S"[0], "sShadow"). With the sampling
// mode off the receiver is lit where the caster covers the map.
TEST_F(ShadowMapGl, TheFirstSunCascadeDarkensTheReceiverOnlyWhileSamplingIsOn) {
    if (shaderlib::BuildShadowMapLibrary("ShadowMap").empty()) GTEST_SKIP() << "no programs in this build";
    for (const bool sample : {true, false}) {
        SCOPED_TRACE(sample ? "sampling on" : "sampling off");
        const std::vector<std::uint8_t> image = CasterThenReceiver([this](CDX11Texture* target) -> CShadowMapper* {
            CCascadeShadowMapper* cascades = CreateCascadeShadowMapper(system->m_allocator);
            CDX11Surface* noDepth = nullptr;
            if (!cascades || !cascades->SetCascadeTargets(&target, &noDepth, 1)) return cascades;
            cascades->SetCascadeCount(1);
            cascades->m_cascadeMatrices[0] = kReceiverLight;
            cascades->m_renderMask = 1;
            return cascades;
        }, sample);
        ASSERT_FALSE(image.empty());
        ExpectReceiver(image, sample);
        ReleaseRound();
    }
}

// The sun's two cascades as the bodies receive them: the caster sits in the second
// cascade's map only, the first cascade's map is empty. A receiver past the first split
// ("vS2VZ" gives its view depth less the split) or outside the first map is darkened by
// the second cascade; one within the first cascade's reach reads the empty first map.
TEST_F(ShadowMapGl, TheSecondSunCascadeDarkensTheReceiverBeyondTheFirstOnesReach) {
    if (shaderlib::BuildShadowMapLibrary("ShadowMap").empty()) GTEST_SKIP() << "no programs in this build";
    Matrix44 elsewhere = kReceiverLight;
    elsewhere.m[3][0] = 5.0f; // the first map's u past 1 for every point of the quad
    const struct {
        const char* name;
        Matrix44 first;
        float depthPastSplit;
        bool shadowed;
    } cases[] = {
        {"past the first split", kReceiverLight, 1.0f, true},
        {"outside the first map", elsewhere, 0.0f, true},
        {"within the first cascade", kReceiverLight, -1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> image = CasterThenReceiver([&](CDX11Texture* target) -> CShadowMapper* {
            CCascadeShadowMapper* cascades = CreateCascadeShadowMapper(system->m_allocator);
            emptyMap = gfx->CreateRenderTexture(64, 64, 1, 2, 0, 0);
            CDX11Texture* maps[2] = {emptyMap, target};
            CDX11Surface* noDepth[2] = {};
            if (!cascades || !emptyMap || !cascades->SetCascadeTargets(maps, noDepth, 2)) return cascades;
            cascades->SetCascadeCount(2);
            cascades->m_cascadeMatrices[0] = c.first;
            cascades->m_cascadeMatrices[1] = kReceiverLight;
            cascades->m_renderMask = 3;
            // (u, v, z, 1) . (0, 0, 0, d) = d: every point the same depth past the split.
            cascades->m_selectConstants = CascadeSelectConstants{};
            cascades->m_selectConstants.value[3] = c.depthPastSplit;
            return cascades;
        }, true);
        ASSERT_FALSE(image.empty());
        ExpectReceiver(image, c.shadowed);
        ReleaseRound();
    }
}

} // namespace
