/*
 * Runs animated-value records in place: each call takes the kind from the record and goes through
 * that kind's row of ValueOperatorOpTable to its apply, active, begin, end or bind function. Apply
 * reads time or inputs from the source record, life and scale fields from the destination, and
 * writes its result at an offset in the destination; wrapper kinds run the child record held
 * inside them and then rework what it wrote or redirect where it writes. VerifyValueOperator has
 * to accept a record first, since the run-time calls use its kind and offsets as they stand.
 * ClearValueOperatorRuntime then resets the state kept inside the record, and begin and end
 * bracket the frames in which it is applied.
 */
#include "engine/effect/expr/ValueOperator.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/ScalarCurve.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathScalar.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace vo = valueop;

namespace {

// Colour alpha among the element's attributes.
constexpr std::uint32_t kAlphaAttribute = 39;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

float F(const std::uint8_t* at) { return EffectF32(at); }
std::int32_t Dest(const std::uint8_t* op) { return EffectI32(op + vo::kDestination); }

// Time is read from the source record and life from the destination, each at a byte offset stored
// in the operator; VerifyAt checks the two offsets against different sizes for that reason.
float TimeOf(const std::uint8_t* op, const std::uint8_t* source) { return F(source + EffectI32(op + vo::kTimeOffset)); }
float LifeOf(const std::uint8_t* op, const std::uint8_t* destination) {
    return F(destination + EffectI32(op + vo::kLifeOffset));
}
const std::uint8_t* CurveOf(const std::uint8_t* op) { return op + vo::kCurve; }
std::uint8_t* ChildOf(std::uint8_t* op) { return op + vo::kChild; }
const std::uint8_t* ChildOf(const std::uint8_t* op) { return op + vo::kChild; }

// Byte results: v x 255 truncated toward zero, saturated to a byte (a value past 1 or a
// NaN would otherwise convert out of range).
std::uint8_t TruncatedByte(float v) {
    // Truncation means 0.5 gives 127.5 and so 127, and only values of about 1 and above reach 255.
    const std::int32_t i = FloatToInt32Clamped(v * 255.0f);
    return static_cast<std::uint8_t>(i < 0 ? 0 : i > 255 ? 255 : i);
}

// Adds up the values of the keys whose time lies in the half-open window [a, b). Each key is 8
// bytes, a time and then a value. The break at the first key at or past b relies on the keys being
// in ascending time order.
float KeySum(const std::uint8_t* op, float a, float b) {
    const std::uint32_t count = EffectU32(op + vo::kKeyCount);
    const std::uint8_t* key = op + vo::kKeys;
    float sum = 0.0f;
    for (std::uint32_t k = 0; k < count; ++k, key += 8) {
        const float t = F(key);
        if (t >= b) break;
        if (t >= a) sum += F(key + 4);
    }
    return sum;
}

// Splits a window that runs past the period's end in two. With period 2, t 5.75 and dt 0.5, a is
// 1.75 and b is 2.25, so the sum covers keys in [1.75, 2.25) and then those in [0, 0.25) of the
// next round.
float LoopedKeySum(const std::uint8_t* op, float t, float dt) {
    const float period = F(op + vo::kKeyPeriod);
    const float a = OperatorLoopTime(t, period);
    const float b = a + dt;
    float sum = KeySum(op, a, b);
    if (b > period) sum += KeySum(op, 0.0f, b - period);
    return sum;
}

// ---- curve kinds ------------------------------------------------------------
template <int kKind>
void ApCurve(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    // The destination value is both input and output here: it is handed to the curve as the
    // current value, because some curve kinds move on from it, and is then replaced by the result.
    std::uint8_t* d = destination + Dest(op);
    const std::uint8_t* curve = CurveOf(op);
    float t = TimeOf(op, source);
    float step = dt;
    constexpr bool kOfLife = kKind == CurveOfLife || kKind == ScaledCurveOfLife || kKind == LoopedCurveOfLife ||
                             kKind == LoopedRelativeCurveOfLife;
    // Of-life kinds run in fractions of life, so the step has to be divided as well as the time.
    // At time 0.5 with life 2 and dt 0.1, the curve sees t 0.25 and step 0.05.
    if constexpr (kOfLife) {
        const float life = LifeOf(op, destination);
        t /= life;
        step /= life;
    }
    // The comparison relies on the enum order: among the curve kinds, the looped ones are those
    // numbered from LoopedCurveOfTime up. The wrap comes after the division by life, so the period
    // of an of-life kind is itself a fraction of life.
    if constexpr (kKind >= LoopedCurveOfTime) t = OperatorLoopTime(t, F(op + vo::kCurvePeriod));
    float value = F(d);
    if constexpr (kKind == ScaledCurveOfTime || kKind == ScaledCurveOfLife) {
        value = CurveEvaluateScaled(curve, value, t, F(destination + EffectI32(op + vo::kSecondOffset)), step);
    } else if constexpr (kKind == LoopedRelativeCurveOfTime || kKind == LoopedRelativeCurveOfLife) {
        // Relative kinds let the curve work on the value without its scale and put the scale back
        // afterwards. With a stored 6 and scale 2 the curve gets 3, and if it answers 4 the result
        // is 8.
        const float scale = F(destination + EffectI32(op + vo::kSecondOffset));
        value /= scale;
        SetEffectF32(d, value);
        value = scale * CurveEvaluate(curve, value, t, step);
    } else {
        value = CurveEvaluate(curve, value, t, step);
    }
    SetEffectF32(d, value);
}

template <int kKind>
bool ActCurve(const std::uint8_t* op, const std::uint8_t* destination, const std::uint8_t* source) {
    // The curve must be asked in the same time unit that ApCurve evaluates it in, hence the
    // division by life for the of-life kinds below.
    if constexpr (kKind == CurveOfTime || kKind == ScaledCurveOfTime) return CurveIsActive(CurveOf(op), TimeOf(op, source));
    if constexpr (kKind == CurveOfLife || kKind == ScaledCurveOfLife)
        return CurveIsActive(CurveOf(op), TimeOf(op, source) / LifeOf(op, destination));
    // Looped kinds start over at each period and so never report themselves finished.
    return true;
}

// The curve inside the record has its own begun flag beside the operator's active flag, so both
// levels are begun and ended.
void BeginCurve(std::uint8_t* op) { CurveBegin(op + vo::kCurve); }
void EndCurve(std::uint8_t* op) { CurveEnd(op + vo::kCurve); }

// ---- key kinds ----------------------------------------------------------------
template <int kKind>
void ApKeys(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    const float t = TimeOf(op, source);
    // The windows of successive steps meet without overlapping, so a key fires in one step only:
    // with steps of 0.25, a key at 0.5 is skipped by [0.25, 0.5) and taken by [0.5, 0.75).
    float sum = (kKind == KeyImpulses || kKind == KeyImpulsesScaled) ? KeySum(op, t, t + dt) : LoopedKeySum(op, t, dt);
    if constexpr (kKind == KeyImpulsesScaled || kKind == LoopedKeyImpulsesScaled)
        sum *= F(destination + EffectI32(op + vo::kMultiplierOffset));
    // The sum replaces the old value and is not added to it, so a step in which no key falls
    // writes 0.
    SetEffectF32(destination + Dest(op), sum);
}

template <int kKind>
bool ActKeys(const std::uint8_t* op, const std::uint8_t*, const std::uint8_t* source) {
    if constexpr (kKind == KeyImpulses || kKind == KeyImpulsesScaled) {
        const std::uint32_t count = EffectU32(op + vo::kKeyCount);
        // An empty list has to leave early, because count - 1 would wrap around for an unsigned 0.
        if (count == 0) return false;
        // Only the last key matters. The operator is still active when the time equals that key's,
        // since the window starting there includes it; looped kinds skip this test and stay
        // active.
        return F(op + vo::kKeys + 8 * (count - 1)) >= TimeOf(op, source);
    }
    return true;
}

// ---- expression kinds -----------------------------------------------------------
const std::uint32_t* CodeOf(const std::uint8_t* op) {
    // The code is used where it lies in the record, as 32-bit words, which is why VerifyAt insists
    // on 4-byte alignment.
    return reinterpret_cast<const std::uint32_t*>(op + vo::kExpression);
}

void ApScalar(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float) {
    SetEffectF32(destination + Dest(op), EvaluateScalarExpression(CodeOf(op), source));
}
// Treats the expression as a speed: a result of 3 with dt 0.5 raises the stored value by 1.5,
// where ApScalar would overwrite it with 3.
void ApScalarRate(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    std::uint8_t* d = destination + Dest(op);
    SetEffectF32(d, F(d) + EvaluateScalarExpression(CodeOf(op), source) * dt);
}

// The buffer, not the returned pointer, is the result; it starts as the destination so
// a stream ending in a node that does not write it leaves the value as it was.
void ApVector(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float) {
    // The evaluator gets a 16-byte aligned local because the destination offset promises no such
    // alignment; the bytes are copied in and out around the call.
    alignas(16) float v[4];
    std::uint8_t* d = destination + Dest(op);
    std::memcpy(v, d, sizeof v);
    EvaluateVectorExpression(CodeOf(op), source, v);
    std::memcpy(d, v, sizeof v);
}
void ApVectorRate(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    // Unlike ApVector this buffer starts at zero, since it holds a rate: a stream that writes
    // nothing then leaves the destination unchanged.
    alignas(16) float v[4] = {};
    EvaluateVectorExpression(CodeOf(op), source, v);
    std::uint8_t* d = destination + Dest(op);
    for (int k = 0; k < 4; ++k) SetEffectF32(d + 4 * k, F(d + 4 * k) + v[k] * dt);
}
void ApMatrix(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float) {
    alignas(16) float m[16];
    std::uint8_t* d = destination + Dest(op);
    // As in ApVector, the old matrix is loaded first so that elements the stream does not write
    // keep their values.
    std::memcpy(m, d, sizeof m);
    EvaluateMatrixExpression(CodeOf(op), source, m);
    std::memcpy(d, m, sizeof m);
}
// Turns a matrix of rates into a small step transform, identity + rate x dt, and multiplies the
// stored transform by it. A rate of 2 in a translation element with dt 0.5 moves by 1 in this
// step.
void ApMatrixRate(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    Matrix44 rate{};
    EvaluateMatrixExpression(CodeOf(op), source, &rate.m[0][0]);
    float* r = &rate.m[0][0];
    // Element 15 is left out because it is set to exactly 1 below, whatever the expression gave
    // for it.
    for (int k = 0; k < 15; ++k) r[k] *= dt;
    // Without the added identity, a zero rate would collapse the transform instead of leaving it
    // as it was.
    rate.m[0][0] += 1.0f;
    rate.m[1][1] += 1.0f;
    rate.m[2][2] += 1.0f;
    rate.m[3][3] = 1.0f;
    std::uint8_t* d = destination + Dest(op);
    Matrix44 current;
    std::memcpy(current.m, d, 64);
    Matrix44 moved;
    // The existing transform first, then the step's.
    Matrix44Product(&moved, &current, &rate);
    std::memcpy(d, moved.m, 64);
}
// Moves a four-float vector by v x M x dt, with v as a row vector, so the matrix gives the
// vector's velocity.
void ApVectorMatrixRate(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    alignas(16) float m[16] = {};
    EvaluateMatrixExpression(CodeOf(op), source, m);
    // Drops the effect of the fourth component on itself. An expression that ends in an ordinary
    // transform has 1 here, which would make a w of 1 grow to 1.1 in a step of dt 0.1.
    m[15] = 0.0f;
    std::uint8_t* d = destination + Dest(op);
    float v[4];
    // All four results need the old vector, so it is copied before the loop starts to overwrite
    // the destination.
    std::memcpy(v, d, sizeof v);
    for (int j = 0; j < 4; ++j) {
        const float moved = v[0] * m[j] + v[1] * m[4 + j] + v[2] * m[8 + j] + v[3] * m[12 + j];
        SetEffectF32(d + 4 * j, v[j] + moved * dt);
    }
}

bool AlwaysActive(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*) { return true; }
bool NeverActive(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*) { return false; }
// Each begin of an expression operator seeds the noise table with 0. No record is passed, so the
// seeding is not tied to a single operator.
void BeginExpression(std::uint8_t*) { SeedNoiseValueTable(0); }
void Nothing(std::uint8_t*) {}
void BindNothing(std::uint8_t*, std::uint8_t*) {}

// ---- wrapper kinds ----------------------------------------------------------------
void BeginChild(std::uint8_t* op) { BeginValueOperator(ChildOf(op)); }
void EndChild(std::uint8_t* op) { EndValueOperator(ChildOf(op)); }
// A wrapper has no running time of its own and is active exactly as long as its child says so.
bool ActChild(const std::uint8_t* op, const std::uint8_t* destination, const std::uint8_t* source) {
    return IsOperatorActive(ChildOf(op), destination, source);
}
// The child's result lies at the child's own destination offset, not at the wrapper's; wrappers
// that rework the result find it through here, after the child has been applied.
std::uint8_t* ChildValue(std::uint8_t* op, std::uint8_t* destination) { return destination + Dest(ChildOf(op)); }

void ApToByte(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    ApplyOperator(ChildOf(op), destination, source, dt);
    // Two places in the destination are involved: the float the child just wrote and the byte at
    // the wrapper's own offset. The float stays, so a child that starts from its current value
    // still finds it in the next step.
    destination[Dest(op)] = TruncatedByte(F(ChildValue(op, destination)));
}

void ApWrapAngle(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    ApplyOperator(ChildOf(op), destination, source, dt);
    std::uint8_t* at = ChildValue(op, destination);
    // Brings the angle into the range from -pi up to but not including pi. For 1.5 pi, w is 0.75 +
    // 0.5 = 1.25, its fraction 0.25 gives 0.5 pi, and taking off pi leaves -0.5 pi. The result
    // goes back in place, and the wrapper's own destination offset is not used.
    const float w = F(at) / kTwoPi + 0.5f;
    SetEffectF32(at, (w - std::floor(w)) * kTwoPi - kPi);
}

template <int kRow>
void ApMoveAlong(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    // The value has to be read before the child runs, because only the change counts. If the child
    // goes from 2 to 2.5, row kRow of the matrix times 0.5 is added to the row at byte 48, so
    // movement added there by others is kept.
    const float old = F(ChildValue(op, destination));
    ApplyOperator(ChildOf(op), destination, source, dt);
    const float moved = F(ChildValue(op, destination)) - old;
    std::uint8_t* x = destination + Dest(op);
    for (int k = 0; k < 4; ++k)
        SetEffectF32(x + 48 + 4 * k, F(x + 48 + 4 * k) + moved * F(x + 16 * kRow + 4 * k));
}

// The destination field holds an i32 relative to its own address, the same link that
// VerifyWrapperKind follows and checks at load.
std::uint8_t* OffsetTarget(std::uint8_t* op, std::uint8_t* destination) {
    return EffectLinkTarget(destination + Dest(op));
}
std::uint8_t* PointerTarget(const std::uint8_t* op, const std::uint8_t* destination) {
    std::uint8_t* target;
    // Copied by bytes because the offset is not known to be aligned for a pointer.
    std::memcpy(&target, destination + Dest(op), sizeof target);
    return target;
}

void ApViaOffset(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    ApplyOperator(ChildOf(op), OffsetTarget(op, destination), source, dt);
}
void ApShapeParameter(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    std::uint8_t* target = OffsetTarget(op, destination);
    ApplyOperator(ChildOf(op), target, source, dt);
    // Has to follow the child, so that what the shape derives from its parameters is worked out
    // from the value just written.
    ShapeOps(target).updateDerived(target);
}
// Linked children are asked about the record they write, whose fields they were
// checked against, not the record holding the link.
bool ActViaOffset(const std::uint8_t* op, const std::uint8_t* destination, const std::uint8_t* source) {
    // The casts are only there because the link helper takes mutable pointers; this path writes
    // nothing.
    return IsOperatorActive(ChildOf(op), OffsetTarget(const_cast<std::uint8_t*>(op), const_cast<std::uint8_t*>(destination)),
                            source);
}
void ApViaPointer(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    // A link the engine has not written yet leads nowhere.
    if (std::uint8_t* target = PointerTarget(op, destination)) ApplyOperator(ChildOf(op), target, source, dt);
}
bool ActViaPointer(const std::uint8_t* op, const std::uint8_t* destination, const std::uint8_t* source) {
    const std::uint8_t* target = PointerTarget(op, destination);
    // A link that is still null counts as inactive, matching ApViaPointer, which does nothing in
    // that case.
    return target && IsOperatorActive(ChildOf(op), target, source);
}

// ---- kind 27 -------------------------------------------------------------------
std::uint8_t* BoundElement(const std::uint8_t* op) {
    std::uint8_t* element;
    std::memcpy(&element, op + vo::kBoundElement, sizeof element);
    return element;
}
void ApFadedAlpha(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t*, float) {
    const std::uint8_t* element = BoundElement(op);
    // Until BindElement has stored an element the slot is null and the destination byte stays as
    // it was; the same holds for an element without the alpha attribute, whose offset comes back
    // negative.
    if (!element) return;
    const std::int32_t alphaAt = ElementAttributeOffset(element, kAlphaAttribute);
    if (alphaAt < 0) return;
    const std::uint8_t* block = EffectLinkTarget(const_cast<std::uint8_t*>(element) + element::kBlockLink);
    // The alpha is read from the destination and the fade factor from the element's linked block.
    // Alpha 0.5 with fade 0.5 gives 0.25 x 255 = 63.75, stored as 63.
    destination[Dest(op)] = TruncatedByte(F(destination + alphaAt) * F(block + particleblock::kFadeFactor));
}
void BindElement(std::uint8_t* op, std::uint8_t* element) { std::memcpy(op + vo::kBoundElement, &element, sizeof element); }

template <int kKind>
constexpr ValueOperatorOps CurveRow() {
    return {ApCurve<kKind>, ActCurve<kKind>, BeginCurve, EndCurve, BindNothing};
}
template <int kKind>
constexpr ValueOperatorOps KeyRow() {
    return {ApKeys<kKind>, ActKeys<kKind>, Nothing, Nothing, BindNothing};
}
constexpr ValueOperatorOps ExpressionRow(decltype(ValueOperatorOps::apply) apply) {
    return {apply, AlwaysActive, BeginExpression, Nothing, BindNothing};
}
// Binding is not passed down: BindOperator on a wrapper does nothing, so a kind 27 child needs a
// call on the child record itself, reached through GetValueOperatorChild.
constexpr ValueOperatorOps WrapperRow(decltype(ValueOperatorOps::apply) apply,
                                      decltype(ValueOperatorOps::isActive) active = ActChild) {
    return {apply, active, BeginChild, EndChild, BindNothing};
}

} // namespace

// The kind number is the index, so rows must stand in the order of ValueOperatorKind; a row out of
// place would run the wrong function on a record checked for another kind. Kinds 7 and 8 share the
// same behaviour.
const ValueOperatorOps ValueOperatorOpTable[kValueOperatorKindCount] = {
    CurveRow<CurveOfTime>(),
    CurveRow<CurveOfLife>(),
    CurveRow<ScaledCurveOfTime>(),
    CurveRow<ScaledCurveOfLife>(),
    ExpressionRow(ApScalar),
    KeyRow<KeyImpulses>(),
    ExpressionRow(ApScalarRate),
    WrapperRow(ApToByte),
    WrapperRow(ApToByte),
    CurveRow<LoopedCurveOfTime>(),
    CurveRow<LoopedCurveOfLife>(),
    CurveRow<LoopedRelativeCurveOfTime>(),
    CurveRow<LoopedRelativeCurveOfLife>(),
    WrapperRow(ApWrapAngle),
    KeyRow<KeyImpulsesScaled>(),
    KeyRow<LoopedKeyImpulses>(),
    KeyRow<LoopedKeyImpulsesScaled>(),
    ExpressionRow(ApVector),
    ExpressionRow(ApVectorRate),
    ExpressionRow(ApMatrix),
    ExpressionRow(ApMatrixRate),
    WrapperRow(ApMoveAlong<0>),
    WrapperRow(ApMoveAlong<1>),
    WrapperRow(ApMoveAlong<2>),
    WrapperRow(ApViaOffset, ActViaOffset),
    WrapperRow(ApShapeParameter, ActViaOffset),
    ExpressionRow(ApVectorMatrixRate),
    {ApFadedAlpha, NeverActive, Nothing, Nothing, BindElement},
    WrapperRow(ApViaPointer, ActViaPointer),
};

std::int32_t GetValueOperatorKind(const std::uint8_t* op) { return EffectI32(op + vo::kKind); }

ValueOperatorFamily GetValueOperatorFamily(std::int32_t kind) {
    switch (kind) {
    case CurveOfTime: case CurveOfLife: case ScaledCurveOfTime: case ScaledCurveOfLife:
    case LoopedCurveOfTime: case LoopedCurveOfLife: case LoopedRelativeCurveOfTime: case LoopedRelativeCurveOfLife:
        return ValueOperatorFamily::Curve;
    case KeyImpulses: case KeyImpulsesScaled: case LoopedKeyImpulses: case LoopedKeyImpulsesScaled:
        return ValueOperatorFamily::Keys;
    case Expression: case ExpressionRate: case VectorExpression: case VectorExpressionRate:
    case MatrixExpression: case MatrixExpressionRate: case VectorMatrixRate:
        return ValueOperatorFamily::Expression;
    case FadedAlphaByte: return ValueOperatorFamily::BoundElement;
    // Every number not named above lands here, even one outside the enum, so the answer means
    // something only for a kind that has been verified.
    default: return ValueOperatorFamily::Wrapper;
    }
}

std::uint8_t* GetValueOperatorChild(std::uint8_t* op) {
    return GetValueOperatorFamily(GetValueOperatorKind(op)) == ValueOperatorFamily::Wrapper ? ChildOf(op) : nullptr;
}

// The kind indexes the table with no range test on this path, so op must be a verified record.
void ApplyOperator(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt) {
    ValueOperatorRow(op).apply(op, destination, source, dt);
}
bool IsOperatorActive(const std::uint8_t* op, const std::uint8_t* destination, const std::uint8_t* source) {
    return ValueOperatorRow(op).isActive(op, destination, source);
}
void BindOperator(std::uint8_t* op, std::uint8_t* element) { ValueOperatorRow(op).bind(op, element); }

// A second begin without an end between does nothing. The flag goes up before the kind's begin
// runs, and EndValueOperator lowers it only after the kind's end has run.
void BeginValueOperator(std::uint8_t* op) {
    if (EffectU32(op + vo::kActive) != 0) return;
    SetEffectU32(op + vo::kActive, 1);
    ValueOperatorRow(op).begin(op);
}
void EndValueOperator(std::uint8_t* op) {
    if (EffectU32(op + vo::kActive) == 0) return;
    ValueOperatorRow(op).end(op);
    SetEffectU32(op + vo::kActive, 0);
}

float EvaluateScalarProgram(const std::uint8_t* record, const void* input) {
    return EvaluateScalarExpression(reinterpret_cast<const std::uint32_t*>(record + kExpressionRecordCodeOffset), input);
}
// The output is also an input: its old four floats are loaded first and survive a program that
// does not write them. EvaluateMatrixProgram treats its sixteen the same way.
void EvaluateVectorProgram(const std::uint8_t* record, const void* input, float* out) {
    alignas(16) float v[4];
    std::memcpy(v, out, sizeof v);
    EvaluateVectorExpression(reinterpret_cast<const std::uint32_t*>(record + kExpressionRecordCodeOffset), input, v);
    std::memcpy(out, v, sizeof v);
}
void EvaluateMatrixProgram(const std::uint8_t* record, const void* input, float* out) {
    alignas(16) float m[16];
    std::memcpy(m, out, sizeof m);
    EvaluateMatrixExpression(reinterpret_cast<const std::uint32_t*>(record + kExpressionRecordCodeOffset), input, m);
    std::memcpy(out, m, sizeof m);
}
void EvaluateCurveInPlace(const std::uint8_t* curve, float* value, float t, float dt) {
    *value = CurveEvaluate(curve, *value, t, dt);
}
void EvaluateScaledCurveInPlace(const std::uint8_t* curve, float* value, float t, float scale, float dt) {
    *value = CurveEvaluateScaled(curve, *value, t, scale, dt);
}
std::uint8_t* GetLinkedRecord(std::uint8_t* record) { return EffectLinkTarget(record + 24); }

// Floor rounds down for negative x too, so the result still falls inside the period: with period
// 2, 5.5 gives 1.5 and -0.5 also gives 1.5. The period must be positive and finite, which Period
// checks at load.
float OperatorLoopTime(float x, float period) { return x - std::floor(x / period) * period; }

// ---- load check -------------------------------------------------------------------
namespace {

// Holds the bounds tests shared by the checks of every kind. Offsets are tested for being negative
// before they are widened to 64 bits, so that adding a width cannot wrap around.
struct OperatorCheck {
    const std::uint8_t* op;
    const ValueOperatorSite& site;
    std::uint64_t available; // bytes from op to the block's end

    bool Has(std::uint64_t bytes) const { return bytes <= available; }
    // Tests the offset stored in the operator, not the field's value: with a destination of 64
    // bytes, offset 60 leaves room for the float and 61 does not.
    bool DestinationField(std::uint32_t field) const {
        const std::int32_t at = EffectI32(op + field);
        return at >= 0 && static_cast<std::uint64_t>(at) + 4 <= site.destinationSize;
    }
    // A site with no source shape refuses every kind that needs a time field.
    bool SourceField(std::uint32_t field) const {
        const std::int32_t at = EffectI32(op + field);
        return site.source && at >= 0 && static_cast<std::uint64_t>(at) + 4 <= site.source->size;
    }
    bool Writes(std::uint64_t width) const {
        return WritesAt(Dest(op), width);
    }
    bool WritesAt(std::int32_t at, std::uint64_t width) const {
        if (at < 0 || static_cast<std::uint32_t>(at) < site.writableBegin ||
            static_cast<std::uint64_t>(at) + width > site.writableEnd || site.writableEnd > site.destinationSize)
            return false;
        // Refuses a write that overlaps a guarded range even partly. With a guard at 32 of width
        // 8, four bytes at 36 are refused while four bytes at 40 are accepted.
        for (const auto& g : site.guarded)
            if (g[1] != 0 && static_cast<std::uint64_t>(at) < std::uint64_t{g[0]} + g[1] &&
                g[0] < static_cast<std::uint64_t>(at) + width)
                return false;
        return true;
    }
    bool Period(std::uint32_t field) const {
        // A zero or non-finite period has no loop time: every frame would be NaN.
        const float p = F(op + field);
        return std::isfinite(p) && p > 0.0f;
    }
};

// Declared ahead because VerifyWrapperKind and VerifyAt call each other, once per level of
// nesting.
bool VerifyAt(const std::uint8_t* op, const ValueOperatorSite& site, std::uint32_t depth, std::uint32_t* bytes);

// Must name the same kinds as kOfLife in ApCurve; a kind missing here would read its life field
// without the offset having been checked.
bool IsOfLife(std::int32_t kind) {
    return kind == CurveOfLife || kind == ScaledCurveOfLife || kind == LoopedCurveOfLife ||
           kind == LoopedRelativeCurveOfLife;
}

bool VerifyCurveKind(const OperatorCheck& c, std::int32_t kind, std::uint32_t* bytes) {
    // The curve sits inside the operator, so the record spans 32 + 44 = 76 bytes.
    const std::uint64_t size = vo::kCurve + std::uint64_t{kScalarCurveRecordSize};
    if (!c.Has(size) || !c.Writes(4) || !c.SourceField(vo::kTimeOffset)) return false;
    if (IsOfLife(kind) && !c.DestinationField(vo::kLifeOffset)) return false;
    // These are the kinds for which ApCurve reads a scale from the destination.
    const bool second = kind == ScaledCurveOfTime || kind == ScaledCurveOfLife || kind == LoopedRelativeCurveOfTime ||
                        kind == LoopedRelativeCurveOfLife;
    if (second && !c.DestinationField(vo::kSecondOffset)) return false;
    if (kind >= LoopedCurveOfTime && !c.Period(vo::kCurvePeriod)) return false;
    if (!VerifyScalarCurve(c.op + vo::kCurve, kScalarCurveRecordSize)) return false;
    *bytes = static_cast<std::uint32_t>(size);
    return true;
}

bool VerifyKeyKind(const OperatorCheck& c, std::int32_t kind, std::uint32_t* bytes) {
    // The fixed part has to fit before the key count can be read from it.
    if (!c.Has(vo::kKeys) || !c.Writes(4) || !c.SourceField(vo::kTimeOffset)) return false;
    if ((kind == KeyImpulsesScaled || kind == LoopedKeyImpulsesScaled) && !c.DestinationField(vo::kMultiplierOffset))
        return false;
    if ((kind == LoopedKeyImpulses || kind == LoopedKeyImpulsesScaled) && !c.Period(vo::kKeyPeriod)) return false;
    const std::uint32_t count = EffectU32(c.op + vo::kKeyCount);
    // Computed in 64 bits because a large count would wrap in 32: 0x20000000 keys of 8 bytes would
    // come out as 0. Three keys give 32 + 24 = 56 bytes.
    const std::uint64_t size = vo::kKeys + 8ull * count;
    if (count == 0 || !c.Has(size)) return false;
    *bytes = static_cast<std::uint32_t>(size);
    return true;
}

bool VerifyExpressionKind(const OperatorCheck& c, std::int32_t kind, std::uint32_t* bytes) {
    if (!c.site.source || !c.Has(vo::kExpression + 4)) return false;
    ExpressionType type = ExpressionType::Scalar;
    std::uint64_t width = 4;
    if (kind == VectorExpression || kind == VectorExpressionRate) {
        type = ExpressionType::Vector;
        width = 16;
    } else if (kind == MatrixExpression || kind == MatrixExpressionRate) {
        type = ExpressionType::Matrix;
        // A matrix expression writes all sixteen floats, so the whole 64 bytes must be writable.
        width = 64;
    } else if (kind == VectorMatrixRate) {
        type = ExpressionType::Matrix;
        // This kind evaluates a matrix but stores only the moved vector, so the type is Matrix
        // while the write is 16 bytes.
        width = 16;
    }
    if (!c.Writes(width)) return false;
    // The code's length is not known yet, so the verifier may use up to the end of the block and
    // reports the words it used; 5 words make a record of 28 + 20 = 48 bytes. The test above
    // ensures that the subtraction does not go below zero.
    const std::uint64_t words = (c.available - vo::kExpression) / 4;
    std::uint32_t used = 0;
    if (VerifyEffectExpression(CodeOf(c.op), static_cast<std::uint32_t>(words < 0xFFFFFFFFu ? words : 0xFFFFFFFFu), type,
                               *c.site.source, c.site.blockEnd, &used) != ExpressionVerifyResult::Ok)
        return false;
    *bytes = vo::kExpression + 4 * used;
    return true;
}

const ExpressionInputShape* FindLink(const ExpressionInputLink* links, std::uint32_t count, std::int32_t at) {
    // Compared as 64-bit signed numbers, so a negative offset such as -4 cannot match a large
    // unsigned one. An offset that is not listed gives null, which the callers refuse.
    for (std::uint32_t k = 0; k < count; ++k)
        if (static_cast<std::int64_t>(links[k].offset) == at) return links[k].target;
    return nullptr;
}

bool VerifyWrapperKind(const OperatorCheck& c, std::int32_t kind, std::uint32_t depth, std::uint32_t* bytes) {
    if (!c.Has(vo::kChild + valueop::kHeaderBytes)) return false;
    const std::uint8_t* child = ChildOf(c.op);
    // By default the child writes into the same destination under the same limits; only the link
    // kinds below give it a different site.
    ValueOperatorSite childSite = c.site;
    const std::int32_t at = Dest(c.op);
    const std::uint8_t* begin = c.site.blockBegin;
    const std::uint8_t* end = c.site.blockEnd;
    switch (kind) {
    case ChildToByteA:
    case ChildToByteB:
        if (!c.Writes(1)) return false;
        break;
    case ChildWrapAngle: break;
    case ChildMoveAlongX:
    case ChildMoveAlongY:
    case ChildMoveAlongZ:
        // The axis rows are read and the row at byte 48 is written, so the whole 64-byte matrix
        // must lie in the writable range.
        if (!c.Writes(64)) return false;
        break;
    case ChildViaOffsetLink:
    case ChildShapeParameter: {
        // Links in file data are checked now; a particle's links would need a check
        // against its block at every step, so particles may not carry these.
        if (!c.site.staticDestination || at < 0 || static_cast<std::uint64_t>(at) + 4 > c.site.destinationSize)
            return false;
        const std::uint8_t* field = c.site.staticDestination + at;
        const std::uint8_t* target = field + EffectI32(field);
        if (target < begin || target >= end) return false;
        // From here the site describes the linked record. The link tables and guards hold offsets
        // of the old destination and would mean nothing there, so they are cleared; as a result, a
        // child behind a link cannot be another link kind or kind 27.
        childSite.staticDestination = target;
        childSite.shapeLinks = nullptr;
        childSite.shapeLinkCount = 0;
        childSite.offsetLinks = childSite.pointerLinks = nullptr;
        childSite.offsetLinkCount = childSite.pointerLinkCount = 0;
        childSite.bindsElement = false;
        std::memset(childSite.guarded, 0, sizeof childSite.guarded);
        if (kind == ChildShapeParameter) {
            bool declared = false;
            for (std::uint32_t k = 0; k < c.site.shapeLinkCount; ++k) declared |= c.site.shapeLinks[k] == static_cast<std::uint32_t>(at);
            if (!declared || !VerifyEmitterShape(target, begin, end)) return false;
            // The texture kind keeps engine pointers among its parameters.
            if (EffectI32(target + shape::kKind) == TextureSource) return false;
            // The shape's first word is its size, used as the limit only after VerifyEmitterShape
            // has accepted it. Bytes before shape::kMatrix stay closed to the child.
            childSite.destinationSize = EffectU32(target);
            childSite.writableBegin = shape::kMatrix;
        } else {
            const ExpressionInputShape* shapeOf = FindLink(c.site.offsetLinks, c.site.offsetLinkCount, at);
            // The listed shape says how large the target is, and that many bytes must remain
            // between the target and the end of the block.
            if (!shapeOf || shapeOf->size > static_cast<std::uint64_t>(end - target)) return false;
            childSite.destinationSize = shapeOf->size;
            childSite.writableBegin = 0;
        }
        childSite.writableEnd = childSite.destinationSize;
        break;
    }
    case ChildViaPointer: {
        const ExpressionInputShape* shapeOf = FindLink(c.site.pointerLinks, c.site.pointerLinkCount, at);
        if (!shapeOf) return false;
        // The target does not exist at load, so the child is checked against the listed shape
        // alone, all of it writable. Source and block carry over because the child record still
        // lies in the same block and reads the same source; everything else starts empty, so no
        // further link can follow.
        childSite = ValueOperatorSite{};
        childSite.destinationSize = childSite.writableEnd = shapeOf->size;
        childSite.source = c.site.source;
        childSite.blockBegin = begin;
        childSite.blockEnd = end;
        break;
    }
    default: return false;
    }
    std::uint32_t childBytes = 0;
    if (!VerifyAt(child, childSite, depth + 1, &childBytes)) return false;
    // The wrappers read and write the child's value as a float of the destination.
    if (kind != ChildViaOffsetLink && kind != ChildShapeParameter && kind != ChildViaPointer) {
        // Four bytes are needed even when the child writes fewer, as kind 27 does with its single
        // byte.
        if (!c.WritesAt(Dest(child), 4)) return false;
    }
    *bytes = vo::kChild + childBytes;
    return true;
}

bool VerifyAt(const std::uint8_t* op, const ValueOperatorSite& site, std::uint32_t depth, std::uint32_t* bytes) {
    // The depth limit bounds the recursion: the outermost record is depth 0, so at most 16 nested
    // levels are accepted.
    if (depth >= kValueOperatorMaxDepth || op < site.blockBegin || op >= site.blockEnd) return false;
    if ((op - site.blockBegin) % 4 != 0) return false; // expressions are read as words
    const OperatorCheck c{op, site, static_cast<std::uint64_t>(site.blockEnd - op)};
    // Nothing may be read from the record, its kind included, until the 16-byte header is known to
    // fit.
    if (!c.Has(vo::kHeaderBytes)) return false;
    const std::int32_t kind = GetValueOperatorKind(op);
    switch (kind) {
    case CurveOfTime: case CurveOfLife: case ScaledCurveOfTime: case ScaledCurveOfLife:
    case LoopedCurveOfTime: case LoopedCurveOfLife: case LoopedRelativeCurveOfTime: case LoopedRelativeCurveOfLife:
        return VerifyCurveKind(c, kind, bytes);
    case KeyImpulses: case KeyImpulsesScaled: case LoopedKeyImpulses: case LoopedKeyImpulsesScaled:
        return VerifyKeyKind(c, kind, bytes);
    case Expression: case ExpressionRate: case VectorExpression: case VectorExpressionRate:
    case MatrixExpression: case MatrixExpressionRate: case VectorMatrixRate:
        return VerifyExpressionKind(c, kind, bytes);
    case FadedAlphaByte:
        // The slot for the element pointer takes 8 bytes after the header, making a record of 24
        // bytes.
        if (!site.bindsElement || !c.Has(vo::kBoundElement + 8) || !c.Writes(1)) return false;
        *bytes = vo::kBoundElement + 8;
        return true;
    default: return VerifyWrapperKind(c, kind, depth, bytes);
    }
}

} // namespace

// The size is stored only on success; on failure the caller's variable keeps its old value.
bool VerifyValueOperator(const std::uint8_t* op, const ValueOperatorSite& site, std::uint32_t* bytes) {
    std::uint32_t used = 0;
    if (!site.blockBegin || !site.blockEnd || !VerifyAt(op, site, 0, &used)) return false;
    if (bytes) *bytes = used;
    return true;
}

// Goes down the chain of children by kind, so it has to come after verification and before the
// first begin: an active flag left set by the data would turn BeginValueOperator into a no-op.
void ClearValueOperatorRuntime(std::uint8_t* op) {
    for (std::uint32_t depth = 0; op && depth < kValueOperatorMaxDepth; ++depth) {
        SetEffectU32(op + vo::kActive, 0);
        const ValueOperatorFamily family = GetValueOperatorFamily(GetValueOperatorKind(op));
        // A zeroed slot reads as null, which keeps ApFadedAlpha idle until an element is bound.
        if (family == ValueOperatorFamily::BoundElement) std::memset(op + vo::kBoundElement, 0, 8);
        // Byte 12 of the curve record is its begun flag; left set, it would keep CurveBegin from
        // starting the curve.
        if (family == ValueOperatorFamily::Curve) SetEffectU32(op + vo::kCurve + 12, 0);
        op = GetValueOperatorChild(op);
    }
}

} // namespace fzgl
