// The OC character shader over a recording device: its four user parameters' defaults,
// the frame-copy binding and the resource its apply hands on.
#include "engine/shader/AccessoryConstants.h"
#include "game/action/model/OcShader.h"
#include "tests/engine/shader/ShaderRig.h"

#include <gtest/gtest.h>

namespace {

// Builds the shader once from the standard program library and reads its state straight after,
// with no apply or draw in between, so the values checked are those left by set-up alone.
TEST(OcShader, SetUpGivesEveryUserParameterItsDefaultAndDeclaresBinding128) {
    shadertest::ShaderRig rig;
    fixtures::ShaderLibrary library = shadertest::StandardProgramLibrary();
    fzgl::CShader* shader = rig.Make<CVeskOcShader>(fixtures::WriteShaderLibrary(library), CVeskOcShader::ConstantTable());
    ASSERT_NE(shader, nullptr);
    auto* oc = static_cast<CVeskOcShader*>(shader);
    // One row for each user parameter, in the index order of UserParameterName; the loop indexes
    // it by kUserParameters, so a fifth parameter needs a fifth row.
    const float expected[4][4] = {{1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}};
    for (std::uint32_t i = 0; i < CVeskOcShader::kUserParameters; ++i) {
        SCOPED_TRACE(CVeskOcShader::UserParameterName(i));
        const std::int32_t index = fzgl::FindShaderParameterByName(shader->m_constantSet, -1, CVeskOcShader::UserParameterName(i));
        // Stops the test on a negative index, which the cast below would turn into a huge slot
        // number.
        ASSERT_GE(index, 0);
        const fzgl::S_FLOAT4 v = fzgl::SlotFloat4(shader->m_constantSet, static_cast<std::uint32_t>(index));
        EXPECT_EQ(v.x, expected[i][0]);
        EXPECT_EQ(v.y, expected[i][1]);
        // For a parameter of another width, the last two columns of its row are filler and go
        // uncompared.
        if (CVeskOcShader::UserParameterFloats(i) == 4) {
            EXPECT_EQ(v.z, expected[i][2]);
            EXPECT_EQ(v.w, expected[i][3]);
        }
    }
    const fzgl::S_SAMPLER_BLOCK_ENTRY& frameCopy = shader->m_samplerBlock.banks[0][fzgl::SamplerPlace(128)];
    EXPECT_EQ(frameCopy.textureSlot, 0u);
    EXPECT_EQ(frameCopy.samplerSlot, 0u);
    EXPECT_EQ(oc->GetFrameCopyTexture(), nullptr) << "no frame copy until the coordinator binds one";
}

} // namespace
