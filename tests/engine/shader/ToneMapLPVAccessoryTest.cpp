// The process-wide accessories: tone curve and exposure constants by type and mode, the
// type and mode fixed by the first records, textures bound by resource id; the LPV
// parameter's uploads, merge modes, ambient lerp and the shared set's life.
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/LPVAccessory.h"
#include "engine/shader/ToneMapAccessory.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace fzgl;
using fixtures::ShaderSampler;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// An accessory record laid out as the library holds it.
fixtures::Bytes Record(const std::string& name, const std::vector<std::pair<std::string, std::uint32_t>>& keys) {
    // The layout is the name hash, a zero word, the key count, a hash and a value per key, and
    // last the name with its closing zero. A ToneMap record with two keys takes 12 + 16 + 8 = 36
    // bytes.
    fixtures::Bytes b;
    auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(fixtures::ShaderLibraryNameHash(name));
    put(0);
    put(static_cast<std::uint32_t>(keys.size()));
    for (const auto& [k, v] : keys) {
        put(fixtures::ShaderLibraryNameHash(k));
        put(v);
    }
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    return b;
}

// Type, mode, shared set and default parameter outlive a single shader, so TearDown resets them;
// otherwise a type fixed by one test would get records refused in the next. TearDown runs before
// the rig is destroyed, so this state is let go while the device still exists.
class ToneMap : public ::testing::Test {
protected:
    void SetUp() override { RegisterToneMapCreator(); }
    void TearDown() override { ResetToneMapStateForTest(); }
    ShaderRig rig;
};

Float4 SetValue(std::uint32_t index) { return AccessoryShader::Get(CToneMapAccessory::GetSharedSet(nullptr), index); }

TEST_F(ToneMap, CurveAndExposureConstantsByTypeAndMode) {
    CToneMapParameter* p = CToneMapParameter::Create(nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(CToneMapAccessory::GetSharedSet(nullptr), nullptr);
    constexpr float kMax = std::numeric_limits<float>::max();
    // For white 4, type 3 gives 1 / 16 = 0.0625 and 2 * 4 = 8, and type 4 gives 1 / 4 and 4. Mode
    // 0 divides 0.18 by the average plus a small bias, 0.18 / 0.18001 = 0.9999444, so an average
    // of 0 does not divide by zero. Mode 1 takes the exposure as set. The limits come after that:
    // 0.9999444 is cut to 0.5, and 0.25 is raised to 3.
    struct Case {
        std::int32_t type, mode;
        float white, exposure, average, minimum, maximum;
        float tone[2], e;
    } const cases[] = {
        {3, 1, 4, 1, 0.18f, 0, kMax, {0.0625f, 8}, 1},
        {2, 1, 1, 1, 0.18f, 0, kMax, {1, 2}, 1},
        {0, 1, 2, 1, 0.18f, 0, kMax, {2, 2}, 1},
        {1, 1, 2, 1, 0.18f, 0, kMax, {0.5f, 2}, 1},
        {4, 1, 4, 1, 0.18f, 0, kMax, {0.25f, 4}, 1},
        {7, 1, 2, 1, 0.18f, 0, kMax, {2, 2}, 1},
        {0, 0, 1, 1, 0.18f, 0, kMax, {1, 1}, 0.9999444f},   // key over average
        {0, 0, 1, 1, 0.18f, 0, 0.5f, {1, 1}, 0.5f},         // capped at the maximum
        {0, 1, 1, 0.25f, 0.18f, 3, kMax, {1, 1}, 3},        // raised to the minimum
    };
    // One parameter serves all the cases, so each case sets every input again; a value left out
    // would carry over from the one before.
    for (const Case& c : cases) {
        p->SetWhite(c.white);
        p->SetExposure(c.exposure);
        p->SetAverageLuminance(c.average);
        p->SetExposureLimits(c.minimum, c.maximum);
        CToneMapAccessory::ComputeConstants(p, c.type, c.mode);
        const Float4 tone = SetValue(kToneMapParams);
        EXPECT_NEAR(tone[0], c.tone[0], 1e-5f) << "type " << c.type;
        EXPECT_NEAR(tone[1], c.tone[1], 1e-5f) << "type " << c.type;
        const Float4 e = SetValue(kExposureParams);
        EXPECT_NEAR(e[1], c.e, 1e-6f) << "type " << c.type << " mode " << c.mode;
        EXPECT_NEAR(e[3], 1.0f / c.e, 1e-5f);
        EXPECT_FLOAT_EQ(e[0], 0.18f);
        EXPECT_EQ(p->m_changed, 0);
    }
    const Float4 range = SetValue(kExposureRange);
    EXPECT_EQ(range[0], 3.0f);
    p->SetExposureLimits(0, kMax);
    CToneMapAccessory::ComputeConstants(p, 0, 1);
    EXPECT_TRUE(std::isinf(SetValue(kExposureRange)[2])) << "a minimum of 0 stays infinite";
    // Unchanged parameter: nothing is computed.
    p->m_white = 8;
    // The white of 8 was written past its setter, so the parameter does not count as changed.
    // Clearing the dirty mask first makes a write by the next call visible, and the expected 1 is
    // still the result for the earlier white of 1.
    CToneMapAccessory::GetSharedSet(nullptr)->m_dirtyMask = 0;
    CToneMapAccessory::ComputeConstants(p, 0, 1);
    EXPECT_EQ(SetValue(kToneMapParams)[0], 1.0f);
    EXPECT_EQ(CToneMapAccessory::GetSharedSet(nullptr)->m_dirtyMask, 0u);
    CToneMapAccessory::ComputeConstants(p, -1, 1);
    EXPECT_EQ(GetLiveToneMapParameterCount(), 1u);
    ReleaseRefLocked(p);
    EXPECT_EQ(GetLiveToneMapParameterCount(), 0u);
}

TEST_F(ToneMap, TheFirstRecordsFixTypeAndModeAndLaterOnesMustAgree) {
    CToneMapAccessoryCreator& creator = *static_cast<CToneMapAccessoryCreator*>(
        CShaderAccessoryCreator::Find(Record("ToneMap", {}).data()));
    // The steps share the process-wide state, so their order matters: the second fixes type 3,
    // against which the later ones are judged. A refused record changes neither type nor mode, and
    // a record lacking either key is refused even when both are already fixed.
    struct Step {
        std::vector<std::pair<std::string, std::uint32_t>> keys;
        bool accepted;
        std::int32_t type, mode;
    } const steps[] = {
        {{{"Type", 0}, {"Exposure", 1}}, true, -1, 1},  // type 0 fixes nothing, mode 1 is fixed
        {{{"Type", 3}, {"Exposure", 1}}, true, 3, 1},
        {{{"Type", 0}, {"Exposure", 1}}, true, 3, 1},   // type 0 goes with any type
        {{{"Type", 2}, {"Exposure", 1}}, false, 3, 1},
        {{{"Type", 3}, {"Exposure", 0}}, false, 3, 1},
        {{{"Exposure", 1}}, false, 3, 1},
        {{{"Type", 3}}, false, 3, 1},
    };
    // Each step builds into this same raw storage, so an accepted accessory is ended by an
    // explicit destructor call before the next one is built there. A delete would be wrong, as the
    // memory is on the stack.
    alignas(16) unsigned char memory[sizeof(CToneMapAccessory)];
    for (const Step& s : steps) {
        const fixtures::Bytes record = Record("ToneMap", s.keys);
        CShaderAccessory* a = creator.Construct(memory, record.data());
        EXPECT_EQ(a != nullptr, s.accepted);
        if (a) a->~CShaderAccessory();
        EXPECT_EQ(GetToneMapType(), s.type);
        EXPECT_EQ(GetExposureMode(), s.mode);
    }
}

TEST_F(ToneMap, ApplyBindsCurveAndExposureTexturesAndComputesTheDefault) {
    // Building this shader fixes type 4, so it has to come before the default is installed:
    // installing computes with that type, and white 2 then gives 1 / 2. The samplers map resource
    // ids 13, 14 and 15 to slots 1, 2 and 3.
    AccessoryShader a = shadertest::MakeAccessoryShader(
        rig, {{"ToneMap", 0, {{"Type", 4}, {"Exposure", 3}}}},
        {ShaderSampler{13, 0, 1, 1, "sCurve1"}, ShaderSampler{14, 0, 2, 2, "sCurve2"}, ShaderSampler{15, 0, 3, 3, "sExp"}});
    ASSERT_NE(a.shader, nullptr);
    EXPECT_EQ(a.shader->m_extraConstantSets[0], CToneMapAccessory::GetSharedSet(nullptr)) << "the shared set is an extra set";
    CToneMapParameter* d = CToneMapParameter::Create(nullptr);
    CDX11Texture* curve1 = rig.gfx->CreateRenderTexture(4, 4, 1, 0, 0, 1);
    CDX11Texture* curve2 = rig.gfx->CreateRenderTexture(4, 4, 1, 0, 0, 1);
    CDX11Texture* exposure3 = rig.gfx->CreateRenderTexture(4, 4, 1, 0, 0, 1);
    ASSERT_TRUE(d && curve1 && curve2 && exposure3);
    d->SetCurveTexture1(curve1);
    d->SetCurveTexture2(curve2);
    d->SetExposureTexture3(exposure3);
    d->SetWhite(2);
    InstallDefaultToneMapParameter(d);
    EXPECT_EQ(SetValue(kToneMapParams)[0], 0.5f) << "installing computes the default once";
    CShaderAccessory* tone = a.Find("ToneMap");
    tone->Apply(a.shader);
    EXPECT_EQ(a.shader->m_pendingTextures[1], &curve1->m_binding);
    EXPECT_EQ(a.shader->m_pendingTextures[2], &curve2->m_binding);
    EXPECT_EQ(a.shader->m_pendingTextures[3], &exposure3->m_binding);
    // The accessory's own id-13 texture goes first; id 15 is taken only when T is not 4.
    CDX11Texture* own = rig.gfx->CreateRenderTexture(4, 4, 1, 0, 0, 1);
    a.shader->SetResource(13, &own->m_binding, own);
    a.shader->SetResource(15, &own->m_binding, own);
    tone->Apply(a.shader);
    EXPECT_EQ(a.shader->m_pendingTextures[1], &own->m_binding);
    EXPECT_EQ(a.shader->m_pendingTextures[3], &exposure3->m_binding);
    // The creator's reference and one more, even though SetResource was given the texture for two
    // ids.
    EXPECT_EQ(own->m_refCount, 2u);

    // A replaced default is marked changed and dropped.
    CToneMapParameter* next = CToneMapParameter::Create(nullptr);
    InstallDefaultToneMapParameter(next);
    EXPECT_EQ(d->m_changed, 1);
    EXPECT_EQ(d->m_refCount, 1u) << "only the creator's reference is left";
    ReleaseRefLocked(d);
    ReleaseRefLocked(next);
    for (CDX11Texture* t : {curve1, curve2, exposure3, own}) ReleaseRefLocked(t);
}

class LPV : public ::testing::Test {
protected:
    void SetUp() override { RegisterLPVCreator(); }
    void TearDown() override { ResetLPVStateForTest(); }
    ShaderRig rig;
};

TEST(LPVParameter, AmbientLerpAndBlendRegionClamps) {
    // This test has no fixture, so it makes its own rig and has to reset the shared state itself,
    // while the rig is still alive.
    ShaderRig rig;
    CLPVParameter* p = CLPVParameter::Create(nullptr);
    ASSERT_NE(p, nullptr);
    p->SetAmbientLerp(4, 10, 30, 0.25f);
    EXPECT_NEAR(p->m_ambientLerp[0], 0.075f, 1e-7f);
    EXPECT_NEAR(p->m_ambientLerp[1], 0.125f, 1e-7f);
    EXPECT_NEAR(p->m_ambientLerp[2], 3.9f, 1e-6f);
    // Equal ends leave a range of zero width; the results stay finite, 0 and -1, instead of coming
    // from a division by that width.
    p->SetAmbientLerp(1, 5, 5, 2);  // equal ends, t past 1
    EXPECT_EQ(p->m_ambientLerp[0], 0.0f);
    EXPECT_EQ(p->m_ambientLerp[1], -1.0f);
    p->SetSHBlendRegion(0);
    for (float b : p->m_shBlendRegion) EXPECT_EQ(b, 1.1920929e-5f);
    const float four[4] = {-1, 0.5f, 2, 1};
    // Each component is clamped by itself to the range from 1.1920929e-5 to 1: -1 rises to the
    // floor, 0.5 stays and 2 falls to 1.
    p->SetSHBlendRegion4(four);
    EXPECT_EQ(p->m_shBlendRegion[0], 1.1920929e-5f);
    EXPECT_EQ(p->m_shBlendRegion[1], 0.5f);
    EXPECT_EQ(p->m_shBlendRegion[2], 1.0f);
    ReleaseRefLocked(p);
    ResetLPVStateForTest();
}

TEST_F(LPV, ApplyUploadsTheParameterAndTheLerpOnlyForMergeModes1And2AndAllOnes) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"LPV", 0, {}}}, {ShaderSampler{40, 0, 6, 6, "sLPV"}});
    ASSERT_NE(a.shader, nullptr);
    CShaderConstantSet* set = CLPVAccessory::GetSharedSet(nullptr);
    EXPECT_EQ(a.shader->m_extraConstantSets[0], set);
    CLPVParameter* p = CLPVParameter::Create(nullptr);
    InstallDefaultLPVParameter(p);
    // The slot points at the parameter's own data instead of holding a copy, so a new shared set
    // has to be bound to the parameter again, as the loop below does through Initialize.
    EXPECT_EQ(set->Slot(kLpvW2LPV)->value.bound.pointer, p->m_cascade);
    EXPECT_EQ(AccessoryShader::Get(set, kLpvSHBlendRegion), (Float4{0.3f, 0.3f, 0.3f, 0.3f}));
    p->SetVolumeSize(32, 16, 8);
    p->SetDiffuseScale(2);
    p->SetAmbientLerp(4, 10, 30, 0.25f);
    for (std::uint32_t mode : {0u, 3u, 1u, 2u, 0xFFFFFFFFu}) {
        // A new set for each mode keeps a lerp uploaded under one mode from passing as the result
        // of the next. The old set pointer must not be used after the reset, so it is fetched
        // again.
        ResetLPVStateForTest();
        set = CLPVAccessory::GetSharedSet(nullptr);
        p->Initialize(nullptr);  // binds the new set, lerp back to zeros
        p->SetAmbientLerp(4, 10, 30, 0.25f);
        p->SetAmbientMergeMode(mode);
        CLPVAccessory::ApplyParameter(p, a.shader);
        const bool uploads = mode == 1 || mode == 2 || mode == 0xFFFFFFFFu;
        EXPECT_NEAR(AccessoryShader::Get(set, kLpvAmbientLerp)[0], uploads ? 0.075f : 0.0f, 1e-7f) << "mode " << mode;
    }
    p->SetVolumeSize(32, 16, 8);
    p->SetDiffuseScale(2);
    CDX11VolumeTexture* volume = rig.gfx->CreateVolumeTexture(4, 4, 4, 1, 0);
    ASSERT_NE(volume, nullptr);
    // Starting from all ones in the upper half shows which bits the setter clears: 0xFFFF0000
    // becomes 0xFA110000. The OR in the check adds no further bit.
    volume->m_binding.m_samplerWord = 0xFFFF0000u;
    p->SetVolumeTextureA(volume);
    EXPECT_EQ(volume->m_binding.m_samplerWord, 0xFA110000u | 0x02110000u);
    // Since the set only points at the matrix data, ApplyParameter has to mark the slot dirty
    // itself. The marks are cleared first so that its own can be seen.
    set->Slot(kLpvW2LPV)->dirtyCount = 0;
    set->m_dirtyMask = 0;
    for (const S_TEXTURE_BINDING*& t : a.shader->m_pendingTextures) t = kNoPendingTexture;
    CLPVAccessory::ApplyParameter(p, a.shader);
    EXPECT_TRUE(set->IsDirty(kLpvW2LPV));
    EXPECT_EQ(set->Slot(kLpvW2LPV)->dirtyCount, 4u);
    std::int32_t width = 0;
    std::memcpy(&width, set->Slot(kLpvWidth)->value.bytes, 4);
    EXPECT_EQ(width, 32);
    EXPECT_FLOAT_EQ(AccessoryShader::Get(set, kLpvDiffuseScale)[0], 2 * 0.31830987f);
    EXPECT_EQ(a.shader->m_pendingTextures[6], &volume->m_binding) << "the volume's view at id 40's slot";
    // The parameter lets go of the volume before the test drops its reference, so no view pointer
    // to a destroyed texture is left behind.
    p->SetVolumeTextureA(nullptr);
    EXPECT_EQ(p->m_currentView, nullptr);
    ReleaseRefLocked(volume);
    ReleaseRefLocked(p);
}

TEST_F(LPV, TwoParametersEndInTurnAndARecordSetsTheMergeMode) {
    CLPVParameter* first = CLPVParameter::Create(nullptr);
    CLPVParameter* second = CLPVParameter::Create(nullptr);
    ASSERT_TRUE(first && second);
    // The set is not counted per parameter: the end of the first takes it away although the second
    // is still alive.
    ReleaseRefLocked(first);   // drops and forgets the shared set
    ReleaseRefLocked(second);  // finds none: nothing to drop
    EXPECT_NE(CLPVAccessory::GetSharedSet(nullptr), nullptr) << "the next demand makes a new set";

    AccessoryShader none = shadertest::MakeAccessoryShader(rig, {{"LPV", 0, {{"AmbDifMerge", 2}}}});
    EXPECT_NE(none.shader, nullptr) << "accepted without a default parameter";
    CLPVParameter* p = CLPVParameter::Create(nullptr);
    InstallDefaultLPVParameter(p);
    // The installed default keeps the parameter alive after this release, so the last check can
    // still read the merge mode from it.
    ReleaseRefLocked(p);
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"LPV", 0, {{"AmbDifMerge", 0xFFFFFFFFu}}}});
    ASSERT_NE(a.shader, nullptr);
    EXPECT_EQ(GetDefaultLPVParameter()->m_ambientMergeMode, 0xFFFFFFFFu);
}

} // namespace
