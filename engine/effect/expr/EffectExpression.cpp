/*
 * Evaluates effect expressions stored as 32-bit words in prefix order: an op word, then its
 * operands, which may be nodes themselves. The op word picks a function from the table for its
 * result type (scalar, vector, matrix, angle pair, register store or object), and that function
 * reads its operands by moving a cursor shared with its caller, so reading in the wrong order or
 * amount derails everything after it. Field nodes read the input record by byte offset, while call
 * and link nodes swap that record for their body. Store nodes pass values to later nodes through
 * registers kept per thread. The end of the file patches simple expression records in place and
 * handles self-relative links.
 */
#include "engine/effect/expr/EffectExpression.h"

#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/FractalNoise.h"
#include "engine/effect/expr/AxisAngleMatrix.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathScalar.h"
#include "engine/math/MathVector.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace fzgl {
namespace {

// Four vector registers fill floats 0-15 and two matrix registers floats 16-47. Vector reads may
// name rows 0-11, so rows 4-7 are the rows of matrix 0 and rows 8-11 those of matrix 1. Nothing
// here clears the registers between expressions.
alignas(16) thread_local float t_exprRegisters[48];

std::uint32_t ExWord(ExpressionCursor* c) { return *(*c)++; }
float ExFloat(ExpressionCursor* c) { return std::bit_cast<float>(*(*c)++); }
// Copied bytewise, so the offset need not be aligned.
float ExField(const void* input, std::uint32_t offset) {
    float v;
    std::memcpy(&v, static_cast<const unsigned char*>(input) + offset, 4);
    return v;
}
// The link counts from the field, not from the record: a field at offset 16 holding 32 leads to
// offset 48 of the input.
const void* ExOffsetLinked(const void* input, std::uint32_t offset) {
    return ResolveRelativeLink(static_cast<const unsigned char*>(input) + offset);
}
const void* ExPointerLinked(const void* input, std::uint32_t offset) {
    const void* p;
    std::memcpy(&p, static_cast<const unsigned char*>(input) + offset, sizeof p);
    return p;
}
float ExDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Matrix44 ExLoadMatrix(const float* m) {
    Matrix44 r;
    std::memcpy(r.m, m, 64);
    return r;
}
Vector4 ExLoadVector(const float* v) { return Vector4{v[0], v[1], v[2], v[3]}; }

// Repeated steps, as the data's authors expect, while a lies within 16 periods; fmod
// past that, where a step can be below a's precision and never move it. A zero or
// non-finite modulus or value has no wrapped value: 0.
float ExWrap(float a, float m) {
    m = std::fabs(m);
    if (m == 0.0f || !std::isfinite(m) || !std::isfinite(a)) return 0.0f;
    // For a = -2.5 and m = 1 the first loop steps through -1.5 and -0.5 to 0.5. Within 16 periods
    // 40 steps are more than enough, and the bound ends the loop whatever rounding does.
    if (std::fabs(a) <= 16.0f * m) {
        for (int step = 0; step < 40 && a < 0.0f; ++step) a += m;
        for (int step = 0; step < 40 && a >= m; ++step) a -= m;
        if (a >= 0.0f && a < m) return a;
    }
    a = std::fmod(a, m);
    if (a < 0.0f) a += m;
    // fmod keeps the sign of a, and adding m to a tiny negative remainder can round up to m
    // itself. That case becomes 0, so the result stays below m.
    return a >= m ? 0.0f : a;
}

// ---- scalar ----------------------------------------------------------------
float SxConstant(ExpressionCursor* c, const void*) { return ExFloat(c); }
float SxField(ExpressionCursor* c, const void* in) { return ExField(in, ExWord(c)); }
// Draws anew at each evaluation, so the same code and input can give different values.
float SxRandomRange(ExpressionCursor* c, const void*) {
    const float centre = ExFloat(c);
    const float spread = ExFloat(c);
    return centre + spread * EffectRandomSigned();
}
float SxNoise(ExpressionCursor* c, const void* in) {
    const float x = EvaluateScalarNode(c, in);
    const float f = ExFloat(c);
    return FractalNoise1D(x * f, ExWord(c));
}
float SxSignedNoise(ExpressionCursor* c, const void* in) {
    const float x = EvaluateScalarNode(c, in);
    const float f = ExFloat(c);
    return SignedFractalNoise1D(x * f, ExWord(c));
}
// The argument is evaluated against the caller's record, the body against the frame: inside the
// body, field offset 0 is the argument and the caller's fields are out of reach. The remaining
// slots read as 0.
float SxCall1(ExpressionCursor* c, const void* in) {
    float frame[kExpressionMaxArguments] = {};
    frame[0] = EvaluateScalarNode(c, in);
    return EvaluateScalarNode(c, frame);
}
// Argument i lands at byte offset 4 * i of the body's input. Arguments beyond the frame are still
// evaluated, because that is what moves the cursor past them to the body.
float SxCallN(ExpressionCursor* c, const void* in) {
    const std::uint32_t n = ExWord(c);
    float frame[kExpressionMaxArguments] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        const float v = EvaluateScalarNode(c, in);
        if (i < kExpressionMaxArguments) frame[i] = v; // the verifier refuses more
    }
    return EvaluateScalarNode(c, frame);
}
float SxNegate(ExpressionCursor* c, const void* in) { return -EvaluateScalarNode(c, in); }
float SxWrap(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    return ExWrap(a, EvaluateScalarNode(c, in));
}
float SxWrapConstant(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    return ExWrap(a, ExFloat(c));
}
// The first operand gets a statement of its own here and in the other two-operand nodes. C++ does
// not fix which side of a + is evaluated first, and the cursor must meet the operands in code
// order.
float SxAdd(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    return a + EvaluateScalarNode(c, in);
}
float SxAddConstant(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    return a + ExFloat(c);
}
float SxSubtract(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    return a - EvaluateScalarNode(c, in);
}
float SxMultiply(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    return a * EvaluateScalarNode(c, in);
}
float SxMultiplyConstant(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    return a * ExFloat(c);
}
float SxDivide(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    float b = EvaluateScalarNode(c, in);
    // The smallest normal float stands in for a zero divisor, negative zero included, so 0 / 0
    // gives 0 and 1 / 0 about 8.5e37 rather than NaN or infinity.
    if (b == 0.0f) b = 1.17549435e-38f;
    return a / b;
}
// The first operand is read whatever the count says, so a count of 0 behaves as 1. SxProduct does
// the same.
float SxSum(ExpressionCursor* c, const void* in) {
    const std::uint32_t n = ExWord(c);
    float s = EvaluateScalarNode(c, in);
    for (std::uint32_t i = 1; i < n; ++i) s += EvaluateScalarNode(c, in);
    return s;
}
float SxProduct(ExpressionCursor* c, const void* in) {
    const std::uint32_t n = ExWord(c);
    float s = EvaluateScalarNode(c, in);
    for (std::uint32_t i = 1; i < n; ++i) s *= EvaluateScalarNode(c, in);
    return s;
}
float SxSquare(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    return a * a;
}
float SxCube(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    return a * a * a;
}
// The words are the coefficient count, the node for x, then the coefficients from the constant
// term up. With x = 2 and coefficients 1, 4, 5 the sum is 1 + 8 + 20 = 29.
float SxPolynomial(ExpressionCursor* c, const void* in) {
    const std::uint32_t n = ExWord(c);
    const float x = EvaluateScalarNode(c, in);
    float sum = ExFloat(c);
    float power = 1.0f;
    for (std::uint32_t i = 1; i < n; ++i) {
        power *= x;
        sum += ExFloat(c) * power;
    }
    return sum;
}
float SxSqrt(ExpressionCursor* c, const void* in) { return std::sqrt(EvaluateScalarNode(c, in)); }
float SxSin(ExpressionCursor* c, const void* in) { return SinApprox(EvaluateScalarNode(c, in)); }
float SxCos(ExpressionCursor* c, const void* in) { return CosApprox(EvaluateScalarNode(c, in)); }
float SxTan(ExpressionCursor* c, const void* in) { return std::tan(EvaluateScalarNode(c, in)); }
float SxExp(ExpressionCursor* c, const void* in) { return std::exp(EvaluateScalarNode(c, in)); }
float SxLog(ExpressionCursor* c, const void* in) { return std::log(EvaluateScalarNode(c, in)); }
// The length word lets the caller's cursor pass the body without evaluating it, so a skipped body
// draws no random numbers and stores no registers. The body runs on its own copy of the cursor. A
// condition of 0 runs it, and so does NaN, since only a value below 0 skips.
float SxIfNonNegative(ExpressionCursor* c, const void* in) {
    const float condition = EvaluateScalarNode(c, in);
    const std::uint32_t length = ExWord(c);
    ExpressionCursor block = *c;
    *c += length;
    return condition < 0.0f ? 0.0f : EvaluateScalarNode(&block, in);
}

// Selections: the caller's cursor leaves past all T words at once; `private` walks the
// cases. Answers the cursor at the chosen body.
template <bool kByCondition>
ExpressionCursor ExSelectBody(ExpressionCursor* c, const void* in) {
    // After the selector come the case count, the total word length and the cases, each a limit, a
    // body length and a body; a default body follows the last case. The first limit above the
    // selector wins: with limits 1 and 5, a selector of 3 picks the second body and 7 the default.
    // A NaN selector also ends at the default.
    const float selector = EvaluateScalarNode(c, in);
    const std::uint32_t count = ExWord(c);
    const std::uint32_t total = ExWord(c);
    ExpressionCursor walk = *c;
    *c += total;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Limit expressions are evaluated only until one matches, so those of later cases have no
        // effect.
        const float limit = kByCondition ? EvaluateScalarNode(&walk, in) : ExFloat(&walk);
        const std::uint32_t length = ExWord(&walk);
        if (limit > selector) return walk;
        walk += length;
    }
    return walk;
}
float SxSelectByThreshold(ExpressionCursor* c, const void* in) {
    ExpressionCursor body = ExSelectBody<false>(c, in);
    return EvaluateScalarNode(&body, in);
}
float SxSelectByCondition(ExpressionCursor* c, const void* in) {
    ExpressionCursor body = ExSelectBody<true>(c, in);
    return EvaluateScalarNode(&body, in);
}
// Interpolates between key and value pairs, whose keys must ascend. Outside the keys the nearest
// end value holds. With (0, 10) and (2, 20), x = 0.5 gives 10 + 10 * 0.5 / 2 = 12.5.
float SxLinearCurve(ExpressionCursor* c, const void* in) {
    const float x = EvaluateScalarNode(c, in);
    const std::uint32_t n = ExWord(c);
    const std::uint32_t* pairs = *c;
    *c += 2u * n;
    const auto key = [pairs](std::uint32_t i) { return std::bit_cast<float>(pairs[2u * i]); };
    const auto value = [pairs](std::uint32_t i) { return std::bit_cast<float>(pairs[2u * i + 1u]); };
    if (n == 0) return 0.0f; // refused by the verifier; nothing to read
    if (n < 2 || key(0) > x) return value(0);
    for (std::uint32_t i = 1; i < n; ++i) {
        // The previous key failed this same test, so key(i - 1) <= x < key(i) and the divisor is
        // above 0 even when the table repeats a key.
        if (key(i) > x) return value(i - 1) + (value(i) - value(i - 1)) * (x - key(i - 1)) / (key(i) - key(i - 1));
    }
    return value(n - 1);
}
// The words after the count are the start key, five for each segment (its end key and four
// coefficients, constant term first) and the value that holds from the last key on. That makes 5n
// + 2.
float SxCubicCurve(ExpressionCursor* c, const void* in) {
    const float x = EvaluateScalarNode(c, in);
    const std::uint32_t n = ExWord(c);
    const std::uint32_t* w = *c;
    *c += 5u * n + 2u;
    const float k0 = std::bit_cast<float>(w[0]);
    const auto at = [w](std::uint32_t i) { return std::bit_cast<float>(w[i]); };
    // Word 2 is the first segment's constant term, which is the curve's value at its start key.
    if (n > 0 && k0 > x) return at(2);
    float previous = k0;
    for (std::uint32_t s = 0; s < n; ++s) {
        const std::uint32_t base = 1u + 5u * s;
        if (at(base) > x) {
            // Each cubic runs on the distance from its own start. With start key 1, end key 3 and
            // coefficients 5, 2, 0, 1, x = 2 gives t = 1 and 5 + 2 + 0 + 1 = 8.
            const float t = x - previous;
            return at(base + 1) + at(base + 2) * t + at(base + 3) * t * t + at(base + 4) * t * t * t;
        }
        previous = at(base);
    }
    return at(1u + 5u * n);
}
// The operands are field offsets, numerators first. SxFieldRatio3 thus reads five words a to e and
// returns (a * b * c) / (d * e) of the fields they name.
float SxFieldRatio(ExpressionCursor* c, const void* in, int above, int below) {
    float num = 1.0f, den = 1.0f;
    for (int i = 0; i < above; ++i) num = i == 0 ? ExField(in, ExWord(c)) : num * ExField(in, ExWord(c));
    for (int i = 0; i < below; ++i) den = i == 0 ? ExField(in, ExWord(c)) : den * ExField(in, ExWord(c));
    return num / den;
}
float SxFieldRatio2(ExpressionCursor* c, const void* in) { return SxFieldRatio(c, in, 2, 1); }
float SxFieldRatio3(ExpressionCursor* c, const void* in) { return SxFieldRatio(c, in, 3, 2); }
float SxFieldRatio4(ExpressionCursor* c, const void* in) { return SxFieldRatio(c, in, 4, 3); }
// A comparison with NaN is false, so the maximum then answers its first operand, while the minimum
// below answers its second.
float SxMax(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    const float b = EvaluateScalarNode(c, in);
    return b > a ? b : a;
}
float SxMaxConstant(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    const float b = ExFloat(c);
    return b > a ? b : a;
}
float SxMin(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    const float b = EvaluateScalarNode(c, in);
    return b > a ? a : b;
}
float SxMinConstant(ExpressionCursor* c, const void* in) {
    const float a = EvaluateScalarNode(c, in);
    const float b = ExFloat(c);
    return b > a ? a : b;
}
float SxLengthSquared(ExpressionCursor* c, const void* in) {
    alignas(16) float buffer[4];
    // The node may fill the buffer or return a pointer to the vector elsewhere, so callers read
    // through the returned pointer and not the buffer. The w component takes no part in lengths,
    // dots and distances.
    const float* v = EvaluateVectorNode(c, in, buffer);
    return ExDot3(v, v);
}
float SxLength(ExpressionCursor* c, const void* in) { return std::sqrt(SxLengthSquared(c, in)); }
float SxDot(ExpressionCursor* c, const void* in) {
    // Each operand needs a buffer of its own, or evaluating b could overwrite a.
    alignas(16) float ba[4], bb[4];
    const float* a = EvaluateVectorNode(c, in, ba);
    const float* b = EvaluateVectorNode(c, in, bb);
    return ExDot3(a, b);
}
float SxDistanceSquared(ExpressionCursor* c, const void* in) {
    alignas(16) float ba[4], bb[4];
    const float* a = EvaluateVectorNode(c, in, ba);
    const float* b = EvaluateVectorNode(c, in, bb);
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return ExDot3(d, d);
}
float SxDistance(ExpressionCursor* c, const void* in) { return std::sqrt(SxDistanceSquared(c, in)); }
// The store runs for its effect on the registers, which the expression after it can then read; its
// returned pointer is not needed.
float SxAfterStore(ExpressionCursor* c, const void* in) {
    EvaluateRegisterStoreNode(c, in);
    return EvaluateScalarNode(c, in);
}
float SxViaOffsetLink(ExpressionCursor* c, const void* in) {
    const std::uint32_t o = ExWord(c);
    return EvaluateScalarNode(c, ExOffsetLinked(in, o));
}
// Adds up to n octaves of b * cos + a * sin, each at twice the frequency and half the amplitude of
// the one before: n = 3 uses f, 2f and 4f with weights 1, 0.5 and 0.25. A count of 0 still gives
// the first octave.
float SxWave(ExpressionCursor* c, const void* in) {
    const float x = EvaluateScalarNode(c, in);
    const float f = ExFloat(c);
    std::uint32_t n = ExWord(c);
    const float a = ExFloat(c);
    const float b = ExFloat(c);
    if (n > kFractalNoiseMaxOctaves) n = kFractalNoiseMaxOctaves;
    float s, co;
    SinCos(f * x, &s, &co);
    float sum = b * co + a * s;
    float amplitude = 1.0f;
    for (std::uint32_t k = 1; k < n; ++k) {
        amplitude *= 0.5f;
        // The double-angle formulas replace a sine and cosine call per octave. The new sine needs
        // the old cosine, so it must be computed before co is overwritten.
        const float s2 = 2.0f * s * co;
        co = 2.0f * co * co - 1.0f;
        s = s2;
        sum += amplitude * (b * co + a * s);
    }
    return sum;
}
float SxViaPointerLink(ExpressionCursor* c, const void* in) {
    const std::uint32_t o = ExWord(c);
    return EvaluateScalarNode(c, ExPointerLinked(in, o));
}

// ---- vector ----------------------------------------------------------------
const float* VxCopy(ExpressionCursor* c, const void* in, float* out) {
    // Other nodes may answer with a pointer into the input, the code or a register. This one makes
    // sure the value really lies in out, and memmove allows for the two overlapping.
    const float* a = EvaluateVectorNode(c, in, out);
    if (a != out) std::memmove(out, a, 16);
    return out;
}
// Answers a pointer into the expression's own words and leaves the caller's buffer unwritten. The
// operand is a byte distance from itself: 12 means the data starts three words further on. The
// cursor passes only the operand, not the data.
const float* VxConstant(ExpressionCursor* c, const void*, float*) {
    const std::uint32_t* operand = *c;
    const std::uint32_t r = ExWord(c);
    return reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(operand) + r);
}
// Points straight into the input record, so the result lasts only as long as that record and
// changes with it.
const float* VxField(ExpressionCursor* c, const void* in, float*) {
    return reinterpret_cast<const float*>(static_cast<const unsigned char*>(in) + ExWord(c));
}
const float* VxNormalize(ExpressionCursor* c, const void* in, float* out) {
    const float* a = EvaluateVectorNode(c, in, out);
    const float length = std::sqrt(ExDot3(a, a));
    const float v[4] = {a[0] / length, a[1] / length, a[2] / length, a[3]};
    std::memcpy(out, v, 16);
    // The w component passes through undivided.
    return out;
}
// The first vector may lie in out, so the second goes to a separate buffer and the combination is
// built in a local before out is overwritten.
template <typename F>
const float* ExTwoVectors(ExpressionCursor* c, const void* in, float* out, F combine) {
    const float* a = EvaluateVectorNode(c, in, out);
    alignas(16) float bb[4];
    const float* b = EvaluateVectorNode(c, in, bb);
    float v[4];
    combine(v, a, b);
    std::memcpy(out, v, 16);
    return out;
}
const float* VxAdd(ExpressionCursor* c, const void* in, float* out) {
    return ExTwoVectors(c, in, out, [](float* v, const float* a, const float* b) {
        for (int i = 0; i < 4; ++i) v[i] = a[i] + b[i];
    });
}
const float* VxSubtract(ExpressionCursor* c, const void* in, float* out) {
    return ExTwoVectors(c, in, out, [](float* v, const float* a, const float* b) {
        for (int i = 0; i < 4; ++i) v[i] = a[i] - b[i];
    });
}
// Each vector is followed by its weight, a plain constant or a scalar node. At least one term is
// read even for a count of 0, because the first term is what initialises the sum. The weights act
// on w too, so two points with w = 1 weighted 0.5 each still give w = 1.
template <bool kScalarWeights>
const float* ExWeightedSum(ExpressionCursor* c, const void* in, float* out) {
    const std::uint32_t n = ExWord(c);
    float sum[4];
    for (std::uint32_t i = 0; i < (n == 0 ? 1u : n); ++i) {
        alignas(16) float buffer[4];
        const float* e = EvaluateVectorNode(c, in, buffer);
        const float w = kScalarWeights ? EvaluateScalarNode(c, in) : ExFloat(c);
        for (int k = 0; k < 4; ++k) sum[k] = i == 0 ? w * e[k] : sum[k] + w * e[k];
    }
    std::memcpy(out, sum, 16);
    return out;
}
const float* VxWeightedSum(ExpressionCursor* c, const void* in, float* out) { return ExWeightedSum<false>(c, in, out); }
const float* VxScaledSum(ExpressionCursor* c, const void* in, float* out) { return ExWeightedSum<true>(c, in, out); }
const float* ExScaleBy(const float* a, float s, float* out) {
    const float v[4] = {a[0] * s, a[1] * s, a[2] * s, a[3] * s};
    std::memcpy(out, v, 16);
    return out;
}
const float* VxScale(ExpressionCursor* c, const void* in, float* out) {
    const float* a = EvaluateVectorNode(c, in, out);
    return ExScaleBy(a, EvaluateScalarNode(c, in), out);
}
const float* VxScaleConstant(ExpressionCursor* c, const void* in, float* out) {
    const float* a = EvaluateVectorNode(c, in, out);
    return ExScaleBy(a, ExFloat(c), out);
}
// Writes v as it goes, so v must not be a or b.
void ExCross(float* v, const float* a, const float* b) {
    v[0] = a[1] * b[2] - a[2] * b[1];
    v[1] = a[2] * b[0] - a[0] * b[2];
    v[2] = a[0] * b[1] - a[1] * b[0];
}
const float* VxCross(ExpressionCursor* c, const void* in, float* out) {
    return ExTwoVectors(c, in, out, [](float* v, const float* a, const float* b) {
        ExCross(v, a, b);
        v[3] = 0.0f;
    });
}
const float* VxTransform(ExpressionCursor* c, const void* in, float* out) {
    const float* v = EvaluateVectorNode(c, in, out);
    const Vector4 row = ExLoadVector(v);
    alignas(16) float mb[16];
    const Matrix44 m = ExLoadMatrix(EvaluateMatrixNode(c, in, mb));
    Vector4 r;
    Vector4Transform(&r, &m, &row);
    std::memcpy(out, &r, 16);
    return out;
}
// Takes the part of a along n, which must be a unit vector since nothing divides by its length.
// For a = (3, 4, 0) and n = (1, 0, 0) this gives (3, 0, 0), and VxReject the rest, (0, 4, 0).
const float* VxProject(ExpressionCursor* c, const void* in, float* out) {
    return ExTwoVectors(c, in, out, [](float* v, const float* a, const float* n) {
        const float d = ExDot3(a, n);
        for (int i = 0; i < 3; ++i) v[i] = n[i] * d;
        v[3] = a[3];
    });
}
const float* VxReject(ExpressionCursor* c, const void* in, float* out) {
    return ExTwoVectors(c, in, out, [](float* v, const float* a, const float* n) {
        const float d = ExDot3(a, n);
        for (int i = 0; i < 3; ++i) v[i] = a[i] - n[i] * d;
        v[3] = a[3];
    });
}
// p, then two more vectors, each in a buffer of its own after the first.
template <typename F>
const float* ExThreeVectors(ExpressionCursor* c, const void* in, float* out, F combine) {
    const float* p = EvaluateVectorNode(c, in, out);
    alignas(16) float b1[4], b2[4];
    const float* d = EvaluateVectorNode(c, in, b1);
    const float* q = EvaluateVectorNode(c, in, b2);
    float e[4], v[4];
    // The combination works relative to the point q, which is added back afterwards. As both users
    // pass on e's w, the result ends up with the w of p.
    for (int i = 0; i < 4; ++i) e[i] = p[i] - q[i];
    combine(v, e, d, q);
    for (int i = 0; i < 4; ++i) v[i] += q[i];
    std::memcpy(out, v, 16);
    return out;
}
// The direction must have unit length. For p = (3, 4, 0), q = (0, 1, 0) and d = (1, 0, 0), e is
// (3, 3, 0) and t is 3, so the nearest point on the line is (3, 1, 0).
const float* VxProjectOnLine(ExpressionCursor* c, const void* in, float* out) {
    return ExThreeVectors(c, in, out, [](float* v, const float* e, const float* d, const float*) {
        const float t = ExDot3(d, e);
        for (int i = 0; i < 3; ++i) v[i] = d[i] * t;
        v[3] = e[3];
    });
}
const float* VxProjectOnPlane(ExpressionCursor* c, const void* in, float* out) {
    return ExThreeVectors(c, in, out, [](float* v, const float* e, const float* n, const float*) {
        const float t = ExDot3(n, e);
        for (int i = 0; i < 3; ++i) v[i] = e[i] - n[i] * t;
        v[3] = e[3];
    });
}
const float* VxMultiply(ExpressionCursor* c, const void* in, float* out) {
    return ExTwoVectors(c, in, out, [](float* v, const float* a, const float* b) {
        for (int i = 0; i < 4; ++i) v[i] = a[i] * b[i];
    });
}
// Rodrigues' formula: the part of v along k stays and the rest turns about it. k must be a unit
// vector, as it is not normalised here. A quarter turn of (1, 0, 0) about (0, 0, 1) gives (0, 1,
// 0).
void ExRotate(float* out, const float* v, const float* k, float cosine, float sine) {
    float kv[3];
    ExCross(kv, k, v);
    const float d = ExDot3(k, v) * (1.0f - cosine);
    for (int i = 0; i < 3; ++i) out[i] = v[i] * cosine + kv[i] * sine + k[i] * d;
    out[3] = v[3];
}
const float* VxRotate(ExpressionCursor* c, const void* in, float* out) {
    const float* v = EvaluateVectorNode(c, in, out);
    alignas(16) float kb[4];
    const float* k = EvaluateVectorNode(c, in, kb);
    float cosine, sine;
    EvaluateAnglePairNode(c, in, &cosine, &sine);
    float r[4];
    ExRotate(r, v, k, cosine, sine);
    std::memcpy(out, r, 16);
    return out;
}
// The operands come as point, axis, pivot and angle. Subtracting and adding the pivot on all four
// components leaves the point's w as it was.
const float* VxRotateAround(ExpressionCursor* c, const void* in, float* out) {
    const float* p = EvaluateVectorNode(c, in, out);
    alignas(16) float kb[4], qb[4];
    const float* k = EvaluateVectorNode(c, in, kb);
    const float* q = EvaluateVectorNode(c, in, qb);
    float cosine, sine;
    EvaluateAnglePairNode(c, in, &cosine, &sine);
    float e[4], r[4];
    for (int i = 0; i < 4; ++i) e[i] = p[i] - q[i];
    ExRotate(r, e, k, cosine, sine);
    for (int i = 0; i < 4; ++i) r[i] += q[i];
    std::memcpy(out, r, 16);
    return out;
}
const float* VxFromScalars(ExpressionCursor* c, const void* in, float* out) {
    float v[4];
    for (int i = 0; i < 3; ++i) v[i] = EvaluateScalarNode(c, in);
    v[3] = ExFloat(c);
    std::memcpy(out, v, 16);
    return out;
}
// The first angle turns about y, from +z towards +x; the second is measured down from +y. A second
// angle of 0 therefore gives (0, r, 0), and a quarter turn with the first angle at 0 gives (0, 0,
// r).
const float* VxSpherical(ExpressionCursor* c, const void* in, float* out) {
    float ca, sa, cp, sp;
    EvaluateAnglePairNode(c, in, &ca, &sa);
    EvaluateAnglePairNode(c, in, &cp, &sp);
    const float r = EvaluateScalarNode(c, in);
    const float v[4] = {r * sa * sp, r * cp, r * ca * sp, ExFloat(c)};
    std::memcpy(out, v, 16);
    return out;
}
// The height comes before the radius in the code: angle 0, height 2 and radius 3 give (0, 2, 3).
const float* VxCylindrical(ExpressionCursor* c, const void* in, float* out) {
    float ca, sa;
    EvaluateAnglePairNode(c, in, &ca, &sa);
    const float h = EvaluateScalarNode(c, in);
    const float r = EvaluateScalarNode(c, in);
    const float v[4] = {r * sa, h, r * ca, ExFloat(c)};
    std::memcpy(out, v, 16);
    return out;
}
const float* VxSelectByThreshold(ExpressionCursor* c, const void* in, float* out) {
    ExpressionCursor body = ExSelectBody<false>(c, in);
    return EvaluateVectorNode(&body, in, out);
}
const float* VxSelectByCondition(ExpressionCursor* c, const void* in, float* out) {
    ExpressionCursor body = ExSelectBody<true>(c, in);
    return EvaluateVectorNode(&body, in, out);
}
// Answers the live register, not a copy, so a later store into it changes what the pointer shows.
template <int kRow>
const float* VxRegister(ExpressionCursor*, const void*, float*) { return t_exprRegisters + 4 * kRow; }
const float* VxAfterStore(ExpressionCursor* c, const void* in, float* out) {
    EvaluateRegisterStoreNode(c, in);
    return EvaluateVectorNode(c, in, out);
}
const float* VxViaOffsetLink(ExpressionCursor* c, const void* in, float* out) {
    const std::uint32_t o = ExWord(c);
    return EvaluateVectorNode(c, ExOffsetLinked(in, o), out);
}
const float* VxFromObject(ExpressionCursor* c, const void* in, float* out) {
    const void* object = EvaluateObjectNode(c, in);
    const void* table;
    // The object keeps a pointer to a function table at byte 8, and the table's third entry is the
    // one that writes the vector. Neither pointer is tested, so the object must be fully set up
    // before evaluation.
    std::memcpy(&table, static_cast<const unsigned char*>(object) + 8, sizeof table);
    ObjectVectorOp op;
    std::memcpy(&op, static_cast<const unsigned char*>(table) + 2 * sizeof op, sizeof op);
    op(object, out);
    return out;
}
const float* VxViaPointerLink(ExpressionCursor* c, const void* in, float* out) {
    const std::uint32_t o = ExWord(c);
    return EvaluateVectorNode(c, ExPointerLinked(in, o), out);
}

// ---- matrix ----------------------------------------------------------------
const float* ExStoreMatrix(const Matrix44& m, float* out) {
    std::memcpy(out, m.m, 64);
    return out;
}
const float* MxCopy(ExpressionCursor* c, const void* in, float* out) {
    const float* a = EvaluateMatrixNode(c, in, out);
    if (a != out) std::memmove(out, a, 64);
    return out;
}
const float* MxIdentity(ExpressionCursor*, const void*, float* out) {
    return ExStoreMatrix(Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, out);
}
// The first operand is copied out of the buffer before the result goes there. Matrix44Multiply
// applies its last argument first, so the second operand in the code acts on a point before the
// first; MxRotate likewise turns before applying its matrix.
const float* MxMultiply(ExpressionCursor* c, const void* in, float* out) {
    const Matrix44 a = ExLoadMatrix(EvaluateMatrixNode(c, in, out));
    alignas(16) float bb[16];
    const Matrix44 b = ExLoadMatrix(EvaluateMatrixNode(c, in, bb));
    Matrix44 r;
    Matrix44Multiply(&r, &a, &b);
    return ExStoreMatrix(r, out);
}
// Scaling columns acts on the transformed point, after the matrix, so the translation row is
// scaled as well. All four components of s are used, including w for the last column.
const float* MxScaleColumns(ExpressionCursor* c, const void* in, float* out) {
    Matrix44 m = ExLoadMatrix(EvaluateMatrixNode(c, in, out));
    alignas(16) float sb[4];
    const float* s = EvaluateVectorNode(c, in, sb);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) m.m[r][k] *= s[k];
    return ExStoreMatrix(m, out);
}
Matrix44 ExRotation(ExpressionCursor* c, const void* in) {
    alignas(16) float kb[4];
    const float* k = EvaluateVectorNode(c, in, kb);
    const float axis[3] = {k[0], k[1], k[2]};
    float cosine, sine;
    EvaluateAnglePairNode(c, in, &cosine, &sine);
    Matrix44 r;
    // Angle pair nodes deliver cosine then sine, while this call takes sine then cosine; swapping
    // them would still compile. The axis need not be unit length here, as AxisAngleMatrix divides
    // its length out.
    AxisAngleMatrix(&r, axis, sine, cosine);
    return r;
}
const float* MxRotate(ExpressionCursor* c, const void* in, float* out) {
    const Matrix44 m = ExLoadMatrix(EvaluateMatrixNode(c, in, out));
    const Matrix44 rotation = ExRotation(c, in);
    Matrix44 r;
    Matrix44Multiply(&r, &m, &rotation);
    return ExStoreMatrix(r, out);
}
const float* MxTranslate(ExpressionCursor* c, const void* in, float* out) {
    const Matrix44 m = ExLoadMatrix(EvaluateMatrixNode(c, in, out));
    alignas(16) float tb[4];
    const Vector4 t = ExLoadVector(EvaluateVectorNode(c, in, tb));
    Matrix44 r;
    Matrix44Translate(&r, &m, &t);
    return ExStoreMatrix(r, out);
}
const float* MxScaling(ExpressionCursor* c, const void* in, float* out) {
    alignas(16) float sb[4];
    const float* s = EvaluateVectorNode(c, in, sb);
    return ExStoreMatrix(Matrix44{{{s[0], 0, 0, 0}, {0, s[1], 0, 0}, {0, 0, s[2], 0}, {0, 0, 0, 1}}}, out);
}
const float* MxRotation(ExpressionCursor* c, const void* in, float* out) { return ExStoreMatrix(ExRotation(c, in), out); }
const float* MxInverse(ExpressionCursor* c, const void* in, float* out) {
    const Matrix44 m = ExLoadMatrix(EvaluateMatrixNode(c, in, out));
    // A singular matrix leaves the inverse untouched: the input itself, so the buffer
    // holds a defined value.
    Matrix44 r = m;
    MatrixInverse4x4(&r, &m);
    return ExStoreMatrix(r, out);
}
const float* MxTranspose(ExpressionCursor* c, const void* in, float* out) {
    const Matrix44 m = ExLoadMatrix(EvaluateMatrixNode(c, in, out));
    Matrix44 r;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) r.m[i][k] = m.m[k][i];
    return ExStoreMatrix(r, out);
}
const float* MxFromRows(ExpressionCursor* c, const void* in, float* out) {
    // Each row's node is handed its place in out and its returned pointer is not used, so a row
    // must come from a node that writes its buffer. VxCopy makes a field or constant do that.
    for (int row = 0; row < 4; ++row) EvaluateVectorNode(c, in, out + 4 * row);
    return out;
}
const float* MxSelectByThreshold(ExpressionCursor* c, const void* in, float* out) {
    ExpressionCursor body = ExSelectBody<false>(c, in);
    return EvaluateMatrixNode(&body, in, out);
}
const float* MxSelectByCondition(ExpressionCursor* c, const void* in, float* out) {
    ExpressionCursor body = ExSelectBody<true>(c, in);
    return EvaluateMatrixNode(&body, in, out);
}
template <int kMatrix>
const float* MxRegister(ExpressionCursor*, const void*, float*) { return t_exprRegisters + 16 + 16 * kMatrix; }
const float* MxAfterStore(ExpressionCursor* c, const void* in, float* out) {
    EvaluateRegisterStoreNode(c, in);
    return EvaluateMatrixNode(c, in, out);
}
const float* MxViaOffsetLink(ExpressionCursor* c, const void* in, float* out) {
    const std::uint32_t o = ExWord(c);
    return EvaluateMatrixNode(c, ExOffsetLinked(in, o), out);
}
const float* MxViaPointerLink(ExpressionCursor* c, const void* in, float* out) {
    const std::uint32_t o = ExWord(c);
    return EvaluateMatrixNode(c, ExPointerLinked(in, o), out);
}

// ---- angle pair --------------------------------------------------------------
void AxConstant(ExpressionCursor* c, const void*, float* cosine, float* sine) {
    *cosine = ExFloat(c);
    *sine = ExFloat(c);
}
void AxFromScalar(ExpressionCursor* c, const void* in, float* cosine, float* sine) {
    float a = EvaluateScalarNode(c, in);
    // More than one full turn is reduced first, and fmod keeps the sign: 7 becomes about 0.7168.
    if (std::fabs(a) > 6.2831855f) a = std::fmod(a, 6.2831855f);
    float s, co;
    SinCos(a, &s, &co);
    *cosine = co;
    *sine = s;
}
// Needs no unit vectors, as the cosine is divided by both lengths under one square root. The sine
// is the positive root, so the angle lies between 0 and 180 degrees and does not tell which way b
// lies from a.
void AxBetween(ExpressionCursor* c, const void* in, float* cosine, float* sine) {
    alignas(16) float ba[4], bb[4];
    const float* a = EvaluateVectorNode(c, in, ba);
    const float* b = EvaluateVectorNode(c, in, bb);
    const float co = ExDot3(a, b) / std::sqrt(ExDot3(a, a) * ExDot3(b, b));
    *cosine = co;
    *sine = std::sqrt(1.0f - co * co);
}
// Skips the division by the lengths, so both vectors must already be unit length.
void AxBetweenUnit(ExpressionCursor* c, const void* in, float* cosine, float* sine) {
    alignas(16) float ba[4], bb[4];
    const float* a = EvaluateVectorNode(c, in, ba);
    const float* b = EvaluateVectorNode(c, in, bb);
    const float co = ExDot3(a, b);
    *cosine = co;
    *sine = std::sqrt(1.0f - co * co);
}

// ---- register stores and objects ---------------------------------------------
template <int kRegister>
const float* WxVector(ExpressionCursor* c, const void* in) {
    // The register serves as the child's output buffer, so it is filled only by a node that writes
    // there. Fields, constants and other registers answer with a pointer elsewhere and have to be
    // wrapped in VxCopy, or MxCopy for matrices.
    return EvaluateVectorNode(c, in, t_exprRegisters + 4 * kRegister);
}
template <int kRegister>
const float* WxMatrix(ExpressionCursor* c, const void* in) {
    return EvaluateMatrixNode(c, in, t_exprRegisters + 16 + 16 * kRegister);
}
// Follows a pointer held in the record, whereas OxEmbedded answers an address inside the record
// itself and OxOffsetField follows a self-relative link.
const void* OxPointerField(ExpressionCursor* c, const void* in) { return ExPointerLinked(in, ExWord(c)); }
const void* OxEmbedded(ExpressionCursor* c, const void* in) {
    return static_cast<const unsigned char*>(in) + ExWord(c);
}
const void* OxViaOffsetLink(ExpressionCursor* c, const void* in) {
    const std::uint32_t o = ExWord(c);
    return EvaluateObjectNode(c, ExOffsetLinked(in, o));
}
const void* OxViaPointerLink(ExpressionCursor* c, const void* in) {
    const std::uint32_t o = ExWord(c);
    return EvaluateObjectNode(c, ExPointerLinked(in, o));
}
const void* OxOffsetField(ExpressionCursor* c, const void* in) { return ExOffsetLinked(in, ExWord(c)); }

} // namespace

// An entry's position is the op number found in expression data, so entries cannot be reordered in
// this table or those below. ExSimpleShape and IsCopiedMatrixConstant also compare op words with
// named constants that must match these positions.
const ScalarExpressionOp ScalarExpressionOps[kScalarExpressionOpCount] = {
    SxConstant, SxField, SxRandomRange, SxNoise, SxSignedNoise, SxCall1, SxCallN, SxNegate, SxWrap,
    SxWrapConstant, SxAdd, SxAddConstant, SxSubtract, SxMultiply, SxMultiplyConstant, SxDivide, SxSum,
    SxProduct, SxSquare, SxCube, SxPolynomial, SxSqrt, SxSin, SxCos, SxTan, SxExp, SxLog, SxIfNonNegative,
    SxSelectByThreshold, SxSelectByCondition, SxLinearCurve, SxCubicCurve, SxFieldRatio2, SxFieldRatio3,
    SxFieldRatio4, SxMax, SxMaxConstant, SxMin, SxMinConstant, SxLength, SxLengthSquared, SxDot, SxDistance,
    SxDistanceSquared, SxAfterStore, SxViaOffsetLink, SxWave, SxViaPointerLink,
};

const VectorExpressionOp VectorExpressionOps[kVectorExpressionOpCount] = {
    VxCopy, VxConstant, VxField, VxNormalize, VxAdd, VxSubtract, VxWeightedSum, VxScaledSum, VxScale,
    VxScaleConstant, VxCross, VxTransform, VxProject, VxProjectOnLine, VxReject, VxProjectOnPlane,
    VxMultiply, VxRotate, VxRotateAround, VxFromScalars, VxSpherical, VxCylindrical, VxSelectByThreshold,
    VxSelectByCondition, VxRegister<0>, VxRegister<1>, VxRegister<2>, VxRegister<3>, VxRegister<4>,
    VxRegister<5>, VxRegister<6>, VxRegister<7>, VxRegister<8>, VxRegister<9>, VxRegister<10>,
    VxRegister<11>, VxAfterStore, VxViaOffsetLink, VxFromObject, VxViaPointerLink,
};

// VxConstant and VxField serve matrices too, since they only answer a pointer and never touch the
// number of floats behind it.
const MatrixExpressionOp MatrixExpressionOps[kMatrixExpressionOpCount] = {
    MxCopy, VxConstant, VxField, MxIdentity, MxMultiply, MxScaleColumns, MxRotate, MxTranslate, MxScaling,
    MxRotation, MxInverse, MxTranspose, MxFromRows, MxSelectByThreshold, MxSelectByCondition,
    MxRegister<0>, MxRegister<1>, MxAfterStore, MxViaOffsetLink, MxViaPointerLink,
};

const AnglePairExpressionOp AnglePairExpressionOps[kAnglePairExpressionOpCount] = {
    AxConstant, AxFromScalar, AxBetween, AxBetweenUnit,
};

const RegisterStoreExpressionOp RegisterStoreExpressionOps[kRegisterStoreExpressionOpCount] = {
    WxVector<0>, WxVector<1>, WxVector<2>, WxVector<3>, WxMatrix<0>, WxMatrix<1>,
};

const ObjectExpressionOp ObjectExpressionOps[kObjectExpressionOpCount] = {
    OxPointerField, OxEmbedded, OxViaOffsetLink, OxViaPointerLink, OxOffsetField,
};

// Moves past the op word before the call, so the function finds the cursor at its first operand.
// The op word indexes the table without a range test here, as in the other node evaluators; the
// code must have passed the verifier.
float EvaluateScalarNode(ExpressionCursor* cursor, const void* input) {
    return ScalarExpressionOps[*(*cursor)++](cursor, input);
}
const float* EvaluateVectorNode(ExpressionCursor* cursor, const void* input, float* out) {
    return VectorExpressionOps[*(*cursor)++](cursor, input, out);
}
const float* EvaluateMatrixNode(ExpressionCursor* cursor, const void* input, float* out) {
    return MatrixExpressionOps[*(*cursor)++](cursor, input, out);
}
void EvaluateAnglePairNode(ExpressionCursor* cursor, const void* input, float* cosine, float* sine) {
    AnglePairExpressionOps[*(*cursor)++](cursor, input, cosine, sine);
}
const float* EvaluateRegisterStoreNode(ExpressionCursor* cursor, const void* input) {
    return RegisterStoreExpressionOps[*(*cursor)++](cursor, input);
}
const void* EvaluateObjectNode(ExpressionCursor* cursor, const void* input) {
    return ObjectExpressionOps[*(*cursor)++](cursor, input);
}

float EvaluateScalarExpression(const std::uint32_t* code, const void* input) {
    ExpressionCursor cursor = code;
    return EvaluateScalarNode(&cursor, input);
}
// The cursor is a local copy, so the code itself is not changed by evaluation. The result may
// point into out, the input, the code or this thread's registers, so use it before any of those
// change.
const float* EvaluateVectorExpression(const std::uint32_t* code, const void* input, float* out) {
    ExpressionCursor cursor = code;
    return EvaluateVectorNode(&cursor, input, out);
}
const float* EvaluateMatrixExpression(const std::uint32_t* code, const void* input, float* out) {
    ExpressionCursor cursor = code;
    return EvaluateMatrixNode(&cursor, input, out);
}

// Gives the calling thread's registers; values written here are seen only by expressions evaluated
// on the same thread.
float* ExpressionVectorRegisters() { return t_exprRegisters; }
float* ExpressionMatrixRegisters() { return t_exprRegisters + 16; }

namespace {
std::uint32_t* ExRecordCode(void* record) {
    return reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(record) + kExpressionRecordCodeOffset);
}
// Answers the word holding the base (and the spread after it for a random range).
std::uint32_t* ExSimpleShape(std::uint32_t* code, bool* random, std::int32_t* field) {
    *field = -1;
    // Recognises a constant or a random range, alone or as the second factor of field * value. The
    // words Multiply, Field, offset, Constant, v thus answer the address of v and the offset. The
    // same product with the constant first is not recognised and gives null.
    std::uint32_t* w = code;
    if (w[0] == ScalarMultiply && w[1] == ScalarField) {
        *field = static_cast<std::int32_t>(w[2]);
        w += 3;
    }
    if (w[0] == ScalarConstant) {
        *random = false;
        return w + 1;
    }
    if (w[0] == ScalarRandomRange) {
        *random = true;
        return w + 1;
    }
    return nullptr;
}
} // namespace

bool GetSimpleScalarExpression(const void* record, float* base, float* spread, std::int32_t* fieldOffset) {
    bool random = false;
    std::int32_t field = -1;
    const std::uint32_t* w = ExSimpleShape(ExRecordCode(const_cast<void*>(record)), &random, &field);
    // For any other shape the three outputs stay as the caller left them. On success a field
    // offset of -1 means no field factor, and a plain constant reports a spread of 0.
    if (w == nullptr) return false;
    *base = std::bit_cast<float>(w[0]);
    *spread = random ? std::bit_cast<float>(w[1]) : 0.0f;
    *fieldOffset = field;
    return true;
}

// Overwrites the numbers within the record but never its shape: on a plain constant the spread is
// ignored, and a field factor stays in force.
bool SetSimpleScalarExpression(void* record, float base, float spread) {
    bool random = false;
    std::int32_t field = -1;
    std::uint32_t* w = ExSimpleShape(ExRecordCode(record), &random, &field);
    if (w == nullptr) return false;
    w[0] = std::bit_cast<std::uint32_t>(base);
    if (random) w[1] = std::bit_cast<std::uint32_t>(spread);
    return true;
}

bool IsCopiedMatrixConstant(const void* record) {
    const auto* w = static_cast<const std::uint32_t*>(record);
    return w[1] == kExpressionRecordMatrixType && w[3] == MatrixCopy && w[4] == MatrixConstant;
}

// Call only after IsCopiedMatrixConstant has answered true, as nothing is tested here. Code word 2
// is the constant's byte distance from itself, the same form VxConstant reads, and writing through
// the result changes the record. The two functions agree only while the code starts at word 3 of
// the record.
float* GetCopiedMatrixConstant(void* record) {
    std::uint32_t* w = ExRecordCode(record);
    return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(w + 2) + w[2]);
}

void PrepareExpression() { SeedNoiseValueTable(0); }
void FinishExpression() {}

// Does not treat 0 as null: a zero offset answers the field's own address. ReadRelativeLink is the
// one that turns 0 into null.
const void* ResolveRelativeLink(const void* field) {
    std::int32_t offset;
    std::memcpy(&offset, field, 4);
    return static_cast<const unsigned char*>(field) + offset;
}
// The distance is measured from the field, so a link must be stored again when the field moves
// without its target. Null is stored as 0, which means a link to the field itself would read back
// as null. The distance has to fit in 32 signed bits.
void StoreRelativeLink(void* field, const void* target) {
    const std::int32_t offset = target == nullptr
                                    ? 0
                                    : static_cast<std::int32_t>(static_cast<const unsigned char*>(target) -
                                                                static_cast<const unsigned char*>(field));
    std::memcpy(field, &offset, 4);
}
const void* ReadRelativeLink(const void* field) {
    std::int32_t offset;
    std::memcpy(&offset, field, 4);
    return offset == 0 ? nullptr : static_cast<const unsigned char*>(field) + offset;
}
// Compares targets and not the stored offsets: a field at 100 holding 20 and one at 80 holding 40
// both lead to 120. Two null links are equal.
bool RelativeLinksEqual(const void* a, const void* b) { return ReadRelativeLink(a) == ReadRelativeLink(b); }
bool RelativeLinkIs(const void* field, const void* pointer) { return ReadRelativeLink(field) == pointer; }

} // namespace fzgl
