#include "engine/effect/emit/ParticleRotation.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/expr/AxisAngleMatrix.h"
#include "engine/effect/expr/EffectExpression.h"
#include "engine/effect/expr/EffectExpressionVerify.h"
#include "engine/math/MathMatrix.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace fzgl {

namespace {

constexpr std::uint32_t kRotWorldAttr = 5;
constexpr std::uint32_t kRotFrameAttr = 7;
constexpr std::uint32_t kRotInverseAttr = 8;
constexpr std::uint32_t kRotVelocityAttr = 10;
constexpr std::uint32_t kRotAngularAttr = 11;
constexpr std::uint32_t kRotInertiaAttr = 16;
constexpr std::uint32_t kRotHeader = 16;
constexpr float kRotSmallSquare = 1.1920929e-5f;
constexpr float kRotAlignEpsilon = 0.0011920929f;

std::int32_t RotKind(const std::uint8_t* o) { return EffectI32(o + 4); }
std::uint8_t* RotAttr(const std::uint8_t* element, std::uint8_t* particle, std::uint32_t id) {
    return particle + ElementAttributeOffset(element, id);
}
std::uint8_t* RotLink(std::uint8_t* field) { return EffectI32(field) ? EffectLinkTarget(field) : nullptr; }
const std::uint32_t* RotCode(const std::uint8_t* o) { return reinterpret_cast<const std::uint32_t*>(o + 28); }

Matrix44 RotLoadM(const std::uint8_t* at) {
    Matrix44 m;
    std::memcpy(m.m, at, 64);
    return m;
}
void RotStoreM(std::uint8_t* at, const Matrix44& m) { std::memcpy(at, m.m, 64); }
// Row vector times the 3 x 3 part.
void RotTimes3(float* out, const float* v, const Matrix44& m) {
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
Matrix44 RotProduct3(const Matrix44& a, const Matrix44& b) {
    Matrix44 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    r.m[3][3] = 1.0f;
    return r;
}
void RotRigidInverse(std::uint8_t* element, std::uint8_t* particle) {
    const Matrix44 f = RotLoadM(RotAttr(element, particle, kRotFrameAttr));
    Matrix44 p;
    Matrix44InverseOrthonormal(&p, &f);
    p.m[0][3] = p.m[1][3] = p.m[2][3] = 0.0f;
    p.m[3][3] = 1.0f;
    RotStoreM(RotAttr(element, particle, kRotInverseAttr), p);
}
void RotTurnRows(float* frame, const Matrix44& r) {
    for (int row = 0; row < 3; ++row) RotTimes3(frame + 4 * row, frame + 4 * row, r);
}

// ---- torques -----------------------------------------------------------------------
void NoBindT(std::uint8_t*) {}
void NoTorque(std::uint8_t*, std::uint8_t*, std::uint8_t*, float*, float) {}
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
void BindExpressionT(std::uint8_t*) { PrepareExpression(); }
void TorqueExpression(std::uint8_t* o, std::uint8_t*, std::uint8_t* particle, float* acc, float) {
    alignas(16) float v[4] = {};
    EvaluateVectorExpression(RotCode(o), particle, v);
    for (int c = 0; c < 4; ++c) acc[c] += v[c];
}

std::uint32_t RotTorqueCount(const std::uint8_t* o) { return EffectU32(o + kRotHeader); }
std::uint8_t* RotTorqueAt(std::uint8_t* o, std::uint32_t k) { return EffectLinkTarget(o + kRotHeader + 4 + 4 * k); }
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

Matrix44 RotWorldInertia(std::uint8_t* element, std::uint8_t* particle) {
    const Matrix44 f = RotLoadM(RotAttr(element, particle, kRotFrameAttr));
    const Matrix44 p = RotLoadM(RotAttr(element, particle, kRotInverseAttr));
    Matrix44 d{};
    for (int i = 0; i < 3; ++i) d.m[i][i] = EffectF32(RotAttr(element, particle, kRotInertiaAttr) + 4 * i);
    d.m[3][3] = 1.0f;
    return RotProduct3(RotProduct3(p, d), f);
}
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
    const int a = o[16] % 3, c = o[18] % 3;
    float v[4], f[16];
    std::memcpy(v, RotAttr(element, particle, kRotVelocityAttr), 16);
    if (v[0] * v[0] + v[1] * v[1] + v[2] * v[2] < kRotSmallSquare) return;
    std::memcpy(f, RotAttr(element, particle, kRotFrameAttr), 64);
    const float* d = f + 4 * a;
    const float dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const float cosine = (d[0] * v[0] + d[1] * v[1] + d[2] * v[2]) / (dl * vl);
    if (1.0f - cosine < kRotAlignEpsilon) return;
    if (1.0f + cosine < kRotAlignEpsilon) {
        // Opposite: two axes flip rather than a half turn about an arbitrary axis.
        for (int k = 0; k < 4; ++k) f[4 * a + k] = -f[4 * a + k], f[4 * c + k] = -f[4 * c + k];
    } else {
        float axis[3];
        RotCross(axis, d, v);
        Matrix44 r;
        AxisAngleMatrix(&r, axis, std::sqrt(std::fmax(0.0f, 1.0f - cosine * cosine)), cosine);
        RotTurnRows(f, r);
    }
    std::memcpy(RotAttr(element, particle, kRotFrameAttr), f, 64);
}
void WorldFromFrame(std::uint8_t* o, std::uint8_t* element, std::uint8_t* particle, float dt) {
    ApplyRotationObject(RotLink(o + kRotHeader), element, particle, dt);
    std::memcpy(RotAttr(element, particle, kRotWorldAttr), RotAttr(element, particle, kRotFrameAttr), 64);
}

} // namespace

// Kinds that read fields, owners, pivots or spawn matrices are refused at load; their
// rows do nothing.
const RotationPair RotationOps[kRotationKindCount] = {
    {NoBindR, NoRotation},      {BindTorques, RigidCommutator}, {NoBindR, NoRotation}, {NoBindR, NoRotation},
    {BindExpressionR, RotationExpression}, {NoBindR, NoRotation}, {NoBindR, AlignWithVelocity}, {NoBindR, NoRotation},
    {NoBindR, NoRotation},      {NoBindR, NoRotation},          {NoBindR, NoRotation}, {NoBindR, NoRotation},
    {NoBindR, NoRotation},      {BindTorques, RigidGyroscopic}, {NoBindR, NoRotation}, {NoBindR, NoRotation},
    {BindNestedR, WorldFromFrame}, {NoBindR, NoRotation},       {NoBindR, NoRotation},
};
const TorquePair TorqueOps[kTorqueKindCount] = {
    {NoBindT, TorqueConstant}, {NoBindT, TorqueInFrame}, {NoBindT, TorqueDamping}, {NoBindT, NoTorque},
    {NoBindT, NoTorque},       {NoBindT, NoTorque},      {NoBindT, NoTorque},      {NoBindT, NoTorque},
    {BindExpressionT, TorqueExpression}, {NoBindT, NoTorque}, {NoBindT, NoTorque}, {NoBindT, NoTorque},
};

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

void RotateFrame(float* frame, const float* vector, float scale) {
    const float w[3] = {vector[0] * scale, vector[1] * scale, vector[2] * scale};
    const float square = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    if (!(square > 0.0f)) return;
    const float length = std::sqrt(square);
    const float axis[3] = {w[0] / length, w[1] / length, w[2] / length};
    const float root = std::sqrt(square + 1.0f);
    Matrix44 r;
    AxisAngleMatrix(&r, axis, length / root, 1.0f / root);
    RotTurnRows(frame, r);
}

namespace {

struct RotationCheck {
    const std::uint8_t* element;
    const std::uint8_t* begin;
    const std::uint8_t* end;
    std::uint32_t particleSize;
    void (*written)(void*, const std::uint8_t*, std::uint64_t);
    void* context;
    bool Carries(std::uint32_t id, std::uint32_t width) const {
        const std::int32_t offset = ElementAttributeOffset(element, id);
        if (offset < 0 || static_cast<std::uint64_t>(offset) + width > particleSize) return false;
        for (const std::uint32_t pointer : {27u, 58u}) {
            const std::int32_t p = ElementAttributeOffset(element, pointer);
            if (p >= 0 && offset < p + 8 && p < offset + static_cast<std::int32_t>(width)) return false;
        }
        return true;
    }
    bool Record(const std::uint8_t* at, std::uint64_t bytes) const {
        if (!at || at < begin || at > end || bytes > static_cast<std::uint64_t>(end - at) || (at - begin) % 4 != 0)
            return false;
        if (at < element + 548 && element < at + bytes) return false;
        if (written) written(context, at, kRotHeader);
        return true;
    }
    const std::uint8_t* Link(const std::uint8_t* field) const {
        return EffectI32(field) ? field + EffectI32(field) : nullptr;
    }
    bool Expression(const std::uint8_t* o) const {
        const ExpressionInputShape particle{particleSize};
        const std::uint64_t words = static_cast<std::uint64_t>(end - o - 28) / 4;
        return VerifyEffectExpression(RotCode(o), static_cast<std::uint32_t>(words < 0xFFFFFFFFu ? words : 0xFFFFFFFFu),
                                      ExpressionType::Vector, particle, end, nullptr) == ExpressionVerifyResult::Ok;
    }
    bool Body() const {
        return Carries(kRotFrameAttr, 64) && Carries(kRotInverseAttr, 64) && Carries(kRotAngularAttr, 16) && Carries(kRotInertiaAttr, 12);
    }
    bool Torque(const std::uint8_t* t) const {
        if (!Record(t, kRotHeader)) return false;
        switch (RotKind(t)) {
        case 0: return Record(t, 32);
        case 1: return Record(t, 32) && Carries(kRotFrameAttr, 64);
        case 2: return Record(t, 32) && Body();
        case 8: return Record(t, 32) && Expression(t);
        default: return false;
        }
    }
    bool Rotation(const std::uint8_t* o, std::uint32_t depth) const {
        if (depth >= 16 || !Record(o, kRotHeader)) return false;
        switch (RotKind(o)) {
        case 0: return true;
        case 1:
        case 13: {
            if (!Record(o, kRotHeader + 4)) return false;
            const std::uint32_t n = RotTorqueCount(o);
            if (n > 16 || !Record(o, kRotHeader + 4 + 4ull * n) || !Body()) return false;
            for (std::uint32_t k = 0; k < n; ++k)
                if (!Torque(Link(o + kRotHeader + 4 + 4 * k))) return false;
            return true;
        }
        case 4: return Record(o, 32) && Carries(kRotFrameAttr, 64) && Expression(o);
        case 6: return Record(o, 20) && Carries(kRotFrameAttr, 64) && Carries(kRotVelocityAttr, 16);
        case 16:
            return Record(o, 20) && Carries(kRotFrameAttr, 64) && Carries(kRotWorldAttr, 64) &&
                   Rotation(Link(o + kRotHeader), depth + 1);
        default: return false; // fields, owners, pivots and spawn matrices are not built
        }
    }
};

} // namespace

bool VerifyRotationObject(const std::uint8_t* object, const std::uint8_t* element, const std::uint8_t* blockBegin,
                          const std::uint8_t* blockEnd, std::uint32_t particleSize, std::uint32_t depth,
                          void (*written)(void*, const std::uint8_t*, std::uint64_t), void* context) {
    return RotationCheck{element, blockBegin, blockEnd, particleSize, written, context}.Rotation(object, depth);
}

} // namespace fzgl
