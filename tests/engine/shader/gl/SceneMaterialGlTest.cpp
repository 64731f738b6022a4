// The scene files' material programs on the OpenGL backend, each over the library the
// default archive carries: multi-BRDF reading its row's lookup texel, the environment
// reflection scaled by the texture's own intensity, the skin's blur of one bright texel
// against the separable convolution worked out on the processor, and twelve fur shells
// laid over a quad against the shells' colours and alphas blended on the processor.
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/EnvMapShader.h"
#include "engine/shader/MultiBRDFShader.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShellFurShader.h"
#include "engine/shader/SkinShader.h"
#include "tests/engine/shader/gl/MaterialGlScene.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StageLibraries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace fzgl;

class SceneMaterialGl : public gltest::MaterialGlScene {
protected:
    static fixtures::Bytes Build(const std::string& description) {
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(description, shaderlib::StandardMaterialPrograms());
        EXPECT_TRUE(built.ok) << built.message;
        return built.ok ? built.file : fixtures::Bytes{};
    }
    // The shader, its file and the quad, so that the next case makes its own.
    void ReleaseDraw() {
        shader->Release();
        shader = nullptr;
        file->Release();
        file = nullptr;
        ReleaseRefLocked(vertices);
        vertices = nullptr;
        ReleaseRefLocked(layout);
        layout = nullptr;
    }
    // Six vertices of the bound stream as a triangle list.
    void DrawSix() {
        std::uint32_t* w = gfx->Reserve(3);
        ASSERT_NE(w, nullptr);
        w[0] = GfxWord(kGfxDraw, 3);
        w[1] = 0;
        w[2] = 6;
        gfx->Commit(w + 3);
    }
    // The draw's end, the frame submitted and read back; the scene context dropped.
    std::vector<std::uint8_t> EndFrame(CShader* s) {
        s->EndPass();
        s->End();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        std::vector<std::uint8_t> image = ReadBackBuffer();
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        s->m_stateManager->SetSceneContext(nullptr);
        return image;
    }
    void ExpectPixel(const std::vector<std::uint8_t>& image, int x, int y, const int rgb[3], int tolerance,
                     const std::string& what) const {
        const std::uint8_t* p = image.data() + (std::size_t{width} * y + x) * 4;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], rgb[c], tolerance) << what << " at " << x << "," << y << " channel " << c;
    }
};

TEST_F(SceneMaterialGl, MultiBRDFReadsItsRowsLookupTexel) {
    const fixtures::Bytes library = Build(shaderlib::MultiBRDFDescription("MultiBRDF"));
    ASSERT_FALSE(library.empty());
    // Row 1 and row 2 of the default table: the band at v = 0.375 or 0.625, read at u =
    // 0.03125 + 0.9375 x (N.L / 2 + 1/2); with no light N.L is 1: texel 15 of the band,
    // (240, 64 x row, 128), plus the ambient 0.05 (12.75 of 255).
    for (std::int32_t row : {1, 2}) {
        auto* s = MakeShaderFrom<CMultiBRDFShader>(library, &CMultiBRDFShader::ConstantTable());
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->m_brdfData, nullptr);
        const std::int32_t idx[4] = {row, 0, 0, 0};
        SetShaderParamIntArray(s->m_constantSet, CMultiBRDFShader::kMBIdx, 0, 4, idx);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        const std::vector<std::uint8_t> image = DrawQuad(1, 1, white, [] {});
        ASSERT_FALSE(image.empty());
        const int want[3] = {253, static_cast<int>(std::lround(64.0 * row + 12.75)), 141};
        ExpectPixel(image, 40, 32, want, 2, "row " + std::to_string(row));
        ReleaseDraw();
    }
}

TEST_F(SceneMaterialGl, TheEnvironmentsOwnIntensityScalesItsReflection) {
    const fixtures::Bytes library = Build(shaderlib::EnvMapDescription("EnvMap", false));
    ASSERT_FALSE(library.empty());
    // A flat grey cube (0.5); index 3 gives "cF0" 0.5, squared 0.25, seen head-on. The base
    // is the refraction (cRefr alpha 1), the same grey: out = 0.5 x 0.75 + 0.5 x k x 0.25
    // for the texture's intensity k.
    struct Case {
        float intensity;
        bool flagged;
        int value;
    } cases[] = {{2.0f, true, 159}, {1.5f, true, 143}, {2.0f, false, 128}};
    for (const Case& c : cases) {
        auto* s = MakeShaderFrom<CStandardEnvMapShader>(library, &S_ENV_MAP_STATE::ConstantTable());
        ASSERT_NE(s, nullptr);
        CDX11CubeTexture* cube = gfx->CreateCubeTexture(4, 1, 0);
        ASSERT_NE(cube, nullptr);
        for (std::uint32_t face = 0; face < 6; ++face) {
            void* bits = nullptr;
            const std::uint32_t pitch = cube->LockRect(&bits, 0, face, 1);
            ASSERT_NE(bits, nullptr);
            for (std::uint32_t y = 0; y < 4; ++y) std::memset(static_cast<std::uint8_t*>(bits) + y * pitch, 128, 16);
            cube->Unlock(0, 0, face);
        }
        std::uint32_t bits;
        std::memcpy(&bits, &c.intensity, 4);
        const std::uint32_t chunk[3] = {(2u << 16) | (1u << 24), c.flagged ? 1u : 0u, bits};
        cube->m_binding.m_userChunks = chunk;
        s->SetResource(6, &cube->m_binding, cube);
        const float index[4] = {3, 3, 3, 3};
        SetConstantVectorCached(s->m_constantSet, S_ENV_MAP_STATE::kRefIdx, index);
        const std::uint8_t black[4] = {0, 0, 0, 255};
        const std::vector<std::uint8_t> image = DrawQuad(1, 1, black, [] {});
        ASSERT_FALSE(image.empty());
        const int want[3] = {c.value, c.value, c.value};
        ExpectPixel(image, 40, 32, want, 2, "intensity " + std::to_string(c.intensity));
        s->SetResource(6, nullptr, nullptr);
        cube->m_binding.m_userChunks = nullptr;
        ReleaseRefLocked(cube);
        ReleaseDraw();
    }
}

// The skin's kernel for one channel, as designed: weight k = exp(-x^2 / 2v), x = (256 / width) k,
// normalised by 1 + 2 x (the other weights); variance 0 keeps the centre alone.
std::vector<double> Kernel(double variance, double width) {
    std::vector<double> w(8, 0.0);
    w[0] = 1;
    if (variance == 0) return w;
    double sum = 1;
    for (int k = 1; k < 8; ++k) {
        const double x = 256.0 / width * k;
        w[k] = std::exp(-0.5 * x * x / variance);
        sum += 2 * w[k];
    }
    for (double& v : w) v /= sum;
    return w;
}

TEST_F(SceneMaterialGl, OneBrightTexelThroughTheSkinBlurIsTheSeparableConvolution) {
    auto* s = MakeShaderFrom<CSkinShader>(Build(shaderlib::SkinDescription("Skin")), &CSkinShader::ConstantTable());
    ASSERT_NE(s, nullptr);
    CDX11Texture* targets[3];
    for (CDX11Texture*& t : targets) {
        t = gfx->CreateRenderTexture(64, 64, 1, 0, 0, 1);
        ASSERT_NE(t, nullptr);
    }
    ASSERT_TRUE(s->SetRenderTargets(targets[0], targets[1], targets[2]));
    // The lighting pass draws one texel, (40, 32), of full white: ambient 2 x material
    // ambient 0.5, no other light.
    const float p = 1.0f / 16;
    const gltest::MaterialGlVertex c[4] = {
        {{0, 0, 0}, {0, 0, -1}, {0, 0}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{p, 0, 0}, {0, 0, -1}, {1, 0}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, -p, 0}, {0, 0, -1}, {0, 1}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{p, -p, 0}, {0, 0, -1}, {1, 1}, {255, 255, 255, 255}, {1, 0, 0, 0}, {0, 0, 0, 0}},
    };
    const gltest::MaterialGlVertex texel[6] = {c[0], c[1], c[2], c[1], c[3], c[2]};
    CDX11VertexStream* one = gfx->CreateVertexStream(texel, sizeof texel, 0);
    ASSERT_NE(one, nullptr);
    ASSERT_TRUE(MakeQuadVertices());
    S_TEXTURE_BINDING white;
    MaterialTextureList list;
    MeshMaterialRecord material{};
    const std::uint8_t full[4] = {255, 255, 255, 255};
    StageMaterial(1, full, white, list, material);
    S_CAMERA camera;
    camera.eye = {1, 0, -10, 1};
    camera.nearDistance = 1;
    camera.farDistance = 100;
    camera.viewProjection = Matrix44{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0, 0}, {-0.25f, 0, 0.5f, 1}}};
    S_SCENE_VIEW_BLOCK scene;
    scene.m_ambient = {2, 2, 2, 1};
    scene.m_camera = &camera;
    s->m_stateManager->SetSceneContext(&scene);
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    // The first target starts black.
    ASSERT_TRUE(gfx->PushRenderTargets(&targets[0]->m_surfaces, 1, 1, 1, 0));
    gfx->PopRenderTargets(0);
    gfx->SetVertexDeclaration(layout);
    gfx->SetVertexStream(0, one, sizeof(gltest::MaterialGlVertex), 0);
    ASSERT_TRUE(s->Begin());
    SetQuadInputs(s, &material, &list);
    ASSERT_EQ(s->GetPassCount(), 2u);
    ASSERT_TRUE(s->BeginPass(0));
    s->Apply();
    DrawSix();
    s->ResetPass();
    // The second pass over the whole quad shows the blurred light under it.
    gfx->SetVertexStream(0, vertices, sizeof(gltest::MaterialGlVertex), 0);
    ASSERT_TRUE(s->BeginPass(1));
    s->Apply();
    DrawSix();
    s->ResetPass();
    const std::vector<std::uint8_t> image = EndFrame(s);
    ReleaseRefLocked(one);
    for (CDX11Texture* t : targets) ReleaseRefLocked(t);
    ASSERT_FALSE(image.empty());

    // Across into the second target (8 bits a channel), then down into the third.
    const std::vector<double> kernels[3] = {Kernel(25, 64), Kernel(5, 64), Kernel(0, 64)};
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {2, 1}, {3, 3}, {-4, 2}, {0, -6}}) {
        int want[3];
        for (int ch = 0; ch < 3; ++ch) {
            const double across = std::round(255 * kernels[ch][std::abs(dx)]);
            want[ch] = static_cast<int>(std::lround(across * kernels[ch][std::abs(dy)]));
        }
        ExpectPixel(image, 40 + dx, 32 + dy, want, 2, "offset " + std::to_string(dx) + "," + std::to_string(dy));
    }
}

TEST_F(SceneMaterialGl, TwelveFurShellsReachTheBlendedAlpha) {
    auto* s = MakeShaderFrom<CWiiFurShader>(Build(shaderlib::ShellFurDescription("Fur")), &CWiiFurShader::ConstantTable());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(MakeQuadVertices());
    S_TEXTURE_BINDING white, pore;
    MaterialTextureList list;
    MeshMaterialRecord material{};
    const std::uint8_t full[4] = {255, 255, 255, 255};
    StageMaterial(1, full, white, list, material);
    MakeTexture(1, 1, full, pore);
    S_CAMERA camera;
    DepthCamera(camera);
    camera.eye = {1, 0, -10, 1};
    S_SCENE_VIEW_BLOCK scene;
    scene.m_ambient = {0, 0, 0, 1};
    scene.m_camera = &camera;
    s->m_stateManager->SetSceneContext(&scene);
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    // The default blend word is source alpha over one minus source alpha.
    RecordBlendEnable(gfx, 0, true);
    gfx->SetVertexDeclaration(layout);
    gfx->SetVertexStream(0, vertices, sizeof(gltest::MaterialGlVertex), 0);
    ASSERT_TRUE(s->Begin());
    SetQuadInputs(s, &material, &list);
    ASSERT_EQ(s->GetPassCount(), 65535u);
    std::uint32_t passes = 0;
    for (; s->BeginPass(passes); ++passes) {
        // The pore pattern (code 128) white: pores are off.
        const std::uint32_t slot = PendingSlotOfResource(s, 128);
        if (slot < kShaderTextureSlots) s->m_pendingTextures[slot] = &pore;
        s->Apply();
        DrawSix();
        s->ResetPass();
    }
    const std::vector<std::uint8_t> image = EndFrame(s);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(passes, 13u);

    // The base pass lays the quad black and opaque (no light, no emission). Shell i of 12:
    // t = (i / 12)^0.6, colour t (root black, tip white), alpha (1 - a) 48/255 + a with
    // a = t^exp(5.5 x 0.44 x 0.44), blended over the frame at 8 bits a step.
    double value = 0;
    for (int i = 1; i <= 12; ++i) {
        const double t = std::pow(i / 12.0, 0.6), a = std::pow(t, std::exp(5.5 * 0.44 * 0.44));
        const double alpha = (1 - a) * (48.0 / 255.0) + a;
        value = std::round(value * (1 - alpha) + 255 * t * alpha);
    }
    const int want[3] = {static_cast<int>(value), static_cast<int>(value), static_cast<int>(value)};
    ExpectPixel(image, 40, 32, want, 2, "quad centre");
    const int background[3] = {32, 32, 32};
    ExpectPixel(image, 24, 32, background, 0, "beside the quad");
}

} // namespace
