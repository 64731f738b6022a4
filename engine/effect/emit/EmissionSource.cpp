/*
 * Emits particles from effect records held as raw bytes, where links are offsets inside the data
 * and one record serves as both settings and scratch space. A block is checked by
 * VerifyEmissionSource first, because the other functions follow its links without bounds checks;
 * InitEmissionSource then binds the generators. A burst command or EmitInDirection ends in
 * EmitFromSource, which stores the context and added velocity in the record, turns the rate into a
 * count and spawns that many. The sampling functions read that stored state back, so one source
 * must not serve two emissions at once. ClearEmissionSourceRuntime wipes the state, after which
 * the source has to be initialised again.
 */
#include "engine/effect/emit/EmissionSource.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/AttributeProgram.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/effect/expr/AxisAngleMatrix.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/EffectExpressionVerify.h"
#include "engine/math/MathScalar.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace so = source;

namespace {

// Links to expressions, walked by the load check and by ForEachSourceSpan. A new expression field
// has to be added here, or it would be evaluated without having been verified. kTransform is the
// one matrix; the rest are scalars, with the four colour scales in consecutive links at 92, 96,
// 100 and 104.
constexpr std::uint32_t kExpressionFields[] = {so::kRate,   so::kTransform, so::kAngle,   so::kRotationRate,
                                                so::kMass,   so::kParam4,    so::kParam29, so::kScale,
                                                so::kParam30, so::kParam31,  so::kParam32, so::kColorScaleR,
                                                so::kColorScaleR + 4, so::kColorScaleR + 8, so::kColorScaleR + 12};
// Links to emitter shapes. They are not contiguous, since the angle expression's link sits between
// the second and third, so loops go through this list instead of stepping by 4.
constexpr std::uint32_t kGeneratorFields[] = {so::kVelocityGenerator, so::kAxisGenerator, so::kSpinGenerator};

// Zero marks an absent link. Otherwise the signed value counts from the link field itself, not
// from the record's start: 200 stored at field 44 leads to s + 244.
const std::uint8_t* SourceLinkOrNull(const std::uint8_t* s, std::uint32_t field) {
    return EffectI32(s + field) ? EffectLinkTarget(const_cast<std::uint8_t*>(s) + field) : nullptr;
}

// The pointer sits inside a byte record, so it is copied out with memcpy rather than read through
// a cast. It is null outside an EmitFromSource call.
const std::uint8_t* SourceContext(const std::uint8_t* s) {
    const std::uint8_t* p;
    std::memcpy(&p, s + so::kContext, sizeof(p));
    return p;
}
void SetSourceContext(std::uint8_t* s, const std::uint8_t* context) { std::memcpy(s + so::kContext, &context, sizeof(context)); }

// Skips the record's header to its first code word. Reading it as 32-bit words relies on the
// alignment that VerifyEmissionSource demands.
const std::uint32_t* SourceExpressionCode(const std::uint8_t* s, std::uint32_t field) {
    const std::uint8_t* record = SourceLinkOrNull(s, field);
    return record ? reinterpret_cast<const std::uint32_t*>(record + kExpressionRecordCodeOffset) : nullptr;
}

// An absent expression reads as its neutral value.
float SourceScalar(const std::uint8_t* s, std::uint32_t field, float neutral) {
    // Expressions see the context of the emission in progress, so the result holds for the current
    // call and is not cached.
    const std::uint32_t* code = SourceExpressionCode(s, field);
    return code ? EvaluateScalarExpression(code, SourceContext(s)) : neutral;
}

// out = a x b (row vectors: a applied first).
void SourceMatrixProduct(float* out, const float* a, const float* b) {
    // Built in a local array, so out may be the same matrix as a or b.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j] + a[4 * i + 3] * b[12 + j];
    std::memcpy(out, r, sizeof(r));
}

} // namespace

// Reads one spawn parameter by number. The scalar cases evaluate their expression again on each
// call, while the birth frame and random start may take a random draw, so asking twice can give
// two answers; a caller that needs one value keeps it.
float EmissionSourceValue(const std::uint8_t* s, EmissionSourceParam param) {
    using P = EmissionSourceParam;
    // Without a source the multipliers read 1 and the additive values 0, matching the neutral
    // values below. The range test needs the four colour enumerators to stay consecutive and in
    // order.
    if (!s) return (param == P::kScale || param == P::kMass || (param >= P::kColorScaleR && param <= P::kColorScaleA)) ? 1.0f : 0.0f;
    switch (param) {
    case P::kScale: return SourceScalar(s, so::kScale, 1.0f);
    case P::kMass: return SourceScalar(s, so::kMass, 1.0f);
    case P::kParam4: return SourceScalar(s, so::kParam4, 0.0f);
    case P::kParam29: return SourceScalar(s, so::kParam29, 0.0f);
    case P::kParam30: return SourceScalar(s, so::kParam30, 0.0f);
    case P::kParam31: return SourceScalar(s, so::kParam31, 0.0f);
    case P::kParam32: return SourceScalar(s, so::kParam32, 0.0f);
    case P::kParam40: return SourceScalar(s, so::kAngle, 0.0f);
    case P::kColorScaleR: return SourceScalar(s, so::kColorScaleR, 1.0f);
    case P::kColorScaleG: return SourceScalar(s, so::kColorScaleR + 4, 1.0f);
    case P::kColorScaleB: return SourceScalar(s, so::kColorScaleR + 8, 1.0f);
    case P::kColorScaleA: return SourceScalar(s, so::kColorScaleR + 12, 1.0f);
    // As a float the frame is exact up to 16777216; larger values are rounded.
    case P::kBirthFrame: return static_cast<float>(SourceBirthFrame(s));
    case P::kRandomStart: return static_cast<float>(SourceRandomStart(s));
    }
    return 0.0f;
}

// Does not test for a zero link, because a source without an element fails the load check.
std::uint8_t* GetSourceElement(std::uint8_t* s) { return EffectLinkTarget(s + so::kElement); }

float GetSourceRate(const std::uint8_t* s) { return SourceScalar(s, so::kRate, 0.0f); }

// May be called repeatedly: the flag guards the clearing of added velocity and context, while the
// generators are rebound and the speed reset each time.
void InitEmissionSource(std::uint8_t* s) {
    const std::uint32_t flags = EffectU32(s + so::kFlags);
    if (!(flags & so::kFlagInitialised)) {
        SetEffectU32(s + so::kFlags, flags | so::kFlagInitialised);
        std::memset(s + so::kAddedVelocity, 0, 16);
        SetSourceContext(s, nullptr);
    }
    // Outside the flag's guard on purpose of order: the sampling functions call through each
    // shape's operations, so binding has to come before the first sample.
    for (std::uint32_t field : kGeneratorFields)
        if (EffectI32(s + field)) BindEmitterShapeOps(EffectLinkTarget(s + field));
    PrepareExpression();
    // Speed multiplies the sampled velocity, so its neutral value is 1; the zero left by
    // ClearEmissionSourceRuntime would cancel the generator's part.
    SetEffectF32(s + so::kSpeed, 1.0f);
}

namespace {
// Compared with a squared length, so offsets shorter than about 0.00345 units count as being at
// the centre.
constexpr float kOrientNearCentre = 1.1920929e-5f;
// A cosine: directions within about 2.8 degrees of the Y axis, either way along it, count as
// parallel to it.
constexpr float kOrientAlongAxis = 0.9988079f;
float OrientDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// The three results are computed before any is stored, so out may be one of the inputs.
void OrientCross(float* out, const float* a, const float* b) {
    const float x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
    out[0] = x, out[1] = y, out[2] = z;
}
// A zero vector is left as it is instead of being divided by zero.
void OrientNormalise(float* v) {
    const float l = std::sqrt(OrientDot(v, v));
    if (l > 0.0f) v[0] /= l, v[1] /= l, v[2] /= l;
}
} // namespace

// Starts from a full copy of m, so the early return and row 3 need no further work, then
// overwrites rows 0 to 2. Since m is still read after f is written, the two must not overlap. Mode
// 1 example with m as identity and d = (3, 0, 0): row 2 becomes (1, 0, 0), row 0 is Y x row 2 =
// (0, 0, -1), and row 1 is (0, 1, 0).
void OrientSpawnFrame(std::uint32_t mode, const float* d, const float* m, float* f) {
    std::memcpy(f, m, 64);
    if (mode == 0 || OrientDot(d, d) < kOrientNearCentre) return;
    if (mode == 1) {
        float n[3] = {d[0], d[1], d[2]};
        OrientNormalise(n);
        float r0[3], r1[3];
        // Close to the Y axis the cross product with Y shrinks towards zero and gives no usable
        // side vector, so the frame is built from m's X axis instead.
        if (std::fabs(OrientDot(n, m + 4)) > kOrientAlongAxis) {
            // The side of m's Z axis that n leans to picks the order of the product, which flips
            // rows 0 and 1 together and keeps the frame's handedness. With m as identity and n =
            // (0, 1, 0) the dot is 0, giving row 1 = (0, 0, -1) and row 0 = (1, 0, 0).
            if (OrientDot(n, m + 8) >= 0.0f) OrientCross(r1, n, m);
            else OrientCross(r1, m, n);
            OrientNormalise(r1);
            OrientCross(r0, r1, n);
        } else {
            OrientCross(r0, m + 4, n);
            OrientNormalise(r0);
            OrientCross(r1, n, r0);
        }
        const float frame[12] = {r0[0], r0[1], r0[2], 0, r1[0], r1[1], r1[2], 0, n[0], n[1], n[2], d[3]};
        std::memcpy(f, frame, sizeof(frame));
        return;
    }
    // Removes the part of d along Y and faces what is left, so Y stays fixed. This takes m's Y row
    // to be of unit length. With Y = (0, 1, 0) and d = (3, 5, 4), the rest is (3, 0, 4), row 2 is
    // (0.6, 0, 0.8) and row 0 is (0.8, 0, -0.6).
    const float* u = m + 4;
    const float along = OrientDot(u, d);
    float r2[3] = {d[0] - u[0] * along, d[1] - u[1] * along, d[2] - u[2] * along};
    // An offset straight along Y leaves no heading to turn to, so m's own Z row is kept, at its
    // own length.
    if (OrientDot(r2, r2) < kOrientNearCentre) std::memcpy(r2, m + 8, 12);
    else OrientNormalise(r2);
    float r0[3];
    OrientCross(r0, u, r2);
    const float frame[12] = {r0[0], r0[1], r0[2], 0, u[0], u[1], u[2], u[3], r2[0], r2[1], r2[2], m[11]};
    std::memcpy(f, frame, sizeof(frame));
}

// Turns the generator's sample by the upper 3x3 of m, ignoring translation, then scales by speed.
// The added velocity joins last and is neither turned nor scaled: sample (0, 0, 1), identity,
// speed 2 and added (1, 0, 0) give (1, 0, 2). Without a generator the added velocity is the whole
// result.
void SampleEmissionVelocity(const std::uint8_t* s, float* out, const float* m) {
    float v[4] = {0, 0, 0, 0};
    if (const std::uint8_t* g = SourceLinkOrNull(s, so::kVelocityGenerator)) ShapeOps(g).samplePoint(g, v);
    const float speed = EffectF32(s + so::kSpeed);
    const float r[3] = {v[0] * m[0] + v[1] * m[4] + v[2] * m[8], v[0] * m[1] + v[1] * m[5] + v[2] * m[9],
                        v[0] * m[2] + v[1] * m[6] + v[2] * m[10]};
    for (int k = 0; k < 3; ++k) out[k] = r[k] * speed + EffectF32(s + so::kAddedVelocity + 4 * k);
    out[3] = 0.0f;
}

// The rate scales all four components of the sample. An absent rate expression reads 0, so a spin
// generator alone gives no spin.
void SampleEmissionSpin(const std::uint8_t* s, float* out) {
    float v[4] = {0, 0, 0, 0};
    if (const std::uint8_t* g = SourceLinkOrNull(s, so::kSpinGenerator)) ShapeOps(g).samplePoint(g, v);
    const float rate = SourceScalar(s, so::kRotationRate, 0.0f);
    for (int k = 0; k < 4; ++k) out[k] = v[k] * rate;
}

// Writes a rotation by the angle, in radians, about a sampled axis, or about Y where there is no
// axis generator. For angles near zero the matrix stays the identity and the axis generator is not
// sampled.
void SourceOrientation(const std::uint8_t* s, float* out) {
    const float a = SourceScalar(s, so::kAngle, 0.0f);
    Matrix44 m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    if (std::fabs(a) > 1.1920929e-5f) {
        float axis[4] = {0, 1, 0, 0};
        if (const std::uint8_t* g = SourceLinkOrNull(s, so::kAxisGenerator)) ShapeOps(g).samplePoint(g, axis);
        AxisAngleMatrix(&m, axis, std::sin(a), std::cos(a));
    }
    std::memcpy(out, &m, 64);
}

namespace {
// The range is stored right after the base. The answer runs from base to base + range - 1: base
// 10, range 5 and draw 13 give 10 + 3 = 13. A zero range gives the base itself and takes no draw,
// which also avoids a modulo by zero. Draws end at 65535, so a wider range is not fully reached.
std::uint32_t SourceRandomPair(const std::uint8_t* s, std::uint32_t baseField) {
    const std::uint32_t range = EffectU32(s + baseField + 4);
    return EffectU32(s + baseField) + (range ? EffectRandomInteger() % range : 0u);
}
} // namespace

// The block keeps no frame counter of its own, so births count from the offset.
std::uint32_t SourceBirthFrame(const std::uint8_t* s) { return SourceRandomPair(s, so::kBirthOffset); }
std::uint32_t SourceRandomStart(const std::uint8_t* s) { return SourceRandomPair(s, so::kStartBase); }
std::uint32_t SourceRandomValue(const std::uint8_t* s) { return SourceRandomPair(s, so::kThirdBase); }

std::uint32_t EmitFromSource(std::uint8_t* s, const float* spawnMatrix, const float* spawnPosition,
                             const float* addedVelocity, const std::uint8_t* context, std::uint8_t* parentLink,
                             float remainingTime) {
    // Must come before the rate is read, since the rate's expression is evaluated against this
    // context.
    SetSourceContext(s, context);
    std::memcpy(s + so::kAddedVelocity, addedVelocity, 16);
    const float n = GetSourceRate(s);
    // Drawn even when the rate turns out zero or whole, so the count takes one number from the
    // sequence per call whatever the rate.
    const float u = static_cast<float>(EffectRandomInteger()) / 65535.0f;
    std::uint32_t count = 0;
    // A NaN rate fails this test too and emits nothing.
    if (n > 0.0f) {
        // The fraction becomes the chance of one more particle: a rate of 2.25 gives 3 when u is
        // below 0.25 and 2 otherwise, averaging close to 2.25 over many calls.
        const float whole = std::trunc(n);
        // Summed in 64 bits so that the extra one cannot overflow a count at the top of the int32
        // range before the cap applies.
        const std::int64_t c = std::int64_t{FloatToInt32Clamped(whole)} + (n - whole > u ? 1 : 0);
        count = static_cast<std::uint32_t>(c < so::kMaxEmissionCount ? c : so::kMaxEmissionCount);
    }
    std::uint8_t* element = GetSourceElement(s);
    const std::uint32_t* transform = SourceExpressionCode(s, so::kTransform);
    std::uint32_t spawned = 0;
    // Count and index are stored as floats in the source, where the transform reads them as its
    // input.
    if (transform) SetEffectF32(s + so::kCallCount, static_cast<float>(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        const float* matrix = spawnMatrix;
        const float* position = spawnPosition;
        alignas(16) float product[16];
        alignas(16) float moved[4];
        if (transform) {
            SetEffectF32(s + so::kCallIndex, static_cast<float>(i));
            alignas(16) float scratch[16];
            // The transform reads the source itself (its count and index); the call's
            // context is reachable through the source's link to it.
            const float* t = EvaluateMatrixExpression(transform, s, scratch);
            SourceMatrixProduct(product, t, spawnMatrix);
            // The position travels separately from the matrix, so the transform's translation is
            // turned by the spawn matrix and added here. A translation of (1, 0, 0) under an
            // identity matrix moves a spawn at (5, 0, 0) to (6, 0, 0).
            const float* m = spawnMatrix;
            for (int j = 0; j < 3; ++j)
                moved[j] = spawnPosition[j] + t[12] * m[j] + t[13] * m[4 + j] + t[14] * m[8 + j];
            moved[3] = spawnPosition[3];
            matrix = product;
            position = moved;
        }
        // A full pool refuses every further spawn of this call as well.
        if (!SpawnParticle(element, s, matrix, position, parentLink, remainingTime)) break;
        ++spawned;
    }
    // The context may be a local of the caller, as in HandleBurstCommand, so the pointer must not
    // outlive the call. Speed returns to 1 as well: a caller wanting another speed sets it before
    // each emission.
    SetSourceContext(s, nullptr);
    SetEffectF32(s + so::kSpeed, 1.0f);
    return spawned;
}

// Carries the direction through the velocity generator, so a source without one still emits but
// ignores the direction. The record is changed in place for the duration of the call, and there is
// no return between the swap and the restore.
std::uint32_t EmitInDirection(std::uint8_t* s, const float* spawnMatrix, const float* direction,
                              const std::uint8_t* context, const float* emitterVelocity) {
    alignas(16) std::uint8_t saved[160];
    alignas(16) std::uint8_t point[80] = {};
    std::uint8_t* generator = EffectI32(s + so::kVelocityGenerator) ? EffectLinkTarget(s + so::kVelocityGenerator) : nullptr;
    std::uint32_t savedBytes = 0;
    if (generator) {
        // The generator record is swapped for a point at the direction for this call.
        savedBytes = EffectU32(generator + shape::kSize);
        std::memcpy(saved, generator, savedBytes);
        InitPointShape(point);
        // An identity matrix whose translation row is the direction: the point shape's position
        // stands for the velocity to sample.
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, direction[0], direction[1], direction[2], direction[3]};
        std::memcpy(point + shape::kMatrix, m, sizeof(m));
        std::memcpy(generator, point, 80);
    }
    float velocity[4] = {0, 0, 0, 0};
    const std::uint8_t* element = GetSourceElement(s);
    // Inheritance needs a velocity from the caller, the source's flag, and an element whose flag 2
    // is clear. A factor of 0.5 turns an emitter velocity of (4, 0, 0) into (2, 0, 0); otherwise
    // zero is added.
    if (emitterVelocity && (EffectU32(s + so::kFlags) & so::kFlagInheritVelocity) && !(ElementFlags(element) & 2u)) {
        const float k = EffectF32(s + so::kInheritFactor);
        for (int j = 0; j < 4; ++j) velocity[j] = emitterVelocity[j] * k;
    }
    const std::uint32_t spawned = EmitFromSource(s, spawnMatrix, spawnMatrix + 12, velocity, context, nullptr, 0.0f);
    if (generator) std::memcpy(generator, saved, savedBytes);
    return spawned;
}

namespace {

// The six simple expressions of the set and get records, in record order.
constexpr std::uint32_t kSetRecordFields[6] = {so::kRate, so::kAngle, so::kRotationRate, so::kParam4, so::kScale, so::kParam29};

// Copies settings between the source and a flat record: orientation bits at 0, a matrix marker at
// byte 4, the matrix at 16, then six 12-byte entries from 80, so entry 2 starts at 104. An entry
// holds two marker bytes, then base at 4 and spread at 8.
void HandleSourceSetRecord(std::uint8_t* s, bool set, std::uint8_t* record) {
    if (!record) return;
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::uint8_t* transform = EffectI32(s + so::kTransform) ? EffectLinkTarget(s + so::kTransform) : nullptr;
    const bool constant = transform && IsCopiedMatrixConstant(transform);
    if (set) {
        // Replaces the four orientation bits and keeps the rest, among them the inherit and
        // initialised flags: flags 0x31 with a record of 0x2 become 0x32.
        SetEffectU32(s + so::kFlags, (EffectU32(s + so::kFlags) & ~0xFu) | (EffectU32(record) & 0xFu));
        // A record without a matrix resets the constant to identity. A transform that is not a
        // copied constant is left alone.
        if (constant) std::memcpy(GetCopiedMatrixConstant(transform), record[4] ? record + 16 : reinterpret_cast<const std::uint8_t*>(kIdentity), 64);
    } else {
        SetEffectU32(record, EffectU32(s + so::kFlags) & 0xFu);
        record[4] = constant ? 1 : 0;
        std::memcpy(record + 16, constant ? reinterpret_cast<const std::uint8_t*>(GetCopiedMatrixConstant(transform)) : reinterpret_cast<const std::uint8_t*>(kIdentity), 64);
    }
    for (std::uint32_t k = 0; k < 6; ++k) {
        std::uint8_t* entry = record + 80 + 12 * k;
        std::uint8_t* expression = EffectI32(s + kSetRecordFields[k]) ? EffectLinkTarget(s + kSetRecordFields[k]) : nullptr;
        if (set) {
            // Entries marked 0 leave their expression untouched, and a value for an absent
            // expression is dropped, since there is no record to hold it.
            if (entry[0] && expression) SetSimpleScalarExpression(expression, EffectF32(entry + 4), EffectF32(entry + 8));
            continue;
        }
        float base = 0.0f, spread = 0.0f;
        std::int32_t field = -1;
        const bool recognised = expression && GetSimpleScalarExpression(expression, &base, &spread, &field);
        entry[0] = recognised ? 1 : 0;
        // The second marker tells that the recognised form also refers to an input field; field
        // stays -1 when it does not.
        entry[1] = recognised && field >= 0 ? 1 : 0;
        // Zeros are written for unrecognised expressions too, so the caller does not read old
        // bytes from its record.
        SetEffectF32(entry + 4, recognised ? base : 0.0f);
        SetEffectF32(entry + 8, recognised ? spread : 0.0f);
    }
}

} // namespace

// The low byte selects the command and unknown ones are ignored. For 5, 6, 14 and 15 the argument
// points to a pointer and is dereferenced at once, so it must not be null there, although the
// pointer it holds may be.
void HandleBurstCommand(std::uint8_t* s, std::uint32_t command, void* argument) {
    switch (command & 0xFFu) {
    case 1: InitEmissionSource(s); break;
    case 5: {
        const auto* a = static_cast<const std::uint8_t*>(*static_cast<void**>(argument));
        if (!a) return;
        const std::uint32_t count = EffectU32(a);
        const std::uint8_t mode = a[4];
        // Bit 1 or 2 has to say what the transform pointer leads to; with neither set there is no
        // place to emit at.
        if ((mode & 3u) == 0) return;
        const float* transform;
        const float* directions;
        std::memcpy(&transform, a + 8, sizeof(transform));
        std::memcpy(&directions, a + 16, sizeof(directions));
        alignas(16) std::uint8_t emitter[kDefaultEmitterBytes];
        // A burst has no emitter of its own, so a default one on the stack serves as the context
        // for the expressions.
        InitDefaultEmitter(emitter);
        alignas(16) float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Bit 2 means a full 4x4 matrix and wins if bit 1 is set too; bit 1 alone means four
        // floats of position, placed in row 3 of the identity.
        if (mode & 2u) std::memcpy(m, transform, 64);
        else std::memcpy(m + 12, transform, 16);
        const float zero[4] = {0, 0, 0, 0};
        const std::uint32_t bounded = count < so::kMaxEmissionCount ? count : so::kMaxEmissionCount;
        // Each pass is a separate emission with its own rate draw, at the same place and
        // direction.
        for (std::uint32_t i = 0; i < bounded; ++i) {
            std::uint32_t made;
            // Bit 4 takes the direction from the first four floats, bit 8 from row 3 of a matrix;
            // with neither, the source's own generator decides.
            if (mode & 4u) made = EmitInDirection(s, m, directions, emitter, nullptr);
            else if (mode & 8u) made = EmitInDirection(s, m, directions + 12, emitter, nullptr);
            else made = EmitFromSource(s, m, m + 12, zero, emitter, nullptr, 0.0f);
            if (made == 0 && GetSourceRate(s) >= 1.0f) break; // the pool refused
        }
        break;
    }
    case 6: {
        auto* record = static_cast<S_EFFECT_PARAM_VALUE*>(*static_cast<void**>(argument));
        std::uint32_t frame = 0;
        if (record && record->id == 16 && GetParamU32(record, &frame)) {
            // Clearing the range along with setting the offset makes SourceBirthFrame answer
            // exactly this frame, with no random part.
            SetEffectU32(s + so::kBirthOffset, frame);
            SetEffectU32(s + so::kBirthRange, 0);
        }
        break;
    }
    case 14:
    case 15: HandleSourceSetRecord(s, (command & 0xFFu) == 14, static_cast<std::uint8_t*>(*static_cast<void**>(argument))); break;
    default: break;
    }
}

// Reads without writing and stops at the first failure. The order matters: a range is tested
// before its bytes are read, and the source's own extent comes first because the later steps read
// its fields.
bool VerifyEmissionSource(const std::uint8_t* s, const std::uint8_t* begin, const std::uint8_t* end,
                          const SEmissionSourceSite* site) {
    // Compares the size with the bytes left instead of adding it to the pointer, so a huge size
    // cannot wrap round and pass.
    auto inside = [&](const std::uint8_t* at, std::uint64_t bytes) {
        return at >= begin && at <= end && bytes <= static_cast<std::uint64_t>(end - at);
    };
    if (!inside(s, so::kBytes) || EffectU32(s) < so::kBytes) return false;
    // The result may lie anywhere, so it is tested or compared before it is read.
    auto target = [&](std::uint32_t field) -> const std::uint8_t* {
        return s + field + EffectI32(s + field);
    };
    // The element: one of the block's own elements, or of the group's children.
    if (EffectI32(s + so::kElement) == 0) return false;
    const std::uint8_t* element = target(so::kElement);
    bool found = false;
    // With a site the group's children are the whole list of candidates, and the block's element
    // table is not consulted.
    if (site) {
        for (std::uint32_t k = 0; k < site->elementCount && !found; ++k) found = site->elements[k] == element;
        if (!found) return false;
    }
    // The element table is checked after the emitters: its links are followed here only
    // where they stay inside the block.
    const std::uint32_t elements = BlockItemCount(begin, kElementTable);
    // Offsets and sizes are kept in 64 bits: 0x40000000 entries of 4 bytes would come to 0 in 32
    // bits and pass the size test.
    const std::int64_t arrayAt = std::int64_t{particleblock::kTables + 4 * kElementTable} +
                                 EffectI32(begin + particleblock::kTables + 4 * kElementTable);
    const std::int64_t blockBytes = end - begin;
    if (!site && (arrayAt < 0 || arrayAt > blockBytes || std::int64_t{elements} * 4 > blockBytes - arrayAt)) return false;
    for (std::uint32_t k = 0; !site && k < elements && !found; ++k) {
        const std::int64_t entryAt = arrayAt + 4 * std::int64_t{k};
        // Table entries count from their own address, like the links of the source.
        found = begin + entryAt + EffectI32(begin + entryAt) == element;
    }
    // The table's entries are checked later: the element's size word is read here.
    if (!found || !inside(element, 4)) return false;
    for (std::uint32_t field : kGeneratorFields)
        if (EffectI32(s + field) != 0 && !VerifyEmitterShape(target(field), begin, end)) return false;
    // The owner link may be absent, but when present it has to lead to the start of the block.
    if (EffectI32(s + so::kOwner) != 0 && target(so::kOwner) != begin) return false;
    // A NaN or infinite factor would pass into the velocity of the particles that inherit it.
    if (!std::isfinite(EffectF32(s + so::kInheritFactor))) return false;
    // Expressions are read as words in the block's copy, which is allocated aligned:
    // their records must be aligned within the block.
    const ExpressionInputShape kEmitterInput{site ? site->contextBytes : kDefaultEmitterBytes};
    const ExpressionInputLink kContextLink[] = {{so::kContext, &kEmitterInput}};
    const ExpressionInputShape kSourceInput{so::kBytes, kContextLink, 1};
    for (std::uint32_t field : kExpressionFields) {
        if (EffectI32(s + field) == 0) continue;
        const std::uint8_t* record = target(field);
        // Room for at least one code word is needed after the header, and the alignment is
        // measured from the block's start because the block is copied elsewhere.
        if (!inside(record, kExpressionRecordCodeOffset + 4) || (record - begin) % 4 != 0)
            return false;
        const ExpressionType type = field == so::kTransform ? ExpressionType::Matrix : ExpressionType::Scalar;
        // The record states its own result type; a scalar where a matrix is expected would be
        // evaluated as the wrong kind.
        if (EffectU32(record + 4) != static_cast<std::uint32_t>(type)) return false;
        const auto* code = reinterpret_cast<const std::uint32_t*>(record + kExpressionRecordCodeOffset);
        // The words left up to the block's end, which bound how far the verifier may read.
        const std::uint64_t words = static_cast<std::uint64_t>(end - record - kExpressionRecordCodeOffset) / 4;
        const ExpressionInputShape& input = field == so::kTransform ? kSourceInput : kEmitterInput;
        if (VerifyEffectExpression(code, static_cast<std::uint32_t>(words < 0xFFFFFFFFu ? words : 0xFFFFFFFFu), type,
                                   input, end, nullptr) != ExpressionVerifyResult::Ok)
            return false;
    }
    return true;
}

// Expects a source that has passed VerifyEmissionSource with the same site, since it follows links
// and reads size words unchecked. Spans are reported one by one and may repeat or overlap where
// links share a target.
void ForEachSourceSpan(const std::uint8_t* s, const std::uint8_t* end, SourceSpanVisit visit, void* context,
                       const SEmissionSourceSite* site) {
    auto target = [&](std::uint32_t field) { return s + field + EffectI32(s + field); };
    visit(context, s, so::kBytes);
    const std::uint8_t* element = target(so::kElement);
    // The first word of an element or a generator is its size in bytes.
    visit(context, element, EffectU32(element));
    for (std::uint32_t field : kGeneratorFields)
        if (EffectI32(s + field)) visit(context, target(field), EffectU32(target(field)));
    const ExpressionInputShape kAnyInput{site ? site->contextBytes : kDefaultEmitterBytes};
    const ExpressionInputLink kContextLink[] = {{so::kContext, &kAnyInput}};
    const ExpressionInputShape kSourceInput{so::kBytes, kContextLink, 1};
    for (std::uint32_t field : kExpressionFields) {
        if (EffectI32(s + field) == 0) continue;
        const std::uint8_t* record = target(field);
        const auto* code = reinterpret_cast<const std::uint32_t*>(record + kExpressionRecordCodeOffset);
        const std::uint64_t words = static_cast<std::uint64_t>(end - record - kExpressionRecordCodeOffset) / 4;
        // An expression stores no length that is used here, so the verifier runs again to count
        // its words; its verdict is dropped because the source has already passed. Six words used
        // give a span of the header plus 24 bytes.
        std::uint32_t used = 0;
        const ExpressionType type = field == so::kTransform ? ExpressionType::Matrix : ExpressionType::Scalar;
        (void)VerifyEffectExpression(code, static_cast<std::uint32_t>(words < 0xFFFFFFFFu ? words : 0xFFFFFFFFu), type,
                                     field == so::kTransform ? kSourceInput : kAnyInput, end, &used);
        visit(context, record, kExpressionRecordCodeOffset + 4ull * used);
        // The matrix constant is reported on its own because command 14 overwrites its 64 bytes.
        if (field == so::kTransform && IsCopiedMatrixConstant(record))
            visit(context, reinterpret_cast<const std::uint8_t*>(GetCopiedMatrixConstant(const_cast<std::uint8_t*>(record))), 64);
    }
}

// Zeroes bytes 124 to 159: speed, added velocity, context pointer, count and index. The settings
// before them stay, apart from the initialised flag, whose clearing makes the next
// InitEmissionSource start afresh.
void ClearEmissionSourceRuntime(std::uint8_t* s) {
    SetEffectU32(s + so::kFlags, EffectU32(s + so::kFlags) & ~so::kFlagInitialised);
    std::memset(s + so::kSpeed, 0, so::kBytes - so::kSpeed);
    for (std::uint32_t field : kGeneratorFields)
        if (EffectI32(s + field)) ClearEmitterShapeRuntime(EffectLinkTarget(s + field));
}

} // namespace fzgl
