#pragma once
// The standard material's lit quad on the OpenGL backend: a unit quad facing -z moved
// by (1, 0, 0) through palette entry 0, an orthographic camera that puts it at pixels
// x 32 .. 48, y 24 .. 40 of the 64 x 64 frame, a directional and a point light, ambient
// light and linear fog; one texture of the given texels on stage 0.
#include "engine/model/MeshMaterialRecord.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <string>

namespace gltest {

struct MaterialGlVertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint8_t colour[4];
    float weights[4];
    float bones[4];
};
static_assert(sizeof(MaterialGlVertex) == 68);

class MaterialGlScene : public ShaderGlFrame {
protected:
    fzgl::CShader* MakeShader(const fixtures::Bytes& library) { return MakeShaderFrom(library); }

    // The standard material's library with one of its programs ("StandardMaterial.vs.hlsl"
    // or "StandardMaterial.ps.hlsl") replaced by another embedded one; empty (reported)
    // when it cannot be built.
    static fixtures::Bytes StandardLibraryWith(const std::string& standardProgram, const std::string& program) {
        std::string description = shaderlib::StandardMaterialDescription("Variant");
        const std::size_t at = description.find(standardProgram);
        EXPECT_NE(at, std::string::npos) << standardProgram;
        if (at == std::string::npos) return {};
        description.replace(at, standardProgram.size(), program);
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, shaderlib::StandardMaterialPrograms());
        EXPECT_TRUE(built.ok) << built.message;
        return built.ok ? built.file : fixtures::Bytes{};
    }

    // The unit quad facing -z as two triangles, with its vertex layout; false (reported)
    // when the stream or layout cannot be made.
    bool MakeQuadVertices() {
        using namespace fzgl;
        const MaterialGlVertex corner[4] = {
            {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 0}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
            {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 0}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
            {{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 1}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
            {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 1}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        };
        const MaterialGlVertex quad[6] = {corner[0], corner[1], corner[2], corner[1], corner[3], corner[2]};
        const S_VERTEX_ELEMENT elements[6] = {{0, 0, 2, 0, 0, 0},    {0, 12, 2, 0, 3, 0}, {0, 24, 1, 0, 5, 0},
                                              {0, 32, 13, 0, 10, 0}, {0, 36, 3, 0, 1, 0}, {0, 52, 3, 0, 2, 0}};
        return MakeVertices(quad, sizeof quad, elements, 6);
    }

    // The quad's draw inputs: material diffuse (1, 1, 1) and ambient (0.5, 0.5, 0.5), no
    // vertex colour, the material's textures, and palette entry 0 moved by (1, 0, 0).
    static void SetQuadInputs(fzgl::CShader* s, const fzgl::MeshMaterialRecord* material,
                              fzgl::MaterialTextureList* list) {
        using namespace fzgl;
        const Vector4 colours[4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
        s->SetMaterialColors(0x0011, colours);
        s->SetMaterial(material, list, 0);
        s->SetSkinningMatrixCount(0, 1, 0, 0);
        CShaderStateManager* state = s->m_stateManager;
        // Identity with translation (1, 0, 0) in the rows' last column.
        Vector4* palette = state->PaletteRows();
        palette[0] = {1, 0, 0, 1};
        palette[1] = {0, 1, 0, 0};
        palette[2] = {0, 0, 1, 0};
        CShaderConstantSet* transform = state->Set(kSetTransform);
        transform->MarkDirty(kL2W);
        transform->WidenDirty(kL2W, 0, 3);
    }

    // Texture stage 0 one texel of (0.8, 0.4, 0.2), the albedo the lit tests work out.
    void AlbedoMaterial(fzgl::S_TEXTURE_BINDING& texture, fzgl::MaterialTextureList& list,
                        fzgl::MeshMaterialRecord& material) {
        static const std::uint8_t albedo[4] = {204, 102, 51, 255};
        StageMaterial(1, albedo, texture, list, material);
    }

    // One texture stage: a row of `w` texels.
    void StageMaterial(std::uint32_t w, const std::uint8_t* texels, fzgl::S_TEXTURE_BINDING& texture,
                       fzgl::MaterialTextureList& list, fzgl::MeshMaterialRecord& material) {
        MakeTexture(w, 1, texels, texture);
        list.m_count = 1;
        list.m_textures[0] = &texture;
        material.textureCount = 1;
        material.stageCount = 1;
        material.sphereMapEntry = -1;
    }

    // The orthographic camera of the quad with a depth part that can be inverted: clip z
    // = world z / 100 + 0.5 (the quad at window depth 0.5).
    static void DepthCamera(fzgl::S_CAMERA& camera) {
        camera.nearDistance = 1;
        camera.farDistance = 100;
        camera.viewProjection =
            Matrix44{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.01f, 0}, {-0.25f, 0, 0.5f, 1}}};
    }

    // One draw of the quad with a w x h texture; `beforeApply` runs after the inputs are
    // set, before Apply. The frame read back.
    template <class F>
    std::vector<std::uint8_t> DrawQuad(std::uint32_t w, std::uint32_t h, const std::uint8_t* texels, F beforeApply) {
        fzgl::S_TEXTURE_BINDING texture;
        MakeTexture(w, h, texels, texture);
        return DrawQuadWith(texture, beforeApply);
    }

    // The same draw with a texture made elsewhere; later draws reuse the quad.
    template <class F>
    std::vector<std::uint8_t> DrawQuadWith(fzgl::S_TEXTURE_BINDING& texture, F beforeApply) {
        using namespace fzgl;
        CShaderStateManager* state = shader->m_stateManager;
        if (vertices == nullptr && !MakeQuadVertices()) return {};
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
        std::vector<std::uint8_t> image = DrawPass(0xFF202020u, sizeof(MaterialGlVertex), [&] {
            SetQuadInputs(shader, &material, &list);
        }, beforeApply);
        state->SetSceneContext(nullptr);
        return image;
    }
};

} // namespace gltest
