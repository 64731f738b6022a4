// Subsurface transmission: depth maps placed and cascades uploaded per "DepthMapType",
// the default scale, the clip-to-texture matrix, refused records and held depth owners.
#include "engine/shader/SSSTransmitAccessory.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using fixtures::ShaderSampler;
using shadertest::AccessoryShader;
using shadertest::CountedOwner;
using shadertest::Float4;
using shadertest::ShaderRig;
using Keys = std::vector<std::pair<std::string, std::uint32_t>>;

class SSSTransmit : public ::testing::Test {
protected:
    void SetUp() override { RegisterSSSTransmitCreator(); }
    // The four keys are what the creator demands of a record. Only "DepthMapType" varies, so
    // differences between cases come from that value alone.
    AccessoryShader Make(std::uint32_t type) {
        return shadertest::MakeAccessoryShader(
            rig, {{"SSSTransmit", 0, {{"SeparateSpec", 1}, {"Transmit", 1}, {"DepthInMRT", 0}, {"DepthMapType", type}}}},
            {ShaderSampler{28, 0, 4, 4, "sDepth"}});
    }
    ShaderRig rig;
};

TEST_F(SSSTransmit, DepthViewsAndCascadesByMapType) {
    struct Case {
        std::uint32_t type;
        std::uint32_t views, cascades;
    } const cases[] = {{6, 1, 2}, {16, 2, 2}, {18, 4, 4}, {0, 1, 1}, {99, 1, 0}};
    // Made-up addresses: the views need only be distinct and non-null, so nothing here may read
    // through them.
    const auto* v0 = reinterpret_cast<const S_TEXTURE_BINDING*>(std::uintptr_t{0x100});
    const auto* v1 = reinterpret_cast<const S_TEXTURE_BINDING*>(std::uintptr_t{0x200});
    for (const Case& c : cases) {
        AccessoryShader a = Make(c.type);
        ASSERT_NE(a.shader, nullptr);
        auto* sss = static_cast<CSSSTransmitAccessory*>(a.Find("SSSTransmit"));
        EXPECT_FLOAT_EQ(a.Own("sssScl")[0], 116.875f) << "the default falloff";
        // Four views are handed over for each type, so the number placed below is limited by the
        // map type and not by what was supplied.
        for (std::int32_t i = 0; i < 4; ++i) sss->SetSssDepthTexture(i, i % 2 ? v1 : v0, nullptr);
        // Building and setting may leave entries and dirty marks behind. Both are reset here so
        // that the counts below come from Apply alone.
        for (const S_TEXTURE_BINDING*& t : a.shader->m_pendingTextures) t = kNoPendingTexture;
        a.CleanOwn();
        sss->Apply(a.shader);
        std::uint32_t placed = 0;
        for (std::uint32_t s = 4; s < 8; ++s) placed += a.shader->m_pendingTextures[s] != kNoPendingTexture;
        EXPECT_EQ(placed, c.views) << "type " << c.type;
        const S_SHADER_CONSTANT_SLOT* w2s = a.shader->m_constantSet->Slot(a.Index("mTrsW2S"));
        EXPECT_EQ(a.OwnDirty("mTrsW2S"), c.cascades > 0) << "type " << c.type;
        // Type 99 uploads no cascade, and then the slot's range says nothing about Apply, so it is
        // left unchecked.
        if (c.cascades) {
            EXPECT_EQ(w2s->dirtyCount, c.cascades) << "type " << c.type;
        }
        EXPECT_EQ(a.OwnDirty("vCOffset"), c.cascades > 0);
    }
}

TEST_F(SSSTransmit, ClipToTextureMatrixAndSceneScale) {
    AccessoryShader a = Make(6);
    ASSERT_NE(a.shader, nullptr);
    auto* sss = static_cast<CSSSTransmitAccessory*>(a.Find("SSSTransmit"));
    Matrix44 m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    sss->SetSssWorldToTexture(m, 1);
    // The input is the identity, so the stored matrix is the clip-to-texture step itself: x
    // becomes 0.5x + 0.5 and y becomes -0.5y + 0.5. Clip corner (-1, 1) lands on (0, 0) and (1,
    // -1) on (1, 1).
    const Matrix44& t = sss->m_worldToTexture[1];
    EXPECT_EQ(t.m[0][0], 0.5f);
    EXPECT_EQ(t.m[1][1], -0.5f);
    EXPECT_EQ(t.m[3][0], 0.5f);
    EXPECT_EQ(t.m[3][1], 0.5f);
    EXPECT_EQ(t.m[2][2], 1.0f);
    const Matrix44 before = sss->m_worldToTexture[0];
    // Four cascades have indices 0 to 3, so 4 and -1 are ignored, as is depth index 7.
    sss->SetSssWorldToTexture(Matrix44{}, 4);
    sss->SetSssWorldToTexture(Matrix44{}, -1);
    sss->SetSssDepthTexture(7, nullptr, nullptr);
    EXPECT_EQ(std::memcmp(&before, &sss->m_worldToTexture[0], sizeof before), 0);
    sss->SetSssSceneScale(4);
    sss->SetSssFalloffA(0.5f);
    sss->SetSssFalloffB(0.5f);
    sss->Apply(a.shader);
    EXPECT_EQ(a.Own("sssScnScl"), (Float4{4, 0.25f, 0.02f, 0}));
    EXPECT_EQ(a.Own("sssScl")[0], 8.25f);
}

TEST_F(SSSTransmit, RecordsNeedAllFourKeysAndOwnersAreHeld) {
    for (const char* left : {"SeparateSpec", "Transmit", "DepthInMRT", "DepthMapType"}) {
        Keys keys;
        for (const char* k : {"SeparateSpec", "Transmit", "DepthInMRT", "DepthMapType"}) {
            // The other three keys stay present, so the refusal can only come from the missing
            // one.
            if (std::string(k) != left) keys.push_back({k, 1});
        }
        EXPECT_EQ(shadertest::MakeAccessoryShader(rig, {{"SSSTransmit", 0, keys}}).shader, nullptr) << left;
    }
    AccessoryShader a = Make(16);
    ASSERT_NE(a.shader, nullptr);
    CountedOwner owner;
    owner.m_refCount = 1;
    a.shader->SetResource(28, nullptr, &owner);
    static_cast<CSSSTransmitAccessory*>(a.Find("SSSTransmit"))->SetSssDepthTexture(1, nullptr, &owner);
    // One reference from the test, one from the resource and one from the depth texture, although
    // both views are null.
    EXPECT_EQ(owner.m_refCount, 3u);
    a.shader->Release();
    // The list still names the released shader. Clearing it keeps the rig, which outlives this
    // test's owner, from releasing the shader again.
    rig.shaders.clear();
    EXPECT_EQ(owner.m_refCount, 1u);
}

} // namespace
