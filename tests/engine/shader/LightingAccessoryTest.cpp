// The lighting extras: "cRim" derived only while its parameters changed, the emissive
// pulse over the engine timer, the light probe's bound coefficients and switches, the
// material scaler's start values, and the precomputed-light textures' owners and slots.
#include "engine/shader/EmissiveMapAccessory.h"
#include "engine/shader/LightProbeAccessory.h"
#include "engine/shader/MaterialScalerAccessory.h"
#include "engine/shader/PrecomputedPixelLightAccessory.h"
#include "engine/shader/RimLightingAccessory.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::CountedOwner;
using shadertest::Float4;
using shadertest::ShaderRig;

// Registers the creators before any shader is built, because the records in these tests refer to
// their accessories by name. The rig is a member and so outlives the local objects of a test body.
class LightingAccessory : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRimLightingCreator();
        RegisterLightProbeCreator();
        RegisterEmissiveMapCreator();
        RegisterMaterialScalerCreator();
        RegisterPrecomputedPixelLightCreator();
    }
    ShaderRig rig;
};

TEST_F(LightingAccessory, RimIsDerivedOnlyWhileItsParametersAreDirtyAndNeverForTarget2) {
    // The Target key is required for this record, and its value 1 is one for which the colour is
    // derived.
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"Rim", 0, {{"Target", 1}}}});
    ASSERT_NE(a.shader, nullptr);
    CShaderAccessory* rim = a.Find("Rim");
    // Initialize wrote 2.0 to both parameters: the first Apply derives from them.
    EXPECT_TRUE(a.OwnDirty("rmSharp"));
    rim->Apply(a.shader);
    // The first three components come from the scale and the fourth from the sharpness; both start
    // at 2.
    EXPECT_EQ(a.Own("cRim"), (Float4{2, 2, 2, 2}));
    a.CleanOwn();
    a.SetOwn("rmScale", {0.5f, 0, 0, 0});
    // Clearing the mark after the write leaves a new value that looks unchanged. Apply goes by the
    // mark and not by the value, so the old result stays.
    a.CleanOwn();
    rim->Apply(a.shader);
    EXPECT_EQ(a.Own("cRim"), (Float4{2, 2, 2, 2})) << "a clean parameter derives nothing";
    // The x is already 0.5, so the 7s make the write differ from the stored value. They also show
    // that only x is spread over the first three components.
    a.SetOwn("rmScale", {0.5f, 7, 7, 7});
    rim->Apply(a.shader);
    EXPECT_EQ(a.Own("cRim"), (Float4{0.5f, 0.5f, 0.5f, 2}));

    AccessoryShader b = shadertest::MakeAccessoryShader(rig, {{"Rim", 0, {{"Target", 2}}}});
    ASSERT_NE(b.shader, nullptr);
    b.Find("Rim")->Apply(b.shader);
    // For this target Apply neither writes nor marks the constant, so it keeps its zero start
    // value.
    EXPECT_EQ(b.Own("cRim"), (Float4{0, 0, 0, 0}));
    EXPECT_FALSE(b.OwnDirty("cRim"));
}

TEST_F(LightingAccessory, ARimRecordWithoutTargetFailsItsShader) {
    // An Index key alone is not enough: the refused record makes the whole shader creation fail.
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"Rim", 0, {{"Index", 2}}}});
    EXPECT_EQ(a.shader, nullptr);
}

TEST_F(LightingAccessory, EmissivePulsesBetweenTheRangeEndsOverTheTimer) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"EmiMap", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    EXPECT_EQ(a.Own("emFrq")[0], 1.0f);
    EXPECT_EQ(a.Own("emGScl")[0], 1.0f);
    CShaderAccessory* emissive = a.Find("EmiMap");
    // The pulse runs from the upper end at a whole turn to the lower end at half a turn, and the
    // result is multiplied by the global scale. In the last row 0.125 s at frequency 2 is a
    // quarter turn, the middle of 2 and 4, and the hour adds 7200 whole turns.
    struct Case {
        Float4 range, timer;
        float frequency, start, globalScale, want;
    } const cases[] = {
        {{1, 1, 0, 0}, {0.25f, 7, 3600, 0}, 1, 0, 3, 3},      // equal ends: time plays no part
        {{0, 1, 0, 0}, {0, 0, 3600, 0}, 1, 0, 1, 1},          // starts at the upper end
        {{0, 1, 0, 0}, {0.25f, 0, 3600, 0}, 1, 0, 1, 0.5f},
        {{0, 1, 0, 0}, {0.5f, 0, 3600, 0}, 1, 0, 1, 0},
        {{0, 1, 0, 0}, {0, 0, 3600, 0}, 1, 0.5f, 2, 0},        // half a period ahead
        {{2, 4, 0, 0}, {0.125f, 1, 3600, 0}, 2, 0, 1, 3},     // cycles: 3600 x 2 whole turns
    };
    // All inputs are written afresh in each round, since the same shader is used and values from
    // the row before would otherwise remain.
    for (const Case& c : cases) {
        a.SetOwn("emRange", c.range);
        a.SetOwn("emFrq", {c.frequency, 0, 0, 0});
        a.SetOwn("emStart", {c.start, 0, 0, 0});
        a.SetOwn("emGScl", {c.globalScale, 0, 0, 0});
        a.SetGlobal(kTimer, c.timer);
        emissive->Apply(a.shader);
        EXPECT_NEAR(a.Own("emScl")[0], c.want, 1e-5f) << "timer x " << c.timer[0] << " start " << c.start;
    }
}

TEST_F(LightingAccessory, LightProbeBindsItsCoefficientsAndWritesSwitchesOnChange) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"LightProbe", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    auto* probe = static_cast<CLightProbeAccessory*>(a.Find("LightProbe"));
    const std::uint32_t coeffs = a.Index("coeffs");
    const S_SHADER_CONSTANT_SLOT* slot = a.shader->m_constantSet->Slot(coeffs);
    // External storage means the slot points at the accessory's own array, so the accessory must
    // live as long as the slot is read.
    EXPECT_EQ(slot->storage, kStorageExternal);
    EXPECT_EQ(slot->value.bound.pointer, probe->m_coefficients);
    a.CleanOwn();
    // The dirty range is reset by hand so that the range checked below can only come from
    // SetCoefficients.
    a.shader->m_constantSet->Slot(coeffs)->dirtyFirst = 0;
    a.shader->m_constantSet->Slot(coeffs)->dirtyCount = 0;
    float values[27];
    // Each value equals its index, so the check on the last element also shows that all 27 floats
    // were reached in order.
    for (int i = 0; i < 27; ++i) values[i] = static_cast<float>(i);
    probe->SetCoefficients(a.shader, values);
    EXPECT_TRUE(a.OwnDirty("coeffs"));
    EXPECT_EQ(slot->dirtyFirst, 0u);
    // The range counts elements of three floats: 27 floats are 9 elements.
    EXPECT_EQ(slot->dirtyCount, 9u);
    EXPECT_EQ(probe->m_coefficients[26], 26.0f);

    // The shader constant has the opposite sense to the setter: not using the albedo stores 1.
    probe->SetUseAlbedo(a.shader, false);
    std::int32_t ignore = 0;
    std::memcpy(&ignore, a.shader->m_constantSet->Slot(a.Index("lpIgnoreAlbedo"))->value.bytes, 4);
    EXPECT_EQ(ignore, 1);
    probe->SetUseAlbedo(a.shader, true);
    std::memcpy(&ignore, a.shader->m_constantSet->Slot(a.Index("lpIgnoreAlbedo"))->value.bytes, 4);
    EXPECT_EQ(ignore, 0);
    a.CleanOwn();
    // Zero is already the stored value, and writing an equal value must not mark the constant.
    probe->SetAmbient(a.shader, 0.0f);
    EXPECT_FALSE(a.OwnDirty("lpAmbient")) << "unchanged";
    probe->SetAmbient(a.shader, 0.75f);
    EXPECT_EQ(a.Own("lpAmbient")[0], 0.75f);
}

TEST_F(LightingAccessory, MaterialScalerStartsAtOne) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"MaterialScaler", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    for (const char* n : {"vDifScl", "vSpcScl", "vAmbScl"}) EXPECT_EQ(a.Own(n), (Float4{1, 1, 1, 1})) << n;
    a.CleanOwn();
    // A second Initialize writes the same ones again; equal values leave the mask empty.
    a.Find("MaterialScaler")->Initialize(a.shader);
    EXPECT_EQ(a.shader->m_constantSet->m_dirtyMask, 0u);
}

TEST_F(LightingAccessory, PrecomputedLightKeepsItsOwnersAndBindsAtTheSampledSlots) {
    using fixtures::ShaderSampler;
    // Only code 22 is sampled by this shader, at slot 5. Code 23 is accepted by the accessory but
    // has no slot here.
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"PrecomputedPixelLight", 0, {}}},
                                                        {ShaderSampler{22, 0, 5, 2, "sPrecomputed"}});
    ASSERT_NE(a.shader, nullptr);
    CShaderAccessory* light = a.Find("PrecomputedPixelLight");
    CountedOwner first, second;
    // Each owner starts with one reference of the test's own, so a release by the accessory cannot
    // bring the count of these local objects to 0.
    first.m_refCount = second.m_refCount = 1;
    // Made-up addresses that serve only as identities. They point at no object, so nothing on the
    // tested path may read through them.
    const auto* t22 = reinterpret_cast<const S_TEXTURE_BINDING*>(std::uintptr_t{0x220});
    const auto* t23 = reinterpret_cast<const S_TEXTURE_BINDING*>(std::uintptr_t{0x230});
    light->SetResource(22, t22, &first, a.shader);
    // Setting the same owner again must end with one held reference; a second one without a
    // release would give 3.
    light->SetResource(22, t22, &first, a.shader);
    EXPECT_EQ(first.m_refCount, 2u) << "the same owner twice stays held once";
    EXPECT_EQ(first.destroyed, 0);
    light->SetResource(23, t23, &second, a.shader);
    // Had this id been accepted, the owner would be held twice and the count would be 3.
    light->SetResource(24, t23, &second, a.shader);
    EXPECT_EQ(second.m_refCount, 2u) << "other ids are ignored";
    // Fills every slot with the marker for no pending change, which makes a slot that Apply leaves
    // alone distinguishable from one it sets.
    for (const S_TEXTURE_BINDING*& p : a.shader->m_pendingTextures) p = kNoPendingTexture;
    light->Apply(a.shader);
    EXPECT_EQ(a.shader->m_pendingTextures[5], t22);
    for (std::uint32_t s = 0; s < kShaderTextureSlots; ++s) {
        if (s != 5) {
            EXPECT_EQ(a.shader->m_pendingTextures[s], kNoPendingTexture) << "code 23 is not sampled: slot " << s;
        }
    }
    // A null owner replaces the first one, whose reference is dropped at once.
    light->SetResource(22, nullptr, nullptr, a.shader);
    EXPECT_EQ(first.m_refCount, 1u);
    // The second owner is still held for id 23. The shader has to end here, within the test body,
    // because the owners are locals and the rig outlives them; a later release would touch
    // destroyed objects.
    a.shader->Release();
    rig.shaders.clear();
    EXPECT_EQ(second.m_refCount, 1u) << "the shader's end releases the owners";
}

} // namespace
