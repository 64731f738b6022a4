// Poses to bodies and back, and the velocities a change of pose implies.
#include <cmath>

#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathVector.h"
#include "engine/model/ik/Pose.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/Ragdoll.h"

namespace fzgl {

namespace {

// Vector parts of a quaternion shorter than this count as no rotation, which keeps the axis
// division in RagdollAxisAngle away from zero.
constexpr float kRagdollTinyAxis = 1e-14f;
constexpr float kRagdollPi = 3.14159265f;

// Body rotations pass through here before they reach a pose. A quaternion of almost no length has
// no direction to recover, so the caller's fallback is returned unchanged; GetPose and
// GetPoseFromParents hand in the rotation the bone already had.
Quaternion RagdollNormalisedOr(const Quaternion& q, const Quaternion& fallback) {
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len < mathconst::kEpsilon) return fallback;
    return Quaternion{q.x / len, q.y / len, q.z / len, q.w / len};
}

Vector4 RagdollRotate(const Quaternion& q, const Vector4& v) {
    Vector4 out;
    QuaternionRotateVector(&out, &q, &v);
    return out;
}

Vector4 RagdollCross(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// The root bone's position: the root body's centre taken through `toPose`, less the
// body's offset turned by the bone's new rotation.
Vector4 RagdollRootBonePosition(const Matrix44& toPose, const Vector4& bodyCentre, const Quaternion& boneRotation,
                                const Vector4& offset) {
    // The w of 1 lets the matrix apply its translation as well as its rotation.
    const Vector4 body{bodyCentre.x, bodyCentre.y, bodyCentre.z, 1.0f};
    Vector4 back;
    Vector4Transform(&back, &toPose, &body);
    // The offset runs from bone to body in the bone's frame, so it has to be turned by the new
    // rotation before it is taken off. With the centre back at (0, 2, 0), offset (0, 0.5, 0) and
    // no rotation, the bone lands at (0, 1.5, 0).
    const Vector4 o = RagdollRotate(boneRotation, offset);
    return Vector4{back.x - o.x, back.y - o.y, back.z - o.z, 1.0f};
}

}  // namespace

// Splits a unit quaternion into an axis and an angle from 0 up to a full turn. The length of the
// vector part is the sine of half the angle, and the sign of w picks the half: with z 0.7071, a w
// of 0.7071 gives pi/2 and a w of -0.7071 gives 3pi/2.
void RagdollAxisAngle(const Quaternion& d, Vector4* axis, float* angle) {
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (s < kRagdollTinyAxis) {
        *axis = Vector4{1, 0, 0, 0};
        *angle = 0.0f;
        return;
    }
    *axis = Vector4{d.x / s, d.y / s, d.z / s, 0.0f};
    // Rounding can push the length just over 1, where asin would return NaN.
    const float half = std::asin(s < 1.0f ? s : 1.0f);
    *angle = d.w >= 0.0f ? 2.0f * half : 2.0f * (kRagdollPi - half);
}

// World centre of a part's body: the offset is scaled and turned by the bone, added to the bone's
// position, then carried through the placement. Scale 2, offset (0, 1, 0) and position (3, 0, 0)
// without rotation give (3, 2, 0) before the placement.
Vector4 RagdollPartCentre(const Transform& t, const Vector4& offset, const Matrix44& placement) {
    const Vector4 scaled{offset.x * t.scale.x, offset.y * t.scale.y, offset.z * t.scale.z, 0.0f};
    const Vector4 turned = RagdollRotate(t.rotation, scaled);
    const Vector4 local{t.position.x + turned.x, t.position.y + turned.y, t.position.z + turned.z, 1.0f};
    Vector4 out;
    Vector4Transform(&out, &placement, &local);
    out.w = 0.0f;
    return out;
}

Quaternion RagdollPlacementRotation(const Matrix44& placement) {
    Quaternion q;
    QuaternionFromMatrix(&q, &placement);
    return q;
}

// Bones without a part, marked -1 in m_partOfBone, take the reference pose's local transform,
// overwriting what the pose held. Bones with a part are left alone. The local transform is updated
// first so that the value read matches the reference.
void CPhysRagdoll::CopyUnbodiedBones(CPose* pose) {
    for (uint32_t j = 0; j < m_boneCount; ++j) {
        if (m_partOfBone[j] != -1) continue;
        m_reference->UpdateLocalTransform(j);
        pose->SetLocalTransform(j, *m_reference->GetLocalTransform(j));
    }
}

// Moves the bodies to a pose while keeping the ragdoll's own proportions. m_workB holds the
// requested pose and m_workA starts as the reference and receives its rotations, so both work
// poses are overwritten by a call. Velocities are not touched.
void CPhysRagdoll::SetPose(const CPose* pose, const Matrix44& placement) {
    if (m_partCount == 0) return;
    m_workA->CopyFrom(*m_reference);
    const Quaternion qW = RagdollPlacementRotation(placement);
    // Read through a copy: the caller's pose is left as it was, stale transforms included.
    m_workB->CopyFrom(*pose);
    for (int32_t i = 0; i < m_partCount; ++i) {
        const uint32_t b = m_boneOfPart[i];
        const Transform& t = *m_workB->GetWorldTransform(b);
        // The root takes the whole transform; the others only their rotation, so the
        // reference bone lengths hold.
        if (i == 0) {
            m_workA->SetWorldTransform(b, t);
        } else {
            m_workA->SetWorldRotation(b, t.rotation);
        }
    }
    // A second pass, because a bone's final place is known only once the bones above it have been
    // turned.
    for (int32_t i = 0; i < m_partCount; ++i) {
        const Transform& t = *m_workA->GetWorldTransform(m_boneOfPart[i]);
        Quaternion rotation;
        QuaternionMultiply(&rotation, &qW, &t.rotation);
        m_bodies[i]->SetRotation(rotation);
        m_bodies[i]->SetPosition(RagdollPartCentre(t, m_offsets[i], placement));
    }
}

void CPhysRagdoll::WriteBoneTransform(CPose* out, uint32_t bone, const Transform& t) {
    // Descendants keep their local transforms relative to the bone (the setter captures them).
    out->SetWorldTransform(bone, t);
}

// Rebuilds a pose from the bodies, starting from the reference. Only the root takes its position
// from a body; the other bones take rotation alone and are placed by the chain above them. Nothing
// more is written if the reference cannot be copied.
void CPhysRagdoll::GetPose(const Matrix44& placement, CPose* out) {
    if (m_partCount == 0 || !out->CopyFrom(*m_reference)) return;
    // The whole placement is undone, translation included, so the root lands where
    // SetPose took it from.
    Matrix44 inverse;
    Matrix44InverseCopy(&inverse, &placement);
    const Quaternion q = RagdollPlacementRotation(inverse);
    for (int32_t i = 0; i < m_partCount; ++i) {
        const uint32_t b = m_boneOfPart[i];
        // A copy, so the reference scale and position carry over and the old rotation is there as
        // the fallback.
        Transform t = *out->GetWorldTransform(b);
        Quaternion rotation;
        QuaternionMultiply(&rotation, &q, &m_bodies[i]->GetRotation());
        t.rotation = RagdollNormalisedOr(rotation, t.rotation);
        // Needs the new rotation in t, so it has to follow the line that sets it.
        if (i == 0) t.position = RagdollRootBonePosition(inverse, m_bodies[0]->GetPosition(), t.rotation, m_offsets[0]);
        WriteBoneTransform(out, b, t);
    }
}

// Like GetPose, but it writes over the pose already in `out` and applies the matrix to the bodies
// as given, without inverting it. Bones without a part keep the caller's transforms unless
// copyUnbodiedBones is set.
void CPhysRagdoll::GetPoseFromParents(const Matrix44& placement, CPose* out, bool copyUnbodiedBones) {
    if (m_partCount == 0) return;
    if (copyUnbodiedBones) CopyUnbodiedBones(out);
    const Quaternion q = RagdollPlacementRotation(placement);
    for (int32_t i = 0; i < m_partCount; ++i) {
        const uint32_t b = m_boneOfPart[i];
        Transform t = *out->GetWorldTransform(b);
        Quaternion rotation;
        QuaternionMultiply(&rotation, &q, &m_bodies[i]->GetRotation());
        t.rotation = RagdollNormalisedOr(rotation, t.rotation);
        // A parent has to be written before its children, since a child's position is built on the
        // parent's new transform. A part other than the root whose bone has no parent keeps the
        // position it had.
        const int32_t parentBone = out->GetParent(b);
        if (i == 0) {
            t.position = RagdollRootBonePosition(placement, m_bodies[0]->GetPosition(), t.rotation, m_offsets[0]);
        } else if (parentBone >= 0) {
            // Bone lengths of the reference pose.
            m_reference->UpdateLocalTransform(b);
            const Transform& local = *m_reference->GetLocalTransform(b);
            const Transform& up = *out->GetWorldTransform(uint32_t(parentBone));
            // The reference offset is stretched by the parent's scale, then turned and added. A
            // local offset of (0, 1, 0) under an unrotated parent of scale 2 at (0, 3, 0) puts the
            // bone at (0, 5, 0).
            const Vector4 scaled{local.position.x * up.scale.x, local.position.y * up.scale.y,
                                 local.position.z * up.scale.z, 0.0f};
            const Vector4 turned = RagdollRotate(up.rotation, scaled);
            t.position = Vector4{up.position.x + turned.x, up.position.y + turned.y, up.position.z + turned.z, 1.0f};
        }
        WriteBoneTransform(out, b, t);
    }
}

// Angular and linear velocity that carry part i from pose 0 to pose 1, with rate being one over
// the time step. The caller must have put pose 0 in m_workA and pose 1 in m_workB; the bodies are
// not changed.
void CPhysRagdoll::PartVelocityBetween(int32_t i, const Quaternion& q0, const Quaternion& q1,
                                       const Matrix44& placement0, const Matrix44& placement1, float rate,
                                       Vector4* angular, Vector4* linear) {
    const uint32_t b = m_boneOfPart[i];
    const Transform& t0 = *m_workA->GetWorldTransform(b);
    const Transform& t1 = *m_workB->GetWorldTransform(b);
    Quaternion r0, r1, d;
    QuaternionMultiply(&r0, &q0, &t0.rotation);
    QuaternionMultiply(&r1, &q1, &t1.rotation);
    // The conjugate inverts a unit quaternion, so d is the turn that takes r0 to r1 in world
    // space.
    const Quaternion c0{-r0.x, -r0.y, -r0.z, r0.w};
    QuaternionMultiply(&d, &r1, &c0);
    // The short way round: q and -q are one rotation, and a sign flip between the two
    // poses must not read as most of a turn the other way.
    if (d.w < 0.0f) d = Quaternion{-d.x, -d.y, -d.z, -d.w};
    // With w no longer negative the angle stays within half a turn. A quarter turn over 0.1 s
    // gives 1.5708 * 10, about 15.7 radians per second.
    Vector4 axis;
    float angle;
    RagdollAxisAngle(d, &axis, &angle);
    *angular = Vector4{axis.x * angle * rate, axis.y * angle * rate, axis.z * angle * rate, 0.0f};
    // Each centre uses its own placement, so movement of the whole ragdoll counts towards the
    // velocity too.
    const Vector4 c0p = RagdollPartCentre(t0, m_offsets[i], placement0);
    const Vector4 c1p = RagdollPartCentre(t1, m_offsets[i], placement1);
    *linear = Vector4{(c1p.x - c0p.x) * rate, (c1p.y - c0p.y) * rate, (c1p.z - c0p.z) * rate, 0.0f};
}

void CPhysRagdoll::SetVelocitiesFromPoses(const CPose* pose0, const CPose* pose1, const Matrix44& placement0,
                                          const Matrix44& placement1, float dt) {
    // Written as a negated test so that a NaN step is refused along with zero and negative ones;
    // the bodies then keep their velocities.
    if (m_partCount == 0 || !(dt > 0.0f)) return;
    m_workA->CopyFrom(*pose0);
    m_workB->CopyFrom(*pose1);
    // Both poses get the same local transforms on bones without a part, so animation on those
    // bones adds no velocity.
    CopyUnbodiedBones(m_workA);
    CopyUnbodiedBones(m_workB);
    const Quaternion q0 = RagdollPlacementRotation(placement0), q1 = RagdollPlacementRotation(placement1);
    for (int32_t i = 0; i < m_partCount; ++i) {
        Vector4 angular, linear;
        PartVelocityBetween(i, q0, q1, placement0, placement1, 1.0f / dt, &angular, &linear);
        m_bodies[i]->SetLinearVelocity(linear);
        m_bodies[i]->SetAngularVelocity(angular);
    }
}

void CPhysRagdoll::SetVelocitiesFromPoseRows(const CPose* pose0, const CPose* pose1, const Matrix44& placement0,
                                             const Matrix44& placement1, float dt) {
    // The rotation is read from the placement's first three rows either way.
    SetVelocitiesFromPoses(pose0, pose1, placement0, placement1, dt);
}

// Places the bodies straight from the pose, so unlike SetPose the bone lengths are the pose's own.
// The velocities are given per part in pose space, at the bone, and each array needs an entry for
// each part.
void CPhysRagdoll::SetPoseAndVelocities(const Matrix44& placement, const CPose* pose, const Vector4* linear,
                                        const Vector4* angular) {
    if (m_partCount == 0) return;
    m_workA->CopyFrom(*pose);
    CopyUnbodiedBones(m_workA);
    const Quaternion qW = RagdollPlacementRotation(placement);
    for (int32_t i = 0; i < m_partCount; ++i) {
        const Transform& t = *m_workA->GetWorldTransform(m_boneOfPart[i]);
        Quaternion rotation;
        QuaternionMultiply(&rotation, &qW, &t.rotation);
        m_bodies[i]->SetRotation(rotation);
        m_bodies[i]->SetPosition(RagdollPartCentre(t, m_offsets[i], placement));
    }
    for (int32_t i = 0; i < m_partCount; ++i) {
        // One missing array is enough to bring both velocities to zero.
        if (linear == nullptr || angular == nullptr) {
            m_bodies[i]->SetLinearVelocity(Vector4{0, 0, 0, 0});
            m_bodies[i]->SetAngularVelocity(Vector4{0, 0, 0, 0});
            continue;
        }
        const Transform& t = *m_workA->GetWorldTransform(m_boneOfPart[i]);
        const Vector4 o = RagdollRotate(t.rotation, m_offsets[i]);
        // A point away from the bone also moves with the spin, so the body's centre gains angular
        // x offset. A spin of (0, 0, 2) with offset (1, 0, 0) adds (0, 2, 0).
        const Vector4 spin = RagdollCross(angular[i], o);
        const Vector4 v{linear[i].x + spin.x, linear[i].y + spin.y, linear[i].z + spin.z, 0.0f};
        // Velocities are directions, so the placement's rotation applies to them and its
        // translation does not.
        Vector4 lv = RagdollRotate(qW, v), av = RagdollRotate(qW, angular[i]);
        lv.w = av.w = 0.0f;
        m_bodies[i]->SetLinearVelocity(lv);
        m_bodies[i]->SetAngularVelocity(av);
    }
}

}  // namespace fzgl
