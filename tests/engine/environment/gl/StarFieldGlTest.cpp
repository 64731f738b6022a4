// The star field on the OpenGL backend: a star straight ahead lights the pixel at the
// frame's centre at intensity 0.5, on the far plane, and nothing is drawn at intensity 0.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/SkyPrograms.h"
#include "engine/environment/StarField.h"
#include "engine/environment/StarShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/fixtures/ShaderLibraryWriter.h"
#include "tools/fixtures/StarFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace fzgl;

// Draws a one-star catalogue, built in memory, through a shader made from the embedded star
// programs, then draws it again with only the field's intensity changed. Each frame is cleared to
// black, so a non-zero colour channel read back can only come from the star. The camera is written
// into the shader's state manager before the first draw and serves both frames.
class StarFieldGl : public gltest::ShaderGlFrame {
protected:
    std::vector<std::uint8_t> DrawStars(CStarShader* stars, const CStarField& field) {
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        // Depth is cleared to 1 and the star lies on the far plane: with the test off, the result
        // does not depend on how equal depths compare.
        RecordDepthTest(gfx, false);
        // If this returns false the frame stays black, which the lit frame's lower brightness
        // bound catches but the dark frame's check cannot.
        if (stars->BeginStars()) {
            stars->Draw(field);
            stars->EndStars();
        }
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        return ReadBackBuffer();
    }
};

TEST_F(StarFieldGl, AStarAheadLightsTheCentreAndNothingAtIntensityZero) {
    const fixtures::ShaderLibrary lib =
        OnePassLibrary(fixtures::Bytes(kStarVertexProgram, kStarVertexProgram + kStarVertexProgramSize),
                       fixtures::Bytes(kStarPixelProgram, kStarPixelProgram + kStarPixelProgramSize));
    auto* stars = MakeShaderFrom<CStarShader>(fixtures::WriteShaderLibrary(lib), &CStarShader::ConstantTable());
    ASSERT_NE(stars, nullptr);

    fixtures::StarFile file;
    file.stars.resize(1);
    file.stars[0].direction = {0.0f, 0.0f, -1.0f};
    const fixtures::Bytes bytes = fixtures::WriteStarFile(file);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    CStarField* field = CStarField::Create(&stream, bytes.size(), nullptr, gfx, system->m_allocator);
    ASSERT_NE(field, nullptr);
    // With no rotation the star keeps its direction along -z, the way the camera looks.
    Matrix44Identity(&field->m_orientation);
    field->m_scaleValue = 2.0f;
    field->m_intensity = 0.5f;

    S_CAMERA& camera = stars->m_stateManager->m_defaultCamera;
    camera.eye = Vector4{0.0f, 50.0f, 0.0f, 1.0f};
    Matrix44 view, projection;
    Matrix44Identity(&view);
    // Row 3 holds the translation: the eye's height of 50 comes to 0 in view space.
    view.m[3][1] = -50.0f;
    MatrixPerspectiveFov(&projection, 1.0f, 1.0f, 1.0f, 1000.0f, 2, 1.0f);
    Matrix44Product(&camera.viewProjection, &view, &projection);

    const std::vector<std::uint8_t> lit = DrawStars(stars, *field);
    int brightest = 0, litPixels = 0;
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        // Alpha is left out, since the clear colour's alpha of 255 would make every pixel count as
        // lit.
        const int v = std::max({lit[4 * i], lit[4 * i + 1], lit[4 * i + 2]});
        litPixels += v > 0;
        if (v > brightest) brightest = v, at = i;
    }
    // 0.8 x 0.5 x 255 is 102, inside the bounds of 60 and 140.
    EXPECT_GE(brightest, 60) << "about 0.8 x 0.5 of white";
    EXPECT_LE(brightest, 140);
    // In a frame 64 wide, index 2080 gives column 32 and row 32. The centre falls on the corner
    // between pixels 31 and 32, hence the tolerance of 1.
    EXPECT_NEAR(static_cast<int>(at % width), 32, 1);
    EXPECT_NEAR(static_cast<int>(at / width), 32, 1);
    EXPECT_LE(litPixels, 4) << "one point";

    field->m_intensity = 0.0f;
    const std::vector<std::uint8_t> dark = DrawStars(stars, *field);
    int darkPixels = 0;
    for (std::uint32_t i = 0; i < width * height; ++i) darkPixels += dark[4 * i] + dark[4 * i + 1] + dark[4 * i + 2] > 0;
    EXPECT_EQ(darkPixels, 0);
    field->Release();
}

} // namespace
