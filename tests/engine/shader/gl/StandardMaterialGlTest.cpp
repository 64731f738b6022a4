// The standard material on the OpenGL backend: a 64 x 64 frame with one textured quad
// lit by a directional and a point light, ambient light and linear fog, placed by a
// palette translation and an orthographic projection that only the row-major,
// row-vector reading of both puts where the probes look.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/graphics/VertexStream.h"
#include "engine/model/MeshMaterialRecord.h"
#include "engine/shader/ShaderAccessory.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

struct MaterialGlVertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t colour[4];
    float weights[4];
    float bones[4];
};
static_assert(sizeof(MaterialGlVertex) == 68);

using StandardMaterialGl = gltest::ReplayGlFrame;

TEST_F(StandardMaterialGl, ATexturedQuadIsLitFoggedAndPlacedAsWorkedOutByHand) {
    const fixtures::Bytes library = shaderlib::BuildStandardMaterialLibrary("StandardMaterial");
    ASSERT_FALSE(library.empty());
    CByteArrayInputStream stream;
    ASSERT_TRUE(stream.Attach(library.data(), 0, library.size()));
    CShaderFile* file = CShaderFile::CreateFromStream(&stream, system->m_allocator, system->m_allocator);
    ASSERT_NE(file, nullptr);
    S_SHADER_FACTORY_ARGS args;
    args.context = gfx;
    args.file = file;
    args.createPrograms = true;
    CShader* shader = CreateShaderFromFile<CStandardShader>(args);
    ASSERT_NE(shader, nullptr);
    CShaderStateManager* state = shader->m_stateManager;

    // A unit quad about the origin facing -z; the palette moves it by (1, 0, 0).
    const MaterialGlVertex corner[4] = {
        {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 0}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 0}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 1}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 1}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
    };
    const MaterialGlVertex vertices[6] = {corner[0], corner[1], corner[2], corner[1], corner[3], corner[2]};
    CDX11VertexStream* vertexStream = gfx->CreateVertexStream(vertices, sizeof vertices, 0);
    ASSERT_NE(vertexStream, nullptr);
    const S_VERTEX_ELEMENT elements[6] = {{0, 0, 2, 0, 0, 0},  {0, 12, 2, 0, 3, 0}, {0, 24, 1, 0, 5, 0},
                                          {0, 32, 13, 0, 10, 0}, {0, 36, 3, 0, 1, 0}, {0, 52, 3, 0, 2, 0}};
    CDX11VertexDeclaration* layout = gfx->CreateVertexDeclaration(elements, 6);
    ASSERT_NE(layout, nullptr);

    // Texel (0.8, 0.4, 0.2).
    const std::uint8_t texel[4] = {204, 102, 51, 255};
    S_TEXTURE_BINDING texture;
    MakeTexture(1, 1, texel, texture);
    MaterialTextureList list;
    list.m_count = 1;
    list.m_textures[0] = &texture;
    MeshMaterialRecord material{};
    material.textureCount = 1;
    material.stageCount = 1;
    material.sphereMapEntry = -1;

    // Orthographic rows: clip x = world x / 2 - 0.25, y = world y / 2, z = 0.5, w = 1;
    // read as columns, the translation would land in w.
    S_CAMERA camera;
    camera.eye = {1, 0, -10, 1};
    camera.nearDistance = 1;
    camera.farDistance = 100;
    camera.viewProjection = Matrix44{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0, 0}, {-0.25f, 0, 0.5f, 1}}};
    const S_DIRECTIONAL_LIGHT sun{{0, 0, 1, 0}, {0.5f, 0.5f, 0.5f, 1}};
    const S_POINT_LIGHT lamp{{1, 0, -1000, 1}, {0.25f, 0, 0, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    S_SCENE_VIEW_BLOCK scene;
    scene.m_lightCounts[kLightDirectional] = 1;
    scene.m_lights[kLightDirectional] = &sun;
    scene.m_lightCounts[kLightPoint] = 1;
    scene.m_lights[kLightPoint] = &lamp;
    scene.m_ambient = {0.2f, 0.2f, 0.2f, 1};
    scene.m_camera = &camera;
    scene.m_view.fogMode = 1;
    scene.m_view.fogStart = 0;
    scene.m_view.fogEnd = 40;
    scene.m_view.fogColor = {0, 0, 1, 1};
    state->SetSceneContext(&scene);

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    gfx->SetVertexDeclaration(layout);
    gfx->SetVertexStream(0, vertexStream, sizeof(MaterialGlVertex), 0);
    ASSERT_TRUE(shader->Begin());
    // Material diffuse (1, 1, 1) and ambient (0.5, 0.5, 0.5); no vertex colour.
    const Vector4 colours[4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    shader->SetMaterialColors(0x0011, colours);
    shader->SetMaterial(&material, &list, 0);
    shader->SetSkinningMatrixCount(0, 1, 0, 0);
    // Palette entry 0: identity with translation (1, 0, 0) in the rows' last column.
    Vector4* palette = state->PaletteRows();
    palette[0] = {1, 0, 0, 1};
    palette[1] = {0, 1, 0, 0};
    palette[2] = {0, 0, 1, 0};
    CShaderConstantSet* transform = state->Set(kSetTransform);
    transform->MarkDirty(kL2W);
    transform->WidenDirty(kL2W, 0, 3);
    const std::uint32_t passes = shader->GetPassCount();
    ASSERT_EQ(passes, 1u);
    ASSERT_TRUE(shader->BeginPass(0));
    shader->Apply();
    std::uint32_t* p = gfx->Reserve(3);
    ASSERT_NE(p, nullptr);
    p[0] = GfxWord(kGfxDraw, 3);
    p[1] = 0;
    p[2] = 6;
    gfx->Commit(p + 3);
    shader->ResetPass();
    shader->EndPass();
    shader->End();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);

    // The quad covers world x 0.5 .. 1.5, y -0.5 .. 0.5: clip x 0 .. 0.5, pixels x 32 .. 48,
    // y 24 .. 40.
    // Lights: sun 0.5 (facing), lamp 0.25 red (1000 away along the normal, attenuation
    // 1), ambient 0.5 x 0.2 = 0.1: (0.85, 0.6, 0.6) times the texel = (0.68, 0.24, 0.12).
    // The eye is about 10 away: linear fog 10 / 40 = 0.25 of blue:
    // (0.51, 0.18, 0.09 + 0.25) = bytes (130, 46, 87).
    const gltest::GlFrameProbe probes[] = {
        {"quad centre", 40, 32, {130, 46, 87, 255}, 2},
        {"quad near its left edge", 34, 26, {130, 46, 87, 255}, 2},
        {"quad near its right edge", 46, 38, {130, 46, 87, 255}, 2},
        {"where the quad would be without the palette's translation", 24, 32, {32, 32, 32, 255}, 0},
        {"above the quad", 40, 20, {32, 32, 32, 255}, 0},
        {"right of the quad", 50, 32, {32, 32, 32, 255}, 0},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);

    shader->Release();
    file->Release();
    ReleaseRefLocked(vertexStream);
    ReleaseRefLocked(layout);
}

} // namespace
