#include "engine/effect/emit/ParticleMotion.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/FractalNoise.h"
#include "engine/effect/emit/ParticleRotation.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/EffectExpressionVerify.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace fzgl {

namespace {

// Attributes the kinds read.
constexpr std::uint32_t kAgeAttr = 3;
constexpr std::uint32_t kWorldAttr = 6;
constexpr std::uint32_t kFrameAttr = 7;
constexpr std::uint32_t kInverseFrameAttr = 8;
constexpr std::uint32_t kPositionAttr = 9;
constexpr std::uint32_t kVelocityAttr = 10;
constexpr std::uint32_t kSpawnMatrixAttr = 12;
constexpr std::uint32_t kMassAttr = 28;
constexpr std::uint32_t kDragAttr = 29;
constexpr std::uint32_t kStrengthAttr = 30;
constexpr std::uint32_t kSizeAttrs[2] = {33, 34};
constexpr std::uint32_t kBaseSizeAttrs[2] = {61, 62};
constexpr std::uint32_t kIndexAttr = 57;
// Element flags half-word bit 0 (element + 10): the world write-back rescales sizes.
constexpr std::uint32_t kElementRescalesSizes = 0x10000;
constexpr std::uint32_t kHeaderBytes = 16;

std::uint8_t* Attr(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    const std::int32_t offset = ElementAttributeOffset(element, id);
    return offset < 0 ? nullptr : particle + offset;
}
float AttrF(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    return EffectF32(Attr(element, particle, id));
}
void Load4(float* out, const std::uint8_t* at) { std::memcpy(out, at, 16); }
void Store4(std::uint8_t* at, const float* v) { std::memcpy(at, v, 16); }
float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
std::int32_t KindOf(const std::uint8_t* object) { return EffectI32(object + 4); }
bool Frozen(std::uint8_t* particle) { return (ParticleLinks(particle)->state & kParticleMotionFrozen) != 0; }
const std::uint32_t* CodeAt(const std::uint8_t* object) {
    return reinterpret_cast<const std::uint32_t*>(object + kHeaderBytes);
}
std::uint8_t* Nested(std::uint8_t* object) { return ResolveMotionLink(object + kHeaderBytes); }

void NoBind(std::uint8_t*) {}
void NoMotion(std::uint8_t*, std::uint8_t*, std::uint8_t*, float) {}
void NoForce(std::uint8_t*, std::uint8_t*, std::uint8_t*, float*, float) {}

// ---- motions -----------------------------------------------------------------------
void BindIntegrate(std::uint8_t* object) {
    const std::uint32_t count = EffectU32(object + kHeaderBytes);
    for (std::uint32_t k = 0; k < count; ++k) BindForceObject(ResolveMotionLink(object + kHeaderBytes + 4 + 4 * k));
}
// Velocity first, then the position with the new velocity.
void ApplyIntegrate(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    if (!(dt > kMotionMinStep)) return;
    float force[4] = {};
    const std::uint32_t count = EffectU32(object + kHeaderBytes);
    for (std::uint32_t k = 0; k < count; ++k)
        ApplyForceObject(ResolveMotionLink(object + kHeaderBytes + 4 + 4 * k), element, particle, force, dt);
    std::uint8_t* v = Attr(element, particle, kVelocityAttr);
    std::uint8_t* p = Attr(element, particle, kPositionAttr);
    const float step = dt / AttrF(element, particle, kMassAttr);
    float velocity[4], position[4];
    Load4(velocity, v);
    Load4(position, p);
    for (int c = 0; c < 4; ++c) {
        velocity[c] += force[c] * step;
        position[c] += velocity[c] * dt;
    }
    Store4(v, velocity);
    Store4(p, position);
}
void ApplyExpressionPosition(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float) {
    alignas(16) float v[4];
    std::uint8_t* p = Attr(element, particle, kPositionAttr);
    Load4(v, p);
    EvaluateVectorExpression(CodeAt(object), particle, v);
    Store4(p, v);
}
void ApplyExpressionVelocity(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    alignas(16) float v[4] = {};
    EvaluateVectorExpression(CodeAt(object), particle, v);
    std::uint8_t* p = Attr(element, particle, kPositionAttr);
    float position[4];
    Load4(position, p);
    for (int c = 0; c < 4; ++c) position[c] += v[c] * dt;
    Store4(p, position);
}
void BindNested(std::uint8_t* object) { BindMotionObject(Nested(object)); }
void ApplyLocalToWorld(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    if (!Frozen(particle)) ApplyMotionObject(Nested(object), element, particle, dt);
    Matrix44 m;
    std::memcpy(m.m, Attr(element, particle, kSpawnMatrixAttr), 64);
    Vector4 local, world;
    std::memcpy(&local, Attr(element, particle, kPositionAttr), 16);
    Vector4Transform(&world, &m, &local);
    std::memcpy(Attr(element, particle, kWorldAttr), &world, 16);
    if (!(ElementFlags(element) & kElementRescalesSizes)) return;
    for (int r = 0; r < 2; ++r) {
        std::uint8_t* size = Attr(element, particle, kSizeAttrs[r]);
        std::uint8_t* base = Attr(element, particle, kBaseSizeAttrs[r]);
        if (size && base) SetEffectF32(size, Vector3Length(&m.Row(r)) * EffectF32(base));
    }
}
void ApplyVelocityFromDisplacement(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    if (!(dt > kMotionMinStep)) {
        if (!Frozen(particle)) ApplyMotionObject(Nested(object), element, particle, dt);
        return;
    }
    std::uint8_t* p = Attr(element, particle, kPositionAttr);
    float old[4], now[4], velocity[4];
    Load4(old, p);
    if (!Frozen(particle)) ApplyMotionObject(Nested(object), element, particle, dt);
    Load4(now, p);
    for (int c = 0; c < 4; ++c) velocity[c] = (now[c] - old[c]) / dt;
    Store4(Attr(element, particle, kVelocityAttr), velocity);
}
// Kind 9: the rotation object at +16 turns the frame after the nested motion at +32.
void BindWithRotation(std::uint8_t* object) {
    BindMotionObject(ResolveMotionLink(object + kHeaderBytes + 16));
    BindRotationObject(ResolveMotionLink(object + kHeaderBytes));
}
void ApplyWithRotation(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    if (!Frozen(particle)) ApplyMotionObject(ResolveMotionLink(object + kHeaderBytes + 16), element, particle, dt);
    ApplyRotationObject(ResolveMotionLink(object + kHeaderBytes), element, particle, dt);
}
void ApplyFrameInverse(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    if (!Frozen(particle)) ApplyMotionObject(Nested(object), element, particle, dt);
    Matrix44 frame, inverse;
    std::memcpy(frame.m, Attr(element, particle, kFrameAttr), 64);
    Matrix44InverseOrthonormal(&inverse, &frame);
    inverse.m[0][3] = inverse.m[1][3] = inverse.m[2][3] = 0.0f;
    inverse.m[3][3] = 1.0f;
    std::memcpy(Attr(element, particle, kInverseFrameAttr), inverse.m, 64);
}

// ---- field objects: a vector sampled at the particle ---------------------------------
// Kind 0: the force field the object links to (+16), at the particle's position. The
// other kinds read owners, frames and global slots and are refused at load.
void SampleFieldObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* out) {
    float position[4];
    Load4(position, Attr(element, particle, kPositionAttr));
    EvaluateForceField(ResolveMotionLink(object + kHeaderBytes), out, position);
}
void FieldOf(std::uint8_t* force, std::uint8_t* element, std::uint8_t* particle, float* out) {
    SampleFieldObject(ResolveMotionLink(force + kHeaderBytes), element, particle, out);
}

void ApplyAdvect(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    float f[4], position[4];
    SampleFieldObject(ResolveMotionLink(object + kHeaderBytes), element, particle, f);
    std::uint8_t* p = Attr(element, particle, kPositionAttr);
    Load4(position, p);
    for (int c = 0; c < 4; ++c) position[c] += f[c] * dt;
    Store4(p, position);
}

// ---- forces ------------------------------------------------------------------------
void Velocity(const std::uint8_t* element, std::uint8_t* particle, float* v) {
    Load4(v, Attr(element, particle, kVelocityAttr));
}
void ApplyGravity(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    const float m = AttrF(element, particle, kMassAttr);
    for (int c = 0; c < 4; ++c) acc[c] += m * EffectF32(object + kHeaderBytes + 4 * c);
}
void ApplyConstant(std::uint8_t* object, std::uint8_t*, std::uint8_t*, float* acc, float) {
    for (int c = 0; c < 4; ++c) acc[c] += EffectF32(object + kHeaderBytes + 4 * c);
}
void ApplyLinearDrag(std::uint8_t*, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float v[4];
    Velocity(element, particle, v);
    const float k = AttrF(element, particle, kDragAttr);
    for (int c = 0; c < 4; ++c) acc[c] += -k * v[c];
}
void ApplyWind(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float f[4], v[4];
    FieldOf(object, element, particle, f);
    Velocity(element, particle, v);
    const float k = AttrF(element, particle, kDragAttr);
    for (int c = 0; c < 4; ++c) acc[c] += k * (f[c] - v[c]);
}
void ApplyFieldAcceleration(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float f[4];
    FieldOf(object, element, particle, f);
    const float m = AttrF(element, particle, kMassAttr);
    for (int c = 0; c < 4; ++c) acc[c] += m * f[c];
}
void ApplyFieldForce(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float f[4];
    FieldOf(object, element, particle, f);
    const float s = AttrF(element, particle, kStrengthAttr);
    for (int c = 0; c < 4; ++c) acc[c] += s * f[c];
}
void ApplyFieldValue(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float f[4];
    FieldOf(object, element, particle, f);
    for (int c = 0; c < 4; ++c) acc[c] += f[c];
}
void BindNoise(std::uint8_t*) { SeedNoiseVectorTable(0); }
void ApplyNoise(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    const std::uint32_t octaves = EffectU32(object + kHeaderBytes);
    const float x = AttrF(element, particle, kAgeAttr) * EffectF32(object + kHeaderBytes + 4);
    const float strength = EffectF32(object + kHeaderBytes + 8);
    float n[4];
    FractalVectorNoise1D(n, x, octaves, EffectU32(Attr(element, particle, kIndexAttr)));
    for (int c = 0; c < 4; ++c) acc[c] += n[c] * strength;
}
// Stable forms: the implicit step, so a large k dt never overshoots.
void ApplyStableDrag(std::uint8_t*, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float v[4];
    Velocity(element, particle, v);
    const float k = AttrF(element, particle, kDragAttr), m = AttrF(element, particle, kMassAttr);
    const float f = k * m / (k * dt + m);
    for (int c = 0; c < 4; ++c) acc[c] += -v[c] * f;
}
void ApplySpeedDrag(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float v[4];
    Velocity(element, particle, v);
    const float k = AttrF(element, particle, kDragAttr), m = AttrF(element, particle, kMassAttr);
    const float b = EffectF32(object + kHeaderBytes);
    const float r = (Length3(v) + b) * k;
    const float f = r * m / (b * m + r * dt);
    for (int c = 0; c < 4; ++c) acc[c] += -v[c] * f;
}
void BindExpression(std::uint8_t*) { PrepareExpression(); }
void ApplyExpressionForce(std::uint8_t* object, std::uint8_t*, std::uint8_t* particle, float* acc, float) {
    alignas(16) float v[4] = {};
    EvaluateVectorExpression(CodeAt(object), particle, v);
    for (int c = 0; c < 4; ++c) acc[c] += v[c];
}

} // namespace

// Kinds whose fields, owners or rotation objects are not built are refused at load; their
// rows do nothing.
const MotionPair MotionOps[kMotionKindCount] = {
    {BindIntegrate, ApplyIntegrate},
    {NoBind, ApplyAdvect},
    {NoBind, ApplyExpressionPosition},
    {NoBind, NoMotion},
    {NoBind, ApplyExpressionVelocity},
    {BindNested, ApplyLocalToWorld},
    {NoBind, NoMotion},
    {NoBind, NoMotion},
    {BindNested, ApplyVelocityFromDisplacement},
    {BindWithRotation, ApplyWithRotation},
    {BindNested, ApplyFrameInverse},
    {NoBind, NoMotion},
};

const ForcePair ForceOps[kForceKindCount] = {
    {NoBind, ApplyGravity},   {NoBind, ApplyConstant},  {NoBind, ApplyLinearDrag},     {NoBind, ApplyWind},
    {NoBind, ApplyFieldAcceleration}, {NoBind, ApplyFieldForce}, {NoBind, NoForce},    {NoBind, NoForce},
    {NoBind, ApplyFieldValue}, {BindNoise, ApplyNoise},  {NoBind, ApplyStableDrag},     {NoBind, NoForce},
    {NoBind, ApplySpeedDrag}, {NoBind, NoForce},        {NoBind, NoForce},             {BindExpression, ApplyExpressionForce},
    {NoBind, NoForce},
};

std::int32_t GetMotionObjectKind(const std::uint8_t* object) { return KindOf(object); }

std::uint8_t* ResolveMotionLink(std::uint8_t* field) { return EffectI32(field) ? EffectLinkTarget(field) : nullptr; }

void BindMotionObject(std::uint8_t* object) {
    const MotionPair* pair = &MotionOps[KindOf(object)];
    pair->bind(object);
    std::memcpy(object + 8, &pair, sizeof pair);
}
void BindForceObject(std::uint8_t* object) {
    const ForcePair* pair = &ForceOps[KindOf(object)];
    pair->bind(object);
    std::memcpy(object + 8, &pair, sizeof pair);
}
void ApplyMotionObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    MotionOps[KindOf(object)].apply(object, element, particle, dt);
}
void ApplyForceObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* accumulator, float dt) {
    ForceOps[KindOf(object)].apply(object, element, particle, accumulator, dt);
}

// ---- load check --------------------------------------------------------------------
namespace {

struct MotionCheck {
    const std::uint8_t* element;
    const std::uint8_t* begin;
    const std::uint8_t* end;
    std::uint32_t particleSize;
    ExpressionInputShape particle;
    MotionSpanVisit written;
    void* context;
    void Written(const std::uint8_t* at) const {
        if (written) written(context, at, kHeaderBytes);
    }

    bool Carries(std::uint32_t id, std::uint32_t width) const {
        const std::int32_t offset = ElementAttributeOffset(element, id);
        return offset >= 0 && static_cast<std::uint64_t>(offset) + width <= particleSize;
    }
    // A written attribute also keeps off the engine's pointers (parent link, proxy).
    bool Writes(std::uint32_t id, std::uint32_t width) const {
        if (!Carries(id, width)) return false;
        const std::uint64_t at = static_cast<std::uint32_t>(ElementAttributeOffset(element, id));
        for (const std::uint32_t pointer : {27u, 58u}) {
            const std::int32_t p = ElementAttributeOffset(element, pointer);
            if (p >= 0 && at < static_cast<std::uint64_t>(p) + 8 && static_cast<std::uint64_t>(p) < at + width) return false;
        }
        return true;
    }
    // The record lies in the block, word-aligned (expressions are read as words), off the
    // element's own fields.
    bool Record(const std::uint8_t* at, std::uint64_t bytes) const {
        if (at < begin || at > end || bytes > static_cast<std::uint64_t>(end - at) || (at - begin) % 4 != 0) return false;
        return !(at < element + kElementOwnBytes && element < at + bytes);
    }
    const std::uint8_t* Link(const std::uint8_t* field) const {
        const std::int32_t offset = EffectI32(field);
        return offset == 0 ? nullptr : field + offset;
    }
    bool Expression(const std::uint8_t* object) const {
        const std::uint64_t words = static_cast<std::uint64_t>(end - object - kHeaderBytes) / 4;
        return VerifyEffectExpression(CodeAt(object), static_cast<std::uint32_t>(words < 0xFFFFFFFFu ? words : 0xFFFFFFFFu),
                                      ExpressionType::Vector, particle, end, nullptr) == ExpressionVerifyResult::Ok;
    }
    static constexpr std::uint32_t kElementOwnBytes = 548;
};

// A field object of kind 0 linking to a force field item of the block.
bool VerifyFieldObject(const MotionCheck& c, const std::uint8_t* o) {
    if (!o || !c.Record(o, kHeaderBytes + 4) || KindOf(o) != 0 || !c.Carries(kPositionAttr, 16)) return false;
    const std::uint8_t* field = c.Link(o + kHeaderBytes);
    return field && VerifyForceFieldItem(field, c.begin, c.end);
}

bool VerifyForce(const MotionCheck& c, const std::uint8_t* f) {
    if (!f || !c.Record(f, kHeaderBytes)) return false;
    c.Written(f);
    const auto fieldOk = [&] { return c.Record(f, kHeaderBytes + 4) && VerifyFieldObject(c, c.Link(f + kHeaderBytes)); };
    switch (KindOf(f)) {
    case ForceWind: return fieldOk() && c.Carries(kVelocityAttr, 16) && c.Carries(kDragAttr, 4);
    case ForceFieldAcceleration: return fieldOk() && c.Carries(kMassAttr, 4);
    case ForceField: return fieldOk() && c.Carries(kStrengthAttr, 4);
    case ForceFieldValue: return fieldOk();
    case ForceGravity: return c.Record(f, 32) && c.Carries(kMassAttr, 4);
    case ForceConstant: return c.Record(f, 32);
    case ForceLinearDrag: return c.Carries(kVelocityAttr, 16) && c.Carries(kDragAttr, 4);
    case ForceNoise:
        return c.Record(f, 28) && EffectU32(f + kHeaderBytes) <= kFractalNoiseMaxOctaves && c.Carries(kAgeAttr, 4) &&
               c.Carries(kIndexAttr, 4);
    case ForceStableDrag:
        return c.Carries(kVelocityAttr, 16) && c.Carries(kDragAttr, 4) && c.Carries(kMassAttr, 4);
    case ForceSpeedDrag:
        return c.Record(f, 20) && c.Carries(kVelocityAttr, 16) && c.Carries(kDragAttr, 4) && c.Carries(kMassAttr, 4);
    case ForceExpression: return c.Record(f, kHeaderBytes + 4) && c.Expression(f);
    default: return false; // fields and frames are not built
    }
}

bool VerifyMotion(const MotionCheck& c, const std::uint8_t* m, std::uint32_t depth) {
    if (!m || depth >= kMotionMaxDepth || !c.Record(m, kHeaderBytes)) return false;
    c.Written(m);
    switch (KindOf(m)) {
    case MotionIntegrate: {
        if (!c.Record(m, kHeaderBytes + 4)) return false;
        const std::uint32_t count = EffectU32(m + kHeaderBytes);
        if (count > 16 || !c.Record(m, kHeaderBytes + 4 + 4ull * count)) return false;
        if (!c.Writes(kPositionAttr, 16) || !c.Writes(kVelocityAttr, 16) || !c.Carries(kMassAttr, 4)) return false;
        for (std::uint32_t k = 0; k < count; ++k)
            if (!VerifyForce(c, c.Link(m + kHeaderBytes + 4 + 4 * k))) return false;
        return true;
    }
    case MotionExpressionPosition:
    case MotionExpressionVelocity:
        return c.Record(m, kHeaderBytes + 4) && c.Writes(kPositionAttr, 16) && c.Expression(m);
    case MotionNone: return true;
    case MotionAdvect:
        return c.Record(m, kHeaderBytes + 4) && c.Writes(kPositionAttr, 16) &&
               VerifyFieldObject(c, c.Link(m + kHeaderBytes));
    case MotionLocalToWorld:
        if (ElementFlags(c.element) & kElementRescalesSizes)
            for (int r = 0; r < 2; ++r) {
                const bool present = ElementAttributeOffset(c.element, kSizeAttrs[r]) >= 0 &&
                                     ElementAttributeOffset(c.element, kBaseSizeAttrs[r]) >= 0;
                if (present && (!c.Writes(kSizeAttrs[r], 4) || !c.Carries(kBaseSizeAttrs[r], 4))) return false;
            }
        return c.Record(m, kHeaderBytes + 4) && c.Writes(kWorldAttr, 16) && c.Carries(kPositionAttr, 16) &&
               c.Carries(kSpawnMatrixAttr, 64) && VerifyMotion(c, c.Link(m + kHeaderBytes), depth + 1);
    case MotionVelocityFromDisplacement:
        return c.Record(m, kHeaderBytes + 4) && c.Carries(kPositionAttr, 16) && c.Writes(kVelocityAttr, 16) &&
               VerifyMotion(c, c.Link(m + kHeaderBytes), depth + 1);
    case MotionWithRotation:
        return c.Record(m, kHeaderBytes + 20) && VerifyMotion(c, c.Link(m + kHeaderBytes + 16), depth + 1) &&
               VerifyRotationObject(c.Link(m + kHeaderBytes), c.element, c.begin, c.end, c.particleSize, depth + 1,
                                    c.written, c.context);
    case MotionFrameInverse:
        return c.Record(m, kHeaderBytes + 4) && c.Carries(kFrameAttr, 64) && c.Writes(kInverseFrameAttr, 64) &&
               VerifyMotion(c, c.Link(m + kHeaderBytes), depth + 1);
    default: return false; // advection, owners, rotation and callbacks are not built
    }
}

} // namespace

bool VerifyMotionObject(const std::uint8_t* object, const std::uint8_t* element, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, std::uint32_t particleSize, MotionSpanVisit written,
                        void* context) {
    const MotionCheck c{element, blockBegin, blockEnd, particleSize, ExpressionInputShape{particleSize}, written, context};
    return VerifyMotion(c, object, 0);
}

void ClearMotionObjectRuntime(std::uint8_t* object) {
    for (std::uint32_t depth = 0; object && depth < kMotionMaxDepth; ++depth) {
        std::memset(object + 8, 0, 8);
        const std::int32_t kind = KindOf(object);
        if (kind == MotionIntegrate) {
            const std::uint32_t count = EffectU32(object + kHeaderBytes);
            for (std::uint32_t k = 0; k < count; ++k)
                std::memset(ResolveMotionLink(object + kHeaderBytes + 4 + 4 * k) + 8, 0, 8);
            return;
        }
        if (kind == MotionWithRotation) {
            std::memset(ResolveMotionLink(object + kHeaderBytes) + 8, 0, 8);
            object = ResolveMotionLink(object + kHeaderBytes + 16);
            continue;
        }
        if (kind != MotionLocalToWorld && kind != MotionVelocityFromDisplacement && kind != MotionFrameInverse) return;
        object = Nested(object);
    }
}

} // namespace fzgl
