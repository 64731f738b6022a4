// Height fog: the layer count a record asks for, the engine-wide layers' parameters and
// setters' bounds, what one and several layers write and mark, and the wave phases
// recomputed only on a changed timer.
#include "engine/shader/HeightFogAccessory.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;
using shadertest::AccessoryShader;
using shadertest::Float4;
using shadertest::ShaderRig;

// The fog layers are static state shared by all accessories, so the fixture resets them before and
// after each test. Otherwise layers, waves or phases set by one test would show up in the next.
class HeightFog : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterHeightFogCreator();
        CHeightFogAccessory::ResetStateForTest();
    }
    void TearDown() override { CHeightFogAccessory::ResetStateForTest(); }
    ShaderRig rig;
};

std::int32_t IntAt(const CShaderConstantSet* set, std::uint32_t index, std::uint32_t element = 0) {
    std::int32_t v = 0;
    // Copies the raw bits of a four-byte element. Reading the slot as float would not do for the
    // start value: the bits of integer -1 form a NaN, which compares unequal even to itself.
    std::memcpy(&v, set->Slot(index)->value.bytes + 4 * element, 4);
    return v;
}

// The class chosen is not looked at directly. The element count of the fluctuation constant tells
// which one was built, since each layer takes 20 floats: 20, 40 or 60. A request for 7 layers ends
// at 3, and 0xFFFFFFFF is refused like 0, as -1 would be.
TEST_F(HeightFog, LayerNumChoosesTheClassAndBelowOneFailsTheShader) {
    struct Case {
        std::vector<std::pair<std::string, std::uint32_t>> keys;
        std::size_t size;  // 0: refused
    } const cases[] = {
        {{}, sizeof(CHeightFogAccessory1Implement)},
        {{{"LayerNum", 2}}, sizeof(CHeightFogAccessory2Implement)},
        {{{"LayerNum", 7}}, sizeof(CHeightFogAccessory3Implement)},
        {{{"LayerNum", 0}}, 0},
        {{{"LayerNum", 0xFFFFFFFFu}}, 0},
    };
    for (const Case& c : cases) {
        AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"HeightFog", 0, c.keys}});
        EXPECT_EQ(a.shader != nullptr, c.size != 0) << c.keys.size();
        // A refused record leaves no shader, so there are no constants to look up.
        if (!a.shader) continue;
        const std::uint32_t first = a.Index("hFogType");
        // The accessory's constants are added in a row, with the type first and the fluctuation
        // block three places later.
        EXPECT_EQ(a.Index("hFogFlucPrms"), first + 3);
        const std::uint32_t n = static_cast<std::uint32_t>((c.size == sizeof(CHeightFogAccessory1Implement)) ? 1
                                                           : (c.size == sizeof(CHeightFogAccessory2Implement)) ? 2 : 3);
        EXPECT_EQ(a.shader->m_constantSet->GetDescriptor(first + 3)->count, 20 * n);
        EXPECT_EQ(a.shader->m_constantSet->Slot(first + 3)->storage, kStorageStatic);
    }
}

TEST_F(HeightFog, LayerParametersAndSetterBounds) {
    CHeightFogAccessory::SetHeightFogLayer(1, Vector4{1, 0, 0, 1}, 10, 110, false, 0, 0);
    // This is a reference to the live state, so the checks below see the effect of each later
    // setter without fetching it again.
    const S_HEIGHT_FOG_STATE& s = CHeightFogAccessory::State();
    EXPECT_EQ(s.enabled[1], 1);
    // A range is stored as scale and offset: 1 / (110 - 10) = 0.01 and -10 / 100 = -0.1, so height
    // x scale + offset runs from 0 at 10 to 1 at 110. With the fade off, z and w hold 0 and 1, a
    // constant 1.
    EXPECT_FLOAT_EQ(s.parameters[1].x, 0.01f);
    EXPECT_FLOAT_EQ(s.parameters[1].y, -0.1f);
    EXPECT_EQ(s.parameters[1].z, 0.0f);
    EXPECT_EQ(s.parameters[1].w, 1.0f);
    CHeightFogAccessory::SetHeightFogLayer(2, Vector4{}, 5, 5, true, 5, 5);  // empty spans divide by nothing
    EXPECT_EQ(s.parameters[2].x, 0.0f);
    EXPECT_EQ(s.parameters[2].y, 1.0f);
    EXPECT_EQ(s.parameters[2].z, 0.0f);
    EXPECT_EQ(s.parameters[2].w, 1.0f);
    CHeightFogAccessory::SetHeightFog(Vector4{}, 0, 100, true, 10, 30);
    // The fade uses the same form in z and w: 1 / (30 - 10) = 0.05 and -10 / 20 = -0.5.
    EXPECT_FLOAT_EQ(s.parameters[0].z, 0.05f);
    EXPECT_FLOAT_EQ(s.parameters[0].w, -0.5f);
    // A copy, unlike the reference above, so the byte comparison at the end catches a stray write
    // to any field. The valid layers are 0 to 2 and the valid waves 0 to 3; each call below breaks
    // one of these bounds.
    const S_HEIGHT_FOG_STATE before = s;
    CHeightFogAccessory::SetHeightFogLayer(3, Vector4{1, 1, 1, 1}, 0, 1, false, 0, 0);
    CHeightFogAccessory::SetHeightFogLayer(-1, Vector4{1, 1, 1, 1}, 0, 1, false, 0, 0);
    CHeightFogAccessory::SetHeightFogType(5, 3);
    CHeightFogAccessory::SetHeightFogType(5, -1);
    CHeightFogAccessory::SetHeightFogFluctuationScale(-2, 4);
    CHeightFogAccessory::SetHeightFogFluctuation(0, 4, 1, 1, 1, 1, 1);
    CHeightFogAccessory::SetHeightFogFluctuation(0, -1, 1, 1, 1, 1, 1);
    CHeightFogAccessory::SetHeightFogFluctuation(-1, 0, 1, 1, 1, 1, 1);
    EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0) << "out-of-range layers and waves change nothing";
}

TEST_F(HeightFog, OneLayerWritesTypeOnceThenOnlyWhatChanges) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"HeightFog", 0, {{"Fluctuation", 1}}}});
    ASSERT_NE(a.shader, nullptr);
    CShaderConstantSet* set = a.shader->m_constantSet;
    CShaderAccessory* fog = a.Find("HeightFog");
    const std::uint32_t type = a.Index("hFogType");
    // The type starts at -1, a value that differs from the type set later, so the first enabled
    // Apply has something to write.
    EXPECT_EQ(IntAt(set, type), -1);
    // Creating the shader writes start values and marks them. They are cleared here so that the
    // mask shows only what Apply does.
    a.CleanOwn();
    fog->Apply(a.shader);
    EXPECT_EQ(set->m_dirtyMask, 0u) << "disabled fog marks nothing";

    CHeightFogAccessory::SetHeightFog(Vector4{0.5f, 0.25f, 1, 1}, 10, 110, false, 0, 0);
    CHeightFogAccessory::SetHeightFogType(2, 0);
    CHeightFogAccessory::SetHeightFogFluctuation(0, 1, 3, 4, 0.25f, 5, 0.5f);
    // The timer must be set before Apply, because the wave phases are worked out from it. Here it
    // stands at 2 seconds and no whole hours.
    a.SetGlobal(kTimer, {2, 0, 3600, 0});
    fog->Apply(a.shader);
    EXPECT_EQ(IntAt(set, type), 2);
    EXPECT_EQ(a.Own("cHFog"), (Float4{0.5f, 0.25f, 1, 1}));
    EXPECT_FLOAT_EQ(a.Own("hFogParam")[0], 0.01f);
    const std::uint32_t fluc = a.Index("hFogFlucPrms");
    EXPECT_TRUE(set->IsDirty(fluc));
    // The layer's whole block of four waves with five floats each is marked, although only wave 1
    // was set.
    EXPECT_EQ(set->Slot(fluc)->dirtyCount, 20u);
    // The slot holds a pointer to the values and not the values themselves, so the block is read
    // through it. Wave 1 starts at float 5.
    const auto* block = static_cast<const float*>(set->Slot(fluc)->value.bound.pointer);
    // Wave 1: a, b, phase A = frac(0.25 x 2), d, phase B = frac(0.5 x 2).
    EXPECT_EQ(block[5], 3.0f);
    EXPECT_EQ(block[6], 4.0f);
    EXPECT_EQ(block[7], 0.5f);
    EXPECT_EQ(block[8], 5.0f);
    EXPECT_EQ(block[9], 0.0f);
}

// The timer arrives as seconds and hours, with the seconds per hour in its third component. The
// hour part is reduced to its fraction before it is multiplied by the hour count, which keeps
// precision as the hours grow.
TEST_F(HeightFog, PhasesFollowTheSplitTimerOnlyWhenItChanged) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"HeightFog", 0, {}}});
    ASSERT_NE(a.shader, nullptr);
    // The scale multiplies each wave's rate, so the rate 0.001 below acts as 0.002 and the rate
    // 0.25 as 0.5. Phase B is then 0.5 x 3602 = 1801 whole turns, a fraction of 0.
    CHeightFogAccessory::SetHeightFogFluctuationScale(2, 2);
    CHeightFogAccessory::SetHeightFogFluctuation(2, 3, 0, 0, 0.001f, 0, 0.25f);
    a.SetGlobal(kTimer, {2, 1, 3600, 0});
    CHeightFogAccessory::UpdateHeightFogPhases(a.shader);
    const S_HEIGHT_FOG_WAVE& w = CHeightFogAccessory::State().waves[2][3];
    // 0.002 x (2 + 3600): the fraction of 7.204, split as 0.004 + frac(7.2) x 1.
    EXPECT_NEAR(w.phaseA, 0.204f, 1e-5f);
    EXPECT_NEAR(w.phaseB, 0.0f, 1e-6f);
    // The new rate would give 0.2 x 3602 = 720.4 and so a phase of 0.4. The old 0.204 stays
    // because the update compares the timer, not the wave settings; a changed rate takes effect
    // once the timer moves.
    CHeightFogAccessory::SetHeightFogFluctuation(2, 3, 0, 0, 0.1f, 0, 0.25f);
    CHeightFogAccessory::UpdateHeightFogPhases(a.shader);
    EXPECT_NEAR(w.phaseA, 0.204f, 1e-5f) << "an unchanged timer keeps the phases";
}

TEST_F(HeightFog, SeveralLayersCopyOnlyTheEnabledOnes) {
    AccessoryShader a = shadertest::MakeAccessoryShader(rig, {{"HeightFog", 0, {{"LayerNum", 3}, {"Fluctuation", 1}}}});
    ASSERT_NE(a.shader, nullptr);
    CShaderConstantSet* set = a.shader->m_constantSet;
    const std::uint32_t type = a.Index("hFogType"), colour = a.Index("cHFog"), fluc = a.Index("hFogFlucPrms");
    // With several layers the type is an array, and each element has its own start value of -1.
    for (std::uint32_t e = 0; e < 3; ++e) EXPECT_EQ(IntAt(set, type, e), -1);
    // The cast relies on LayerNum 3 selecting the three-layer class; with another count it would
    // be wrong.
    auto* blocks = static_cast<CHeightFogAccessory3Implement*>(a.Find("HeightFog"));
    // A marker in layer 0, which stays disabled: if Apply copied every layer, the 9s would be
    // overwritten.
    blocks->m_colourBlock[0] = Vector4{9, 9, 9, 9};
    a.CleanOwn();
    CHeightFogAccessory::SetHeightFogLayer(1, Vector4{1, 2, 3, 4}, 0, 10, false, 0, 0);
    CHeightFogAccessory::SetHeightFogType(7, 1);
    CHeightFogAccessory::SetHeightFogFluctuation(1, 0, 6, 0, 0, 0, 0);
    blocks->Apply(a.shader);
    EXPECT_EQ(IntAt(set, type, 1), 7);
    EXPECT_EQ(IntAt(set, type, 0), -1);
    EXPECT_EQ(blocks->m_colourBlock[1].z, 3.0f);
    EXPECT_EQ(blocks->m_colourBlock[0].x, 9.0f) << "a disabled layer is left as it is";
    EXPECT_TRUE(set->IsDirty(colour));
    // Ranges count in elements of the constant. For the colours that is one vector per layer, so
    // layer 1 alone gives first 1, count 1.
    EXPECT_EQ(set->Slot(colour)->dirtyFirst, 1u);
    EXPECT_EQ(set->Slot(colour)->dirtyCount, 1u);
    EXPECT_EQ(blocks->m_fluctuationBlock[20], 6.0f);
    // The fluctuation constant counts single floats, so layer 1 covers floats 20 to 39. Its first
    // value, the 6 set for wave 0, is therefore at index 20.
    EXPECT_EQ(set->Slot(fluc)->dirtyFirst, 20u);
    EXPECT_EQ(set->Slot(fluc)->dirtyCount, 20u);
}

} // namespace
