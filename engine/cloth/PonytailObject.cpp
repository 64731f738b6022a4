/*
 * Builds and runs a simulated chain of segments that hangs from a root bone and may be pinned to a
 * tip bone. Create checks the parameters and makes one block that holds the object and its arrays.
 * Simulate cuts a frame into fixed sub-steps and takes scratch memory from the set's work stack;
 * when the root motion is rejected, Restart rebuilds the pose and settles it instead. The chain
 * lives in the root's space, and WriteJointsToModel multiplies by the root matrix on the way out.
 */
#include "engine/cloth/PonytailObject.h"

#include "engine/cloth/ClothChainSteps.h"
#include "engine/cloth/ClothCollisionShape.h"
#include "engine/cloth/ClothKindMaker.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/ClothTridiagonal.h"
#include "engine/cloth/ClothWorkStack.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathMatrix.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"

#include <cmath>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kPonytailTag = 8;
// The top bit of a bone id marks a bone of the base model and the other bits are the id itself, so
// 0x80000005 is bone 5 of the base model.
constexpr std::uint32_t kChainExternal = 0x80000000u;

std::uint64_t Align16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

bool Finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

std::uint32_t RootSphereCount(const S_PONYTAIL_PARAM& p) {
    if (!(p.rootSphereRadius > 0.0f)) return 0;
    // Only the low four bits count: a mask of 0x1B gives 3. The constructor's sphere loop has to
    // accept the same bits, because this count sizes the memory it fills.
    return static_cast<std::uint32_t>(__builtin_popcount(p.rootSphereMask & 0x0Fu));
}

// A bend lies between two segments, so a one-segment chain has none to keep.
bool HasRestBends(const S_PONYTAIL_PARAM& p) { return p.keepRestBend != 0 && p.jointCount >= 2; }

// Bytes of the object followed by its joints, n - 1 rest bends, the tip offset and the spheres.
// The constructor lays out its pointers in the same order and under the same conditions, so a
// change here needs the same change there.
std::uint64_t OwnSize(const S_PONYTAIL_PARAM& p) {
    const std::uint64_t n = p.jointCount;
    return Align16(sizeof(CPonytailObject)) + n * sizeof(S_PONYTAIL_JOINT) + (HasRestBends(p) ? 64 * (n - 1) : 0) +
           (p.tipBone != -1 ? 64 : 0) + 32ull * RootSphereCount(p);
}

// The areas one step pushes, popped together in reverse order.
struct SChainAreas {
    S_CLOTH_WORK_STACK* stack;
    std::uint32_t pushed = 0;
    bool failed = false;
    ~SChainAreas() {
        for (; pushed != 0; --pushed) ClothWorkPop(stack);
    }
    template <class T> T* Push(std::uint64_t bytes) {
        // Once a push has failed, later ones are refused too, even if they would fit. A caller can
        // therefore test only the last area it pushed and know that the earlier ones exist.
        void* p = failed ? nullptr : ClothWorkPush(stack, bytes);
        if (p == nullptr) {
            failed = true;
            return nullptr;
        }
        ++pushed;
        return static_cast<T*>(p);
    }
};

} // namespace

bool ValidatePonytailParam(const S_PONYTAIL_PARAM& p, const CModelData& model, bool verlet) {
    const std::uint32_t n = p.jointCount;
    // The Verlet kind needs two segments, the other kind works with one.
    if (n < (verlet ? 2u : 1u) || n > CPonytailObject::kMaxJoints || p.joints == nullptr) return false;
    if (!Finite({p.gravityScale, p.drag, p.rootSphereRadius, p.twistStiffness, p.swingStiffnessY, p.swingStiffnessZ,
                 p.stretchLimit, p.friction, p.stepRate, p.settleTime, p.settleStep, p.turbulence, p.turbulenceScale}))
        return false;
    // The Verlet kind steps at the bare rate and never reads the stretch limit.
    const float rate = verlet ? p.stepRate : static_cast<float>(p.stepMultiplier) * p.stepRate;
    // The product of two finite values can overflow, and a tiny rate has an infinite reciprocal.
    // Both are refused because the step length is 1 / rate.
    if (!(rate > 0.0f) || !std::isfinite(rate) || !std::isfinite(1.0f / rate)) return false;
    if (!verlet && !(p.stretchLimit > 0.0f)) return false;
    if (p.twistStiffness < 0.0f || p.swingStiffnessY < 0.0f || p.swingStiffnessZ < 0.0f || p.drag < 0.0f) return false;
    // Bounds the work of a restart: the settle time may not need more than kMaxSettleSteps steps,
    // and a step of zero or less is refused before it is divided by.
    if (p.settleTime > 0.0f &&
        (!(p.settleStep > 0.0f) || p.settleTime / p.settleStep > static_cast<float>(CPonytailObject::kMaxSettleSteps)))
        return false;
    if (p.collisionGroupCount != 0) {
        const S_MODEL_TABLE* groups = model.m_collision;
        if (p.collisionGroups == nullptr || groups == nullptr) return false;
        for (std::uint32_t i = 0; i < p.collisionGroupCount; ++i)
            if (p.collisionGroups[i] < 0 || static_cast<std::uint32_t>(p.collisionGroups[i]) >= groups->count) return false;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const S_PONYTAIL_JOINT_PARAM& e = p.joints[i];
        if (!Finite({e.restLength, e.semiAxisA, e.semiAxisB}) || !(e.restLength > 0.0f) || e.semiAxisA < 0.0f ||
            e.semiAxisB < 0.0f)
            return false;
        // A bone without a bind transform is refused here, since the chain's pose is rebuilt from
        // these transforms.
        if (ChainBindTransform(model, 0, e.bone) == nullptr) return false;
    }
    if (p.tipBone != -1 && ChainBindTransform(model, 0, static_cast<std::uint32_t>(p.tipBone)) == nullptr) return false;
    return true;
}

// Two lookups lead to the matrix: the id selects a map entry, and the entry selects a draw matrix.
// On false, out is left as it was, so callers must have a fallback.
bool ChainSnapshotBone(const S_CLOTH_FRAME_SNAPSHOT& s, std::uint32_t bone, Matrix44* out) {
    const bool base = (bone & kChainExternal) != 0;
    const std::uint32_t id = bone & ~kChainExternal;
    const std::int16_t* map = base ? s.baseBoneMap : s.boneMap;
    const Matrix44* draw = base ? s.baseDrawMatrices : s.drawMatrices;
    const std::int32_t mapped = base ? s.baseBoneCount : s.boneCount;
    const std::int32_t count = base ? s.baseCountField : s.countField;
    if (map == nullptr || draw == nullptr || id >= static_cast<std::uint32_t>(mapped)) return false;
    const std::int16_t entry = map[id];
    // A negative entry means that the bone has no draw matrix, and an entry past the count is
    // refused in the same way.
    if (entry < 0 || entry >= count) return false;
    *out = draw[entry];
    return true;
}

void WriteChainJoint(const S_CLOTH_FRAME_SNAPSHOT* snapshot, CModelObject* modelObject, std::uint32_t bone,
                     const Matrix44& matrix, const Matrix44& root) {
    // Base-model bones are not the chain's to move.
    if (bone & kChainExternal) return;
    // With a snapshot the result goes only to its draw matrices and the live model is not touched,
    // even when the bone is not mapped.
    if (snapshot != nullptr) {
        if (snapshot->boneMap == nullptr || snapshot->drawMatrices == nullptr ||
            bone >= static_cast<std::uint32_t>(snapshot->boneCount))
            return;
        const std::int16_t entry = snapshot->boneMap[bone];
        if (entry >= 0 && entry < snapshot->countField) snapshot->drawMatrices[entry] = ClothProduct(matrix, root);
        return;
    }
    if (modelObject == nullptr || modelObject->jointMatrices == nullptr) return;
    const S_MODEL_MESH_GROUP* group = modelObject->Group();
    if (group == nullptr || group->skeleton == nullptr) return;
    const std::int32_t index = group->skeleton->JointOfId(bone);
    if (index < 0 || static_cast<std::uint32_t>(index) >= modelObject->PosedCount()) return;
    modelObject->jointMatrices[index] = ClothProduct(matrix, root);
}

CPonytailObject* CPonytailObject::Create(CClothObjectSet* set, const S_PONYTAIL_PARAM* param, CModelData* modelData,
                                         CModelObject* modelObject, CModelData* baseModelData,
                                         std::uint32_t extraCollisionCapacity, bool doubleBuffered) {
    // The parameters are checked before the memory is sized, because OwnSize relies on a sane
    // joint count. The object keeps the param pointer, so the parameters have to outlive it.
    if (set == nullptr || param == nullptr || modelData == nullptr || !ValidatePonytailParam(*param, *modelData))
        return nullptr;
    return SClothKindMaker::Make<CPonytailObject>(set, modelData, kPonytailTag, OwnSize(*param),
                                                  param->collisionGroupCount, param->collisionGroups,
                                                  extraCollisionCapacity, doubleBuffered, set, modelData, modelObject,
                                                  param, baseModelData, doubleBuffered);
}

CPonytailObject::CPonytailObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set,
                                 CModelData* modelData, CModelObject* modelObject, const S_PONYTAIL_PARAM* param,
                                 CModelData* baseModelData, bool doubleBuffered)
    : CClothBaseObject(blockSize, headerSize, set, modelData, modelObject, param->rootBone, baseModelData,
                       doubleBuffered),
      m_param(param) {
    const S_PONYTAIL_PARAM& p = *param;
    const std::uint32_t n = p.jointCount;
    m_kind = 1;
    // With a multiplier of 2 and a step rate of 60 the chain takes 120 sub-steps a second.
    m_stepsPerSecond = static_cast<float>(p.stepMultiplier) * p.stepRate;
    m_settleTime = p.settleTime;
    m_settleStep = p.settleStep;
    m_drag = 30.0f * p.drag;
    m_friction = p.friction;
    m_stretchLimit = p.stretchLimit;
    m_turbulence = p.turbulence;
    m_turbulenceScale = p.turbulenceScale;
    // The arrays start behind the object, rounded up to 16 bytes. Each pointer advances by what
    // OwnSize counted, and an absent array takes no room and leaves its pointer unset.
    auto* at = reinterpret_cast<std::uint8_t*>(this) + Align16(sizeof(CPonytailObject));
    m_joints = reinterpret_cast<S_PONYTAIL_JOINT*>(at);
    at += std::uint64_t{n} * sizeof(S_PONYTAIL_JOINT);
    if (HasRestBends(p)) {
        m_restBends = reinterpret_cast<Matrix44*>(at);
        at += 64ull * (n - 1);
    }
    if (p.tipBone != -1) {
        m_tipOffset = reinterpret_cast<Matrix44*>(at);
        at += 64;
    }
    m_spheres = reinterpret_cast<S_PONYTAIL_SPHERE*>(at);
    SetCollisionGroups(p.collisionGroupCount, p.collisionGroups);
    // Has to come before the rest bends, the spheres and m_restInverse0, which are all taken from
    // the matrices it sets.
    InitPonytailJoints(m_joints, p, *modelData, m_drag, 0);
    if (m_restBends != nullptr)
        for (std::uint32_t i = 0; i + 1 < n; ++i) m_restBends[i] = ClothProduct(m_joints[i + 1].inverse, m_joints[i].matrix);
    const Vector4* up = GetUpVector();
    // A gravityScale of 1 gives 980 units per second squared against the up vector.
    const float g = p.gravityScale * -980.0f;
    m_gravity = Vector4{up->x * g, up->y * g, up->z * g, 0.0f};
    if (p.rootSphereRadius > 0.0f && (p.rootSphereMask & 0x0Fu) != 0) {
        const S_PONYTAIL_JOINT& J = m_joints[0];
        const float L = J.restLength, R = p.rootSphereRadius;
        const float k = R * 4900.0f / (J.invMass * L);
        // This is a quarter of critical damping for the first segment's mass, so the end still
        // swings a little.
        const float damping = std::sqrt(k / (J.invMass * 4.0f));
        const Vector4 Y = ClothRow(J.matrix, 1), Z = ClothRow(J.matrix, 2), S = ClothRow(J.matrix, 3);
        // The centres lie one rest length to the side of the root, along plus and minus axes 1 and
        // 2 of the first segment.
        const Vector4 offsets[4] = {ClothScale(Y, L), ClothScale(Y, -L), ClothScale(Z, -L), ClothScale(Z, L)};
        for (std::uint32_t bit = 0; bit < 4; ++bit) {
            if (!(p.rootSphereMask & (1u << bit))) continue;
            // The radius is the rest length times the square root of 2, which is the distance from
            // a centre to the end of the resting segment. At rest the end lies on the surface, and
            // the sphere pushes once it swings towards the centre. rootSphereRadius sets only
            // stiffness and damping.
            m_spheres[m_sphereCount++] = S_PONYTAIL_SPHERE{ClothAdd(S, offsets[bit]), 0, k, damping, L * 1.4142135f};
        }
    }
    m_restInverse0 = m_joints[0].inverse;
    if (m_tipOffset != nullptr)
        *m_tipOffset = ClothChainTipOffset(modelObject, m_rootBone, static_cast<std::uint32_t>(p.tipBone),
                                           m_joints[n - 1].matrix, m_joints[n - 1].restLength);
    // Covers what Restart holds at once: shapes for the full capacity, the contacts, and 16 bytes
    // per segment for each of the rows and the directions.
    const std::uint64_t need = ClothWorkFrameBytes(std::uint64_t{m_collisionCapacity} * sizeof(S_CLOTH_COLLISION_SHAPE)) +
                               ClothWorkFrameBytes(std::uint64_t{n} * sizeof(S_CLOTH_CONTACT)) +
                               2 * ClothWorkFrameBytes(std::uint64_t{n} * 16);
    // ReserveWork is given a 32-bit size, so a larger need is not asked for. m_reserved records
    // whether Destroy has a reservation to give back.
    m_reserved = need <= 0xFFFFFFFFu && set->ReserveWork(static_cast<std::uint32_t>(need));
}

void CPonytailObject::Destroy() {
    // The set is copied first because the member is gone once the destructor has run, and its
    // allocator is still needed to free the block.
    CClothObjectSet* set = m_set;
    if (m_reserved && set != nullptr) set->ReleaseWork();
    this->~CPonytailObject();
    if (set != nullptr) set->GetAllocator()->Free(this);
}

void CPonytailObject::RefreshBoneMapMask() {
    // The base class comes first, then the tip and the chain's own bones are added to its marks.
    CClothBaseObject::RefreshBoneMapMask();
    if (m_param->tipBone != -1) MarkBoneMaps(static_cast<std::uint32_t>(m_param->tipBone));
    for (std::uint32_t i = 0; i < m_param->jointCount; ++i) MarkBoneMaps(m_joints[i].bone);
}

// False means that no tip matrix is to be had, and each caller then chooses its own substitute.
bool CPonytailObject::TipMatrix(const S_CLOTH_FRAME_SNAPSHOT* snapshot, Matrix44* out) const {
    const std::uint32_t tip = static_cast<std::uint32_t>(m_param->tipBone);
    if (snapshot != nullptr) return ChainSnapshotBone(*snapshot, tip, out);
    if (m_modelObject == nullptr) return false;
    m_modelObject->GetBoneMatrix(tip, out);
    return true;
}

Vector4 CPonytailObject::TipTarget(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const {
    Matrix44 T;
    // A tip the snapshot does not map stays where the chain's end is.
    if (!TipMatrix(snapshot, &T)) return PonytailJointEnd(m_joints[m_param->jointCount - 1]);
    // Only the position of the tip offset matters here. It is carried by the tip bone into the
    // world and then back into the root's space, where the segments are kept.
    const Vector4 world = ClothTransform4(ClothRow(*m_tipOffset, 3), T);
    return ClothTransform4(world, m_inverseRootMatrix);
}

void CPonytailObject::Update(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    UpdateClothChain(*this, dt, snapshot);
}

void CPonytailObject::StopMotion(const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    // The root matrix is refreshed but the segments stay where they are relative to it. The chain
    // moves along rigidly and has no speed left when simulation resumes.
    SetRootMatrix(snapshot);
    for (std::uint32_t i = 0; i < m_param->jointCount; ++i) {
        m_joints[i].velocity = Vector4{0, 0, 0, 0};
        m_joints[i].twistRate = 0.0f;
    }
}

void CPonytailObject::FollowTip(float t, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    S_PONYTAIL_JOINT& last = m_joints[m_param->jointCount - 1];
    const Vector4 P = TipTarget(snapshot);
    // With no time passed a velocity would be a division by zero, so the segment is only aimed and
    // keeps the velocity it had.
    if (t == 0.0f) {
        AimPonytailJoint(&last, P);
        Matrix44InverseOrthonormal(&last.inverse, &last.matrix);
        return;
    }
    // Saved before it is overwritten, since the change of velocity over t is the acceleration to
    // check.
    const Vector4 vb = last.velocity;
    AimPonytailJointWithVelocity(&last, P, t);
    CheckTipAcceleration(ClothScale(ClothSub(last.velocity, vb), 1.0f / t));
}

void CPonytailObject::CheckTipAcceleration(const Vector4& a) {
    if (!(GetFlags() & kClothHardLimit)) return;
    // Squared lengths are compared, so m_hardLinear2 must hold the square of the limit. A NaN does
    // not set the flag.
    if (ClothLengthSq3(a) > m_hardLinear2) SetFlagBits(kClothNotPosed, true);
}

void CPonytailObject::RebuildFromSkeleton() {
    const CModelData& model = *m_modelData;
    for (std::uint32_t i = 0; i < m_param->jointCount; ++i) {
        S_PONYTAIL_JOINT& J = m_joints[i];
        const S_MODEL_JOINT* bind = ChainBindTransform(model, 0, J.bone);
        J.matrix = bind != nullptr ? ChainBindMatrix(*bind) : ClothIdentity();
        // Bind matrices are relative to the segment before, so the loop has to run from root to
        // tip with the previous matrix already finished.
        if (i > 0) J.matrix = ClothProduct(J.matrix, m_joints[i - 1].matrix);
        Matrix44InverseOrthonormal(&J.inverse, &J.matrix);
        J.velocity = Vector4{0, 0, 0, 0};
        J.twistRate = 0.0f;
        J.currentLength = J.restLength;
    }
}

void CPonytailObject::Restart(const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t reset) {
    // A rejected root inside the settle's own steps does not restart again.
    if (m_settling) return;
    m_settling = true;
    const std::uint32_t n = m_param->jointCount;
    const bool pinned = HasTip();
    // Restart first puts the chain into its bind pose, pushes it out of the shapes, pulls it to a
    // pinned tip if there is one, and then settles it. The later stages start from the matrices
    // left by the earlier ones.
    ApplyPose(snapshot);
    RebuildFromSkeleton();
    {
        // The areas are popped at the end of this block, so the settling steps below find the
        // memory free for their own pushes.
        SChainAreas areas{m_set->GetWorkStack()};
        std::uint32_t count = 0;
        S_CLOTH_COLLISION_SHAPE* shapes = nullptr;
        if (m_collisionOn != 0 && m_collisionCount != 0) {
            // The shape count and the shapes are read under one lock, so the area pushed for them
            // fits what is then prepared.
            CClothObjectLock hold(*this);
            count = m_collisionCount;
            shapes = areas.Push<S_CLOTH_COLLISION_SHAPE>(std::uint64_t{count} * sizeof(S_CLOTH_COLLISION_SHAPE));
            if (shapes != nullptr) PrepareCollisionStep(count, shapes, 1.0f, 1, snapshot);
        }
        if (shapes != nullptr) PushPonytailOutOfShapes(n, m_joints, count, shapes, pinned);
        if (pinned) {
            auto* rows = areas.Push<S_CLOTH_TRIDIAGONAL_ROW>(std::uint64_t{n} * 16);
            auto* directions = areas.Push<Vector4>(std::uint64_t{n} * 16);
            auto* contacts = areas.Push<S_CLOTH_CONTACT>(std::uint64_t{n} * sizeof(S_CLOTH_CONTACT));
            Vector4 P = TipTarget(snapshot);
            S_PONYTAIL_JOINT& last = m_joints[n - 1];
            AimPonytailJoint(&last, P);
            Matrix44InverseOrthonormal(&last.inverse, &last.matrix);
            if (contacts != nullptr) {
                // A step length of 1 makes velocity and displacement the same number, so the solve
                // directly gives the distance each end has to move.
                SolvePonytailLengths(n, m_joints, 1.0f, rows, true, directions);
                if (shapes != nullptr) {
                    CClothObjectLock hold(*this);
                    // PushPonytailOutOfShapes has already advanced the frames of the enabled
                    // shapes, so they are prepared again before the swept test advances them.
                    PrepareCollisionStep(count, shapes, 1.0f, 1, snapshot);
                }
                if (shapes != nullptr) CollidePonytail(n, m_joints, count, contacts, shapes, 1.0f, m_friction, &P, true);
                for (std::uint32_t i = 0; i + 1 < n; ++i) {
                    Vector4 next = ClothRow(m_joints[i + 1].matrix, 3);
                    MovePonytailJoint(&m_joints[i], &next, 1.0f, m_stretchLimit);
                    ClothSetRow(&m_joints[i + 1].matrix, 3, next);
                }
                AimPonytailJoint(&last, P);
                Matrix44 turned;
                Matrix44PreRotateX(&turned, &last.matrix, last.twistRate);
                last.matrix = turned;
                Matrix44InverseOrthonormal(&last.inverse, &last.matrix);
                // These velocities were only displacements for the placing above and would
                // otherwise fling the chain when it starts to settle.
                for (std::uint32_t i = 0; i + 1 < n; ++i) m_joints[i].velocity = Vector4{0, 0, 0, 0};
            }
        }
    }
    float T = m_settleTime;
    // Only a restart that asks for a reset uses the factor, and a negative factor leaves the
    // settle time as it is.
    if (reset != 0 && m_settleFactor >= 0.0f) T *= m_settleFactor;
    SettleClothChain(*this, T, m_settleStep, kMaxSettleSteps, snapshot);
    SetFlagBits(kClothRootSet, true);
    m_settling = false;
}

void CPonytailObject::Simulate(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    ++m_simulateCalls;
    S_CLOTH_ROOT_MOTION motion;
    std::uint8_t reset = 0;
    if (!ComputeRootMotion(&motion, dt, 1.0f / dt, snapshot, &reset)) {
        Restart(snapshot, reset);
        return;
    }
    const float r = m_stepsPerSecond, s = dt + m_carry, h = 1.0f / r;
    // Rounds to the nearest count, so the carry can be negative. At 100 steps a second and dt =
    // 0.016 there are 2 steps and a carry of -0.004; the next such frame has 0.012, takes 1 step
    // and carries 0.002.
    float steps = std::floor(r * s + 0.5f);
    // The negated test also turns a NaN into zero steps, which would otherwise be converted to an
    // integer below.
    if (!(steps >= 0.0f)) steps = 0.0f;
    const bool capped = steps > static_cast<float>(kMaxSubsteps);
    const std::uint32_t k = capped ? kMaxSubsteps : static_cast<std::uint32_t>(steps);
    // A frame longer than the sub-step bound drops its excess instead of carrying it.
    m_carry = capped ? 0.0f : s - static_cast<float>(k) * h;
    // A frame too short for a step moves nothing, and its time waits in m_carry.
    if (k == 0) return;
    const float T = static_cast<float>(k) * h;
    const std::uint32_t n = m_param->jointCount;
    // Uses the time of all k sub-steps, so the last segment's velocity is the tip's average over
    // the time really simulated. It has to precede the reading of the chain's end into E.
    if (HasMovingTip()) FollowTip(T, snapshot);
    SChainAreas areas{m_set->GetWorkStack()};
    S_CLOTH_COLLISION_SHAPE* shapes = nullptr;
    std::uint32_t count = 0;
    void* second = nullptr;
    {
        // Held while the shapes are counted and prepared. The sub-steps then work on the copies
        // without the lock.
        CClothObjectLock hold(*this);
        if (HasActiveCollision()) {
            count = m_collisionCount;
            shapes = areas.Push<S_CLOTH_COLLISION_SHAPE>(std::uint64_t{count} * sizeof(S_CLOTH_COLLISION_SHAPE));
            second = areas.Push<void>(48ull * n);
            if (second != nullptr) PrepareCollisionStep(count, shapes, T, k, snapshot);
        } else {
            second = areas.Push<void>(32ull * n);
        }
    }
    auto* rows = areas.Push<S_CLOTH_TRIDIAGONAL_ROW>(16ull * n);
    if (rows == nullptr) return; // the step's memory was refused: the chain keeps its pose
    if (second == nullptr) shapes = nullptr;
    Vector4 E = PonytailJointEnd(m_joints[n - 1]);
    Matrix44 G = ClothIdentity();
    if (m_tipOffset != nullptr) {
        Matrix44 tip;
        // When the tip is not mapped the offset is placed on the root instead, so G is still a
        // usable target for the tip spring.
        const Matrix44 placed = TipMatrix(snapshot, &tip) ? ClothProduct(*m_tipOffset, tip) : ClothProduct(*m_tipOffset, m_rootMatrix);
        G = ClothProduct(placed, m_inverseRootMatrix);
    }
    auto* forces = static_cast<S_PONYTAIL_FORCE*>(second);
    for (std::uint32_t step = 0; step < k; ++step) {
        Substep(h, &E, HasTip(), G, motion, forces, rows, static_cast<S_CLOTH_CONTACT*>(second), shapes, count);
        // The wind and the angular velocity advance with the root's accelerations, so each
        // sub-step sees the values for its own moment instead of one jump per frame.
        motion.wind = ClothSub(motion.wind, ClothScale(motion.linearAcceleration, h));
        motion.angularVelocity = ClothAdd(motion.angularVelocity, ClothScale(motion.angularAcceleration, h));
    }
    OrthonormalisePonytailJoints(n, m_joints);
}

void CPonytailObject::Substep(float h, Vector4* E, bool pinned, const Matrix44& G, const S_CLOTH_ROOT_MOTION& motion,
                              S_PONYTAIL_FORCE* forces, S_CLOTH_TRIDIAGONAL_ROW* rows, S_CLOTH_CONTACT* contacts,
                              S_CLOTH_COLLISION_SHAPE* shapes, std::uint32_t shapeCount) {
    const std::uint32_t n = m_param->jointCount;
    S_PONYTAIL_JOINT* J = m_joints;
    // One segment beyond the limit puts the whole chain into recovery. No forces are applied in
    // that sub-step, since springs acting on an overstretched chain could feed the stretch.
    bool stretched = false;
    for (std::uint32_t i = 0; i < n; ++i)
        if (J[i].currentLength > m_stretchLimit * J[i].restLength) stretched = true;
    // The force array, the directions and the contacts share the step's second block.
    auto* directions = reinterpret_cast<Vector4*>(forces);
    if (stretched && !pinned) {
        for (std::uint32_t i = 0; i < n; ++i) J[i].twistRate = 0.0f;
        RecoverPonytailStretch(n, J, h, *E);
    } else if (stretched) {
        for (std::uint32_t i = 0; i < n; ++i) {
            // With both ends held, the old speeds are dropped and the length solve alone supplies
            // the motion that shortens the chain.
            J[i].velocity = Vector4{0, 0, 0, 0};
            J[i].twistRate = 0.0f;
        }
        SolvePonytailLengths(n, J, h, rows, pinned, directions);
    } else {
        // Time for the wind noise advances only in sub-steps that apply forces, so the gusts pause
        // during recovery.
        m_time += h;
        AddPonytailExternalForces(n, forces, motion, J, m_drag, m_turbulence, m_turbulenceScale, m_rootMatrix, m_time);
        AddRootSphereForces(forces, m_sphereCount, m_spheres, J);
        AddJointSpringForces(n, forces, J, h, m_restInverse0, m_restBends);
        if (pinned) AddTipSpringForces(n, forces, J, h, G);
        IntegratePonytailVelocities(n, forces, J, h, pinned);
        SolvePonytailLengths(n, J, h, rows, pinned, directions);
    }
    // Comes before the move because it changes the ends and velocities that the move then uses.
    if (shapes != nullptr) CollidePonytail(n, J, shapeCount, contacts, shapes, h, m_friction, E, pinned);
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        Vector4 next = ClothRow(J[i + 1].matrix, 3);
        MovePonytailJoint(&J[i], &next, h, m_stretchLimit);
        // The moved end is written back as the next segment's start before that segment is moved,
        // which keeps the chain joined.
        ClothSetRow(&J[i + 1].matrix, 3, next);
    }
    S_PONYTAIL_JOINT& last = J[n - 1];
    if (!pinned) {
        MovePonytailJoint(&last, E, h, m_stretchLimit);
    } else {
        // A pinned end is not moved by its velocity. The last segment just spans from its new
        // start to the tip, and its twist is still applied.
        AimPonytailJoint(&last, *E);
        Matrix44 turned;
        Matrix44PreRotateX(&turned, &last.matrix, h * last.twistRate);
        last.matrix = turned;
        Matrix44InverseOrthonormal(&last.inverse, &last.matrix);
    }
    // The move has turned the axes, so the velocities are cleared of speed along the new ones
    // before the next sub-step builds on them.
    ProjectPonytailVelocities(n, J, rows, pinned);
}

void CPonytailObject::WriteJointsToModel(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const {
    for (std::uint32_t i = 0; i < m_param->jointCount; ++i)
        WriteChainJoint(snapshot, m_modelObject, m_joints[i].bone, m_joints[i].matrix, m_rootMatrix);
}

} // namespace fzgl
