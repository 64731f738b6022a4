// The cloud density pass on the OpenGL backend: a cloud texture of 0.9 in every channel
// against the default thresholds (0.8, 0.6, 0.4, 0.2) at scale 5 gives the layers
// (0.5, 1, 1, 1), whose mean 0.875 fills the whole target.
#include "engine/environment/CloudHeightShader.h"
#include "engine/environment/SkyPrograms.h"
#include "engine/graphics/GraphicsDevice.h"
#include "tests/engine/shader/gl/ShaderGlFrame.h"
#include "tools/fixtures/ShaderLibraryWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace fzgl;

using CloudHeightGl = gltest::ShaderGlFrame;

// Builds a one-pass shader library from the two cloud programs, draws the density pass once into a
// black target and reads the pixels back. The filled texture makes the answer the same at each
// pixel, so position and filtering do not matter.
TEST_F(CloudHeightGl, DensityFromThresholdsAndWeightsFillsTheTarget) {
    const fixtures::ShaderLibrary lib = OnePassLibrary(
        fixtures::Bytes(kCloudHeightVertexProgram, kCloudHeightVertexProgram + kCloudHeightVertexProgramSize),
        fixtures::Bytes(kCloudHeightPixelProgram, kCloudHeightPixelProgram + kCloudHeightPixelProgramSize),
        {{kCloudTextureSampler, 0, 0, 0, "tCloud"}});
    auto* pass = MakeShaderFrom<CCloudHeightShader>(fixtures::WriteShaderLibrary(lib), &CCloudHeightShader::ConstantTable());
    ASSERT_NE(pass, nullptr);
    const std::uint8_t texel[4] = {230, 230, 230, 230}; // 0.902
    CDX11Texture* cloud = MakeFilledTexture(4, 4, texel);
    ASSERT_NE(cloud, nullptr);

    // The clear is black, so a pixel the pass does not cover reads 0 and fails the comparison with
    // 224.
    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    ASSERT_TRUE(pass->BeginDensity());
    pass->Draw(&cloud->m_binding, nullptr);
    pass->EndDensity();
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    // The recorded commands must have been replayed before the image and the skip count mean
    // anything.
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    // (0.902 - 0.8) x 5 = 0.51; the mean of (0.51, 1, 1, 1) is 0.8775: 224.
    int off = 0;
    // Compares the first channel, allowing 2 steps for rounding. The counter goes up for each
    // wrong pixel, but only the first four are printed.
    for (std::uint32_t i = 0; i < width * height; ++i)
        if (std::abs(image[4 * i] - 224) > 2 && off++ < 4) ADD_FAILURE() << "pixel " << i << ": " << int(image[4 * i]);
    EXPECT_EQ(off, 0);
    ReleaseRefLocked(cloud);
}

} // namespace
