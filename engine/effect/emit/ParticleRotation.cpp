/*
 * Turns a particle by a time step: a rotation record, chosen by its kind number, changes the
 * particle's frame or world matrix, and torque records feed the two kinds that integrate an
 * angular velocity. Verification has to accept a record tree before anything else touches it,
 * because binding and applying index the tables by kind and follow links without checks. Binding
 * then prepares expressions, noise, fields and nested records; applying reads and writes the
 * particle's attributes, which hold all state kept between steps. Wrapping kinds run their nested
 * rotation first and then build or adjust the world matrix from its result. Matrices act on row
 * vectors throughout, so a product a * b applies a first.
 */
#include "engine/effect/emit/ParticleRotation.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/FieldObject.h"
#include "engine/effect/emit/FractalNoise.h"
#include "engine/effect/emit/ParticleMotion.h"
#include "engine/effect/expr/AxisAngleMatrix.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/EffectExpressionVerify.h"
#include "engine/math/MathMatrix.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace fzgl {

namespace {

// These are attribute ids, which RotAttr turns into byte offsets through the element; they are not
// offsets themselves. A kind that starts to use another attribute also needs a matching Carries or
// Writes test in VerifyRotation or VerifyTorque.
constexpr std::uint32_t kRotWorldAttr = 5;
constexpr std::uint32_t kRotFrameAttr = 7;
constexpr std::uint32_t kRotInverseAttr = 8;
constexpr std::uint32_t kRotVelocityAttr = 10;
constexpr std::uint32_t kRotAngularAttr = 11;
constexpr std::uint32_t kRotInertiaAttr = 16;
constexpr std::uint32_t kRotAgeAttr = 3;
constexpr std::uint32_t kRotSpawnAttr = 12;
constexpr std::uint32_t kRotPivotAttr = 15;
constexpr std::uint32_t kRotExtraAttr = 18;
constexpr std::uint32_t kRotOwnerAttr = 27;
constexpr std::uint32_t kRotIndexAttr = 57;
// Byte offsets inside the owner, not attribute ids. The world matrix takes 64 bytes from 16, so
// the rows at 80 start right behind it.
constexpr std::uint32_t kRotOwnerWorld = 16;
constexpr std::uint32_t kRotOwnerRows = 80;
// Compared with a squared cosine, so it cuts off at about 2 degrees from parallel or from
// opposite.
constexpr float kRotParallelSquare = 0.9988079f;
// Record fields that belong to a kind start here; the kind sits at byte 4 and the pointer written
// by binding at bytes 8 to 15.
constexpr std::uint32_t kRotHeader = 16;
// Against a squared length this means a length of about 0.00345; LookAlongVelocity compares it
// with plain components instead.
constexpr float kRotSmallSquare = 1.1920929e-5f;
// Compared with 1 - cosine, which puts the limit at about 2.8 degrees.
constexpr float kRotAlignEpsilon = 0.0011920929f;

std::int32_t RotKind(const std::uint8_t* o) { return EffectI32(o + 4); }
// Does not test whether the element has the attribute; the load check has to have established that
// for the kind in use.
std::uint8_t* RotAttr(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    return particle + ElementAttributeOffset(element, id);
}
// A stored 0 means no link. The apply functions use the result without a null test, relying on
// verification having refused missing nested records.
std::uint8_t* RotLink(std::uint8_t* field) { return EffectI32(field) ? EffectLinkTarget(field) : nullptr; }
// Expression code starts at byte 28, the same offset the load check hands to Expression for torque
// kind 8 and rotation kinds 4 and 5.
const std::uint32_t* RotCode(const std::uint8_t* o) { return reinterpret_cast<const std::uint32_t*>(o + 28); }

Matrix44 RotLoadM(const std::uint8_t* at) {
    Matrix44 m;
    std::memcpy(m.m, at, 64);
    return m;
}
void RotStoreM(std::uint8_t* at, const Matrix44& m) { std::memcpy(at, m.m, 64); }
// Row vector times the 3 x 3 part.
void RotTimes3(float* out, const float* v, const Matrix44& m) {
    // The result is gathered in a temporary, so out may be the same array as v; RotTurnRows
    // depends on that.
    float r[3];
    for (int j = 0; j < 3; ++j) r[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j];
    std::memcpy(out, r, sizeof r);
}
void RotCross(float* out, const float* a, const float* b) {
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}
// The matrix S with v x S = a cross v.
Matrix44 RotCrossMatrix(const float* a) {
    Matrix44 s{};
    s.m[2][0] = a[1], s.m[1][0] = -a[2];
    s.m[0][1] = a[2], s.m[2][1] = -a[0];
    s.m[1][2] = a[0], s.m[0][2] = -a[1];
    s.m[3][3] = 1.0f;
    return s;
}
// Multiplies only the 3 x 3 parts. The translation of both inputs is dropped, and the result has a
// zero translation row and a corner of 1.
Matrix44 RotProduct3(const Matrix44& a, const Matrix44& b) {
    Matrix44 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    r.m[3][3] = 1.0f;
    return r;
}
// Has to run after the frame of a rigid body changes: RotWorldInertia and the damping torques
// combine the stored inverse with the frame and need the two to match. It uses the orthonormal
// inverse, so the frame must not carry scale.
void RotRigidInverse(std::uint8_t* element, std::uint8_t* particle) {
    const Matrix44 f = RotLoadM(RotAttr(element, particle, kRotFrameAttr));
    Matrix44 p;
    Matrix44InverseOrthonormal(&p, &f);
    // The frame's fourth column can hold other data (LookAlongVelocity stores the velocity's
    // fourth component there), so it is reset rather than carried into the inverse.
    p.m[0][3] = p.m[1][3] = p.m[2][3] = 0.0f;
    p.m[3][3] = 1.0f;
    RotStoreM(RotAttr(element, particle, kRotInverseAttr), p);
}
// Turns the three axis rows in place; the translation row and the fourth column keep their values.
void RotTurnRows(float* frame, const Matrix44& r) {
    for (int row = 0; row < 3; ++row) RotTimes3(frame + 4 * row, frame + 4 * row, r);
}

// ---- torques -----------------------------------------------------------------------
void NoBindT(std::uint8_t*) {}
// Torques add to acc and never clear it, so several records can share one accumulator. The
// constant is added unturned and thus acts in world axes, while TorqueInFrame takes its constant
// through the frame first. The fourth component is a separate scalar that no matrix touches.
void TorqueConstant(std::uint8_t* o, std::uint8_t*, std::uint8_t*, float* acc, float) {
    for (int c = 0; c < 4; ++c) acc[c] += EffectF32(o + kRotHeader + 4 * c);
}
void TorqueInFrame(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float c[4];
    std::memcpy(c, o + kRotHeader, 16);
    float w[3];
    RotTimes3(w, c, RotLoadM(RotAttr(element, particle, kRotFrameAttr)));
    for (int k = 0; k < 3; ++k) acc[k] += w[k];
    acc[3] += c[3];
}
// Damping has one factor per body axis, so the angular velocity goes to body space, is scaled
// there and comes back. With factors (2, 0, 0) only spin about the body's first axis is slowed,
// however the particle is turned in the world.
void TorqueDamping(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float k[4], av[4], local[3], world[3];
    std::memcpy(k, o + kRotHeader, 16);
    std::memcpy(av, RotAttr(element, particle, kRotAngularAttr), 16);
    RotTimes3(local, av, RotLoadM(RotAttr(element, particle, kRotInverseAttr)));
    for (int i = 0; i < 3; ++i) local[i] *= -k[i];
    RotTimes3(world, local, RotLoadM(RotAttr(element, particle, kRotFrameAttr)));
    for (int i = 0; i < 3; ++i) acc[i] += world[i];
    acc[3] += -av[3] * k[3];
}
// The expression machinery is prepared at bind time, so the apply functions can evaluate straight
// away.
void BindExpressionT(std::uint8_t*) { PrepareExpression(); }
void TorqueExpression(std::uint8_t* o, std::uint8_t*, std::uint8_t* particle, float* acc, float) {
    alignas(16) float v[4] = {};
    EvaluateVectorExpression(RotCode(o), particle, v);
    for (int c = 0; c < 4; ++c) acc[c] += v[c];
}

// The attribute holds a pointer, copied out bytewise. It can be null, and both users test for
// that.
const std::uint8_t* RotOwner(const std::uint8_t* element, std::uint8_t* particle) {
    const std::uint8_t* owner;
    std::memcpy(&owner, RotAttr(element, particle, kRotOwnerAttr), sizeof owner);
    return owner;
}
// Without an owner this gives the identity, so the kinds that go through the owner then leave the
// matrix as it was.
Matrix44 RotOwnerWorld(const std::uint8_t* element, std::uint8_t* particle) {
    Matrix44 m;
    Matrix44Identity(&m);
    if (const std::uint8_t* owner = RotOwner(element, particle)) m = RotLoadM(owner + kRotOwnerWorld);
    return m;
}
// Callers pass an uncleared array, so the field object has to fill every component they read.
void RotField(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* f) {
    ApplyFieldObject(RotLink(o + 32), element, particle, f);
}
// Serves rotations and torques alike, since both keep their field link at byte 32.
void BindFieldR(std::uint8_t* o) { BindFieldObject(RotLink(o + 32)); }
float RotScalarAt(std::uint8_t* particle, std::int32_t offset) { return EffectF32(particle + offset); }
void RotToWorld(float* out, const float* v, std::uint8_t* element, std::uint8_t* particle) {
    RotTimes3(out, v, RotLoadM(RotAttr(element, particle, kRotFrameAttr)));
}

void TorqueField(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float f[4];
    RotField(o, element, particle, f);
    for (int c = 0; c < 4; ++c) acc[c] += f[c];
}
// Works like TorqueDamping, but on the difference between the field and the angular velocity: the
// torque pulls the spin towards the field's value and vanishes once they are equal.
void TorqueFieldDrag(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float k[4], f[4], av[4], lead[3], local[3], world[3];
    std::memcpy(k, o + kRotHeader, 16);
    RotField(o, element, particle, f);
    std::memcpy(av, RotAttr(element, particle, kRotAngularAttr), 16);
    for (int i = 0; i < 3; ++i) lead[i] = f[i] - av[i];
    RotTimes3(local, lead, RotLoadM(RotAttr(element, particle, kRotInverseAttr)));
    for (int i = 0; i < 3; ++i) local[i] *= k[i];
    RotToWorld(world, local, element, particle);
    for (int i = 0; i < 3; ++i) acc[i] += world[i];
    acc[3] += (f[3] - av[3]) * k[3];
}
// The record's vector is crossed with the field in that order; swapping the operands would reverse
// the torque. The fourth component stays untouched.
void TorqueCross(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float c[3], f[4], r[3];
    std::memcpy(c, o + kRotHeader, 12);
    RotField(o, element, particle, f);
    RotCross(r, c, f);
    for (int i = 0; i < 3; ++i) acc[i] += r[i];
}
void TorqueFieldInFrame(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float f[4], w[3];
    RotField(o, element, particle, f);
    RotToWorld(w, f, element, particle);
    for (int i = 0; i < 3; ++i) acc[i] += w[i];
    acc[3] += f[3];
}
void BindNoiseT(std::uint8_t*) { SeedNoiseVectorTable(0); }
// Age times the record's frequency is the position along the noise, and the particle's index is
// passed along so that particles of equal age can get different values. The octave count at byte
// 16 is used unchecked here; VerifyTorque limits it.
void TorqueNoise(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    const float x = EffectF32(RotAttr(element, particle, kRotAgeAttr)) * EffectF32(o + kRotHeader + 4);
    float n[4];
    FractalVectorNoise1D(n, x, EffectU32(o + kRotHeader), EffectU32(RotAttr(element, particle, kRotIndexAttr)));
    const float strength = EffectF32(o + kRotHeader + 8);
    for (int c = 0; c < 4; ++c) acc[c] += n[c] * strength;
}
// Forces have their count at byte 32 because the lever arm occupies the bytes from 16; torque
// lists have their count at byte 16 and links from 20. Verification limits both lists to 16
// entries.
std::uint32_t RotForceCount(const std::uint8_t* o) { return EffectU32(o + 32); }
std::uint8_t* RotForceAt(std::uint8_t* o, std::uint32_t k) { return EffectLinkTarget(o + 36 + 4 * k); }
void BindForcesT(std::uint8_t* o) {
    for (std::uint32_t k = 0; k < RotForceCount(o); ++k) BindForceObject(RotForceAt(o, k));
}
// The lever arm in world space crossed with a force.
void LeverOf(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, const float* force, float* acc) {
    float c[3], arm[3], r[3];
    std::memcpy(c, o + kRotHeader, 12);
    RotToWorld(arm, c, element, particle);
    RotCross(r, arm, force);
    for (int i = 0; i < 3; ++i) acc[i] += r[i];
}
// Forces are first summed into a local accumulator that starts at zero, then crossed with the arm
// once. The fourth component of the sum is dropped.
void TorqueLever(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    float force[4] = {};
    for (std::uint32_t k = 0; k < RotForceCount(o); ++k) ApplyForceObject(RotForceAt(o, k), element, particle, force, dt);
    LeverOf(o, element, particle, force, acc);
}
void BindNestedT(std::uint8_t* o) { BindTorqueObject(RotLink(o + 32)); }
void TorqueScaled(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float dt) {
    std::uint8_t* nested = RotLink(o + 32);
    // The nested torque gets its own zeroed accumulator. Handing it acc directly would scale what
    // earlier torques had already added as well.
    float t[4] = {};
    TorqueOps[RotKind(nested)].apply(nested, element, particle, t, dt);
    // The record stores a byte offset into the particle here, not an attribute id.
    const float s = RotScalarAt(particle, EffectI32(o + kRotHeader));
    for (int c = 0; c < 4; ++c) acc[c] += t[c] * s;
}
void TorqueLeverOnField(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* acc, float) {
    float f[4];
    RotField(o, element, particle, f);
    LeverOf(o, element, particle, f, acc);
}

std::uint32_t RotTorqueCount(const std::uint8_t* o) { return EffectU32(o + kRotHeader); }
std::uint8_t* RotTorqueAt(std::uint8_t* o, std::uint32_t k) { return EffectLinkTarget(o + kRotHeader + 4 + 4 * k); }
// Adds to tau without clearing it, so the caller has to start from zero. An empty list leaves tau
// unchanged.
void RotSumTorques(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* tau, float dt) {
    for (std::uint32_t k = 0; k < RotTorqueCount(o); ++k) {
        std::uint8_t* t = RotTorqueAt(o, k);
        TorqueOps[RotKind(t)].apply(t, element, particle, tau, dt);
    }
}

// ---- rotations ---------------------------------------------------------------------
void NoBindR(std::uint8_t*) {}
void NoRotation(std::uint8_t*, std::uint8_t*, std::uint8_t*, float) {}
void BindTorques(std::uint8_t* o) {
    for (std::uint32_t k = 0; k < RotTorqueCount(o); ++k) BindTorqueObject(RotTorqueAt(o, k));
}
void BindNestedR(std::uint8_t* o) { BindRotationObject(RotLink(o + kRotHeader)); }
void BindExpressionR(std::uint8_t*) { PrepareExpression(); }

// The inertia is stored as three body-axis values. Going world to body, scaling, then body to
// world gives the world matrix inverse * diagonal * frame, which is right only while the stored
// inverse belongs to the current frame.
Matrix44 RotWorldInertia(std::uint8_t* element, std::uint8_t* particle) {
    const Matrix44 f = RotLoadM(RotAttr(element, particle, kRotFrameAttr));
    const Matrix44 p = RotLoadM(RotAttr(element, particle, kRotInverseAttr));
    Matrix44 d{};
    for (int i = 0; i < 3; ++i) d.m[i][i] = EffectF32(RotAttr(element, particle, kRotInertiaAttr) + 4 * i);
    d.m[3][3] = 1.0f;
    return RotProduct3(RotProduct3(p, d), f);
}
// The new angular velocity is stored first and then turns the frame, so the orientation moves with
// the end-of-step value. The inverse comes last because it is derived from the turned frame.
void RotStepBody(std::uint8_t* element, std::uint8_t* particle, float* av, float dt) {
    std::memcpy(RotAttr(element, particle, kRotAngularAttr), av, 16);
    float* frame = reinterpret_cast<float*>(RotAttr(element, particle, kRotFrameAttr));
    float f[16];
    std::memcpy(f, frame, 64);
    RotateFrame(f, av, dt);
    std::memcpy(frame, f, 64);
    RotRigidInverse(element, particle);
}
// av.xyz += dt (tau x inverse(J)); a singular J leaves the angular velocity as it was.
void AddThroughInverse(float* av, const float* tau, const Matrix44& j, float dt) {
    Matrix44 inverse{}; // stays zero when J is singular
    Matrix44Inverse3x3(&inverse, &j);
    float delta[3];
    RotTimes3(delta, tau, inverse);
    for (int i = 0; i < 3; ++i) av[i] += dt * delta[i];
}
void RigidCommutator(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    float tau[4] = {};
    // All torques are summed before the angular velocity or the frame changes, so each of them
    // sees the state at the start of the step.
    RotSumTorques(o, element, particle, tau, dt);
    float av[4];
    std::memcpy(av, RotAttr(element, particle, kRotAngularAttr), 16);
    const Matrix44 i = RotWorldInertia(element, particle);
    const Matrix44 s = RotCrossMatrix(av);
    const Matrix44 si = RotProduct3(s, i), is = RotProduct3(i, s);
    Matrix44 j = i;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) j.m[r][c] += dt * (si.m[r][c] - is.m[r][c]);
    AddThroughInverse(av, tau, j, dt);
    av[3] += dt * (av[3] + tau[3]);
    RotStepBody(element, particle, av, dt);
}
// One Newton step of an implicit update, starting from the present angular velocity. The
// gyroscopic term, angular velocity cross angular momentum, is taken off the torque, and its
// derivative enters the matrix as dt * (I S - T). Both parts belong together: subtracting the term
// without changing the matrix would make the step explicit, which tends to gain energy at high
// spin.
void RigidGyroscopic(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    float tau[4] = {};
    RotSumTorques(o, element, particle, tau, dt);
    float av[4];
    std::memcpy(av, RotAttr(element, particle, kRotAngularAttr), 16);
    const Matrix44 i = RotWorldInertia(element, particle);
    float l[3], spin[3];
    RotTimes3(l, av, i);
    RotCross(spin, av, l);
    const float torque[3] = {tau[0] - spin[0], tau[1] - spin[1], tau[2] - spin[2]};
    const Matrix44 s = RotCrossMatrix(av), t = RotCrossMatrix(l);
    const Matrix44 is = RotProduct3(i, s);
    Matrix44 j = i;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) j.m[r][c] += dt * (is.m[r][c] - t.m[r][c]);
    AddThroughInverse(av, torque, j, dt);
    av[3] += dt * tau[3];
    RotStepBody(element, particle, av, dt);
}
// The expression's xyz is used as an angular velocity for this step. It is not stored in the
// angular velocity attribute.
void RotationExpression(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    alignas(16) float v[4] = {};
    EvaluateVectorExpression(RotCode(o), particle, v);
    float* frame = reinterpret_cast<float*>(RotAttr(element, particle, kRotFrameAttr));
    float f[16];
    std::memcpy(f, frame, 64);
    RotateFrame(f, v, dt);
    std::memcpy(frame, f, 64);
}
void AlignWithVelocity(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float) {
    // The bytes select rows of the frame, and the remainder keeps them within 0 to 2 whatever the
    // record holds: a byte of 5 selects row 2.
    const int a = o[16] % 3, c = o[18] % 3;
    float v[4], f[16];
    std::memcpy(v, RotAttr(element, particle, kRotVelocityAttr), 16);
    // A particle that hardly moves has no usable direction, so it keeps its last orientation and
    // the division by the speed below is avoided.
    if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < kRotSmallSquare) return;
    std::memcpy(f, RotAttr(element, particle, kRotFrameAttr), 64);
    const float* d = f + 4 * a;
    const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float cosine = (d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) / (dl * vl);
    // Nearly aligned already: the cross product would be almost zero and give a poor axis. The row
    // may therefore trail the velocity by up to about 2.8 degrees.
    if (1.0f - cosine < kRotAlignEpsilon) return;
    if (1.0f + cosine < kRotAlignEpsilon) {
        // Opposite: two axes flip rather than a half turn about an arbitrary axis.
        for (int k = 0; k < 4; ++k) f[4 * a + k] = -f[4 * a + k], f[4 * c + k] = -f[4 * c + k];
    } else {
        float axis[3];
        RotCross(axis, d, v);
        Matrix44 r;
        // The sine comes from the cosine; the clamp to zero covers a cosine that rounding has
        // pushed slightly beyond 1.
        AxisAngleMatrix(&r, axis, std::sqrt(std::fmax(0.0f, 1.0f - cosine * cosine)), cosine);
        // All three rows take the same turn, so they keep their lengths and the angles between
        // them.
        RotTurnRows(f, r);
    }
    std::memcpy(RotAttr(element, particle, kRotFrameAttr), f, 64);
}
// The nested rotation has to run first, since the copy publishes the frame it leaves. The whole
// matrix is copied, so the world's translation row is replaced too.
void WorldFromFrame(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    ApplyRotationObject(RotLink(o + kRotHeader), element, particle, dt);
    std::memcpy(RotAttr(element, particle, kRotWorldAttr), RotAttr(element, particle, kRotFrameAttr), 64);
}

float* RotFrame(std::uint8_t* element, std::uint8_t* particle) {
    return reinterpret_cast<float*>(RotAttr(element, particle, kRotFrameAttr));
}
void RotTurnFrame(std::uint8_t* element, std::uint8_t* particle, const float* v, float dt) {
    float f[16];
    std::memcpy(f, RotFrame(element, particle), 64);
    RotateFrame(f, v, dt);
    std::memcpy(RotFrame(element, particle), f, 64);
}
// Kinds 2 and 14: the field as an angular velocity (times dt for kind 2), scaled by the
// particle's scalar when the record names one.
template <bool TimesDt>
void RotationByField(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    float v[4];
    RotField(o, element, particle, v);
    float s = TimesDt ? dt : 1.0f;
    // A negative offset means the record names no scalar. Kind 2 with dt 0.5 and a scalar of 2
    // gets a factor of 1; kind 14 with the same scalar gets 2 at each call, whatever the step
    // length.
    if (EffectI32(o + kRotHeader) >= 0) s *= RotScalarAt(particle, EffectI32(o + kRotHeader));
    for (float& c : v) c *= s;
    RotTurnFrame(element, particle, v, dt);
}
// The rotation taking unit direction d onto unit direction n; false when they are
// parallel (no axis: the frame stays).
bool RotTowards(Matrix44* r, const float* d, const float* n, float cosine) {
    float axis[3];
    RotCross(axis, d, n);
    // Written as a negated comparison so that a NaN axis is refused too. Exactly opposite
    // directions also end here, as their cross product is zero.
    if (!(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] > 0.0f)) return false;
    AxisAngleMatrix(r, axis, std::sqrt(std::fmax(0.0f, 1.0f - cosine * cosine)), cosine);
    return true;
}
bool RotUnitField(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float* n) {
    float f[4];
    RotField(o, element, particle, f);
    const float square = f[0] * f[0] + f[1] * f[1] + f[2] * f[2];
    // A field too weak to give a direction makes the callers leave the frame alone; the negated
    // form treats NaN the same way.
    if (!(square > kRotSmallSquare)) return false;
    const float length = std::sqrt(square);
    for (int i = 0; i < 3; ++i) n[i] = f[i] / length;
    return true;
}
// Kind 3: the whole frame (translation row too) turned so the local direction c follows
// the field.
void RotationAlignLocal(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float) {
    float n[3], c[3];
    if (!RotUnitField(o, element, particle, n)) return;
    std::memcpy(c, o + kRotHeader, 12);
    Matrix44 r;
    // The record's direction is compared with the field as stored, without going through the
    // frame, and is expected to have unit length because the dot product is used as the cosine.
    if (!RotTowards(&r, c, n, c[0] * n[0] + c[1] * n[1] + c[2] * n[2])) return;
    Matrix44 f = RotLoadM(RotAttr(element, particle, kRotFrameAttr)), turned;
    Matrix44Product(&turned, &f, &r);
    RotStoreM(RotAttr(element, particle, kRotFrameAttr), turned);
}
// Kind 15: the frame's rows turned so c, taken to world through the frame, follows the
// field; nearly parallel directions leave it.
void RotationAlignWorld(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float) {
    float n[3], c[3], d[3];
    if (!RotUnitField(o, element, particle, n)) return;
    std::memcpy(c, o + kRotHeader, 12);
    RotToWorld(d, c, element, particle);
    const float cosine = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    // The test is on the square, so it skips directions nearly opposite to the field as well as
    // those nearly along it. A cosine of 0.9995 or -0.9995 squares to about 0.999 and leaves the
    // frame; 0.99 squares to 0.9801 and turns it.
    if (!(cosine * cosine < kRotParallelSquare)) return;
    Matrix44 r;
    if (!RotTowards(&r, d, n, cosine)) return;
    RotTurnRows(RotFrame(element, particle), r);
}
void RotationMatrixExpression(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float) {
    alignas(16) float m[16] = {};
    const float* value = EvaluateMatrixExpression(RotCode(o), particle, m);
    // The result is read through the returned pointer, not from m directly. Only 48 bytes are
    // copied: the three axis rows are replaced and the translation row stays.
    std::memcpy(RotFrame(element, particle), value, 48);
}
// Rebuilds the axes from scratch: row a along the velocity, row c level with the ground, row b
// completing the set. With a = 2, b = 1, c = 0 and velocity (0, 0, 5), row 2 becomes (0, 0, 1),
// row 0 is up cross that, (1, 0, 0), and row 1 is (0, 1, 0).
void LookAlongVelocity(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    const int a = o[16] % 3, b = o[17] % 3, c = o[18] % 3;
    float v[4];
    std::memcpy(v, RotAttr(element, particle, kRotVelocityAttr), 16);
    // With b = 1 this keeps out a velocity along the up axis, where up cross row a would be zero
    // and could not be normalised.
    if (std::fabs(v[c]) >= kRotSmallSquare || std::fabs(v[a]) >= kRotSmallSquare) {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        float f[16];
        std::memcpy(f, RotFrame(element, particle), 64);
        float* ra = f + 4 * a;
        float* rb = f + 4 * b;
        float* rc = f + 4 * c;
        for (int i = 0; i < 3; ++i) ra[i] = v[i] / length;
        ra[3] = v[3];
        const float up[3] = {0.0f, 1.0f, 0.0f};
        RotCross(rc, up, ra);
        const float lc = std::sqrt(rc[0] * rc[0] + rc[1] * rc[1] + rc[2] * rc[2]);
        for (int i = 0; i < 3; ++i) rc[i] /= lc;
        rc[3] = 0.0f;
        RotCross(rb, ra, rc);
        rb[3] = 0.0f;
        std::memcpy(RotFrame(element, particle), f, 64);
    } else if (std::fabs(v[b]) >= kRotSmallSquare) {
        // Motion along component b alone falls back to turning the present frame, which needs no
        // up direction. When no component reaches the limit, the frame stays as it is.
        AlignWithVelocity(o, element, particle, dt);
    }
}
// Kinds 8-10: the nested rotation, then world = frame through the spawn matrix, the
// owner's world matrix or both.
template <bool Spawn, bool Owner>
void WorldThrough(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    // The nested rotation may change the frame, so the frame is loaded only after it. The spawn
    // matrix is applied before the owner's, which takes the particle from spawn space into the
    // owner's and then on to the world.
    ApplyRotationObject(RotLink(o + kRotHeader), element, particle, dt);
    Matrix44 world = RotLoadM(RotAttr(element, particle, kRotFrameAttr)), next;
    if (Spawn) {
        const Matrix44 spawn = RotLoadM(RotAttr(element, particle, kRotSpawnAttr));
        Matrix44Product(&next, &world, &spawn);
        world = next;
    }
    if (Owner) {
        const Matrix44 owner = RotOwnerWorld(element, particle);
        Matrix44Product(&next, &world, &owner);
        world = next;
    }
    RotStoreM(RotAttr(element, particle, kRotWorldAttr), world);
}
// The pivot taken to world through the world matrix's 3 x 3, added (sign 1) or taken off
// (sign -1) the translation row.
void ShiftByPivot(std::uint8_t* element, std::uint8_t* particle, float sign) {
    Matrix44 world = RotLoadM(RotAttr(element, particle, kRotWorldAttr));
    float p[4], w[3];
    std::memcpy(p, RotAttr(element, particle, kRotPivotAttr), 16);
    RotTimes3(w, p, world);
    for (int i = 0; i < 3; ++i) world.m[3][i] += sign * w[i];
    world.m[3][3] += sign * p[3];
    RotStoreM(RotAttr(element, particle, kRotWorldAttr), world);
}
// The first shift uses the rotation from before the nested object, the second the one it leaves.
// With pivot (1, 0, 0), an unturned world matrix and translation (5, 0, 0), the first gives (4, 0,
// 0); if the nested object turns the first row to (0, 1, 0) and keeps the translation, the second
// gives (4, 1, 0).
void RotateAboutPivot(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    ShiftByPivot(element, particle, -1.0f);
    ApplyRotationObject(RotLink(o + kRotHeader), element, particle, dt);
    ShiftByPivot(element, particle, 1.0f);
}
// Only adds the pivot and takes no earlier shift back out, so the translation row has to be
// written anew between calls if the offset is not to add up.
void MoveToPivot(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    ApplyRotationObject(RotLink(o + kRotHeader), element, particle, dt);
    ShiftByPivot(element, particle, 1.0f);
}
// Kinds 17 and 18: the world's rotation turned by the extra rotation (after the owner's
// normalised rows for 18); the translation row stays.
template <bool Owner>
void ExtraRotation(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    ApplyRotationObject(RotLink(o + kRotHeader), element, particle, dt);
    Matrix44 world = RotLoadM(RotAttr(element, particle, kRotWorldAttr));
    const Matrix44 extra = RotLoadM(RotAttr(element, particle, kRotExtraAttr));
    Matrix44 turn = extra;
    if (Owner) {
        // Without an owner, kind 18 behaves like kind 17 and uses the extra rotation alone.
        if (const std::uint8_t* owner = RotOwner(element, particle)) {
            Matrix44 rows{};
            for (int r = 0; r < 3; ++r) {
                float row[4];
                std::memcpy(row, owner + kRotOwnerRows + 16 * r, 16);
                // Dividing by the row length removes the owner's scale, so only its orientation
                // reaches the particle.
                const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
                for (int c = 0; c < 3; ++c) rows.m[r][c] = row[c] / length;
            }
            rows.m[3][3] = 1.0f;
            turn = RotProduct3(rows, extra);
        }
    }
    const Matrix44 turned = RotProduct3(world, turn);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) world.m[r][c] = turned.m[r][c];
    RotStoreM(RotAttr(element, particle, kRotWorldAttr), world);
}

} // namespace

// Indexed by the record's kind, so the order is part of the data format. A new or moved entry also
// needs the matching cases in VerifyRotation and ClearRotationObjectRuntime.
const RotationPair RotationOps[kRotationKindCount] = {
    {NoBindR, NoRotation},
    {BindTorques, RigidCommutator},
    {BindFieldR, RotationByField<true>},
    {BindFieldR, RotationAlignLocal},
    {BindExpressionR, RotationExpression},
    {BindExpressionR, RotationMatrixExpression},
    {NoBindR, AlignWithVelocity},
    {NoBindR, LookAlongVelocity},
    {BindNestedR, WorldThrough<true, false>},
    {BindNestedR, WorldThrough<false, true>},
    {BindNestedR, WorldThrough<true, true>},
    {BindNestedR, RotateAboutPivot},
    {BindNestedR, MoveToPivot},
    {BindTorques, RigidGyroscopic},
    {BindFieldR, RotationByField<false>},
    {BindFieldR, RotationAlignWorld},
    {BindNestedR, WorldFromFrame},
    {BindNestedR, ExtraRotation<false>},
    {BindNestedR, ExtraRotation<true>},
};
// Also indexed by kind; VerifyTorque and ClearTorqueRuntime have to agree with this order about
// which kinds hold fields, forces or a nested torque.
const TorquePair TorqueOps[kTorqueKindCount] = {
    {NoBindT, TorqueConstant},
    {NoBindT, TorqueInFrame},
    {NoBindT, TorqueDamping},
    {BindFieldR, TorqueField},
    {BindFieldR, TorqueFieldDrag},
    {BindFieldR, TorqueCross},
    {BindFieldR, TorqueFieldInFrame},
    {BindNoiseT, TorqueNoise},
    {BindExpressionT, TorqueExpression},
    {BindForcesT, TorqueLever},
    {BindNestedT, TorqueScaled},
    {BindFieldR, TorqueLeverOnField},
};

// Children are bound before the pointer to the table entry is stored at byte 8. The kind is used
// as an index without a range test, so an unverified record could read past the table.
void BindRotationObject(std::uint8_t* object) {
    const RotationPair* pair = &RotationOps[RotKind(object)];
    pair->bind(object);
    std::memcpy(object + 8, &pair, sizeof pair);
}
void BindTorqueObject(std::uint8_t* object) {
    const TorquePair* pair = &TorqueOps[RotKind(object)];
    pair->bind(object);
    std::memcpy(object + 8, &pair, sizeof pair);
}
void ApplyRotationObject(std::uint8_t* object, std::uint8_t* element, std::uint8_t* particle, float dt) {
    RotationOps[RotKind(object)].apply(object, element, particle, dt);
}

// Turns by the arc tangent of the scaled vector's length, not by the length itself: sine and
// cosine are length / root and 1 / root. A length of 0.1 turns about 0.0997 radians, a length of 1
// turns 45 degrees, and no single call reaches 90. The squares of sine and cosine still add up to
// 1, so the frame does not stretch.
void RotateFrame(float* frame, const float* vector, float scale) {
    const float w[3] = {vector[0] * scale, vector[1] * scale, vector[2] * scale};
    const float square = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    // Zero and NaN vectors both leave the frame unchanged, which also keeps the divisions below
    // from a zero length.
    if (!(square > 0.0f)) return;
    const float length = std::sqrt(square);
    const float axis[3] = {w[0] / length, w[1] / length, w[2] / length};
    const float root = std::sqrt(square + 1.0f);
    Matrix44 r;
    AxisAngleMatrix(&r, axis, length / root, 1.0f / root);
    RotTurnRows(frame, r);
}

namespace {

bool VerifyTorque(const MotionTreeCheck& c, const std::uint8_t* t, std::uint32_t depth);

// What a rigid body step touches: RotStepBody writes the frame, inverse and angular velocity,
// while the three inertia values are only read.
bool Body(const MotionTreeCheck& c) {
    return c.Writes(kRotFrameAttr, 64) && c.Writes(kRotInverseAttr, 64) && c.Writes(kRotAngularAttr, 16) &&
           c.Carries(kRotInertiaAttr, 12);
}
// The record's size is tested first, because the link at byte 32 may only be read once 36 bytes
// are known to be there.
bool FieldAt32(const MotionTreeCheck& c, const std::uint8_t* o, std::uint32_t depth) {
    return c.Record(o, 36) && VerifyFieldObject(c, c.Link(o + 32), depth + 1);
}
// A scalar the record names inside the particle; negative means none where allowed.
bool Scalar(const MotionTreeCheck& c, std::int32_t offset, bool optional) {
    if (offset < 0) return optional;
    // The sum is formed in 64 bits so it cannot wrap. In a particle of 64 bytes, offset 60 passes
    // and 61 does not.
    return static_cast<std::uint64_t>(offset) + 4 <= c.particleSize;
}
bool Torques(const MotionTreeCheck& c, const std::uint8_t* o, std::uint32_t depth) {
    // Checked in stages: room for the count, then a limit on the count, then room for that many
    // links. Sixteen torques need 16 + 4 + 64 = 84 bytes. A count of zero passes, and the body
    // then turns without torque.
    if (!c.Record(o, kRotHeader + 4)) return false;
    const std::uint32_t n = EffectU32(o + kRotHeader);
    if (n > 16 || !c.Record(o, kRotHeader + 4 + 4ull * n) || !Body(c)) return false;
    for (std::uint32_t k = 0; k < n; ++k)
        if (!VerifyTorque(c, c.Link(o + kRotHeader + 4 + 4 * k), depth + 1)) return false;
    return true;
}

bool VerifyTorque(const MotionTreeCheck& c, const std::uint8_t* t, std::uint32_t depth) {
    // The depth limit ends records that link back to themselves; without it, this recursion and
    // the one in binding would not stop.
    if (!t || depth >= 16 || !c.Header(t)) return false;
    const bool frame = c.Carries(kRotFrameAttr, 64);
    switch (RotKind(t)) {
    case 0: return c.Record(t, 32);
    case 1: return c.Record(t, 32) && frame;
    case 2: return c.Record(t, 32) && Body(c);
    case 3: case 5: return FieldAt32(c, t, depth);
    case 4: return FieldAt32(c, t, depth) && Body(c);
    case 6: case 11: return FieldAt32(c, t, depth) && frame;
    case 7:
        return c.Record(t, 28) && EffectU32(t + kRotHeader) <= kFractalNoiseMaxOctaves && c.Carries(kRotAgeAttr, 4) &&
               c.Carries(kRotIndexAttr, 4);
    case 8: return c.Expression(t, 28, ExpressionType::Vector);
    case 9: {
        if (!c.Record(t, 36) || !frame) return false;
        const std::uint32_t n = EffectU32(t + 32);
        if (n > 16 || !c.Record(t, 36 + 4ull * n)) return false;
        for (std::uint32_t k = 0; k < n; ++k)
            if (!VerifyForceObject(c, c.Link(t + 36 + 4 * k), depth + 1)) return false;
        return true;
    }
    // The scalar is required here, unlike for rotation kinds 2 and 14: TorqueScaled reads it
    // without testing for a negative offset.
    case 10: return c.Record(t, 36) && Scalar(c, EffectI32(t + kRotHeader), false) && VerifyTorque(c, c.Link(t + 32), depth + 1);
    default: return false;
    }
}

bool VerifyRotation(const MotionTreeCheck& c, const std::uint8_t* o, std::uint32_t depth) {
    if (!o || depth >= 16 || !c.Header(o)) return false;
    const bool frame = c.Writes(kRotFrameAttr, 64), world = c.Writes(kRotWorldAttr, 64);
    // A nested record is checked with the full set of rules, so any rotation kind can sit inside a
    // wrapping one, down to the depth limit.
    const auto nested = [&] { return c.Record(o, 20) && VerifyRotation(c, c.Link(o + kRotHeader), depth + 1); };
    switch (RotKind(o)) {
    case 0: return true;
    case 1: case 13: return Torques(c, o, depth);
    case 2: case 14: return frame && FieldAt32(c, o, depth) && Scalar(c, EffectI32(o + kRotHeader), true);
    case 3: case 15: return frame && FieldAt32(c, o, depth);
    case 4: return frame && c.Expression(o, 28, ExpressionType::Vector);
    case 5: return frame && c.Expression(o, 28, ExpressionType::Matrix);
    // Twenty bytes cover the axis selectors at 16 to 18. Their values need no check because they
    // are reduced to 0 to 2 when used.
    case 6: case 7: return c.Record(o, 20) && frame && c.Carries(kRotVelocityAttr, 16);
    case 8: return world && frame && c.Carries(kRotSpawnAttr, 64) && nested();
    case 9: return world && frame && c.Owner() && nested();
    case 10: return world && frame && c.Carries(kRotSpawnAttr, 64) && c.Owner() && nested();
    case 11: case 12: return world && c.Carries(kRotPivotAttr, 16) && nested();
    case 16: return world && frame && nested();
    case 17: return world && c.Carries(kRotExtraAttr, 64) && nested();
    case 18: return world && c.Carries(kRotExtraAttr, 64) && c.Owner() && nested();
    // Refusing every other number, negative ones included, is what allows RotationOps to be
    // indexed without a range test.
    default: return false;
    }
}

void ClearTorqueRuntime(std::uint8_t* t, std::uint32_t depth);
void ClearFieldAt32(std::uint8_t* o) { ClearFieldObjectRuntime(RotLink(o + 32)); }
void ClearTorqueRuntime(std::uint8_t* t, std::uint32_t depth) {
    if (!t || depth >= 16) return;
    // Clears the pointer that BindTorqueObject stored, so no address from this run remains in the
    // record.
    std::memset(t + 8, 0, 8);
    switch (RotKind(t)) {
    case 3: case 4: case 5: case 6: case 11: ClearFieldAt32(t); break;
    case 9:
        for (std::uint32_t k = 0; k < RotForceCount(t); ++k) std::memset(RotForceAt(t, k) + 8, 0, 8);
        break;
    case 10: ClearTorqueRuntime(RotLink(t + 32), depth + 1); break;
    default: break;
    }
}

} // namespace

bool VerifyRotationObject(const MotionTreeCheck& check, const std::uint8_t* object, std::uint32_t depth) {
    return VerifyRotation(check, object, depth);
}

void ClearRotationObjectRuntime(std::uint8_t* object) {
    // A rotation has at most one nested rotation, so a loop is enough. The limit of 16 matches the
    // depth VerifyRotation accepts. For kind 11 around 8 around 1, three passes clear the three
    // headers, and the last one also clears the torques and returns.
    for (std::uint32_t depth = 0; object && depth < 16; ++depth) {
        std::memset(object + 8, 0, 8);
        const std::int32_t kind = RotKind(object);
        if (kind == 1 || kind == 13) {
            for (std::uint32_t k = 0; k < RotTorqueCount(object); ++k) ClearTorqueRuntime(RotTorqueAt(object, k), 0);
            return;
        }
        if (kind == 2 || kind == 3 || kind == 14 || kind == 15) {
            ClearFieldAt32(object);
            return;
        }
        if (kind < 8 || kind == 13 || kind == 14 || kind == 15) return;
        // The kinds that get this far, 8 to 12 and 16 to 18, keep the link to their nested
        // rotation at byte 16.
        object = RotLink(object + kRotHeader);
    }
}

} // namespace fzgl
