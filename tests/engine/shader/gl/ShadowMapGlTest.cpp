// The shadow-map shader on the OpenGL backend: the quad of the material scene drawn as a
// caster writes its window depth (0.5: byte 128) where it covers the map; with alpha
// testing on, the shader selects its alpha-tested variant and the texels below half alpha
// (the texture's right half) cast nothing.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShadowMapShader.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/shaderlib/DeferredLibraries.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

class ShadowMapGl : public gltest::MaterialGlScene {
protected:
    std::vector<std::uint8_t> DrawCaster(bool alphaTest) {
        static constexpr S_SHADER_CONSTANT_DESC names[1] = {{"sbias", 2, kShaderFloat4, 0, 0}};
        static constexpr CShaderConstantTable table{nullptr, 0, 1, names};
        mapper.m_constantSet = CShaderConstantSet::Attach(storage, &table);
        mapper.m_activeMapper = &active;
        mapper.m_refCount = 1;
        auto* s = MakeShaderFrom<CShadowMapShader>(shaderlib::BuildShadowMapLibrary("ShadowMap"), nullptr, 1,
                                                   &mapper.m_constantSet);
        if (!s) return {};
        s->SetShadowMapContext(&mapper);
        if (!MakeQuadVertices()) return {};
        // Opaque left texel, transparent right one.
        static const std::uint8_t texels[8] = {255, 255, 255, 255, 255, 255, 255, 0};
        MakeTexture(2, 1, texels, texture);
        list.m_count = 1;
        list.m_textures[0] = &texture;
        material.textureCount = 1;
        material.stageCount = 1;
        material.sphereMapEntry = -1;
        material.textures[0].samplerB = 1; // an alpha map: the shadow pass samples it
        camera.nearDistance = 1;
        camera.farDistance = 100;
        camera.viewProjection = Matrix44{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.01f, 0}, {-0.25f, 0, 0.5f, 1}}};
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
    void TearDown() override {
        if (shader) shader->Release();
        shader = nullptr;
        MaterialGlScene::TearDown();
    }
    CShadowMapper mapper;
    CShadowMapper* active = &mapper;
    alignas(16) std::uint8_t storage[512] = {};
    S_TEXTURE_BINDING texture;
    MaterialTextureList list;
    MeshMaterialRecord material{};
    S_CAMERA camera;
    S_SCENE_VIEW_BLOCK scene;
    std::uint32_t variant = 99;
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

} // namespace
