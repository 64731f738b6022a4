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
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    lib.globalMask = kGlobalMaskBits;
    lib.programs[0] = {TestProgram("Flat.vs.cso")};
    lib.programs[1] = {EmbeddedProgram("General.ps.cso")};
    ASSERT_FALSE(lib.programs[0][0].empty() || lib.programs[1][0].empty());
    lib.samplerTables = {{0, {{0x81, 0, 0, 0, "sDetail"}}}};
    fixtures::ShaderPass pass;
    pass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes = {pass};
    fixtures::InitialValueBlock block;
    block.constants = {{0, kShaderFloat4, 0, "cTint", {0.2f, 0.5f, 1.0f, 1.0f}}};
    block.resources = {{~0u & ~0x300u, 0x81, 0, 0, -1, "rDetail"}};
    lib.initialValues = fixtures::WriteInitialValues(block);
    auto* general = MakeShaderFrom<CGeneralShader>(fixtures::WriteShaderLibrary(lib));
    ASSERT_NE(general, nullptr);
    CDX11Texture* detail = gfx->CreateShaderTexture(4, 4, 1, 0, 0);
    ASSERT_NE(detail, nullptr);
    void* bits = nullptr;
    const std::uint32_t pitch = detail->LockRect(&bits, 0, 1);
    ASSERT_NE(bits, nullptr);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            std::uint8_t* texel = static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x;
            texel[0] = 255, texel[1] = 204, texel[2] = 153, texel[3] = 255;
        }
    }
    detail->UnlockRect(0);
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
