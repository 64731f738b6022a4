// The deferred shading's hand-over to the screen target set: a transmitting shader gets
// the main light, the scene scale and each cascade's matrix and cell offset, and gives up
// its cascade maps afterwards; any other shader is left alone.
#include "engine/shader/SSSTransmitAccessory.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "game/render/SceneRenderSystems.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::CountedOwner;
using shadertest::ShaderRig;

TEST(ScreenTargetTransmission, TheTransmittingShaderTakesTheLightAndCascadesAndGivesUpItsMaps) {
    RegisterSSSTransmitCreator();
    ShaderRig rig;
    AccessoryShader sssShader = shadertest::MakeAccessoryShader(
        rig, {{"SSSTransmit", 0, {{"SeparateSpec", 1}, {"Transmit", 1}, {"DepthInMRT", 0}, {"DepthMapType", 6}}}},
        {fixtures::ShaderSampler{28, 0, 4, 4, "sDepth"}});
    AccessoryShader plain = shadertest::MakeAccessoryShader(rig, {});
    ASSERT_NE(sssShader.shader, nullptr);
    ASSERT_NE(plain.shader, nullptr);
    auto* sss = static_cast<CSSSTransmitAccessory*>(sssShader.Find("SSSTransmit"));

    // Maps left from an earlier frame: the hand-over holds them only for the shading.
    CountedOwner stale;
    stale.m_refCount = 1;
    const auto* staleView = reinterpret_cast<const S_TEXTURE_BINDING*>(std::uintptr_t{0x100});
    sss->SetSssDepthTexture(0, staleView, &stale);
    sss->SetSssDepthTexture(1, staleView, &stale);
    ASSERT_EQ(stale.m_refCount, 3u);

    ShadowMapperFits fits;
    ResetShadowMapperFits(&fits);
    CCascadeShadowMapper cascades{nullptr, &fits, nullptr};
    cascades.m_cascadeMatrices[1] = Matrix44{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    cascades.m_atlasOffsets[1] = Vector4{0.5f, 0.5f, 0.25f, 0};

    const CScreenTargetSet set;
    const Vector4 direction{0, -1, 0, 0}, colour{1, 0.9f, 0.8f, 1};
    EXPECT_FALSE(set.Transmission(0, direction, colour, plain.shader, &cascades)) << "no accessory, nothing set";
    EXPECT_FALSE(set.Transmission(0, direction, colour, nullptr, &cascades));
    ASSERT_TRUE(set.Transmission(0, direction, colour, sssShader.shader, &cascades));
    EXPECT_EQ(sss->m_lightDirection.y, -1.0f);
    EXPECT_EQ(sss->m_lightColor.z, 0.8f);
    EXPECT_EQ(sss->m_sceneScale, 100.0f);
    // Cascade 1's clip space taken to texture space: x scaled by 2 then halved.
    EXPECT_EQ(sss->m_worldToTexture[1].m[0][0], 1.0f);
    EXPECT_EQ(sss->m_worldToTexture[1].m[1][1], -1.0f);
    EXPECT_EQ(sss->m_cascadeOffset[1].z, 0.25f);
    // Without a shadow system there are no maps: the stale ones are let go.
    EXPECT_EQ(sss->m_depthViews[0], nullptr);
    EXPECT_EQ(sss->m_depthViews[1], nullptr);
    EXPECT_EQ(stale.m_refCount, 1u);

    sss->SetSssDepthTexture(0, staleView, &stale);
    sss->SetSssDepthTexture(1, staleView, &stale);
    CScreenTargetSet::TransmissionOff(sssShader.shader);
    EXPECT_EQ(sss->m_depthViews[0], nullptr);
    EXPECT_EQ(sss->m_depthViews[1], nullptr);
    EXPECT_EQ(stale.m_refCount, 1u) << "both cascade slots released";
    CScreenTargetSet::TransmissionOff(plain.shader);
    CScreenTargetSet::TransmissionOff(nullptr);
}

} // namespace
