// The skin filter's shader: its set-up values and kernel, the constants Apply writes
// (the texel offset only while the program does not take it itself, the kernel only when
// it changed), the textures it holds, and the projection values worked out by hand.
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/AccessoryConstants.h"
#include "game/render/SubsurfaceFilterShader.h"
#include "source/system/Settings.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace fzgl;
using shadertest::ShaderRig;

CQ7Shader* MakeFilter(ShaderRig& rig) {
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library(
        {}, {fixtures::ShaderSampler{128, 0, 1, 1, "sDepth"}, fixtures::ShaderSampler{129, 0, 2, 2, "sColour"},
             fixtures::ShaderSampler{130, 0, 3, 3, "sMask"}});
    return static_cast<CQ7Shader*>(rig.Make<CQ7Shader>(fixtures::WriteShaderLibrary(lib), CQ7Shader::ConstantTable()));
}

TEST(SubsurfaceFilterShader, SetUpValuesAndTheKernelApplyWrites) {
    ShaderRig rig;
    CQ7Shader* sss = MakeFilter(rig);
    ASSERT_NE(sss, nullptr);
    EXPECT_EQ(sss->m_width, 0.012f);
    EXPECT_EQ(sss->m_distanceScale, 100.0f);
    EXPECT_EQ(sss->m_falloff[1], 0.37f);
    EXPECT_EQ(sss->m_strength[2], 0.28f);
    ASSERT_EQ(sss->m_kernel.count, 25u);
    EXPECT_EQ(sss->m_kernel.samples[0].w, 0.0f);
    EXPECT_FLOAT_EQ(sss->m_kernel.samples[1].w, -3.0f);

    rig.Draw(sss);
    CShaderConstantSet* set = sss->m_constantSet;
    EXPECT_EQ(SlotInt(set, kSssSampleCount), 25);
    EXPECT_EQ(std::memcmp(sss->m_kernelBlock, sss->m_kernel.samples, 25 * sizeof(Vector4)), 0);
    EXPECT_FLOAT_EQ(shadertest::AccessoryShader::Get(set, kSssWidth)[0], 0.012f);
    EXPECT_FLOAT_EQ(shadertest::AccessoryShader::Get(set, kSssInvDistanceScale)[0], 0.01f);
    const shadertest::Float4 texel = shadertest::AccessoryShader::Get(set, kSssTexelOffset);
    // Half a pixel of the screen the settings give.
    EXPECT_FLOAT_EQ(texel[0], 0.5f / static_cast<float>(GetResolutionWidth()));
    EXPECT_FLOAT_EQ(texel[1], 0.5f / static_cast<float>(GetResolutionHeight()));

    // A shorter kernel replaces the count and its samples; the program's own texel offset
    // (variant 1) leaves the constant alone.
    sss->RebuildKernel(11);
    sss->m_variants[0] = 1;
    sss->m_distanceScale = 0.0f;
    SetConstantVectorCached(set, kSssTexelOffset, shadertest::Float4{7, 7, 7, 7}.data());
    rig.Draw(sss);
    EXPECT_EQ(SlotInt(set, kSssSampleCount), 11);
    EXPECT_FLOAT_EQ(sss->m_kernelBlock[1].w, -2.0f);
    EXPECT_EQ(shadertest::AccessoryShader::Get(set, kSssTexelOffset)[0], 7.0f);
    EXPECT_EQ(shadertest::AccessoryShader::Get(set, kSssInvDistanceScale)[0], 0.0f) << "no scale, no division";
}

TEST(SubsurfaceFilterShader, HoldsItsThreeTexturesAndMatchesOnThreeWords) {
    ShaderRig rig;
    CQ7Shader* sss = MakeFilter(rig);
    ASSERT_NE(sss, nullptr);
    shadertest::CountedOwner owner;
    owner.m_refCount = 1;
    S_TEXTURE_BINDING depth{}, mask{};
    sss->SetResource(128, &depth, &owner);
    sss->SetResource(130, &mask, &owner);
    EXPECT_EQ(owner.m_refCount, 3u);
    rig.Draw(sss);
    EXPECT_EQ(sss->m_pendingTextures[1], &depth);
    EXPECT_EQ(sss->m_pendingTextures[3], &mask);
    sss->SetResource(128, nullptr, nullptr);
    sss->SetResource(130, nullptr, nullptr);
    EXPECT_EQ(owner.m_refCount, 1u);

    const std::uint32_t a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 9}, c[4] = {1, 2, 8, 4};
    EXPECT_TRUE(sss->MatchesParameterSet(reinterpret_cast<const std::uint8_t*>(a), reinterpret_cast<const std::uint8_t*>(b)));
    EXPECT_FALSE(sss->MatchesParameterSet(reinterpret_cast<const std::uint8_t*>(a), reinterpret_cast<const std::uint8_t*>(c)));
}

TEST(SubsurfaceFilterShader, ProjectionValues) {
    // near 1, far 101, depth range 1, a 90-degree field at aspect 2:
    // 101 / -100, 101 / 100, tan 45 x 2, tan 45.
    float p[4];
    CQ7Shader::ProjectionValues(1.0f, 101.0f, 1.0f, 1.5707964f, 2.0f, p);
    EXPECT_FLOAT_EQ(p[0], -1.01f);
    EXPECT_FLOAT_EQ(p[1], 1.01f);
    EXPECT_FLOAT_EQ(p[2], 2.0f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);
    // Planes that meet give no division by zero.
    CQ7Shader::ProjectionValues(5.0f, 5.0f, 1.0f, 1.0f, 1.0f, p);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_EQ(p[1], 0.0f);
}

} // namespace
