/*
 * Runs emitters stored as flat byte records, turning a rate into whole particles and spawning them
 * through the emitter's sources. PreUpdateEmitter brings the tracker up to date; PostUpdateEmitter
 * applies the operators, works out an amount and passes it to EmissionStep, which carries the
 * fraction over, hands GPU sources their share and samples shape points for the CPU ones.
 * EmitAtTransform and EmitterCommand let callers emit or change parameters outside that cycle. A
 * record must pass verification and then ResetEmitter, which binds its shape, before the rest may
 * follow its relative links. The family tables at the end connect this to the particle block code.
 */
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/effect/gpu/GpuParticlePasses.h"

#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/data/RecordSpans.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EmissionSource.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/TransformTracker.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/EffectExpressionVerify.h"
#include "engine/effect/expr/ValueOperator.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathScalar.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace em = emitter;

namespace {

// Limits used by IsEmitterAlive: a live rate above them keeps the emitter alive by itself. The one
// for mode 1 is a hundred times the other.
constexpr float kAliveRateMode1 = 0.0011920929f;
constexpr float kAliveRateOther = 1.1920929e-5f;
constexpr std::uint32_t kElementTrackerLink = 496;

float EF(const std::uint8_t* e, std::uint32_t at) { return EffectF32(e + at); }
void SetEF(std::uint8_t* e, std::uint32_t at, float v) { SetEffectF32(e + at, v); }

std::uint8_t* EmitterLinkOrNull(std::uint8_t* e, std::uint32_t field) {
    // A link is a signed offset from its own field, so zero would point at the field itself and
    // stands for no link.
    return EffectI32(e + field) ? EffectLinkTarget(e + field) : nullptr;
}

bool IsGpuSource(std::uint8_t* source) { return (ElementFlags(GetSourceElement(source)) & element::kFlagGpu) != 0; }


bool SamplesTexture(std::uint8_t* e) { return EffectI32(GetEmitterShape(e) + shape::kKind) == TextureSource; }

// Hands GPU sources their count; true when every source is one (nothing left for the CPU).
bool HandGpuSources(std::uint8_t* e, float amount) {
    const std::uint32_t count = EffectU32(e + em::kSourceCount);
    const bool screen = SamplesTexture(e);
    // An emitter without sources answers false, so its caller goes on to the CPU path and finds
    // nothing to visit there.
    bool allGpu = count > 0;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t* s = GetEmitterSource(e, k);
        if (!IsGpuSource(s)) allGpu = false;
        else if (screen) AddGpuScreenEmission(GetSourceElement(s), e, s, amount);
        else AddGpuEmission(GetSourceElement(s), e, s, static_cast<std::uint32_t>(amount));
    }
    return allGpu;
}

float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Normalise3(float* v) {
    const float l = std::sqrt(Dot3(v, v));
    // A zero-length vector is left as it is rather than divided by zero.
    if (l > 0.0f) v[0] /= l, v[1] /= l, v[2] /= l;
}

// p (all four components) times a 4x4 row-major matrix.
void RowTimes(float* out, const float* p, const float* m) {
    // The sums go into a local first, so out may share memory with p or m.
    float r[4];
    for (int j = 0; j < 4; ++j) r[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j];
    std::memcpy(out, r, sizeof(r));
}

void LoadTrackerField(std::uint8_t* e, std::uint32_t field, float* out) { std::memcpy(out, e + em::kTracker + field, 64); }

void EmitterSpawnBasis(std::uint8_t* e, float* b) {
    const std::uint8_t* s = GetEmitterShape(e);
    std::memcpy(b, s + shape::kMatrix, 64);
    if (EffectU32(e + em::kFlags) & em::kFlagShapeAxes) {
        // Normalising the rows takes the shape's scale out of the spawn axes and keeps their
        // directions.
        for (int i = 0; i < 3; ++i) Normalise3(b + 4 * i);
    } else {
        const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        // Only the first twelve floats become identity; the fourth row stays the one copied from
        // the shape's matrix.
        std::memcpy(b, identity, sizeof(identity));
    }
}

// position is where the particle goes and p is the point sampled on the shape. They differ when
// EmissionStep spreads spawns back along the motion; the direction from the shape's translation
// and the inherited velocity are still taken from p.
std::uint32_t SpawnFrame(std::uint8_t* source, const float* position, const float* p, std::uint8_t* e, const float* b,
                         float time) {
    const std::uint32_t mode = EffectU32(source + source::kFlags) & 0xFu;
    const std::uint8_t* sh = GetEmitterShape(e);
    float d[4];
    for (int j = 0; j < 4; ++j) d[j] = p[j] - EffectF32(sh + shape::kTranslation + 4 * j);
    alignas(16) float f[16];
    OrientSpawnFrame(mode, d, b, f);
    float v[4] = {0, 0, 0, 0};
    if (!(ElementFlags(GetSourceElement(source)) & em::kElementStill) &&
        (EffectU32(source + source::kFlags) & source::kFlagInheritVelocity)) {
        float vm[16];
        LoadTrackerField(e, tracker::kVelocity, vm);
        // The tracker's velocity matrix turns a point into the velocity at that point, so a
        // rotating emitter gives different points different velocities. The inherit factor then
        // scales x, y and z only.
        RowTimes(v, p, vm);
        const float k = EffectF32(source + source::kInheritFactor);
        v[0] *= k, v[1] *= k, v[2] *= k;
    }
    // The speed is written into the source before each spawn, so a source reached from two
    // emitters carries the speed of the one spawning now.
    SetEffectF32(source + source::kSpeed, EF(e, em::kSpeedParam));
    return EmitFromSource(source, f, position, v, e, e + em::kTracker, time);
}

template <typename Visit>
void ForEachSource(std::uint8_t* e, Visit visit) {
    const std::uint32_t count = EffectU32(e + em::kSourceCount);
    for (std::uint32_t k = 0; k < count; ++k) visit(GetEmitterSource(e, k));
}

template <typename Visit>
void ForEachCpuSource(std::uint8_t* e, Visit visit) {
    ForEachSource(e, [&](std::uint8_t* s) {
        if (!IsGpuSource(s)) visit(s);
    });
}

void RestoreEmitterShape(std::uint8_t* sh, std::uint8_t* backup) {
    // The order matters: the shape's references are released while its old bytes still name them,
    // then the backup is copied over, and only after the shape is bound again can its operations
    // add references for the new content.
    if (IsEmitterShapeBound(sh)) ShapeOps(sh).releaseReferences(sh);
    // The copy length comes from the backup. Verification demands the same kind for both records,
    // so it fits the shape.
    std::memmove(sh, backup, EffectU32(backup + shape::kSize));
    BindEmitterShapeOps(sh);
    ShapeOps(sh).addReferences(sh);
    BindEmitterShapeOps(backup);
}

void SetEmitterParameter(std::uint8_t* e, S_EFFECT_PARAM_VALUE* record) {
    const std::uint32_t id = record->id;
    float value = 0.0f;
    std::uint8_t* sh = GetEmitterShape(e);
    if (id == 0) {
        Vector4 v;
        if (GetParamVector(record, &v)) std::memcpy(sh + shape::kTranslation, &v, 16);
        return;
    }
    if (id == 1) {
        Matrix44 m;
        if (GetParamMatrix(record, &m)) std::memcpy(sh + shape::kMatrix, &m, 64);
        return;
    }
    if (id >= 17 && id <= 20) {
        std::int32_t v = 0;
        // Ids 17 to 20 fill four consecutive words; id 19, for example, writes 8 bytes past the
        // first.
        if (GetParamI32(record, &v)) SetEffectU32(e + em::kAttachmentIds + 4 * (id - 17), static_cast<std::uint32_t>(v));
        // The sources are resolved again at once so that the tracker follows the new attachment.
        // Without the link to the block there is no container to resolve against.
        if (EffectI32(e + em::kTransformSource)) ResolveTrackerSources(e + em::kTracker, GetEmitterContainer(e));
        return;
    }
    // Ids 15, 16 and those above 33 are ignored, as is a record that does not yield a float.
    if (id == 15 || id == 16 || id > 33 || !GetParamF32(record, &value)) return;
    // Indexed by the ids of the live parameters; entries 0 and 1 are fillers, since those ids have
    // returned above. Ids 22 to 33 reuse entries 3 to 14 with 48 bytes added: id 3 writes offset
    // 24, while id 22 looks up the same entry and writes offset 72.
    static constexpr std::uint32_t kLiveOfId[15] = {0, 0, em::kLiveRate, 24, 16, 12, 20, 28, 32, 36, 40, 44, 48, 52, 56};
    if (id <= 14) {
        SetEF(e, kLiveOfId[id], value);
    } else if (id == 21) {
        // The live rate is not touched here; the next ResetEmitter copies this value into it.
        SetEF(e, em::kAuthoredRate, value);
    } else {
        SetEF(e, kLiveOfId[id - 19] + 48, value);
    }
}

} // namespace

std::uint8_t* GetEmitterShape(std::uint8_t* e) { return EffectLinkTarget(e + em::kShape); }
std::uint8_t* GetEmitterSource(std::uint8_t* e, std::uint32_t index) {
    // Two links are followed: the emitter's link to the table, then the entry's own link, which is
    // relative to the entry and not to the table.
    return EffectLinkTarget(EffectLinkTarget(e + em::kSourceTable) + 4 * std::uint64_t{index});
}
std::uint8_t* GetEmitterTracker(std::uint8_t* e) { return e + em::kTracker; }

CEffectContainer* GetEmitterContainer(const std::uint8_t* e) {
    // The container is reached through the link to the particle block, so an unlinked emitter has
    // none, and neither has one whose block has no owner.
    if (EffectI32(e + em::kTransformSource) == 0) return nullptr;
    const std::uint8_t* block = EffectLinkTarget(const_cast<std::uint8_t*>(e) + em::kTransformSource);
    auto* owner = reinterpret_cast<CParticleEffect*>(static_cast<std::uintptr_t>(EffectU64(block + particleblock::kOwner)));
    return owner ? owner->m_owner : nullptr;
}

void SetElementTracker(std::uint8_t* element, const std::uint8_t* t) {
    // The link is stored as a 32-bit offset from the link field, with 0 for none. A tracker 1000
    // bytes past the element is stored as 1000-496 = 504. Being relative, it survives a move only
    // if element and tracker move together.
    SetEffectU32(element + kElementTrackerLink,
                 t ? static_cast<std::uint32_t>(static_cast<std::int32_t>(t - (element + kElementTrackerLink))) : 0u);
}

void SetSourceElementTracker(std::uint8_t* source, const std::uint8_t* t) {
    if (std::uint8_t* element = GetSourceElement(source)) SetElementTracker(element, t);
}

bool IsEmitterEnabled(const std::uint8_t* e) { return (EffectU32(e + em::kFlags) & em::kFlagEnabled) != 0; }
void SetEmitterEnabled(std::uint8_t* e, bool on) {
    const std::uint32_t f = EffectU32(e + em::kFlags);
    SetEffectU32(e + em::kFlags, on ? (f | em::kFlagEnabled) : (f & ~em::kFlagEnabled));
}
std::uint32_t GetEmissionMode(const std::uint8_t* e) { return EffectU32(e + em::kFlags) & em::kModeMask; }
void SetEmissionMode(std::uint8_t* e, std::uint32_t mode) {
    // The mode is masked before it is merged, so an oversized value cannot spill into the other
    // flag bits.
    SetEffectU32(e + em::kFlags, (EffectU32(e + em::kFlags) & ~em::kModeMask) | (mode & em::kModeMask));
}

void InitDefaultEmitter(std::uint8_t* e) {
    // The links stay zero as well, so a shape must be linked before ResetEmitter or the
    // verification can use the record.
    std::memset(e, 0, em::kBytes);
    // The first word is the record's own size, which verification compares with kBytes.
    SetEffectU32(e, em::kBytes);
    SetEffectU32(e + em::kFlags, 25);
    for (std::uint32_t at = em::kLiveParams; at < em::kAuthoredParams; at += 4) SetEF(e, at, 1.0f);
    for (std::uint32_t at = em::kAuthoredParams; at <= 88; at += 4) SetEF(e, at, 1.0f);
    SetEF(e, 104, 1.0f);
}

void ResetEmitter(std::uint8_t* e) {
    std::uint8_t* t = e + em::kTracker;
    ResetTracker(t);
    // This flag tells FamilyInitEmitter that the run-time fields hold live state and must not be
    // wiped on a later init.
    SetEffectU32(e + em::kFlags, EffectU32(e + em::kFlags) | em::kFlagInitialised);
    std::uint8_t* sh = GetEmitterShape(e);
    std::uint8_t* backup = EmitterLinkOrNull(e, em::kShapeBackup);
    // A backup that is the shape itself is skipped, since there would be nothing to restore.
    if (backup && backup != sh) RestoreEmitterShape(sh, backup);
    BindEmitterShapeOps(sh);
    const std::uint32_t operators = EffectU32(e + em::kOperatorCount);
    for (std::uint32_t k = 0; k < operators; ++k) BeginValueOperator(GetEmitterOperator(e, k));
    // Zero elapsed time also makes IsEmitterAlive answer true until the first enabled update has
    // run.
    SetEF(e, em::kElapsed, 0.0f);
    // The live parameters start over from the authored ones, which undoes what operators and live
    // parameter ids have changed since the last reset.
    std::memmove(e + em::kLiveParams, e + em::kAuthoredParams, 48);
    SetEF(e, em::kFraction, 0.0f);
    SetEF(e, em::kLiveRate, EF(e, em::kAuthoredRate));
    if (EffectI32(e + em::kTransformSource)) ResolveTrackerSources(t, GetEmitterContainer(e));
    const std::uint32_t count = EffectU32(e + em::kSourceCount);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t* s = GetEmitterSource(e, k);
        InitEmissionSource(s);
        // Each source's element is linked to this emitter's tracker. When several emitters feed
        // one element, the last one reset decides which tracker it sees.
        SetSourceElementTracker(s, t);
    }
}

void PreUpdateEmitter(std::uint8_t* e, float dt) {
    std::uint8_t* t = e + em::kTracker;
    const CEffectContainer* container = GetEmitterContainer(e);
    // A true answer from the resolve skips the tracker step for this frame. There is no enabled
    // check, so the tracker of a disabled emitter keeps following its sources.
    if (!ResolveTrackerSources(t, container)) UpdateTracker(t, dt);
}

void PostUpdateEmitter(std::uint8_t* e, float dt) {
    // While disabled, neither the operators nor the elapsed time advance.
    if (!IsEmitterEnabled(e)) return;
    const std::uint32_t operators = EffectU32(e + em::kOperatorCount);
    // Operators run before the rate is read because they may write the live rate; a change then
    // takes effect in this same frame.
    for (std::uint32_t k = 0; k < operators; ++k) ApplyOperator(GetEmitterOperator(e, k), e, e, dt);
    const float rate = EF(e, em::kLiveRate);
    float amount = rate;
    // Mode 1 reads the rate as particles per second: 60 with a dt of 0.02 gives 1.2. Mode 2 also
    // multiplies by the shape's measure: 5 with a dt of 0.5 and a measure of 4 gives 10. In the
    // other modes the rate is the amount for each update, whatever dt is.
    switch (GetEmissionMode(e)) {
    case 1: amount = rate * dt; break;
    case 2: {
        const std::uint8_t* sh = GetEmitterShape(e);
        amount = rate * dt * ShapeOps(sh).getMeasure(sh);
        break;
    }
    default: break;
    }
    // The fade factor lives in the particle block, so it can be applied only when the link to the
    // block is set.
    if ((EffectU32(e + em::kFlags) & em::kFlagScaleByTransform) && EffectI32(e + em::kTransformSource))
        amount *= EffectF32(EffectLinkTarget(e + em::kTransformSource) + particleblock::kFadeFactor);
    EmissionStep(e, amount, dt);
    SetEF(e, em::kElapsed, EF(e, em::kElapsed) + dt);
}

bool IsEmitterAlive(const std::uint8_t* e) {
    const float rate = EF(e, em::kLiveRate);
    if (rate > (GetEmissionMode(e) == 1 ? kAliveRateMode1 : kAliveRateOther)) return true;
    // Nothing has been emitted through an update since the reset, so a low rate does not yet mean
    // the emitter is finished.
    if (EF(e, em::kElapsed) == 0.0f) return true;
    auto* record = const_cast<std::uint8_t*>(e); // links are only followed
    const std::uint32_t operators = EffectU32(e + em::kOperatorCount);
    for (std::uint32_t k = 0; k < operators; ++k) {
        const std::uint8_t* op = GetEmitterOperator(record, k);
        // An active operator that writes the live rate may raise it again, so it keeps the emitter
        // alive even while the rate is too low. The destination is compared as a byte offset
        // within the emitter record.
        if (EffectI32(op + valueop::kDestination) == static_cast<std::int32_t>(em::kLiveRate) && IsOperatorActive(op, e, e))
            return true;
    }
    return false;
}

std::uint8_t* GetEmitterOperator(std::uint8_t* e, std::uint32_t index) {
    std::uint8_t* entry = EffectLinkTarget(e + em::kOperatorTable) + 4 * index;
    return EffectLinkTarget(entry);
}

std::uint32_t EmissionStep(std::uint8_t* e, float amount, float dt) {
    // The fraction left from earlier calls is added first: an amount of 1.25 with 0.5 carried
    // spawns 1 and keeps 0.75, and the next 1.25 then spawns 2 and keeps 0.
    const float total = amount + EF(e, em::kFraction);
    // An infinite or NaN total would stay in the carried fraction and spoil every later call, so
    // the fraction is cleared.
    if (!std::isfinite(total)) {
        SetEF(e, em::kFraction, 0.0f);
        return 0;
    }
    const float whole = std::trunc(total);
    SetEF(e, em::kFraction, total - whole);
    // Negative totals end here too and spawn nothing; their fractional part is carried like any
    // other.
    if (whole < 1.0f) {
        // Screen emission reads the screen's texels, so a fraction of a particle counts.
        if (amount > 0.0f && SamplesTexture(e)) ForEachSource(e, [&](std::uint8_t* s) {
            if (IsGpuSource(s)) AddGpuScreenEmission(GetSourceElement(s), e, s, amount);
        });
        return 0;
    }
    // The limit is applied before the conversion, because converting a float beyond the integer's
    // range is undefined. Particles above the limit are dropped, not carried to the next call.
    const std::uint32_t n = whole >= static_cast<float>(source::kMaxEmissionCount)
                                ? source::kMaxEmissionCount
                                : static_cast<std::uint32_t>(whole);
    // Mixed emitters continue below: their GPU sources have been served here, and the loops that
    // follow visit only CPU sources. Texture shapes pass on the raw amount instead of the whole
    // count.
    if (HandGpuSources(e, SamplesTexture(e) ? amount : static_cast<float>(n))) return n;
    alignas(16) float b[16];
    EmitterSpawnBasis(e, b);
    const std::uint8_t* sh = GetEmitterShape(e);
    const S_EMITTER_SHAPE_OPS& ops = ShapeOps(sh);
    const std::uint32_t flags = EffectU32(e + em::kFlags);
    const float stepTime = (flags & em::kFlagAddStepTime) ? dt : 0.0f;
    const float fraction = EF(e, em::kFraction);
    alignas(16) float p[4];
    // Spreading needs a real time step. Calls with a dt of 0, such as those from commands, take
    // the plain loop.
    if ((flags & em::kFlagSpread) && dt > 0.0f) {
        // Consecutive spawns lie this far apart in time. With a dt of 0.1, an amount of 2.5 and
        // nothing carried in, n is 2, the fraction is 0.5 and the interval 0.04, so the two
        // particles get t = 0.06 and t = 0.02, oldest first.
        const float interval = dt / amount;
        float vm[16];
        LoadTrackerField(e, tracker::kVelocity, vm);
        for (std::uint32_t k = n; k-- > 0;) {
            const float t = (static_cast<float>(k) + fraction) * interval;
            // One point is sampled per particle index and shared by all CPU sources, so their
            // particles start from the same place on the shape.
            ops.samplePoint(sh, p);
            ForEachCpuSource(e, [&](std::uint8_t* s) {
                alignas(16) float q[4];
                std::memcpy(q, p, sizeof(q));
                if (!(ElementFlags(GetSourceElement(s)) & em::kElementStill)) {
                    float moved[4];
                    RowTimes(moved, p, vm);
                    // The point is moved back along its own velocity to where it was t seconds
                    // ago, which keeps a fast emitter from dropping its particles in one clump per
                    // frame. Still elements keep the sampled point.
                    for (int j = 0; j < 4; ++j) q[j] = p[j] - moved[j] * t;
                }
                SpawnFrame(s, q, p, e, b, t + stepTime);
            });
        }
    } else {
        for (std::uint32_t k = 0; k < n; ++k) {
            ops.samplePoint(sh, p);
            ForEachCpuSource(e, [&](std::uint8_t* s) { SpawnFrame(s, p, p, e, b, stepTime); });
        }
    }
    return n;
}

void EmitAtTransform(std::uint8_t* e, const S_EMISSION_REQUEST& r) {
    // A negative count becomes 0, and a large one is held to the same limit as in EmissionStep.
    const std::int32_t asked = r.count > 0 ? r.count : 0;
    const std::uint32_t count =
        static_cast<std::uint32_t>(asked) < source::kMaxEmissionCount ? static_cast<std::uint32_t>(asked) : source::kMaxEmissionCount;
    // The low four bits choose the request's form. With none set it is an ordinary emission from
    // the emitter's own shape, including the carried fraction.
    if ((r.flags & 0xFu) == 0) {
        EmissionStep(e, static_cast<float>(count), 0.0f);
        return;
    }
    // GPU sources receive the count alone; the request's matrices and vectors reach only the CPU
    // sources.
    if (HandGpuSources(e, static_cast<float>(count))) return;
    Matrix44 inverseW;
    LoadTrackerField(e, tracker::kInverse, &inverseW.m[0][0]);
    Matrix44 g;
    // With neither a matrix nor a point in the request, G stays identity and the particles start
    // at the tracker's own origin.
    Matrix44Identity(&g);
    // The matrix form wins when bits 1 and 2 are both set.
    if ((r.flags & 2u) && r.a) {
        Matrix44 a;
        std::memcpy(&a, r.a, 64);
        Matrix44Multiply(&g, &inverseW, &a); // A first, then the inverse of W
    } else if ((r.flags & 1u) && r.a) {
        // Only the translation row is replaced, by the point brought into the tracker's frame; the
        // axes stay identity.
        RowTimes(g.m[3], r.a, &inverseW.m[0][0]);
    }
    const float* gf = &g.m[0][0];
    float vm[16];
    LoadTrackerField(e, tracker::kVelocity, vm);
    float velocityAtG[4];
    // The inherited velocity is taken at G's translation, where the particles start, so one value
    // serves every particle of the request.
    RowTimes(velocityAtG, gf + 12, vm);
    if ((r.flags & 4u) && r.b) {
        Matrix44 gi = g;
        MatrixInverse4x4(&gi, &g);
        float t[4];
        // Only the three axis rows of the inverse are used. No translation is added, so b is
        // turned as a direction and not moved as a point, and its w passes through unchanged.
        for (int j = 0; j < 3; ++j) t[j] = r.b[0] * gi.m[0][j] + r.b[1] * gi.m[1][j] + r.b[2] * gi.m[2][j];
        t[3] = r.b[3];
        for (std::uint32_t i = 0; i < count; ++i)
            ForEachCpuSource(e, [&](std::uint8_t* s) { EmitInDirection(s, gf, t, e, velocityAtG); });
        return;
    }
    if ((r.flags & 8u) && r.b) {
        Matrix44 gi = g, bm, k;
        MatrixInverse4x4(&gi, &g);
        std::memcpy(&bm, r.b, 64);
        Matrix44Multiply(&k, &gi, &bm); // B first, then the inverse of G
        for (std::uint32_t i = 0; i < count; ++i)
            ForEachCpuSource(e, [&](std::uint8_t* s) { EmitInDirection(s, gf, k.m[3], e, velocityAtG); });
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        ForEachCpuSource(e, [&](std::uint8_t* s) {
            // Without a matrix in the request the source's own orientation mode still builds the
            // frame. With one, the matrix is the frame, and the code below goes straight to
            // EmitFromSource.
            if (!(r.flags & 2u)) {
                SpawnFrame(s, gf + 12, gf + 12, e, gf, 0.0f);
                return;
            }
            float v[4] = {0, 0, 0, 0};
            if (!(ElementFlags(GetSourceElement(s)) & em::kElementStill) &&
                (EffectU32(s + source::kFlags) & source::kFlagInheritVelocity)) {
                const float k = EffectF32(s + source::kInheritFactor);
                for (int j = 0; j < 3; ++j) v[j] = velocityAtG[j] * k;
            }
            EmitFromSource(s, gf, gf + 12, v, e, e + em::kTracker, 0.0f);
        });
    }
}

void EmitterCommand(std::uint8_t* e, std::uint32_t command, void* argument) {
    void* slot;
    // The argument is read in two ways: as a stored pointer, or as a 4-byte value in its first
    // bytes. The pointer-sized read happens for every command, so argument must point at that many
    // readable bytes even where the command ignores them.
    std::memcpy(&slot, argument, sizeof(slot));
    std::uint8_t* sh = GetEmitterShape(e);
    switch (command & 0xFFu) {
    case 0: {
        std::int32_t on;
        std::memcpy(&on, argument, 4);
        SetEmitterEnabled(e, on != 0);
        break;
    }
    case 1: ResetEmitter(e); break;
    case 2:
        if (slot) std::memcpy(sh + shape::kTranslation, slot, 16);
        break;
    case 3:
        if (slot) std::memcpy(sh + shape::kMatrix, slot, 64);
        break;
    case 4: {
        float amount;
        std::memcpy(&amount, argument, 4);
        // The amount joins the carried fraction, so repeated requests for 0.5 spawn one particle
        // on every second call when nothing was carried before.
        EmissionStep(e, amount, 0.0f);
        break;
    }
    case 5:
        if (slot) EmitAtTransform(e, *static_cast<const S_EMISSION_REQUEST*>(slot));
        break;
    case 6:
        if (slot) SetEmitterParameter(e, static_cast<S_EFFECT_PARAM_VALUE*>(slot));
        break;
    case 11:
        if (slot && EffectI32(sh + shape::kKind) == TextureSource) {
            const auto& args = *static_cast<const S_TEXTURE_SOURCE_ARGS*>(slot);
            SetTextureSource(sh, args);
            // The backup gets the same texture; otherwise the next ResetEmitter would copy the
            // previous one back over the shape.
            if (std::uint8_t* backup = EmitterLinkOrNull(e, em::kShapeBackup)) SetTextureSource(backup, args);
        }
        break;
    case 12:
    case 13: {
        if (!slot) break;
        std::uint8_t* pair;
        // The address of the pair sits 8 bytes into the structure; the pair itself is the mode
        // followed by the rate.
        std::memcpy(&pair, static_cast<std::uint8_t*>(slot) + 8, sizeof(pair));
        if (!pair) break;
        if ((command & 0xFFu) == 12) {
            SetEmissionMode(e, static_cast<std::uint32_t>(EffectI32(pair)));
            SetEF(e, em::kLiveRate, EffectF32(pair + 4));
            // Setting the authored rate along with the live one lets the change survive a reset.
            // The query below returns the authored rate too, so it does not show what operators
            // have done to the live one.
            SetEF(e, em::kAuthoredRate, EffectF32(pair + 4));
        } else {
            SetEffectU32(pair, GetEmissionMode(e));
            SetEffectF32(pair + 4, EF(e, em::kAuthoredRate));
        }
        break;
    }
    default: break;
    }
}

namespace {

// Records an emitter writes at run time (itself, its shapes, its sources and their
// generators) must not overlap each other or what they read: a write into a verified
// link or expression would undo the check. The same record reached twice is fine.
using SEmitterSpans = SRecordSpans<5 + emitter::kMaxSources * 24 + emitter::kMaxOperators>;

bool EmitterSpanInside(const std::uint8_t* at, std::uint64_t bytes, const std::uint8_t* begin, const std::uint8_t* end) {
    // The byte count is compared with the remaining distance instead of being added to the
    // pointer, so a huge count cannot wrap around.
    return at >= begin && at <= end && bytes <= static_cast<std::uint64_t>(end - at);
}

// Operators write the emitter's parameters (elapsed time to the carried fraction) and,
// through the shape link, the shape's matrix and parameters; expressions read the
// emitter.
bool VerifyEmitterOperators(const std::uint8_t* e, const std::uint8_t* begin, const std::uint8_t* end,
                            SEmitterSpans& spans) {
    const std::uint32_t count = EffectU32(e + em::kOperatorCount);
    if (count == 0) return true;
    // The limit is tested before the loop, because the span list is sized for at most this many
    // operators.
    if (count > em::kMaxOperators) return false;
    const std::uint8_t* table = e + em::kOperatorTable + EffectI32(e + em::kOperatorTable);
    if (!EmitterSpanInside(table, 4ull * count, begin, end)) return false;
    static const ExpressionInputShape kEmitterInput{em::kBytes};
    static const std::uint32_t kShapeLink[] = {em::kShape};
    ValueOperatorSite site;
    site.destinationSize = em::kBytes;
    site.writableBegin = em::kElapsed;
    site.writableEnd = em::kSourceCount;
    site.source = &kEmitterInput;
    // Only fields from the elapsed time up to the source count may be written, so an operator
    // cannot reach the links and counts that follow.
    site.staticDestination = e;
    site.shapeLinks = kShapeLink;
    site.shapeLinkCount = 1;
    site.blockBegin = begin;
    site.blockEnd = end;
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint8_t* entry = table + 4 * k;
        const std::uint8_t* op = entry + EffectI32(entry);
        std::uint32_t bytes = 0;
        if (!VerifyValueOperator(op, site, &bytes)) return false;
        spans.Add(op, bytes);
    }
    // The table joins the spans as well, so no write may land on the links that lead to the
    // operators.
    spans.Add(table, 4ull * count);
    return true;
}

void AddSourceSpans(SEmitterSpans& spans, const std::uint8_t* s, const std::uint8_t* end) {
    // The visitor is a plain function with a context pointer, so the lambda captures nothing and
    // receives the spans through the context.
    ForEachSourceSpan(
        s, end,
        [](void* context, const std::uint8_t* at, std::uint64_t bytes) { static_cast<SEmitterSpans*>(context)->Add(at, bytes); },
        &spans);
}

// Declared ahead because the comparison with other items verifies the other emitters with it.
bool VerifyEmitterSpans(const std::uint8_t* e, const std::uint8_t* begin, const std::uint8_t* end, SEmitterSpans& spans);

bool VerifyBurstSpans(const std::uint8_t* item, const std::uint8_t* end, SEmitterSpans& spans) {
    AddSourceSpans(spans, item, end);
    return spans.ok;
}

// What one item writes (an emitter with its shapes, sources and operators; a burst
// item) must also keep off every other item of the block: another emitter's or burst's
// records and every element's record. A record two items
// share (a source reached from both) is the same span and allowed.
bool EmitterRecordsApartFromItems(const std::uint8_t* self, const std::uint8_t* begin, const std::uint8_t* end,
                                  const SEmitterSpans& own) {
    auto* block = const_cast<std::uint8_t*>(begin);
    // The later tables are checked after this one: their arrays and links are bounded
    // here as the block check bounds them, in 64 bits.
    const std::int64_t size = end - begin;
    const auto itemAt = [&](std::uint32_t table, std::uint32_t k) -> const std::uint8_t* {
        const std::int64_t field = particleblock::kTables + 4 * std::int64_t{table};
        const std::int64_t arrayAt = field + EffectI32(begin + field);
        // The table's length is compared with the space left behind its start, after the start
        // itself has been checked, so no pointer outside the block is formed to find out.
        if (arrayAt < 0 || arrayAt > size || 4 * std::int64_t{BlockItemCount(block, table)} > size - arrayAt) return nullptr;
        const std::int64_t entryAt = arrayAt + 4 * std::int64_t{k};
        const std::int64_t at = entryAt + EffectI32(begin + entryAt);
        return at >= 0 && at < size ? begin + at : nullptr;
    };
    const auto overlaps = [&](const std::uint8_t* at, std::uint64_t bytes) {
        for (std::uint32_t i = 0; i < own.count; ++i) {
            // An own span of 100 to 140 accepts another of exactly 100 to 140 and one that begins
            // at 140, but refuses one of 120 to 130.
            if (own.begin[i] == at && own.bytes[i] == bytes) continue;
            if (at < own.begin[i] + own.bytes[i] && own.begin[i] < at + bytes) return true;
        }
        return false;
    };
    // A table past the bound is refused by the block check: the block will not load.
    for (std::uint32_t table : {std::uint32_t{kEmitterTable}, std::uint32_t{kBurstItemTable}, std::uint32_t{kElementTable},
                                std::uint32_t{kForceFieldTable}})
        if (BlockItemCount(block, table) > particleblock::kMaxTableItems) return false;
    for (std::uint32_t table : {std::uint32_t{kEmitterTable}, std::uint32_t{kBurstItemTable}}) {
        for (std::uint32_t k = 0; k < BlockItemCount(block, table); ++k) {
            const std::uint8_t* other = itemAt(table, k);
            // An entry leading back to the item itself is skipped, since its spans would only
            // repeat the ones being compared.
            if (!other || other == self) continue;
            SEmitterSpans spans;
            // Other items get only their own record check. Calling the family checks here would
            // make two emitters verify each other without end.
            const bool verified = table == kEmitterTable
                                      ? VerifyEmitterSpans(other, begin, end, spans)
                                      : VerifyEmissionSource(other, begin, end) && VerifyBurstSpans(other, end, spans);
            if (!verified) continue; // refused by its own check
            for (std::uint32_t i = 0; i < spans.count; ++i)
                if (overlaps(spans.begin[i], spans.bytes[i])) return false;
        }
    }
    // Elements and force field items as whole records: their headers, which their code
    // writes, and what they trust. The element a source feeds is that same span and passes.
    for (std::uint32_t table : {std::uint32_t{kElementTable}, std::uint32_t{kForceFieldTable}}) {
        for (std::uint32_t k = 0; k < BlockItemCount(block, table); ++k) {
            const std::uint8_t* item = itemAt(table, k);
            // At least 8 bytes must remain before the item's size word is read.
            if (!item || end - item < 8) continue;
            const std::uint64_t bytes = EffectU32(item);
            if (bytes > static_cast<std::uint64_t>(end - item)) continue; // refused by its own check
            if (overlaps(item, bytes)) return false;
        }
    }
    return true;
}

} // namespace

bool VerifyParticleEmitter(const std::uint8_t* e, const std::uint8_t* begin, const std::uint8_t* end) {
    // This checks the emitter by itself; the comparison with the block's other items belongs to
    // FamilyVerifyEmitter.
    SEmitterSpans spans;
    return VerifyEmitterSpans(e, begin, end, spans);
}

namespace {

bool VerifyEmitterSpans(const std::uint8_t* e, const std::uint8_t* begin, const std::uint8_t* end, SEmitterSpans& spans) {
    // The whole fixed record must lie inside the block before any of its fields is read.
    if (!EmitterSpanInside(e, em::kBytes, begin, end) || EffectU32(e) < em::kBytes) return false;
    // A NaN or infinite parameter would spread through the amounts and positions computed from it,
    // so the record is refused.
    for (std::uint32_t at = em::kElapsed; at < em::kSourceCount; at += 4)
        if (!std::isfinite(EffectF32(e + at))) return false;
    auto target = [&](std::uint32_t field) { return e + field + EffectI32(e + field); };
    // The shape is mandatory, because the update code follows its link without testing for zero.
    if (EffectI32(e + em::kShape) == 0 || !VerifyEmitterShape(target(em::kShape), begin, end)) return false;
    const std::uint8_t* sh = target(em::kShape);
    spans.Add(e, em::kBytes);
    spans.Add(sh, EffectU32(sh));
    if (EffectI32(e + em::kShapeBackup) != 0) {
        const std::uint8_t* backup = target(em::kShapeBackup);
        // The backup is copied over the shape: the same kind, so the same size.
        if (!VerifyEmitterShape(backup, begin, end) || EffectI32(backup + shape::kKind) != EffectI32(sh + shape::kKind))
            return false;
        spans.Add(backup, EffectU32(backup));
    }
    // The link must lead exactly to the start of the block: the owner pointer and the fade factor
    // are read at fixed offsets from its target.
    if (EffectI32(e + em::kTransformSource) != 0 && target(em::kTransformSource) != begin) return false;
    if (!VerifyTransformTracker(e + em::kTracker)) return false;
    const std::uint32_t sources = EffectU32(e + em::kSourceCount);
    if (sources > em::kMaxSources) return false;
    if (sources > 0) {
        const std::uint8_t* table = target(em::kSourceTable);
        if (!EmitterSpanInside(table, 4ull * sources, begin, end)) return false;
        for (std::uint32_t k = 0; k < sources; ++k) {
            const std::uint8_t* entry = table + 4 * k;
            const std::uint8_t* s = entry + EffectI32(entry);
            if (!VerifyEmissionSource(s, begin, end)) return false;
            // Each source adds its own records, so an overlap between two sources, or between a
            // source and the shape, is caught along with the rest.
            AddSourceSpans(spans, s, end);
        }
        spans.Add(table, 4ull * sources);
    }
    return VerifyEmitterOperators(e, begin, end, spans) && spans.ok;
}

bool FamilyVerifyEmitter(const std::uint8_t* item, const std::uint8_t* begin, const std::uint8_t* end) {
    SEmitterSpans spans;
    // The first check also fills the spans that the second compares, so the order cannot be
    // swapped.
    return VerifyEmitterSpans(item, begin, end, spans) && EmitterRecordsApartFromItems(item, begin, end, spans);
}
void FamilyClearEmitter(std::uint8_t* e) {
    std::memset(e + em::kTracker + tracker::kSourceA, 0, 16);
    ClearEmitterShapeRuntime(GetEmitterShape(e));
    if (std::uint8_t* backup = EmitterLinkOrNull(e, em::kShapeBackup)) ClearEmitterShapeRuntime(backup);
    const std::uint32_t count = EffectU32(e + em::kSourceCount);
    for (std::uint32_t k = 0; k < count; ++k) ClearEmissionSourceRuntime(GetEmitterSource(e, k));
    const std::uint32_t operators = EffectU32(e + em::kOperatorCount);
    for (std::uint32_t k = 0; k < operators; ++k) ClearValueOperatorRuntime(GetEmitterOperator(e, k));
}
void FamilyInitEmitter(std::uint8_t* e, std::uint8_t*) {
    // Before the first reset the pointer fields hold whatever was loaded and are cleared.
    // Afterwards they must be kept, because ResetEmitter releases the shape's references through
    // them.
    if (!(EffectU32(e + em::kFlags) & em::kFlagInitialised)) FamilyClearEmitter(e);
    ResetEmitter(e);
}
void FamilyEmitterCommand(std::uint8_t* item, std::uint32_t word, void* argument, std::uint8_t*) {
    EmitterCommand(item, word, argument);
}
bool FamilyEmitterAlive(std::uint8_t* item, std::uint32_t) { return IsEmitterAlive(item); }
void FamilyEmitCount(std::uint8_t* item, float count, float time) { EmissionStep(item, count, time); }

// The entries are positional: a null holds the place of an operation that emitters do not provide.
const S_PARTICLE_ITEM_FAMILY kParticleEmitterFamily = {
    em::kBytes, 0x200, FamilyVerifyEmitter, FamilyInitEmitter, FamilyClearEmitter, FamilyEmitterCommand,
    FamilyEmitterAlive, PreUpdateEmitter, nullptr, PostUpdateEmitter, FamilyEmitCount, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

bool FamilyVerifyBurst(const std::uint8_t* item, const std::uint8_t* begin, const std::uint8_t* end) {
    if (!VerifyEmissionSource(item, begin, end)) return false;
    SEmitterSpans spans;
    return VerifyBurstSpans(item, end, spans) && EmitterRecordsApartFromItems(item, begin, end, spans);
}
void FamilyInitBurst(std::uint8_t* s, std::uint8_t*) { InitEmissionSource(s); }
void FamilyBurstCommand(std::uint8_t* item, std::uint32_t word, void* argument, std::uint8_t*) {
    HandleBurstCommand(item, word, argument);
}
void FamilyBurstEmitAt(std::uint8_t* item, std::uint64_t request) {
    std::uint8_t slot[8];
    // The request arrives as an integer, while the command handler expects a pointer to its
    // argument, so the eight bytes are put into a local slot that lives for the call.
    std::memcpy(slot, &request, 8);
    HandleBurstCommand(item, 5, slot);
}

// Burst items are sources: the word behind the size is their flags, any of 6 bits.
const S_PARTICLE_ITEM_FAMILY kBurstItemFamily = {
    source::kBytes, 0x40, FamilyVerifyBurst, FamilyInitBurst, ClearEmissionSourceRuntime, FamilyBurstCommand,
    nullptr, nullptr, nullptr, nullptr, nullptr, FamilyBurstEmitAt, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,
};

} // namespace

void InstallParticleEmitterFamilies() {
    // Both tables are constants with static storage, so the addresses handed over stay valid for
    // the whole run.
    InstallParticleItemFamily(kEmitterTable, &kParticleEmitterFamily);
    InstallParticleItemFamily(kBurstItemTable, &kBurstItemFamily);
}

} // namespace fzgl
