// The GLSL rewrites on small programs, for the paths the fixture shaders do not take.
#include "tools/shadertool/ShaderToolGlsl.h"

#include <gtest/gtest.h>

namespace {

plat::ShaderResourceBinding GlslTestBinding(const char* name, std::uint32_t type, std::uint32_t slot) {
    plat::ShaderResourceBinding b;
    b.name = name;
    b.type = type;
    b.bindPoint = slot;
    return b;
}

// A combined name that two (texture, sampler) splits explain is refused rather than
// bound to a guess; so is a seventeenth pair, which would run into the next stage's
// units.
TEST(ShaderToolGlsl, SamplerPairsThatCannotBeToldOrPlacedAreRefused) {
    plat::ShaderReflection r;
    r.stage = plat::ShaderStage::kPixel;
    r.resources = {GlslTestBinding("a", plat::kShaderInputTexture, 0), GlslTestBinding("ab", plat::kShaderInputTexture, 1),
                   GlslTestBinding("bc", plat::kShaderInputSampler, 0), GlslTestBinding("c", plat::kShaderInputSampler, 1)};
    shadertool::ReflectExtras extras;
    extras.textureNames = {"a", "ab"};
    extras.samplerNames = {"bc", "c"};
    std::string error;
    std::string ambiguous = "#version 450\nlayout(binding = 0) uniform sampler2D SPIRV_Cross_Combinedabc;\n";
    EXPECT_FALSE(shadertool::AssignSamplerUnits(ambiguous, r, extras, error));
    EXPECT_NE(error.find("SPIRV_Cross_Combinedabc"), std::string::npos) << error;

    r.samplerPairs.clear();
    std::string many = "#version 450\n";
    for (int i = 0; i < 17; ++i) many += "layout(binding = 0) uniform sampler2D SPIRV_Cross_Combinedabbc;\n";
    EXPECT_FALSE(shadertool::AssignSamplerUnits(many, r, extras, error));
    EXPECT_NE(error.find("16"), std::string::npos) << error;

    r.samplerPairs.clear();
    std::string one = "#version 450\nlayout(binding = 1) uniform sampler2DArray SPIRV_Cross_Combinedabbc;\n";
    ASSERT_TRUE(shadertool::AssignSamplerUnits(one, r, extras, error)) << error;
    EXPECT_NE(one.find("layout(binding = 64) uniform sampler2DArray SPIRV_Cross_Combinedabbc;"), std::string::npos) << one;
    ASSERT_EQ(r.samplerPairs.size(), 1u);
    EXPECT_EQ(r.samplerPairs[0].textureSlot, 1u);
    EXPECT_EQ(r.samplerPairs[0].samplerSlot, 0u);
}

// An output over several locations (a matrix, an array) is declared at its first; the
// later elements are named by index for stream output.
TEST(ShaderToolGlsl, OutputsOverSeveralLocationsAreNamedByElement) {
    plat::ShaderReflection r;
    r.stage = plat::ShaderStage::kVertex;
    shadertool::ReflectExtras extras;
    for (std::uint32_t i = 0; i < 3; ++i) {
        plat::ShaderSignatureElement e;
        e.semanticName = "TEXCOORD";
        e.semanticIndex = 4 + i;
        r.outputs.push_back(e);
        extras.outputLocations.push_back(4 + i);
        extras.outputBuiltIns.push_back("");
    }
    plat::ShaderSignatureElement position;
    position.semanticName = "SV_Position";
    r.outputs.push_back(position);
    extras.outputLocations.push_back(shadertool::kNoLocation);
    extras.outputBuiltIns.push_back("gl_Position");
    const std::string glsl = "#version 450\nlayout(location = 0) out vec2 uv;\nlayout(location = 4) out vec4 frame[3];\n";
    std::string error;
    ASSERT_TRUE(shadertool::NameOutputs(glsl, r, extras, error)) << error;
    ASSERT_EQ(r.outputNames.size(), 4u);
    EXPECT_EQ(r.outputNames[0].varying, "frame");
    EXPECT_EQ(r.outputNames[1].varying, "frame[1]");
    EXPECT_EQ(r.outputNames[2].varying, "frame[2]");
    EXPECT_EQ(r.outputNames[3].varying, "gl_Position");

    // An output the GLSL does not declare is an error, not an empty name.
    plat::ShaderReflection missing = r;
    missing.outputNames.clear();
    extras.outputLocations[0] = 2;
    const std::string none = "#version 450\nlayout(location = 4) out vec4 frame[3];\n";
    EXPECT_FALSE(shadertool::NameOutputs(none, missing, extras, error));
}

// The domain program's own input layout comes first; without one, the modes follow
// #version.
TEST(ShaderToolGlsl, TessellationModesFollowTheInputLayout) {
    std::string withLayout = "#version 450\nlayout(quads) in;\nvoid main() {}\n";
    shadertool::AddTessellationModes(withLayout, "equal_spacing, ccw");
    EXPECT_EQ(withLayout, "#version 450\nlayout(quads) in;\nlayout(equal_spacing, ccw) in;\nvoid main() {}\n");
    std::string bare = "#version 450\nvoid main() {}\n";
    shadertool::AddTessellationModes(bare, "fractional_even_spacing, cw, point_mode");
    EXPECT_EQ(bare, "#version 450\nlayout(fractional_even_spacing, cw, point_mode) in;\nvoid main() {}\n");
}

}  // namespace
