/*
 * Runs trees of force records in place, with ForceFieldOpTable mapping a record's kind to its
 * evaluate, reset and update functions. Starting an item begins its operators, binds its mask,
 * copies initial parameters over the current ones and recurses into a composite's children. Each
 * step runs operators, mask, tracker and children before it advances the field's clock, and
 * evaluation then reads the state this left through a const record. A composite moves the point
 * into its tracker's frame, adds up its children there and turns the sum back. The load check
 * walks the same links beforehand, because the running code follows them without bounds tests.
 */
#include "engine/effect/emit/ForceField.h"

#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/data/RecordSpans.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/FalloffField.h"
#include "engine/effect/emit/FractalNoise.h"
#include "engine/effect/emit/TransformTracker.h"
#include "engine/effect/expr/ValueOperator.h"
#include "engine/math/MathVector.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace ff = forcefield;

namespace {

std::int32_t FfdKind(const std::uint8_t* f) { return EffectI32(f + ff::kKind); }
float FfdF(const std::uint8_t* at) { return EffectF32(at); }
void FfdLoad(float* out, const std::uint8_t* at) { std::memcpy(out, at, 16); }
// A zero word means no link and gives null, which callers use to detect an absent mask, tracker or
// block.
std::uint8_t* FfdLink(std::uint8_t* field) { return EffectI32(field) ? EffectLinkTarget(field) : nullptr; }
const std::uint8_t* FfdLink(const std::uint8_t* field) { return FfdLink(const_cast<std::uint8_t*>(field)); }
float FfdDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void FfdCross3(float* out, const float* a, const float* b) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// d = point - centre; for axis kinds t = d.u and p = d - t u, q = |p|^2.
struct FfdOffset {
    float d[4];
    float p[3];
    float q;
};
// The result starts zeroed, so p and q stay 0 unless axis is set. Removing t u leaves a part
// perpendicular to the axis only if u, read from offset 48, has unit length.
FfdOffset FfdOffsetFrom(const std::uint8_t* f, const float* point, bool axis) {
    FfdOffset o{};
    float c[4], u[4];
    FfdLoad(c, f + 32);
    for (int k = 0; k < 4; ++k) o.d[k] = point[k] - c[k];
    if (axis) {
        FfdLoad(u, f + 48);
        const float t = FfdDot3(o.d, u);
        for (int k = 0; k < 3; ++k) o.p[k] = o.d[k] - t * u[k];
        o.q = FfdDot3(o.p, o.p);
    }
    return o;
}

void EvUniform(const std::uint8_t* f, float* out, const float*) { FfdLoad(out, f + 32); }
void EvPoint(const std::uint8_t* f, float* out, const float* point) {
    const FfdOffset o = FfdOffsetFrom(f, point, false);
    const float r0 = FfdF(f + 64), k = FfdF(f + 68);
    const float s = FfdDot3(o.d, o.d);
    // Outside r0 the pull falls with the square of the distance; inside it grows linearly from
    // zero at the centre, and the two meet at r0. With r0 = 2 and k = 8, a distance of 4 gives g =
    // 8 / (4 * 16) = 0.125 and a force of 0.5, while a distance of 2 gives g = 1 and a force of 2.
    const float g = s > r0 * r0 ? k / (std::sqrt(s) * s) : k / (r0 * r0 * r0);
    for (int c = 0; c < 4; ++c) out[c] = g * o.d[c];
}
void EvDipole(const std::uint8_t* f, float* out, const float* point) {
    const FfdOffset o = FfdOffsetFrom(f, point, false);
    float m[4];
    FfdLoad(m, f + 48);
    const float r0 = FfdF(f + 96), k = FfdF(f + 100);
    const float s = FfdDot3(o.d, o.d), c = FfdDot3(o.d, m);
    if (s > r0 * r0) {
        const float a = k / (std::sqrt(s) * s), b = 3.0f * a * c / s;
        for (int i = 0; i < 4; ++i) out[i] = b * o.d[i] - a * m[i];
        return;
    }
    // Inside the radius the force points along m alone. The root's argument cannot go negative,
    // since this branch has s <= r0 * r0. With a unit m, a point on the axis at r0 gets 2k / r0^3
    // from this formula, the same as from the outer one.
    const float g = 2.0f * k * std::sqrt(c * c + (r0 * r0 - s)) / (r0 * r0 * r0 * r0);
    for (int i = 0; i < 4; ++i) out[i] = g * m[i];
}
void EvLine(const std::uint8_t* f, float* out, const float* point) {
    const FfdOffset o = FfdOffsetFrom(f, point, true);
    // q0 is compared with a squared distance, so it acts as a squared radius. The distance is
    // measured from the axis, and the position along the axis has no effect on the xyz force.
    const float q0 = FfdF(f + 96), k = FfdF(f + 100);
    const float g = o.q > q0 ? k / o.q : k / q0;
    for (int i = 0; i < 3; ++i) out[i] = g * o.p[i];
    out[3] = g * o.d[3];
}
void EvLineDipole(const std::uint8_t* f, float* out, const float* point) {
    const FfdOffset o = FfdOffsetFrom(f, point, true);
    float m[4];
    FfdLoad(m, f + 64);
    const float q0 = FfdF(f + 128), k = FfdF(f + 132);
    const float c = FfdDot3(m, o.p);
    if (o.q > q0) {
        const float a = k / o.q, b = 2.0f * a * c / o.q;
        for (int i = 0; i < 3; ++i) out[i] = b * o.p[i] - a * m[i];
        out[3] = b * o.d[3] - a * m[3];
        return;
    }
    // This branch has o.q <= q0, which keeps the root's argument at or above zero. On the axis
    // itself c and o.q are both 0 and g is 2k / q0.
    const float g = 2.0f * k * std::sqrt((c * c - o.q) / q0 + 1.0f) / q0;
    for (int i = 0; i < 4; ++i) out[i] = g * m[i];
}
void EvVortex(const std::uint8_t* f, float* out, const float* point) {
    const FfdOffset o = FfdOffsetFrom(f, point, false);
    float u[4], v[3];
    FfdLoad(u, f + 48);
    // With a unit u the cross product's length is the distance from the axis, so s already is the
    // squared distance and no projection is needed. The force runs around the axis: g falls as 1 /
    // s, so the strength falls as 1 / distance beyond the core and grows linearly within it.
    FfdCross3(v, u, o.d);
    const float q0 = FfdF(f + 96), k = FfdF(f + 100);
    const float s = FfdDot3(v, v);
    const float g = s > q0 ? k / s : k / q0;
    for (int i = 0; i < 3; ++i) out[i] = g * v[i];
    out[3] = 0.0f;
}
void EvSwirl(const std::uint8_t* f, float* out, const float* point) {
    const FfdOffset o = FfdOffsetFrom(f, point, true);
    float u[4], around[3];
    FfdLoad(u, f + 48);
    FfdCross3(around, u, o.d);
    const float q0 = FfdF(f + 96), k1 = FfdF(f + 100), k2 = FfdF(f + 104), k3 = FfdF(f + 108);
    // One reciprocal serves the three parts: k1 turns around the axis, k2 pushes away from it and
    // k3 drives along it. Clamping at q0 keeps it bounded near the axis.
    const float i = o.q > q0 ? 1.0f / o.q : 1.0f / q0;
    // The root makes the axial part fall as 1 / distance outside the core and vanish on the axis.
    // With q0 = 1 and o.q = 4, i is 0.25 and axial is k3 * 2 * 0.25 = 0.5 k3.
    const float axial = k3 * std::sqrt(o.q) * i;
    for (int c = 0; c < 3; ++c) out[c] = k1 * i * around[c] + k2 * i * o.p[c] + axial * u[c];
    out[3] = k2 * i * o.d[3] + axial * u[3];
}
void NoiseCoordinates(const std::uint8_t* f, const float* point, float* all) {
    // Each axis is shifted by its origin before it is scaled, so changing a scale stretches the
    // pattern around that origin. The fourth coordinate comes from the field's own clock, not from
    // point[3].
    for (int c = 0; c < 3; ++c) all[c] = (point[c] - FfdF(f + 48 + 4 * c)) * FfdF(f + 32 + 4 * c);
    all[3] = (FfdF(f + ff::kTime) - FfdF(f + 60)) * FfdF(f + 100);
}
void EvNoise(const std::uint8_t* f, float* out, const float* point) {
    float all[4], coords[4];
    NoiseCoordinates(f, point, all);
    // Selected coordinates are packed to the front and n becomes the noise dimension. A mask of 9
    // (bits 0 and 3) gives coords = {x, time} and n = 2.
    const std::uint32_t mask = EffectU32(f + 108);
    std::uint32_t n = 0;
    for (int c = 0; c < 4; ++c)
        if (mask & (1u << c)) coords[n++] = all[c];
    if (n == 0) {
        // No axis selected: no coordinate to draw noise at.
        std::memset(out, 0, 16);
        return;
    }
    FractalVectorNoiseND(out, coords, FfdF(f + 96), EffectU32(f + 104), n);
}
void EvNoise4D(const std::uint8_t* f, float* out, const float* point) {
    float coords[4];
    // All four coordinates are used here; the axis mask that EvNoise reads at offset 108 plays no
    // part.
    NoiseCoordinates(f, point, coords);
    FractalNoiseDifference4D(out, coords, FfdF(f + 96), EffectU32(f + 104));
}

// The tracker link shares offset 32 with the first parameter of the simple kinds, so call this for
// composites only.
const std::uint8_t* FfdTracker(const std::uint8_t* f) { return FfdLink(f + ff::kTrackerLink); }
std::uint32_t FfdChildCount(const std::uint8_t* f) { return EffectU32(f + ff::kChildCount); }
std::uint8_t* FfdChildAt(std::uint8_t* f, std::uint32_t k) { return EffectLinkTarget(f + ff::kChildLinks + 4 * k); }
const std::uint8_t* FfdChildAt(const std::uint8_t* f, std::uint32_t k) { return FfdChildAt(const_cast<std::uint8_t*>(f), k); }

// The point in the tracker's frame, when there is a tracker.
Vector4 LocalPoint(const std::uint8_t* f, const float* point) {
    Vector4 p{point[0], point[1], point[2], point[3]};
    if (const std::uint8_t* t = FfdTracker(f)) {
        const Matrix44 inverse = TrackerMatrix(t, tracker::kInverse);
        Vector4 local;
        Vector4Transform(&local, &inverse, &p);
        return local;
    }
    return p;
}
void EvComposite(const std::uint8_t* f, float* out, const float* point) {
    // Children get the point in this composite's frame. A child composite applies its own tracker
    // on top, so nested frames accumulate down the tree.
    const Vector4 local = LocalPoint(f, point);
    float sum[4] = {};
    for (std::uint32_t k = 0; k < FfdChildCount(f); ++k) {
        float v[4];
        EvaluateForceField(FfdChildAt(f, k), v, &local.x);
        for (int c = 0; c < 4; ++c) sum[c] += v[c];
    }
    if (const std::uint8_t* t = FfdTracker(f)) {
        const Matrix44 m = TrackerMatrix(t, tracker::kMatrix);
        const float w = sum[3];
        // Only the upper three rows and columns are applied: a force is a direction, so the
        // matrix's fourth row must not shift it. The summed w passes through unchanged.
        for (int c = 0; c < 3; ++c) out[c] = sum[0] * m.m[0][c] + sum[1] * m.m[1][c] + sum[2] * m.m[2][c];
        out[3] = w;
        return;
    }
    std::memcpy(out, sum, 16);
}

using Evaluate = void (*)(const std::uint8_t*, float*, const float*);
// Indexed by kind % 10, so the order must follow ForceFieldKind.
constexpr Evaluate kBaseEvaluate[10] = {EvComposite, EvUniform, EvPoint,  EvDipole, EvLine,
                                        EvLineDipole, EvVortex, EvNoise, EvNoise4D, EvSwirl};

// Evaluates the mask first and scales the base field by its weight. A weight of exactly 0 skips
// the base evaluation, which for a composite saves the walk over its children.
template <int kBase>
void EvMasked(const std::uint8_t* f, float* out, const float* point) {
    // A composite's mask is sampled in the tracker's frame, the same one its children see.
    const Vector4 at = kBase == CompositeField ? LocalPoint(f, point) : Vector4{point[0], point[1], point[2], point[3]};
    const float w = EvaluateField(FfdLink(f + ff::kMask), &at.x);
    if (w == 0.0f) {
        std::memset(out, 0, 16);
        return;
    }
    // The untransformed point goes in, because EvComposite applies the tracker itself; passing at
    // would transform it twice.
    kBaseEvaluate[kBase](f, out, point);
    for (int c = 0; c < 4; ++c) out[c] *= w;
}

// Current parameters from their initial values: {current, initial, bytes} per kind.
struct FfdSpan {
    // Byte offsets from the start of the record; a span with bytes of 0 is unused.
    std::uint16_t to, from, bytes;
};
// One row per base kind. For a point field, 16 bytes at 48 return to 32 and 8 bytes at 72 return
// to 64. The noise rows restore the 8 bytes at 96, leaving the octave count at 104 and the mask at
// 108 as they are. Composites have nothing to copy.
constexpr FfdSpan kResetSpans[10][2] = {
    {{0, 0, 0}, {0, 0, 0}},        {{32, 48, 16}, {0, 0, 0}},    {{32, 48, 16}, {64, 72, 8}},
    {{32, 64, 32}, {96, 104, 8}},  {{32, 64, 32}, {96, 104, 8}}, {{32, 80, 48}, {128, 136, 8}},
    {{32, 64, 32}, {96, 104, 8}},  {{32, 64, 32}, {96, 112, 8}}, {{32, 64, 32}, {96, 112, 8}},
    {{32, 64, 32}, {96, 112, 16}},
};
// Bytes each base kind reads.
constexpr std::uint32_t kKindBytes[10] = {48, 64, 80, 112, 112, 144, 112, 120, 120, 128};

// Masked kinds share the layout of their plain form: kind 13 has base 3, a dipole.
std::int32_t FfdBase(std::int32_t kind) { return kind % 10; }

std::uint8_t* FieldOperator(std::uint8_t* f, std::uint32_t k) {
    // Two hops: the word in the field leads to a table, and entry k of that table is itself a link
    // to the operator record.
    return EffectLinkTarget(EffectLinkTarget(f + ff::kOperatorLinks) + 4 * k);
}
void BeginOperators(std::uint8_t* f) {
    for (std::uint32_t k = 0; k < EffectU32(f + ff::kOperatorCount); ++k) BeginValueOperator(FieldOperator(f, k));
}
void InitMask(std::uint8_t* f) {
    // The mask is bound to the field that holds it, the same pair UpdateField is given at every
    // step.
    if (std::uint8_t* mask = FfdLink(f + ff::kMask)) BindField(mask, f);
}
void StartField(std::uint8_t* f) {
    BeginOperators(f);
    InitMask(f);
    // For a composite this calls StartField on each child, so one call starts the whole subtree.
    ResetForceField(f);
    SetEffectF32(f + ff::kTime, 0.0f);
    SetEffectU32(f + ff::kInitialised, 1);
}

// Follows block, effect and container in turn, giving null if the block link or either pointer is
// missing.
const CEffectContainer* FieldContainer(std::uint8_t* f) {
    const std::uint8_t* block = FfdLink(f + ff::kBlockLink);
    if (!block) return nullptr;
    auto* owner = reinterpret_cast<CParticleEffect*>(static_cast<std::uintptr_t>(EffectU64(block + particleblock::kOwner)));
    return owner ? owner->m_owner : nullptr;
}

// Simple kinds copy their initial parameters back, undoing what operators wrote there; composites
// restart their tracker and children instead.
template <int kKind>
void ResetKind(std::uint8_t* f) {
    constexpr int base = kKind % 10;
    if constexpr (base == NoiseField || base == Noise4DField) {
        // Noise evaluation reads shared tables, so they are seeded before the field can be
        // sampled. Every noise reset passes the same seed, 0.
        SeedNoiseVectorTable(0);
        SeedNoiseValueTable(0);
    }
    if constexpr (base == CompositeField) {
        auto* t = const_cast<std::uint8_t*>(FfdTracker(f));
        if (t) {
            // Sources held from an earlier run are dropped before they are looked up again below.
            std::memset(t + tracker::kSourceA, 0, 16);
            SetEffectU32(t + tracker::kResetWord, 1);
        }
        for (std::uint32_t k = 0; k < FfdChildCount(f); ++k) StartField(FfdChildAt(f, k));
        // Without a block link there is no container to look in, so the sources stay cleared here.
        if (t && EffectI32(f + ff::kBlockLink)) ResolveTrackerSources(t, FieldContainer(f));
    } else {
        for (const FfdSpan& s : kResetSpans[base])
            if (s.bytes) std::memmove(f + s.to, f + s.from, s.bytes);
    }
}

// Children's operators read their inputs from the parent.
void UpdateChild(std::uint8_t* child, float dt, std::uint8_t* parent) {
    // The child is the destination and the parent the source, unlike UpdateForceFieldItem, where
    // the item is both.
    for (std::uint32_t k = 0; k < EffectU32(child + ff::kOperatorCount); ++k)
        ApplyOperator(FieldOperator(child, k), child, parent, dt);
    if (std::uint8_t* mask = FfdLink(child + ff::kMask)) UpdateField(mask, child);
    UpdateForceField(child, dt);
    // The clock moves last, so operators, mask and children in the first step after a start still
    // see time 0.
    SetEffectF32(child + ff::kTime, EffectF32(child + ff::kTime) + dt);
}
// Only composites have work here; a simple field changes through its operators, which the caller
// has already run.
template <int kKind>
void UpdateKind(std::uint8_t* f, float dt) {
    if constexpr (kKind % 10 == CompositeField) {
        if (auto* t = const_cast<std::uint8_t*>(FfdTracker(f)))
            if (!ResolveTrackerSources(t, FieldContainer(f))) UpdateTracker(t, dt);
        for (std::uint32_t k = 0; k < FfdChildCount(f); ++k) UpdateChild(FfdChildAt(f, k), dt, f);
    }
}

// Kinds 10-19 take the masked evaluator but keep the reset and update behaviour of their base
// kind.
template <int kKind>
constexpr ForceFieldOps FfdRow() {
    if constexpr (kKind < 10) return {kBaseEvaluate[kKind], ResetKind<kKind>, UpdateKind<kKind>};
    else return {EvMasked<kKind - 10>, ResetKind<kKind>, UpdateKind<kKind>};
}

} // namespace

// Row k must be kind k, since the dispatchers below index with the record's kind and make no range
// check.
const ForceFieldOps ForceFieldOpTable[kForceFieldKindCount] = {
    FfdRow<0>(),  FfdRow<1>(),  FfdRow<2>(),  FfdRow<3>(),  FfdRow<4>(),
    FfdRow<5>(),  FfdRow<6>(),  FfdRow<7>(),  FfdRow<8>(),  FfdRow<9>(),
    FfdRow<10>(), FfdRow<11>(), FfdRow<12>(), FfdRow<13>(), FfdRow<14>(),
    FfdRow<15>(), FfdRow<16>(), FfdRow<17>(), FfdRow<18>(), FfdRow<19>(),
};

void EvaluateForceField(const std::uint8_t* field, float* out, const float* point) {
    ForceFieldOpTable[FfdKind(field)].evaluate(field, out, point);
}
void ResetForceField(std::uint8_t* field) { ForceFieldOpTable[FfdKind(field)].reset(field); }
void UpdateForceField(std::uint8_t* field, float dt) { ForceFieldOpTable[FfdKind(field)].update(field, dt); }

void InitForceFieldItem(std::uint8_t* item) { StartField(item); }

void UpdateForceFieldItem(std::uint8_t* item, float dt) {
    // A top-level item has no parent, so its operators read from the item itself.
    for (std::uint32_t k = 0; k < EffectU32(item + ff::kOperatorCount); ++k)
        ApplyOperator(FieldOperator(item, k), item, item, dt);
    if (std::uint8_t* mask = FfdLink(item + ff::kMask)) UpdateField(mask, item);
    UpdateForceField(item, dt);
    SetEffectF32(item + ff::kTime, EffectF32(item + ff::kTime) + dt);
}

namespace {

// What a field tree writes when it starts and steps (every node's own bytes, every
// composite's tracker, every operator record) must not overlap anything else of the
// tree, or a start would change a link the check already passed. The tree keeps inside
// its item's record, which the other items' checks keep their own records off.
using ForceFieldSpans = SRecordSpans<128>;

// Walks one item's tree. begin and end bound what may be read, while itemBegin and itemEnd bound
// what running the tree may write.
struct ForceFieldCheck {
    const std::uint8_t* begin;
    const std::uint8_t* end;
    ForceFieldSpans* spans = nullptr;
    const std::uint8_t* itemBegin = nullptr;
    const std::uint8_t* itemEnd = nullptr;
    bool InItem(const std::uint8_t* at, std::uint64_t bytes) const {
        // Comparing with the bytes left, rather than adding to the pointer, keeps a huge size from
        // wrapping past the end.
        return at >= itemBegin && at <= itemEnd && bytes <= static_cast<std::uint64_t>(itemEnd - at);
    }
    void Note(const std::uint8_t* at, std::uint64_t bytes) const {
        // A failure is only recorded in spans->ok; callers must test that flag once they have
        // noted their records.
        if (!InItem(at, bytes)) spans->ok = false;
        spans->Add(at, bytes);
    }
    bool Inside(const std::uint8_t* at, std::uint64_t bytes) const {
        // Alignment is counted from the start of the block, not from the address.
        return at >= begin && at <= end && bytes <= static_cast<std::uint64_t>(end - at) && (at - begin) % 4 == 0;
    }
    // Operators write the record's parameters only, past the links a composite holds;
    // they read their inputs from `source` (the parent for children).
    bool Operators(const std::uint8_t* f, std::uint32_t size, std::uint32_t writableBegin, std::uint32_t sourceSize) const {
        const std::uint32_t n = EffectU32(f + ff::kOperatorCount);
        if (n == 0) return true;
        const std::uint8_t* table = f + ff::kOperatorLinks + EffectI32(f + ff::kOperatorLinks);
        // The count is limited and the table bounded before any of its entries is read.
        if (n > 16 || !Inside(table, 4ull * n)) return false;
        const ExpressionInputShape source{sourceSize};
        ValueOperatorSite site;
        site.destinationSize = size;
        site.writableBegin = writableBegin;
        site.writableEnd = size;
        site.source = &source;
        site.blockBegin = begin;
        site.blockEnd = end;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::uint8_t* entry = table + 4 * k;
            const std::uint8_t* op = entry + EffectI32(entry);
            std::uint32_t bytes = 0;
            if (!VerifyValueOperator(op, site, &bytes)) return false;
            // The operator's own flags are written: not over the field.
            if (op < f + size && f < op + bytes) return false;
            Note(op, bytes);
        }
        return true;
    }
    bool Field(const std::uint8_t* f, std::uint32_t depth, std::uint32_t sourceSize) const {
        // Depth starts at 0 for the item, so the deepest field accepted is at depth 15. The first
        // 32 bytes must be readable before kind, counts or links are looked at.
        if (depth >= kForceFieldMaxDepth || !Inside(f, 32)) return false;
        const std::int32_t kind = FfdKind(f);
        if (kind < 0 || kind >= kForceFieldKindCount) return false;
        const std::int32_t base = FfdBase(kind);
        std::uint32_t size = kKindBytes[base];
        std::uint32_t writable = ff::kParams;
        if (base == CompositeField) {
            // The child count lies past the 32 bytes checked above, so the composite's whole head
            // is checked before it is read.
            if (!Inside(f, ff::kChildLinks)) return false;
            const std::uint32_t n = FfdChildCount(f);
            if (n > kForceFieldMaxChildren) return false;
            size = ff::kChildLinks + 4 * n;
            // With three children size is 48 + 12 = 60 and writable is 60 too, so a composite's
            // operators get an empty writable range and cannot alter its links.
            writable = size;
        }
        // The record's first word is its size in bytes, which must cover the kind's layout and
        // stay in the block.
        if (EffectU32(f) < size || !Inside(f, EffectU32(f))) return false;
        // A composite's own bytes end with its links (a top-level item's size also
        // counts the children written behind it).
        if (base != CompositeField) size = EffectU32(f);
        if ((base == NoiseField || base == Noise4DField) && EffectU32(f + 104) > kFractalNoiseMaxOctaves) return false;
        Note(f, size);
        const std::uint8_t* mask = FfdLink(f + ff::kMask);
        // A mask must be present exactly when the kind is a masked one: EvMasked uses the link
        // without a null test.
        if ((kind >= 10) != (mask != nullptr)) return false;
        if (mask && !VerifyFieldRecord(mask, begin, end, size)) return false;
        if (mask) Note(mask, 16); // its binding writes the record's head
        if (!Operators(f, size, writable, sourceSize)) return false;
        // A simple field returns without testing spans->ok; an overlap it noted is caught by the
        // composite above it.
        if (base != CompositeField) return true;
        if (const std::uint8_t* t = FfdTracker(f)) {
            if (!Inside(t, tracker::kBytes) || !VerifyTransformTracker(t)) return false;
            if (t < f + size && f < t + tracker::kBytes) return false;
            Note(t, tracker::kBytes);
        }
        // The block link may be zero or lead to this very block, as FieldContainer reads the owner
        // pointer through it.
        if (EffectI32(f + ff::kBlockLink) != 0 && FfdLink(f + ff::kBlockLink) != begin) return false;
        for (std::uint32_t k = 0; k < FfdChildCount(f); ++k) {
            const std::uint8_t* child = FfdChildAt(f, k);
            if (child < f + size && f < child + 32) return false;
            // The child's operators read from this composite, so its own size, links included, is
            // the limit for their inputs.
            if (!Field(child, depth + 1, size)) return false;
        }
        return spans->ok;
    }
};

bool FamilyVerifyField(const std::uint8_t* item, const std::uint8_t* begin, const std::uint8_t* end) {
    // Top-level items are composites; a link from elsewhere may lead anywhere, so the
    // bounds come before any read.
    ForceFieldSpans spans;
    // The item's range starts empty, because its size word cannot be used until it has been
    // checked against the block.
    ForceFieldCheck check{begin, end, &spans, item, item};
    if (!check.Inside(item, ff::kChildLinks) || FfdBase(FfdKind(item)) != CompositeField) return false;
    if (!check.Inside(item, EffectU32(item))) return false;
    // From here on, whatever the tree writes must fit within the item's own size, children and
    // operators included.
    check.itemEnd = item + EffectU32(item);
    return check.Field(item, 0, EffectU32(item)) && spans.ok;
}
void FamilyInitField(std::uint8_t* item, std::uint8_t*) { InitForceFieldItem(item); }
void FamilyFieldCommand(std::uint8_t* item, std::uint32_t word, void* argument, std::uint8_t*) {
    ForceFieldItemCommand(item, word, argument);
}
void FamilyStepField(std::uint8_t* item, float dt) { UpdateForceFieldItem(item, dt); }

const S_PARTICLE_ITEM_FAMILY kForceFieldFamily = {
    ff::kChildLinks, static_cast<std::uint32_t>(kForceFieldKindCount), FamilyVerifyField, FamilyInitField,
    ClearForceFieldRuntime, FamilyFieldCommand, nullptr, nullptr, FamilyStepField, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

} // namespace

void ForceFieldItemCommand(std::uint8_t* item, std::uint32_t word, void* argument) {
    // The command is in the low byte; higher bits are ignored.
    switch (word & 0xFFu) {
    case 1: InitForceFieldItem(item); break;
    case 6: {
        // A composite whose word at 40 is set takes no new sources.
        if (!FfdTracker(item) || EffectU32(item + 40) != 0 || !argument) break;
        // The argument slot holds a pointer to the parameter record. It is copied out bytewise,
        // and a null one leaves the sources as they were.
        void* slot;
        std::memcpy(&slot, argument, sizeof slot);
        if (slot) SetForceFieldSource(item, static_cast<S_EFFECT_PARAM_VALUE*>(slot));
        break;
    }
    default: break;
    }
}

void SetForceFieldSource(std::uint8_t* item, S_EFFECT_PARAM_VALUE* record) {
    auto* t = const_cast<std::uint8_t*>(FfdTracker(item));
    if (!t) return;
    std::uint32_t field;
    switch (record->id) {
    case 17: field = tracker::kSlotA; break;
    case 18: field = tracker::kJointA; break;
    case 19: field = tracker::kSlotB; break;
    case 20: field = tracker::kJointB; break;
    default: return;
    }
    std::int32_t value;
    // A value that cannot be read as an integer leaves the tracker unchanged.
    if (!GetParamI32(record, &value)) return;
    // A slot index comes from the game: one past the container's slots is not taken (the
    // tracker would look it up outside the table).
    if ((field == tracker::kSlotA || field == tracker::kSlotB) &&
        value >= static_cast<std::int32_t>(CEffectContainer::kUserSlotCount))
        return;
    SetEffectU32(t + field, static_cast<std::uint32_t>(value));
    // With a block link the new source takes effect at once instead of at the next update; without
    // one the value is just stored.
    if (EffectI32(item + ff::kBlockLink) != 0) ResolveTrackerSources(t, FieldContainer(item));
}

bool VerifyForceFieldItem(const std::uint8_t* item, const std::uint8_t* blockBegin, const std::uint8_t* blockEnd) {
    return FamilyVerifyField(item, blockBegin, blockEnd);
}

// Clears what running the tree left in the records: operator state, the mask's 8 bytes at offset 8
// and the tracker's 16 bytes of sources. Counts and links are followed as they stand, so the item
// must have been verified.
void ClearForceFieldRuntime(std::uint8_t* item) {
    for (std::uint32_t k = 0; k < EffectU32(item + ff::kOperatorCount); ++k) ClearValueOperatorRuntime(FieldOperator(item, k));
    if (std::uint8_t* mask = FfdLink(item + ff::kMask)) std::memset(mask + 8, 0, 8);
    if (FfdBase(FfdKind(item)) != CompositeField) return;
    if (auto* t = const_cast<std::uint8_t*>(FfdTracker(item))) std::memset(t + tracker::kSourceA, 0, 16);
    for (std::uint32_t k = 0; k < FfdChildCount(item); ++k) ClearForceFieldRuntime(FfdChildAt(item, k));
}

void InstallForceFieldFamily() { InstallParticleItemFamily(kForceFieldTable, &kForceFieldFamily); }

} // namespace fzgl
