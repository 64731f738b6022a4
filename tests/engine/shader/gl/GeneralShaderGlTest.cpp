// The general shader on the OpenGL backend: a constant and a texture resource that only
// the library entry's initial-value block names, read by a pixel test program.
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/GeneralShader.h"
#include "tests/engine/shader/gl/FlatProgramGl.h"
#include "tools/fixtures/ShaderInitialValues.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

using GeneralShaderGl = gltest::FlatProgramGl;

TEST_F(GeneralShaderGl, TheQuadIsTheTintTimesTheDetailTexel) {
    fixtures::ShaderLibrary lib =
        OnePassLibrary(TestProgram("Flat.vs.cso"), EmbeddedProgram("General.ps.cso"), {{0x81, 0, 0, 0, "sDetail"}});
    lib.globalMask = kGlobalMaskBits;
    fixtures::InitialValueBlock block;
    block.constants = {{0, kShaderFloat4, 0, "cTint", {0.2f, 0.5f, 1.0f, 1.0f}}};
    block.resources = {{~0u & ~0x300u, 0x81, 0, 0, -1, "rDetail"}};
    lib.initialValues = fixtures::WriteInitialValues(block);
    auto* general = MakeShaderFrom<CGeneralShader>(fixtures::WriteShaderLibrary(lib));
    ASSERT_NE(general, nullptr);
    const std::uint8_t texel[4] = {255, 204, 153, 255};
    CDX11Texture* detail = MakeFilledTexture(4, 4, texel);
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(general->SetResourceByName("rDetail", detail));
    ReleaseRefLocked(detail);
    const std::vector<std::uint8_t> image = DrawFrame();
    // (0.2, 0.5, 1) x (255, 204, 153) / 255 of 255: (51, 102, 153), exact.
    const gltest::GlFrameProbe probes[] = {
        {"frame centre", 32, 32, {51, 102, 153, 255}, 0},
        {"a corner", 2, 61, {51, 102, 153, 255}, 0},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
}

} // namespace
