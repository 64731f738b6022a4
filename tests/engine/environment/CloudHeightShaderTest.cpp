// The cloud density pass on recorded command words: the density scale from thresholds
// and weights, one quad drawn with the states switched off, and every state put back.
#include "engine/environment/CloudHeightShader.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::ShaderRig;

// Room is 1 minus the threshold, held to at least 0.001, and the scale is weight over room: 1 / (1
// - 0.8) = 5 and 2 / (1 - 0.6) = 5. A threshold of 1.5 would make the room negative, so the floor
// applies there too and gives 4 / 0.001 = 4000.
TEST(CloudDensity, ScaleIsWeightOverTheRoomAboveTheThreshold) {
    const float thresholds[4] = {0.8f, 0.6f, 1.0f, 1.5f}, weights[4] = {1, 2, 3, 4};
    float scale[4];
    CloudDensityScale(scale, thresholds, weights);
    EXPECT_FLOAT_EQ(scale[0], 5.0f);
    EXPECT_FLOAT_EQ(scale[1], 5.0f);
    EXPECT_FLOAT_EQ(scale[2], 3000.0f) << "no room left reads as 0.001";
    EXPECT_FLOAT_EQ(scale[3], 4000.0f);
}

TEST(CloudHeightShader, DrawsOneQuadAndRestoresEveryStateItTurnedOff) {
    ShaderRig rig;
    // The 2 puts the cloud sampler in slot 2, which the texture check in the loop expects back.
    fixtures::ShaderLibrary lib = AccessoryShader::Library({}, {{kCloudTextureSampler, 0, 2, 0, "sCloud"}});
    AccessoryShader a{rig, rig.Make<CCloudHeightShader>(fixtures::WriteShaderLibrary(lib),
                                                        &CCloudHeightShader::ConstantTable())};
    auto* pass = static_cast<CCloudHeightShader*>(a.shader);
    ASSERT_NE(pass, nullptr);
    CDX11Texture* cloud = rig.gfx->CreateShaderTexture(8, 8, 1, 0, 0);
    ASSERT_NE(cloud, nullptr);
    // Only z is made negative, so the later {1, 1, 0, 1} shows the clamp on z while the untouched
    // components keep their value of 1.
    pass->DensityVectorA[2] = -3.0f;

    struct States {
        std::uint32_t cull;
        bool depthWrite, depthTest, alphaTest, blend;
    };
    // The last row already holds what the pass draws with, cull mode 1 and the rest off, so it
    // covers the case where no switch is needed.
    for (const States& s : {States{2, true, true, true, true}, States{3, false, true, false, true},
                            States{1, false, false, false, false}}) {
        rig.gfx->m_states.SetCullMode(s.cull);
        rig.gfx->m_states.SetDepthWrite(s.depthWrite);
        rig.gfx->m_states.SetDepthTest(s.depthTest);
        rig.gfx->m_states.SetAlphaTest(s.alphaTest);
        rig.gfx->m_states.SetBlendEnable(0, s.blend);
        ASSERT_TRUE(pass->BeginDensity());
        // The mark comes after the state setup and BeginDensity, so the words counted below are
        // those Draw itself records. They are read before EndDensity, which means the restoring
        // commands must come from Draw too.
        const std::uint32_t* from = rig.Mark();
        pass->Draw(&cloud->m_binding, nullptr);
        const auto words = rig.Since(from);
        pass->EndDensity();
        SCOPED_TRACE(s.cull);
        if (s.cull == 2) {
            int texturedAt = -1;
            // High() packs the stage in its low byte and the slot above it, hence the shift by 8.
            // The 64-bit operand identifies the texture by its sampler word.
            for (const auto& c : shadertest::OfOp(words, kGfxSetTexture))
                if ((c.High() & 0xFF) == kGfxPixelStage && c.Operand64(1) == cloud->m_binding.m_samplerWord)
                    texturedAt = static_cast<int>(c.High() >> 8);
            EXPECT_EQ(texturedAt, 2) << "the cloud texture at its sampler's slot";
        }
        const auto draws = shadertest::OfOp(words, kGfxDraw);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].High(), 4u) << "a strip";
        EXPECT_EQ(rig.gfx->m_states.cullMode, s.cull);
        EXPECT_EQ(rig.gfx->m_states.depthWrite != 0, s.depthWrite);
        EXPECT_EQ(rig.gfx->m_states.depthTest != 0, s.depthTest);
        EXPECT_EQ(rig.gfx->m_states.alphaTest != 0, s.alphaTest);
        EXPECT_EQ(rig.gfx->m_states.blendEnable[0] != 0, s.blend);
        // Each state is switched only where it differs: off and back, or not at all.
        EXPECT_EQ(shadertest::OfOp(words, kGfxSetCullMode).size(), s.cull == 1 ? 0u : 2u);
        EXPECT_EQ(shadertest::OfOp(words, kGfxSetDepthWrite).size(), s.depthWrite ? 2u : 0u);
    }
    shadertest::ExpectNear4(a.Own("vDensityScale"), {5, 5, 5, 5}, 1e-5f, "scale");
    shadertest::ExpectNear4(a.Own("vDensityVectorA"), {1, 1, 0, 1}, 0, "raised to at least 0");
    shadertest::ExpectNear4(a.Own("vCloudRecordA"), {0, 0, 0, 0}, 0, "no record");

    // The stage's record carries its two vectors at bytes 176 and 192.
    alignas(16) std::uint8_t record[208] = {};
    const float ra[4] = {1, 2, 3, 4}, rb[4] = {5, 6, 7, 8};
    // Two vectors of 16 bytes at 176 and 192 end exactly at the record's 208 bytes. Their values
    // differ, so reading record B from the wrong offset would show.
    std::memcpy(record + 176, ra, sizeof ra);
    std::memcpy(record + 192, rb, sizeof rb);
    ASSERT_TRUE(pass->BeginDensity());
    pass->Draw(&cloud->m_binding, record);
    pass->EndDensity();
    shadertest::ExpectNear4(a.Own("vCloudRecordB"), {5, 6, 7, 8}, 0, "record B");

    // Without a texture nothing is drawn and no state is touched.
    ASSERT_TRUE(pass->BeginDensity());
    const std::uint32_t* from = rig.Mark();
    pass->Draw(nullptr, record);
    const auto none = rig.Since(from);
    pass->EndDensity();
    EXPECT_TRUE(shadertest::OfOp(none, kGfxDraw).empty());
    EXPECT_TRUE(shadertest::OfOp(none, kGfxSetCullMode).empty());
    ReleaseRefLocked(cloud);
}

} // namespace
