// The deferred battle path on the OpenGL backend, 64 x 64: a lit quad drawn by the
// physically based material forward, and the same quad written into a G-buffer (albedo,
// normal, float depth) and lit by the full-screen deferred shading pass, which rebuilds
// positions from depth and reads point lights from the cluster lists. The two share
// their directional lighting code: they agree to rounding, and the pictures match the
// values worked out by hand.
#include "engine/graphics/Buffer.h"
#include "engine/graphics/Texture.h"
#include "engine/model/MeshMaterialRecord.h"
#include "engine/shader/DeferredShadingShader.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tests/engine/shader/gl/OneMapMapper.h"
#include "tools/shaderlib/DeferredLibraries.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <optional>

namespace {

using namespace fzgl;

class DeferredShadingGl : public gltest::MaterialGlScene {
protected:
    void SetUp() override {
        MaterialGlScene::SetUp();
        RegisterGBufferCreator();
        RegisterClusterLightListCreator();
        RegisterAmbientOcclusionCreator();
        RegisterGlossinessFaderCreator();
        RegisterIndexedRimCreator();
        ResetGBufferOptions(4);
    }
    void TearDown() override {
        for (std::uint32_t b = 0; b < kClusterLightBufferCount; ++b)
            SetClusterLightBuffer(static_cast<E_CLUSTER_LIGHT_BUFFER>(b), nullptr);
        for (CShader* s : extraShaders) s->Release();
        for (CShaderFile* f : extraFiles) f->Release();
        for (CDX11Texture* t : targets) ReleaseRefLocked(t);
        if (screenQuad) ReleaseRefLocked(screenQuad);
        if (screenLayout) ReleaseRefLocked(screenLayout);
        ResetGBufferOptions(0);
        CGlossinessFaderAccessory::SetDefaultParameter(nullptr);
        CIndexedRimLightingAccessory::SetDefaultParameter(nullptr);
        MaterialGlScene::TearDown();
    }

    template <class T>
    T* Make(const fixtures::Bytes& library) {
        CByteArrayInputStream stream;
        EXPECT_TRUE(stream.Attach(library.data(), 0, library.size()));
        CShaderFile* f = CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        extraFiles.push_back(f);
        S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = f;
        args.table = T::ConstantTable();
        args.createPrograms = true;
        CShader* s = CreateShaderFromFile<T>(args);
        EXPECT_NE(s, nullptr);
        if (s) extraShaders.push_back(s);
        return static_cast<T*>(s);
    }

    // The scene of MaterialGlScene with a projection whose depth part is invertible
    // (clip z = world z / 100 + 0.5) and the point light given.
    void Scene(const S_POINT_LIGHT* lamp) {
        camera.eye = {1, 0, -10, 1};
        DepthCamera(camera);
        sun = {{0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 1}};
        scene = S_SCENE_VIEW_BLOCK{};
        scene.m_lightCounts[kLightDirectional] = 1;
        scene.m_lights[kLightDirectional] = &sun;
        scene.m_lightCounts[kLightPoint] = lamp ? 1 : 0;
        scene.m_lights[kLightPoint] = lamp;
        scene.m_ambient = {0.2f, 0.2f, 0.2f, 1};
        scene.m_camera = &camera;
        scene.m_shadowMapper = shadows;
    }

    bool QuadGeometry() {
        AlbedoMaterial(texture, list, material);
        if (!MakeQuadVertices()) return false;
        const float screen[6][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
        const S_VERTEX_ELEMENT screenElements[1] = {{0, 0, 2, 0, 0, 0}};
        screenQuad = gfx->CreateVertexStream(screen, sizeof screen, 0);
        screenLayout = gfx->CreateVertexDeclaration(screenElements, 1);
        return screenQuad && screenLayout;
    }

    void Draw6() {
        std::uint32_t* p = gfx->Reserve(3);
        ASSERT_NE(p, nullptr);
        p[0] = GfxWord(kGfxDraw, 3);
        p[1] = 0;
        p[2] = 6;
        gfx->Commit(p + 3);
    }

    // One pass of a shader over the bound stream; `inputs` after Begin.
    template <class F>
    void Pass(CShader* s, F inputs) {
        ASSERT_TRUE(s->Begin());
        inputs();
        EXPECT_EQ(s->GetPassCount(), 1u);
        ASSERT_TRUE(s->BeginPass(0));
        s->Apply();
        Draw6();
        s->ResetPass();
        s->EndPass();
        s->End();
    }

    std::vector<std::uint8_t> Finish() {
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        std::vector<std::uint8_t> image = ReadBackBuffer();
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return image;
    }

    std::vector<std::uint8_t> DrawForward(const S_POINT_LIGHT* lamp) {
        auto* forward = Make<CPhysicallyBasedStandardShader>(shaderlib::BuildPhysicallyBasedLibrary("PbForward", false));
        if (!forward) return {};
        if (occlusionScale) {
            EXPECT_TRUE(forward->SetConstantByName("fOccScaler", kShaderFloat, 1, &*occlusionScale));
        }
        Scene(lamp);
        forward->m_stateManager->SetSceneContext(&scene);
        gltest::SampleShadows(forward->m_stateManager, shadows != nullptr);
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        gfx->SetVertexDeclaration(layout);
        gfx->SetVertexStream(0, vertices, sizeof(gltest::MaterialGlVertex), 0);
        Pass(forward, [&] {
            SetQuadInputs(forward, &material, &list);
            if (specular) {
                const Vector4 colours[4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, *specular, {0, 0, 0, 1}};
                forward->SetMaterialColors(0x0111, colours); // specular from the material too
            }
            if (rimEntry) {
                EXPECT_TRUE(forward->SetConstantByName("rmIndex", kShaderInt, 1, &*rimEntry));
            }
        });
        std::vector<std::uint8_t> image = Finish();
        forward->m_stateManager->SetSceneContext(nullptr);
        return image;
    }

    std::vector<std::uint8_t> DrawDeferred(const S_POINT_LIGHT* arrayLamp) {
        auto* writer = Make<CPhysicallyBasedStandardShader>(shaderlib::BuildPhysicallyBasedLibrary("PbGBuffer", true));
        auto* shading = Make<CPhysicallyBasedDeferredShadingShader>(shaderlib::BuildDeferredShadingLibrary("Deferred"));
        if (!writer || !shading) return {};
        if (occlusionScale) {
            EXPECT_TRUE(shading->SetConstantByName("fOccScaler", kShaderFloat, 1, &*occlusionScale));
        }
        for (std::uint32_t code : {0u, 3u, 2u}) {
            targets.push_back(gfx->CreateRenderTexture(64, 64, 1, code, 0, 0));
            if (!targets.back()) return {};
        }
        Scene(arrayLamp);
        writer->m_stateManager->SetSceneContext(&scene);
        gltest::SampleShadows(writer->m_stateManager, shadows != nullptr);
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        CDX11Surface* layers[3] = {targets[0]->m_surfaces, targets[1]->m_surfaces, targets[2]->m_surfaces};
        EXPECT_TRUE(gfx->PushRenderTargets(layers, 3, 1, 1, 0));
        gfx->SetVertexDeclaration(layout);
        gfx->SetVertexStream(0, vertices, sizeof(gltest::MaterialGlVertex), 0);
        Pass(writer, [&] { SetQuadInputs(writer, &material, &list); });
        gfx->PopRenderTargets(0);
        gfx->SetVertexDeclaration(screenLayout);
        gfx->SetVertexStream(0, screenQuad, 12, 0);
        Pass(shading, [&] {
            shading->SetResource(8, &targets[2]->m_binding, targets[2]);
            shading->SetResource(128, &targets[0]->m_binding, targets[0]);
            shading->SetResource(129, &targets[1]->m_binding, targets[1]);
        });
        std::vector<std::uint8_t> image = Finish();
        writer->m_stateManager->SetSceneContext(nullptr);
        return image;
    }

    // Cluster lists of the 64 x 64 frame (one tile, 16 slices) holding light 0 in every
    // cluster, or none: each header (list start 64, low and high half; points; spots),
    // then the one list, padded to a whole word. The light: a position, its colour and
    // its falloff word (1 / reach squared, exponent).
    void ClusterLamp(const Vector4& position, const Vector4& colour, const Vector4& falloff, bool listed) {
        constexpr std::uint32_t clusters = shaderlib::kDeferredClusterSlices;
        std::uint16_t entries[clusters * 4 + 2] = {};
        for (std::uint32_t c = 0; c < clusters; ++c) {
            entries[4 * c] = clusters * 4;
            entries[4 * c + 2] = listed ? 1 : 0;
        }
        const Vector4 positions[1] = {position};
        const Vector4 attributes[2] = {colour, falloff};
        CDX11Buffer* b[3] = {gfx->CreateStructuredBuffer(entries, sizeof entries, 4, 1, plat::kBindShaderResource),
                             gfx->CreateStructuredBuffer(positions, sizeof positions, 16, 1, plat::kBindShaderResource),
                             gfx->CreateStructuredBuffer(attributes, sizeof attributes, 16, 1, plat::kBindShaderResource)};
        for (std::uint32_t i = 0; i < 3; ++i) {
            ASSERT_NE(b[i], nullptr);
            SetClusterLightBuffer(static_cast<E_CLUSTER_LIGHT_BUFFER>(i), b[i]);
            ReleaseRefLocked(b[i]);
        }
    }

    // The same lists holding spot 0 instead, as its fifteen floats: position, direction,
    // colour, falloff word (1 / reach squared, exponent, 0), range squared, and the cone
    // terms -cb / (ca - cb), -1 / (ca - cb) of the inner and outer half-angle cosines.
    void ClusterSpot(const Vector4& position, const Vector4& direction, const Vector4& colour, const Vector4& falloff,
                     float rangeSquared, float ca, float cb) {
        constexpr std::uint32_t clusters = shaderlib::kDeferredClusterSlices;
        std::uint16_t entries[clusters * 4 + 2] = {};
        for (std::uint32_t c = 0; c < clusters; ++c) {
            entries[4 * c] = clusters * 4;
            entries[4 * c + 3] = 1;
        }
        const float spot[15] = {position.x,  position.y,  position.z, direction.x,  direction.y,
                                direction.z, colour.x,    colour.y,   colour.z,     falloff.x,
                                falloff.y,   falloff.z,   rangeSquared, -cb / (ca - cb), -1.0f / (ca - cb)};
        const Vector4 positions[1] = {{position.x, position.y, position.z, std::sqrt(rangeSquared)}};
        const Vector4 none[2] = {};
        CDX11Buffer* b[4] = {gfx->CreateStructuredBuffer(entries, sizeof entries, 4, 1, plat::kBindShaderResource),
                             gfx->CreateStructuredBuffer(positions, sizeof positions, 16, 1, plat::kBindShaderResource),
                             gfx->CreateStructuredBuffer(none, sizeof none, 16, 1, plat::kBindShaderResource),
                             gfx->CreateStructuredBuffer(spot, sizeof spot, 4, 1, plat::kBindShaderResource)};
        const E_CLUSTER_LIGHT_BUFFER which[4] = {kClusterIndices, kClusterPositions, kClusterAttributes,
                                                 kClusterSpotAttributes};
        for (std::uint32_t i = 0; i < 4; ++i) {
            ASSERT_NE(b[i], nullptr);
            SetClusterLightBuffer(which[i], b[i]);
            ReleaseRefLocked(b[i]);
        }
    }

    static void ExpectAgree(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
        ASSERT_EQ(a.size(), b.size());
        int worst = 0;
        for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
        EXPECT_LE(worst, tolerance) << "largest channel difference over the frame";
    }

    CShadowMapper* shadows = nullptr;     // the scene's shadow mapper
    std::optional<float> occlusionScale; // "fOccScaler" set by name, as the renderer does
    std::optional<Vector4> specular;     // the forward material's specular colour
    std::optional<std::int32_t> rimEntry; // "rmIndex", as the model code sets it
    S_CAMERA camera;
    S_DIRECTIONAL_LIGHT sun{};
    S_SCENE_VIEW_BLOCK scene;
    S_TEXTURE_BINDING texture;
    MaterialTextureList list;
    MeshMaterialRecord material{};
    std::vector<CShader*> extraShaders;
    std::vector<CShaderFile*> extraFiles;
    std::vector<CDX11Texture*> targets;
    CDX11VertexStream* screenQuad = nullptr;
    CDX11VertexDeclaration* screenLayout = nullptr;
};

TEST_F(DeferredShadingGl, ADirectionallyLitQuadMatchesTheForwardMaterial) {
    if (shaderlib::BuildDeferredShadingLibrary("Deferred").empty()) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(QuadGeometry());
    const std::vector<std::uint8_t> forward = DrawForward(nullptr);
    ASSERT_FALSE(forward.empty());
    // Sun 0.5 facing plus ambient 0.2: 0.7 x (0.8, 0.4, 0.2) = bytes (143, 71, 36); the
    // quad covers pixels x 32 .. 48, y 24 .. 40 of a (32, 32, 32) frame.
    const gltest::GlFrameProbe probes[] = {
        {"quad centre", 40, 32, {143, 71, 36, 255}, 2},
        {"quad corner", 33, 25, {143, 71, 36, 255}, 2},
        {"beside the quad", 24, 32, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(forward, probes, 3);
    const std::vector<std::uint8_t> deferred = DrawDeferred(nullptr);
    ASSERT_FALSE(deferred.empty());
    ExpectProbes(deferred, probes, 3);
    ExpectAgree(forward, deferred, 2);
}

TEST_F(DeferredShadingGl, APointLightOfTheClusterListsLightsThePixelsOfItsCluster) {
    if (shaderlib::BuildDeferredShadingLibrary("Deferred").empty()) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(QuadGeometry());
    // Two in front of the quad's centre, reaching 4 with exponent 1: 1 - 4 / 16 = 0.75 of
    // its 0.6 at the centre, facing it. Centre: (0.7 + 0.45) x (0.8, 0.4, 0.2).
    const Vector4 position{1, 0, -2, 1}, colour{0.6f, 0.6f, 0.6f, 0}, falloff{1.0f / 16.0f, 1, 1, 0};
    ClusterLamp(position, colour, falloff, true);
    const gltest::GlFrameProbe lit[] = {{"quad centre", 40, 32, {235, 117, 59, 255}, 2}};
    const std::vector<std::uint8_t> deferred = DrawDeferred(nullptr);
    ASSERT_FALSE(deferred.empty());
    ExpectProbes(deferred, lit, 1);
    // The same light in no cluster's list: the sun and the ambient alone, 0.7 x (0.8, 0.4, 0.2).
    ClusterLamp(position, colour, falloff, false);
    const gltest::GlFrameProbe unlit[] = {{"quad centre", 40, 32, {143, 71, 36, 255}, 2}};
    ExpectProbes(DrawDeferred(nullptr), unlit, 1);
}

TEST_F(DeferredShadingGl, ASpotOfTheClusterListsLightsWhatLiesInsideItsCone) {
    if (shaderlib::BuildDeferredShadingLibrary("Deferred").empty()) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(QuadGeometry());
    // The point light's place, reach and colour, as a spot of inner and outer full angles
    // 20 and 40 degrees: aimed at the quad's centre it lights it as the point did (the
    // centre lies on its axis, inside the inner cone); turned a right angle away the
    // centre lies outside its cone and has the sun and the ambient alone.
    const Vector4 position{1, 0, -2, 1}, colour{0.6f, 0.6f, 0.6f, 0}, falloff{1.0f / 16.0f, 1, 0, 0};
    const float ca = std::cos(10.0f * 3.14159265f / 180.0f), cb = std::cos(20.0f * 3.14159265f / 180.0f);
    ClusterSpot(position, {0, 0, 1, 0}, colour, falloff, 16.0f, ca, cb);
    const gltest::GlFrameProbe lit[] = {{"quad centre", 40, 32, {235, 117, 59, 255}, 2}};
    const std::vector<std::uint8_t> deferred = DrawDeferred(nullptr);
    ASSERT_FALSE(deferred.empty());
    ExpectProbes(deferred, lit, 1);
    ClusterSpot(position, {0, 1, 0, 0}, colour, falloff, 16.0f, ca, cb);
    const gltest::GlFrameProbe unlit[] = {{"quad centre", 40, 32, {143, 71, 36, 255}, 2}};
    ExpectProbes(DrawDeferred(nullptr), unlit, 1);
}

TEST_F(DeferredShadingGl, TheOcclusionScaleHoldsBackTheAmbientLightInBothPaths) {
    if (shaderlib::BuildDeferredShadingLibrary("Deferred").empty()) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(QuadGeometry());
    occlusionScale = 0.5f;
    // Sun 0.5 plus half the ambient 0.2: 0.6 x (0.8, 0.4, 0.2) = bytes (122, 61, 31).
    const gltest::GlFrameProbe centre[] = {{"quad centre", 40, 32, {122, 61, 31, 255}, 2}};
    const std::vector<std::uint8_t> forward = DrawForward(nullptr);
    ASSERT_FALSE(forward.empty());
    ExpectProbes(forward, centre, 1);
    const std::vector<std::uint8_t> deferred = DrawDeferred(nullptr);
    ASSERT_FALSE(deferred.empty());
    ExpectProbes(deferred, centre, 1);
}

// Forward only (the G-buffer has no gloss or rim channel): the sun's highlight in the
// specular colour 0.4, the eye 10 away; the fader from 5 to 15 at strength 1 halves it.
TEST_F(DeferredShadingGl, TheForwardHighlightFadesWithDistanceAndTheRimEntryAddsItsColour) {
    if (shaderlib::BuildDeferredShadingLibrary("Deferred").empty()) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(QuadGeometry());
    specular = Vector4{0.4f, 0.4f, 0.4f, 1};
    // Lit (0.56, 0.28, 0.14) plus 0.4 x the sun 0.5 facing: + 0.2.
    const gltest::GlFrameProbe full[] = {{"full highlight", 40, 32, {194, 122, 87, 255}, 2}};
    ExpectProbes(DrawForward(nullptr), full, 1);
    CGlossinessFaderParameter* fader = CGlossinessFaderParameter::Create(nullptr);
    ASSERT_NE(fader, nullptr);
    fader->SetRange(5, 15, 1);
    CGlossinessFaderAccessory::SetDefaultParameter(fader);
    ReleaseRefLocked(fader);
    // Distance 10: fade (10 - 5) / 10 = 0.5, the highlight + 0.1.
    const gltest::GlFrameProbe faded[] = {{"faded highlight", 40, 32, {168, 97, 61, 255}, 2}};
    ExpectProbes(DrawForward(nullptr), faded, 1);

    specular.reset();
    CIndexedRimLightingParameter* rims = CIndexedRimLightingParameter::Create(nullptr);
    ASSERT_NE(rims, nullptr);
    // Power near 0: the rim shows even where the quad faces the eye (n.v within 2e-6 of 1:
    // (1 - n.v) ^ 0.001 = 0.987).
    const float colour[4] = {0.1f, 0.1f, 0.1f, 0.0f};
    EXPECT_TRUE(rims->SetRimColor(5, colour));
    CIndexedRimLightingAccessory::SetDefaultParameter(rims);
    ReleaseRefLocked(rims);
    rimEntry = 5;
    const gltest::GlFrameProbe rim[] = {{"rim entry 5", 40, 32, {168, 96, 61, 255}, 2}};
    ExpectProbes(DrawForward(nullptr), rim, 1);
    rimEntry = 4; // an entry at its default colour 2 and power 2: nothing where n.v is 1
    const gltest::GlFrameProbe other[] = {{"rim entry 4", 40, 32, {143, 71, 36, 255}, 2}};
    ExpectProbes(DrawForward(nullptr), other, 1);
}

// The receiver through both paths: a map of two texels across the quad, its left one a
// caster at depth 0 in front of the quad (map depth 0.6), its right one clear (depth 1).
// The G-buffer writer keeps the sun's share in the normal layer for the deferred pass.
TEST_F(DeferredShadingGl, TheShadowMapDarkensTheSameHalfForwardAndDeferred) {
    if (shaderlib::BuildDeferredShadingLibrary("Deferred").empty()) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(QuadGeometry());
    static const std::uint8_t depths[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    S_TEXTURE_BINDING map;
    MakeTexture(2, 1, depths, map);
    // World x 0.5 .. 1.5 to map u 0 .. 1, every point at depth 0.6.
    gltest::OneMapMapper mapper(Matrix44{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {-0.5f, 0.5f, 0.6f, 1}}}, &map);
    shadows = &mapper;
    // In shadow the ambient light alone: 0.2 x (0.8, 0.4, 0.2); lit 0.7 x the same.
    const gltest::GlFrameProbe probes[] = {
        {"under the caster", 36, 32, {41, 20, 10, 255}, 2},
        {"beside it", 44, 32, {143, 71, 36, 255}, 2},
    };
    const std::vector<std::uint8_t> forward = DrawForward(nullptr);
    ASSERT_FALSE(forward.empty());
    ExpectProbes(forward, probes, 2);
    const std::vector<std::uint8_t> deferred = DrawDeferred(nullptr);
    ASSERT_FALSE(deferred.empty());
    ExpectProbes(deferred, probes, 2);
    ExpectAgree(forward, deferred, 2);
}

} // namespace
