/*
 * Evaluates scalar curves over time from raw byte records that hold a kind, a begun flag and seven
 * float parameters. The public functions look up the kind in ScalarCurveTable, whose rows are
 * template instances sharing the CvValue body. Some kinds depend on t alone; the damped ones also
 * continue from the value of the previous step, so the caller has to feed each result back in.
 * VerifyScalarCurve has to accept a record first, because the lookup does not check the kind.
 */
#include "engine/effect/expr/ScalarCurve.h"

#include "engine/effect/data/EffectBytes.h"

namespace fzgl {
namespace {

struct CurveParams {
    float p[7];
};

CurveParams CvParams(const std::uint8_t* curve) {
    CurveParams c;
    for (int i = 0; i < 7; ++i) c.p[i] = EffectF32(curve + 16 + 4 * i);
    return c;
}
std::int32_t CvKind(const std::uint8_t* curve) { return EffectI32(curve + 4); }

// A NaN fails the first comparison and comes out as 0.
float CvClamp01(float x) {
    const float low = x > 0.0f ? x : 0.0f;
    return low < 1.0f ? low : 1.0f;
}
float CvSmooth(float x) { return x * x * (3.0f - 2.0f * x); }
// An implicit step: with a non-negative rate it approaches the target without overshooting,
// however long the span. From 0 towards 10 with rate * span = 1 it gives 5.
float CvDampedStep(float v, float target, float rate, float span) { return (v - target) / (rate * span + 1.0f) + target; }

// The delay rule shared by damped kinds: answers false with `*v` the result when the
// delay has not ended; otherwise `*v` is where the damping starts and `*span` its span.
bool CvAfterDelay(float delay, float start, float t, float dt, float* v, float* span) {
    const float d = t - delay;
    // True also for the step in which the delay ends. With delay 1, t = 1.25 and dt = 0.5, damping
    // begins at start and covers just the 0.25 past the delay.
    if (dt >= d) {
        *v = start;
        if (d <= 0.0f) return false;
        *span = d;
    } else {
        *span = dt;
    }
    return true;
}

float CvDamped(float delay, float start, float target, float rate, float value, float t, float dt) {
    float v = value, span = 0.0f;
    if (!CvAfterDelay(delay, start, t, dt, &v, &span)) return v;
    return CvDampedStep(v, target, rate, span);
}

// p[1] is a slope and p[0] an offset: with 0.5 and -0.5 the ramp leaves 0 at t = 1 and reaches 1
// at t = 3.
float CvSegmentA(const CurveParams& c, float t) { return CvClamp01(t * c.p[1] + c.p[0]); }
float CvSegmentB(const CurveParams& c, float t) { return CvClamp01(t * c.p[3] + c.p[2]); }

// The curve's value with its parameters as given; scaling edits the parameters first.
// One body per kind, so each kind's row computes only the segments it uses.
template <std::int32_t kind>
float CvValue(const CurveParams& c, float value, float t, float dt) {
    const float* p = c.p;
    const float a = CvSegmentA(c, t);
    const float b = CvSegmentB(c, t);
    switch (kind) {
    case 0: return p[2] + p[3] * a;
    case 1: return CvDamped(p[0], p[2], p[3], p[1], value, t, dt);
    case 2: return p[2] + p[3] * CvSmooth(a);
    case 3: return p[4] + p[5] * a + p[6] * b;
    // During the delay the result follows the ramp; afterwards it damps from there towards p[6].
    // Kind 10 does the same with a smoothed ramp.
    case 4: return CvDamped(p[2], p[4] + p[5] * a, p[6], p[3], value, t, dt);
    case 5: return p[4] + p[5] * a + p[6] * CvSmooth(b);
    case 6:
    case 8: {
        const float s = t * p[3] + p[2];
        // Once the second segment starts, value is ignored and the ramp runs from p[5], the target
        // of the damping before it.
        if (s > 0.0f) {
            const float r = s < 1.0f ? s : 1.0f;
            return p[5] + p[6] * (kind == 6 ? r : CvSmooth(r));
        }
        return CvDamped(p[0], p[4], p[5], p[1], value, t, dt);
    }
    case 7: {
        float v = value, span = 0.0f;
        if (!CvAfterDelay(p[0], p[4], t, dt, &v, &span)) return v;
        // Both delays are measured on the same clock t. Steps wholly after p[2] head for p[6] at
        // rate p[3].
        const float d2 = t - p[2];
        if (span >= d2) {
            v = CvDampedStep(v, p[5], p[1], span);
            if (d2 <= 0.0f) return v;
            span = d2;
        }
        return CvDampedStep(v, p[6], p[3], span);
    }
    case 9: return p[4] + p[5] * CvSmooth(a) + p[6] * b;
    case 10: return CvDamped(p[2], p[4] + p[5] * CvSmooth(a), p[6], p[3], value, t, dt);
    case 11: return p[4] + p[5] * CvSmooth(a) + p[6] * CvSmooth(b);
    default: return value;
    }
}

template <int kKind>
float CvEvaluate(const std::uint8_t* curve, float value, float t, float dt) {
    return CvValue<kKind>(CvParams(curve), value, t, dt);
}

template <int kKind>
float CvEvaluateScaled(const std::uint8_t* curve, float value, float t, float scale, float dt) {
    // Works on a copy, so the record keeps its unscaled parameters. Delays, rates and ramp timing
    // stay unscaled. The incoming value is not scaled either, so damped kinds need the previous
    // scaled result.
    CurveParams c = CvParams(curve);
    // Start values, targets and amplitudes: p2, p3 for the single segments, p4..p6 after.
    for (int i = kKind < 3 ? 2 : 4; i <= (kKind < 3 ? 3 : 6); ++i) c.p[i] *= scale;
    return CvValue<kKind>(c, value, t, dt);
}

template <int kKind>
bool CvIsActive(const std::uint8_t* curve, float t) {
    const CurveParams c = CvParams(curve);
    const float* p = c.p;
    switch (kKind) {
    case 0:
    case 2: return t * p[1] + p[0] < 1.0f || p[2] + p[3] > kScalarCurveEpsilon;
    // With rate 4 and delay 1 the time test holds until t = 3; a target above the epsilon keeps
    // the curve active after that.
    case 1: return 8.0f / p[1] + p[0] > t || p[3] > kScalarCurveEpsilon;
    case 4:
    case 7:
    case 10: return 8.0f / p[3] + p[2] > t || p[6] > kScalarCurveEpsilon;
    default: return t * p[3] + p[2] < 1.0f || p[4] + p[5] + p[6] > kScalarCurveEpsilon;
    }
}

// Empty hooks let CurveBegin and CurveEnd call through the table without a null test.
void CvNoBegin(std::uint8_t*) {}
void CvNoEnd(std::uint8_t*) {}

template <int kKind>
constexpr ScalarCurveOps CvRow() {
    return {CvEvaluate<kKind>, CvEvaluateScaled<kKind>, CvIsActive<kKind>, CvNoBegin, CvNoEnd};
}

} // namespace

// The row index is the kind stored in the data, so rows cannot be reordered.
const ScalarCurveOps ScalarCurveTable[kScalarCurveKindCount] = {
    CvRow<0>(), CvRow<1>(), CvRow<2>(), CvRow<3>(), CvRow<4>(),  CvRow<5>(),
    CvRow<6>(), CvRow<7>(), CvRow<8>(), CvRow<9>(), CvRow<10>(), CvRow<11>(),
};

bool VerifyScalarCurve(const std::uint8_t* curve, std::uint32_t size) {
    // The size is tested first so that reading the kind stays inside the record.
    if (size < kScalarCurveRecordSize) return false;
    const std::int32_t kind = CvKind(curve);
    return kind >= 0 && kind < static_cast<std::int32_t>(kScalarCurveKindCount);
}

float CurveEvaluate(const std::uint8_t* curve, float value, float t, float dt) {
    return ScalarCurveTable[CvKind(curve)].Evaluate(curve, value, t, dt);
}
float CurveEvaluateScaled(const std::uint8_t* curve, float value, float t, float scale, float dt) {
    return ScalarCurveTable[CvKind(curve)].EvaluateScaled(curve, value, t, scale, dt);
}
bool CurveIsActive(const std::uint8_t* curve, float t) { return ScalarCurveTable[CvKind(curve)].IsActive(curve, t); }

// The word at byte 12 makes repeated calls harmless, but it is a flag and not a count: one
// CurveEnd undoes any number of begins. The record has to be writable.
void CurveBegin(std::uint8_t* curve) {
    if (EffectU32(curve + 12) != 0) return;
    SetEffectU32(curve + 12, 1);
    ScalarCurveTable[CvKind(curve)].Begin(curve);
}
void CurveEnd(std::uint8_t* curve) {
    if (EffectU32(curve + 12) == 0) return;
    ScalarCurveTable[CvKind(curve)].End(curve);
    SetEffectU32(curve + 12, 0);
}

} // namespace fzgl
