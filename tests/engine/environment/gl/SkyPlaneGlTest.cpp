// The sky plane on the OpenGL backend: the full ray program over the whole frame, for
// a camera looking at the horizon with the sun low on the right. The sky is never a
// clear colour: every pixel is drawn, the horizon's haze is brighter than the zenith's
// blue, and the sun's side is brighter than the other.
#include "engine/environment/SkyPlane.h"
#include "engine/environment/SkyPrograms.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

class SkyPlaneGl : public gltest::ShaderGlFrame {
protected:
    static fixtures::Bytes Program(const std::uint8_t* bytes, std::size_t size) {
        return fixtures::Bytes(bytes, bytes + size);
    }
};

int Brightness(const std::vector<std::uint8_t>& image, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.data() + (std::size_t{width} * y + x) * 4;
    return p[0] + p[1] + p[2];
}

TEST_F(SkyPlaneGl, HazeAtTheHorizonBlueAboveAndTheSunsSideBrighter) {
    const fixtures::ShaderLibrary lib =
        OnePassLibrary(Program(kSkyPlaneVertexProgram, kSkyPlaneVertexProgramSize),
                       Program(kSkyPlanePixelProgram, kSkyPlanePixelProgramSize));
    auto* sky = MakeShaderFrom<CSkyPlane>(fixtures::WriteShaderLibrary(lib), &CSkyPlane::ConstantTable());
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->m_stateManager, nullptr);
    const std::uint8_t clearTexel[4] = {0, 0, 0, 0};
    CDX11Texture* blank = MakeFilledTexture(1, 1, clearTexel);
    ASSERT_NE(blank, nullptr);
    sky->SetTextureA(&blank->m_binding, blank);
    sky->SetTextureB(&blank->m_binding, blank);
    sky->SetColours(Vector4{0.15f, 0.3f, 0.8f, 1.0f}, Vector4{0.85f, 0.85f, 0.9f, 1.0f});
    const float degree = 3.1415927f / 180.0f;
    sky->SetSun(Vector4{1.0f, 0.25f, -0.3f, 0.0f}, Vector4{1.0f, 0.9f, 0.7f, 1.0f}, 15.0f * degree, -15.0f * degree);

    // At 100 units up, looking along -z, 90 degrees of view from 45 below to 45 above.
    S_CAMERA& camera = sky->m_stateManager->m_defaultCamera;
    camera.eye = Vector4{0.0f, 100.0f, 0.0f, 1.0f};
    Matrix44Identity(&camera.view);
    camera.view.m[3][1] = -100.0f;
    MatrixPerspectiveFov(&camera.projection, 90.0f * degree, 1.0f, 1.0f, 1000.0f, 2, 1.0f);

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFFFF00FFu, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    RecordDepthTest(gfx, false);
    RecordCullMode(gfx, 1);
    sky->Draw();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);

    // No pixel keeps the magenta clear colour.
    int cleared = 0;
    for (std::size_t i = 0; i < image.size(); i += 4)
        cleared += image[i] == 255 && image[i + 1] == 0 && image[i + 2] == 255;
    EXPECT_EQ(cleared, 0);
    // Row 0 is the top of the frame: 45 degrees up; row 32 the horizon.
    const int zenith = Brightness(image, width, 16, 1), horizon = Brightness(image, width, 16, 33);
    EXPECT_GT(horizon, zenith + 30) << "haze at the horizon, blue above";
    const std::uint8_t* top = image.data() + (std::size_t{width} * 1 + 16) * 4;
    EXPECT_GT(top[2], top[0]) << "the zenith is blue";
    const int sunSide = Brightness(image, width, 60, 28), farSide = Brightness(image, width, 3, 28);
    EXPECT_GT(sunSide, farSide + 20) << "the sun's side brighter";

    sky->SetTextureA(nullptr, nullptr);
    sky->SetTextureB(nullptr, nullptr);
    ReleaseRefLocked(blank);
}

} // namespace
