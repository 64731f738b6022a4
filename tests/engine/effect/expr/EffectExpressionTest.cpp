/*
 * Assembles small expression programs as streams of 32-bit words, checks them with the verifier
 * and evaluates them against a fixed input record. Nodes are written in prefix order, opcode first
 * and operands or child nodes after it, and evaluation moves one cursor forward through them.
 * Scalars come back by value; vectors and matrices come back as a pointer that may lead into the
 * input, the stream, a register or the caller's buffer. Registers belong to the thread and keep
 * their contents between evaluations. The verifier tests feed in malformed streams and expect a
 * particular refusal.
 */
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/EffectExpressionVerify.h"

#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/FractalNoise.h"
#include "engine/math/MathScalar.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

namespace fzgl {
namespace {

// Words of a stream: opcodes and u32 operands as numbers, f32 operands through F.
struct Word {
    std::uint32_t bits;
    // Both constructors are implicit so opcodes and plain integers can stand side by side in a
    // list. A bare float converts equally well to either parameter and does not compile, so it has
    // to go through F.
    Word(std::uint32_t u) : bits(u) {}
    Word(int u) : bits(static_cast<std::uint32_t>(u)) {}
};
// Keeps the exact bits, which the cases with -0 and NaN depend on.
Word F(float f) { return Word(std::bit_cast<std::uint32_t>(f)); }
std::vector<std::uint32_t> Stream(std::initializer_list<Word> words) {
    std::vector<std::uint32_t> out;
    for (const Word& w : words) out.push_back(w.bits);
    return out;
}

// Input record: floats 0..15 hold 0.5 x index; a vector (3, 0, 4, 1) at byte 64.
struct alignas(16) TestInput {
    // Field operands are byte offsets: f covers 0 to 63, v starts at 64, m at 80, and the record
    // ends at 144. ScalarField 12 thus reads f[3] = 1.5, and VectorField 0 reads (0, 0.5, 1, 1.5).
    float f[16];
    float v[4];
    float m[16];
};
TestInput MakeInput() {
    TestInput in{};
    for (int i = 0; i < 16; ++i) in.f[i] = 0.5f * static_cast<float>(i);
    const float v[4] = {3, 0, 4, 1};
    std::memcpy(in.v, v, 16);
    for (int i = 0; i < 16; ++i) in.m[i] = (i % 5 == 0) ? 2.0f : 0.0f;
    return in;
}
const ExpressionInputShape kTestShape{sizeof(TestInput)};

// The end of the stream doubles as the end of the image, so a constant reached by offset must also
// lie within these words. On success used receives the number of words the root node took.
ExpressionVerifyResult Verify(const std::vector<std::uint32_t>& s, ExpressionType type, std::uint32_t* used = nullptr) {
    return VerifyEffectExpression(s.data(), static_cast<std::uint32_t>(s.size()), type, kTestShape, s.data() + s.size(),
                                  used);
}

struct ScalarCase {
    const char* name;
    std::vector<std::uint32_t> stream;
    float expected;
};

TEST(EffectExpression, ScalarStreamsGiveHandWorkedValues) {
    // The smallest normal float. The expected quotients follow from using it in place of a zero
    // divisor: 0 / tiny = 0, 1 / tiny is about 8.5e37 and still finite, while 1000 / tiny passes
    // the float maximum and becomes infinity.
    const float tiny = 1.17549435e-38f;
    // A selection stores its selector, the number of cases and the total words that follow, then
    // the cases and last the default. In the threshold streams two cases of 4 words (threshold,
    // length, 2-word node) and a 2-word default make 10. The condition case has a node as its
    // limit, so 2 + 1 + 2 words and the default make 7. A cubic curve holds its count and a start
    // key, then per segment an end key and a, b, c, d, and last the value used past the end.
    const ScalarCase cases[] = {
        {"constant", Stream({ScalarConstant, F(2.5f)}), 2.5f},
        {"field", Stream({ScalarField, 12}), 1.5f},
        {"random without spread", Stream({ScalarRandomRange, F(4.0f), F(0.0f)}), 4.0f},
        {"if at exactly 0 takes the block",
         Stream({ScalarIfNonNegative, ScalarConstant, F(0.0f), 2, ScalarConstant, F(7.0f)}), 7.0f},
        {"if below 0 gives 0", Stream({ScalarIfNonNegative, ScalarConstant, F(-0.001f), 2, ScalarConstant, F(7.0f)}),
         0.0f},
        // thresholds 1 and 2: the selector 1 takes the second case, 2 the default.
        {"threshold equal does not select",
         Stream({ScalarSelectByThreshold, ScalarConstant, F(1.0f), 2, 10, F(1.0f), 2, ScalarConstant, F(10.0f),
                 F(2.0f), 2, ScalarConstant, F(20.0f), ScalarConstant, F(30.0f)}),
         20.0f},
        {"threshold default",
         Stream({ScalarSelectByThreshold, ScalarConstant, F(2.0f), 2, 10, F(1.0f), 2, ScalarConstant, F(10.0f),
                 F(2.0f), 2, ScalarConstant, F(20.0f), ScalarConstant, F(30.0f)}),
         30.0f},
        {"condition evaluates its limit nodes",
         Stream({ScalarSelectByCondition, ScalarConstant, F(1.0f), 1, 7, ScalarField, 4, 2, ScalarConstant, F(5.0f),
                 ScalarConstant, F(6.0f)}),
         6.0f},
        {"linear below", Stream({ScalarLinearCurve, ScalarConstant, F(-1.0f), 2, F(0), F(10), F(1), F(20)}), 10.0f},
        {"linear inside", Stream({ScalarLinearCurve, ScalarConstant, F(0.5f), 2, F(0), F(10), F(1), F(20)}), 15.0f},
        {"linear at last key", Stream({ScalarLinearCurve, ScalarConstant, F(1.0f), 2, F(0), F(10), F(1), F(20)}),
         20.0f},
        {"linear past", Stream({ScalarLinearCurve, ScalarConstant, F(7.0f), 2, F(0), F(10), F(1), F(20)}), 20.0f},
        {"linear single pair", Stream({ScalarLinearCurve, ScalarConstant, F(-9.0f), 1, F(3), F(4)}), 4.0f},
        // a + 0.5 b + 0.25 c + 0.125 d with (1, 2, 4, 8) = 1 + 1 + 1 + 1.
        {"cubic inside",
         Stream({ScalarCubicCurve, ScalarConstant, F(0.5f), 1, F(0), F(1), F(1), F(2), F(4), F(8), F(-3)}), 4.0f},
        {"cubic tail", Stream({ScalarCubicCurve, ScalarConstant, F(1.0f), 1, F(0), F(1), F(1), F(2), F(4), F(8), F(-3)}),
         -3.0f},
        {"cubic before start", Stream({ScalarCubicCurve, ScalarConstant, F(-1.0f), 1, F(0), F(1), F(9), F(2), F(4),
                                       F(8), F(-3)}),
         9.0f},
        {"divide 0/0", Stream({ScalarDivide, ScalarConstant, F(0.0f), ScalarConstant, F(0.0f)}), 0.0f},
        {"divide 1/0", Stream({ScalarDivide, ScalarConstant, F(1.0f), ScalarConstant, F(0.0f)}), 1.0f / tiny},
        {"divide 1000/0", Stream({ScalarDivide, ScalarConstant, F(1000.0f), ScalarConstant, F(0.0f)}), INFINITY},
        {"wrap -30", Stream({ScalarWrapConstant, ScalarConstant, F(-30.0f), F(360.0f)}), 330.0f},
        {"wrap 725", Stream({ScalarWrapConstant, ScalarConstant, F(725.0f), F(360.0f)}), 5.0f},
        {"wrap by negative computed modulus",
         Stream({ScalarWrap, ScalarConstant, F(725.0f), ScalarConstant, F(-360.0f)}), 5.0f},
        {"wrap huge terminates", Stream({ScalarWrapConstant, ScalarConstant, F(1e30f), F(360.0f)}),
         std::fmod(1e30f, 360.0f)},
        {"wrap by 0", Stream({ScalarWrap, ScalarConstant, F(5.0f), ScalarConstant, F(0.0f)}), 0.0f},
        {"wrap NaN", Stream({ScalarWrapConstant, ScalarConstant, F(NAN), F(360.0f)}), 0.0f},
        {"call1 reads its argument", Stream({ScalarCall1, ScalarConstant, F(9.0f), ScalarField, 0}), 9.0f},
        {"callN frame", Stream({ScalarCallN, 3, ScalarField, 4, ScalarField, 8, ScalarField, 12,
                                ScalarSubtract, ScalarField, 8, ScalarField, 0}),
         1.0f},
        {"negate", Stream({ScalarNegate, ScalarField, 8}), -1.0f},
        {"sum of n=0 still reads e1", Stream({ScalarSum, 0, ScalarConstant, F(3.0f)}), 3.0f},
        {"sum", Stream({ScalarSum, 3, ScalarField, 4, ScalarField, 8, ScalarField, 12}), 3.0f},
        {"product", Stream({ScalarProduct, 3, ScalarField, 8, ScalarField, 12, ScalarField, 16}), 3.0f},
        // 1 + 2x + 3x^2 at x = 2.
        {"polynomial", Stream({ScalarPolynomial, 3, ScalarConstant, F(2.0f), F(1), F(2), F(3)}), 17.0f},
        {"square cube", Stream({ScalarAdd, ScalarSquare, ScalarConstant, F(3.0f), ScalarCube, ScalarConstant, F(2.0f)}),
         17.0f},
        {"multiply constant add constant",
         Stream({ScalarAddConstant, ScalarMultiplyConstant, ScalarField, 8, F(4.0f), F(0.5f)}), 4.5f},
        {"sqrt exp log", Stream({ScalarSqrt, ScalarExp, ScalarLog, ScalarConstant, F(16.0f)}), 4.0f},
        {"sin cos tan of 0",
         Stream({ScalarSum, 3, ScalarSin, ScalarConstant, F(0.0f), ScalarCos, ScalarConstant, F(0.0f), ScalarTan,
                 ScalarConstant, F(0.0f)}),
         1.0f},
        // 1 x 1.5 / 2 ; (1 x 1.5 x 2) / (0.5 x 3) ; (1 x 1.5 x 2 x 3) / (0.5 x 2 x 3)
        {"ratio2", Stream({ScalarFieldRatio2, 8, 12, 16}), 0.75f},
        {"ratio3", Stream({ScalarFieldRatio3, 8, 12, 16, 4, 24}), 2.0f},
        {"ratio4", Stream({ScalarFieldRatio4, 8, 12, 16, 24, 4, 16, 24}), 3.0f},
        {"length", Stream({ScalarLength, VectorField, 64}), 5.0f},
        {"length squared", Stream({ScalarLengthSquared, VectorField, 64}), 25.0f},
        {"dot", Stream({ScalarDot, VectorField, 64, VectorField, 64}), 25.0f},
        {"distance to itself", Stream({ScalarDistance, VectorField, 64, VectorField, 64}), 0.0f},
        {"distance squared", Stream({ScalarDistanceSquared, VectorField, 64, VectorField, 0}), 9.0f + 0.25f + 9.0f},
        // One octave: B cos 0 + A sin 0 = B; two: adds 0.5 (B cos 0) = 1.5 B.
        {"wave one octave", Stream({ScalarWave, ScalarConstant, F(0.0f), F(3.0f), 1, F(5.0f), F(2.0f)}), 2.0f},
        {"wave two octaves", Stream({ScalarWave, ScalarConstant, F(0.0f), F(3.0f), 2, F(5.0f), F(2.0f)}), 3.0f},
        {"after store", Stream({ScalarAfterStore, StoreVectorRegister1, VectorCopy, VectorField, 64, ScalarLength,
                                VectorRegister1}),
         5.0f},
    };
    const TestInput input = MakeInput();
    // callN evaluates 0.5, 1 and 1.5 into a frame that its body reads as its input record, so
    // ScalarField 8 minus ScalarField 0 is 1.5 - 0.5 = 1. In the same way call1's body finds the
    // argument 9 at offset 0, not the 0 that the outer record holds there.
    for (const ScalarCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t used = 0;
        ASSERT_EQ(Verify(c.stream, ExpressionType::Scalar, &used), ExpressionVerifyResult::Ok);
        EXPECT_EQ(used, c.stream.size());
        // The table's functions expect the cursor just past the opcode, since the caller has
        // already used that word to choose the function.
        ExpressionCursor cursor = c.stream.data() + 1;
        const float value = ScalarExpressionOps[c.stream[0]](&cursor, &input);
        // A parent finds its next child where the last one left the cursor, so a node that takes a
        // word too many or too few would garble what follows. The verifier is held to the same
        // length through used.
        EXPECT_EQ(cursor, c.stream.data() + c.stream.size()); // the node ends its stream
        // Infinity minus infinity is NaN, which no tolerance accepts, so infinite results are
        // compared for equality. The tolerance below is relative and shrinks to 0 for an expected
        // 0, which must then match exactly.
        if (std::isinf(c.expected)) {
            EXPECT_EQ(value, c.expected);
        } else {
            EXPECT_NEAR(value, c.expected, std::fabs(c.expected) * 1e-6f);
        }
    }
}

TEST(EffectExpression, TiesKeepFirstForMaxAndSecondForMin) {
    // 0 and -0 compare equal, so the sign tells which operand came back.
    const TestInput input = MakeInput();
    const auto run = [&](std::vector<std::uint32_t> s) { return EvaluateScalarExpression(s.data(), &input); };
    // This pins the direction of the comparison: max moves to the second operand only when it is
    // greater, min keeps the first only when it is less. In the constant forms the constant is the
    // second operand.
    EXPECT_FALSE(std::signbit(run(Stream({ScalarMax, ScalarConstant, F(0.0f), ScalarConstant, F(-0.0f)}))));
    EXPECT_FALSE(std::signbit(run(Stream({ScalarMaxConstant, ScalarConstant, F(0.0f), F(-0.0f)}))));
    EXPECT_TRUE(std::signbit(run(Stream({ScalarMin, ScalarConstant, F(0.0f), ScalarConstant, F(-0.0f)}))));
    EXPECT_TRUE(std::signbit(run(Stream({ScalarMinConstant, ScalarConstant, F(0.0f), F(-0.0f)}))));
    EXPECT_EQ(run(Stream({ScalarMax, ScalarConstant, F(1.0f), ScalarConstant, F(2.0f)})), 2.0f);
    EXPECT_EQ(run(Stream({ScalarMin, ScalarConstant, F(1.0f), ScalarConstant, F(2.0f)})), 1.0f);
}

TEST(EffectExpression, WrapMatchesRepeatedStepsBitForBit) {
    for (float a = -5000.0f; a < 5000.0f; a += 37.3f) {
        // The reference moves by 360 one step at a time and collects whatever rounding those steps
        // produce; from -5000 it takes 14 additions to reach 40. The node has to land on the same
        // bits.
        float stepped = a;
        while (stepped < 0.0f) stepped += 360.0f;
        while (stepped >= 360.0f) stepped -= 360.0f;
        const auto s = Stream({ScalarWrapConstant, ScalarConstant, F(a), F(360.0f)});
        // Comparing bits also separates 0 from -0, which float equality would not. The stream has
        // no field node, so a null input is enough.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(EvaluateScalarExpression(s.data(), nullptr)),
                  std::bit_cast<std::uint32_t>(stepped))
            << a;
    }
}

TEST(EffectExpression, NoiseNodesFollowTheFractalSum) {
    PrepareExpression();
    const float x = 0.37f;
    const auto s = Stream({ScalarNoise, ScalarConstant, F(x), F(2.0f), 3});
    // The operands are the argument node, a factor of 2 and an octave count of 3, so the noise is
    // taken at 0.74. Equality is exact: the node must do the same arithmetic as the direct call.
    EXPECT_EQ(EvaluateScalarExpression(s.data(), nullptr), FractalNoise1D(2.0f * x, 3));
    const auto signedNoise = Stream({ScalarSignedNoise, ScalarConstant, F(x), F(2.0f), 3});
    EXPECT_EQ(EvaluateScalarExpression(signedNoise.data(), nullptr), SignedFractalNoise1D(2.0f * x, 3));
}

struct VectorCase {
    const char* name;
    std::vector<std::uint32_t> stream;
    // All four components are checked, because nodes differ in what they do with w: some carry it
    // over, some compute it and some take it from a word of their own.
    float expected[4];
};

TEST(EffectExpression, VectorStreamsGiveHandWorkedValues) {
    // An angle constant stores cosine then sine, so F(0), F(1) is 90 degrees. Spherical takes
    // azimuth, polar angle, radius and a w word: polar 90 and azimuth 0 give y = 2 cos 90 = 0 and
    // z = 2 sin 90 cos 0 = 2. Cylindrical takes azimuth, height, radius and w. The cross row is
    // (3, 0, 4) x (0, 1, 0) = (-4, 0, 3), and the scaled sum is 1 v + 0.5 v = (4.5, 0, 6, 1.5).
    const VectorCase cases[] = {
        {"from scalars w word 1.0", Stream({VectorFromScalars, ScalarField, 4, ScalarField, 8, ScalarField, 12, 0x3F800000u}),
         {0.5f, 1, 1.5f, 1}},
        {"from scalars w word 0", Stream({VectorFromScalars, ScalarField, 4, ScalarField, 8, ScalarField, 12, 0}),
         {0.5f, 1, 1.5f, 0}},
        {"normalize keeps w", Stream({VectorNormalize, VectorField, 64}), {0.6f, 0, 0.8f, 1}},
        {"cross w is 0", Stream({VectorCross, VectorField, 64, VectorFromScalars, ScalarConstant, F(0), ScalarConstant,
                                 F(1), ScalarConstant, F(0), F(5)}),
         {-4, 0, 3, 0}},
        {"spherical polar 90", Stream({VectorSpherical, AngleConstant, F(1), F(0), AngleConstant, F(0), F(1),
                                       ScalarConstant, F(2), F(7)}),
         {0, 0, 2, 7}},
        {"spherical polar 0", Stream({VectorSpherical, AngleConstant, F(1), F(0), AngleConstant, F(1), F(0),
                                      ScalarConstant, F(2), F(7)}),
         {0, 2, 0, 7}},
        {"cylindrical azimuth 90", Stream({VectorCylindrical, AngleConstant, F(0), F(1), ScalarConstant, F(5),
                                           ScalarConstant, F(2), F(1)}),
         {2, 5, 0, 1}},
        {"add subtract", Stream({VectorSubtract, VectorAdd, VectorField, 64, VectorField, 64, VectorField, 64}),
         {3, 0, 4, 1}},
        {"weighted sum", Stream({VectorWeightedSum, 2, VectorField, 64, F(2), VectorField, 64, F(-1)}), {3, 0, 4, 1}},
        {"scaled sum", Stream({VectorScaledSum, 2, VectorField, 64, ScalarField, 8, VectorField, 64, ScalarField, 4}),
         {4.5f, 0, 6, 1.5f}},
        {"scale", Stream({VectorScale, VectorField, 64, ScalarField, 8}), {3, 0, 4, 1}},
        {"scale constant", Stream({VectorScaleConstant, VectorField, 64, F(2)}), {6, 0, 8, 2}},
        {"multiply", Stream({VectorMultiply, VectorField, 64, VectorField, 64}), {9, 0, 16, 1}},
        // Diagonal 2 matrix: (3, 0, 4, 1) x 2.
        {"transform", Stream({VectorTransform, VectorField, 64, MatrixField, 80}), {6, 0, 8, 2}},
        {"project on x", Stream({VectorProject, VectorField, 64, VectorFromScalars, ScalarConstant, F(1),
                                 ScalarConstant, F(0), ScalarConstant, F(0), F(0)}),
         {3, 0, 0, 1}},
        {"reject x", Stream({VectorReject, VectorField, 64, VectorFromScalars, ScalarConstant, F(1), ScalarConstant,
                             F(0), ScalarConstant, F(0), F(0)}),
         {0, 0, 4, 1}},
        // Line through (0, 1, 0) along x: (3, 1, 0); plane y = 1 normal y: (3, 1, 4).
        {"project on line", Stream({VectorProjectOnLine, VectorField, 64, VectorFromScalars, ScalarConstant, F(1),
                                    ScalarConstant, F(0), ScalarConstant, F(0), F(0), VectorFromScalars,
                                    ScalarConstant, F(0), ScalarConstant, F(1), ScalarConstant, F(0), F(0)}),
         {3, 1, 0, 1}},
        {"project on plane", Stream({VectorProjectOnPlane, VectorField, 64, VectorFromScalars, ScalarConstant, F(0),
                                     ScalarConstant, F(1), ScalarConstant, F(0), F(0), VectorFromScalars,
                                     ScalarConstant, F(0), ScalarConstant, F(1), ScalarConstant, F(0), F(0)}),
         {3, 1, 4, 1}},
        // 90 degrees about y takes x to -z: (3, 0, 4) -> (4, 0, -3).
        {"rotate", Stream({VectorRotate, VectorField, 64, VectorFromScalars, ScalarConstant, F(0), ScalarConstant, F(1),
                           ScalarConstant, F(0), F(0), AngleConstant, F(0), F(1)}),
         {4, 0, -3, 1}},
        {"rotate around itself", Stream({VectorRotateAround, VectorField, 64, VectorFromScalars, ScalarConstant, F(0),
                                         ScalarConstant, F(1), ScalarConstant, F(0), F(0), VectorField, 64,
                                         AngleConstant, F(0), F(1)}),
         {3, 0, 4, 1}},
        {"select by threshold", Stream({VectorSelectByThreshold, ScalarConstant, F(0), 1, 6, F(1), 2, VectorField, 64,
                                        VectorField, 0}),
         {3, 0, 4, 1}},
        {"select by condition default", Stream({VectorSelectByCondition, ScalarConstant, F(9), 1, 7, ScalarConstant,
                                                F(1), 2, VectorField, 64, VectorField, 0}),
         {0, 0.5f, 1, 1.5f}},
        {"angle between opposite", Stream({VectorCylindrical, AngleBetween, VectorField, 64, VectorScaleConstant,
                                           VectorField, 64, F(-2), ScalarConstant, F(0), ScalarConstant, F(1), F(0)}),
         {0, 0, -1, 0}},
        {"angle between unit parallel", Stream({VectorCylindrical, AngleBetweenUnit, VectorNormalize, VectorField, 64,
                                                VectorNormalize, VectorField, 64, ScalarConstant, F(0), ScalarConstant,
                                                F(1), F(0)}),
         {0, 0, 1, 0}},
        {"angle from scalar 0", Stream({VectorCylindrical, AngleFromScalar, ScalarConstant, F(0), ScalarConstant, F(0),
                                        ScalarConstant, F(1), F(0)}),
         {0, 0, 1, 0}},
    };
    const TestInput input = MakeInput();
    for (const VectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t used = 0;
        ASSERT_EQ(Verify(c.stream, ExpressionType::Vector, &used), ExpressionVerifyResult::Ok);
        EXPECT_EQ(used, c.stream.size());
        alignas(16) float out[4] = {};
        ExpressionCursor cursor = c.stream.data() + 1;
        // The result is read through the returned pointer, not through out: a selection that ends
        // in a plain field, for instance, answers with an address in the input.
        const float* v = VectorExpressionOps[c.stream[0]](&cursor, &input, out);
        EXPECT_EQ(cursor, c.stream.data() + c.stream.size());
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], c.expected[i], 1e-5f) << i;
    }
}

TEST(EffectExpression, AngleFromScalarReducesOnlyPastTwoPi) {
    // Through VectorCylindrical with r 1: x = sin, z = cos.
    const auto angle = [](float radians) {
        const auto s = Stream({VectorCylindrical, AngleFromScalar, ScalarConstant, F(radians), ScalarConstant, F(0),
                               ScalarConstant, F(1), F(0)});
        alignas(16) float out[4];
        const float* v = EvaluateVectorExpression(s.data(), nullptr, out);
        return std::vector<float>{v[2], v[0]};
    };
    float s, c;
    // 7 is past two pi, so it is first reduced to about 0.7168. The value 6.2831855 is not greater
    // than the limit and goes to SinCos unchanged; reducing it would ask for the sine of 0
    // instead.
    SinCos(7.0f - 6.2831855f, &s, &c);
    EXPECT_EQ(angle(7.0f), (std::vector<float>{c, s}));
    SinCos(6.2831855f, &s, &c);
    EXPECT_EQ(angle(6.2831855f), (std::vector<float>{c, s}));
}

TEST(EffectExpression, ResultPointersAndRegisters) {
    const TestInput input = MakeInput();
    alignas(16) float out[4] = {9, 9, 9, 9};
    // A field comes back as a pointer into the input; the buffer stays untouched.
    const auto field = Stream({VectorField, 64});
    // The result therefore lives only as long as the input and changes with it.
    EXPECT_EQ(EvaluateVectorExpression(field.data(), &input, out), input.v);
    EXPECT_EQ(out[0], 9.0f);

    // A constant is read in place, forward of its operand word.
    const auto constant = Stream({VectorConstant, 8, 0, F(1), F(2), F(3), F(4)});
    // The operand is a byte distance from its own position: it lies at byte 4, and 8 more gives
    // byte 12, which is word 3. Word 2 is filler that is skipped.
    ASSERT_EQ(Verify(constant, ExpressionType::Vector), ExpressionVerifyResult::Ok);
    EXPECT_EQ(EvaluateVectorExpression(constant.data(), &input, out), reinterpret_cast<const float*>(&constant[3]));

    // Storing a field without a copy leaves the register as it was; with the copy it holds it.
    float* r2 = ExpressionVectorRegisters() + 8;
    // Registers hold four floats each, so register 2 starts at float 8. It is cleared because an
    // earlier evaluation on this thread may have left values in it.
    std::memset(r2, 0, 16);
    const auto bare = Stream({StoreVectorRegister2, VectorField, 64});
    ExpressionCursor cursor = bare.data();
    // The node hands back the address where its child's value ended up: the input for a bare
    // field, the register itself once VectorCopy is in between. This call reads the store opcode
    // too, so the cursor starts at the first word.
    EXPECT_EQ(EvaluateRegisterStoreNode(&cursor, &input), input.v);
    EXPECT_EQ(r2[0], 0.0f);
    const auto copied = Stream({StoreVectorRegister2, VectorCopy, VectorField, 64});
    cursor = copied.data();
    EXPECT_EQ(EvaluateRegisterStoreNode(&cursor, &input), r2);
    EXPECT_EQ(r2[2], 4.0f);
    const auto read = Stream({VectorRegister2});
    // Reading gives the register's own address, so a later store to it changes what this pointer
    // sees.
    EXPECT_EQ(EvaluateVectorExpression(read.data(), &input, out), r2);

    // A matrix register row reads as a vector.
    const auto store = Stream({MatrixAfterStore, StoreMatrixRegister1, MatrixIdentity, MatrixRegister1});
    // The store node is evaluated first and then the node behind it. Matrix registers hold 16
    // floats each, so register 1 begins at float 16.
    alignas(16) float m[16];
    EXPECT_EQ(EvaluateMatrixExpression(store.data(), &input, m), ExpressionMatrixRegisters() + 16);
    const auto row = Stream({MatrixRegister1Row2});
    // Relies on the store evaluated just before: row 2 of the identity left in register 1 is (0,
    // 0, 1, 0).
    EXPECT_EQ(EvaluateVectorExpression(row.data(), &input, out)[2], 1.0f);
}

TEST(EffectExpression, MatrixStreams) {
    const TestInput input = MakeInput();
    alignas(16) float out[16];
    // A row from a field stays unwritten; a copied row is written.
    std::memset(out, 0, sizeof out);
    // The copied rows are (3, 0, 4, 1) in row 1 and (0, 0.5, 1, 1.5) in row 3. A field node only
    // returns an address, so rows 0 and 2 keep what the buffer held, which is why it is cleared
    // first.
    const auto rows = Stream({MatrixFromRows, VectorField, 64, VectorCopy, VectorField, 64, VectorField, 64,
                              VectorCopy, VectorField, 0});
    ASSERT_EQ(Verify(rows, ExpressionType::Matrix), ExpressionVerifyResult::Ok);
    EXPECT_EQ(EvaluateMatrixExpression(rows.data(), &input, out), out);
    const float expected[16] = {0, 0, 0, 0, 3, 0, 4, 1, 0, 0, 0, 0, 0, 0.5f, 1, 1.5f};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], expected[i]) << i;

    // Scale, translate, then invert: the inverse maps (1, 2, 3) x S + T back.
    const auto built = Stream({MatrixInverse, MatrixTranslate, MatrixScaling, VectorFromScalars, ScalarConstant, F(2),
                               ScalarConstant, F(4), ScalarConstant, F(8), F(1), VectorFromScalars, ScalarConstant,
                               F(1), ScalarConstant, F(2), ScalarConstant, F(3), F(0)});
    // Read from the inside out: scale by (2, 4, 8), translate by (1, 2, 3), invert. Going back is
    // (x - t) / s, so the diagonal is 1/2, 1/4, 1/8 and the translation row is -1/2, -2/4, -3/8,
    // the last at float 14.
    ASSERT_EQ(Verify(built, ExpressionType::Matrix), ExpressionVerifyResult::Ok);
    const float* inv = EvaluateMatrixExpression(built.data(), &input, out);
    EXPECT_FLOAT_EQ(inv[0], 0.5f);
    EXPECT_FLOAT_EQ(inv[5], 0.25f);
    EXPECT_FLOAT_EQ(inv[12], -0.5f);
    EXPECT_FLOAT_EQ(inv[14], -0.375f);

    // Rotation by 90 degrees about z, then transpose: rows (0, -1, 0), (1, 0, 0).
    const auto rotated = Stream({MatrixTranspose, MatrixRotate, MatrixIdentity, VectorFromScalars, ScalarConstant,
                                 F(0), ScalarConstant, F(0), ScalarConstant, F(1), F(0), AngleConstant, F(0), F(1)});
    // Before the transpose row 0 is (0, 1, 0) and row 1 is (-1, 0, 0); swapping floats 1 and 4
    // gives the signs tested below.
    ASSERT_EQ(Verify(rotated, ExpressionType::Matrix), ExpressionVerifyResult::Ok);
    const float* r = EvaluateMatrixExpression(rotated.data(), &input, out);
    EXPECT_NEAR(r[1], -1.0f, 1e-6f);
    EXPECT_NEAR(r[4], 1.0f, 1e-6f);

    // Scale columns then multiply by the diagonal-2 field.
    const auto scaled = Stream({MatrixMultiply, MatrixScaleColumns, MatrixIdentity, VectorField, 64, MatrixField, 80});
    // The identity's columns take the factors (3, 0, 4, 1), w included, and the field matrix
    // doubles them, giving 6, 0, 8, 2 on the diagonal.
    const float* s = EvaluateMatrixExpression(scaled.data(), &input, out);
    EXPECT_EQ(s[0], 6.0f);
    EXPECT_EQ(s[5], 0.0f);
    EXPECT_EQ(s[10], 8.0f);
    EXPECT_EQ(s[15], 2.0f);
}

TEST(EffectExpression, SimpleScalarShapesAreRecognisedFieldFirstOnly) {
    struct Case {
        // The code begins at word 3, behind three leading words. The recognised shapes are a
        // constant, a random range, and a field times a constant in that order; a field of -1
        // means the shape has none.
        std::vector<std::uint32_t> record;
        bool recognised;
        float base, spread;
        std::int32_t field;
    };
    const Case cases[] = {
        {Stream({0, 0, 0, ScalarConstant, F(3.0f)}), true, 3.0f, 0.0f, -1},
        {Stream({0, 0, 0, ScalarRandomRange, F(1.0f), F(0.5f)}), true, 1.0f, 0.5f, -1},
        {Stream({0, 0, 0, ScalarMultiply, ScalarField, 8, ScalarConstant, F(2.0f)}), true, 2.0f, 0.0f, 8},
        {Stream({0, 0, 0, ScalarMultiply, ScalarConstant, F(2.0f), ScalarField, 8}), false, 0, 0, 0},
        {Stream({0, 0, 0, ScalarAdd, ScalarConstant, F(2.0f), ScalarConstant, F(1.0f)}), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> record = c.record;
        // No case expects -7, so an output left unwritten would show.
        float base = -7, spread = -7;
        std::int32_t field = -7;
        ASSERT_EQ(GetSimpleScalarExpression(record.data(), &base, &spread, &field), c.recognised);
        // Setting follows the same recognition as getting. On refusal it must leave the record as
        // it was, hence the comparison with the untouched copy in c.
        EXPECT_EQ(SetSimpleScalarExpression(record.data(), 5.0f, 6.0f), c.recognised);
        if (!c.recognised) {
            EXPECT_EQ(record, c.record);
            continue;
        }
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(spread, c.spread);
        EXPECT_EQ(field, c.field);
        GetSimpleScalarExpression(record.data(), &base, &spread, &field);
        EXPECT_EQ(base, 5.0f);
        // Among these shapes only the random range has a word for the spread. In the other two the
        // 6 has nowhere to go and the spread reads back as 0.
        EXPECT_EQ(spread, c.spread == 0.0f ? 0.0f : 6.0f);
    }

    // MatrixCopy of a MatrixConstant whose 64 bytes follow the code.
    std::vector<std::uint32_t> matrix = Stream({0, 2, 0, MatrixCopy, MatrixConstant, 4});
    // The operand is word 5, at byte 20, and its distance of 4 leads to byte 24, word 6, where
    // these floats go. The address of that word is taken after the last push_back, since growth
    // may move the vector.
    for (int i = 0; i < 16; ++i) matrix.push_back(std::bit_cast<std::uint32_t>(static_cast<float>(i)));
    EXPECT_TRUE(IsCopiedMatrixConstant(matrix.data()));
    EXPECT_EQ(GetCopiedMatrixConstant(matrix.data()), reinterpret_cast<float*>(&matrix[6]));
    // The word at index 1 has to be 2 for this shape to count; with 1 the same code is refused.
    matrix[1] = 1;
    EXPECT_FALSE(IsCopiedMatrixConstant(matrix.data()));
}

TEST(EffectExpressionVerify, RefusesStreamsTheEvaluatorCannotTrust) {
    std::vector<std::uint32_t> deep;
    // Builds a chain one node longer than the limit: kExpressionMaxDepth negations and the
    // constant at the end. Erasing one negation at the end of the test leaves exactly the limit,
    // which must pass.
    for (std::uint32_t i = 0; i < kExpressionMaxDepth; ++i) deep.push_back(ScalarNegate);
    deep.push_back(ScalarConstant);
    deep.push_back(0);
    struct Case {
        const char* name;
        std::vector<std::uint32_t> stream;
        ExpressionType type;
        ExpressionVerifyResult expected;
    };
    // Two counts are chosen to wrap 32-bit size arithmetic. The linear curve needs 2 words per
    // key, and 2 x 0x80000000 is 2^32, which wraps to 0. The cubic needs 5 x 0x33333333 = 2^32 - 1
    // words plus start and tail, which wraps to 1, just the one word present. Both must still come
    // out as Truncated. Block lengths are checked both ways: 3 around a 2-word node is a mismatch,
    // while 1 cuts off the node's operand.
    const Case cases[] = {
        {"scalar opcode past its table", Stream({48}), ExpressionType::Scalar, ExpressionVerifyResult::BadOpcode},
        {"vector opcode past its table", Stream({40}), ExpressionType::Vector, ExpressionVerifyResult::BadOpcode},
        {"matrix opcode past its table", Stream({20}), ExpressionType::Matrix, ExpressionVerifyResult::BadOpcode},
        {"angle opcode in its slot", Stream({VectorRotate, VectorField, 0, VectorField, 0, 4}), ExpressionType::Vector,
         ExpressionVerifyResult::BadOpcode},
        {"store opcode in its slot", Stream({ScalarAfterStore, 6, VectorField, 0}), ExpressionType::Scalar,
         ExpressionVerifyResult::BadOpcode},
        {"negative opcode", Stream({0xFFFFFFFFu}), ExpressionType::Scalar, ExpressionVerifyResult::BadOpcode},
        {"missing operand", Stream({ScalarConstant}), ExpressionType::Scalar, ExpressionVerifyResult::Truncated},
        {"empty", Stream({}), ExpressionType::Scalar, ExpressionVerifyResult::Truncated},
        {"curve count past the stream", Stream({ScalarLinearCurve, ScalarConstant, F(0), 0x80000000u, F(0), F(1)}),
         ExpressionType::Scalar, ExpressionVerifyResult::Truncated},
        {"cubic count wrapping 32 bits", Stream({ScalarCubicCurve, ScalarConstant, F(0), 0x33333333u, F(0)}),
         ExpressionType::Scalar, ExpressionVerifyResult::Truncated},
        {"block longer than its node",
         Stream({ScalarIfNonNegative, ScalarConstant, F(0), 3, ScalarConstant, F(1), ScalarConstant}),
         ExpressionType::Scalar, ExpressionVerifyResult::BlockMismatch},
        {"node running past its block", Stream({ScalarIfNonNegative, ScalarConstant, F(0), 1, ScalarConstant, F(1)}),
         ExpressionType::Scalar, ExpressionVerifyResult::Truncated},
        {"selection total with a spare word",
         Stream({ScalarSelectByThreshold, ScalarConstant, F(0), 0, 3, ScalarConstant, F(1), 0}),
         ExpressionType::Scalar, ExpressionVerifyResult::BlockMismatch},
        {"case length wrong", Stream({ScalarSelectByThreshold, ScalarConstant, F(0), 1, 6, F(1), 3, ScalarConstant,
                                      F(1), ScalarConstant, F(2)}),
         ExpressionType::Scalar, ExpressionVerifyResult::BlockMismatch},
        {"too deep", deep, ExpressionType::Scalar, ExpressionVerifyResult::TooDeep},
        {"field past the record", Stream({ScalarField, std::uint32_t(sizeof(TestInput) - 2)}), ExpressionType::Scalar,
         ExpressionVerifyResult::BadField},
        {"vector field straddling the end", Stream({VectorField, std::uint32_t(sizeof(TestInput) - 8)}), ExpressionType::Vector,
         ExpressionVerifyResult::BadField},
        {"misaligned field", Stream({ScalarField, 2}), ExpressionType::Scalar, ExpressionVerifyResult::BadField},
        {"huge field", Stream({ScalarField, 0xFFFFFFFCu}), ExpressionType::Scalar, ExpressionVerifyResult::BadField},
        {"frame field past the arguments", Stream({ScalarCallN, 2, ScalarConstant, F(0), ScalarConstant, F(0),
                                                   ScalarField, 8}),
         ExpressionType::Scalar, ExpressionVerifyResult::BadField},
        {"nine arguments", Stream({ScalarCallN, 9}), ExpressionType::Scalar, ExpressionVerifyResult::BadCount},
        {"curve without keys", Stream({ScalarLinearCurve, ScalarConstant, F(0), 0}), ExpressionType::Scalar,
         ExpressionVerifyResult::BadCount},
        {"wave without octaves", Stream({ScalarWave, ScalarConstant, F(0), F(1), 0, F(1), F(1)}),
         ExpressionType::Scalar, ExpressionVerifyResult::BadCount},
        {"constant past the image", Stream({VectorConstant, 4, F(0), F(0), F(0)}), ExpressionType::Vector,
         ExpressionVerifyResult::BadConstant},
        {"matrix constant past the image", Stream({MatrixConstant, 4, F(0), F(0), F(0), F(0)}), ExpressionType::Matrix,
         ExpressionVerifyResult::BadConstant},
        {"undeclared pointer link", Stream({ScalarViaPointerLink, 0, ScalarConstant, F(0)}), ExpressionType::Scalar,
         ExpressionVerifyResult::BadLink},
        {"undeclared offset link", Stream({VectorViaOffsetLink, 0, VectorField, 0}), ExpressionType::Vector,
         ExpressionVerifyResult::BadLink},
        {"object pointer from file bytes", Stream({VectorFromObject, ObjectPointerField, 0}), ExpressionType::Vector,
         ExpressionVerifyResult::BadLink},
        {"embedded object from file bytes", Stream({VectorFromObject, ObjectEmbedded, 0}), ExpressionType::Vector,
         ExpressionVerifyResult::BadLink},
    };
    // The input record is 144 bytes. A vector at 136 would end at 152; 0xFFFFFFFC is aligned, but
    // adding 4 to it wraps to 0, so the bounds check has to allow for that. Inside callN the
    // record is the argument frame: two arguments are 8 bytes, so field 8 lies just past them. The
    // vector constant starts at byte 8 of a 20-byte stream and would need bytes up to 24.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Verify(c.stream, c.type), c.expected);
    }
    deep.erase(deep.begin());
    EXPECT_EQ(Verify(deep, ExpressionType::Scalar), ExpressionVerifyResult::Ok);
}

struct LinkedTarget {
    float value;
    std::int32_t link;
};

// Ignores the object and writes all four floats, so a 4 in the last component shows that the call
// went through the object's table.
void TestObjectVector(const void*, float* out) {
    const float v[4] = {1, 2, 3, 4};
    std::memcpy(out, v, 16);
}

TEST(EffectExpressionVerify, DeclaredLinksAreFollowed) {
    // The input holds an engine pointer at 0 to a record whose float 0 is read, and an
    // offset link at 8 into the same kind of record.
    const ExpressionInputShape target{8};
    ExpressionInputShape objectShape{16};
    // The size alone does not set an object apart; this flag tells the verifier that calling
    // through the record is allowed.
    objectShape.isObject = true;
    const ExpressionInputLink pointerLinks[] = {{0, &target}};
    const ExpressionInputLink offsetLinks[] = {{8, &target}};
    // The shape refers to the link arrays by address, so they must outlive it. A link gives its
    // byte offset in the record and the shape of what it leads to.
    ExpressionInputShape shape{16, pointerLinks, 1, offsetLinks, 1};

    // With 8-byte pointers the members land on bytes 0, 8 and 12, matching the declared links, and
    // the size is the declared 16.
    struct alignas(16) Input {
        const void* pointer;
        std::int32_t offsetLink;
        float pad;
    };
    struct Object {
        const void* self;
        const void* table;
    };
    // The evaluation is expected to call entry 2; calling either null entry would crash the test.
    static const ObjectVectorOp table[3] = {nullptr, nullptr, TestObjectVector};
    const Object object{nullptr, table};
    LinkedTarget linked[2] = {{11.0f, 0}, {22.0f, 0}};
    Input input{&linked[0], 0, 0};
    // Stores a distance relative to the link's own address, so the filled Input must not be copied
    // elsewhere afterwards. Both ends are locals, which keeps the distance within 32 bits.
    StoreRelativeLink(&input.offsetLink, &linked[1]);
    EXPECT_EQ(ReadRelativeLink(&input.offsetLink), &linked[1]);
    EXPECT_TRUE(RelativeLinkIs(&input.offsetLink, &linked[1]));

    const auto viaPointer = Stream({ScalarAdd, ScalarViaPointerLink, 0, ScalarField, 0, ScalarViaOffsetLink, 8,
                                    ScalarField, 0});
    EXPECT_EQ(VerifyEffectExpression(viaPointer.data(), static_cast<std::uint32_t>(viaPointer.size()),
                                     ExpressionType::Scalar, shape, viaPointer.data() + viaPointer.size(), nullptr),
              ExpressionVerifyResult::Ok);
    // Behind a link node the field offset counts from the linked record: 11 from linked[0] through
    // the pointer plus 22 from linked[1] through the offset make 33.
    EXPECT_EQ(EvaluateScalarExpression(viaPointer.data(), &input), 33.0f);

    // The linked record is smaller: a read past it is refused there.
    const auto tooFar = Stream({ScalarViaPointerLink, 0, ScalarField, 8});
    // Bytes 8 to 11 exist in the 16-byte outer record but not in the 8-byte target, so the refusal
    // shows that the verifier changes shapes at the link.
    EXPECT_EQ(VerifyEffectExpression(tooFar.data(), static_cast<std::uint32_t>(tooFar.size()), ExpressionType::Scalar,
                                     shape, tooFar.data() + tooFar.size(), nullptr),
              ExpressionVerifyResult::BadField);

    // A pointer to a plain record is no object: calling through its bytes is refused.
    const auto notObject = Stream({VectorFromObject, ObjectPointerField, 0});
    EXPECT_EQ(VerifyEffectExpression(notObject.data(), static_cast<std::uint32_t>(notObject.size()),
                                     ExpressionType::Vector, shape, notObject.data() + notObject.size(), nullptr),
              ExpressionVerifyResult::BadLink);
    const ExpressionInputLink objectLinks[] = {{0, &objectShape}};
    // The stream below equals the refused one; only the declared target of the link at offset 0
    // differs, and that alone turns the verdict.
    shape.pointerLinks = objectLinks;
    Input objectInput{&object, 0, 0};
    const auto fromObject = Stream({VectorFromObject, ObjectPointerField, 0});
    EXPECT_EQ(VerifyEffectExpression(fromObject.data(), static_cast<std::uint32_t>(fromObject.size()),
                                     ExpressionType::Vector, shape, fromObject.data() + fromObject.size(), nullptr),
              ExpressionVerifyResult::Ok);
    alignas(16) float out[4];
    EXPECT_EQ(EvaluateVectorExpression(fromObject.data(), &objectInput, out)[3], 4.0f);
}

TEST(EffectExpression, ThreadsKeepTheirOwnRegisters) {
    // Each thread stores its own value and reads it back many times; a shared register
    // file would let the other thread's store show through.
    const auto work = [](float value, bool* ok) {
        // Puts (value, 0, 0, 0) into register 0 and returns the length of what the register then
        // holds, which is value itself for the positive numbers used.
        const auto s = Stream({ScalarAfterStore, StoreVectorRegister0, VectorFromScalars, ScalarConstant, F(value),
                               ScalarConstant, F(0), ScalarConstant, F(0), F(0), ScalarLength, VectorRegister0});
        *ok = true;
        // A single round could finish before the other thread starts; many rounds give the two a
        // chance to overlap. The loop can only clear the flag, so one mismatch is enough to fail.
        for (int i = 0; i < 20000; ++i)
            if (EvaluateScalarExpression(s.data(), nullptr) != value) *ok = false;
    };
    // Each thread writes its own flag, and the flags are read after both joins, so the test itself
    // has no data race.
    bool a = false, b = false;
    std::thread ta(work, 1.0f, &a);
    std::thread tb(work, 2.0f, &b);
    ta.join();
    tb.join();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
}

} // namespace
} // namespace fzgl
