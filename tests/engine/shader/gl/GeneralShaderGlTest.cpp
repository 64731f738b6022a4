// The general shader on the OpenGL backend: a constant that only the library entry's
// initial-value block names, with its default, read by a pixel test program.
#include "engine/shader/GeneralShader.h"
#include "tests/engine/shader/gl/FlatProgramGl.h"
#include "tools/fixtures/ShaderInitialValues.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

using GeneralShaderGl = gltest::FlatProgramGl;

TEST_F(GeneralShaderGl, TheBlocksDefaultReachesThePixelProgram) {
    fixtures::ShaderLibrary lib;
    lib.techniques = {std::array<std::uint32_t, 12>{}};
    lib.globalMask = kGlobalMaskBits;
    lib.programs[0] = {TestProgram("Flat.vs.cso")};
    lib.programs[1] = {TestProgram("GeneralFlat.ps.cso")};
    ASSERT_FALSE(lib.programs[0][0].empty() || lib.programs[1][0].empty());
    lib.samplerTables = {{}};
    fixtures::ShaderPass pass;
    pass.programs = {0, 0, -1, -1, -1, -1};
    lib.passes = {pass};
    fixtures::InitialValueBlock block;
    block.constants = {{0, kShaderFloat4, 0, "cTint", {0.2f, 0.6f, 1.0f, 1.0f}}};
    lib.initialValues = fixtures::WriteInitialValues(block);
    ASSERT_NE(MakeShaderFrom<CGeneralShader>(fixtures::WriteShaderLibrary(lib)), nullptr);
    const std::vector<std::uint8_t> image = DrawFrame();
    // 0.2, 0.6, 1.0 of 255: (51, 153, 255), exact.
    const gltest::GlFrameProbe probes[] = {
        {"frame centre", 32, 32, {51, 153, 255, 255}, 0},
        {"a corner", 2, 61, {51, 153, 255, 255}, 0},
    };
    ExpectProbes(image, probes, sizeof probes / sizeof probes[0]);
}

} // namespace
