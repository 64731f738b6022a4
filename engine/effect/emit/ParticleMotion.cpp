/*
 * Moves particles by walking a tree of motion records, each of which carries a kind number that
 * picks a bind and an apply function from a table. Wrapper motions run their nested motion first
 * and then derive something from its result, such as a world position, a velocity or an inverse
 * frame; the integrating motion at a leaf sums a list of forces, which may sample field objects.
 * Load code verifies a tree before use, because the apply functions index tables and dereference
 * attributes without checking. Binding prepares a tree from its children upward and stores a
 * dispatch pointer in each motion and force record, and clearing zeroes those pointers again.
 * Particle state lives in attributes whose offsets come from the element.
 */
#include "engine/effect/emit/ParticleMotion.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/FieldObject.h"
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
// Entry r here pairs with entry r of the base sizes and with row r of the world matrix, so the two
// arrays must keep the same order.
constexpr std::uint32_t kSizeAttrs[2] = {33, 34};
constexpr std::uint32_t kBaseSizeAttrs[2] = {61, 62};
constexpr std::uint32_t kIndexAttr = 57;
constexpr std::uint32_t kOwnerAttr = 27;
// A byte offset inside the owner object, unlike the attribute ids around it.
constexpr std::uint32_t kOwnerWorld = 16;
// Element flags half-word bit 0 (element + 10): the world write-back rescales sizes.
constexpr std::uint32_t kElementRescalesSizes = 0x10000;
// Record header: the kind is at +4 and the 8-byte dispatch pointer at +8, so a kind's own data
// starts at +16.
constexpr std::uint32_t kHeaderBytes = 16;

// Null when the element does not carry the attribute. Most callers use the result unchecked and
// depend on the load check having demanded that attribute for their kind.
std::uint8_t* Attr(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    const std::int32_t offset = ElementAttributeOffset(element, id);
    return offset < 0 ? nullptr : particle + offset;
}
float AttrF(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    return EffectF32(Attr(element, particle, id));
}
// Copied with memcpy, so neither the record nor the particle needs 16-byte alignment here.
void Load4(float* out, const std::uint8_t* at) { std::memcpy(out, at, 16); }
void Store4(std::uint8_t* at, const float* v) { std::memcpy(at, v, 16); }
float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
std::int32_t KindOf(const std::uint8_t* object) { return EffectI32(object + 4); }
// Tested by the wrapper kinds 5 to 10 before they run their nested motion; the leaf kinds do not
// test it. A frozen particle therefore stops moving in its local space while the wrapper's own
// work goes on.
bool Frozen(std::uint8_t* particle) { return (ParticleLinks(particle)->state & kParticleMotionFrozen) != 0; }
const std::uint32_t* CodeAt(const std::uint8_t* object) {
    return reinterpret_cast<const std::uint32_t*>(object + kHeaderBytes);
}
// Valid for kinds with a single link at +16. Kind 9 keeps its rotation there and its motion at
// +32, so it must not use this.
std::uint8_t* Nested(std::uint8_t* object) { return ResolveMotionLink(object + kHeaderBytes); }

void NoBind(std::uint8_t*) {}
void NoMotion(std::uint8_t*, std::uint8_t*, std::uint8_t*, float) {}

// ---- motions -----------------------------------------------------------------------
void BindIntegrate(std::uint8_t* object) {
    // The data is a count at +16 followed by that many 4-byte links from +20, so link k sits at 20
    // + 4k.
    const std::uint32_t count = EffectU32(object + kHeaderBytes);
    for (std::uint32_t k = 0; k < count; ++k) BindForceObject(ResolveMotionLink(object + kHeaderBytes + 4 + 4 * k));
}
// Velocity first, then the position with the new velocity.
void ApplyIntegrate(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    // Also protects the forces: several divide by dt, so they must not run on a zero step. Written
    // as a negated comparison so that a NaN step returns too.
    if (!(dt > kMotionMinStep)) return;
    // Forces only add to this sum, so it has to start at zero. All of them are summed before the
    // new velocity is stored, so each one sees the velocity from before the step.
    float force[4] = {};
    const std::uint32_t count = EffectU32(object + kHeaderBytes);
    for (std::uint32_t k = 0; k < count; ++k)
        ApplyForceObject(ResolveMotionLink(object + kHeaderBytes + 4 + 4 * k), element, particle, force, dt);
    std::uint8_t* v = Attr(element, particle, kVelocityAttr);
    std::uint8_t* p = Attr(element, particle, kPositionAttr);
    // The sum is a force, so the mass is divided out once here. From rest with mass 2, dt 0.1 and
    // a force of -20 on y, step is 0.05, the velocity becomes -1 and the position moves by -0.1.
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
    // Starting from the current position means that a component the expression leaves unwritten
    // keeps its old value.
    Load4(v, p);
    EvaluateVectorExpression(CodeAt(object), particle, v);
    Store4(p, v);
}
// The expression's result is a velocity used for this step only: it moves the position but is not
// stored in the velocity attribute. Components it leaves unwritten count as zero.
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
// The owner's world matrix (identity for a particle without an owner).
Matrix44 OwnerWorld(const std::uint8_t* element, std::uint8_t* particle) {
    Matrix44 m;
    Matrix44Identity(&m);
    const std::uint8_t* owner = nullptr;
    std::memcpy(&owner, Attr(element, particle, kOwnerAttr), sizeof owner);
    if (owner) std::memcpy(m.m, owner + kOwnerWorld, 64);
    return m;
}
// Selects the matrix at compile time; each value is one entry of the motion table, kinds 5 to 7 in
// this order.
enum WorldSource { WorldFromSpawn, WorldFromOwner, WorldFromSpawnThenOwner };
// Kinds 5-7: the nested motion (unless frozen), then the world position through the
// spawn matrix, the owner's world matrix or both, and with the element's flag the sizes
// from the rows of that matrix.
template <WorldSource Source>
void ApplyWorldWrite(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    // Only the nested motion is skipped when frozen. The world position is still rebuilt below, so
    // a frozen particle keeps following a moving owner.
    if (!Frozen(particle)) ApplyMotionObject(Nested(object), element, particle, dt);
    Matrix44 m;
    if (Source == WorldFromOwner) {
        m = OwnerWorld(element, particle);
    } else {
        std::memcpy(m.m, Attr(element, particle, kSpawnMatrixAttr), 64);
        if (Source == WorldFromSpawnThenOwner) {
            // Both operands are copied because m is also the output of the product.
            const Matrix44 spawn = m, owner = OwnerWorld(element, particle);
            Matrix44Product(&m, &spawn, &owner);
        }
    }
    Vector4 local, world;
    // The local position is read after the nested motion and left unchanged; the result goes to a
    // separate attribute, so the transform never accumulates from step to step.
    std::memcpy(&local, Attr(element, particle, kPositionAttr), 16);
    Vector4Transform(&world, &m, &local);
    std::memcpy(Attr(element, particle, kWorldAttr), &world, 16);
    if (!(ElementFlags(element) & kElementRescalesSizes)) return;
    for (int r = 0; r < 2; ++r) {
        std::uint8_t* size = Attr(element, particle, kSizeAttrs[r]);
        std::uint8_t* base = Attr(element, particle, kBaseSizeAttrs[r]);
        // Scales the base size, not the current one, so repeated steps do not compound. A matrix
        // row of length 2 with a base size of 0.5 gives 1 on each step. An axis missing either
        // attribute is skipped.
        if (size && base) SetEffectF32(size, Vector3Length(&m.Row(r)) * EffectF32(base));
    }
}
void ApplyVelocityFromDisplacement(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    // Too small a step to divide by: the nested motion still runs, but the stored velocity is not
    // replaced by a displacement.
    if (!(dt > kMotionMinStep)) {
        if (!Frozen(particle)) ApplyMotionObject(Nested(object), element, particle, dt);
        return;
    }
    std::uint8_t* p = Attr(element, particle, kPositionAttr);
    float old[4], now[4], velocity[4];
    Load4(old, p);
    if (!Frozen(particle)) ApplyMotionObject(Nested(object), element, particle, dt);
    Load4(now, p);
    // Replaces any velocity the nested motion stored with the one actually travelled: moving from
    // 1 to 1.5 in 0.25 gives 2. For a frozen particle old and now are equal, so its velocity
    // becomes zero.
    for (int c = 0; c < 4; ++c) velocity[c] = (now[c] - old[c]) / dt;
    Store4(Attr(element, particle, kVelocityAttr), velocity);
}
// Kind 9: the rotation object at +16 turns the frame after the nested motion at +32.
void BindWithRotation(std::uint8_t* object) {
    BindMotionObject(ResolveMotionLink(object + kHeaderBytes + 16));
    BindRotationObject(ResolveMotionLink(object + kHeaderBytes));
}
// The rotation runs after the motion, so whatever it reads from the particle already belongs to
// this step. It also runs for a frozen particle, which keeps turning in place.
void ApplyWithRotation(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    if (!Frozen(particle)) ApplyMotionObject(ResolveMotionLink(object + kHeaderBytes + 16), element, particle, dt);
    ApplyRotationObject(ResolveMotionLink(object + kHeaderBytes), element, particle, dt);
}
// The inverse is taken after the nested motion, which may turn the frame. Forces inside that
// nested motion therefore still read the inverse stored by an earlier step.
void ApplyFrameInverse(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    if (!Frozen(particle)) ApplyMotionObject(Nested(object), element, particle, dt);
    Matrix44 frame, inverse;
    std::memcpy(frame.m, Attr(element, particle, kFrameAttr), 64);
    Matrix44InverseOrthonormal(&inverse, &frame);
    // Pins the last column to 0, 0, 0, 1 so that the stored inverse is affine whatever the fourth
    // components of the frame hold.
    inverse.m[0][3] = inverse.m[1][3] = inverse.m[2][3] = 0.0f;
    inverse.m[3][3] = 1.0f;
    std::memcpy(Attr(element, particle, kInverseFrameAttr), inverse.m, 64);
}

// ---- field objects -----------------------------------------------------------------
void FieldAt(std::uint8_t* object, std::uint32_t linkAt, std::uint8_t* element, std::uint8_t* particle, float* out) {
    ApplyFieldObject(ResolveMotionLink(object + linkAt), element, particle, out);
}
void FieldOf(std::uint8_t* force, std::uint8_t* element, std::uint8_t* particle, float* out) {
    FieldAt(force, kHeaderBytes, element, particle, out);
}
void BindFieldAt16(std::uint8_t* object) { BindFieldObject(ResolveMotionLink(object + kHeaderBytes)); }
// For the forces that keep parameters at +16 and their field link at +32; the bind, apply, verify
// and clear code must agree on this place.
void BindFieldAt32(std::uint8_t* object) { BindFieldObject(ResolveMotionLink(object + kHeaderBytes + 16)); }

// The field value is used directly as a velocity: mass and the velocity attribute play no part,
// and the velocity is not updated.
void ApplyAdvect(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    float f[4], position[4];
    FieldOf(object, element, particle, f);
    std::uint8_t* p = Attr(element, particle, kPositionAttr);
    Load4(position, p);
    for (int c = 0; c < 4; ++c) position[c] += f[c] * dt;
    Store4(p, position);
}

// ---- forces ------------------------------------------------------------------------
void Velocity(const std::uint8_t* element, std::uint8_t* particle, float* v) {
    Load4(v, Attr(element, particle, kVelocityAttr));
}
// Despite its name, acc collects force. Multiplying by the mass cancels the division in the
// integration, so every mass falls alike: mass 2 under -10 adds -20, and dt / 2 turns that back
// into -10 dt.
void ApplyGravity(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    const float m = AttrF(element, particle, kMassAttr);
    for (int c = 0; c < 4; ++c) acc[c] += m * EffectF32(object + kHeaderBytes + 4 * c);
}
// Not scaled by mass, so a heavier particle is accelerated less than by the gravity kind.
void ApplyConstant(std::uint8_t* object, std::uint8_t*, std::uint8_t*, float* acc, float) {
    for (int c = 0; c < 4; ++c) acc[c] += EffectF32(object + kHeaderBytes + 4 * c);
}
void ApplyLinearDrag(std::uint8_t*, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float v[4];
    Velocity(element, particle, v);
    const float k = AttrF(element, particle, kDragAttr);
    for (int c = 0; c < 4; ++c) acc[c] += -k * v[c];
}
// Drag on the velocity relative to the field: it vanishes once the particle moves with the field.
// This is the explicit form, so when k dt exceeds the mass a step carries the velocity past the
// field's.
void ApplyWind(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float f[4], v[4];
    FieldOf(object, element, particle, f);
    Velocity(element, particle, v);
    const float k = AttrF(element, particle, kDragAttr);
    for (int c = 0; c < 4; ++c) acc[c] += k * (f[c] - v[c]);
}
// Scaled by the mass so that the field acts as an acceleration, independent of how heavy the
// particle is.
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
// The table is shared rather than held by the object, and the constant seed makes each bind
// request the same one.
void BindNoise(std::uint8_t*) { SeedNoiseVectorTable(0); }
void ApplyNoise(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    const std::uint32_t octaves = EffectU32(object + kHeaderBytes);
    // Noise runs along the particle's age times the frequency at +20. The particle's index goes in
    // as well, so particles of equal age need not share one path.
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
    // After the integration the velocity is v * m / (m + k dt). With k 10, mass 1 and dt 0.5 it
    // drops to a sixth, where the explicit drag would give v * (1 - 5), a reversal to -4v.
    const float f = k * m / (k * dt + m);
    for (int c = 0; c < 4; ++c) acc[c] += -v[c] * f;
}
void ApplySpeedDrag(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float v[4];
    Velocity(element, particle, v);
    const float k = AttrF(element, particle, kDragAttr), m = AttrF(element, particle, kMassAttr);
    const float b = EffectF32(object + kHeaderBytes);
    // The drag grows with speed: for tiny steps f tends to k * (1 + speed / b), so at speed b it
    // is twice the plain drag. With speed 2, b 2, k 1, mass 1 and dt 0.5, r is 4, f is 4 / (2 + 2)
    // = 1, and the speed falls from 2 to 1.
    const float r = (Length3(v) + b) * k;
    const float f = r * m / (b * m + r * dt);
    for (int c = 0; c < 4; ++c) acc[c] += -v[c] * f;
}
float MotionDot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross3(float* out, const float* a, const float* b) {
    // Built in a temporary first, so out may be the same array as a or b.
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}
// The part of v across the field's direction f (all four components).
void Across(float* p, const float* v, const float* f) {
    // Removes the projection on f: v (3, 4, 0) with f (0, 2, 0) gives t = 8 / 4 = 2 and leaves (3,
    // 0, 0). The factor divides by the squared length of f, so f need not be normalised but must
    // not be zero.
    const float t = MotionDot3(v, f) / MotionDot3(f, f);
    for (int c = 0; c < 4; ++c) p[c] = v[c] - f[c] * t;
}
// Kind 6: the velocity across the field turned toward v x f by the strength; divisions
// follow IEEE (a zero field gives no finite answer, as the data never asks for one).
void ApplySwirl(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float f[4], v[4], p[4], vf[3], n[3];
    FieldOf(object, element, particle, f);
    Velocity(element, particle, v);
    Across(p, v, f);
    Cross3(vf, v, f);
    const float s = AttrF(element, particle, kStrengthAttr);
    float pa[3];
    for (int c = 0; c < 3; ++c) pa[c] = p[c] * dt, n[c] = pa[c] + vf[c] * s * dt;
    const float lp = Length3(pa), ln = Length3(n);
    // The turned vector is rescaled to the length it had before the turn, so in these three
    // components the turn changes direction and not size.
    for (int c = 0; c < 3; ++c) acc[c] += n[c] / ln * lp - pa[c];
    acc[3] += p[3] * dt * lp - p[3] * dt;
}
// Kind 7: the same turn as a mass-scaled force; nothing when the field or the velocity
// across it is too small.
void ApplyMassSwirl(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float f[4], v[4], p[4], vf[3], n[3];
    FieldOf(object, element, particle, f);
    // Checked before Across, which divides by this same squared length.
    if (!(MotionDot3(f, f) > kMotionMinStep)) return;
    Velocity(element, particle, v);
    Across(p, v, f);
    const float lp = Length3(p);
    if (!(lp > kMotionMinStep)) return;
    Cross3(vf, v, f);
    const float m = AttrF(element, particle, kMassAttr), s = AttrF(element, particle, kStrengthAttr);
    // The factor m / dt is the inverse of the step the integration applies, so the bracketed
    // difference below arrives as exactly that change of velocity.
    const float e = dt / m, scale = m / dt;
    for (int c = 0; c < 3; ++c) n[c] = p[c] + vf[c] * s * e;
    const float ln = Length3(n);
    // With p (3, 0, 0), vf (0, 0, 6), strength 0.5 and e 1, n is (3, 0, 3). Rescaled to length 3
    // it is about (2.12, 0, 2.12), so the motion across the field turns by 45 degrees and keeps
    // its speed.
    for (int c = 0; c < 3; ++c) acc[c] += scale * (n[c] / ln * lp - p[c]);
    acc[3] += scale * (p[3] * lp - p[3]);
}
void ApplyStableWind(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float f[4], v[4];
    FieldOf(object, element, particle, f);
    Velocity(element, particle, v);
    const float k = AttrF(element, particle, kDragAttr), m = AttrF(element, particle, kMassAttr);
    // The same implicit factor as the stable drag, applied to the lead of the field, so a large
    // step approaches the field's velocity without passing it.
    const float g = k * m / (k * dt + m);
    for (int c = 0; c < 4; ++c) acc[c] += (f[c] - v[c]) * g;
}
void ApplySpeedWind(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float f[4], v[4], g[4];
    // The data at +16 is the speed constant b, so the field link is at +32.
    FieldAt(object, kHeaderBytes + 16, element, particle, f);
    Velocity(element, particle, v);
    for (int c = 0; c < 4; ++c) g[c] = f[c] - v[c];
    // From here on this is the speed-dependent drag with g, the velocity relative to the field, in
    // place of v.
    const float k = AttrF(element, particle, kDragAttr), m = AttrF(element, particle, kMassAttr);
    const float b = EffectF32(object + kHeaderBytes);
    const float r = (Length3(g) + b) * k;
    const float h = r * m / (b * m + r * dt);
    for (int c = 0; c < 4; ++c) acc[c] += g[c] * h;
}
// Kinds 14 and 16: drag per axis of the particle's frame, implicit per axis, on the
// velocity (drag) or on the field's lead over it (wind).
void AxisDragOf(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, const float* u4, float sign,
                float* acc, float dt) {
    Matrix44 frame, inverse;
    std::memcpy(frame.m, Attr(element, particle, kFrameAttr), 64);
    std::memcpy(inverse.m, Attr(element, particle, kInverseFrameAttr), 64);
    const float m = AttrF(element, particle, kMassAttr), k = AttrF(element, particle, kDragAttr);
    // Undoes the integration's dt / m, so the loops below can work in changes of velocity. The
    // sign is -1 to brake the particle's own velocity and 1 to pull it toward the field.
    const float scale = sign * m / dt, damping = m / (dt * k);
    float u[3];
    // Row vector times the inverse: brings the vector into the frame's axes. It reads the stored
    // inverse, so that attribute has to belong to the stored frame.
    for (int j = 0; j < 3; ++j) u[j] = u4[0] * inverse.m[0][j] + u4[1] * inverse.m[1][j] + u4[2] * inverse.m[2][j];
    for (int i = 0; i < 3; ++i) {
        const float b = EffectF32(object + kHeaderBytes + 4 * i);
        // The implicit share removed along one axis. With mass 1, k 2 and dt 0.5 the damping is 1,
        // so a coefficient of 3 takes 3 / 4 of that component and a coefficient of 0 leaves the
        // axis undamped.
        u[i] = u[i] * b / (b + damping);
    }
    for (int c = 0; c < 3; ++c) acc[c] += scale * (u[0] * frame.m[0][c] + u[1] * frame.m[1][c] + u[2] * frame.m[2][c]);
    acc[3] += scale * u4[3];
}
void ApplyAxisDrag(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float v[4];
    Velocity(element, particle, v);
    AxisDragOf(object, element, particle, v, -1.0f, acc, dt);
}
void ApplyAxisWind(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float f[4], v[4];
    // The three axis coefficients fill +16 to +27, which is why the link is at +32.
    FieldAt(object, kHeaderBytes + 16, element, particle, f);
    Velocity(element, particle, v);
    for (int c = 0; c < 4; ++c) f[c] -= v[c];
    AxisDragOf(object, element, particle, f, 1.0f, acc, dt);
}
void BindExpression(std::uint8_t*) { PrepareExpression(); }
void ApplyExpressionForce(std::uint8_t* object, std::uint8_t*, std::uint8_t* particle, float* acc, float) {
    // Zeroed so that a component the expression leaves unwritten adds no force.
    alignas(16) float v[4] = {};
    EvaluateVectorExpression(CodeAt(object), particle, v);
    for (int c = 0; c < 4; ++c) acc[c] += v[c];
}

// Kind 11 is never a record's own kind: it is the pair a restart stores for an element
// with a per-particle callback, and it runs the object's own kind.
void BindThenCallback(std::uint8_t* object) { MotionOps[KindOf(object)].bind(object); }
void ApplyThenCallback(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    MotionOps[KindOf(object)].apply(object, element, particle, dt);
    // The callback is read from the element on each step and runs after the motion, so it sees the
    // moved particle. A null one leaves just the motion.
    ParticleElementCallback callback;
    std::memcpy(&callback, element + element::kCallback, sizeof callback);
    if (callback) callback(element, particle, dt);
}

} // namespace

// Indexed by the kind stored in the records, so the order is part of the data format. The callback
// pair has to stay last, since the dispatch code finds it at kMotionKindCount - 1.
const MotionPair MotionOps[kMotionKindCount] = {
    {BindIntegrate, ApplyIntegrate},
    {BindFieldAt16, ApplyAdvect},
    {NoBind, ApplyExpressionPosition},
    {NoBind, NoMotion},
    {NoBind, ApplyExpressionVelocity},
    {BindNested, ApplyWorldWrite<WorldFromSpawn>},
    {BindNested, ApplyWorldWrite<WorldFromOwner>},
    {BindNested, ApplyWorldWrite<WorldFromSpawnThenOwner>},
    {BindNested, ApplyVelocityFromDisplacement},
    {BindWithRotation, ApplyWithRotation},
    {BindNested, ApplyFrameInverse},
    {BindThenCallback, ApplyThenCallback},
};

// Indexed by the force kind. The bind entry must match the place from which the apply function
// takes its field link: +16 for most field forces, +32 for kinds 13 and 16.
const ForcePair ForceOps[kForceKindCount] = {
    {NoBind, ApplyGravity},
    {NoBind, ApplyConstant},
    {NoBind, ApplyLinearDrag},
    {BindFieldAt16, ApplyWind},
    {BindFieldAt16, ApplyFieldAcceleration},
    {BindFieldAt16, ApplyFieldForce},
    {BindFieldAt16, ApplySwirl},
    {BindFieldAt16, ApplyMassSwirl},
    {BindFieldAt16, ApplyFieldValue},
    {BindNoise, ApplyNoise},
    {NoBind, ApplyStableDrag},
    {BindFieldAt16, ApplyStableWind},
    {NoBind, ApplySpeedDrag},
    {BindFieldAt32, ApplySpeedWind},
    {NoBind, ApplyAxisDrag},
    {BindExpression, ApplyExpressionForce},
    {BindFieldAt32, ApplyAxisWind},
};

std::int32_t GetMotionObjectKind(const std::uint8_t* object) { return KindOf(object); }

// A stored zero means no link and gives null. The bind and apply code does not test for that; the
// load check refuses a tree in which a required link is empty.
std::uint8_t* ResolveMotionLink(std::uint8_t* field) { return EffectI32(field) ? EffectLinkTarget(field) : nullptr; }

void BindMotionObject(std::uint8_t* object) {
    const MotionPair* pair = &MotionOps[KindOf(object)];
    pair->bind(object);
    std::memcpy(object + 8, &pair, sizeof pair);
}
// Changes the stored pair without binding again, so the object should already be bound. Only the
// object passed in is switched; nested motions keep their own dispatch.
void SetMotionDispatch(std::uint8_t* object, bool withCallback) {
    const MotionPair* pair = withCallback ? &MotionOps[kMotionKindCount - 1] : &MotionOps[KindOf(object)];
    std::memcpy(object + 8, &pair, sizeof pair);
}
void BindForceObject(std::uint8_t* object) {
    const ForcePair* pair = &ForceOps[KindOf(object)];
    pair->bind(object);
    std::memcpy(object + 8, &pair, sizeof pair);
}
// The stored pointer is only compared, never called: the callback pair is the one a
// restart may store, every other object runs by its kind.
void ApplyMotionObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    // A cleared or differing pointer simply selects the dispatch by kind, so an object whose
    // pointer was zeroed can still be applied.
    const MotionPair* stored;
    std::memcpy(&stored, object + 8, sizeof stored);
    if (stored == &MotionOps[kMotionKindCount - 1]) ApplyThenCallback(object, element, particle, dt);
    else MotionOps[KindOf(object)].apply(object, element, particle, dt);
}
void ApplyForceObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float* accumulator, float dt) {
    ForceOps[KindOf(object)].apply(object, element, particle, accumulator, dt);
}

// ---- load check --------------------------------------------------------------------
bool VerifyForceObject(const MotionTreeCheck& c, const std::uint8_t* f, std::uint32_t depth) {
    // The header is checked before the kind is read from it.
    if (!f || !c.Header(f)) return false;
    const auto fieldAt = [&](std::uint32_t at) {
        // Requiring at + 4 bytes covers the link itself and all that precedes it. For a link at
        // +32 this is 36 bytes, which includes the parameters at +16, so kinds 13 and 16 need no
        // separate size check.
        return c.Record(f, at + 4) && VerifyFieldObject(c, c.Link(f + at), depth + 1);
    };
    const bool velocity = c.Carries(kVelocityAttr, 16), drag = c.Carries(kDragAttr, 4), mass = c.Carries(kMassAttr, 4);
    const bool strength = c.Carries(kStrengthAttr, 4);
    const bool frames = c.Carries(kFrameAttr, 64) && c.Carries(kInverseFrameAttr, 64);
    switch (KindOf(f)) {
    // 16 bytes of header plus a four-float vector.
    case ForceGravity: return c.Record(f, 32) && mass;
    case ForceConstant: return c.Record(f, 32);
    case ForceLinearDrag: return velocity && drag;
    case ForceWind: return fieldAt(kHeaderBytes) && velocity && drag;
    case ForceFieldAcceleration: return fieldAt(kHeaderBytes) && mass;
    case ForceField: return fieldAt(kHeaderBytes) && strength;
    case ForceSwirl: return fieldAt(kHeaderBytes) && velocity && strength;
    case ForceMassSwirl: return fieldAt(kHeaderBytes) && velocity && strength && mass;
    case ForceFieldValue: return fieldAt(kHeaderBytes);
    case ForceNoise:
        // 28 bytes hold the octave count, the frequency and the strength. The cap on octaves
        // bounds the work done per particle on each step.
        return c.Record(f, 28) && EffectU32(f + kHeaderBytes) <= kFractalNoiseMaxOctaves && c.Carries(kAgeAttr, 4) &&
               c.Carries(kIndexAttr, 4);
    case ForceStableDrag: return velocity && drag && mass;
    case ForceStableWind: return fieldAt(kHeaderBytes) && velocity && drag && mass;
    case ForceSpeedDrag: return c.Record(f, 20) && velocity && drag && mass;
    case ForceSpeedWind: return fieldAt(kHeaderBytes + 16) && velocity && drag && mass;
    case ForceAxisDrag: return c.Record(f, 28) && velocity && drag && mass && frames;
    case ForceExpression: return c.Expression(f, kHeaderBytes, ExpressionType::Vector);
    case ForceAxisWind: return fieldAt(kHeaderBytes + 16) && velocity && drag && mass && frames;
    default: return false;
    }
}

namespace {

bool VerifyMotion(const MotionTreeCheck& c, const std::uint8_t* m, std::uint32_t depth) {
    // The depth limit also ends the recursion when links form a loop.
    if (!m || depth >= kMotionMaxDepth || !c.Header(m)) return false;
    const auto nested = [&] { return c.Record(m, kHeaderBytes + 4) && VerifyMotion(c, c.Link(m + kHeaderBytes), depth + 1); };
    // Kinds 5-7: the world position and, with the element's flag, the sizes it rescales.
    const auto worldWrite = [&] {
        if (ElementFlags(c.element) & kElementRescalesSizes)
            for (int r = 0; r < 2; ++r) {
                // Mirrors the null tests of the world write: an axis without both attributes is
                // skipped there, so it is no reason to refuse the record here.
                const bool present = ElementAttributeOffset(c.element, kSizeAttrs[r]) >= 0 &&
                                     ElementAttributeOffset(c.element, kBaseSizeAttrs[r]) >= 0;
                if (present && (!c.Writes(kSizeAttrs[r], 4) || !c.Carries(kBaseSizeAttrs[r], 4))) return false;
            }
        return c.Writes(kWorldAttr, 16) && c.Carries(kPositionAttr, 16) && nested();
    };
    switch (KindOf(m)) {
    case MotionIntegrate: {
        // The count has to lie inside the block before it is read, and is capped before it sizes
        // the link table. Three forces need 16 + 4 + 12 = 32 bytes.
        if (!c.Record(m, kHeaderBytes + 4)) return false;
        const std::uint32_t count = EffectU32(m + kHeaderBytes);
        if (count > 16 || !c.Record(m, kHeaderBytes + 4 + 4ull * count)) return false;
        // Writes is asked for the attributes a kind stores and Carries for those it only reads; a
        // new kind must keep that distinction.
        if (!c.Writes(kPositionAttr, 16) || !c.Writes(kVelocityAttr, 16) || !c.Carries(kMassAttr, 4)) return false;
        for (std::uint32_t k = 0; k < count; ++k)
            if (!VerifyForceObject(c, c.Link(m + kHeaderBytes + 4 + 4 * k), depth + 1)) return false;
        return true;
    }
    case MotionExpressionPosition:
    case MotionExpressionVelocity:
        return c.Writes(kPositionAttr, 16) && c.Expression(m, kHeaderBytes, ExpressionType::Vector);
    case MotionNone: return true;
    case MotionAdvect:
        return c.Record(m, kHeaderBytes + 4) && c.Writes(kPositionAttr, 16) &&
               VerifyFieldObject(c, c.Link(m + kHeaderBytes), depth + 1);
    case MotionLocalToWorld: return c.Carries(kSpawnMatrixAttr, 64) && worldWrite();
    case MotionParentWorld: return c.Owner() && worldWrite();
    case MotionLocalThenParent: return c.Owner() && c.Carries(kSpawnMatrixAttr, 64) && worldWrite();
    case MotionVelocityFromDisplacement: return c.Carries(kPositionAttr, 16) && c.Writes(kVelocityAttr, 16) && nested();
    case MotionWithRotation:
        // Kind 9 has two links, at +16 and +32, so 36 bytes cover both. The motion and the
        // rotation each count as one level deeper.
        return c.Record(m, kHeaderBytes + 20) && VerifyMotion(c, c.Link(m + kHeaderBytes + 16), depth + 1) &&
               VerifyRotationObject(c, c.Link(m + kHeaderBytes), depth + 1);
    case MotionFrameInverse: return c.Carries(kFrameAttr, 64) && c.Writes(kInverseFrameAttr, 64) && nested();
    default: return false; // kind 11 is a dispatch a restart stores, never a record's kind
    }
}

} // namespace

bool VerifyMotionObject(const std::uint8_t* object, const std::uint8_t* element, const std::uint8_t* blockBegin,
                        const std::uint8_t* blockEnd, std::uint32_t particleSize, MotionSpanVisit written,
                        void* context) {
    const MotionTreeCheck c{element, blockBegin, blockEnd, particleSize, written, context};
    // The root counts as depth 0, so a chain holds at most kMotionMaxDepth motions.
    return VerifyMotion(c, object, 0);
}

namespace {
void ClearForceRuntime(std::uint8_t* force) {
    if (!force) return;
    std::memset(force + 8, 0, 8);
    const std::int32_t kind = KindOf(force);
    // These ranges repeat the link places of the force table; a new field force has to be added
    // here as well, or its field keeps stale runtime data.
    if (kind == ForceSpeedWind || kind == ForceAxisWind) ClearFieldObjectRuntime(ResolveMotionLink(force + kHeaderBytes + 16));
    else if ((kind >= ForceWind && kind <= ForceFieldValue) || kind == ForceStableWind)
        ClearFieldObjectRuntime(ResolveMotionLink(force + kHeaderBytes));
}
} // namespace

void ClearMotionObjectRuntime(std::uint8_t* object) {
    // A loop is enough because each wrapper leads to a single further motion. The depth limit is
    // the one the load check uses, so an accepted chain is cleared to its end.
    for (std::uint32_t depth = 0; object && depth < kMotionMaxDepth; ++depth) {
        std::memset(object + 8, 0, 8);
        const std::int32_t kind = KindOf(object);
        if (kind == MotionIntegrate) {
            const std::uint32_t count = EffectU32(object + kHeaderBytes);
            for (std::uint32_t k = 0; k < count; ++k) ClearForceRuntime(ResolveMotionLink(object + kHeaderBytes + 4 + 4 * k));
            return;
        }
        if (kind == MotionAdvect) {
            ClearFieldObjectRuntime(Nested(object));
            return;
        }
        if (kind == MotionWithRotation) {
            // Kind 9 branches: its rotation is cleared here, and the walk goes on with the motion
            // at +32.
            ClearRotationObjectRuntime(ResolveMotionLink(object + kHeaderBytes));
            object = ResolveMotionLink(object + kHeaderBytes + 16);
            continue;
        }
        // Leaves the loop at the expression kinds and the empty motion, which have no child to
        // follow.
        if (kind < MotionLocalToWorld || kind > MotionFrameInverse) return;
        object = Nested(object);
    }
}

} // namespace fzgl
