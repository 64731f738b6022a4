/*
 * Carves one memory block into arenas, builds link trees over poses from per-kind rows, and turns
 * impulses into targets for the current owner's tree. RegisterLinkTree does nothing until
 * Initialize has its root block; a record then keeps its blocks and tree until UnregisterLinkTree
 * or ReleaseAll. SolveOwner lets BuildConstraints read goals from pose B into the record's two
 * target blocks, then starts the tree's solve. Teardown has a fixed order: trees, IK engine,
 * arenas, root block.
 */
#include "game/action/model/FbIkSolver.h"

#include "engine/core/Resource.h"
#include "engine/math/MathQuaternion.h"
#include "engine/model/ik/FbIkDynamicLinkTree.h"
#include "engine/model/ik/FbIkModule.h"
#include "engine/model/ik/Pose.h"
#include "game/action/core/ActionServices.h"
#include "game/action/model/FbIkTables.h"
#include "source/system/SystemHeap.h"

#include <cmath>
#include <cstring>

namespace {

constexpr fzgl::S_ALLOC_INFO kFbIkInfo{44, 0, 0};
constexpr float kPi = 3.14159265f;
constexpr Quaternion kIdentityRotation{0, 0, 0, 1};
constexpr Matrix44 kIdentityFrame{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The remainder picks the component and the upper half of the codes is negative: code 4 gives 4 %
// 3 = 1, so (0, -1, 0). Indexing from x needs the components to lie next to each other in memory.
Vector4 AxisOfCode(std::uint8_t code) {
    const float sign = code >= kAxisNX ? -1.0f : 1.0f;
    Vector4 axis{0, 0, 0, 0};
    (&axis.x)[code % 3] = sign;
    return axis;
}

} // namespace

// The codes must name different axes, or the cross product is zero and the matrix is no rotation.
// Third cross first keeps the frame right-handed: -y and +x give (1, 0, 0) x (0, -1, 0) = (0, 0,
// -1) as the middle row.
Quaternion CVeskFbIkSolver::LinkFrameFromAxisCodes(std::uint8_t first, std::uint8_t third) {
    const Vector4 r0 = AxisOfCode(first), r2 = AxisOfCode(third);
    Vector4 r1;
    Vector3Cross(&r1, &r2, &r0);
    Matrix44 m = kIdentityFrame;
    m.Row(0) = r0;
    m.Row(1) = r1;
    m.Row(2) = r2;
    Quaternion q;
    QuaternionFromMatrix(&q, &m);
    return q;
}

CVeskFbIkSolver::CVeskFbIkSolver() { TraceActionService("CVeskFbIkSolver"); }

CVeskFbIkSolver::~CVeskFbIkSolver() {
    ReleaseAll();
    TraceActionService("~CVeskFbIkSolver");
}

// Starting with ReleaseAll lets this run again on a live solver. The pieces carved with a fixed
// size add up to 8,403,456 bytes of the root's 17,825,792, so one that grows must still leave room
// for the others.
void CVeskFbIkSolver::Initialize() {
    ReleaseAll();
    m_rootBlock = SystemHeap::Alloc(16, kRootBytes, true);
    if (m_rootBlock != nullptr) {
        m_root.Initialize(m_rootBlock, kRootBytes, 4, 4, 16);
        // A piece that can't be carved keeps a null block and an uninitialised arena, which is why
        // the teardown tests block pointers.
        auto carve = [this](fzgl::CMemoryAllocator* arena, void** block, std::uint64_t bytes) {
            *block = m_root.AllocAligned(bytes, 16, kFbIkInfo);
            if (*block != nullptr) arena->Initialize(*block, bytes, 4, 4, 16);
        };
        carve(&m_link, &m_linkBlock, kLinkBytes);
        carve(&m_reserved, &m_reservedBlock, kReservedBytes);
        carve(&m_pose, &m_poseBlock, kPoseBytes);
        carve(&m_constraint, &m_constraintBlock, kConstraintBytes);
        m_engineBlock = m_root.AllocAligned(kEngineArenaBytes, 16, kFbIkInfo);
        if (m_engineBlock != nullptr) {
            m_engine.Initialize(m_engineBlock, kEngineArenaBytes, 4, 4, 16);
            fzgl::FbIkInitialize(&m_engine);
            if (!m_engineRegistered) {
                fzgl::FbIkSetWorkAllocator(&m_engine);
                m_engineRegistered = true;
            }
        }
        void* linear = m_root.AllocAligned(kLinearBytes, 16, kFbIkInfo);
        m_linear = {static_cast<std::uint8_t*>(linear), 0, linear != nullptr ? kLinearBytes : 0};
        m_smallBlock = m_root.Alloc(4, kFbIkInfo);
    }
    TraceActionService("CVeskFbIkSolver::Initialize");
}

// The arena ends while its memory still exists, and only then does the block go back to the root.
// A null block means there is nothing to end.
void CVeskFbIkSolver::ReleaseArena(fzgl::CMemoryAllocator* arena, void** block) {
    if (*block == nullptr) return;
    arena->Terminate();
    m_root.Free(*block);
    *block = nullptr;
}

void CVeskFbIkSolver::Reset() {
    ReleaseAll();
    TraceActionService("CVeskFbIkSolver::Reset");
}

// Also runs on a solver that was never initialised. The loop ends because UnregisterLinkTree takes
// a record with a tree off the list; a listed record with a null linkTree would keep the count up
// for ever.
void CVeskFbIkSolver::ReleaseAll() {
    // The trees live in the link arena and run threads: they go before the arena does.
    while (m_treeCount > 0) UnregisterLinkTree(m_trees[m_treeCount - 1]);
    if (m_engineRegistered) {
        fzgl::FbIkTerminate();
        // The engine's end leaves its allocator set; the arena is about to go, so the IK
        // falls back to the system's rather than allocating from freed memory.
        fzgl::FbIkSetWorkAllocator(nullptr);
        m_engineRegistered = false;
    }
    // Cleared before the early return, so no owner is left over even when there is no root block.
    m_currentOwner = nullptr;
    if (m_rootBlock == nullptr) return;
    ++m_generation;
    // These pieces came from the root, so they go back before the root is reset and terminated;
    // SystemHeap gets the root's own memory last.
    if (m_linear.base != nullptr) m_root.Free(m_linear.base);
    m_linear = {nullptr, 0, 0};
    if (m_engineBlock != nullptr) {
        m_engine.Terminate();
        m_root.Free(m_engineBlock);
        m_engineBlock = nullptr;
    }
    ReleaseArena(&m_pose, &m_poseBlock);
    ReleaseArena(&m_reserved, &m_reservedBlock);
    ReleaseArena(&m_link, &m_linkBlock);
    // The constraint arena's block goes with the root block.
    if (m_constraintBlock != nullptr) m_constraint.Terminate();
    m_constraintBlock = nullptr;
    m_smallBlock = nullptr;
    m_root.Reset();
    m_root.Terminate();
    SystemHeap::Free(m_rootBlock, true);
    m_rootBlock = nullptr;
}

fzgl::IMemoryAllocator* CVeskFbIkSolver::GetEngineAllocator() { return m_engineBlock != nullptr ? &m_engine : nullptr; }

// Works in stages: joint descriptions, link masses, tree, Build, target blocks. Whatever the
// record already holds is reused rather than allocated again. An early return can leave blocks in
// the record; UnregisterLinkTree frees them even without a tree.
void CVeskFbIkSolver::RegisterLinkTree(FbIkLinkRecord* record, fzgl::CPose* poseA, std::int32_t kind) {
    if (record == nullptr || !IsInitialized()) return;
    std::uint32_t n = 0;
    const FbIkLinkRow* rows = FbIkLinkTable(kind, &n);
    // Sized for the largest table: 25 links need 24 joint records, as the root has no joint to a
    // parent.
    if (record->workBlock == nullptr) {
        record->workBlock = static_cast<fzgl::FbIkJointDesc*>(
            m_link.AllocAlignedZeroed(kJointRecords * sizeof(fzgl::FbIkJointDesc), 16, kFbIkInfo));
        if (record->workBlock == nullptr) return;
    }
    if (rows == nullptr || poseA == nullptr) return;
    // The tables name joints up to 32: a smaller skeleton gets no tree rather than reads
    // past its pose.
    const std::uint32_t joints = poseA->GetJointCount();
    // lengthJoint is tested even for rows with a fixed length. Kind 22 names joint 32, so its pose
    // needs at least 33 joints.
    for (std::uint32_t i = 0; i < n; ++i)
        if (rows[i].joint >= joints || rows[i].lengthJoint >= joints) return;

    Quaternion frames[kConstraints];
    for (std::uint32_t i = 0; i < n; ++i) frames[i] = LinkFrameFromAxisCodes(rows[i].firstAxis, rows[i].thirdAxis);
    // Row 0 is the root: its frame goes into the build parameters instead, and row i lands in slot
    // i - 1.
    for (std::uint32_t i = 1; i < n; ++i) {
        const FbIkLinkRow& row = rows[i];
        const Transform world = *poseA->GetWorldTransform(row.joint);
        fzgl::FbIkJointDesc& desc = record->workBlock[i - 1];
        std::memset(&desc, 0, sizeof(desc));
        desc.type = row.jointType;
        fzgl::FbIkJointDescription& d = desc.description;
        d.linkIndex = static_cast<std::int32_t>(i);
        d.anchor = Vector4{world.position.x, world.position.y, world.position.z, 1.0f};
        QuaternionMultiply(&d.parentFrame, &world.rotation, &frames[i]);
        // Both frames coincide in model space, so the joint has no relative rotation in the pose
        // the tree is built over.
        d.childFrame = d.parentFrame;
        d.dofWeight = 1.0f;
        d.framesInModelSpace = 1;
        // Table limits are fractions of pi: 0.9 becomes 2.83 radians, or 162 degrees. A hinge
        // fills two slots; the other type fills 0 to 3, then 4 and 9 with its lower and upper
        // bound, while 5 to 8 keep the zeros of the memset.
        if (row.jointType == FbIkLinkRow::kHinge) {
            d.limits[0] = row.limits[0] * kPi;
            d.limits[1] = row.limits[1] * kPi;
        } else {
            for (int k = 0; k < 4; ++k) d.limits[k] = row.limits[k] * kPi;
            d.limits[4] = row.lower * kPi;
            d.limits[9] = row.upper * kPi;
        }
        d.directionalTwist = 0;
    }
    if (record->linkBlock == nullptr) {
        record->linkBlock =
            static_cast<fzgl::FbIkLinkMass*>(m_link.AllocAlignedZeroed(n * sizeof(fzgl::FbIkLinkMass), 16, kFbIkInfo));
        if (record->linkBlock == nullptr) return;
    }
    std::int32_t bones[kConstraints];
    for (std::uint32_t i = 0; i < n; ++i) {
        const FbIkLinkRow& row = rows[i];
        bones[i] = row.joint;
        float length = row.length;
        // The exact float comparison works because the tables store this very constant. Measuring
        // in pose A fits the link to the actor's own skeleton.
        if (length == FbIkLinkRow::kDistance) {
            const Vector4 a = poseA->GetWorldTransform(row.joint)->position;
            const Vector4 b = poseA->GetWorldTransform(row.lengthJoint)->position;
            const Vector4 d{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
            length = Vector3Length(&d);
        }
        const float m = row.mass, a = row.widthA, b = row.widthB;
        fzgl::FbIkLinkMass& link = record->linkBlock[i];
        link.linkIndex = i;
        link.mass = m;
        link.localCenterOfMass = row.halfLength ? Vector4{length / 2.0f, 0.0f, 0.0f, 0.0f}
                                                : Vector4{row.centre[0], row.centre[1], row.centre[2], 0.0f};
        // Moments of a solid box about its centre, each leaving out the side along its own axis:
        // mass 12, length 4 and widths 2 and 3 give 13, 25 and 20.
        link.principalMoments =
            Vector4{m * (a * a + b * b) / 12.0f, m * (length * length + b * b) / 12.0f,
                    m * (length * length + a * a) / 12.0f, 0.0f};
    }
    if (record->linkTree == nullptr) {
        // With a full list the record keeps its blocks but has no tree, so SolveOwner turns it
        // away.
        if (m_treeCount >= kMaxTrees) return;
        record->linkTree = fzgl::CFbIkDynamicLinkTree::Create(&m_link);
        if (record->linkTree == nullptr) return;
        m_trees[m_treeCount++] = record;
    }
    const float tolerance = FbIkSolverTolerance(kind);
    fzgl::FbIkBuildParams params{};
    params.maxLinearSpeed = -1.0f;
    params.maxAngularSpeed = -1.0f;
    params.rootDofWeight = 1.0f;
    for (float& w : params.rootTranslationWeights) w = tolerance;
    params.restSpringGain = 0.5f;
    params.rootAnchor = Vector4{0, 0, 0, 0};
    params.rootChildFrame = frames[0];
    if (!record->linkTree->Build(poseA, bones, static_cast<std::int32_t>(n), params, record->workBlock,
                                 record->linkBlock)) {
        // The record was listed before Build ran. It has to leave the list before its tree pointer
        // is cleared, since the loop in ReleaseAll relies on listed records having a tree.
        ForgetTree(record);
        fzgl::ReleaseRefLocked(record->linkTree);
        record->linkTree = nullptr;
        return;
    }
    // A null from either allocation is caught later: BuildConstraints tests both blocks and leaves
    // the counts at 0.
    if (record->constraintBlock == nullptr)
        record->constraintBlock = static_cast<fzgl::FbIkTarget*>(
            m_constraint.AllocAlignedZeroed(kConstraints * sizeof(fzgl::FbIkTarget), 16, kFbIkInfo));
    if (record->globalBlock == nullptr)
        record->globalBlock = static_cast<fzgl::FbIkDynamicTarget*>(
            m_constraint.AllocAlignedZeroed(kGlobalConstraints * sizeof(fzgl::FbIkDynamicTarget), 16, kFbIkInfo));
}

// Fills the gap with the last entry, so the list's order changes: removing the first of three
// moves the third to place 0 and leaves a count of 2. A record that isn't listed changes nothing.
void CVeskFbIkSolver::ForgetTree(FbIkLinkRecord* record) {
    for (std::uint32_t i = 0; i < m_treeCount; ++i) {
        if (m_trees[i] != record) continue;
        m_trees[i] = m_trees[--m_treeCount];
        m_trees[m_treeCount] = nullptr;
        return;
    }
}

// Takes a record at any stage of registration, since each pointer is tested on its own. Once the
// root block is gone the blocks went with it, so their pointers are just cleared.
void CVeskFbIkSolver::UnregisterLinkTree(FbIkLinkRecord* record) {
    if (record == nullptr) return;
    record->noWait = 0;
    if (IsInitialized()) {
        if (record->constraintBlock != nullptr) m_constraint.Free(record->constraintBlock);
        if (record->globalBlock != nullptr) m_constraint.Free(record->globalBlock);
        if (record->workBlock != nullptr) m_link.Free(record->workBlock);
        if (record->linkBlock != nullptr) m_link.Free(record->linkBlock);
    }
    if (record->linkTree != nullptr) {
        ForgetTree(record);
        fzgl::ReleaseRefLocked(record->linkTree);
    }
    record->constraintBlock = nullptr;
    record->globalBlock = nullptr;
    record->workBlock = nullptr;
    record->linkBlock = nullptr;
    record->linkTree = nullptr;
}

// The tests come before BuildConstraints, so a caller that isn't the owner has no impulse stepped.
// With noWait at 0 the call blocks until the solver has finished; otherwise it returns right after
// starting it.
bool CVeskFbIkSolver::SolveOwner(fzgl::CFbIkDynamicLinkTree* tree, fzgl::CPose* poseB, const FbIkEffector* effectors,
                                 std::uint32_t effectorCount, STargetTransition* impulses,
                                 STargetTransition* centreOfMassImpulse) {
    FbIkLinkRecord* owner = m_currentOwner;
    if (owner == nullptr || tree == nullptr || owner->linkTree != tree || poseB == nullptr) return false;
    BuildConstraints(owner, poseB, effectors, effectorCount, impulses, centreOfMassImpulse);
    tree->SolveAsync(owner->constraintBlock, owner->constraintCount, owner->globalBlock,
                     static_cast<std::int32_t>(owner->globalCount));
    if (owner->noWait == 0) tree->WaitSolver();
    return true;
}

// Both counts are cleared before the block test, so missing blocks lead to a solve without targets
// instead of one with last time's.
void CVeskFbIkSolver::BuildConstraints(FbIkLinkRecord* record, fzgl::CPose* poseB, const FbIkEffector* effectors,
                                       std::uint32_t effectorCount, STargetTransition* impulses,
                                       STargetTransition* centreOfMassImpulse) {
    fzgl::CFbIkDynamicLinkTree* tree = record->linkTree;
    fzgl::FbIkTarget* targets = record->constraintBlock;
    record->constraintCount = 0;
    record->globalCount = 0;
    if (targets == nullptr || record->globalBlock == nullptr) return;
    const std::uint32_t links = static_cast<std::uint32_t>(tree->m_linkCount);
    // Neutral defaults of weight 0. The targets appended below overwrite them from the front, and
    // constraintCount covers just those.
    for (std::uint32_t i = 0; i < links && i < kConstraints; ++i) {
        std::memset(&targets[i], 0, sizeof(targets[i]));
        targets[i].localOffset = Vector4{0, 0, 0, 1.0f};
        targets[i].localRotation = kIdentityRotation;
        targets[i].frame.axes = kIdentityFrame;
        targets[i].frame.axisMask = 7;
    }
    std::uint32_t count = 0;
    // Effectors pull with weight 2.5 at gain 1: a gain above 1 would overshoot the target
    // every step.
    auto append = [&](std::int32_t link, std::uint32_t kind, const Vector4& value) {
        // Targets past the 25th are dropped without a sign to the caller.
        if (count >= kConstraints) return;
        fzgl::FbIkTarget& t = targets[count++];
        t.localOffset = Vector4{0, 0, 0, 1.0f};
        t.localRotation = kIdentityRotation;
        t.linkIndex = link;
        t.value = value;
        t.frame.axes = kIdentityFrame;
        t.frame.axisMask = 7;
        t.frame.useFrame = 0;
        t.kind = kind;
        t.weight = 2.5f;
        t.gain = 1.0f;
    };
    auto position = [&](std::int32_t link, const Vector4& p) {
        append(link, fzgl::kFbIkTargetPosition, Vector4{p.x, p.y, p.z, 1.0f});
    };
    auto orientation = [&](std::int32_t link, const Quaternion& q) {
        append(link, fzgl::kFbIkTargetOrientation, Vector4{q.x, q.y, q.z, q.w});
    };
    for (std::uint32_t e = 0; e < effectorCount; ++e) {
        const FbIkEffector& effector = effectors[e];
        const fzgl::CFbIkLink* link = tree->GetLink(effector.link);
        if (effector.link < 0 || link == nullptr) continue;
        const std::uint32_t bone = static_cast<std::uint32_t>(link->m_bone);
        const Transform current = *poseB->GetWorldTransform(bone);
        tree->m_pose->UpdateWorldTransform(bone);
        Vector4 target;
        // Kinds 1 to 3 give a target just while their impulse's step returns true; otherwise the
        // link is left to follow the rest of the body. Kinds 4 and 5 hold the orientation, 6 and 7
        // hold position and orientation, and 0, 8 and 9 do so with an impulse on top.
        switch (effector.kind) {
        case 0: {
            position(effector.link, current.position);
            Quaternion q = current.rotation;
            if (effector.rotationImpulse >= 0) (void)StepRotation(&impulses[effector.rotationImpulse], current.rotation, &q);
            orientation(effector.link, q);
            break;
        }
        case 1:
        case 2:
        case 3:
            if (effector.impulse >= 0 && StepPosition(&impulses[effector.impulse], current.position, &target))
                position(effector.link, target);
            break;
        case 4:
        case 5: orientation(effector.link, current.rotation); break;
        case 6:
        case 7:
            position(effector.link, current.position);
            orientation(effector.link, current.rotation);
            break;
        case 8:
        case 9:
            // Preset because the step's result is ignored: without an impulse the link is still
            // held at pose B's position.
            target = current.position;
            if (effector.impulse >= 0) (void)StepPosition(&impulses[effector.impulse], current.position, &target);
            position(effector.link, target);
            orientation(effector.link, current.rotation);
            break;
        default: break;
        }
    }
    record->constraintCount = count;

    fzgl::FbIkDynamicTarget* global = record->globalBlock;
    std::uint32_t globals = 0;
    auto dynamic = [&](std::int32_t kind, const Vector4& value, float weight) {
        // At most two calls follow, exactly the room kGlobalConstraints gives; a third dynamic
        // target needs a larger constant.
        fzgl::FbIkDynamicTarget& g = global[globals++];
        std::memset(&g, 0, sizeof(g));
        g.value = value;
        g.frame = kIdentityFrame;
        g.axisMask = 7;
        g.kind = kind;
        g.weight = weight;
        g.gain = 1.0f;
    };
    if (centreOfMassImpulse != nullptr) {
        Vector4 centre{0, 0, 0, 1.0f};
        tree->GetCenterOfMassOfPose(poseB, &centre);
        Vector4 target = centre;
        (void)StepPosition(centreOfMassImpulse, centre, &target);
        dynamic(fzgl::kFbIkDynamicComPosition, Vector4{target.x, target.y, target.z, 1.0f}, 2.0f);
    }
    // A target of zero discourages spin, and its weight of 0.25 keeps it well below the 2.0 of the
    // centre of mass and the 2.5 of the effectors.
    dynamic(fzgl::kFbIkDynamicAngularMomentum, Vector4{0, 0, 0, 0}, 0.25f);
    record->globalCount = globals;
}
