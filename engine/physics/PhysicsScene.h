#pragma once
// The rigid-body scene over one collision world: bodies, joints and contact
// constraints from fixed pools carved out of one block, the contact graph, the
// simulation settings, the deferred event queues and the step thread.
#include <atomic>
#include <cstdint>

#include "engine/core/MemoryHeap.h"
#include "engine/core/Resource.h"
#include "engine/math/MathTypes.h"
#include "engine/physics/PhysArray.h"
#include "engine/physics/PhysEvents.h"
#include "engine/physics/PhysGraphTypes.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysSpinWord.h"

namespace fzgl {

class CCollisionContext;
class CCollisionWorld;
class CPhysConstraint;
class CPhysIsland;
class CPhysContactConstraint;
class CPhysJointConstraint;
struct S_PHYS_BALL_JOINT_DESC;
struct S_PHYS_BALL_JOINT_SHORT_DESC;
struct S_PHYS_CONTACT_DESC;
struct S_PHYS_FIXED_JOINT_DESC;
struct S_PHYS_HINGE_JOINT_DESC;
struct S_PHYS_HINGE_JOINT_SHORT_DESC;
struct S_PHYS_JOINT_DESC;
struct S_PHYS_STEP_THREAD;
struct S_PHYS_UNIVERSAL_JOINT_DESC;
class CPhysWorkerPool;
class CPhysParallelSolver;

// Bytes of CPhysScene::m_solverOptions the solver's rows read.
inline constexpr int kPhysOptionSlop = 2;
inline constexpr int kPhysOptionFrameCache = 4;

struct S_PHYS_THREAD_DESC {
    int32_t stepThreadPriority;
    int32_t workerPriority;
    int32_t workerCount;
};

// What CreateWithWorld makes a collision context from when none exists yet.
struct S_PHYS_SYSTEM_DESC {
    IMemoryAllocator* allocator;  // null: the engine system's, else the scene's
    uint64_t worldCapacity;       // 0: 1
    const struct S_SYSTEM_CREATE_PARAM* systemParam;
};

struct S_PHYS_SCENE_SETTINGS {
    float gravity;
    float unitScale;
    float timeStep;
    float correctionFactor;
    float penetrationAllowance;
    int32_t iterationCount;
    uint8_t solverOption;
    uint8_t lcpOption;
    float stackWakeFactor;
    float defaultWakeThreshold;
};

// Factor of the load capacities; seconds of the four timed spans of the last phase 1
// (contact refresh, clusters and wake-ups, resting groups, stack levels).
extern float g_stackWakeFactor;
extern float g_phase1Timings[4];

// Byte sizes of the six pools' slices for capacities D, S and J.
struct S_PHYS_POOL_SIZES {
    uint64_t entity, joint, contact, graphNode, graphEdge, island;
    uint64_t Total() const { return entity + joint + contact + graphNode + graphEdge + island; }
};
S_PHYS_POOL_SIZES ComputePhysPoolSizes(uint32_t dynamicCount, uint32_t staticCount, uint32_t jointCount);

class CPhysScene final : public CResource {
public:
    // Null when any step fails, with everything undone (no thread left, every byte
    // returned). The scene answers with one reference.
    static CPhysScene* Create(IMemoryAllocator* allocator, IMemoryAllocator* frameAllocator,
                              IMemoryAllocator* physicsAllocator, CCollisionWorld* world, uint32_t dynamicCount,
                              uint32_t staticCount, uint32_t jointCount, const S_PHYS_THREAD_DESC* threadDesc);
    static CPhysScene* CreateWithWorkerCount(IMemoryAllocator* allocator, IMemoryAllocator* frameAllocator,
                                             IMemoryAllocator* physicsAllocator, CCollisionWorld* world,
                                             uint32_t dynamicCount, uint32_t staticCount, uint32_t jointCount,
                                             int32_t workerCount);
    // Makes its own world (for D + S objects) in the collision context, creating the
    // context when there is none; the scene keeps the context's reference.
    static CPhysScene* CreateWithWorld(IMemoryAllocator* allocator, IMemoryAllocator* frameAllocator,
                                       IMemoryAllocator* physicsAllocator, uint32_t dynamicCount, uint32_t staticCount,
                                       uint32_t jointCount, int32_t workerCount, const S_PHYS_SYSTEM_DESC* systemDesc);
    // Destructor, then the scene's block goes back to its main allocator.
    void Destroy() override;

    void Reset();

    CPhysEntity* AddEntity(const S_PHYS_ENTITY_DESC& desc, uint8_t registerInWorld);
    CPhysEntity* AddEntityChecked(const S_PHYS_ENTITY_DESC& desc);
    CPhysEntity* AddCapsuleEntity(float halfLength, float radius, float density, float friction, float restitution,
                                  const Vector4& position, const Quaternion& rotation);
    bool IsValidEntityDesc(const S_PHYS_ENTITY_DESC& desc) const;
    // Cuts a capsule body in two by a plane; its rigid joints go to the piece on their
    // anchor's side. False with nothing changed when the cut is refused or cannot be made.
    bool SplitCapsuleEntity(CPhysEntity* body, const Vector4& point, const Vector4& normal, CPhysEntity** negative,
                            CPhysEntity** positive);
    bool RegisterEntity(CPhysEntity* body);
    bool ReserveActiveEntities();
    // Writes the cell that followed the body's own into *next (may be null).
    void RemoveEntity(PhysCell** next, CPhysEntity* body);

    CPhysJointConstraint* AddBallJoint(const S_PHYS_BALL_JOINT_DESC& desc);
    CPhysJointConstraint* AddBallJointShort(const S_PHYS_BALL_JOINT_SHORT_DESC& desc);
    CPhysJointConstraint* AddFixedJoint(const S_PHYS_FIXED_JOINT_DESC& desc);
    CPhysJointConstraint* AddFixedJointShort(const S_PHYS_JOINT_DESC& desc);
    CPhysJointConstraint* AddFreeJoint(const S_PHYS_JOINT_DESC& desc);
    CPhysJointConstraint* AddHingeJoint(const S_PHYS_HINGE_JOINT_DESC& desc);
    CPhysJointConstraint* AddHingeJointShort(const S_PHYS_HINGE_JOINT_SHORT_DESC& desc);
    CPhysJointConstraint* AddRigidJoint(const S_PHYS_JOINT_DESC& desc);
    CPhysJointConstraint* AddUniversalJoint(const S_PHYS_UNIVERSAL_JOINT_DESC& desc);
    CPhysJointConstraint* AddRigidJointAndDissolve(const S_PHYS_JOINT_DESC& desc);
    CPhysContactConstraint* AddContactConstraintBefore(CPhysEntity* bodyA, CPhysEntity* bodyB,
                                                       CPhysConstraint* neighbour, const S_PHYS_CONTACT_DESC& desc);
    CPhysContactConstraint* AddContactConstraints(CPhysEntity* bodyA, CPhysEntity* bodyB,
                                                  const S_PHYS_CONTACT_DESC* descs, uint32_t count);
    void DestroyConstraints(CPhysConstraint* first, uint32_t count);
    // One contact constraint back to its pool and its cell to the list.
    void DestroyContactConstraint(CPhysContactConstraint* contact);
    // Contacts inside rigid clusters, or between anchored clusters and what cannot move.
    void RemoveClusterContacts();
    void RemoveJointEdge(CPhysJointConstraint* joint);

    // Rigid clusters: composite bodies of the free ones, anchored ones held still.
    void ComputeCompositeMotion(CPhysEntity* const* members, uint32_t count);
    void RestoreMembers(CPhysEntity* const* members, uint32_t count);
    void UpdateRigidClusterBodies();
    void ShareRigidClusterForces();
    void ApplyRigidClusterMotion();
    void ApplyRigidClusterMotionOfIsland(int32_t islandIndex);

    // Off wakes every sleeping group.
    void SetSleepingEnabled(uint8_t on);

    // Queues a woken body once: the slot is claimed by compare-and-swap on the body's
    // index and never lies past the array.
    void MarkActive(CPhysEntity* body);

    void ResetAllocatorPeaks();
    void SetUnitScale(float scale);
    void SetGravityScale(float scale);
    void ApplySettings(const S_PHYS_SCENE_SETTINGS& settings);
    static bool SetDefaultWakeThreshold(float value);
    static void SetStackWakeFactor(float value);
    void SetSolverOption(uint8_t value) { m_solverOptions[1] = value; }
    void SetLcpOption(uint8_t value) { m_solverOptions[4] = value; }
    uint8_t IsClusterRebuildPending() const { return m_clustersDirty; }
    // Each allocator's peak of the last step with a fifth added, at least 16 KB.
    uint64_t GetRecommendedAllocatorSizes(uint64_t* main, uint64_t* frame, uint64_t* physics);

    // One step: pre-step events, phase 1, the solve, phase 3, post-step events. True
    // when phases 1 and 2 succeeded; every call counts.
    bool Step();
    bool RunPhase1();
    bool SolveIslands();
    void BreakJoints();
    void ComputeLoadCapacities();
    void PropagateLoads();
    void ActivateWokenEntities();
    // Wakes the body's rigid group and lets go of the breakable rigid joints on it.
    uint8_t ActivateEntity(CPhysEntity* body, int32_t depth);
    void DispatchPreStepEvents() { DispatchEvents(m_preStepEvents); }
    void DispatchPostStepEvents() { DispatchEvents(m_postStepEvents); }
    void QueueEvent(const S_PHYS_DEFERRED_EVENT& event, bool afterStep);
    // Forgets queued events that name the body.
    void DropEventsOf(const CPhysEntity* body);
    IPhysEventHandlerAgent* GetEventAgent() { return &m_eventAgent; }
    bool StartStepThread(const int32_t* priority);
    // The solver's pool, started with the description's worker count and priority.
    bool StartWorkerPool(const S_PHYS_THREAD_DESC* threadDesc);
    void StopWorkerPool();
    void KickStepThread();
    void StopStepThread();
    // Waits for the done event of the last kick.
    void WaitStepThreadDone();
    static uint32_t StepThreadMain(void* record);

    IMemoryAllocator* GetPhysicsAllocator() const { return m_physicsAllocator; }
    CPhysRefList& GetConstraintList() { return m_constraintList; }
    CPhysRefList& GetEntityList() { return m_entityList; }
    CPhysRefList& GetFamilyList() { return m_familyList; }
    CPhysRefList& GetDetachedEntityList() { return m_detachedEntityList; }
    CMemoryAllocator& GetEntityPool() { return m_entityPool; }
    CMemoryAllocator& GetJointPool() { return m_jointPool; }
    CMemoryAllocator& GetContactConstraintAllocator() { return m_contactPool; }
    CMemoryAllocator& GetGraphNodeAllocator() { return m_graphNodePool; }
    CMemoryAllocator& GetGraphEdgePool() { return m_graphEdgePool; }
    CMemoryAllocator& GetIslandAllocator() { return m_islandPool; }
    CPhysArray<CPhysEntity*>& GetActiveEntities() { return m_activeEntities; }
    CPhysContactGraph* GetContactGraph() const { return m_contactGraph; }
    CCollisionWorld* GetCollisionWorld() const { return m_collisionWorld; }
    S_PHYS_STEP_THREAD* GetStepThread() const { return m_stepThread; }
    CPhysWorkerPool* GetWorkerPool() const { return m_workerPool; }
    uint64_t GetRegisteredCount() const { return m_entityList.Count(); }

    Vector4 m_gravityDirection{0.0f, 1.0f, 0.0f, 0.0f};
    Vector4 m_gravity{0.0f, -9.8f, 0.0f, 0.0f};
    Vector4 m_unusedVector{};
    float m_gravityScale = -9.8f;
    float m_unitScale = 1.0f;
    PhysCell* m_firstJoint;
    int32_t m_jointCount = 0;
    CPhysArray<S_PHYS_DEFERRED_EVENT> m_postStepEvents;
    CPhysArray<S_PHYS_DEFERRED_EVENT> m_preStepEvents;
    CPhysArray<CPhysEntity*> m_activeEntities;
    CPhysClusterList m_rigidClusterRangeArray;
    CPhysRefList m_rigidClusterNodeList;
    CPhysRefList m_rigidClusterEdgeList;
    IMemoryAllocator* m_allocator;
    IMemoryAllocator* m_frameAllocator;
    IMemoryAllocator* m_physicsAllocator;
    void* m_poolBlock = nullptr;
    CCollisionWorld* m_collisionWorld = nullptr;
    CCollisionContext* m_collisionContext = nullptr;
    CPhysContactGraph* m_contactGraph = nullptr;
    std::atomic<uint64_t> m_solverLock{0};
    // Taken by whatever makes or removes links and contacts while the narrow-phase jobs
    // run, always the pair word first.
    CPhysSpinWord m_pairLockWord;
    CPhysSpinWord m_contactLockWord;
    float m_contactTolerance = 0.0005f;
    float m_contactToleranceSq = 2.5e-7f;
    float m_timeStep = 0.016666668f;
    float m_errorReduction = 0.8f;
    float m_penetrationSlop = 0.005f;
    uint64_t m_poolBlockSize = 0;
    int32_t m_iterationCount = 10;
    int32_t m_substepCount = 1;
    uint8_t m_sleepEnabled = 0;
    uint8_t m_solverMode = 0;
    uint8_t m_parallelSolve = 0;
    uint8_t m_clustersDirty = 1;
    uint8_t m_topologyChanged = 1;
    uint32_t m_nextEntityId = 0;
    uint8_t m_requestLoadCapacities = 0;
    uint8_t m_requestLoadPropagation = 0;
    std::atomic<int32_t> m_activeEntityCount{0};
    void (*m_onJointRemoved)(CPhysJointConstraint* joint) = nullptr;
    void (*m_onEntityActivated)(CPhysEntity* body, uint64_t data) = nullptr;
    uint64_t m_onEntityActivatedData = 0;
    S_PHYS_STEP_THREAD* m_stepThread = nullptr;
    int32_t m_stepCount = 0;
    int32_t m_substepIndex = 0;
    int32_t m_islandIndex = 0;
    // Switches handed to the solver's rows: kPhysOptionSlop lets contacts sink by the
    // slop before they push back, kPhysOptionFrameCache lets a persistent contact keep
    // its friction frame.
    uint8_t m_solverOptions[7] = {0, 1, 1, 1, 1, 1, 1};
    // Solver settings: warm starting from last step's impulses, constraint order
    // shuffled by the scene's own generator, and the parallel path's partition kind.
    uint8_t m_warmStart = 1;
    // Rows weigh the lower of two stacked bodies heavier, so a stack's load reaches
    // the ground within the game's few sweeps.
    uint8_t m_levelScaling = 1;
    uint8_t m_randomOrder = 0;
    uint8_t m_parallelPartition = 0;
    uint32_t m_shuffleState = 1;
    // What handing a pass to the worker pool costs, in nanoseconds: passes whose work is
    // cheaper run on the stepping thread. An empty kick and wait takes 0.7 to 8 us
    // (BM_PoolKickWaitRoundTrip, 1 to 8 workers), but a kicked worker must wait for a core
    // on a busy machine, and the pass waits for the worker. Inside the 1,000-box pile's
    // step (release, 2 and 8 cores, load 15-23), with the stepping thread taking jobs
    // too: at 60 us the step ran at 0.74-0.79 of the same step without workers, at 300
    // us (its 430 us load pass and 1.1 ms narrow phase still handed over) 0.83-0.89, at
    // 2 ms 0.92-0.95, as on one worker: no pass of that size paid for its hand-over.
    // 0 hands every pass over.
    uint32_t m_handOverNs = 2000000;
    CPhysParallelSolver* m_blockSolver = nullptr;  // made on the first parallel solve
    int32_t m_workerCount = 0;
    CPhysWorkerPool* m_workerPool = nullptr;

private:
    CPhysScene(IMemoryAllocator* allocator, IMemoryAllocator* frameAllocator, IMemoryAllocator* physicsAllocator);
    ~CPhysScene() override;
    void DispatchEvents(CPhysArray<S_PHYS_DEFERRED_EVENT>& queue);
    // Where the step meets the solver: the pair refresh, one island's sub-step, and the
    // worker path with its per-step objects.
    void RefreshContacts();
    bool SolveSequential();
    bool SolveOneIsland(CPhysIsland* island);
    bool SolveParallel();
    void ReleaseParallelStepObjects();
    bool LayPools(uint32_t dynamicCount, uint32_t staticCount, uint32_t jointCount);
    void UnlayPools();
    void UnregisterGraphCallbacks();
    template <typename Joint, typename Desc>
    CPhysJointConstraint* AddJoint(const Desc& desc);
    void ReleaseBody(CPhysEntity* body, CPhysRefList* list);

    CPhysRefList m_entityList;
    CPhysRefList m_detachedEntityList;
    CPhysRefList m_familyList;
    CPhysRefList m_constraintList;
    CMemoryAllocator m_entityPool;
    CMemoryAllocator m_jointPool;
    CMemoryAllocator m_contactPool;
    CMemoryAllocator m_graphNodePool;
    CMemoryAllocator m_graphEdgePool;
    CMemoryAllocator m_islandPool;
    IPhysEventHandlerAgent m_eventAgent;
    bool m_graphCallbacksRegistered = false;
    bool m_worldReferenced = false;
};

}  // namespace fzgl
