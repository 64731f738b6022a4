/*
 * Simulates a sheet of cloth whose particles each drive one bone of a skinned model. Create checks
 * the record and puts the object, its position arrays and its frames in one block. Update swaps
 * the output buffers and carries the bound particles along with their bones; Simulate then takes
 * at most one fixed-length Verlet step, alternating link constraints with collision before it
 * rebuilds the frames. An unposed cloth or a rejected root motion goes through Restart, which
 * settles the cloth by calling Simulate itself. Positions and frames are kept in the root's space,
 * and WriteFramesToModel combines them with the root matrix for the bones.
 */
#include "engine/cloth/SkinnedClothObject.h"

#include "engine/cloth/ClothCollisionShape.h"
#include "engine/cloth/ClothKindMaker.h"
#include "engine/cloth/ClothLinks.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothNoise.h"
#include "engine/cloth/ClothObject.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/ClothWorkStack.h"
#include "engine/cloth/PonytailObject.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"

#include <cmath>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kSkinnedClothTag = 8;
// Set in a bone id, this bit sends the lookup to the external model object; it is masked off
// before the skeleton is searched.
constexpr std::uint32_t kSkinnedExternal = 0x80000000u;
constexpr std::uint32_t kSkinnedVertexStride = sizeof(S_SKINNED_CLOTH_VERTEX);
// The object, then its position arrays and the particle frames.
constexpr std::uint64_t kSkinnedObjectBytes = (sizeof(CSkinnedClothObject) + 15) & ~std::uint64_t{15};

bool SkinnedHas(std::uint32_t i) { return i != kClothNoNeighbour; }
float SkinnedClamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// Ignores the input's w and returns w = 0. A zero-length vector gives exact zeros rather than a
// division by zero, and ComputeFrames relies on that to recognise collapsed links.
Vector4 SkinnedNormalised3(const Vector4& v) {
    const float l2 = ClothLengthSq3(v);
    return l2 > 0.0f ? ClothScale(Vector4{v.x, v.y, v.z, 0.0f}, 1.0f / std::sqrt(l2)) : Vector4{0, 0, 0, 0};
}

} // namespace

// Returns a pointer into the record's tag data, not a copy, or null when no blend tag exists. If
// the tag occurs more than once the last one wins, which is why validation checks every
// occurrence.
const float* FindSkinnedClothBlendWeights(const S_SKINNED_CLOTH_PARAM& p) {
    const float* weights = nullptr;
    if (p.tags == nullptr || p.tagData == nullptr) return nullptr;
    for (std::uint32_t t = 0; t < p.tagCount; ++t)
        if (p.tags[t].tag == kSkinnedClothBlendTag) weights = reinterpret_cast<const float*>(p.tagData + p.tags[t].offset);
    return weights;
}

// Create refuses any record that fails here, and the rest of the class then indexes the record's
// arrays without further checks. A new index or array in the record therefore needs its bounds
// tested here.
bool ValidateSkinnedClothParam(const S_SKINNED_CLOTH_PARAM& p) {
    const std::uint32_t N = p.vertexCount;
    if (N == 0 || N > 65536 || p.restPositions == nullptr || p.vertices == nullptr || p.bones == nullptr) return false;
    if ((p.collisionGroupCount != 0 && p.collisionGroups == nullptr) || (p.bindingCount != 0 && p.bindings == nullptr) ||
        (p.tagCount != 0 && p.tags == nullptr) || (p.rangeCount != 0 && p.ranges == nullptr)) {
        return false;
    }
    const S_VERLET_CLOTH_SETTINGS& t = p.settings.verlet;
    if (!ValidateVerletSettings(t) || !ValidateClothGrid(N, p.restPositions, p.vertices, kSkinnedVertexStride)) return false;
    // A binding mixes one to four sources. The sign of a weight decides what its entry in bones
    // means: above zero a bone id, which may still fail to resolve at run time, otherwise a
    // particle index, which must be below N.
    for (std::uint32_t b = 0; b < p.bindingCount; ++b) {
        const S_SKINNED_CLOTH_BINDING& binding = p.bindings[b];
        if (binding.vertex >= N || binding.count == 0 || binding.count > 4) return false;
        for (std::uint32_t k = 0; k < binding.count; ++k) {
            if (!std::isfinite(binding.weights[k])) return false;
            // A non-positive weight names a particle.
            if (!(binding.weights[k] > 0.0f) && static_cast<std::uint32_t>(binding.bones[k]) >= N) return false;
        }
    }
    // Ranges include their last particle, so last must be below N itself. The loops elsewhere run
    // to i <= last and pass last + 1 as an exclusive end.
    for (std::uint32_t r = 0; r < p.rangeCount; ++r)
        if (p.ranges[r].first > p.ranges[r].last || p.ranges[r].last >= N) return false;
    // The end of the weights is summed in 64 bits so that a large offset cannot wrap past the size
    // test. For N = 1000 the tag needs 4000 bytes from its offset on.
    for (std::uint32_t t = 0; t < p.tagCount; ++t) {
        if (p.tags[t].tag != kSkinnedClothBlendTag) continue;
        // The weights lie inside the tag data the reader kept, on a float boundary.
        if (p.tagData == nullptr || (p.tags[t].offset & 3u) != 0 ||
            std::uint64_t{p.tags[t].offset} + std::uint64_t{N} * 4 > p.tagDataBytes) {
            return false;
        }
        const float* w = reinterpret_cast<const float*>(p.tagData + p.tags[t].offset);
        for (std::uint32_t i = 0; i < N; ++i)
            if (!std::isfinite(w[i])) return false;
    }
    // The angle limits measure against the cloth's rest frame, so a grid that yields no frame is
    // refused only when one of the limits is active.
    if (t.azimuthStrength > 0.0f || t.polarStrength > 0.0f) {
        Matrix44 frame, inverse;
        if (!ComputeClothFrame(N, p.restPositions, p.vertices, kSkinnedVertexStride, &frame, &inverse)) return false;
    }
    return true;
}

CSkinnedClothObject* CSkinnedClothObject::Create(CClothObjectSet* set, const S_SKINNED_CLOTH_PARAM* param,
                                                 CModelData* modelData, CModelObject* modelObject,
                                                 CModelData* baseModelData, std::uint32_t extraCollisionCapacity,
                                                 bool doubleBuffered) {
    if (set == nullptr || param == nullptr || modelData == nullptr || !ValidateSkinnedClothParam(*param)) return nullptr;
    const std::uint64_t N = param->vertexCount;
    // Room for the object, two position arrays (three when double buffered) and one matrix per
    // particle. With N = 100 and double buffering that is 4800 bytes of positions and 6400 of
    // frames. The constructor carves up the same layout, so both must change together.
    const std::uint64_t header = kSkinnedObjectBytes + N * (doubleBuffered ? 48 : 32) + N * sizeof(Matrix44);
    return SClothKindMaker::Make<CSkinnedClothObject>(set, modelData, kSkinnedClothTag, header,
                                                      param->collisionGroupCount, param->collisionGroups,
                                                      extraCollisionCapacity, doubleBuffered, set, modelData, param,
                                                      modelObject, baseModelData, doubleBuffered);
}

CSkinnedClothObject::CSkinnedClothObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set,
                                         CModelData* modelData, const S_SKINNED_CLOTH_PARAM* param,
                                         CModelObject* modelObject, CModelData* baseModelData, bool doubleBuffered)
    : CClothBaseObject(blockSize, headerSize, set, modelData, modelObject, param->rootBone, baseModelData,
                       doubleBuffered),
      m_param(param) {
    const S_SKINNED_CLOTH_PARAM& p = *param;
    const S_VERLET_CLOTH_SETTINGS& s = p.settings.verlet;
    const std::uint32_t N = p.vertexCount;
    m_kind = 4;
    m_settings = p.settings;
    m_stepRate = s.stepRate;
    // The normal coefficient holds only the excess over the tangential one. Resistances of 0.5 and
    // 0.2 give 9 for the normal drag and 6 for the tangential.
    m_normalDrag = (s.normalAirResistance - s.tangentialAirResistance) * 30.0f;
    m_tangentialDrag = s.tangentialAirResistance * 30.0f;
    m_friction = s.collisionFriction;
    m_settleTime = s.settleTime;
    m_settleStep = s.settleStep;
    m_turbulence = SkinnedClamp01(s.turbulence);
    m_turbulenceFrequency = s.turbulenceFrequency;
    const Vector4* up = GetUpVector();
    // The factor is negative, so a positive scale pulls against the up vector: scale 1 with up (0,
    // 1, 0) gives (0, -980, 0). The up vector is read once, at construction.
    const float g = s.gravityScale * -980.0f;
    m_gravity = Vector4{up->x * g, up->y * g, up->z * g, 0.0f};
    // Arrays follow the object in this order: current positions, previous positions, the second
    // output buffer if there is one, then the frames. Without double buffering m_other is the same
    // array as m_positions, so each copy between the two is guarded by a pointer comparison.
    auto* at = reinterpret_cast<std::uint8_t*>(this) + kSkinnedObjectBytes;
    m_positions = reinterpret_cast<Vector4*>(at);
    m_previous = m_positions + N;
    m_other = IsDoubleBuffered() ? m_positions + 2 * std::size_t{N} : m_positions;
    m_frames = reinterpret_cast<Matrix44*>(m_positions + (IsDoubleBuffered() ? 3 : 2) * std::size_t{N});
    // The frames must start as identities because ComputeFrames writes only the first three
    // columns; the last column set here stays for the object's lifetime.
    for (std::uint32_t i = 0; i < N; ++i) {
        m_positions[i] = p.restPositions[i];
        m_positions[i].w = 1.0f;
        m_frames[i] = ClothIdentity();
    }
    std::memcpy(m_previous, m_positions, std::size_t{N} * 16);
    if (m_other != m_positions) std::memcpy(m_other, m_positions, std::size_t{N} * 16);
    m_outputWord = 0;
    m_outputBuffers[0] = m_positions;
    m_outputBuffers[1] = m_other;
    SetCollisionGroups(p.collisionGroupCount, p.collisionGroups);
    // The most one update asks of the shared work stack: a direction per particle, the full
    // capacity of shapes and a contact per particle. A failed reservation does not stop
    // construction; m_reserved records it so that Destroy releases only what was reserved.
    const std::uint64_t need = ClothWorkFrameBytes(std::uint64_t{N} * 16) +
                               ClothWorkFrameBytes(std::uint64_t{m_collisionCapacity} * sizeof(S_CLOTH_COLLISION_SHAPE)) +
                               ClothWorkFrameBytes(std::uint64_t{N} * sizeof(S_CLOTH_CONTACT));
    m_reserved = need <= 0xFFFFFFFFu && set->ReserveWork(static_cast<std::uint32_t>(need));
    if (!ComputeClothFrame(N, p.restPositions, p.vertices, kSkinnedVertexStride, &m_clothFrame, &m_clothFrameInverse)) {
        // Only the angle limits read the frame, and validation refuses them without one.
        m_clothFrame = m_clothFrameInverse = ClothIdentity();
    }
    // This points into the record's tag data, as m_param points at the record, so the record has
    // to outlive the object.
    m_blendWeights = FindSkinnedClothBlendWeights(p);
}

// The set pointer is copied first because members may not be read once the destructor has run. The
// object lies in the block being freed, so nothing may touch it after this call.
void CSkinnedClothObject::Destroy() {
    CClothObjectSet* set = m_set;
    if (m_reserved && set != nullptr) set->ReleaseWork();
    this->~CSkinnedClothObject();
    if (set != nullptr) set->GetAllocator()->Free(this);
}

// Adds the bone of every particle to what the base class marks, since WriteFramesToModel writes to
// each of them.
void CSkinnedClothObject::RefreshBoneMapMask() {
    CClothBaseObject::RefreshBoneMapMask();
    for (std::uint32_t k = 0; k < m_param->vertexCount; ++k) MarkBoneMaps(static_cast<std::uint32_t>(m_param->bones[k]));
}

// With a snapshot only the snapshot is consulted; a bone it does not map is reported as missing
// and not looked up in the live model. Without one, the joint index must also lie below posedCount
// before its matrix is read. Callers must test the result before using out.
bool CSkinnedClothObject::BoneMatrix(std::int32_t bone, const S_CLOTH_FRAME_SNAPSHOT* snapshot, Matrix44* out) const {
    const std::uint32_t id = static_cast<std::uint32_t>(bone);
    if (snapshot != nullptr) return ChainSnapshotBone(*snapshot, id, out);
    if (m_modelObject == nullptr) return false;
    const S_MODEL_OBJECT* side = (id & kSkinnedExternal) ? m_modelObject->external : m_modelObject;
    if (side == nullptr || side->jointMatrices == nullptr) return false;
    const S_MODEL_MESH_GROUP* group = side->Group();
    if (group == nullptr || group->skeleton == nullptr) return false;
    const std::int32_t index = group->skeleton->JointOfId(id & ~kSkinnedExternal);
    if (index < 0 || static_cast<std::uint32_t>(index) >= group->skeleton->posedCount) return false;
    *out = side->jointMatrices[index];
    return true;
}

// Places each bound particle as a weighted sum of bone origins and other particles, all in root
// space, and takes its direction from the bones' Z axes. Bindings are applied in record order and
// in place, so one that names a particle bound earlier in the list sees its new position, while
// one that names a later entry sees the old.
void CSkinnedClothObject::SkinBoundParticles(Vector4* P, Vector4* D, const S_CLOTH_FRAME_SNAPSHOT* snapshot) const {
    if (m_param->bindingCount == 0) return;
    Matrix44 root = ClothIdentity();
    if (snapshot != nullptr && snapshot->rootBone != nullptr) {
        root = *snapshot->rootBone;
    } else if (m_modelObject != nullptr) {
        m_modelObject->GetBoneMatrix(m_rootBone, &root);
    }
    // The root as every path of the cloth forms it, so the bound particles sit where the
    // step's root matrix carries them.
    root = ClothRootFromBone(root);
    // Bone matrices arrive in world space, so the inverse root brings them into the space of the
    // particles. With neither a snapshot root nor a model object the root is formed from the
    // identity.
    Matrix44 R = ClothIdentity();
    MatrixInverse4x4(&R, &root);
    for (std::uint32_t b = 0; b < m_param->bindingCount; ++b) {
        const S_SKINNED_CLOTH_BINDING& binding = m_param->bindings[b];
        Vector4 p{0, 0, 0, 1}, d{0, 0, 0, 1};
        for (std::uint32_t k = 0; k < binding.count; ++k) {
            const float w = binding.weights[k];
            // A negative weight counts by its size. Weights 0.75 for a bone and -0.25 for particle
            // j give 0.75 of the bone's origin plus 0.25 of P[j]. A weight of zero takes the
            // particle branch and adds nothing.
            if (w > 0.0f) {
                Matrix44 M;
                // A bone without a slot in this draw group's map is left out.
                if (!BoneMatrix(binding.bones[k], snapshot, &M)) continue;
                const Vector4 q = ClothTransform4(Vector4{M.m[3][0], M.m[3][1], M.m[3][2], 1.0f}, R);
                // Row 2 is the bone's Z axis. It is rotated without the translation because it is
                // a direction, whereas row 3 above is transformed as a point.
                const Vector4 z = ClothRotate3(Vector4{M.m[2][0], M.m[2][1], M.m[2][2], 0.0f}, R);
                p.x += w * q.x, p.y += w * q.y, p.z += w * q.z;
                d.x += w * z.x, d.y += w * z.y, d.z += w * z.z;
            } else {
                const std::uint32_t j = static_cast<std::uint32_t>(binding.bones[k]);
                p.x += -w * P[j].x, p.y += -w * P[j].y, p.z += -w * P[j].z;
                d.x += -w * D[j].x, d.y += -w * D[j].y, d.z += -w * D[j].z;
            }
        }
        const Vector4 n = SkinnedNormalised3(d);
        P[binding.vertex] = p;
        D[binding.vertex] = Vector4{n.x, n.y, n.z, d.w};
    }
}

void CSkinnedClothObject::Update(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    // Written as a negation so that a NaN step, like a zero or negative one, only follows the
    // root.
    if (!(dt > 0.0f) || IsSuspended()) {
        FollowRoot(dt, snapshot);
        return;
    }
    const std::uint32_t N = m_param->vertexCount;
    {
        // The recording thread exchanges the same pointers (the set's SwapOutputBuffers).
        CClothObjectLock hold(*this);
        std::swap(m_outputBuffers[0], m_outputBuffers[1]);
        m_outputWord = 0;
    }
    std::swap(m_positions, m_other);
    S_CLOTH_WORK_STACK* stack = m_set->GetWorkStack();
    ClothWorkStackSettle(stack);
    auto* directions = static_cast<Vector4*>(ClothWorkPush(stack, std::uint64_t{N} * 16));
    // Without work space there is no step. The swap has just made the older buffer current, so the
    // latest positions are copied over before the cloth follows its root; otherwise the sheet
    // would jump back.
    if (directions == nullptr) {
        if (m_positions != m_other) std::memcpy(m_positions, m_other, std::size_t{N} * 16);
        FollowRoot(dt, snapshot);
        return;
    }
    std::memset(static_cast<void*>(directions), 0, std::size_t{N} * 16);
    if (!IsPosed()) {
        Restart(directions, snapshot, 0);
    } else {
        if (m_positions != m_other) std::memcpy(m_positions, m_other, std::size_t{N} * 16);
        SkinBoundParticles(m_positions, directions, snapshot);
        if (m_simulationMode != 0) {
            Simulate(directions, snapshot, dt);
        } else {
            FollowRoot(dt, snapshot);
        }
    }
    // Every branch after the successful push reaches this pop; a new early return in between would
    // leave the area on the shared stack.
    ClothWorkPop(stack);
}

// Builds a fresh start: pose, bound particles, rest positions for the ranges, normals, push-out
// from the shapes, then the settle steps. Each pass covers all ranges before the next begins, so
// no pass meets a range that is still waiting for an earlier one. The normals come before the
// push-out because it takes them as input.
void CSkinnedClothObject::Restart(Vector4* directions, const S_CLOTH_FRAME_SNAPSHOT* snapshot,
                                  std::uint8_t useSettleFactor) {
    // A rejected root inside the settle's own steps does not restart again.
    if (m_settling) return;
    m_settling = true;
    const S_SKINNED_CLOTH_PARAM& p = *m_param;
    const std::uint32_t N = p.vertexCount;
    ApplyPose(snapshot);
    SkinBoundParticles(m_positions, directions, snapshot);
    for (std::uint32_t r = 0; r < p.rangeCount; ++r)
        for (std::uint32_t i = p.ranges[r].first; i <= p.ranges[r].last; ++i) {
            m_positions[i] = p.restPositions[i];
            m_positions[i].w = 1.0f;
        }
    // Verlet integration reads velocity from the gap between current and previous positions, so
    // equal arrays mean the cloth starts at rest.
    std::memcpy(m_previous, m_positions, std::size_t{N} * 16);
    for (std::uint32_t r = 0; r < p.rangeCount; ++r)
        ComputeParticleNormals(p.ranges[r].first, p.ranges[r].last + 1, directions, m_positions, p.vertices,
                               kSkinnedVertexStride);
    for (std::uint32_t r = 0; r < p.rangeCount; ++r)
        PushOutOfShapes(p.ranges[r].first, p.ranges[r].last + 1, m_positions, directions, snapshot);
    SettleVerletKind(m_settleTime, m_settleStep, useSettleFactor != 0 ? m_settleFactor : -1.0f, m_stepRate,
                     [&](float dt) { Simulate(directions, snapshot, dt); });
    ResetToModelPose(snapshot);
    m_settling = false;
}

// Keeps the current positions but takes the root matrix anew and drops all velocity, so the motion
// gathered while settling does not carry into the first real step.
void CSkinnedClothObject::ResetToModelPose(const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    SetRootMatrix(snapshot);
    std::memcpy(m_previous, m_positions, std::size_t{m_param->vertexCount} * 16);
}

// Needs dt above zero, as its inverse is taken at once. The root motion is computed on every call,
// even when no step turns out to be due, and a rejected one hands over to Restart with the reset
// flag.
void CSkinnedClothObject::Simulate(Vector4* directions, const S_CLOTH_FRAME_SNAPSHOT* snapshot, float dt) {
    S_CLOTH_ROOT_MOTION motion;
    std::uint8_t reset = 0;
    if (!ComputeRootMotion(&motion, dt, 1.0f / dt, snapshot, &reset)) {
        Restart(directions, snapshot, reset);
        return;
    }
    // The step length comes from the record's rate and not from dt, which only feeds the carry
    // that decides whether a step is due. At a rate of 60 each step covers 1/60 s however long the
    // frame was.
    const float h = 1.0f / m_stepRate;
    if (!TakeVerletStep(m_stepRate, dt, &m_timeCarry)) return;
    const S_SKINNED_CLOTH_PARAM& p = *m_param;
    const std::uint32_t N = p.vertexCount;
    SClothWorkAreas areas{m_set->GetWorkStack()};
    // Without its areas the step runs untested.
    SClothStepCollision hit;
    (void)PushCollisionStep(&areas, N, h, 1, snapshot, &hit);
    for (std::uint32_t r = 0; r < p.rangeCount; ++r)
        ComputeParticleNormals(p.ranges[r].first, p.ranges[r].last + 1, directions, m_positions, p.vertices,
                               kSkinnedVertexStride);
    const S_VERLET_CLOTH_SETTINGS& s = m_settings.verlet;
    // The call also advances m_simulatedTime, so the air step receives the time at the end of this
    // step. The clock moves only when a step is really taken.
    const SVerletAirStep air = MakeVerletAirStep(*this, motion, m_simulatedTime += h, h, s.damping, m_normalDrag,
                                                 m_tangentialDrag, m_turbulence, m_turbulenceFrequency);
    const float curve = m_curveScale;
    // Only particles inside the ranges are moved by the air step; those outside keep what the
    // binding pass gave them. A curve scale of zero or less switches the depth curve off and
    // leaves the factor at 1.
    for (std::uint32_t r = 0; r < p.rangeCount; ++r)
        for (std::uint32_t i = p.ranges[r].first; i <= p.ranges[r].last; ++i)
            MoveVerletParticle(air, &m_positions[i], &m_previous[i], directions[i],
                               curve > 0.0f ? DepthFactor(i) * curve : 1.0f);
    motion.wind = ClothSub(motion.wind, ClothScale(motion.linearAcceleration, h));
    motion.angularVelocity = ClothAdd(motion.angularVelocity, ClothScale(motion.angularAcceleration, h));
    // The shapes were prepared for this one step: the first pass's advance installs
    // their target, and later passes test against it where it stays.
    for (std::uint32_t pass = 0; pass < s.iterations; ++pass) {
        // Constraints run before collision in each pass, so the shapes have the last word and the
        // next pass repairs the links they stretched. With zero iterations neither runs.
        SolveConstraints();
        if (hit.shapes != nullptr)
            for (std::uint32_t r = 0; r < p.rangeCount; ++r)
                CollideParticlesSwept(p.ranges[r].first, p.ranges[r].last + 1, m_previous, m_positions, hit.count,
                                      hit.shapes, m_friction, hit.contacts);
    }
    // A weight of 1 keeps the simulated position and 0 returns the particle to its previous one.
    // With w = 0.25, a move from 6 to 10 ends at 7, so the displacement that the next step reads
    // as velocity shrinks by the same factor. Bound particles are left alone.
    if (m_blendWeights != nullptr)
        for (std::uint32_t i = 0; i < N; ++i) {
            if (!IsFree(i)) continue;
            const float w = m_blendWeights[i];
            Vector4& P = m_positions[i];
            const Vector4& Q = m_previous[i];
            P = Vector4{w * P.x + (1.0f - w) * Q.x, w * P.y + (1.0f - w) * Q.y, w * P.z + (1.0f - w) * Q.z, Q.w};
        }
    ComputeFrames();
}

// One relaxation sweep in particle order, written in place, so each link already sees the
// corrections of those before it. Changing the order changes the result. Row links share the
// correction between two free ends; shear and column links move only the particle in the next row
// and treat particle i as fixed.
void CSkinnedClothObject::SolveConstraints() {
    const S_SKINNED_CLOTH_PARAM& p = *m_param;
    const std::uint32_t N = p.vertexCount;
    const S_SKINNED_CLOTH_VERTEX* nb = p.vertices;
    const Vector4* rest = p.restPositions;
    const S_VERLET_CLOTH_SETTINGS& s = m_settings.verlet;
    const float kr = SkinnedClamp01(s.rowStiffness), kc = SkinnedClamp01(s.columnStiffness),
                ks = SkinnedClamp01(s.shearStiffness);
    const bool limits = s.polarStrength > 0.0f || s.azimuthStrength > 0.0f;
    Vector4* P = m_positions;
    for (std::uint32_t i = 0; i < N; ++i) {
        const bool freeI = IsFree(i);
        const std::uint32_t j = nb[i].nextInRow, t = nb[i].nextInColumn;
        if (kr > 0.0f && SkinnedHas(j)) {
            const bool freeJ = IsFree(j);
            const float l = nb[i].restToNextInRow;
            if (freeI && freeJ) RelaxLinkBoth(&P[j], &P[i], l, kr);
            else if (freeI) RelaxLink(&P[i], P[j], l, kr);
            else if (freeJ) RelaxLink(&P[j], P[i], l, kr);
        }
        if (!SkinnedHas(t)) continue;
        const float lc = nb[i].restToNextInColumn;
        // The diagonal's rest length follows from the two sides: 3 down the column and 4 along the
        // row give 5. A row length is stored on the particle the link starts from, hence nb[t] for
        // the next neighbour and nb[k0] for the previous one. This runs before the test of t
        // because the diagonal particles can be free when t is not.
        if (ks > 0.0f) {
            const std::uint32_t k1 = nb[t].nextInRow, k0 = nb[t].previousInRow;
            if (SkinnedHas(k1) && IsFree(k1)) {
                const float lr = nb[t].restToNextInRow;
                RelaxLink(&P[k1], P[i], std::sqrt(lc * lc + lr * lr), ks);
            }
            if (SkinnedHas(k0) && IsFree(k0)) {
                const float lr = nb[k0].restToNextInRow;
                RelaxLink(&P[k0], P[i], std::sqrt(lc * lc + lr * lr), ks);
            }
        }
        if (!IsFree(t)) continue;
        // The rest direction only where a pin or the limits read it.
        const bool pin = !freeI && s.pinFirstLinks != 0;
        if (pin || limits) {
            const Vector4 q = SkinnedNormalised3(ClothSub(rest[t], rest[i]));
            if (pin) PinLinkDirection(&P[t], P[i], q, kc);
            if (limits) LimitColumnLink(&P[t], P[i], q, m_clothFrame, m_clothFrameInverse, s);
        }
        // The length comes after the pin and the angle limits, so it corrects any stretch they
        // leave behind.
        RelaxLink(&P[t], P[i], lc, kc);
    }
}

// Maps a particle's column depth onto the curve, with particle 0's depth D as the scale for every
// column. With D = 5 and three values, depth 1 gives u = 2 * 1 / 4 = 0.5, halfway between the
// first two values. Depths of D - 1 or more, particle 0 itself included, take the last value.
float CSkinnedClothObject::DepthFactor(std::uint32_t particle) const {
    const float c = m_curveScale;
    const std::uint32_t N = m_param->vertexCount;
    const std::uint32_t D = GetColumnDepth(0, m_param->vertices, kSkinnedVertexStride, N);
    if (D <= 1) return c;
    const std::uint32_t a = GetColumnDepth(particle, m_param->vertices, kSkinnedVertexStride, N);
    if (a + 1 >= D) return c * m_curve[m_curveCount - 1];
    const float u = static_cast<float>(m_curveCount - 1) * static_cast<float>(a) / static_cast<float>(D - 1);
    const std::uint32_t k = static_cast<std::uint32_t>(u);
    const float f = u - static_cast<float>(k);
    // Keeps the upper index inside a curve of a single value, where k and k1 are both 0.
    const std::uint32_t k1 = k + 1 < m_curveCount ? k + 1 : m_curveCount - 1;
    return c * ((1.0f - f) * m_curve[k] + f * m_curve[k1]);
}

// Copies the values, so the caller may free them afterwards. A refused call leaves the previous
// curve in place; an empty curve is refused because DepthFactor indexes m_curveCount - 1.
bool CSkinnedClothObject::SetDepthCurve(const float* values, std::uint32_t count) {
    if (values == nullptr || count == 0 || count > kMaxCurveValues) return false;
    std::memcpy(m_curve, values, std::size_t{count} * 4);
    m_curveCount = count;
    return true;
}

// Builds each particle's matrix from its neighbours: X runs down the column, Y is the sheet's
// normal and Z is the row direction with its part along the column removed. It has to run after
// the last change to the positions, or the bones would lag behind the particles.
void CSkinnedClothObject::ComputeFrames() {
    const std::uint32_t N = m_param->vertexCount;
    const S_SKINNED_CLOTH_VERTEX* nb = m_param->vertices;
    const Vector4* P = m_positions;
    for (std::uint32_t i = 0; i < N; ++i) {
        const S_SKINNED_CLOTH_VERTEX& v = nb[i];
        Matrix44& F = m_frames[i];
        const Vector4 at{P[i].x, P[i].y, P[i].z, F.m[3][3]};
        const bool row = SkinnedHas(v.previousInRow) || SkinnedHas(v.nextInRow);
        const bool column = SkinnedHas(v.nextInColumn) || SkinnedHas(v.previousInColumn);
        Vector4 x{0, 0, 0, 0}, n{0, 0, 0, 0}, c{0, 0, 0, 0};
        if (row && column) {
            // At an edge the neighbour on the other side is used with the subtraction reversed, so
            // the vector still points the same way along the row and the normal does not flip.
            const Vector4 A = SkinnedHas(v.previousInRow) ? ClothSub(P[v.previousInRow], P[i]) : ClothSub(P[i], P[v.nextInRow]);
            const Vector4 B =
                SkinnedHas(v.nextInColumn) ? ClothSub(P[v.nextInColumn], P[i]) : ClothSub(P[i], P[v.previousInColumn]);
            // For a = (-1, 0, 0) and b = (0, -1, 0) the products give n = (0, 0, 1), c = (-1, 0,
            // 0) and x = (0, -1, 0), which is b again. Parallel links make n zero and lead to the
            // fallback below.
            const Vector4 a = SkinnedNormalised3(A), b = SkinnedNormalised3(B);
            n = SkinnedNormalised3(ClothCross3(a, b));
            c = SkinnedNormalised3(ClothCross3(b, n));
            x = SkinnedNormalised3(ClothCross3(n, c));
        }
        if (ClothLengthSq3(x) == 0.0f || ClothLengthSq3(n) == 0.0f || ClothLengthSq3(c) == 0.0f) {
            // No neighbour one way, or links that collapsed: the identity turn, in place.
            x = Vector4{1, 0, 0, 0}, n = Vector4{0, 1, 0, 0}, c = Vector4{0, 0, 1, 0};
        }
        F.m[0][0] = x.x, F.m[0][1] = x.y, F.m[0][2] = x.z;
        F.m[1][0] = n.x, F.m[1][1] = n.y, F.m[1][2] = n.z;
        F.m[2][0] = c.x, F.m[2][1] = c.y, F.m[2][2] = c.z;
        F.m[3][0] = at.x, F.m[3][1] = at.y, F.m[3][2] = at.z;
    }
}

// Entry k of the bone list belongs to particle k, bound or free. The frames are in root space, so
// m_rootMatrix must belong to the same update as the frames.
void CSkinnedClothObject::WriteFramesToModel(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const {
    for (std::uint32_t k = 0; k < m_param->vertexCount; ++k)
        WriteChainJoint(snapshot, m_modelObject, static_cast<std::uint32_t>(m_param->bones[k]), m_frames[k], m_rootMatrix);
}

} // namespace fzgl
