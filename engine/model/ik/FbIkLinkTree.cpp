/*
 * Builds and runs the link tree that solves full-body IK over a pose. Build checks its input,
 * sizes the joint, link and work blocks, then creates a joint and a link per listed bone and gives
 * each a run of DOF columns. BuildSubTree makes a second tree that borrows the master's pose,
 * links and joints but numbers its own columns. Update locks the shared mutex, if there is one,
 * and repeats row building and a solver step. Reference counts keep shared objects alive, and
 * Clear empties a tree before a rebuild, after a failed one and at destruction.
 */
#include "engine/model/ik/FbIkLinkTree.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "engine/math/MathVector.h"
#include "engine/model/ik/FbIkTreeInternal.h"
#include "engine/model/ik/Pose.h"
#include "platform/Assert.h"

namespace fzgl {

namespace {

constexpr uint32_t kFbIkTag = 18;

uint64_t FbIkAlign16(uint64_t v) { return (v + 15) & ~uint64_t(15); }

bool FbIkPositiveFinite(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

void FbIkAddRef(CResource* object) {
    if (object != nullptr) ++object->m_refCount;
}

void FbIkReleaseRef(CResource* object) {
    if (object != nullptr && --object->m_refCount == 0) object->Destroy();
}

// A zero size still gets 16 bytes, so null data can mean failure alone, while m_size keeps the
// zero. The caller receives the first reference.
CDataChunk* CDataChunk::Create(IMemoryAllocator* allocator, uint64_t size, uint64_t alignment) {
    void* memory = allocator->Alloc(sizeof(CDataChunk), S_ALLOC_INFO{kFbIkTag, 0, 0});
    if (memory == nullptr) return nullptr;
    auto* chunk = new (memory) CDataChunk(allocator);
    chunk->m_data = allocator->AllocAligned(size == 0 ? 16 : size, alignment, S_ALLOC_INFO{kFbIkTag, 0, 0});
    if (chunk->m_data == nullptr) {
        chunk->~CDataChunk();
        allocator->Free(memory);
        return nullptr;
    }
    chunk->m_size = size;
    chunk->m_refCount = 1;
    return chunk;
}

void CDataChunk::Destroy() {
    IMemoryAllocator* allocator = m_allocator;
    if (m_data != nullptr) allocator->Free(m_data);
    this->~CDataChunk();
    allocator->Free(this);
}

CFbIkLink::CFbIkLink(IMemoryAllocator* allocator, CFbIkLinkTree* tree, CFbIkJoint* joint, int32_t linkIndex,
                     int32_t parentLinkIndex, int32_t bone)
    : m_allocator(allocator), m_tree(tree), m_joint(joint), m_linkIndex(linkIndex),
      m_parentLinkIndex(parentLinkIndex), m_bone(bone) {}

// Only the destructor runs here; the joint's memory belongs to the joint chunk, which must outlive
// the links.
CFbIkLink::~CFbIkLink() {
    if (m_joint != nullptr) m_joint->~CFbIkJoint();
}

// Asks the tree that built the link. A link borrowed by a sub tree can thus find a parent outside
// it, while GetParentLinkOf looks in the tree it is called on.
CFbIkLink* CFbIkLink::GetParentLink() const {
    return m_parentLinkIndex < 0 ? nullptr : m_tree->GetLink(m_parentLinkIndex);
}

CFbIkLinkTree::CFbIkLinkTree(IMemoryAllocator* allocator) : m_allocator(allocator) {}

CFbIkLinkTree::~CFbIkLinkTree() {
    // The thread stops before Clear frees what it may be reading. Destroy has already stopped it
    // once, so a second call must do no harm.
    DestroySolverThread();
    Clear();
}

CFbIkLinkTree* CFbIkLinkTree::Create(IMemoryAllocator* allocator) {
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->AllocAligned(sizeof(CFbIkLinkTree), alignof(CFbIkLinkTree), S_ALLOC_INFO{kFbIkTag, 0, 0});
    if (memory == nullptr) return nullptr;
    auto* tree = new (memory) CFbIkLinkTree(allocator);
    // A successful start also sets the first reference, which the caller of Create owns.
    if (!tree->StartSolverThread()) {
        tree->~CFbIkLinkTree();
        allocator->Free(memory);
        return nullptr;
    }
    return tree;
}

CFbIkLinkTree* CFbIkLinkTree::CreateSubTree(CFbIkLinkTree* master, int32_t link) {
    CFbIkLinkTree* tree = Create(master->m_allocator);
    if (tree == nullptr) return nullptr;
    tree->BuildSubTree(master, link);
    return tree;
}

bool CFbIkLinkTree::StartSolverThread() {
    if (!CreateSolverThread()) return false;
    m_refCount = 1;
    return true;
}

void CFbIkLinkTree::Destroy() {
    // An update may be running on the solver thread: it ends before any member goes.
    DestroySolverThread();
    IMemoryAllocator* allocator = m_allocator;
    this->~CFbIkLinkTree();
    allocator->Free(this);
}

void CFbIkLinkTree::MakeIdentityTransform(Transform* t) {
    *t = Transform{Vector4{0, 0, 0, 0}, Quaternion{0, 0, 0, 1}, Vector4{1, 1, 1, 1}};
}

// A link takes 8 bytes of pointer and 4 of first column, a pose joint 4, and a DOF 4 of weight
// plus 1 flag. With 10 links, 30 pose joints and 20 DOFs that is 120 + 120 + 100 = 340, rounded up
// to 352. The pose and both counts must be set first.
uint64_t CFbIkLinkTree::GetWorkBufferSize() const {
    const uint64_t poseJoints = m_pose != nullptr ? m_pose->GetJointCount() : 0;
    return FbIkAlign16(12ull * uint64_t(m_linkCount) + 4ull * poseJoints + 5ull * uint64_t(m_dofCount));
}

// Carves one zeroed block into five arrays, widest elements first, so that each is aligned without
// padding. For the sizes above they start at bytes 0, 80, 120, 240 and 320. A block passed in is
// later freed through m_allocator. The answer is 0 when allocation fails.
uint64_t CFbIkLinkTree::AllocateWorkBuffer(void* block) {
    const uint64_t size = GetWorkBufferSize();
    if (block == nullptr) block = m_allocator->AllocAligned(size == 0 ? 16 : size, 16, S_ALLOC_INFO{kFbIkTag, 0, 0});
    m_workBuffer = block;
    if (block == nullptr) return 0;
    std::memset(block, 0, size);
    auto* at = static_cast<uint8_t*>(block);
    const uint64_t poseJoints = m_pose->GetJointCount();
    m_links = reinterpret_cast<CFbIkLink**>(at);
    at += 8ull * uint64_t(m_linkCount);
    m_linkFirstDof = reinterpret_cast<int32_t*>(at);
    at += 4ull * uint64_t(m_linkCount);
    m_boneToLink = reinterpret_cast<int32_t*>(at);
    at += 4ull * poseJoints;
    m_dofBaseWeights = reinterpret_cast<float*>(at);
    at += 4ull * uint64_t(m_dofCount);
    m_dofEnabled = at;
    return size;
}

void CFbIkLinkTree::FreeWorkBuffer() {
    if (m_workBuffer != nullptr) m_allocator->Free(m_workBuffer);
    m_workBuffer = nullptr;
    m_links = nullptr;
    m_linkFirstDof = nullptr;
    m_boneToLink = nullptr;
    m_dofBaseWeights = nullptr;
    m_dofEnabled = nullptr;
    m_linkCount = 0;
}

// Must run before FreeWorkBuffer, since the links are reached through m_links.
void CFbIkLinkTree::ReleaseShared() {
    // The tree that built the links ends them when it holds the last reference to them.
    if (m_master == nullptr && m_linkChunk != nullptr && m_linkChunk->m_refCount == 1 && m_links != nullptr) {
        // Unfilled slots are still zero from AllocateWorkBuffer, so a build that stopped half way
        // ends just the links it made. Each link ends its joint, which is why both chunks are
        // released after this loop.
        for (int32_t i = 0; i < m_linkCount; ++i)
            if (m_links[i] != nullptr) m_links[i]->~CFbIkLink();
    }
    FbIkReleaseRef(m_linkChunk);
    FbIkReleaseRef(m_jointChunk);
    m_linkChunk = nullptr;
    m_jointChunk = nullptr;
}

void CFbIkLinkTree::Clear() {
    ReleaseShared();
    FreeWorkBuffer();
    m_dofCount = 0;
    m_activeDofCount = 0;
    FbIkReleaseRef(m_pose);
    m_pose = nullptr;
    CFbIkLinkTree* master = m_master;
    m_master = nullptr;
    FbIkReleaseRef(master);
}

// Keeps the pointer, not a copy: the array must stay valid for each Update until new targets are
// set.
void CFbIkLinkTree::SetTargets(const FbIkTarget* targets, uint32_t count) {
    m_targets = targets;
    m_targetCount = count;
}

// The first match wins if an index appears twice.
const FbIkJointDesc* FindJointDesc(const FbIkJointDesc* descs, int32_t count, int32_t linkIndex) {
    for (int32_t i = 0; i < count; ++i)
        if (descs[i].description.linkIndex == linkIndex) return &descs[i];
    return nullptr;
}

// Climbs the skeleton past bones without a link. In a chain of bones 0-1-2-3 with links on 0 and
// 3, the link on bone 3 gets link 0 as parent. No linked ancestor gives -1.
int32_t CFbIkLinkTree::FindParentLink(int32_t i, const int32_t* bones, const int32_t* boneToLink) const {
    int32_t b = m_pose->GetParent(uint32_t(bones[i]));
    while (b >= 0) {
        if (boneToLink[b] >= 0) return boneToLink[b];
        b = m_pose->GetParent(uint32_t(b));
    }
    return -1;
}

bool CFbIkLinkTree::Build(CPose* pose, const int32_t* bones, int32_t linkCount, const FbIkBuildParams& params,
                          const FbIkJointDesc* descs) {
    // Taken before Clear, which may drop the last other reference when the same pose is passed
    // again.
    FbIkAddRef(pose);
    Clear();
    m_pose = pose;
    m_maxLinearSpeed = params.maxLinearSpeed;
    m_maxAngularSpeed = params.maxAngularSpeed;
    m_rootDofWeight = params.rootDofWeight;
    for (int k = 0; k < 3; ++k) m_rootTranslationWeights[k] = params.rootTranslationWeights[k];
    m_restSpringGain = params.restSpringGain;
    m_rootAnchorForBuild = params.rootAnchor;
    m_rootFrameForBuild = params.rootChildFrame;
    m_dampingDivisor = 30.0f;
    // Start value for a minimum; OnLinkAdded lowers it to one over the longest link.
    m_invMaxLinkLength = 1e20f;
    bool ok = linkCount >= 1 && FbIkPositiveFinite(params.rootDofWeight);
    for (int k = 0; k < 3 && ok; ++k) ok = FbIkPositiveFinite(params.rootTranslationWeights[k]);
    const int32_t poseJoints = int32_t(pose->GetJointCount());
    // DOFs and joint storage from the descriptor each link will use.
    int64_t dofs = 6;
    uint64_t jointBytes = sizeof(CFbIkFreeJoint);
    for (int32_t i = 0; i < linkCount && ok; ++i) {
        ok = bones[i] >= 0 && bones[i] < poseJoints;
        if (!ok || i == 0) continue;
        const FbIkJointDesc* desc = FindJointDesc(descs, linkCount - 1, i);
        ok = desc != nullptr && FbIkJointSize(desc->type) != 0 && FbIkPositiveFinite(desc->description.dofWeight);
        if (!ok) continue;
        // Indexed by joint type. A root with a hinge and a ball gives 6 + 1 + 3 = 10 DOFs.
        const int32_t counts[4] = {1, 3, 2, 6};
        dofs += counts[desc->type];
        jointBytes += FbIkJointSize(desc->type);
    }
    if (!ok) {
        Clear();
        return false;
    }
    m_linkCount = linkCount;
    m_dofCount = int32_t(dofs);
    m_jointChunk = CDataChunk::Create(m_allocator, jointBytes, 16);
    m_linkChunk = CDataChunk::Create(m_allocator, uint64_t(GetLinkObjectSize()) * uint64_t(linkCount), 16);
    // The order matters: the work buffer is sized from the counts set above, and BuildLinks writes
    // into all three blocks.
    if (m_jointChunk == nullptr || m_linkChunk == nullptr || AllocateWorkBuffer(nullptr) == 0 || !BuildLinks(pose, bones, linkCount, descs)) {
        Clear();
        return false;
    }
    m_subRootLink = 0;
    // BuildLinks gave all six root columns the root DOF weight. The translation columns now get
    // weights of their own, and 3-5 keep the first value.
    for (int k = 0; k < 3; ++k) m_dofBaseWeights[k] = m_rootTranslationWeights[k];
    // With no link length found the rows keep their scale: 1e20 would overflow them.
    if (m_invMaxLinkLength == 1e20f) m_invMaxLinkLength = 1.0f;
    if (AllocateWorkArrays() != 0) {
        Clear();
        return false;
    }
    return true;
}

bool CFbIkLinkTree::BuildLinks(CPose* pose, const int32_t* bones, int32_t linkCount, const FbIkJointDesc* descs) {
    const int32_t poseJoints = int32_t(pose->GetJointCount());
    for (int32_t b = 0; b < poseJoints; ++b) m_boneToLink[b] = -1;
    for (int32_t i = 0; i < linkCount; ++i) m_boneToLink[bones[i]] = i;
    for (int32_t c = 0; c < m_dofCount; ++c) m_dofEnabled[c] = 1;
    m_activeDofCount = m_dofCount;
    auto* jointAt = static_cast<uint8_t*>(m_jointChunk->GetData());
    auto* linkAt = static_cast<uint8_t*>(m_linkChunk->GetData());
    int32_t column = 0;
    for (int32_t i = 0; i < linkCount; ++i) {
        m_linkFirstDof[i] = column;
        // If bone 1 is an ancestor of bone 3, the list {3, 1} gives link 0 the parent 1 and the
        // build fails.
        const int32_t parent = FindParentLink(i, bones, m_boneToLink);
        // Accumulations run parents before children.
        if (parent >= i) return false;
        Transform world, parentWorld;
        world = *pose->GetWorldTransform(uint32_t(bones[i]));
        CFbIkJoint* joint;
        float weight;
        if (i == 0) {
            FbIkJointDescription rootDesc{};
            rootDesc.linkIndex = 0;
            rootDesc.anchor = m_rootAnchorForBuild;
            rootDesc.parentFrame = Quaternion{0, 0, 0, 1};
            rootDesc.childFrame = m_rootFrameForBuild;
            rootDesc.dofWeight = m_rootDofWeight;
            parentWorld = *pose->GetWorldTransform(0);
            joint = CreateFbIkJointIn(jointAt, kFbIkFreeJoint, rootDesc, world, parentWorld);
            weight = m_rootDofWeight;
        } else {
            const FbIkJointDesc* desc = FindJointDesc(descs, linkCount - 1, i);
            // The joint is measured against the direct parent bone, even if that bone has no link
            // and the parent link sits further up.
            const int32_t parentBone = pose->GetParent(uint32_t(bones[i]));
            if (parentBone >= 0)
                parentWorld = *pose->GetWorldTransform(uint32_t(parentBone));
            else
                MakeIdentityTransform(&parentWorld);
            joint = CreateFbIkJointIn(jointAt, desc->type, desc->description, world, parentWorld);
            weight = desc->description.dofWeight;
        }
        if (joint == nullptr) return false;
        jointAt += joint->GetSize();
        const int32_t dofs = joint->GetDofCount();
        for (int32_t k = 0; k < dofs; ++k) m_dofBaseWeights[column + k] = weight;
        CFbIkLink* link = ConstructLink(linkAt, i, parent, bones[i], joint);
        // No link owns the joint yet, so it is ended here; links already stored are ended by Clear
        // in Build.
        if (link == nullptr) {
            joint->~CFbIkJoint();
            return false;
        }
        linkAt += link->GetSize();
        m_links[i] = link;
        OnLinkAdded(i, parent, bones);
        column += dofs;
    }
    return true;
}

// s is a link index, or -1 for the whole tree. Link indices stay the master's, so the link count
// is unchanged and links outside the branch become null entries.
bool CFbIkLinkTree::BuildSubTree(CFbIkLinkTree* master, int32_t s) {
    if (master == nullptr || master->m_pose == nullptr || master->m_linkCount == 0 || s < -1 ||
        s >= master->m_linkCount) {
        Clear();
        return false;
    }
    CPose* pose = master->m_pose;
    CDataChunk* links = master->m_linkChunk;
    CDataChunk* joints = master->m_jointChunk;
    // References are taken before Clear, because a rebuild from the same master could otherwise
    // release what it is about to use.
    FbIkAddRef(pose);
    FbIkAddRef(links);
    FbIkAddRef(joints);
    FbIkAddRef(master);
    Clear();
    m_pose = pose;
    m_linkChunk = links;
    m_jointChunk = joints;
    m_master = master;
    m_maxLinearSpeed = master->m_maxLinearSpeed;
    m_maxAngularSpeed = master->m_maxAngularSpeed;
    m_rootDofWeight = master->m_rootDofWeight;
    for (int k = 0; k < 3; ++k) m_rootTranslationWeights[k] = master->m_rootTranslationWeights[k];
    m_timeStep = master->m_timeStep;
    m_invMaxLinkLength = master->m_invMaxLinkLength;
    // A sub tree gets 1.5 times the rest spring gain and twice the damping divisor, so Build's 30
    // becomes 60.
    m_restSpringGain = master->m_restSpringGain * 1.5f;
    m_dampingDivisor = master->m_dampingDivisor * 2.0f;
    m_subRootLink = s;
    m_linkCount = master->m_linkCount;
    const int32_t subBone = s >= 0 ? master->m_links[s]->m_bone : -1;
    auto inSubtree = [&](int32_t bone) { return s == -1 || bone == subBone || pose->IsAncestor(subBone, uint32_t(bone)); };
    int32_t n = 0;
    for (int32_t j = 0; j < m_linkCount; ++j)
        if (inSubtree(master->m_links[j]->m_bone)) n += master->m_links[j]->m_joint->GetDofCount();
    m_dofCount = n;
    if (AllocateWorkBuffer(nullptr) == 0) {
        Clear();
        return false;
    }
    const int32_t poseJoints = int32_t(pose->GetJointCount());
    // The value -2 marks bones outside the branch, and -1 bones inside it without a link.
    // ResetJointsFromPose copies only the -1 bones, so it leaves those outside alone.
    for (int32_t b = 0; b < poseJoints; ++b) m_boneToLink[b] = inSubtree(b) ? master->m_boneToLink[b] : -2;
    int32_t column = 0;
    for (int32_t j = 0; j < m_linkCount; ++j) {
        CFbIkLink* link = master->m_links[j];
        if (!inSubtree(link->m_bone)) {
            m_links[j] = nullptr;
            m_linkFirstDof[j] = -1;
            continue;
        }
        m_links[j] = link;
        m_linkFirstDof[j] = column;
        const int32_t dofs = link->m_joint->GetDofCount();
        // Columns are renumbered from 0. With a root (0-5), a hinge (6) and a ball (7-9), a sub
        // tree on the ball has columns 0-2 and takes their weights from the master's 7-9.
        for (int32_t k = 0; k < dofs; ++k)
            m_dofBaseWeights[column + k] = master->m_dofBaseWeights[master->m_linkFirstDof[j] + k];
        column += dofs;
    }
    for (int32_t c = 0; c < n; ++c) m_dofEnabled[c] = 1;
    m_activeDofCount = n;
    if (AllocateWorkArrays() != 0) {
        Clear();
        return false;
    }
    return true;
}

// Answers 0 for success and -1 for failure, unlike the bool methods around it.
int32_t CFbIkLinkTree::AllocateWorkArrays() {
    const int32_t n = m_dofCount;
    if (!m_dofWeights.Allocate(n, 1, 4) || !m_dofBias.Allocate(n, 1, 4) || !m_dofVelocity.Allocate(n, 1, 4) ||
        !m_jacobian.Allocate(0, n, n * n) || !m_jacobianScratch.Allocate(3, n, 4) || !m_taskVelocity.Allocate(0, 1, n))
        return -1;
    return 0;
}

void CFbIkLinkTree::OnLinkAdded(int32_t linkIndex, int32_t parentLinkIndex, const int32_t* bones) {
    if (linkIndex <= 0 || parentLinkIndex < 0) return;
    const Vector4 a = m_pose->GetWorldTransform(uint32_t(bones[linkIndex]))->position;
    const Vector4 b = m_pose->GetWorldTransform(uint32_t(bones[parentLinkIndex]))->position;
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Keeps the smallest reciprocal, that of the longest link: lengths 0.5 and 0.25 give 2 and 4,
    // and 2 stays. Near-zero lengths are skipped to avoid a division by zero.
    if (d >= mathconst::kEpsilon && 1.0f / d < m_invMaxLinkLength) m_invMaxLinkLength = 1.0f / d;
}

CFbIkLink* CFbIkLinkTree::ConstructLink(void* storage, int32_t linkIndex, int32_t parentLinkIndex, int32_t bone,
                                        CFbIkJoint* joint) {
    if (storage == nullptr) return nullptr;
    return new (storage) CFbIkLink(m_allocator, this, joint, linkIndex, parentLinkIndex, bone);
}

// Appends zeroed rows and gives the index of the first: with 4 rows present, asking for 3 sets
// firstRow to 4 and adds rows 4-6. On failure firstRow is not written.
bool CFbIkLinkTree::AddRows(int32_t count, int32_t* firstRow) {
    const int32_t rows = m_jacobian.Rows();
    if (!m_jacobian.Resize(rows + count, m_dofCount) || !m_taskVelocity.Resize(rows + count, 1)) return false;
    // Rows handed out again after a shrink may hold old entries.
    for (int32_t r = rows; r < rows + count; ++r) {
        std::memset(m_jacobian.RowPointer(r), 0, sizeof(float) * uint64_t(m_dofCount));
        m_taskVelocity.Set(r, 0, 0.0f);
    }
    *firstRow = rows;
    return true;
}

void CFbIkLinkTree::ClearRows() {
    m_jacobian.Resize(0, m_dofCount);
    m_taskVelocity.Resize(0, 1);
}

CFbIkLink* CFbIkLinkTree::GetParentLinkOf(const CFbIkLink* link) const { return GetLink(link->m_parentLinkIndex); }

// True when the bone of link lies below that of otherLinkIndex, not the other way round.
bool CFbIkLinkTree::IsBoneBelowLink(const CFbIkLink* link, int32_t otherLinkIndex) const {
    if (otherLinkIndex < 0 || otherLinkIndex >= m_linkCount || m_links[otherLinkIndex] == nullptr) return false;
    return m_pose->IsAncestor(m_links[otherLinkIndex]->m_bone, uint32_t(link->m_bone));
}

void CFbIkLinkTree::GetLinkWorldTransforms(const CFbIkLink* link, Transform* world, Transform* parentWorld) const {
    *world = *m_pose->GetWorldTransform(uint32_t(link->m_bone));
    const int32_t parent = m_pose->GetParent(uint32_t(link->m_bone));
    if (parent >= 0)
        *parentWorld = *m_pose->GetWorldTransform(uint32_t(parent));
    else
        MakeIdentityTransform(parentWorld);
}

void CFbIkLinkTree::GetLinkLocalTransform(const CFbIkLink* link, Transform* local) const {
    *local = *m_pose->GetLocalTransform(uint32_t(link->m_bone));
}

// Const for the tree but not for the joint: its stored limit rows are replaced by ones made with
// gain 1, time step 1 and no speed clamp.
int32_t CFbIkLinkTree::GetLinkLimitState(const CFbIkLink* link, float* values, uint8_t* flags) const {
    if (link->m_joint == nullptr) return 0;
    Transform world, parentWorld;
    GetLinkWorldTransforms(link, &world, &parentWorld);
    link->m_joint->UpdateLimits(world, parentWorld, 1.0f, 1.0f, false);
    link->m_joint->GetLimitState(values, flags);
    return link->m_joint->GetDofCount();
}

// Parents come before children, and transforms are read again for each link, so a child is
// corrected against its already turned parent.
void CFbIkLinkTree::ApplyJointConstraints() {
    for (int32_t i = 0; i < m_linkCount; ++i) {
        CFbIkLink* link = m_links[i];
        if (link == nullptr || link->m_joint == nullptr) continue;
        Transform world, parentWorld;
        GetLinkWorldTransforms(link, &world, &parentWorld);
        Quaternion q;
        if (!link->m_joint->CorrectWorldRotation(world, parentWorld, &q)) continue;
        Quaternion rotated;
        QuaternionMultiply(&rotated, &q, &world.rotation);
        m_pose->SetWorldRotation(uint32_t(link->m_bone), rotated);
    }
}

// Unlinked bones of this tree copy their local transform from source, except bone 0. Linked bones
// only take a new rest rotation. Both poses are read with the same bone indices, so their
// skeletons must match.
void CFbIkLinkTree::ResetJointsFromPose(CPose* source) {
    const uint32_t poseJoints = m_pose->GetJointCount();
    for (uint32_t j = 1; j < poseJoints; ++j) {
        if (m_boneToLink[j] != -1) continue;
        m_pose->SetLocalTransform(j, *source->GetLocalTransform(j));
    }
    for (int32_t i = 0; i < m_linkCount; ++i) {
        CFbIkLink* link = m_links[i];
        if (link == nullptr) continue;
        const Transform world = *source->GetWorldTransform(uint32_t(link->m_bone));
        Transform parentWorld;
        const int32_t parent = source->GetParent(uint32_t(link->m_bone));
        if (parent >= 0)
            parentWorld = *source->GetWorldTransform(uint32_t(parent));
        else
            MakeIdentityTransform(&parentWorld);
        link->m_joint->SetRestRotation(world, parentWorld);
    }
}

void CFbIkLinkTree::ResetJointsFromOwnPose() {
    for (int32_t i = 0; i < m_linkCount; ++i) {
        CFbIkLink* link = m_links[i];
        if (link == nullptr) continue;
        Transform world, parentWorld;
        GetLinkWorldTransforms(link, &world, &parentWorld);
        link->m_joint->SetRestRotation(world, parentWorld);
    }
}

// Keeps the root in place in the world while its frame changes, by applying the old frame and then
// the inverse of the new one. With plain shifts of 5 and 2 along x, a root at 1 goes to 6 and then
// to 4.
void CFbIkLinkTree::ReframeRoot(const Matrix44& oldFrame, const Matrix44& newFrame, bool carryVelocity) {
    if (m_linkCount == 0 || m_links[0] == nullptr) return;
    Quaternion qOld;
    QuaternionFromMatrix(&qOld, &oldFrame);
    Vector4 v{0, 0, 0, 0};
    // The velocity is read before the root moves, and turned into world axes with the old frame.
    if (carryVelocity) {
        Vector4 linear, angular;
        const Vector4 anchor = m_links[0]->m_joint->GetAnchor();
        PointVelocity(0, Vector4{anchor.x, anchor.y, anchor.z, 0.0f}, &linear, &angular);
        QuaternionRotateVector(&v, &qOld, &linear);
    }
    const uint32_t bone = uint32_t(m_links[0]->m_bone);
    const Transform root = *m_pose->GetWorldTransform(bone);
    Matrix44 inverse;
    Matrix44InverseCopy(&inverse, &newFrame);
    Quaternion qInv;
    QuaternionFromMatrix(&qInv, &inverse);
    const Vector4 p{root.position.x, root.position.y, root.position.z, 1.0f};
    Vector4 inOld, inNew;
    Vector4Transform(&inOld, &oldFrame, &p);
    Vector4Transform(&inNew, &inverse, &inOld);
    Quaternion turned, rotation;
    QuaternionMultiply(&turned, &qOld, &root.rotation);
    QuaternionMultiply(&rotation, &qInv, &turned);
    const Transform placed{Vector4{inNew.x, inNew.y, inNew.z, 0.0f}, rotation, Vector4{1, 1, 1, 1}};
    m_pose->SetWorldTransform(bone, placed);
    if (carryVelocity) {
        Vector4 carried;
        QuaternionRotateVector(&carried, &qInv, &v);
        // Columns 0-2 are the root's translation; the rotation columns keep their values.
        m_dofVelocity.Set(0, 0, carried.x);
        m_dofVelocity.Set(1, 0, carried.y);
        m_dofVelocity.Set(2, 0, carried.z);
    }
}

// A sub tree takes the master's mutex because both work on the same pose and joints, and their
// updates must not overlap.
bool CFbIkLinkTree::Update() {
    CFbIkMutex* mutex = m_master != nullptr ? m_master->m_mutex : m_mutex;
    if (mutex != nullptr) mutex->Lock();
    const bool ok = RunIterations(m_targets, m_targetCount);
    if (mutex != nullptr) mutex->Unlock();
    return ok;
}

// Stops at the first failed pass; an iteration count of 0 succeeds without touching the pose.
bool CFbIkLinkTree::RunIterations(const FbIkTarget* targets, uint32_t count) {
    for (int32_t iteration = 0; iteration < m_iterationCount; ++iteration) {
        if (!RunOnce(targets, count)) return false;
    }
    return true;
}

// Step works on the rows just built. The master is told even after a failed step, since the pose
// may have changed by then.
bool CFbIkLinkTree::RunOnce(const FbIkTarget* targets, uint32_t count) {
    BuildRows(targets, count);
    const bool ok = Step();
    if (m_master != nullptr) m_master->OnPoseModified();
    return ok;
}

}  // namespace fzgl
