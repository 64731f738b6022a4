/*
 * Measures how a cloth's root matrix moved since the last step and turns that into the forces of a
 * moving frame. ComputeRootMotion and FollowRoot both compare the new root with the stored one,
 * then store it with its inverse, so a second call with the same root sees no movement.
 * ComputeRootMotion fills a whole motion in root axes, which ComputeRootFrameAcceleration applies
 * to single points; FollowRoot just keeps root and velocities current.
 */
#include "engine/cloth/ClothRootMotion.h"

#include "engine/cloth/ClothBaseObject.h"
#include "engine/cloth/ClothMath.h"
#include "engine/math/MathAffineInverse.h"

#include <cmath>

namespace fzgl {

// The angle is approximate. c is 2 + 2 cos(angle) and d has length 2 sin(angle); from c = 2.478 up
// the result has length 2 tan(angle / 2), below that pi - 2 cos(angle / 2), and the two meet near
// 1.567. A quarter turn gives c = 2 and a length of about 1.727.
void RotationVectorFromMatrix(Vector4* out, const Matrix44& M) {
    constexpr float kPi = 3.14159265f;
    const float c = M.m[0][0] + M.m[1][1] + M.m[2][2] + 1.0f;
    const Vector4 d{M.m[1][2] - M.m[2][1], M.m[2][0] - M.m[0][2], M.m[0][1] - M.m[1][0], 0.0f};
    if (c >= 1e-6f) {
        const float s = c >= 2.478f ? 2.0f / c : (kPi - std::sqrt(c)) / std::sqrt((4.0f - c) * c);
        *out = Vector4{d.x * s, d.y * s, d.z * s, 0.0f};
        return;
    }
    const float l2 = ClothLengthSq3(d);
    if (l2 > 1e-6f) {
        const float s = kPi / std::sqrt(l2);
        *out = Vector4{d.x * s, d.y * s, d.z * s, 0.0f};
    } else {
        *out = Vector4{d.x, kPi, d.z, 0.0f};
    }
}

Vector4 ComputeRootFrameAcceleration(const S_CLOTH_ROOT_MOTION& motion, const Vector4& point, const Vector4& velocity,
                                     Vector4* velocityOut) {
    const Vector4& w = motion.angularVelocity;
    const Vector4 wx = ClothCross3(w, point);
    const Vector4 a = ClothCross3(motion.angularAcceleration, point);
    const Vector4 centripetal = ClothCross3(w, wx);
    const Vector4 coriolis = ClothCross3(w, velocity);
    const Vector4& g = motion.gravity;
    *velocityOut = Vector4{velocity.x + wx.x, velocity.y + wx.y, velocity.z + wx.z, velocity.w};
    return Vector4{g.x - a.x - centripetal.x - 2.0f * coriolis.x, g.y - a.y - centripetal.y - 2.0f * coriolis.y,
                   g.z - a.z - centripetal.z - 2.0f * coriolis.z, g.w};
}

bool CClothBaseObject::ComputeRootMotion(S_CLOTH_ROOT_MOTION* out, float dt, float inverseDt,
                                         const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t* reset) {
    const Matrix44 N = TakeRoot(snapshot);
    *reset = 0;
    const std::uint32_t flags = GetFlags();
    Vector4 wind;
    {
        CClothObjectLock hold(*this);
        wind = m_wind;
    }
    if (flags & kClothResetRequested) {
        SetFlagBits(kClothResetRequested, false);
        m_rootMatrix = N;
        MatrixInverse4x4(&m_inverseRootMatrix, &N);
        *reset = 1;
    }
    const float h = m_rootDisplacementScale, k = inverseDt * inverseDt;
    const Vector4 move = ClothScale(ClothSub(ClothRow(N, 3), ClothRow(m_rootMatrix, 3)), h);
    // Only movement that the held velocity does not explain counts as acceleration. With dt = 0.5,
    // inverseDt = 2, velocity 2 and a move of 3, a is (3 - 1) * 4 = 8, and the new velocity 2 + 8
    // * 0.5 = 6 equals the move over dt.
    Vector4 a = ClothScale(ClothSub(move, ClothScale(m_rootLinearVelocity, dt)), k);
    Vector4 r;
    RotationVectorFromMatrix(&r, ClothProduct(m_inverseRootMatrix, N));
    Vector4 alpha = ClothScale(ClothSub(r, ClothScale(m_rootAngularVelocity, dt)), k);
    m_rootMatrix = N;
    MatrixInverse4x4(&m_inverseRootMatrix, &N);
    const Vector4 vp = m_rootLinearVelocity, wp = m_rootAngularVelocity;
    // Stored before limiting, so a step refused by the hard limit still advances the root and its
    // velocities.
    m_rootLinearVelocity = ClothAdd(vp, ClothScale(a, dt));
    m_rootAngularVelocity = ClothAdd(wp, ClothScale(alpha, dt));
    if (flags & kClothRootSet) {
        SetFlagBits(kClothRootSet, false);
        a = alpha = Vector4{0, 0, 0, 0};
    } else {
        const float La = ClothLengthSq3(a), Lw = ClothLengthSq3(alpha);
        if ((flags & kClothHardLimit) && (La > m_hardLinear2 || Lw > m_hardAngular2)) return false;
        if (flags & kClothSoftLimit) {
            // Bends the length towards the limit without reaching it: with a limit of 100, 300
            // becomes 300 / (1 + 3) = 75.
            a = ClothScale(a, 1.0f / (1.0f + std::sqrt(La / m_softLinear2)));
            alpha = ClothScale(alpha, 1.0f / (1.0f + std::sqrt(Lw / m_softAngular2)));
        }
    }
    const Matrix44& Q = m_inverseRootMatrix;
    const auto turn = [&Q](const Vector4& v) {
        Vector4 t = ClothRotate3(v, Q);
        t.w = v.w;
        return t;
    };
    out->linearVelocity = turn(vp);
    out->linearAcceleration = turn(a);
    out->angularVelocity = turn(wp);
    out->angularAcceleration = turn(alpha);
    out->gravity = turn(ClothSub(m_gravity, a));
    out->wind = turn(wind);
    return true;
}

void CClothBaseObject::FollowRoot(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    const Vector4 previous = ClothRow(m_rootMatrix, 3);
    const Matrix44 N = TakeRoot(snapshot);
    // Without a positive dt the velocities and kClothRootSet stay as they were and only the root
    // moves on.
    if (dt > 0.0f) {
        m_rootLinearVelocity = ClothScale(ClothSub(ClothRow(N, 3), previous), m_rootDisplacementScale / dt);
        Vector4 r;
        RotationVectorFromMatrix(&r, ClothProduct(m_inverseRootMatrix, N));
        m_rootAngularVelocity = ClothScale(r, 1.0f / dt);
        SetFlagBits(kClothRootSet, false);
    }
    m_rootMatrix = N;
    MatrixInverse4x4(&m_inverseRootMatrix, &N);
}

} // namespace fzgl
