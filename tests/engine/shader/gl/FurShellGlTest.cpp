// Fur shells on the OpenGL backend: the quad of the material scene drawn as N shells with
// alpha blending, each shell's colour and alpha from the fur shader's per-layer values.
// With white material and end colours and a straight alpha curve ("RoC" 0), layer i of
// N has alpha 1 - (i + 1) / N: more layers lay more of the fur over the background.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shader/FurShader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/shaderlib/DeferredLibraries.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

class FurShellGl : public gltest::MaterialGlScene {
protected:
    // The frame after drawing `layers` shells over a (32, 32, 32) background.
    std::vector<std::uint8_t> DrawShells(std::int32_t layers) {
        auto* fur = MakeShaderFrom<CFurUtilShader>(shaderlib::BuildFurShellLibrary("FurShell"), CFurUtilShader::ConstantTable());
        if (!fur) return {};
        SetShaderParamInt(fur->m_constantSet, kFurLayers, layers);
        const float straight[2] = {0.0f, 0.0f};
        SetShaderParamFloat2(fur->m_constantSet, kFurRoC, straight);
        if (!MakeQuadVertices()) return {};
        list.m_count = 0;
        camera.viewProjection = Matrix44{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.01f, 0}, {-0.25f, 0, 0.5f, 1}}};
        scene.m_camera = &camera;
        fur->m_stateManager->SetSceneContext(&scene);
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        // The default blend word is source alpha over one minus source alpha; the shells
        // switch blending on themselves.
        RecordBlendEnable(gfx, 0, false);
        gfx->SetVertexDeclaration(layout);
        gfx->SetVertexStream(0, vertices, sizeof(gltest::MaterialGlVertex), 0);
        EXPECT_TRUE(fur->Begin());
        SetQuadInputs(fur, &material, &list);
        EXPECT_EQ(fur->GetPassCount(), 65535u);
        for (std::uint32_t n = 0; fur->BeginPass(n); ++n) {
            fur->Apply();
            std::uint32_t* p = gfx->Reserve(3);
            p[0] = GfxWord(kGfxDraw, 3);
            p[1] = 0;
            p[2] = 6;
            gfx->Commit(p + 3);
            fur->ResetPass();
        }
        fur->EndPass();
        fur->End();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        std::vector<std::uint8_t> image = ReadBackBuffer();
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        fur->m_stateManager->SetSceneContext(nullptr);
        return image;
    }
    MaterialTextureList list;
    MeshMaterialRecord material{};
    S_CAMERA camera;
    S_SCENE_VIEW_BLOCK scene;
};

TEST_F(FurShellGl, LayersAccumulateAlpha) {
    if (shaderlib::BuildFurShellLibrary("FurShell").empty()) GTEST_SKIP() << "no programs in this build";
    // Background b = 32 / 255. One layer: alpha 0, nothing shows. Two: alpha 1/2 of white,
    // 0.5 + 0.5 b = 0.5627 (143.5). Three: alpha 2/3, then 1/3:
    // 2/3 + b/3 = 0.7085, then 1/3 + 2/3 x 0.7085 = 0.8057 (205.4).
    struct Case {
        std::int32_t layers;
        std::uint8_t value;
    } const cases[] = {{1, 32}, {2, 144}, {3, 205}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> image = DrawShells(c.layers);
        ASSERT_FALSE(image.empty());
        const gltest::GlFrameProbe probes[] = {
            {"quad centre", 40, 32, {c.value, c.value, c.value, 0}, 1},
            {"beside the quad", 24, 32, {32, 32, 32, 0}, 0},
        };
        for (const gltest::GlFrameProbe& probe : probes) {
            const std::uint8_t* pixel = image.data() + (std::size_t{width} * probe.y + probe.x) * 4;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(pixel[ch], probe.rgba[ch], probe.tolerance) << c.layers << " layers, " << probe.what;
        }
        shader->Release();
        shader = nullptr;
        file->Release();
        file = nullptr;
        fzgl::ReleaseRefLocked(vertices);
        vertices = nullptr;
        fzgl::ReleaseRefLocked(layout);
        layout = nullptr;
    }
}

} // namespace
