// The screen-space reflection shaders: the setters' clamps, the fade and step terms (0
// where a ramp is empty or a divisor would be 0), the textures held and bound, and the
// merge's two extra textures.
#include "engine/graphics/TextureBinding.h"
#include "game/render/ReflectionShaders.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::ShaderRig;

// Gives sampler ids 128, 129 and 130 the slots 1, 2 and 3; the terms test relies on this when it
// looks for id 129 in m_pendingTextures[2].
CRealtimeLocalReflectionShader* MakeRlr(ShaderRig& rig) {
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library(
        {}, {fixtures::ShaderSampler{128, 0, 1, 1, "sDepth"}, fixtures::ShaderSampler{129, 0, 2, 2, "sNormal"},
             fixtures::ShaderSampler{130, 0, 3, 3, "sColour"}});
    return static_cast<CRealtimeLocalReflectionShader*>(rig.Make<CRealtimeLocalReflectionShader>(
        fixtures::WriteShaderLibrary(lib), CRealtimeLocalReflectionShader::ConstantTable()));
}

TEST(RealtimeLocalReflectionShader, SettersClampTheirValues) {
    ShaderRig rig;
    CRealtimeLocalReflectionShader* rlr = MakeRlr(rig);
    ASSERT_NE(rlr, nullptr);
    std::uint32_t steps = 0, refinement = 0;
    float split = 0;
    // Reads the values of a new shader before any setter runs; the first draw of the terms test
    // depends on the same 50 steps and 0.5 split.
    rlr->GetTracing(&steps, &split, &refinement);
    EXPECT_EQ(steps, 50u);
    EXPECT_EQ(split, 0.5f);
    EXPECT_EQ(refinement, 1u);
    // Each argument is out of range: the step count and the refinement are raised from 0 to 1, and
    // the split is cut from 1.5 to 1.
    rlr->SetTracing(0, 1.5f, 0);
    rlr->GetTracing(&steps, &split, &refinement);
    EXPECT_EQ(steps, 1u);
    EXPECT_EQ(split, 1.0f);
    EXPECT_EQ(refinement, 1u);
    rlr->SetFade(0.8f, 2.0f);
    EXPECT_EQ(rlr->m_fadeEnd, 1.0f);
    EXPECT_EQ(rlr->m_fadeStart, 0.8f);
    // A start past the end is pulled down to it, which leaves an empty ramp at 0.3 instead of a
    // reversed one.
    rlr->SetFade(0.9f, 0.3f);
    EXPECT_EQ(rlr->m_fadeStart, 0.3f) << "the start at most the end";
    rlr->SetEdgeFade(0.7f);
    EXPECT_EQ(rlr->m_edgeFade, 0.5f);
    rlr->SetEdgeFade(-1.0f);
    EXPECT_EQ(rlr->m_edgeFade, 0.0f);
}

TEST(RealtimeLocalReflectionShader, TermsFromTheFirstTextureAndNoDivisionByZero) {
    ShaderRig rig;
    CRealtimeLocalReflectionShader* rlr = MakeRlr(rig);
    ASSERT_NE(rlr, nullptr);
    S_TEXTURE_BINDING normal{};
    // Width and height differ so that a term using the wrong one shows: the first trace term needs
    // the height alone, the second the ratio 1280 / 720.
    normal.m_width = 1280;
    normal.m_height = 720;
    shadertest::CountedOwner owner;
    owner.m_refCount = 1;
    rlr->SetResource(129, &normal, &owner);
    EXPECT_EQ(owner.m_refCount, 2u);
    rig.Draw(rlr);
    CShaderConstantSet* set = rlr->m_constantSet;
    EXPECT_EQ(rlr->m_pendingTextures[2], &normal);
    shadertest::Float4 trace = shadertest::AccessoryShader::Get(set, kRlrTraceParam);
    EXPECT_FLOAT_EQ(trace[0], 2.0f / 720.0f);
    EXPECT_FLOAT_EQ(trace[1], 1280.0f / 720.0f);
    // Read as x * scale + offset, these two terms give 0 at x = -0.5 and 1 at x = 1, a fade ramp
    // 1.5 long.
    EXPECT_FLOAT_EQ(trace[2], 1.0f / 1.5f);
    EXPECT_FLOAT_EQ(trace[3], 0.5f / 1.5f);
    // 50 steps split at 0.5: k = 25, 1 / 25 and -1; edge fade 0.2: 10 and -4.
    const shadertest::Float4 step = shadertest::AccessoryShader::Get(set, kRlrStepParam);
    EXPECT_FLOAT_EQ(step[0], 1.0f / 25.0f);
    EXPECT_FLOAT_EQ(step[1], -1.0f);
    EXPECT_FLOAT_EQ(step[2], 10.0f);
    EXPECT_FLOAT_EQ(step[3], -4.0f);
    // An empty fade ramp, a split at every step and no edge fade: all those terms 0.
    rlr->SetFade(0.5f, 0.5f);
    // The split lands on step 10 of 10, so no steps are left after it to divide by, and both split
    // terms must come out as 0.
    rlr->SetTracing(10, 1.0f, 1);
    rlr->SetEdgeFade(0.0f);
    rig.Draw(rlr);
    // The earlier values are a copy taken after the first draw, so the constants have to be
    // fetched again to see the new settings.
    trace = shadertest::AccessoryShader::Get(set, kRlrTraceParam);
    EXPECT_EQ(trace[2], 0.0f);
    EXPECT_EQ(trace[3], 0.0f);
    EXPECT_EQ(shadertest::AccessoryShader::Get(set, kRlrStepParam), (shadertest::Float4{0, 0, 0, 0}));
    // The binding and its owner are destroyed before the rig, so the shader must let go of both
    // while they still exist.
    rlr->SetResource(129, nullptr, nullptr);
    EXPECT_EQ(owner.m_refCount, 1u);
}

// One owner stands behind both textures, so its count goes from 1 to 3 if each SetResource takes
// its own reference, and returns to 1 only when both ids are cleared.
TEST(MergeRLRShader, HoldsTheReflectionAndTheSecondTexture) {
    ShaderRig rig;
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library(
        {}, {fixtures::ShaderSampler{17, 0, 5, 5, "sReflection"}, fixtures::ShaderSampler{6, 0, 6, 6, "sSecond"}});
    auto* merge = static_cast<CMergeRLRShader*>(
        rig.Make<CMergeRLRShader>(fixtures::WriteShaderLibrary(lib), CMergeRLRShader::ConstantTable()));
    ASSERT_NE(merge, nullptr);
    shadertest::CountedOwner owner;
    owner.m_refCount = 1;
    S_TEXTURE_BINDING reflection{}, second{};
    merge->SetResource(17, &reflection, &owner);
    merge->SetResource(6, &second, &owner);
    EXPECT_EQ(owner.m_refCount, 3u);
    ASSERT_TRUE(merge->Begin());
    merge->Apply();
    // The index is the sampler's slot, not its id: id 17 was given slot 5, while id 6 has slot 6.
    EXPECT_EQ(merge->m_pendingTextures[5], &reflection);
    EXPECT_EQ(merge->m_pendingTextures[6], &second);
    merge->End();
    merge->SetResource(17, nullptr, nullptr);
    merge->SetResource(6, nullptr, nullptr);
    EXPECT_EQ(owner.m_refCount, 1u);
}

} // namespace
