// The stage's height fog on the OpenGL backend: the left half of the frame is marked as
// the stage's (stencil 1), the fog of the generated common library's slot 36 is drawn
// over a known window depth and blended over the clear where the stage drew, worked out
// here from the camera within 2; the right half (stencil 0, the sky's) stays the clear.
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateCommands.h"
#include "game/stage/StageEnvDrawHelpers.h"
#include "game/stage/StageHeightFog.h"
#include "game/stage/StageModelObject.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StageLibraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace fzgl;

// The fog of the generated common library, one layer from 1 below the eye to 1 above it,
// faded in from 0 to 3, seen by a camera at the origin looking down -z (near 1, far 3, a
// right angle wide); the left half of the 64 x 64 frame marked as the stage's (stencil 1).
class StageHeightFogGl : public gltest::ShaderGlFrame {
protected:
    static constexpr std::uint32_t kClear = 0xFF404040u;

    void SetUp() override {
        ShaderGlFrame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        if (EmbeddedProgram("HeightFog.ps.cso").empty()) GTEST_SKIP() << "built without the shader tools";
        const shaderlib::BuildResult library = shaderlib::BuildShaderLibrary(
            shaderlib::HeightFogDescription("CommonStageShader36", true), datagen::PassShaderPrograms());
        ASSERT_TRUE(library.ok) << library.message;
        fogShader = stage_env::MakeShader<CHeightFogShaderEx>(
            library.file.data(), static_cast<std::uint32_t>(library.file.size()), gfx, system->m_allocator);
        ASSERT_NE(fogShader, nullptr);
        ASSERT_TRUE(fog.Create(gfx, system->m_allocator));
        fog.params[0] = HeightFogParams{{1.0f, 0.5f, 0.0f}, 1.0f, 0.0f, 3.0f, -1.0f, 1.0f};
        camera.eye = Vector4{0, 0, 0, 1};
        camera.nearDistance = 1, camera.farDistance = 3, camera.fieldOfView = 1.5707964f, camera.aspect = 1;
        camera.view = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        const fixtures::ShaderLibrary marker = OnePassLibrary(
            EmbeddedProgram("DeferredShading.vs.cso"), EmbeddedProgram("HeightFog.ps.cso"), {{128, 0, 0, 0, "sDepth"}});
        marking = MakeShaderFrom<CHeightFogShader>(fixtures::WriteShaderLibrary(marker), &CHeightFogShader::ConstantTable());
        ASSERT_NE(marking, nullptr);
        const float left[6][3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, -1, 0.5f}, {0, 1, 0.5f}, {0, -1, 0.5f}, {-1, -1, 0.5f}};
        const S_VERTEX_ELEMENT element[1] = {{0, 0, 2, 0, 0, 0}};
        ASSERT_TRUE(MakeVertices(left, sizeof left, element, 1));
    }
    void TearDown() override {
        if (gfx) gfx->WaitDisplayList(gfx->CloseDisplayList());
        if (fogShader) fogShader->Release();
        fog.Release();
        ShaderGlFrame::TearDown();
    }

    // The stage's half: a quad over the left half writing stencil 1 and no colour, into
    // whichever depth-stencil is bound.
    void MarkLeftHalf() {
        gfx->SetVertexDeclaration(layout);
        gfx->SetVertexStream(0, vertices, 12, 0);
        ApplyStageStencilWrite(gfx, 1, 1);
        RecordColorWrite(gfx, 0, 0, false);
        ASSERT_TRUE(marking->Begin());
        ASSERT_TRUE(marking->BeginPass(0));
        marking->Apply();
        if (std::uint32_t* p = gfx->Reserve(3)) {
            p[0] = GfxWord(kGfxDraw, 3), p[1] = 0, p[2] = 6;
            gfx->Commit(p + 3);
        }
        marking->EndPass();
        marking->End();
        RecordColorWrite(gfx, 0, 7, true);
        ApplyStageStencilWrite(gfx, 0, 0);
    }

    // Window depth 128/255 everywhere: z = (f n/(f - n)) / (d + f/(n - f)); the point's
    // height is its window y on the far side of a right angle; the layer's amount
    // 1 - (h + 1)/2, its colour that much of (1, 0.5, 0) blended over the clear by amount
    // x fade. The right half (stencil 0) stays the clear.
    static void ExpectFogOverHalfDepth(const std::vector<std::uint8_t>& image) {
        const double d = 128.0 / 255, distance = -(1.5 / (d - 1.5)), clear = 0x40 / 255.0;
        for (const auto& [x, y] : {std::pair{4, 4}, {20, 32}, {10, 60}, {28, 50}}) {
            const double ndcY = 1 - (y + 0.5) / 64 * 2;
            const double k = 1 - std::clamp((ndcY * distance + 1) / 2, 0.0, 1.0);
            const double alpha = k * std::clamp(distance / 3, 0.0, 1.0);
            const double src[3] = {k, k * 0.5, 0};
            const std::uint8_t* pixel = image.data() + (std::size_t{64} * y + x) * 4;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pixel[c], std::lround((src[c] * alpha + clear * (1 - alpha)) * 255), 2)
                    << "fogged (" << x << ", " << y << ") channel " << c;
        }
        for (const auto& [x, y] : {std::pair{36, 4}, {50, 32}, {63, 63}}) {
            const std::uint8_t* pixel = image.data() + (std::size_t{64} * y + x) * 4;
            for (int c = 0; c < 3; ++c) EXPECT_EQ(pixel[c], 0x40) << "clear (" << x << ", " << y << ") channel " << c;
        }
    }

    std::vector<std::uint8_t> Finish() {
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    CHeightFogShaderEx* fogShader = nullptr;
    CHeightFogShader* marking = nullptr;
    StageHeightFog fog;
    S_CAMERA camera;
};

TEST_F(StageHeightFogGl, TheFogCoversTheStagesPixelsAsWorkedOutHereAndLeavesTheSkyClear) {
    const std::uint8_t texel[4] = {128, 128, 128, 128};
    CDX11Texture* depth = MakeFilledTexture(64, 64, texel);
    ASSERT_NE(depth, nullptr);
    ASSERT_TRUE(gfx->BeginScene(0x31, kClear, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    MarkLeftHalf();
    EXPECT_TRUE(fog.Draw(0, camera, fogShader, depth));
    ExpectFogOverHalfDepth(Finish());
    ReleaseRefLocked(depth);
}

// As the game draws forward: the depth is a depth texture bound while the frame is drawn
// into it (here cleared to 128/255 and stencil-marked), and the fog reads it before any pop
// has copied it to where it is read. With the copy refreshed first the fog is as worked
// out; without, it read the copy's old contents.
TEST_F(StageHeightFogGl, TheFogReadsTheDepthDrawnSoFarIntoTheBoundDepthTexture) {
    CDX11Texture* depth = gfx->CreateRenderTexture(64, 64, 1, 5, 0, 0);
    ASSERT_TRUE(depth && depth->m_surfaces);
    CDX11Surface* colour = gfx->GetBackBufferSurface(0);
    ASSERT_TRUE(gfx->BeginScene(0x31, kClear, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    ASSERT_TRUE(gfx->PushRenderTargetsWithDepth(&colour, depth->m_surfaces, 1, 1, 0x31, kClear, 128.0f / 255, 0));
    MarkLeftHalf();
    StageHeightFog::RefreshDepthCopy(gfx, depth);
    EXPECT_TRUE(fog.Draw(0, camera, fogShader, depth));
    gfx->PopRenderTargets(0);
    ExpectFogOverHalfDepth(Finish());
    ReleaseRefLocked(depth);
}

} // namespace
