/*
 * Blends a full-body hit reaction into an actor's motion through a solver shared with other
 * actors. Init creates two poses, builds a link tree from the default motion and registers it with
 * the solver. SetTarget starts impulses when a hit event arrives, and Solve runs per frame: it
 * samples the motion, lets the impulses work on pose A, and writes back either A or the plain
 * motion in pose B. The poses live in the solver's arenas, so their use is preceded by a check
 * that the solver's generation has not changed. Detach keeps the poses, and Term releases them.
 */
#include "engine/core/Resource.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/model/ModelObject.h"
#include "engine/model/PoseTransfer.h"
#include "engine/model/ik/FbIkDynamicLinkTree.h"
#include "engine/model/ik/Pose.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/FuncModelObjects.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/ModelModuleCommon.h"

namespace {

constexpr std::uint32_t kHitLayerBit = 1u << 1;
// A bit number for SetFlagBit, unlike the ready-made mask above.
constexpr std::uint32_t kAttachFlagBit = 21;
constexpr Matrix44 kIdentityActor{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

bool HasLinkTables(std::int32_t kind) { return kind < 2000 && (kind == 2 || kind == 4 || kind == 22 || kind == 24); }

float DisplayRefreshRate() {
    const fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance();
    return device != nullptr ? device->RefreshRate() : 0.0f;
}

// Joint 1's translation of a root track, (0, 0, 0, 1) when it cannot be read.
Vector4 RootTrackTranslation(const fzgl::CMotionData2* motion, float rate) {
    Vector4 t{0, 0, 0, 1.0f};
    // The rate counts sixtieths, so 30 samples the track at 0.5.
    if (motion == nullptr || !motion->SampleTranslation(&t, 1, rate / 60.0f)) return Vector4{0, 0, 0, 1.0f};
    return t;
}

Vector4 RootOfTree(const fzgl::CFbIkDynamicLinkTree* tree) {
    const fzgl::CFbIkLink* root = tree->GetLink(0);
    if (root == nullptr || tree->m_pose == nullptr) return Vector4{0, 0, 0, 1.0f};
    const Vector4 p = tree->m_pose->GetWorldTransform(static_cast<std::uint32_t>(root->m_bone))->position;
    return Vector4{p.x, p.y, p.z, 1.0f};
}

} // namespace

void CVeskFuncModelRtRig::Init(std::int32_t modelResourceId, std::uint32_t jointCount) {
    // Ids from 2000 on are stored as -1, the same value Term leaves.
    m_resourceIndex = modelResourceId <= 1999 ? modelResourceId : -1;
    m_jointCount = jointCount;
}

// Both results count as active in IsActive; -1, set by Term, is what stops Solve.
void CVeskFuncModelFbIkBase::SetMode(std::int32_t kind) { m_mode = HasLinkTables(kind) ? 1 : 0; }

// Has two paths. Without a tree, or on an ordinary frame, the record is read into the pose, and a
// tree that owns this pose takes its joints from it again. On a reset frame with a tree the record
// is not read: the tree is carried from the previous actor matrix to the moved one.
void CVeskFuncModelFbIkBase::SampleIntoPose(fzgl::CJointPose* record, const Matrix44& actor, fzgl::LinearArena* arena,
                                            fzgl::CPose* pose, bool reset) {
    if (pose == nullptr) return;
    fzgl::CFbIkDynamicLinkTree* tree = SampledTree();
    if (tree == nullptr || !reset) {
        Vector4 rootOffset;
        if (record != nullptr && record->joints != nullptr)
            (void)fzgl::ReadPoseFromModel(record, arena, false, &rootOffset, pose);
        if (tree != nullptr && pose == tree->m_pose) tree->ResetJointsFromOwnPose();
        m_previousActor = actor;
        return;
    }
    // A reset frame moves the tree by the horizontal run between the two root tracks,
    // turned as the actor faced the frame before.
    const Vector4 a = RootTrackTranslation(m_rootTrackA, m_rootRateA);
    const Vector4 b = RootTrackTranslation(m_rootTrackB, m_rootRateB);
    const float d[3] = {a.x - b.x, 0.0f, a.z - b.z};
    Matrix44 moved = actor;
    // Row vector times the previous actor's rotation. With that actor unturned, track A at x 3 and
    // track B at x 1 move the actor by 2 in x; the height difference is dropped.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) moved.m[3][c] += d[r] * m_previousActor.m[r][c];
    Matrix44 before = m_previousActor;
    // Forces the last column to 0, 0, 0, 1 in both matrices, so ReframeRoot gets plain affine
    // transforms.
    for (int r = 0; r < 3; ++r) before.m[r][3] = moved.m[r][3] = 0.0f;
    before.m[3][3] = moved.m[3][3] = 1.0f;
    tree->ReframeRoot(before, moved, false);
    tree->ResetJointsFromOwnPose();
    m_previousActor = moved;
}

void CVeskFuncModelFbIkBase::WritePose(fzgl::CPose* pose, fzgl::CJointPose* record) {
    if (pose != nullptr && record != nullptr && record->joints != nullptr) (void)fzgl::WritePoseToModel(pose, record);
}

// Detach clears m_active but leaves the poses, so the poses are tested as well.
CVeskFuncModelFbIkCommon::~CVeskFuncModelFbIkCommon() {
    if (m_active != 0 || m_poseA != nullptr || m_poseB != nullptr) Term();
}

// Poses that already exist are kept. The tree is built from pose A holding the default motion
// under an identity actor, so registration has to come after that sampling. If the scratch buffer
// cannot be had, no tree is registered, but the object still becomes active.
void CVeskFuncModelFbIkCommon::Init(fzgl::CJointPose* poseRecord, CVeskMainModelObject* object,
                                    CVeskModuleModelCommon* module, std::int32_t kind, std::uint32_t jointCount) {
    SetMode(kind);
    m_module = module;
    m_poseRecord = poseRecord;
    CVeskFbIkSolver* solver = GetFbIkSolver();
    fzgl::IMemoryAllocator* poses = solver != nullptr ? solver->GetPoseAllocator() : nullptr;
    // Remembered for HasLivePoses, which compares it before the poses are touched.
    if (solver != nullptr) m_solverGeneration = solver->GetGeneration();
    if (m_poseB == nullptr && poses != nullptr) m_poseB = fzgl::CPose::Create(jointCount, poses);
    if (m_poseA == nullptr && poses != nullptr) m_poseA = fzgl::CPose::Create(jointCount, poses);
    bool bound = false;
    if (solver != nullptr && poseRecord != nullptr && object != nullptr) {
        fzgl::LinearArena* linear = solver->GetLinearBuffer();
        void* buffer = fzgl::LinearArenaTake(linear, std::uint64_t{jointCount} * sizeof(fzgl::S_JOINT_TRANSFORM));
        // Without the buffer there is no bind pose to build the tree from.
        if (buffer != nullptr) {
            fzgl::CJointPose::Attach(poseRecord, object, static_cast<fzgl::S_JOINT_TRANSFORM*>(buffer));
            object->ApplyDefaultMotion(poseRecord);
            SampleIntoPose(poseRecord, kIdentityActor, linear, m_poseA, false);
            bound = true;
        }
        // The joints pointed into scratch memory that the next line hands back, so the record must
        // not keep them. Setting used to 0 empties the whole linear buffer, so nothing else taken
        // from it may be held across Init.
        poseRecord->joints = nullptr;
        linear->used = 0;
    }
    m_linkRecord.state = 0;
    if (bound && m_poseA != nullptr) solver->RegisterLinkTree(&m_linkRecord, m_poseA, kind);
    if (m_linkRecord.linkTree != nullptr) m_rootPosition = RootOfTree(m_linkRecord.linkTree);
    m_impulses.InitTimes(DisplayRefreshRate());
    m_impulses.pose = m_poseB;
    m_firstFrame = 1;
    m_modelKind = kind;
    m_active = 1;
    if (module != nullptr) module->SetFlagBit(kAttachFlagBit, true);
}

bool CVeskFuncModelFbIkCommon::HasLivePoses() {
    // Poses of arenas the solver has given back went with them.
    const CVeskFbIkSolver* solver = GetFbIkSolver();
    if (solver != nullptr && solver->IsInitialized() && solver->GetGeneration() == m_solverGeneration)
        return m_poseA != nullptr && m_poseB != nullptr;
    // Dropped without a release, since the memory behind them is already gone.
    m_poseA = m_poseB = nullptr;
    m_impulses.pose = nullptr;
    return false;
}

void CVeskFuncModelFbIkCommon::ReleasePoses() {
    (void)HasLivePoses();
    // The check above has cleared dead pointers, so what remains can be released. Its result is
    // ignored because it is also false when just one pose exists, and that one still needs its
    // release.
    if (m_poseA != nullptr) fzgl::ReleaseRefLocked(m_poseA);
    if (m_poseB != nullptr) fzgl::ReleaseRefLocked(m_poseB);
    m_poseA = nullptr;
    m_poseB = nullptr;
    m_impulses.pose = nullptr;
}

// The tree was registered on pose A, so it is unregistered before the poses go.
void CVeskFuncModelFbIkCommon::Term() {
    CVeskFbIkSolver* solver = GetFbIkSolver();
    if (solver != nullptr && solver->GetCurrentOwner() == &m_linkRecord) solver->SetCurrentOwner(nullptr);
    if (solver != nullptr) solver->UnregisterLinkTree(&m_linkRecord);
    // Detached objects keep their poses, so they go here whether active or not.
    ReleasePoses();
    m_modelKind = -1;
    m_impulses.returnWeight = 0.0f;
    m_impulses.state = FbIkImpulseSet::kIdle;
    m_firstFrame = 0;
    m_active = 0;
    m_mode = -1;
}

void CVeskFuncModelFbIkCommon::Attach() {
    if (m_active != 0) return;
    if (m_linkRecord.linkTree != nullptr) m_rootPosition = RootOfTree(m_linkRecord.linkTree);
    m_active = 1;
}

void CVeskFuncModelFbIkCommon::Detach() {
    if (m_active == 0) return;
    if (CVeskFbIkSolver* solver = GetFbIkSolver()) {
        if (solver->GetCurrentOwner() == &m_linkRecord) solver->SetCurrentOwner(nullptr);
        solver->UnregisterLinkTree(&m_linkRecord);
    }
    m_active = 0;
}

void CVeskFuncModelFbIkCommon::Solve(fzgl::LinearArena* arena, fzgl::CJointPose* poseRecord, const Matrix44& actor,
                                     bool reset) {
    // Init sampled with an identity actor, so there is no real previous facing yet to turn a root
    // run by. The flag is used up even if the call returns early below.
    if (m_firstFrame != 0) {
        reset = false;
        m_firstFrame = 0;
    }
    // IsActive reads m_mode, not m_active, so Detach alone does not stop a call here.
    if (!IsActive() || !HasLivePoses()) return;
    if (poseRecord == nullptr || poseRecord->joints == nullptr) return;
    fzgl::CFbIkDynamicLinkTree* tree = m_linkRecord.linkTree;
    if (reset) SampleIntoPose(poseRecord, actor, arena, m_poseA, true);
    // Must follow the reset sampling, because it overwrites m_previousActor, which the reset path
    // reads.
    SampleIntoPose(poseRecord, actor, arena, m_poseB, false);
    // Here the tree restarts from the frame's motion instead of its carried-over pose.
    if (reset && m_poseOverride != 0 && m_modelKind == 2) {
        (void)m_poseA->CopyFrom(*m_poseB);
        if (tree != nullptr) tree->ResetJointsFromOwnPose();
    }
    const bool armyFlag = m_impulses.eventUnit >= 0 && IsUnitAttrBit3(m_impulses.eventUnit);
    const bool solved = m_impulses.Solve(GetFbIkSolver(), m_modelKind, m_poseA, tree, armyFlag);
    // When nothing was solved, pose B puts the sampled motion back.
    WritePose(solved ? m_poseA : m_poseB, poseRecord);
}

void CVeskFuncModelFbIkCommon::SetTarget(std::uint32_t layerFlags, const float* values, const Vector4& direction) {
    if ((layerFlags & kHitLayerBit) == 0 || m_poseOverride != 0 || values == nullptr || !HasLivePoses()) return;
    // One skip swallows one event, and events turned away by the tests above do not use it up.
    if (m_skipNextEvent != 0) {
        m_skipNextEvent = 0;
        return;
    }
    // For kind 22, values of 26 and 3 give code 15 and unit 3. Each kind has one remapped code;
    // others pass unchanged.
    std::int32_t code = static_cast<std::int32_t>(values[0]);
    if (m_modelKind == 22 && code == 26) code = 15;
    if (m_modelKind == 2 && code == 1) code = 13;
    if (m_modelKind == 4 && code == 53) code = 14;
    const std::int32_t unit = static_cast<std::int32_t>(values[1]);
    // Start is not passed the code, so it is stored on the set first.
    m_impulses.eventCode = code;
    m_impulses.Start(GetFbIkSolver(), m_modelKind, &m_linkRecord, direction, m_poseA, m_linkRecord.linkTree, unit);
}

// A fading reaction is not pulled back to active.
void CVeskFuncModelFbIkCommon::RequestActive(std::uint32_t layerFlags, std::int32_t value) {
    if ((layerFlags & kHitLayerBit) != 0 && value == 1 && m_impulses.state != FbIkImpulseSet::kFading)
        m_impulses.state = FbIkImpulseSet::kActive;
}

void CVeskFuncModelFbIkCommon::FilterFlags(std::uint32_t* layerFlags) {
    // With flags 6 and no reaction running, 4 remains: the hit bit goes and the others stay.
    if ((*layerFlags & kHitLayerBit) != 0 && m_impulses.state == FbIkImpulseSet::kIdle) *layerFlags &= ~kHitLayerBit;
}

void CVeskFuncModelFbIkCommon::CancelImpulses() {
    CVeskFbIkSolver* solver = GetFbIkSolver();
    // Ownership is given up only if this object holds it, so another actor's reaction is left
    // running.
    if (solver != nullptr && solver->GetCurrentOwner() == &m_linkRecord) solver->SetCurrentOwner(nullptr);
    m_impulses.Cancel();
}

void CVeskFuncModelFbIkCommon::SetHold(bool hold) {
    // The hold is not stored: true cancels once, false does nothing.
    if (hold) CancelImpulses();
}

void CVeskFuncModelFbIkCommon::SetSkipNextEvent(bool skip) {
    // Kind 24 ignores the request altogether, including the cancel. For other kinds, false
    // withdraws a skip still pending.
    if (m_modelKind == 24) return;
    m_skipNextEvent = skip ? 1 : 0;
    if (skip) CancelImpulses();
}
