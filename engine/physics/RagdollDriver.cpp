/*
 * Turns an animated pose into velocity commands for the bodies of a ragdoll. Initialize stores a
 * starting target; each Drive call compares the bodies with that stored target for a drift
 * correction, compares the stored target with the new pose for the wanted velocity, and then
 * stores the new pose as the next target. The root is solved in pose space, the other parts
 * relative to their parent body, and a walk up the chain sums these into whole-body velocities.
 * Without a successful Initialize for the same ragdoll and part count, Drive only zeroes its
 * outputs. Both overwrite the ragdoll's m_workB.
 */
#include "engine/physics/RagdollDriver.h"

#include <cmath>
#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathVector.h"
#include "engine/model/ik/Pose.h"
#include "engine/model/ik/PoseHelpers.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysMemory.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Ragdoll.h"

namespace fzgl {

namespace {

const S_ALLOC_INFO kDriverAllocInfo{kPhysAllocTag, 0, 0};

Vector4 DriverRotate(const Quaternion& q, const Vector4& v) {
    Vector4 out;
    QuaternionRotateVector(&out, &q, &v);
    out.w = 0.0f;
    return out;
}

// The callers rely on b being applied first and a second, as in placement rotation times bone
// rotation.
Quaternion DriverTimes(const Quaternion& a, const Quaternion& b) {
    Quaternion out;
    QuaternionMultiply(&out, &a, &b);
    return out;
}

// This is the inverse only for a unit quaternion, so the body rotations passed in must be
// normalised.
Quaternion DriverConjugate(const Quaternion& q) { return Quaternion{-q.x, -q.y, -q.z, q.w}; }

Vector4 DriverAdd(const Vector4& a, const Vector4& b) { return Vector4{a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
Vector4 DriverSub(const Vector4& a, const Vector4& b) { return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vector4 DriverScale(const Vector4& a, float s) { return Vector4{a.x * s, a.y * s, a.z * s, 0.0f}; }
Vector4 DriverCross(const Vector4& a, const Vector4& b) {
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// The w of p is ignored and taken as 1, so the matrix translation applies even to centres stored
// with w 0. The result's w is not cleared.
Vector4 DriverTransformPoint(const Matrix44& m, const Vector4& p) {
    const Vector4 point{p.x, p.y, p.z, 1.0f};
    Vector4 out;
    Vector4Transform(&out, &m, &point);
    return out;
}

// Axis x angle of the short rotation from a to b.
Vector4 DriverRotationVector(const Quaternion& from, const Quaternion& to) {
    Quaternion d;
    // The last argument asks for the short way round, which RagdollAxisAngle needs to keep its
    // angle within [0, pi].
    QuaternionDelta(&from, &to, &d, true);
    Vector4 axis;
    float angle;
    RagdollAxisAngle(d, &axis, &angle);
    return DriverScale(axis, angle);
}

// Turns a rotation gap into a correcting angular velocity. The cap applies before the gain: with
// 60 steps a second, cap 31.4 and gain 0.05, a gap of 0.1 rad gives 6 * 0.05 = 0.3 rad/s, while 1
// rad is capped and gives about 1.57.
Vector4 DriverDrift(const Vector4& rotation, float inverseStep, float cap, float gain) {
    const float angle = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z);
    // No gap means no axis, and the division by angle below would fail.
    if (angle <= 0.0f) return Vector4{0, 0, 0, 0};
    const float speed = angle * inverseStep < cap ? angle * inverseStep : cap;
    return DriverScale(rotation, speed * gain / angle);
}

}  // namespace

CPhysRagdollDriver* CPhysRagdollDriver::Create(IMemoryAllocator* allocator) {
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->Alloc(sizeof(CPhysRagdollDriver), kDriverAllocInfo);
    if (memory == nullptr) return nullptr;
    auto* driver = new (memory) CPhysRagdollDriver(allocator);
    driver->m_refCount = 1;
    return driver;
}

// The per-part block is the only thing owned here; the bound ragdoll is left alone.
CPhysRagdollDriver::~CPhysRagdollDriver() {
    if (m_parts != nullptr) m_allocator->Free(m_parts);
}

void CPhysRagdollDriver::Destroy() {
    // Kept in a local because the member must not be read once the destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPhysRagdollDriver();
    allocator->Free(this);
}

// Keeps the matrix, its inverse and both rotations in step; change the placement only through
// here, or the two directions stop matching.
void CPhysRagdollDriver::SetPlacement(const Matrix44& placement) {
    m_placement = placement;
    Matrix44InverseCopy(&m_inversePlacement, &placement);
    QuaternionFromMatrix(&m_inversePlacementRotation, &m_inversePlacement);
    QuaternionFromMatrix(&m_placementRotation, &placement);
}

bool CPhysRagdollDriver::IsRootedAtPartZero(const CPhysRagdoll* ragdoll) {
    const int32_t n = ragdoll->GetPartCount();
    if (n == 0 || ragdoll->m_reference == nullptr) return false;
    // Part 0 must have no part above its bone.
    for (int32_t at = ragdoll->m_reference->GetParent(ragdoll->GetBoneIndex(0)); at >= 0;
         at = ragdoll->m_reference->GetParent(uint32_t(at)))
        if (ragdoll->m_partOfBone[at] >= 0) return false;
    for (int32_t i = 1; i < n; ++i) {
        // Parents come before children, so the walk up ends within n steps or fails.
        int32_t j = i;
        // The step limit ends the walk if the parent links ever form a loop. A chain 3 -> 2 -> 0
        // reaches part 0 in two steps.
        for (int32_t step = 0; step < n && j != 0; ++step) {
            const uint32_t up = ragdoll->GetParentPartIndex(j);
            if (up == kRagdollNoPart) return false;
            j = int32_t(up);
        }
        if (j != 0) return false;
    }
    return true;
}

bool CPhysRagdollDriver::Initialize(CPhysRagdoll* ragdoll, const Matrix44& placement, const CPose* target,
                                    bool allocate) {
    // Cleared first, so that any early return below leaves Drive inactive instead of running on a
    // half-replaced target.
    m_ready = 0;
    m_ragdoll = ragdoll;
    SetPlacement(placement);
    if (ragdoll == nullptr || !IsRootedAtPartZero(ragdoll)) return false;
    const int32_t n = ragdoll->GetPartCount();
    // A reused block has its child targets rewritten below, but its command fields keep their old
    // values until the next Drive.
    if (allocate || m_parts == nullptr || n != m_partCount) {
        if (m_parts != nullptr) m_allocator->Free(m_parts);
        // Zeroed before allocating, so a refused allocation leaves a null block together with a
        // count of 0.
        m_partCount = 0;
        m_parts = static_cast<S_RAGDOLL_DRIVER_PART*>(
            m_allocator->AllocAligned(sizeof(S_RAGDOLL_DRIVER_PART) * uint64_t(n), 16, kDriverAllocInfo));
        if (m_parts == nullptr) return false;
        for (int32_t i = 0; i < n; ++i) new (&m_parts[i]) S_RAGDOLL_DRIVER_PART{};
        m_partCount = n;
    }
    CPose* pose = ragdoll->m_workB;  // a scratch copy: the caller's pose is not touched
    pose->CopyFrom(*target);
    const Transform& root = *pose->GetWorldTransform(ragdoll->GetBoneIndex(0));
    // The root target is stored in scene space, so a later Drive with a different placement can
    // bring it back into the new pose space.
    m_rootTargetRotation = DriverTimes(m_placementRotation, root.rotation);
    m_rootTargetCentre = RagdollPartCentre(root, *ragdoll->GetPartOffset(0), placement);
    m_rootTargetAngularVelocity = m_rootTargetLinearVelocity = Vector4{0, 0, 0, 0};
    // Part 0 is skipped because it has no parent part; its target lives in the m_rootTarget
    // members.
    for (int32_t i = 1; i < n; ++i) {
        m_parts[i].targetRelativeAngularVelocity = Vector4{0, 0, 0, 0};
        // Taken by value because TransformToLocal rewrites it in place, and the pose must keep its
        // world transform for parts further down.
        Transform child = *pose->GetWorldTransform(ragdoll->GetBoneIndex(i));
        const Transform& parent = *pose->GetWorldTransform(ragdoll->GetBoneIndex(int32_t(ragdoll->GetParentPartIndex(i))));
        TransformToLocal(&child, &parent);
        m_parts[i].targetRelativeRotation = child.rotation;
    }
    m_ready = 1;
    return true;
}

void CPhysRagdollDriver::Drive(CPhysRagdoll* ragdoll, const Matrix44& placement, const CPose* target, int32_t mode,
                               Vector4* linearMomentum, Vector4* angularMomentum) {
    *linearMomentum = *angularMomentum = Vector4{0, 0, 0, 0};
    if (!m_ready || ragdoll != m_ragdoll || ragdoll->GetPartCount() != m_partCount || m_partCount == 0) return;
    const int32_t n = m_partCount;
    SetPlacement(placement);
    const float step = ragdoll->GetScene()->m_timeStep;
    // A zero step yields zero drift and zero target velocity instead of an infinite one.
    m_inverseStep = step > 0.0f ? 1.0f / step : 0.0f;
    const Quaternion& toPose = m_inversePlacementRotation;
    const Quaternion& toScene = m_placementRotation;
    CPose* pose = ragdoll->m_workB;
    pose->CopyFrom(*target);
    const Transform root = *pose->GetWorldTransform(ragdoll->GetBoneIndex(0));
    CPhysEntity* rootBody = ragdoll->GetBody(0);

    // The root against the stored (previous) target: what is still missing.
    const Quaternion current = DriverTimes(toPose, rootBody->GetRotation());
    const Quaternion stored = DriverTimes(toPose, m_rootTargetRotation);
    const Vector4 angularDrift =
        DriverDrift(DriverRotationVector(current, stored), m_inverseStep, m_maxDriftAngularSpeed, m_driftGain);
    // The gap between the stored and actual body centre, as a speed with the gain already applied:
    // 0.5 units at 60 steps a second and gain 0.05 asks for 1.5 units a second.
    Vector4 linearDrift = DriverScale(DriverSub(DriverTransformPoint(m_inversePlacement, m_rootTargetCentre),
                                                DriverTransformPoint(m_inversePlacement, rootBody->GetPosition())),
                                      m_inverseStep * m_driftGain);
    const float driftSpeed = std::sqrt(linearDrift.x * linearDrift.x + linearDrift.y * linearDrift.y +
                                       linearDrift.z * linearDrift.z);
    // Unlike DriverDrift, this caps the speed after the gain. The direction is kept.
    if (driftSpeed > m_maxDriftLinearSpeed) linearDrift = DriverScale(linearDrift, m_maxDriftLinearSpeed / driftSpeed);

    // The root's target motion since the last call.
    const Vector4 spinNow = DriverRotate(toPose, rootBody->m_angularVelocity);
    const Vector4 spinTarget = DriverScale(DriverRotationVector(stored, root.rotation), m_inverseStep);
    // Overwritten only after the drift and spinTarget have used the previous target.
    m_rootTargetRotation = DriverTimes(toScene, root.rotation);
    m_rootTargetAngularVelocity = DriverRotate(toScene, spinTarget);
    const Vector4 speedNow = DriverRotate(toPose, rootBody->m_linearVelocity);
    // An identity placement leaves the new centre in pose space, to match centreOld.
    Matrix44 none;
    Matrix44Identity(&none);
    const Vector4 centreNew = RagdollPartCentre(root, *ragdoll->GetPartOffset(0), none);
    const Vector4 centreOld = DriverTransformPoint(m_inversePlacement, m_rootTargetCentre);
    const Vector4 speedTarget = DriverScale(DriverSub(centreNew, centreOld), m_inverseStep);
    // Must follow the read of centreOld above, otherwise the target speed would always come out as
    // zero.
    m_rootTargetCentre = DriverTransformPoint(placement, centreNew);
    m_rootTargetCentre.w = 0.0f;
    m_rootTargetLinearVelocity = DriverRotate(toScene, speedTarget);

    S_RAGDOLL_DRIVER_PART& p0 = m_parts[0];
    // The root has no parent part, so its relative and whole spin are the same. The blend moves
    // part of the way to the target: now 1, target 3 and gain 0.447 give about 1.894, plus drift.
    p0.commandRelativeAngularVelocity = p0.commandAngularVelocity =
        DriverAdd(DriverAdd(spinNow, DriverScale(DriverSub(spinTarget, spinNow), m_velocityGain)), angularDrift);
    p0.commandLinearVelocity =
        DriverAdd(DriverAdd(speedNow, DriverScale(DriverSub(speedTarget, speedNow), m_velocityGain)), linearDrift);
    const Vector4 rootOffset = DriverRotate(current, *ragdoll->GetPartOffset(0));
    // Moves the commanded velocity from the body centre to the root bone. With the centre at rest,
    // spin 2 about Z and an offset of 1 along X, the bone gets -2 along Y.
    m_rootBoneCommand = DriverAdd(p0.commandLinearVelocity,
                                  DriverCross(p0.commandAngularVelocity, DriverScale(rootOffset, -1.0f)));

    // Ascending order matters: the inner walk reads the relative commands of the parts above,
    // which must already belong to this call.
    for (int32_t i = 1; i < n; ++i) {
        S_RAGDOLL_DRIVER_PART& part = m_parts[i];
        const int32_t k = int32_t(ragdoll->GetParentPartIndex(i));
        const CPhysEntity* body = ragdoll->GetBody(i);
        const CPhysEntity* parentBody = ragdoll->GetBody(k);
        const Quaternion parentInverse = DriverConjugate(parentBody->GetRotation());
        const Quaternion relative = DriverTimes(parentInverse, body->GetRotation());
        // Uses the previous target, so it has to run before targetRelativeRotation is replaced
        // below.
        const Vector4 drift = DriverDrift(DriverRotationVector(relative, part.targetRelativeRotation), m_inverseStep,
                                          m_maxDriftAngularSpeed, m_driftGain);
        // Expressed in the parent body's frame, the same frame as the relative rotations, so the
        // blend below adds like with like.
        const Vector4 spinRelative =
            DriverRotate(parentInverse, DriverSub(body->m_angularVelocity, parentBody->m_angularVelocity));
        Transform child = *pose->GetWorldTransform(ragdoll->GetBoneIndex(i));
        const Transform& parentBone = *pose->GetWorldTransform(ragdoll->GetBoneIndex(k));
        TransformToLocal(&child, &parentBone);
        const Vector4 spinWanted =
            DriverScale(DriverRotationVector(part.targetRelativeRotation, child.rotation), m_inverseStep);
        part.targetRelativeRotation = child.rotation;
        part.targetRelativeAngularVelocity = spinWanted;
        const Vector4 command =
            DriverAdd(DriverAdd(spinRelative, DriverScale(DriverSub(spinWanted, spinRelative), m_velocityGain)), drift);
        // The parent's rotation takes the command from its frame to the scene, and toPose takes it
        // on to pose space, where the chain can sum it.
        part.commandRelativeAngularVelocity = DriverRotate(DriverTimes(toPose, parentBody->GetRotation()), command);
        // The chain: every part up to the root turns the centre about its own pivot.
        const Vector4& x = body->GetPosition();
        // Starts from the root bone and not the root centre, because the j == 0 pass adds the
        // root's own turn about that bone; starting at the centre would count it twice.
        Vector4 spin{0, 0, 0, 0}, speed = m_rootBoneCommand;
        for (int32_t j = i, guard = 0; guard <= n; ++guard) {
            const CPhysEntity* up = ragdoll->GetBody(j);
            const Vector4 pivot = DriverSub(up->GetPosition(), DriverRotate(up->GetRotation(), *ragdoll->GetPartOffset(j)));
            // The arm runs from the pivot of part j to the centre of part i. With the root bone at
            // rest, two spins of 1 about Z with arms 2 and 1 along X give spin 2 and speed 3 along
            // Y.
            const Vector4 arm = DriverRotate(toPose, DriverSub(x, pivot));
            const Vector4& relativeSpin = m_parts[j].commandRelativeAngularVelocity;
            spin = DriverAdd(spin, relativeSpin);
            speed = DriverAdd(speed, DriverCross(relativeSpin, arm));
            if (j == 0) break;
            j = int32_t(ragdoll->GetParentPartIndex(j));
        }
        part.commandAngularVelocity = spin;
        part.commandLinearVelocity = speed;
    }

    Vector4 centre;
    ragdoll->GetCenterOfMass(&centre);
    for (int32_t i = 0; i < n; ++i) {
        const CPhysEntity* body = ragdoll->GetBody(i);
        // A static or kinematic part enters the momentum sums with PartMass's weight of 1e20.
        const float m = CPhysRagdoll::PartMass(body);
        const Vector4 momentum = DriverRotate(toScene, DriverScale(m_parts[i].commandLinearVelocity, m));
        *linearMomentum = DriverAdd(*linearMomentum, momentum);
        const Vector4 spin = DriverRotate(toScene, m_parts[i].commandAngularVelocity);
        // Parts that are immovable or have no motion add no spin term, but their orbital term
        // below still counts.
        if (!body->IsImmovable() && body->GetMotion() != nullptr) {
            const Matrix44 inertia = body->GetWorldInertia();
            *angularMomentum = DriverAdd(*angularMomentum,
                                         Vector4{inertia.m[0][0] * spin.x + inertia.m[0][1] * spin.y + inertia.m[0][2] * spin.z,
                                                 inertia.m[1][0] * spin.x + inertia.m[1][1] * spin.y + inertia.m[1][2] * spin.z,
                                                 inertia.m[2][0] * spin.x + inertia.m[2][1] * spin.y + inertia.m[2][2] * spin.z, 0});
        }
        *angularMomentum = DriverAdd(*angularMomentum, DriverCross(DriverSub(body->GetPosition(), centre), momentum));
    }

    if (mode == kRagdollDriveMotors) {
        for (int32_t i = 0; i < n; ++i) {
            CPhysJointConstraint* joint = ragdoll->GetJoint(i);
            // Fixed and rigid joints are passed over before the cast, since the code below writes
            // motor fields.
            if (joint == nullptr || joint->m_kind == kPhysFixedJoint || joint->m_kind == kPhysRigidJoint) continue;
            auto* motor = static_cast<CPhysActuatorJoint*>(joint);
            const Vector4 v = DriverRotate(toScene, m_parts[i].commandRelativeAngularVelocity);
            motor->m_driveVelocity[0] = v.x;
            motor->m_driveVelocity[1] = v.y;
            motor->m_driveVelocity[2] = v.z;
            motor->m_driveVelocityPad = v.w;
            // A free root joint is also driven linearly, with the velocity of the root bone and
            // not of the body centre.
            if (i == 0 && joint->m_kind == kPhysFreeJoint) {
                auto* free = static_cast<CPhysFreeJoint*>(joint);
                const Vector4 l = DriverRotate(toScene, m_rootBoneCommand);
                free->m_linearDriveVelocity[0] = l.x;
                free->m_linearDriveVelocity[1] = l.y;
                free->m_linearDriveVelocity[2] = l.z;
                free->m_linearDrivePad = l.w;
            }
        }
        // In motor mode no body velocity or position is written here; only the joints receive the
        // command.
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        CPhysEntity* body = ragdoll->GetBody(i);
        body->SetAngularVelocity(DriverRotate(toScene, m_parts[i].commandAngularVelocity));
        body->SetLinearVelocity(DriverRotate(toScene, m_parts[i].commandLinearVelocity));
        // These bodies get the velocities above as well as being moved straight to the new pose.
        if (body->m_kind == 1 || (body->m_kind == kPhysBodyDynamic && body->m_kinematic != 0)) {
            // What cannot be pushed is put on the target.
            const Transform& t = *pose->GetWorldTransform(ragdoll->GetBoneIndex(i));
            Quaternion rotation = DriverTimes(toScene, t.rotation);
            // Removes the rounding error of the product before the body takes the rotation.
            QuaternionNormalize(&rotation, &rotation);
            body->SetRotation(rotation);
            body->SetPosition(RagdollPartCentre(t, *ragdoll->GetPartOffset(i), placement));
        }
    }
}

}  // namespace fzgl
