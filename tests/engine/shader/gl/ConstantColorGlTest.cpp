// The constant-colour shader on the OpenGL backend: every covered pixel is the material's
// diffuse colour as it is, whatever the ambient colour says.
#include "engine/shader/ConstantColorShader.h"
#include "tests/engine/shader/gl/FlatProgramGl.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

using ConstantColorGl = gltest::FlatProgramGl;

TEST_F(ConstantColorGl, TheQuadIsTheMaterialsDiffuseColour) {
    fixtures::ShaderLibrary lib = OnePassLibrary(TestProgram("Flat.vs.cso"), EmbeddedProgram("ConstantColor.ps.cso"), {});
    lib.globalMask = kGlobalMaskBits;
    auto* shader = MakeShaderFrom<CConstantColorShader>(fixtures::WriteShaderLibrary(lib));
    ASSERT_NE(shader, nullptr);
    // Diffuse (0.2, 0.4, 0.6, 1) and a bright ambient that an unlit colour ignores.
    const Vector4 colours[4] = {{0.2f, 0.4f, 0.6f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    (void)shader->SetMaterialColors(0x0011, colours);
    const std::vector<std::uint8_t> image = DrawFrame();
    // (0.2, 0.4, 0.6) of 255: (51, 102, 153).
    const gltest::GlFrameProbe probes[] = {
        {"frame centre", 32, 32, {51, 102, 153, 255}, 0},
        {"a corner", 2, 61, {51, 102, 153, 255}, 0},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
}

} // namespace
