/*
 * Simulates a chain of segments whose end points move by position Verlet in root space, each
 * segment starting where its parent ends. The end points and previous end points carry the motion;
 * the matrices are derived from them, and the constraints of one step still read the matrices left
 * by the step before. Simulate runs at most one sub-step: it follows the tip bone, gathers
 * collision shapes, integrates the ends, solves lengths, swing, twist and contacts, then rebuilds
 * the frames. Restart puts the chain back in its bind shape, pushes it out of shapes and settles
 * it, and Simulate falls back to it when no root motion can be computed.
 */
#include "engine/cloth/VerletPonytailObject.h"

#include "engine/cloth/ClothChainSteps.h"
#include "engine/cloth/ClothCollisionShape.h"
#include "engine/cloth/ClothKindMaker.h"
#include "engine/cloth/ClothLinks.h"
#include "engine/cloth/ClothMath.h"
#include "engine/cloth/ClothNoise.h"
#include "engine/cloth/ClothObjectSet.h"
#include "engine/cloth/ClothWorkStack.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathAffineInverse.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObject.h"
#include "engine/model/ModelRecords.h"

#include <cmath>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kVerletPonytailTag = 8;

// Rounds up to a multiple of 16: 0 stays 0, 1 and 16 give 16, 17 gives 32. Create and the
// constructor must round alike, or the trailing arrays would not fit the block.
std::uint64_t VerletAlign16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// Scales xyz to length one and leaves w alone; a zero vector comes back unchanged instead of
// dividing by zero.
Vector4 Unit(Vector4 v) {
    const float l2 = ClothLengthSq3(v);
    if (l2 > 0.0f) {
        const float r = 1.0f / std::sqrt(l2);
        v.x *= r, v.y *= r, v.z *= r;
    }
    return v;
}

// Frames are row matrices: row 3 is the segment's start and row 0 points along it, so a resting
// end is the origin plus row 0 times the rest length.
Vector4 Origin(const S_VERLET_PONYTAIL_NODE& node) { return ClothRow(node.matrix, 3); }
Vector4 AxisX(const S_VERLET_PONYTAIL_NODE& node) { return ClothRow(node.matrix, 0); }


// Pops on scope exit as many work areas as were pushed, whichever way the function leaves. A
// failed push returns null and is not counted, so the stack stays balanced.
struct SVerletAreas {
    S_CLOTH_WORK_STACK* stack;
    std::uint32_t pushed = 0;
    ~SVerletAreas() {
        for (; pushed != 0; --pushed) ClothWorkPop(stack);
    }
    template <class T> T* Push(std::uint64_t bytes) {
        void* p = ClothWorkPush(stack, bytes);
        if (p != nullptr) ++pushed;
        return static_cast<T*>(p);
    }
};

} // namespace

CVerletPonytailObject* CVerletPonytailObject::Create(CClothObjectSet* set, const S_PONYTAIL_PARAM* param,
                                                     CModelData* modelData, CModelObject* modelObject,
                                                     CModelData* baseModelData, std::uint32_t extraCollisionCapacity,
                                                     bool doubleBuffered) {
    if (set == nullptr || param == nullptr || modelData == nullptr || !ValidatePonytailParam(*param, *modelData, true))
        return nullptr;
    const std::uint64_t n = param->jointCount;
    // One block holds the object, then the node array, then 64 bytes for the tip offset matrix if
    // there is a tip bone. The constructor walks the same layout, so the two must change together.
    const std::uint64_t own = VerletAlign16(sizeof(CVerletPonytailObject)) + VerletAlign16(n * sizeof(S_VERLET_PONYTAIL_NODE)) +
                              (param->tipBone != -1 ? 64 : 0);
    return SClothKindMaker::Make<CVerletPonytailObject>(set, modelData, kVerletPonytailTag, own,
                                                        param->collisionGroupCount, param->collisionGroups,
                                                        extraCollisionCapacity, doubleBuffered, set, modelData,
                                                        modelObject, param, baseModelData, doubleBuffered);
}

// The parameter record is kept by pointer and read on later steps, so it must outlive the object;
// the tuning values are copied into the settings.
CVerletPonytailObject::CVerletPonytailObject(std::uint64_t blockSize, std::uint64_t headerSize, CClothObjectSet* set,
                                             CModelData* modelData, CModelObject* modelObject,
                                             const S_PONYTAIL_PARAM* param, CModelData* baseModelData,
                                             bool doubleBuffered)
    : CClothBaseObject(blockSize, headerSize, set, modelData, modelObject, param->rootBone, baseModelData,
                       doubleBuffered),
      m_param(param) {
    const S_PONYTAIL_PARAM& p = *param;
    const std::uint32_t n = p.jointCount;
    m_kind = 3;
    S_VERLET_PONYTAIL_SETTINGS& s = m_settings;
    s.gravityScale = p.gravityScale;
    s.drag = p.drag;
    // The record's rootSphereRadius serves here as the stretch stiffness, but only strictly
    // between 0.0011920929 and 1: 0.4 is taken as it is, while 0 or 3 gives the full stiffness of
    // 1.
    s.stretchStiffness = p.rootSphereRadius > 0.0011920929f && p.rootSphereRadius < 1.0f ? p.rootSphereRadius : 1.0f;
    s.twistStiffness = 1.0f;
    s.swingWeightA = s.swingWeightB = 0.3f;
    s.friction = p.friction;
    s.stepRate = p.stepRate;
    s.flag = p.unused54;
    s.settleTime = p.settleTime;
    s.settleStep = p.settleStep;
    s.turbulence = p.turbulence;
    s.turbulenceScale = p.turbulenceScale;
    s.damping = 0.25f;
    s.iterations = 1;
    s.twistThreshold = 0.0f;
    // Radians: about 25 degrees to either side of the rest direction, for both the azimuth and the
    // polar angle in LimitSwing.
    s.swingLimitA = s.swingLimitB = 0.4363323f;
    m_drag = p.drag * 30.0f;
    auto* at = reinterpret_cast<std::uint8_t*>(this) + VerletAlign16(sizeof(CVerletPonytailObject));
    m_nodes = reinterpret_cast<S_VERLET_PONYTAIL_NODE*>(at);
    at += VerletAlign16(std::uint64_t{n} * sizeof(S_VERLET_PONYTAIL_NODE));
    if (p.tipBone != -1) m_tipOffset = reinterpret_cast<Matrix44*>(at);
    SetCollisionGroups(p.collisionGroupCount, p.collisionGroups);
    const Vector4* up = GetUpVector();
    // A positive scale pulls against the up vector: a scale of 1 gives 980 units of acceleration
    // downwards.
    const float g = p.gravityScale * -980.0f;
    m_gravity = Vector4{up->x * g, up->y * g, up->z * g, 0.0f};
    InitVerletPonytailJoints(m_nodes, p, *modelData, 0.0f, 0);
    // The first node has a null parent, which the other methods read as "starts at its own
    // origin"; each later node starts at its parent's end.
    for (std::uint32_t i = 0; i < n; ++i) InitNode(&m_nodes[i], m_nodes[i].matrix, i > 0 ? &m_nodes[i - 1] : nullptr);
    // Measured from the last node's starting frame and rest length, so it has to come after the
    // nodes are set up.
    if (m_tipOffset != nullptr)
        *m_tipOffset = ClothChainTipOffset(modelObject, m_rootBone, static_cast<std::uint32_t>(p.tipBone),
                                           m_nodes[n - 1].matrix, m_nodes[n - 1].restLength);
    // Sized for the collision capacity rather than the present count, plus one contact per joint:
    // the two areas Simulate holds at once. The result is remembered so that Destroy releases only
    // a reservation that was made.
    const std::uint64_t need = ClothWorkFrameBytes(std::uint64_t{m_collisionCapacity} * sizeof(S_CLOTH_COLLISION_SHAPE)) +
                               ClothWorkFrameBytes(std::uint64_t{n} * sizeof(S_CLOTH_CONTACT));
    m_reserved = set->ReserveWork(static_cast<std::uint32_t>(need));
}

void CVerletPonytailObject::Destroy() {
    // The set is copied to a local because the members are gone once the destructor has run, and
    // its allocator is still needed to free the block.
    CClothObjectSet* set = m_set;
    if (m_reserved && set != nullptr) set->ReleaseWork();
    this->~CVerletPonytailObject();
    if (set != nullptr) set->GetAllocator()->Free(this);
}

void CVerletPonytailObject::RefreshBoneMapMask() {
    CClothBaseObject::RefreshBoneMapMask();
    if (m_param->tipBone != -1) MarkBoneMaps(static_cast<std::uint32_t>(m_param->tipBone));
    for (std::uint32_t i = 0; i < m_param->jointCount; ++i) MarkBoneMaps(m_param->joints[i].bone);
}

// Places a node at rest in frame m. The rest length must already be set; equal end and previous
// end mean no starting velocity. Rows 1 and 2 are kept as the twist reference that AlignTwist
// turns and RebuildNodeFrame reads.
void CVerletPonytailObject::InitNode(S_VERLET_PONYTAIL_NODE* node, const Matrix44& m, S_VERLET_PONYTAIL_NODE* parent) {
    node->matrix = m;
    Matrix44InverseOrthonormal(&node->inverse, &node->matrix);
    node->parent = parent;
    node->currentLength = node->restLength;
    node->restAxisY = ClothRow(m, 1);
    node->restAxisZ = ClothRow(m, 2);
    node->end = ClothAdd(Origin(*node), ClothScale(AxisX(*node), node->restLength));
    node->previousEnd = node->end;
}

// Turns the frame towards a point and records the distance as the current length. The inverse must
// follow each change of the matrix, as the drag reads it. The end points are not touched, so
// callers set them.
void CVerletPonytailObject::AimNode(S_VERLET_PONYTAIL_NODE* node, const Vector4& point) {
    node->currentLength = AimClothChainFrame(&node->matrix, point);
    Matrix44InverseOrthonormal(&node->inverse, &node->matrix);
}

// Derives the frame from the end points: x runs from the parent's end to this end, and the twist
// comes from the stored z axis. It reads only the parent's end, not its matrix, so the order of
// nodes does not matter.
void CVerletPonytailObject::RebuildNodeFrame(S_VERLET_PONYTAIL_NODE* node) {
    Vector4 origin = node->parent != nullptr ? node->parent->end : Origin(*node);
    const Vector4 d = ClothSub(node->end, origin);
    float l = std::sqrt(ClothLengthSq3(d));
    // Keeps the division finite when the end falls on the start.
    if (l < 1e-6f) l = 1e-6f;
    Vector4 x = ClothScale(d, 1.0f / l);
    x.w = 0.0f;
    const Vector4 z0 = Unit(node->restAxisZ);
    // Two cross products make y and z perpendicular to the new x while staying near the stored z:
    // with x = (1,0,0) and z0 = (0,0,1), y is (0,1,0) and z is (0,0,1) again.
    const Vector4 y = Unit(ClothCross3(z0, x));
    const Vector4 z = Unit(ClothCross3(x, y));
    node->currentLength = l;
    origin.w = 1.0f;
    ClothSetRow(&node->matrix, 0, x);
    ClothSetRow(&node->matrix, 1, y);
    ClothSetRow(&node->matrix, 2, z);
    ClothSetRow(&node->matrix, 3, origin);
    Matrix44InverseOrthonormal(&node->inverse, &node->matrix);
}

// Carries the stored offset through the tip bone's matrix into the world, then through the inverse
// root matrix into root space. Without a bone matrix to read it returns false and leaves the
// output untouched. It dereferences the tip offset, so it may be called only for a chain with a
// tip bone.
bool CVerletPonytailObject::TipTarget(const S_CLOTH_FRAME_SNAPSHOT* snapshot, Vector4* out) const {
    Matrix44 T;
    const std::uint32_t tip = static_cast<std::uint32_t>(m_param->tipBone);
    if (snapshot != nullptr) {
        if (!ChainSnapshotBone(*snapshot, tip, &T)) return false;
        T.m[0][3] = T.m[1][3] = T.m[2][3] = 0.0f;
        T.m[3][3] = 1.0f;
    } else if (m_modelObject != nullptr) {
        m_modelObject->GetBoneMatrix(tip, &T);
    } else {
        return false;
    }
    *out = ClothTransform4(ClothTransform4(ClothRow(*m_tipOffset, 3), T), m_inverseRootMatrix);
    return true;
}

void CVerletPonytailObject::Update(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    UpdateClothChain(*this, dt, snapshot);
}

void CVerletPonytailObject::ResetToModelPose(const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    SetRootMatrix(snapshot);
    // Equal points drop the stored velocity; the chain keeps its present shape in root space.
    for (std::uint32_t i = 0; i < m_param->jointCount; ++i) m_nodes[i].previousEnd = m_nodes[i].end;
}

// Moves the last end onto the tip target and checks how hard it was pulled. The previous end
// cancels out of d0 - d1, leaving the jump over dt: 2 units in 1/60 s give 120, compared by
// squares with the hard limit. d0 must be taken before the end is overwritten.
void CVerletPonytailObject::FollowTip(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    S_VERLET_PONYTAIL_NODE& last = m_nodes[m_param->jointCount - 1];
    Vector4 T;
    if (!TipTarget(snapshot, &T)) return;
    const Vector4 d0 = ClothSub(last.end, last.previousEnd);
    AimNode(&last, T);
    // The pinned end is held on the target, so the jump shows in its motion.
    last.end = T;
    // The target has been applied by now; only the division needs a non-zero time.
    if (dt == 0.0f) return;
    const Vector4 d1 = ClothSub(last.end, last.previousEnd);
    const Vector4 a = ClothScale(ClothSub(d0, d1), 1.0f / dt);
    if ((GetFlags() & kClothHardLimit) && ClothLengthSq3(a) > m_hardLinear2) SetFlagBits(kClothNotPosed, true);
}

void CVerletPonytailObject::Restart(const S_CLOTH_FRAME_SNAPSHOT* snapshot, std::uint8_t useSettleFactor) {
    // Simulate can itself call Restart, so a nested call during the settle returns at once instead
    // of recursing.
    if (m_settling) return;
    m_settling = true;
    const std::uint32_t n = m_param->jointCount;
    ApplyPose(snapshot);
    // Runs from root to tip, because each frame is the local bind times the parent's frame, which
    // must already be rebuilt. A joint without a bind transform gets the identity and so takes its
    // parent's frame.
    for (std::uint32_t i = 0; i < n; ++i) {
        S_VERLET_PONYTAIL_NODE& node = m_nodes[i];
        const S_MODEL_JOINT* bind = ChainBindTransform(*m_modelData, 0, node.bone);
        node.localBind = bind != nullptr ? ChainBindMatrix(*bind) : ClothIdentity();
        InitNode(&node, i > 0 ? ClothProduct(node.localBind, m_nodes[i - 1].matrix) : node.localBind,
                 i > 0 ? &m_nodes[i - 1] : nullptr);
    }
    if (m_collisionOn != 0 && m_collisionCount != 0) {
        // Declared outside the locked block so that the areas outlive it: the count and shapes are
        // gathered under the lock, and the push-out then works on the prepared array without it.
        SVerletAreas areas{m_set->GetWorkStack()};
        S_CLOTH_COLLISION_SHAPE* shapes = nullptr;
        std::uint32_t count = 0;
        {
            CClothObjectLock hold(*this);
            count = m_collisionCount;
            shapes = areas.Push<S_CLOTH_COLLISION_SHAPE>(std::uint64_t{count} * sizeof(S_CLOTH_COLLISION_SHAPE));
            if (shapes != nullptr) PrepareCollisionStep(count, shapes, 1.0f, 1, snapshot);
        }
        if (shapes != nullptr) PushNodesOut(count, shapes);
    }
    float T = m_settings.settleTime;
    // The factor applies only on request and when not negative: a settle time of 2 with factor 0.5
    // becomes 1, with factor -1 it stays 2.
    if (useSettleFactor != 0 && m_settleFactor >= 0.0f) T *= m_settleFactor;
    SettleClothChain(*this, T, m_settings.settleStep, kMaxSettleSteps, snapshot);
    SetFlagBits(kClothRootSet, true);
    m_settling = false;
}

// Moves the joints out of each shape in turn without giving them speed. The loop starts at node 1,
// so the chain's root never moves, and later shapes see the points as earlier ones left them.
void CVerletPonytailObject::PushNodesOut(std::uint32_t shapeCount, S_CLOTH_COLLISION_SHAPE* shapes) {
    const std::uint32_t n = m_param->jointCount;
    S_VERLET_PONYTAIL_NODE& last = m_nodes[n - 1];
    // The last end has no following node to hold it, so it is tracked here across the shapes. With
    // a tip bone it is not pushed.
    Vector4 q = ClothAdd(Origin(last), ClothScale(AxisX(last), last.restLength));
    for (std::uint32_t k = 0; k < shapeCount; ++k) {
        S_CLOTH_COLLISION_SHAPE& shape = shapes[k];
        // Written as a negation so that NaN is skipped along with negative values.
        if (!(shape.enable >= 0.0f)) continue;
        AdvanceCollisionShapeFrame(&shape);
        const ClothPushOut push = ClothPushOutOf(shape.kind);
        if (push == nullptr) continue;
        for (std::uint32_t i = 1; i < n; ++i) {
            Vector4 o = Origin(m_nodes[i]);
            push(&o, ClothRow(m_nodes[i].matrix, 1), shape);
            // Only the row is set here; this node's inverse is refreshed when it is aimed in turn,
            // by the next pass of the loop or, for the last node, after it.
            ClothSetRow(&m_nodes[i].matrix, 3, o);
            AimNode(&m_nodes[i - 1], o);
            // The frames are rebuilt from the end points, so the pushed point is the
            // parent's end too.
            m_nodes[i - 1].end = m_nodes[i - 1].previousEnd = o;
        }
        if (!HasTip()) push(&q, ClothRow(last.matrix, 1), shape);
        AimNode(&last, q);
        last.end = last.previousEnd = q;
    }
}

// Needs a non-zero dt, since its reciprocal goes to the root motion.
void CVerletPonytailObject::Simulate(float dt, const S_CLOTH_FRAME_SNAPSHOT* snapshot) {
    S_CLOTH_ROOT_MOTION motion;
    std::uint8_t reset = 0;
    if (!ComputeRootMotion(&motion, dt, 1.0f / dt, snapshot, &reset)) {
        Restart(snapshot, reset);
        return;
    }
    const float rate = m_settings.stepRate, x = dt + m_carry, h = 1.0f / rate;
    // Rounds the pending time to whole steps. At rate 60, a frame of 0.005 s gives floor(0.8) = 0
    // and is only carried; a second one gives floor(1.1) = 1 and runs a step.
    const float steps = std::floor(rate * x + 0.5f);
    if (!(steps > 0.0f)) {
        m_carry = x;
        return;
    }
    // One sub-step runs whatever the count; the carry keeps at most one more, so slow
    // frames never bank time that later frames would spend at full speed.
    m_carry = std::fmin(x - h, h);
    const std::uint32_t n = m_param->jointCount;
    if (HasMovingTip()) FollowTip(h, snapshot);
    SVerletAreas areas{m_set->GetWorkStack()};
    S_CLOTH_COLLISION_SHAPE* shapes = nullptr;
    S_CLOTH_CONTACT* contacts = nullptr;
    std::uint32_t count = 0;
    {
        CClothObjectLock hold(*this);
        if (HasActiveCollision()) {
            count = m_collisionCount;
            shapes = areas.Push<S_CLOTH_COLLISION_SHAPE>(std::uint64_t{count} * sizeof(S_CLOTH_COLLISION_SHAPE));
            contacts = shapes != nullptr ? areas.Push<S_CLOTH_CONTACT>(std::uint64_t{n} * sizeof(S_CLOTH_CONTACT)) : nullptr;
            // Both areas are needed; if either push fails, shapes ends up null and this step runs
            // without collision.
            if (contacts != nullptr) PrepareCollisionStep(count, shapes, h, 1, snapshot);
            else shapes = nullptr;
        }
    }
    Vector4 tip;
    // If the target cannot be read, the length solve treats the last end as free for this step.
    const bool pinned = HasTip() && TipTarget(snapshot, &tip);
    m_time += h;
    const Vector4 worldWind = ClothTransform4(motion.wind, m_rootMatrix);
    // Shifting the sample point against the wind makes the gust pattern drift along with it.
    // Sampling is in world space, so a moving root passes through the gusts instead of carrying
    // them.
    const Vector4 o{-m_time * worldWind.x, -m_time * worldWind.y, -m_time * worldWind.z, 0.0f};
    const float frequency = m_settings.turbulenceScale * 0.01f, turbulence = m_settings.turbulence;
    const float damping = m_settings.damping;
    for (std::uint32_t i = 0; i < n; ++i) {
        S_VERLET_PONYTAIL_NODE& node = m_nodes[i];
        Vector4 W = motion.wind;
        if (ClothLengthSq3(W) > 1e-6f && turbulence > 0.0f) {
            const Vector4 q = ClothTransform4(Origin(node), m_rootMatrix);
            const float s = ClothNoise3((q.x + o.x) * frequency, (q.y + o.y) * frequency, (q.z + o.z) * frequency);
            // Lulls use a turbulence of at most 1, so that noise down to -1 cannot reverse the
            // wind: with turbulence 2, noise 0.5 doubles the wind, while noise -0.5 halves it
            // instead of stopping it.
            W = ClothScale(W, 1.0f + (s >= 0.0f ? s * turbulence : s * std::fmin(turbulence, 1.0f)));
        }
        Vector4 v = ClothSub(node.end, node.previousEnd);
        v.w = 0.0f;
        // The frame forces and the drag take the point's velocity, not its step.
        const Vector4 velocity = ClothScale(v, 1.0f / h);
        Vector4 position = node.end;
        position.w = 1.0f;
        Vector4 u;
        Vector4 a = ComputeRootFrameAcceleration(motion, position, velocity, &u);
        // The point's velocity relative to the air; u is filled in by the acceleration call above.
        const Vector4 R = ClothSub(ClothAdd(motion.linearVelocity, u), W);
        // Columns 1 and 2 of the inverse give the parts across the segment. The part along it is
        // left out, so air sliding along the chain causes no drag.
        const float ry = R.x * node.inverse.m[0][1] + R.y * node.inverse.m[1][1] + R.z * node.inverse.m[2][1];
        const float rz = R.x * node.inverse.m[0][2] + R.y * node.inverse.m[1][2] + R.z * node.inverse.m[2][2];
        const Vector4 Y = ClothRow(node.matrix, 1), Z = ClothRow(node.matrix, 2);
        const float k = node.invMass * m_drag;
        a.x -= k * (ry * node.semiAxisB * Y.x + rz * node.semiAxisA * Z.x);
        a.y -= k * (ry * node.semiAxisB * Y.y + rz * node.semiAxisA * Z.y);
        a.z -= k * (ry * node.semiAxisB * Y.z + rz * node.semiAxisA * Z.z);
        // Must come before the end moves, or the next step would find no velocity. With damping
        // 0.25, a last step of 4 units carries on as 3, plus a * h * h.
        node.previousEnd = node.end;
        node.end.x += v.x * (1.0f - damping) + a.x * h * h;
        node.end.y += v.y * (1.0f - damping) + a.y * h * h;
        node.end.z += v.z * (1.0f - damping) + a.z * h * h;
    }
    motion.wind = ClothSub(motion.wind, ClothScale(motion.linearAcceleration, h));
    motion.angularVelocity = ClothAdd(motion.angularVelocity, ClothScale(motion.angularAcceleration, h));
    for (std::uint32_t it = 0; it < m_settings.iterations; ++it) {
        // Collision goes last so that the other constraints cannot push an end back into a shape
        // within the same pass. Swing and twist read matrices that are not rebuilt until the loop
        // is done.
        SolveLengths(pinned ? &tip : nullptr);
        LimitSwing();
        AlignTwist();
        if (shapes != nullptr) CollideNodes(count, shapes, contacts);
    }
    for (std::uint32_t i = 0; i < n; ++i) RebuildNodeFrame(&m_nodes[i]);
}

// Works from root to tip, each end being relaxed against a parent already solved. Needs at least
// two joints, as it indexes n - 2. With five, node 0 is tied to the root, the loop takes 1 and 2,
// the line after it 3, and the last branch 4.
void CVerletPonytailObject::SolveLengths(const Vector4* tip) {
    const std::uint32_t n = m_param->jointCount;
    const float k = m_settings.stretchStiffness;
    S_VERLET_PONYTAIL_NODE* N = m_nodes;
    RelaxLink(&N[0].end, Origin(N[0]), N[0].restLength, k);
    for (std::uint32_t i = 1; i + 2 < n; ++i) RelaxLink(&N[i].end, N[i - 1].end, N[i].restLength, k);
    // The segment before the last is held to its parent with a tip too: tied only to the
    // tip, a pinned chain's middle hung free of its parent and stretched to twice its length.
    if (n > 2) RelaxLink(&N[n - 2].end, N[n - 3].end, N[n - 2].restLength, k);
    if (tip != nullptr) {
        // The pinned end is put exactly on the target, undoing whatever the integration did to it;
        // the joint before it is then relaxed towards it, after its own parent.
        N[n - 1].end = Vector4{tip->x, tip->y, tip->z, 1.0f};
        RelaxLink(&N[n - 2].end, N[n - 1].end, N[n - 1].restLength, k);
    } else {
        RelaxLink(&N[n - 1].end, N[n - 2].end, N[n - 1].restLength, k);
    }
}

// Limits each segment's direction about its bind direction as carried by the parent's frame.
// Azimuth is measured about z and polar angle from z, and the two are limited separately.
void CVerletPonytailObject::LimitSwing() {
    const S_VERLET_PONYTAIL_SETTINGS& s = m_settings;
    if (!(s.swingWeightA > 0.0f) && !(s.swingWeightB > 0.0f)) return;
    // A pinned end stays on its target: the length solve put it there.
    const std::uint32_t limited = HasTip() ? m_param->jointCount - 1 : m_param->jointCount;
    for (std::uint32_t i = 0; i < limited; ++i) {
        S_VERLET_PONYTAIL_NODE& node = m_nodes[i];
        const Vector4 origin = node.parent != nullptr ? node.parent->end : Origin(node);
        const Vector4 bindX = ClothRow(node.localBind, 0);
        const Vector4 r = node.parent != nullptr ? ClothRotate3(bindX, node.parent->matrix) : bindX;
        const Vector4 d = ClothSub(node.end, origin);
        // Measured from the parent's end as this pass has already moved it, so the turn keeps that
        // distance, not the rest length.
        const float length = std::sqrt(ClothLengthSq3(d));
        const float azR = std::atan2(r.y, r.x), polR = std::atan2(std::sqrt(r.x * r.x + r.y * r.y), r.z);
        const float azD = std::atan2(d.y, d.x), polD = std::atan2(std::sqrt(d.x * d.x + d.y * d.y), d.z);
        const float az = LimitAngle(azD, azR, -s.swingLimitA, s.swingLimitA, s.swingWeightA);
        const float pol = LimitAngle(polD, polR, -s.swingLimitB, s.swingLimitB, s.swingWeightB);
        // Back from angles to a point: azimuth 0 and polar angle 90 degrees put the end at the
        // origin plus (length, 0, 0).
        node.end = Vector4{origin.x + length * std::cos(az) * std::sin(pol), origin.y + length * std::sin(az) * std::sin(pol),
                           origin.z + length * std::cos(pol), 1.0f};
    }
}

// Turns the stored rest axes by the rotation that takes the present z axis to the bind z axis
// under the parent. No end point moves; the twist shows once RebuildNodeFrame uses the turned
// axes.
void CVerletPonytailObject::AlignTwist() {
    const S_VERLET_PONYTAIL_SETTINGS& s = m_settings;
    if (!(s.twistStiffness > 0.0f)) return;
    for (std::uint32_t i = 0; i < m_param->jointCount; ++i) {
        S_VERLET_PONYTAIL_NODE& node = m_nodes[i];
        const Vector4 bindZ = ClothRow(node.localBind, 2);
        const Vector4 r = Unit(node.parent != nullptr ? ClothRotate3(bindZ, node.parent->matrix) : bindZ);
        const Vector4 c = Unit(ClothRow(node.matrix, 2));
        const float dot = ClothDot3(c, r);
        const Vector4 axis = ClothCross3(c, r);
        const float across = std::sqrt(ClothLengthSq3(axis));
        // Skips angles below about 2.8 degrees, and axes that are parallel or opposite, whose
        // cross product is too short to give a direction to turn about.
        if ((dot >= 0.9988079f && dot <= 1.0011921f) || !(across > 0.0011920929f)) continue;
        // Rounding can leave the dot product of two unit vectors just outside -1 to 1, where acos
        // gives NaN.
        const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, dot)));
        if (angle < s.twistThreshold) continue;
        const float turn = (angle - s.twistThreshold) * s.twistStiffness;
        // The axis has length `across`, so dividing here normalises it and the quaternion comes
        // out with unit length.
        const float sh = std::sin(0.5f * turn) / across;
        const Quaternion q{axis.x * sh, axis.y * sh, axis.z * sh, std::cos(0.5f * turn)};
        Vector4 y, z;
        QuaternionRotateVector(&y, &q, &node.restAxisY);
        QuaternionRotateVector(&z, &q, &node.restAxisZ);
        node.restAxisY = Unit(y);
        node.restAxisZ = Unit(z);
    }
}

// Tests each end's path over the step against the shapes and collects the results per node. Ends
// are written only after the last shape, so each shape sees the same path whatever the order. A
// pinned last end is left out.
void CVerletPonytailObject::CollideNodes(std::uint32_t shapeCount, S_CLOTH_COLLISION_SHAPE* shapes,
                                         S_CLOTH_CONTACT* contacts) {
    const std::uint32_t n = m_param->jointCount;
    const std::uint32_t tested = HasTip() ? n - 1 : n;
    // Clears the marker: a position whose w is still zero after the tests means no contact, and
    // that end stays where it is.
    for (std::uint32_t i = 0; i < tested; ++i) contacts[i].position = Vector4{0, 0, 0, 0};
    for (std::uint32_t k = 0; k < shapeCount; ++k) {
        S_CLOTH_COLLISION_SHAPE& shape = shapes[k];
        if (!(shape.enable >= 0.0f)) continue;
        AdvanceCollisionShapeFrame(&shape);
        const ClothSweptContact test = ClothSweptContactOf(shape.kind);
        if (test == nullptr) continue;
        for (std::uint32_t i = 0; i < tested; ++i)
            (void)test(&contacts[i], m_nodes[i].previousEnd, m_nodes[i].end, m_settings.friction, shape);
    }
    for (std::uint32_t i = 0; i < tested; ++i)
        if (contacts[i].position.w != 0.0f) m_nodes[i].end = ClothSub(contacts[i].position, contacts[i].displacement);
}

// Hands over the root-space frames with the root matrix, so the frames must have been rebuilt
// first; the chain's own state is not changed.
void CVerletPonytailObject::WriteJointsToModel(const S_CLOTH_FRAME_SNAPSHOT* snapshot) const {
    for (std::uint32_t i = 0; i < m_param->jointCount; ++i)
        WriteChainJoint(snapshot, m_modelObject, m_nodes[i].bone, m_nodes[i].matrix, m_rootMatrix);
}

} // namespace fzgl
