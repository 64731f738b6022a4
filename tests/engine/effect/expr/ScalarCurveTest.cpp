/*
 * Builds scalar curve records byte by byte and compares their evaluation, activity and begun flag
 * with results worked by hand. MakeCurve writes the layout that the curve functions then read, so
 * its offsets must stay in step with theirs. The first two tests run tables of cases, each with a
 * fresh record, and evaluation follows only once VerifyScalarCurve has accepted it. No state
 * passes from one test to the next.
 */
#include "engine/effect/expr/ScalarCurve.h"

#include "engine/effect/data/EffectBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace fzgl {
namespace {

// The record size lies at byte 0, the kind at 4 and seven floats from 16 on. The rest stays zero,
// so the begun flag at 12 starts clear. A kind of -1 is stored as its unsigned bit pattern.
std::vector<std::uint8_t> MakeCurve(std::int32_t kind, std::array<float, 7> p) {
    std::vector<std::uint8_t> r(kScalarCurveRecordSize, 0);
    SetEffectU32(r.data(), kScalarCurveRecordSize);
    SetEffectU32(r.data() + 4, static_cast<std::uint32_t>(kind));
    for (int i = 0; i < 7; ++i) SetEffectF32(r.data() + 16 + 4 * i, p[i]);
    return r;
}

struct CurveCase {
    const char* name;
    std::int32_t kind;
    std::array<float, 7> p;
    float value, t, dt;
    float expected;
    float scale, expectedScaled;
};

TEST(ScalarCurve, KindsGiveHandWorkedValues) {
    // Evaluates as p2 + p3 * clamp01(p0 + p1 * t): at t = 1 that is 1 + 2 * 0.5 = 2. Parameters
    // left out are zero.
    const std::array<float, 7> ramp{0, 0.5f, 1, 2};
    const std::array<float, 7> damped{1, 2, 10, 1};                  // delay 1, rate 2, start 10, target 1
    const std::array<float, 7> two{0, 1, 0, 0.5f, 1, 2, 4};           // a = t, b = t / 2
    const std::array<float, 7> linearDamped{0, 1, 1, 2, 1, 2, 0};     // start 1 + 2a, delay 1, rate 2
    // Damps from 10 toward 2 while s is negative, then gives 2 + 4 * clamp01(s), so t = 2.5 yields
    // 4 whatever the previous value was.
    const std::array<float, 7> dampedLinear{0, 1, -2, 1, 10, 2, 4};   // s = t - 2
    const std::array<float, 7> dampedDamped{0, 1, 2, 1, 10, 4, 0};    // second delay 2
    // A value of 99 marks the rows whose answer must not depend on the previous value.
    const CurveCase cases[] = {
        {"linear inside", 0, ramp, 99, 1, 0.1f, 2, 2, 4},
        {"linear past its end", 0, ramp, 99, 4, 0.1f, 3, 2, 6},
        {"linear before", 0, ramp, 99, -1, 0.1f, 1, 2, 2},
        {"smoothstep quarter", 2, ramp, 99, 0.5f, 0.1f, 1.3125f, 2, 2.625f},
        {"damped before its delay", 1, damped, 99, 0.5f, 0.1f, 10, 3, 30},
        // Starts from 10 and damps over the 0.25 after the delay: (10 - 1) / 1.5 + 1.
        {"damped delay ends in the step", 1, damped, 99, 1.25f, 0.5f, 7, 3, 21},
        {"damped full step", 1, damped, 4, 3, 0.5f, 2.5f, 3, 3.5f},
        {"linear + linear", 3, two, 99, 0.5f, 0.1f, 3, 2, 6},
        {"linear + smoothstep", 5, two, 99, 0.5f, 0.1f, 2.625f, 2, 5.25f},
        {"smoothstep + linear", 9, two, 99, 0.25f, 0.1f, 1.8125f, 2, 3.625f},
        {"smoothstep + smoothstep", 11, two, 99, 0.25f, 0.1f, 1.484375f, 2, 2.96875f},
        {"linear then damped, before", 4, linearDamped, 99, 0.25f, 0.1f, 1.5f, 2, 3},
        {"linear then damped, delay ends", 4, linearDamped, 99, 1.25f, 0.5f, 2, 2, 4},
        {"smoothstep then damped, before", 10, linearDamped, 99, 0.25f, 0.1f, 1.3125f, 2, 2.625f},
        {"damped then linear, damping", 6, dampedLinear, 6, 1, 0.5f, 4.6666667f, 1, 4.6666667f},
        {"damped then linear, ramp ignores value", 6, dampedLinear, 6, 2.5f, 0.5f, 4, 2, 8},
        {"damped then linear, ramp end", 6, dampedLinear, 6, 3, 0.5f, 6, 2, 12},
        {"damped then smoothstep", 8, dampedLinear, 6, 2.5f, 0.5f, 4, 2, 8},
        {"damped damped, first only", 7, dampedDamped, 7, 1, 0.5f, 6, 1, 6},
        // (7 - 4) / 1.5 + 4 = 6 over the whole step, then 6 / 1.25 over the 0.25 after t = 2.
        {"damped damped, second begins", 7, dampedDamped, 7, 2.25f, 0.5f, 4.8f, 1, 4.8f},
        {"damped damped, second only", 7, dampedDamped, 5, 4, 0.5f, 3.3333333f, 1, 3.3333333f},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto curve = MakeCurve(c.kind, c.p);
        ASSERT_TRUE(VerifyScalarCurve(curve.data(), static_cast<std::uint32_t>(curve.size())));
        EXPECT_FLOAT_EQ(CurveEvaluate(curve.data(), c.value, c.t, c.dt), c.expected);
        // The previous value is divided by the scale before damping and the result multiplied by
        // it. In the full damped step, (4 / 3 - 1) / 2 + 1 = 3.5 / 3, times 3 is 3.5; scaling the
        // plain result would give 7.5.
        EXPECT_FLOAT_EQ(CurveEvaluateScaled(curve.data(), c.value, c.t, c.scale, c.dt), c.expectedScaled);
    }
}

TEST(ScalarCurve, ActivityEndsWithTheSegmentsAndASmallEnd) {
    struct Case {
        const char* name;
        std::int32_t kind;
        std::array<float, 7> p;
        float t;
        bool active;
    };
    // A curve turns inactive only when its last segment is over and its end value is small: 0.001
    // is small enough, 0.002 is not. Damping counts as over 8 / rate after its delay, here at 1 +
    // 8 / 2 = 5, hence the times 4.9 and 5.1.
    const Case cases[] = {
        {"ramp ending on 0.001 done", 0, {0, 0.5f, 0, 0.001f}, 2, false},
        {"ramp ending on 0.001 running", 0, {0, 0.5f, 0, 0.001f}, 1.9f, true},
        {"ramp ending on 0.002", 0, {0, 0.5f, 0, 0.002f}, 9, true},
        {"smoothstep as linear", 2, {0, 0.5f, 0, 0.001f}, 2, false},
        {"damped within 8 / rate", 1, {1, 2, 5, 0}, 4.9f, true},
        {"damped past 8 / rate", 1, {1, 2, 5, 0}, 5.1f, false},
        {"damped to a visible target", 1, {1, 2, 5, 1}, 50, true},
        {"second damping past 8 / rate", 7, {0, 1, 1, 2, 0, 0, 0}, 5.1f, false},
        {"second damping within", 4, {0, 1, 1, 2, 0, 0, 0}, 4.9f, true},
        {"two segments done", 3, {0, 1, 0, 0.5f, 0, 0, 0.001f}, 2, false},
        {"two segments running", 11, {0, 1, 0, 0.5f, 0, 0, 0.001f}, 1.9f, true},
    };
    for (const Case& c : cases) {
        const auto curve = MakeCurve(c.kind, c.p);
        EXPECT_EQ(CurveIsActive(curve.data(), c.t), c.active) << c.name;
    }
}

TEST(ScalarCurve, RecordsAndTheBegunFlag) {
    // Valid kinds run from 0 to 11, so 12 and -1 are the nearest values outside.
    EXPECT_FALSE(VerifyScalarCurve(MakeCurve(12, {}).data(), kScalarCurveRecordSize));
    EXPECT_FALSE(VerifyScalarCurve(MakeCurve(-1, {}).data(), kScalarCurveRecordSize));
    EXPECT_FALSE(VerifyScalarCurve(MakeCurve(0, {}).data(), kScalarCurveRecordSize - 4));
    auto curve = MakeCurve(3, {});
    CurveEnd(curve.data());
    EXPECT_EQ(EffectU32(curve.data() + 12), 0u);
    CurveBegin(curve.data());
    // The flag is a mark and not a count: after two begins, one end clears it.
    CurveBegin(curve.data());
    EXPECT_EQ(EffectU32(curve.data() + 12), 1u);
    CurveEnd(curve.data());
    EXPECT_EQ(EffectU32(curve.data() + 12), 0u);
}

} // namespace
} // namespace fzgl
