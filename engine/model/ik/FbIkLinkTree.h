#pragma once
// The full-body IK link tree: a subset of a pose's joints (bones), each driven by a
// link with a joint of one to six degrees of freedom (DOFs). Each update turns targets
// into Jacobian rows, solves a weighted damped least-squares problem for DOF velocities
// and integrates them over one time step into the pose; convergence comes from
// repeating the update frame after frame. Every tree owns a solver thread and a lock.
#include <atomic>
#include <cstdint>

#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/model/ik/FbIkJoint.h"
#include "engine/model/ik/FbIkMatrix.h"

namespace plat {
struct Event;
struct Thread;
class CriticalSection;
}  // namespace plat

namespace fzgl {

class CPose;
class IMemoryAllocator;
class CFbIkLinkTree;

// A reference-counted aligned block (the links and joints of a tree, shared by its sub-trees).
class CDataChunk final : public CResource {
public:
    static CDataChunk* Create(IMemoryAllocator* allocator, uint64_t size, uint64_t alignment);
    void Destroy() override;
    void* GetData() const { return m_data; }
    uint64_t GetSize() const { return m_size; }

private:
    explicit CDataChunk(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    IMemoryAllocator* m_allocator;
    void* m_data = nullptr;
    uint64_t m_size = 0;
};

class CFbIkLink {
public:
    CFbIkLink(IMemoryAllocator* allocator, CFbIkLinkTree* tree, CFbIkJoint* joint, int32_t linkIndex,
              int32_t parentLinkIndex, int32_t bone);
    // Destroys the joint in place: its storage is the tree's joint chunk.
    virtual ~CFbIkLink();
    virtual uint32_t GetSize() const { return sizeof(CFbIkLink); }
    CFbIkLink* GetParentLink() const;

    IMemoryAllocator* m_allocator;
    CFbIkLinkTree* m_tree;
    CFbIkJoint* m_joint;
    int32_t m_linkIndex;
    int32_t m_parentLinkIndex;
    int32_t m_bone;
    uint8_t m_passive = 0;
    float m_lastPositionError = 1e20f;
    float m_lastRotationError = 1e20f;
};

struct FbIkBuildParams {
    float maxLinearSpeed;
    float maxAngularSpeed;
    float rootDofWeight;
    float rootTranslationWeights[3];
    float restSpringGain;
    alignas(16) Vector4 rootAnchor;
    Quaternion rootChildFrame;
};

// Rows of axes (first three rows of the matrix), which of them take part, and whether
// they replace world x, y, z.
struct FbIkAxisFrame {
    Matrix44 axes;
    uint8_t axisMask;
    uint8_t useFrame;
};

enum : uint32_t {
    kFbIkTargetPosition = 1,
    kFbIkTargetOrientation = 2,
    kFbIkTargetLinearVelocity = 3,
    kFbIkTargetAngularVelocity = 4,
};

struct FbIkTarget {
    Vector4 localOffset;
    Quaternion localRotation;
    int32_t linkIndex;
    alignas(16) Vector4 value;
    FbIkAxisFrame frame;
    uint32_t kind;
    float weight;
    float gain;
};

// The kick/done hand-over between a tree's owner and its solver thread.
struct CFbIkSolverThread {
    plat::Event* m_kickEvent;
    plat::Thread* m_threadHandle;
    plat::Event* m_doneEvent;
    std::atomic<uint32_t> m_quitRequest;
    CFbIkLinkTree* m_owner;

    bool Start(uint32_t (*entry)(void*), int32_t priority);
    void Stop();
    void Kick();
    void WaitDone();
    void WaitKick();
    void SignalDone();
    void RequestQuit();
    bool TakeQuitRequest();
    static uint32_t ThreadMain(void* record);
};

struct CFbIkMutex {
    IMemoryAllocator* m_allocator;
    plat::CriticalSection* m_handle;

    static CFbIkMutex* Create(IMemoryAllocator* allocator);
    void Destroy();
    void Lock();
    void Unlock();
};

class CFbIkLinkTree : public CResource {
public:
    // One reference and a running solver thread, or null.
    static CFbIkLinkTree* Create(IMemoryAllocator* allocator);
    static CFbIkLinkTree* CreateSubTree(CFbIkLinkTree* master, int32_t link);
    // Stops and joins the solver thread before anything is torn down (an update may be
    // running), then destroys the tree and frees its memory.
    void Destroy() override;

    virtual const char* GetTypeName() const { return "CFbIkLinkTree"; }
    virtual void ApplyJointConstraints();
    virtual uint32_t GetObjectSize() const { return sizeof(CFbIkLinkTree); }
    virtual int32_t GetTreeKind() const { return 1; }
    virtual int32_t GetExtraRowCount() const { return 0; }
    // 0, or -1 when a matrix cannot be had.
    virtual int32_t AllocateWorkArrays();
    virtual void OnLinkAdded(int32_t linkIndex, int32_t parentLinkIndex, const int32_t* bones);
    virtual void OnPoseModified() {}
    virtual CFbIkLink* ConstructLink(void* storage, int32_t linkIndex, int32_t parentLinkIndex, int32_t bone,
                                     CFbIkJoint* joint);
    virtual uint32_t GetLinkObjectSize() const { return sizeof(CFbIkLink); }
    virtual bool Update();
    virtual bool Solve();
    virtual bool AddRows(int32_t count, int32_t* firstRow);
    virtual void ClearRows();
    virtual void IntegrateToPose();

    bool StartSolverThread();
    // bones[i] is the pose joint of link i; descs holds linkCount - 1 descriptors. Refuses
    // (after Clear) a bone outside the pose, a link whose parent link comes after it, a
    // DOF weight that is not positive and finite, a missing descriptor or an unknown type.
    bool Build(CPose* pose, const int32_t* bones, int32_t linkCount, const FbIkBuildParams& params,
               const FbIkJointDesc* descs);
    // False for a master that is not built.
    bool BuildSubTree(CFbIkLinkTree* master, int32_t subRootLink);
    void Clear();
    // The array stays the caller's until the next update has ended.
    void SetTargets(const FbIkTarget* targets, uint32_t count);
    void ResetJointsFromPose(CPose* source);
    void ResetJointsFromOwnPose();
    void ReframeRoot(const Matrix44& oldFrame, const Matrix44& newFrame, bool carryVelocity);

    // Solver thread (the owner's side).
    bool CreateSolverThread();
    void DestroySolverThread();
    void KickSolver();
    void WaitSolver();
    void SolveAsync(const FbIkTarget* targets, uint32_t count);

    CFbIkLink* GetLink(int32_t i) const { return (i >= 0 && i < m_linkCount) ? m_links[i] : nullptr; }
    CFbIkLink* GetParentLinkOf(const CFbIkLink* link) const;
    int32_t FindParentLink(int32_t i, const int32_t* bones, const int32_t* boneToLink) const;
    bool IsBoneBelowLink(const CFbIkLink* link, int32_t otherLinkIndex) const;
    void GetLinkWorldTransforms(const CFbIkLink* link, Transform* world, Transform* parentWorld) const;
    void GetLinkLocalTransform(const CFbIkLink* link, Transform* local) const;
    int32_t GetLinkLimitState(const CFbIkLink* link, float* values, uint8_t* flags) const;
    uint64_t GetWorkBufferSize() const;

    // The solve step.
    bool RunIterations(const FbIkTarget* targets, uint32_t count);
    bool RunOnce(const FbIkTarget* targets, uint32_t count);
    bool BuildRows(const FbIkTarget* targets, uint32_t count);
    void PrepareBiasAndWeights(float dt);
    bool AddTargetRows(const FbIkTarget& target, float dt);
    bool AddPositionTarget(const FbIkTarget& target, float dt);
    bool AddOrientationTarget(const FbIkTarget& target, float dt);
    bool AddLinearVelocityTarget(const FbIkTarget& target);
    bool AddAngularVelocityTarget(const FbIkTarget& target);
    void FillLinearRows(int32_t firstRow, const FbIkTarget& target, const FbIkAxisFrame& frame, float scale,
                        CFbIkMatrix* matrix = nullptr);
    void FillAngularRows(int32_t firstRow, const FbIkTarget& target, const FbIkAxisFrame& frame, float scale);
    bool Step();
    bool SolveWeightedLeastSquares(const CFbIkMatrix& j, const CFbIkMatrix& w, const uint8_t* enabled,
                                   int32_t activeCount, const CFbIkMatrix& e, CFbIkMatrix& dq);
    void PointVelocity(int32_t link, const Vector4& point, Vector4* linear, Vector4* angular) const;
    bool IsConverged(const FbIkTarget* target);
    void ClampLinkSpeeds(float maxSpeed);
    void DofVelocitiesFromPoses(CPose* a, CPose* b, float dt);
    void DofVelocitiesToPose(CPose* a, CPose* b, float dt, float* velocities) const;

    // The world transform of a bone's parent, identity with a zero position for a root.
    static void MakeIdentityTransform(Transform* t);

    IMemoryAllocator* m_allocator;
    CFbIkLinkTree* m_master = nullptr;
    CPose* m_pose = nullptr;
    CDataChunk* m_linkChunk = nullptr;
    CDataChunk* m_jointChunk = nullptr;
    int32_t m_dofCount = 0;
    int32_t m_activeDofCount = 0;
    int32_t m_iterationCount = 1;
    float m_invMaxLinkLength = 1e20f;
    float m_maxLinearSpeed = 0.0f;
    float m_maxAngularSpeed = 0.0f;
    float m_dampingDivisor = 30.0f;
    float m_rootDofWeight = 1.0f;
    float m_rootTranslationWeights[3] = {1.0f, 1.0f, 1.0f};
    float m_restSpringGain = 0.0f;
    float m_timeStep = 0.016666668f;
    float m_biasTimeStep = 0.016666668f;
    const FbIkTarget* m_targets = nullptr;
    uint32_t m_targetCount = 0;
    void* m_workBuffer = nullptr;
    CFbIkLink** m_links = nullptr;
    int32_t* m_linkFirstDof = nullptr;
    int32_t* m_boneToLink = nullptr;
    uint8_t* m_dofEnabled = nullptr;
    float* m_dofBaseWeights = nullptr;
    int32_t m_subRootLink = 0;
    int32_t m_linkCount = 0;
    uint8_t m_useLimitBias = 1;
    uint8_t m_keepBias = 0;
    uint8_t m_useRestSpring = 1;
    uint8_t m_keepRootRotationBias = 1;
    uint8_t m_integrateAfterSolve = 1;
    uint32_t m_solverMode = 1;
    CFbIkMatrix m_jacobian;
    CFbIkMatrix m_jacobianScratch;
    CFbIkMatrix m_taskVelocity;
    CFbIkMatrix m_dofVelocity;
    CFbIkMatrix m_dofBias;
    CFbIkMatrix m_dofWeights;
    CFbIkMatrix m_warmStart;
    float m_lastPositionError = 1e20f;
    float m_lastRotationError = 1e20f;
    CFbIkMutex* m_mutex = nullptr;
    CFbIkSolverThread* m_solverThread = nullptr;

protected:
    explicit CFbIkLinkTree(IMemoryAllocator* allocator);
    ~CFbIkLinkTree() override;
    uint64_t AllocateWorkBuffer(void* block);
    void FreeWorkBuffer();
    // The tree's own copies of the least-squares temporaries: sized once, reused per update.
    CFbIkMatrix m_solveReduced;
    CFbIkMatrix m_solveTranspose;
    CFbIkMatrix m_solveNormal;
    CFbIkMatrix m_solveY;
    CFbIkMatrix m_solveReducedDq;
    CFbIkMatrix m_productA;
    CFbIkMatrix m_productB;
    CFbIkLuDecomposition m_lu;

private:
    bool BuildLinks(CPose* pose, const int32_t* bones, int32_t linkCount, const FbIkJointDesc* descs);
    void ReleaseShared();
    Vector4 m_rootAnchorForBuild{0, 0, 0, 0};
    Quaternion m_rootFrameForBuild{0, 0, 0, 1};
};

// The first descriptor whose joint description names the link, or null.
const FbIkJointDesc* FindJointDesc(const FbIkJointDesc* descs, int32_t count, int32_t linkIndex);
// Number of set bits among bits 0-2.
int32_t MaskedAxisCount(uint8_t mask);
float MaskedNorm(const FbIkAxisFrame& frame, const Vector4& v);

}  // namespace fzgl
