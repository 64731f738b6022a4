// The deferred lighting passes on the OpenGL backend, 64 x 64: a quad written into the
// G-buffer by the physically based writer, then pass shader 66's library over it with no
// propagation volume (no indirect light where the quad is, the frame's colour beside it),
// or pass shader 57's with one point light, whose place the pass rebuilds from depth
// through a perspective camera.
#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/MeshMaterialRecord.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/shader/GBufferAccessory.h"
#include "engine/shader/LPVAccessory.h"
#include "engine/shader/MaterialLightingAccessories.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/render/ClusteredShadingMgr.h"
#include "game/render/DeferredIndirectPassShader.h"
#include "game/render/LightPassShader.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/shaderlib/DeferredLibraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace fzgl;

class DeferredIndirectGl : public gltest::MaterialGlScene {
protected:
    void SetUp() override {
        MaterialGlScene::SetUp();
        RegisterGBufferCreator();
        RegisterAmbientOcclusionCreator();
        ResetGBufferOptions(4);
    }
    void TearDown() override {
        for (CShader* s : shaders) s->Release();
        for (CShaderFile* f : files) f->Release();
        for (CDX11Texture* t : targets) ReleaseRefLocked(t);
        if (screenQuad) ReleaseRefLocked(screenQuad);
        if (screenLayout) ReleaseRefLocked(screenLayout);
        ResetGBufferOptions(0);
        MaterialGlScene::TearDown();
    }

    template <class T>
    T* Make(const fixtures::Bytes& library) {
        CByteArrayInputStream stream;
        EXPECT_TRUE(stream.Attach(library.data(), 0, library.size()));
        CShaderFile* f = CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        files.push_back(f);
        S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = f;
        args.table = T::ConstantTable();
        args.createPrograms = true;
        CShader* s = CreateShaderFromFile<T>(args);
        EXPECT_NE(s, nullptr);
        if (s) shaders.push_back(s);
        return static_cast<T*>(s);
    }

    void Draw6() {
        std::uint32_t* p = gfx->Reserve(3);
        ASSERT_NE(p, nullptr);
        p[0] = GfxWord(kGfxDraw, 3);
        p[1] = 0;
        p[2] = 6;
        gfx->Commit(p + 3);
    }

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

    // The quad, the screen-covering triangles, the G-buffer writer and its three layers.
    void Geometry() {
        AlbedoMaterial(texture, list, material);
        ASSERT_TRUE(MakeQuadVertices());
        const float screen[6][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
        const S_VERTEX_ELEMENT screenElements[1] = {{0, 0, 2, 0, 0, 0}};
        screenQuad = gfx->CreateVertexStream(screen, sizeof screen, 0);
        screenLayout = gfx->CreateVertexDeclaration(screenElements, 1);
        ASSERT_TRUE(screenQuad && screenLayout);
        writer = Make<CPhysicallyBasedStandardShader>(shaderlib::BuildPhysicallyBasedLibrary("PbGBuffer", true));
        ASSERT_NE(writer, nullptr);
        for (std::uint32_t code : {0u, 3u, 2u}) {
            targets.push_back(gfx->CreateRenderTexture(64, 64, 1, code, 0, 0));
            ASSERT_NE(targets.back(), nullptr);
        }
    }

    // The quad into the G-buffer under `scene`, then the screen triangles bound.
    void WriteGBuffer(S_SCENE_VIEW_BLOCK* scene) {
        writer->m_stateManager->SetSceneContext(scene);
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
    }

    // The frame read back (its RGBA rows into OVT_GL_DUMP_DIR/<name>.rgba when that is set).
    std::vector<std::uint8_t> Finish(const char* name) {
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        std::vector<std::uint8_t> image = ReadBackBuffer();
        writer->m_stateManager->SetSceneContext(nullptr);
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        if (const char* dir = std::getenv("OVT_GL_DUMP_DIR")) {
            std::ofstream out(std::string(dir) + "/" + name + ".rgba", std::ios::binary);
            out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        }
        return image;
    }

    S_TEXTURE_BINDING texture;
    MaterialTextureList list;
    MeshMaterialRecord material{};
    CPhysicallyBasedStandardShader* writer = nullptr;
    std::vector<CShader*> shaders;
    std::vector<CShaderFile*> files;
    std::vector<CDX11Texture*> targets;
    CDX11VertexStream* screenQuad = nullptr;
    CDX11VertexDeclaration* screenLayout = nullptr;
};

// Pass shader 66 gives only what the propagation volume holds: with no volume bound (its
// width 0) the quad's pixels get none, whatever the scene's ambient, and the pixels no
// surface covers keep the frame.
TEST_F(DeferredIndirectGl, WithoutAVolumeTheQuadGetsNoIndirectLightAndTheRestKeepsTheFrame) {
    const std::string description = datagen::DeferredIndirectDescription("Indirect");
    const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, shaderlib::StandardMaterialPrograms());
    if (!FindStandardMaterialProgram("DeferredIndirect.ps.cso")) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(built.ok) << built.message;
    ASSERT_NO_FATAL_FAILURE(Geometry());
    auto* indirect = Make<CDeferredIndirectPassShader>(built.file);
    ASSERT_NE(indirect, nullptr);
    S_CAMERA camera;
    camera.eye = {1, 0, -10, 1};
    DepthCamera(camera);
    S_SCENE_VIEW_BLOCK scene{};
    scene.m_ambient = {0.2f, 0.2f, 0.2f, 1};
    scene.m_camera = &camera;
    WriteGBuffer(&scene);
    Pass(indirect, [&] {
        // The renderer's ids: albedo and normal layers at 128 and 129, the depth at 8.
        CDX11Texture* inputs[2] = {targets[0], targets[1]};
        SetIndirectPassInputs(indirect, inputs, 2);
        indirect->SetResource(CDeferredIndirectPassShader::kResource8, &targets[2]->m_binding, targets[2]);
    });
    const std::vector<std::uint8_t> image = Finish("indirect");
    SetIndirectPassInputs(indirect, nullptr, 0);
    indirect->SetResource(CDeferredIndirectPassShader::kResource8, nullptr, nullptr);
    ASSERT_FALSE(image.empty());
    // The quad covers x 32 .. 48, y 24 .. 40.
    const gltest::GlFrameProbe probes[] = {
        {"quad centre", 40, 32, {0, 0, 0, 255}, 0},
        {"quad corner", 33, 25, {0, 0, 0, 255}, 0},
        {"beside the quad", 24, 32, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, 3);
}

// The generated indirect shader holds the three techniques the shadow quality picks, by
// their flag word: "Shadow" 0 and 1 the blend of eight cells (value 8, technique 0), 2 the
// pixel's cell (value 1, technique 1), 3 none (value 0, technique 2); each selection is the
// one the setting asks for, whichever came before it, and a value the library lacks keeps
// the technique.
TEST_F(DeferredIndirectGl, TheShadowSettingPicksTheIndirectTechniqueByItsValue) {
    const std::string description = datagen::DeferredIndirectDescription("Indirect");
    const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, shaderlib::StandardMaterialPrograms());
    if (!FindStandardMaterialProgram("DeferredIndirect.ps.cso")) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(built.ok) << built.message;
    auto* indirect = Make<CDeferredIndirectPassShader>(built.file);
    ASSERT_NE(indirect, nullptr);
    ASSERT_EQ(indirect->m_shaderFile->GetVariantCount(kShaderTechniques), 3u);
    struct Case {
        std::uint32_t setting, value, technique;
    };
    const Case cases[] = {{3, 0, 2}, {0, 8, 0}, {2, 1, 1}, {1, 8, 0}, {3, 0, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(CClusteredShadingMgr::IndirectTechniqueValue(c.setting), c.value) << "setting " << c.setting;
        EXPECT_TRUE(CClusteredShadingMgr::SelectTechniqueOfValue(indirect, c.value)) << "setting " << c.setting;
        EXPECT_EQ(indirect->m_selection[kShaderTechniques], c.technique) << "setting " << c.setting;
        EXPECT_EQ(indirect->m_technique[0], c.value) << "setting " << c.setting;
    }
    EXPECT_FALSE(CClusteredShadingMgr::SelectTechniqueOfValue(indirect, 4));
    EXPECT_EQ(indirect->m_selection[kShaderTechniques], 2u);
    EXPECT_FALSE(CClusteredShadingMgr::SelectTechniqueOfValue(nullptr, 8));
}

// Each technique drawn over a volume of two cells along x holding a red light of 0.5 (the
// left cell) and 0.25 (the right one), as its constant coefficient: the quad (world x 0.5
// .. 1.5 over pixels 32 .. 48) spans the grid once. Technique 1 reads each pixel's cell,
// so the quad's centre (grid x 0.53) has the right cell's 0.25 (64); technique 8 blends
// the cells by the pixel's place between their centres, 0.44 x 0.5 + 0.56 x 0.25 (95)
// there, and both give a cell's own light near the quad's edges; technique 0 gives none.
TEST_F(DeferredIndirectGl, EachIndirectTechniqueReadsTheVolumeItsOwnWay) {
    const std::string description = datagen::DeferredIndirectDescription("Indirect");
    const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, shaderlib::StandardMaterialPrograms());
    if (!FindStandardMaterialProgram("DeferredIndirect.ps.cso")) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(built.ok) << built.message;
    ASSERT_NO_FATAL_FAILURE(Geometry());
    RegisterLPVCreator();
    auto* indirect = Make<CDeferredIndirectPassShader>(built.file);
    ASSERT_NE(indirect, nullptr);
    CDX11VolumeTexture* volume = gfx->CreateVolumeTexture(2, 1, 3, 1, 4);
    ASSERT_NE(volume, nullptr);
    std::uint32_t pitches[2] = {};
    void* texels = nullptr;
    volume->LockBox(pitches, &texels, 0, 0, 0, 0, 3);
    ASSERT_NE(texels, nullptr);
    // Red's coefficients (depth 0), then green's and blue's (none); Y0 x c = the light.
    constexpr float kY0 = 0.282094792f;
    for (std::uint32_t z = 0; z < 3; ++z)
        for (std::uint32_t x = 0; x < 2; ++x) {
            const float c[4] = {z == 0 ? (x == 0 ? 0.5f : 0.25f) / kY0 : 0.0f, 0, 0, 0};
            std::memcpy(static_cast<std::uint8_t*>(texels) + z * pitches[1] + x * 16, c, sizeof c);
        }
    volume->UnlockBox(0);
    CLPVParameter* lpv = CLPVParameter::Create(system->m_allocator);
    ASSERT_NE(lpv, nullptr);
    // World x 0.5 .. 1.5 onto the grid's x, the quad's y and z onto the middle of the rest.
    const Matrix44 toGrid{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {-0.5f, 0.5f, 0.5f, 1}}};
    lpv->SetCascadeTransforms(0, toGrid, toGrid);
    lpv->SetVolumeSize(2, 1, 1);
    lpv->SetCurrentView(&volume->m_binding);
    lpv->SetDiffuseScale(3.14159265f); // the accessory hands on scale / pi
    lpv->SetNormalDirection(1.0f);
    InstallDefaultLPVParameter(lpv);
    S_CAMERA camera;
    camera.eye = {1, 0, -10, 1};
    DepthCamera(camera);
    S_SCENE_VIEW_BLOCK scene{};
    scene.m_camera = &camera;
    struct Case {
        std::uint32_t value;
        std::uint8_t edge, centre;
    };
    for (const Case& c : {Case{1, 128, 64}, Case{8, 128, 95}, Case{0, 0, 0}}) {
        ASSERT_TRUE(CClusteredShadingMgr::SelectTechniqueOfValue(indirect, c.value));
        WriteGBuffer(&scene);
        Pass(indirect, [&] {
            CDX11Texture* inputs[2] = {targets[0], targets[1]};
            SetIndirectPassInputs(indirect, inputs, 2);
            indirect->SetResource(CDeferredIndirectPassShader::kResource8, &targets[2]->m_binding, targets[2]);
        });
        const std::vector<std::uint8_t> image = Finish("indirect_technique");
        SetIndirectPassInputs(indirect, nullptr, 0);
        indirect->SetResource(CDeferredIndirectPassShader::kResource8, nullptr, nullptr);
        ASSERT_FALSE(image.empty());
        const gltest::GlFrameProbe probes[] = {
            {"left edge", 33, 32, {c.edge, 0, 0, 255}, 3},
            {"centre", 40, 32, {c.centre, 0, 0, 255}, 3},
            {"right edge", 47, 32, {static_cast<std::uint8_t>(c.edge / 2), 0, 0, 255}, 3},
        };
        SCOPED_TRACE("technique value " + std::to_string(c.value));
        ExpectProbes(image, probes, 3);
    }
    InstallDefaultLPVParameter(nullptr);
    ReleaseRefLocked(lpv);
    ReleaseRefLocked(volume);
}

// A perspective camera on the quad's centre (1, 0, 0) from 10 in front: tan(fov / 2) =
// 0.1, so the quad (x 0.5 .. 1.5, y -0.5 .. 0.5) covers pixels 16 .. 48.
void PerspectiveCamera(S_CAMERA& camera) {
    const float n = 1.0f, f = 100.0f, t = 0.1f;
    camera.eye = {1, 0, -10, 1};
    camera.target = {1, 0, 0, 1};
    camera.nearDistance = n;
    camera.farDistance = f;
    camera.fieldOfView = 2.0f * std::atan(t);
    camera.aspect = 1.0f;
    camera.view = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, 0, 10, 1}}};
    camera.projection = Matrix44{{{1 / t, 0, 0, 0}, {0, 1 / t, 0, 0}, {0, 0, f / (f - n), 1}, {0, 0, -n * f / (f - n), 0}}};
    Matrix44Product(&camera.viewProjection, &camera.view, &camera.projection);
}

TEST_F(DeferredIndirectGl, APointLightPassLightsTheQuadByItsDistance) {
    // The pass's pixel program over the screen-covering triangles (the renderer draws it
    // over each light's sphere).
    std::string description = datagen::LightPassDescription("LightPass");
    const std::string volume = "vs=LightVolume.vs.hlsl";
    ASSERT_NE(description.find(volume), std::string::npos);
    description.replace(description.find(volume), volume.size(), "vs=DeferredShading.vs.hlsl");
    const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, shaderlib::StandardMaterialPrograms());
    if (!FindStandardMaterialProgram("LightPass.ps.cso")) GTEST_SKIP() << "no programs in this build";
    ASSERT_TRUE(built.ok) << built.message;
    ASSERT_NO_FATAL_FAILURE(Geometry());
    auto* pass = Make<CLightPassShader>(built.file);
    ASSERT_NE(pass, nullptr);
    S_CAMERA camera;
    PerspectiveCamera(camera);
    // Two in front of the quad's centre, reaching 4 (the falloff word 1 / 4^2, exponent 1):
    // light falls off as 1 - d^2 / 16.
    const S_POINT_LIGHT lamp{{1, 0, -2, 1}, {0.6f, 0.6f, 0.6f, 1}, {0, 0, 0, 0}, {1.0f / 16.0f, 1, 0, 0}};
    S_SCENE_VIEW_BLOCK scene{};
    scene.m_lightCounts[kLightPoint] = 1;
    scene.m_lights[kLightPoint] = &lamp;
    scene.m_camera = &camera;
    WriteGBuffer(&scene);
    SetLightPassDepthTexture(pass, &targets[2]->m_binding, targets[2], CLightPassShader::kOwnFormat);
    pass->SetResource(129, &targets[0]->m_binding, targets[0]);
    pass->SetResource(130, &targets[1]->m_binding, targets[1]);
    Pass(pass, [] {});
    const std::vector<std::uint8_t> image = Finish("lightpass");
    pass->ResetLightPassShader();
    ASSERT_FALSE(image.empty());
    // Centre: 0.6 x (1 - 4 / 16) = 0.45 facing, x (0.8, 0.4, 0.2) = bytes (92, 46, 23).
    // Pixel (17, 17) sees world (0.547, 0.453, 0): 2.1 from the light (d^2 = 4.41), met at
    // cos 2 / 2.1 = 0.952: 0.6 x 0.952 x (1 - 4.41 / 16) = 0.4139, bytes (84, 42, 21).
    const gltest::GlFrameProbe probes[] = {
        {"quad centre", 32, 32, {92, 46, 23, 255}, 2},
        {"near the corner", 17, 17, {84, 42, 21, 255}, 2},
        {"beside the quad", 8, 32, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, 3);
}

} // namespace
