/*
 * Runs value operators against a small in-memory record and checks what they write, when they
 * count as active and which ones verification refuses. Fixture writers produce the operator bytes,
 * and Rig copies them into an aligned block, describes the permitted memory in a site and forwards
 * the calls. A test verifies the operator first, then fills in the fields it reads and applies it.
 * Operators can nest, so several tests follow a wrapper and its child through the same record.
 * Begin and end flags live inside the operator block itself, not in the record.
 */
#include "engine/effect/expr/ValueOperator.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/ScalarCurve.h"
#include "tools/fixtures/EffectValueWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace fzgl {
namespace {

using fixtures::Bytes;

// A record the operators read and write: time at 0, life at 4, a scale at 8, the value
// at 16, a byte at 20, a vector at 32, a matrix at 48.
constexpr std::int32_t kTime = 0, kLife = 4, kScale = 8, kValue = 16, kByte = 20, kVec = 32, kMat = 48;
// The matrix ends exactly here: 48 + 64 = 112.
constexpr std::uint32_t kRecordBytes = 112;

// The operator lies word-aligned in its own block; one record is both bases.
struct Rig {
    // Words rather than bytes give the block its alignment; the size is rounded up so that a
    // trailing partial word still fits.
    std::vector<std::uint32_t> words;
    alignas(16) std::uint8_t record[kRecordBytes] = {};
    ExpressionInputShape input{kRecordBytes};
    ValueOperatorSite site;

    // The site points into this object, at input and at the block in words, so a Rig must stay
    // where it was built: a copy's site would still refer to the original. blockEnd uses the exact
    // byte size, not the rounded one, so padding never counts as operator data.
    explicit Rig(const Bytes& op) : words((op.size() + 3) / 4) {
        std::memcpy(words.data(), op.data(), op.size());
        site.destinationSize = site.writableEnd = kRecordBytes;
        site.source = &input;
        site.blockBegin = Op();
        site.blockEnd = Op() + op.size();
    }
    std::uint8_t* Op() { return reinterpret_cast<std::uint8_t*>(words.data()); }
    bool Verify() { return VerifyValueOperator(Op(), site, nullptr); }
    void Set(std::int32_t at, float v) { SetEffectF32(record + at, v); }
    float Get(std::int32_t at) const { return EffectF32(record + at); }
    // Writes the time into the record first, because operators read it from there and only dt is
    // passed as an argument. The record serves as both destination and source.
    void Apply(float time, float dt) {
        Set(kTime, time);
        ApplyOperator(Op(), record, record, dt);
    }
    bool Active(float time) {
        Set(kTime, time);
        return IsOperatorActive(Op(), record, record);
    }
};

// The period matters to the looped kinds; the others are given 0.
Bytes Keys(std::int32_t kind, float period, std::vector<std::pair<float, float>> keys) {
    return fixtures::KeyOperator(kind, kValue, kTime, kScale, period, keys);
}
Bytes Constant(std::int32_t destination, float v) {
    fixtures::ExpressionAssembler a;
    a.Constant(v);
    return fixtures::ExpressionOperator(Expression, destination, a.Finish());
}

TEST(ValueOperator, KeySumsCoverTheirWindowOnce) {
    // Keys at T count now, keys at T + dt in the next frame.
    Rig keys(Keys(KeyImpulses, 0, {{0.5f, 1}, {0.75f, 10}, {1.0f, 100}}));
    ASSERT_TRUE(keys.Verify());
    keys.Apply(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(keys.Get(kValue), 1.0f);
    // The window is [T, T + dt): the key at 0.75 was left out of the previous call and counts in
    // this one. The answer is 10 and not 11, so each call overwrites the value instead of adding
    // to it.
    keys.Apply(0.75f, 0.25f);
    EXPECT_FLOAT_EQ(keys.Get(kValue), 10.0f);
    EXPECT_TRUE(keys.Active(1.0f));
    EXPECT_FALSE(keys.Active(1.01f));

    // P = 1, T = 0.95, dt = 0.1: [0.95, 1.05) and [0, 0.05).
    Rig looped(Keys(LoopedKeyImpulses, 1, {{0.02f, 1}, {0.04f, 2}, {0.06f, 1000}, {0.5f, 2000}, {0.97f, 10}}));
    ASSERT_TRUE(looped.Verify());
    // The wrapped window takes 10 from the key at 0.97, then 1 and 2 from the keys at 0.02 and
    // 0.04. The weights of 1000 and 2000 would expose a key counted by mistake.
    looped.Apply(0.95f, 0.1f);
    EXPECT_FLOAT_EQ(looped.Get(kValue), 13.0f);
    looped.Apply(2.95f, 0.1f);
    EXPECT_FLOAT_EQ(looped.Get(kValue), 13.0f);

    Rig scaled(Keys(LoopedKeyImpulsesScaled, 1, {{0.25f, 4}}));
    ASSERT_TRUE(scaled.Verify());
    scaled.Set(kScale, 0.5f);
    // 1.2 wraps to 0.2, so the window [0.2, 0.3) holds the key at 0.25: 4 * 0.5 = 2.
    scaled.Apply(1.2f, 0.1f);
    EXPECT_FLOAT_EQ(scaled.Get(kValue), 2.0f);
}

TEST(ValueOperator, WrappersPostProcessTheirChild) {
    struct Case {
        const char* name;
        std::int32_t kind;
        float child;
        float expected; // the child's value afterwards, or the byte
    };
    const Case cases[] = {
        {"wrap leaves 0", ChildWrapAngle, 0.0f, 0.0f},
        {"wrap maps pi to -pi", ChildWrapAngle, 3.1415927f, -3.1415927f},
        {"byte of 1", ChildToByteA, 1.0f, 255},
        {"byte of 0.5 truncates", ChildToByteB, 0.5f, 127},
        {"byte past 1 saturates", ChildToByteA, 2.0f, 255},
        {"byte below 0 saturates", ChildToByteA, -1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The child writes its float at kValue. The byte kinds convert it into kByte, while the
        // angle kind rewrites the child's float in place, which is why the checks below read
        // different fields. For 0.5 the byte is 127.5 cut to 127.
        Rig rig(fixtures::WrapperOperator(c.kind, kByte, Constant(kValue, c.child)));
        ASSERT_TRUE(rig.Verify());
        rig.Apply(0, 0.1f);
        if (c.kind == ChildWrapAngle) EXPECT_NEAR(rig.Get(kValue), c.expected, 1e-6f);
        else EXPECT_EQ(rig.record[kByte], static_cast<std::uint8_t>(c.expected));
    }
}

TEST(ValueOperator, MoveAlongAddsTheChangeTimesTheChosenRow) {
    Rig rig(fixtures::WrapperOperator(ChildMoveAlongY, kMat, Constant(kValue, 3.0f)));
    ASSERT_TRUE(rig.Verify());
    // The move uses the difference the child makes, so the value needs a known state beforehand: 3
    // - 1 = 2. The first element of row 3 then becomes 12 + 2 * 4 = 20.
    rig.Set(kValue, 1.0f);
    for (int k = 0; k < 16; ++k) rig.Set(kMat + 4 * k, static_cast<float>(k));
    rig.Apply(0, 0.1f);
    // d = 2; row 3 (12..15) gains 2 x row 1 (4..7).
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(rig.Get(kMat + 48 + 4 * k), 12.0f + k + 2.0f * (4.0f + k));
    EXPECT_FLOAT_EQ(rig.Get(kMat), 0.0f);
}

TEST(ValueOperator, MatrixAndVectorRates) {
    // Constants answer a pointer into the pool; a copy writes the buffer the operator reads.
    const std::array<float, 16> zero{};
    fixtures::ExpressionAssembler none;
    none.Matrix(MatrixCopy).MatrixConstant(zero);
    Rig still(fixtures::ExpressionOperator(MatrixExpressionRate, kMat, none.Finish()));
    ASSERT_TRUE(still.Verify());
    // Sixteen different values make a change or swap of any element visible under a zero rate.
    for (int k = 0; k < 16; ++k) still.Set(kMat + 4 * k, static_cast<float>(k + 1));
    still.Apply(0, 0.5f);
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(still.Get(kMat + 4 * k), static_cast<float>(k + 1)) << k;

    // A translation rate of (2, 4, 6) over dt 0.5 moves an identity by (1, 2, 3); [3][3]
    // of the rate is 1 whatever the expression gives.
    fixtures::ExpressionAssembler move;
    // The 9 sits at [3][3] and must leave no trace: the corner of the result stays 1.
    move.Matrix(MatrixCopy).MatrixConstant({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 6, 9});
    Rig moving(fixtures::ExpressionOperator(MatrixExpressionRate, kMat, move.Finish()));
    ASSERT_TRUE(moving.Verify());
    for (int k = 0; k < 16; ++k) moving.Set(kMat + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    moving.Apply(0, 0.5f);
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(moving.Get(kMat + 4 * k), expected[k]) << k;

    // v + (v x M) dt with M[3][3] taken as 0: v = (1, 2, 0, 1), M = 2 I.
    fixtures::ExpressionAssembler twice;
    // The x component becomes 1 + 1 * 2 * 0.25 = 1.5. The last one stays 1, where using the 2 at
    // [3][3] would make it 1.5.
    twice.Matrix(MatrixCopy).MatrixConstant({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2});
    Rig vector(fixtures::ExpressionOperator(VectorMatrixRate, kVec, twice.Finish()));
    ASSERT_TRUE(vector.Verify());
    const float v[4] = {1, 2, 0, 1};
    for (int k = 0; k < 4; ++k) vector.Set(kVec + 4 * k, v[k]);
    vector.Apply(0, 0.25f);
    const float moved[4] = {1.5f, 3.0f, 0.0f, 1.0f};
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(vector.Get(kVec + 4 * k), moved[k]) << k;

    fixtures::ExpressionAssembler rate;
    rate.Constant(4.0f);
    Rig scalar(fixtures::ExpressionOperator(ExpressionRate, kValue, rate.Finish()));
    ASSERT_TRUE(scalar.Verify());
    // A rate adds to what is already there: 1 + 4 * 0.25 = 2.
    scalar.Set(kValue, 1.0f);
    scalar.Apply(0, 0.25f);
    EXPECT_FLOAT_EQ(scalar.Get(kValue), 2.0f);
}

TEST(ValueOperator, CurveKindsFeedTimeLifeAndLoops) {
    // Linear ramp: 2 + 4 x clamp01(t).
    const Bytes ramp = fixtures::ScalarCurveRecord(0, {0, 1, 2, 4});
    struct Case {
        const char* name;
        std::int32_t kind;
        float time, life, scale, value, period;
        float expected;
    };
    // The life kinds divide time by life before evaluating: 1 / 4 = 0.25 gives 2 + 4 * 0.25 = 3.
    // The scaled kinds multiply the result, so 2 / 4 = 0.5 gives 4, times 3 is 12. Looping wraps
    // the input first, taking 2.25 to 0.25 for a period of 1.
    const Case cases[] = {
        {"of time", CurveOfTime, 0.25f, 1, 1, 0, 0, 3.0f},
        {"of life", CurveOfLife, 1.0f, 4, 1, 0, 0, 3.0f},
        {"scaled of time", ScaledCurveOfTime, 0.25f, 1, 2, 0, 0, 6.0f},
        {"scaled of life", ScaledCurveOfLife, 2.0f, 4, 3, 0, 0, 12.0f},
        {"looped of time", LoopedCurveOfTime, 2.25f, 1, 1, 0, 1, 3.0f},
        {"looped of life", LoopedCurveOfLife, 9.0f, 4, 1, 0, 2, 3.0f},
        {"looped relative", LoopedRelativeCurveOfTime, 1.5f, 1, 2, 0, 1, 8.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(fixtures::CurveOperator(c.kind, kValue, kTime, kLife, kScale, c.period, ramp));
        ASSERT_TRUE(rig.Verify());
        rig.Set(kLife, c.life);
        rig.Set(kScale, c.scale);
        rig.Set(kValue, c.value);
        rig.Apply(c.time, 0.1f);
        EXPECT_FLOAT_EQ(rig.Get(kValue), c.expected);
    }
    // The relative kind stores D / S before it evaluates: a damped curve moves from it.
    Rig relative(fixtures::CurveOperator(LoopedRelativeCurveOfTime, kValue, kTime, kLife, kScale, 10,
                                         fixtures::ScalarCurveRecord(1, {0, 1, 0, 0})));
    ASSERT_TRUE(relative.Verify());
    relative.Set(kScale, 2.0f);
    relative.Set(kValue, 8.0f);
    // Time 5 lies below the period of 10 and more than dt past the delay of 0, so the whole step
    // damps from the stored value. Starting from the curve's own start of 0 would give 0.
    relative.Apply(5.0f, 1.0f);
    // 8 / 2 = 4 damped toward 0 at rate 1 over 1 s: 2, times 2.
    EXPECT_FLOAT_EQ(relative.Get(kValue), 4.0f);

    Rig active(fixtures::CurveOperator(CurveOfLife, kValue, kTime, kLife, 0, 0, fixtures::ScalarCurveRecord(0, {0, 1, 1, -1})));
    ASSERT_TRUE(active.Verify());
    active.Set(kLife, 2.0f);
    // Activity also goes by time over life: 1 / 2 = 0.5 is still inside the ramp, although the
    // bare time of 1 would already be at its end.
    EXPECT_TRUE(active.Active(1.0f));
    EXPECT_FALSE(active.Active(2.5f)); // past the ramp, ending on 0
}

TEST(ValueOperator, BeginAndEndRunOnceDownTheTree) {
    Rig rig(fixtures::WrapperOperator(ChildToByteA, kByte,
                                      fixtures::CurveOperator(CurveOfTime, kValue, kTime, 0, 0, 0,
                                                              fixtures::ScalarCurveRecord(0, {0, 1, 0, 1}))));
    ASSERT_TRUE(rig.Verify());
    // Both pointers lead into the Rig's own block, the curve being nested in the child, so the
    // flags can be read at each level directly.
    std::uint8_t* child = rig.Op() + valueop::kChild;
    std::uint8_t* curve = child + valueop::kCurve;
    BeginValueOperator(rig.Op());
    EXPECT_EQ(EffectU32(rig.Op() + valueop::kActive), 1u);
    EXPECT_EQ(EffectU32(child + valueop::kActive), 1u);
    EXPECT_EQ(EffectU32(curve + 12), 1u);
    EndValueOperator(child); // ended from below: the wrapper's end leaves it alone
    EndValueOperator(rig.Op());
    EXPECT_EQ(EffectU32(rig.Op() + valueop::kActive), 0u);
    EXPECT_EQ(EffectU32(curve + 12), 0u);
    BeginValueOperator(rig.Op());
    // Clearing replaces the end calls here and must reach the child and its curve as well as the
    // wrapper.
    ClearValueOperatorRuntime(rig.Op());
    EXPECT_EQ(EffectU32(child + valueop::kActive), 0u);
    EXPECT_EQ(EffectU32(curve + 12), 0u);
}

TEST(ValueOperator, LoadRefusesWhatWouldReachOutside) {
    const Bytes ramp = fixtures::ScalarCurveRecord(0, {0, 1, 2, 4});
    struct Case {
        const char* name;
        Bytes op;
    };
    Bytes deep = Constant(kValue, 1);
    // With the constant at the bottom this nests kValueOperatorMaxDepth + 1 operators.
    for (std::uint32_t k = 0; k < kValueOperatorMaxDepth; ++k) deep = fixtures::WrapperOperator(ChildWrapAngle, 0, deep);
    Bytes badKind = Constant(kValue, 1);
    SetEffectU32(badKind.data() + 4, 29);
    Bytes badCurve = fixtures::CurveOperator(CurveOfTime, kValue, kTime, 0, 0, 0, ramp);
    // The curve's kind lies 4 bytes into its record, and 12 is the first value past the curve
    // kinds.
    SetEffectU32(badCurve.data() + valueop::kCurve + 4, 12);
    Bytes cutKeys = Keys(KeyImpulses, 0, {{0, 1}, {1, 1}});
    // Two keys are stored but three are claimed, so the third would lie beyond blockEnd.
    SetEffectU32(cutKeys.data() + valueop::kKeyCount, 3);
    // Verify answers only yes or no, so a new case should break a single rule, or it may pass for
    // another reason. Ranges are judged by their end as well as their start: a float at 110 begins
    // inside the record but ends at 114. The alpha, link and pointer cases fail because a plain
    // Rig declares none of the data those kinds depend on.
    const Case cases[] = {
        {"kind past the table", badKind},
        {"destination past the record", Constant(kRecordBytes - 2, 1)},
        {"negative destination", Constant(-4, 1)},
        {"vector past the record", [] {
             fixtures::ExpressionAssembler a;
             a.VectorConstant({1, 2, 3, 4});
             return fixtures::ExpressionOperator(VectorExpression, kRecordBytes - 8, a.Finish());
         }()},
        {"time outside the source", fixtures::CurveOperator(CurveOfTime, kValue, kRecordBytes, 0, 0, 0, ramp)},
        {"life outside the destination", fixtures::CurveOperator(CurveOfLife, kValue, kTime, -8, 0, 0, ramp)},
        {"zero loop period", fixtures::CurveOperator(LoopedCurveOfTime, kValue, kTime, 0, 0, 0.0f, ramp)},
        {"curve kind past its table", badCurve},
        {"no keys", Keys(KeyImpulses, 0, {})},
        {"keys past the block", cutKeys},
        {"looped keys without a period", Keys(LoopedKeyImpulses, -1, {{0, 1}})},
        {"expression reading past the source", [] {
             fixtures::ExpressionAssembler a;
             a.Field(kRecordBytes);
             return fixtures::ExpressionOperator(Expression, kValue, a.Finish());
         }()},
        {"nesting too deep", deep},
        {"faded alpha without an element", fixtures::FadedAlphaOperator(kByte)},
        {"offset link without file data", fixtures::WrapperOperator(ChildViaOffsetLink, kValue, Constant(0, 1))},
        {"shape link not declared", fixtures::WrapperOperator(ChildShapeParameter, kValue, Constant(0, 1))},
        {"pointer not declared", fixtures::WrapperOperator(ChildViaPointer, kValue, Constant(0, 1))},
        {"child writing past the record", fixtures::WrapperOperator(ChildToByteA, kByte, Constant(kRecordBytes, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.op);
        EXPECT_FALSE(rig.Verify());
    }
    // Guarded bytes (an engine pointer in a particle) take no writes.
    Rig guarded(Constant(kValue, 1));
    ASSERT_TRUE(guarded.Verify());
    // An offset and a length: bytes 12 to 19 are guarded, which covers the whole float at 16. The
    // same operator passed just before, so the guard alone causes the refusal.
    guarded.site.guarded[0][0] = 12;
    guarded.site.guarded[0][1] = 8;
    EXPECT_FALSE(guarded.Verify());
    // A writable window: the byte wrapper and its child must both stay inside it.
    Rig window(fixtures::WrapperOperator(ChildToByteA, kByte, Constant(kValue, 1)));
    // The wrapper's byte at 20 is inside this window but the child's float at 16 is not. Moving
    // the start to 16 admits both.
    window.site.writableBegin = kByte;
    EXPECT_FALSE(window.Verify());
    window.site.writableBegin = kValue;
    EXPECT_TRUE(window.Verify());
}

TEST(ValueOperator, PointerChildFollowsOnlyEngineLinks) {
    alignas(16) std::uint8_t target[16] = {};
    // The wrapper's offset says where the record holds the pointer, while the child's offset of 4
    // counts from the start of the target. The link declares that a pointer lies at kVec and that
    // 16 bytes are reachable through it.
    Rig rig(fixtures::WrapperOperator(ChildViaPointer, kVec, Constant(4, 7.0f)));
    const ExpressionInputShape targetShape{16};
    const ExpressionInputLink links[] = {{static_cast<std::uint32_t>(kVec), &targetShape}};
    rig.site.pointerLinks = links;
    rig.site.pointerLinkCount = 1;
    ASSERT_TRUE(rig.Verify());
    rig.Apply(0, 0.1f); // no link written yet: nothing happens
    std::uint8_t* to = target;
    // The record is raw bytes, so the address is copied in rather than assigned.
    std::memcpy(rig.record + kVec, &to, sizeof to);
    rig.Apply(0, 0.1f);
    EXPECT_FLOAT_EQ(EffectF32(target + 4), 7.0f);
    // Offset 16 would fit the 112-byte record but is the first byte past the target, so the child
    // is measured against the linked shape.
    Rig outside(fixtures::WrapperOperator(ChildViaPointer, kVec, Constant(16, 7.0f)));
    outside.site.pointerLinks = links;
    outside.site.pointerLinkCount = 1;
    EXPECT_FALSE(outside.Verify());
}

} // namespace
} // namespace fzgl
