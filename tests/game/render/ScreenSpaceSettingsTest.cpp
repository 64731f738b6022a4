// The screen-space passes' reading of the "RLR" and "HBAO" settings, the stage's tuning
// record, the occlusion surfaces' format and the reflection switch the merge leaves.
#include "game/render/ReflectionShaders.h"
#include "game/render/ScreenSpaceSettings.h"
#include "tests/engine/shader/AccessoryRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace screenspace;

// Each step of the setting halves the sample count and doubles the step, so 32 samples of step 2
// become 16 of 4 and then 8 of 8, and count times step stays at 64. From 3 upwards nothing is
// drawn and both numbers come back as 0.
TEST(ScreenSpaceSettings, ReflectionTracingByTheSetting) {
    struct Case {
        std::uint32_t setting, count, step;
        SReflectionTracing expected;
    };
    // The last row covers the extremes: 3 samples quartered leave 0 while draw stays true, so the
    // caller has to cope with an empty count. The step 65535 times 4 gives 262140, which needs
    // more than 16 bits.
    const Case cases[] = {
        {0, 32, 2, {32, 2, true}}, {1, 32, 2, {16, 4, true}}, {2, 32, 2, {8, 8, true}},
        {3, 32, 2, {0, 0, false}}, {7, 32, 2, {0, 0, false}}, {2, 3, 65535, {0, 262140, true}},
    };
    for (const Case& c : cases) {
        const SReflectionTracing t = ReduceReflectionTracing(c.count, c.step, c.setting);
        EXPECT_EQ(t.draw, c.expected.draw) << c.setting;
        EXPECT_EQ(t.count, c.expected.count) << c.setting;
        EXPECT_EQ(t.step, c.expected.step) << c.setting;
    }
}

// The pixel size shrinks in whole numbers, 10 to 5 to 3, and full resolution is given up only at
// setting 2. Settings of 3 and above switch the pass off and clear every field.
TEST(ScreenSpaceSettings, OcclusionResolutionByTheSetting) {
    struct Case {
        std::uint32_t setting, pixelSize;
        SOcclusionResolution expected;
    };
    const Case cases[] = {
        {0, 10, {10, true, true}}, {1, 10, {5, true, true}}, {2, 10, {3, false, true}},
        {3, 10, {0, false, false}}, {9, 10, {0, false, false}},
    };
    for (const Case& c : cases) {
        const SOcclusionResolution r = ReduceOcclusionResolution(c.pixelSize, c.setting);
        EXPECT_EQ(r.draw, c.expected.draw) << c.setting;
        EXPECT_EQ(r.pixelSize, c.expected.pixelSize) << c.setting;
        EXPECT_EQ(r.fullResolution, c.expected.fullResolution) << c.setting;
    }
}

// The callback says whether the device can render into a format. Where two are accepted, the place
// in the candidate list decides and not the number: 9 wins over 1, and so does 44.
TEST(ScreenSpaceSettings, OcclusionFormatIsTheFirstRenderableOneElseOcclusionGoesOff) {
    EXPECT_EQ(SelectOcclusionFormat([](std::uint32_t f) { return f == 9 || f == 1; }), 9u);
    EXPECT_EQ(SelectOcclusionFormat([](std::uint32_t f) { return f == 1 || f == 44; }), 44u);
    // Format 0 is listed: a device that renders only into it must not be mistaken for none.
    EXPECT_EQ(SelectOcclusionFormat([](std::uint32_t f) { return f == 0; }), 0u);
    const std::uint32_t none = SelectOcclusionFormat([](std::uint32_t) { return false; });
    EXPECT_EQ(none, kOwnFormat);
    // Finding no format overrides a switch of 1. With a format found, the switch passes through
    // unchanged.
    EXPECT_EQ(OcclusionSwitchForFormat(none, 1), kSwitchOff);
    EXPECT_EQ(OcclusionSwitchForFormat(46, 1), 1u);
    EXPECT_EQ(OcclusionSwitchForFormat(46, 0), 0u);
}

// The stage record's halves: the 16-bit pair low half first, then the six floats in
// order; a float that is no finite number takes the default record's value.
TEST(ScreenSpaceSettings, TheStageRecordsHalvesAreDecodedInRecordOrder) {
    // Copying the bytes gives the float's bit pattern without the undefined behaviour of reading
    // it through an integer pointer.
    const auto bits = [](float f) {
        std::uint32_t w = 0;
        std::memcpy(&w, &f, sizeof w);
        return w;
    };
    const std::uint32_t nan = 0x7FC00000u, inf = 0x7F800000u;
    // The shift binds tighter than the or, so the first word is 0x00020020: 32 in the low half and
    // 2 in the high half. The finite floats all differ, so two fields decoded in the wrong order
    // would show.
    const std::uint32_t reflection[7] = {32u | 2u << 16, bits(0.25f), bits(-0.75f), nan, bits(10.0f), inf, bits(0.1f)};
    const SReflectionRecord r = DecodeReflectionRecord(reflection);
    EXPECT_EQ(r.sampleCount, 32u);
    EXPECT_EQ(r.step, 2u);
    EXPECT_FLOAT_EQ(r.fraction, 0.25f);
    EXPECT_FLOAT_EQ(r.fadeStart, -0.75f);
    EXPECT_FLOAT_EQ(r.fadeEnd, 1.0f) << "NaN: the default";
    EXPECT_FLOAT_EQ(r.nearDistance, 10.0f);
    EXPECT_FLOAT_EQ(r.farDistance, 100.0f) << "infinity: the default";
    EXPECT_FLOAT_EQ(r.edgeFade, 0.1f);
    // The same layout with other fields. The bad values sit at different places here, so the
    // defaults of other fields are exercised: 0 for the second float and 10 for the last.
    const std::uint32_t occlusion[7] = {10u | 4u << 16, bits(30.0f), nan, bits(20.0f), bits(1.5f), bits(0.5f), inf};
    const SOcclusionRecord o = DecodeOcclusionRecord(occlusion);
    EXPECT_EQ(o.pixelSize, 10u);
    EXPECT_EQ(o.steps, 4u);
    EXPECT_FLOAT_EQ(o.radius, 30.0f);
    EXPECT_FLOAT_EQ(o.unused, 0.0f);
    EXPECT_FLOAT_EQ(o.angleDegrees, 20.0f);
    EXPECT_FLOAT_EQ(o.occlusionA, 1.5f);
    EXPECT_FLOAT_EQ(o.occlusionB, 0.5f);
    EXPECT_FLOAT_EQ(o.sharpness, 10.0f);
}

// The exhibition is asked before the stage. With status 0 and 5 while it draws, the result is off
// although the stage permits reflections and the incoming switch is 1.
TEST(ScreenSpaceSettings, TheMergeSetsTheNextFramesReflectionSwitch) {
    SReflectionPermit exhibition;
    exhibition.exhibitionDrawing = true;
    exhibition.exhibitionStatus[0] = 0;
    exhibition.exhibitionStatus[1] = 5;
    exhibition.stageExists = true;
    exhibition.stagePermit = 1;
    EXPECT_EQ(NextReflectionSwitch(1, exhibition), kSwitchOff);
    // The exhibition's other states leave it to the stage.
    SReflectionPermit settled = exhibition;
    settled.exhibitionStatus[1] = -1;
    // The incoming 3 becomes 1, so a permitting stage sets the switch itself and does not just
    // pass the old value on.
    EXPECT_EQ(NextReflectionSwitch(3, settled), 1u);
    settled.exhibitionStatus[0] = 2;
    settled.exhibitionStatus[1] = 5;
    EXPECT_EQ(NextReflectionSwitch(3, settled), 1u);
    // A stage that does not permit it, or no stage, keeps what the view decided.
    SReflectionPermit forbidding;
    // Only the stage's existence is set, so this case relies on the permit's default being a
    // refusal.
    forbidding.stageExists = true;
    EXPECT_EQ(NextReflectionSwitch(3, forbidding), kSwitchOff);
    EXPECT_TRUE(MergeReadsFallback(NextReflectionSwitch(3, forbidding)));
    EXPECT_EQ(NextReflectionSwitch(0, SReflectionPermit{}), 0u);
    EXPECT_FALSE(MergeReadsFallback(0));
    EXPECT_FALSE(MergeReadsFallback(1));
}

// The record goes through the same reduction as above before it reaches the shader, and values out
// of range are pulled to the nearest limit instead of being rejected.
TEST(ScreenSpaceSettings, TheRecordReachesTheTraceShaderReducedAndClamped) {
    shadertest::ShaderRig rig;
    fixtures::ShaderLibrary lib = shadertest::AccessoryShader::Library({}, {});
    auto* rlr = static_cast<CRealtimeLocalReflectionShader*>(rig.Make<CRealtimeLocalReflectionShader>(
        fixtures::WriteShaderLibrary(lib), CRealtimeLocalReflectionShader::ConstantTable()));
    ASSERT_NE(rlr, nullptr);
    SReflectionRecord record;
    record.sampleCount = 32;
    record.step = 2;
    record.fraction = 1.5f;
    record.fadeStart = 0.9f;
    record.fadeEnd = 0.25f;
    record.nearDistance = 10.0f;
    record.farDistance = 400.0f;
    record.edgeFade = 0.7f;
    ASSERT_TRUE(ApplyReflectionRecord(*rlr, record, 1));
    std::uint32_t count = 0, step = 0;
    float fraction = 0.0f;
    rlr->GetTracing(&count, &fraction, &step);
    // Setting 1 turns 32 samples of step 2 into 16 of step 4. The fraction 1.5 is cut to 1.
    EXPECT_EQ(count, 16u);
    EXPECT_EQ(step, 4u);
    EXPECT_EQ(fraction, 1.0f);
    EXPECT_EQ(rlr->m_fadeEnd, 0.25f);
    // The fade must not start after it ends, so the start of 0.9 is lowered to the end, 0.25. The
    // end itself does not move.
    EXPECT_EQ(rlr->m_fadeStart, 0.25f);
    EXPECT_EQ(rlr->m_near, 10.0f);
    EXPECT_EQ(rlr->m_far, 400.0f);
    EXPECT_EQ(rlr->m_edgeFade, 0.5f);

    // A damaged record: no count, no step, NaN everywhere.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SReflectionRecord damaged{0, 0, nan, nan, nan, nan, nan, nan};
    ASSERT_TRUE(ApplyReflectionRecord(*rlr, damaged, 0));
    rlr->GetTracing(&count, &fraction, &step);
    // Setting 0 reduces nothing, so the 1s come from a lower limit on count and step and not from
    // the reduction.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(step, 1u);
    EXPECT_FALSE(std::isnan(fraction));
    // A NaN fails every ordered comparison, so a plain clamp may let it through; each field
    // therefore needs a replacement value of its own. The fade end of 1 and the far distance of
    // 100 match what the decoder puts in for bad floats.
    EXPECT_EQ(rlr->m_fadeStart, -0.5f);
    EXPECT_EQ(rlr->m_fadeEnd, 1.0f);
    EXPECT_EQ(rlr->m_near, 0.0f);
    EXPECT_EQ(rlr->m_far, 100.0f);
    EXPECT_EQ(rlr->m_edgeFade, 0.2f);

    // Off: the shader keeps what it had.
    record.sampleCount = 64;
    // The sample count was changed to 64 first, so the 1 read back shows that a refused record
    // writes nothing. GetTracing accepts null for the outputs a caller does not want.
    EXPECT_FALSE(ApplyReflectionRecord(*rlr, record, 3));
    rlr->GetTracing(&count, nullptr, nullptr);
    EXPECT_EQ(count, 1u);
}

} // namespace
