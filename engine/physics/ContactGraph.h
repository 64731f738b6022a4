#pragma once
// Who touches or is jointed to whom: one node per registered body, one edge per joint
// or contact manifold, each edge linked into a ring at both of its ends. Node list:
// active nodes first, frozen ones after. Edge list: enabled edges first, new edges at
// the front. The exclusion set holds the pair key of every jointed pair.
#include <atomic>
#include <cstdint>

#include "engine/core/LazyFunctionoid.h"
#include "engine/physics/PhysArray.h"
#include "engine/physics/PhysGraphTypes.h"
#include "engine/physics/PhysKeySet.h"
#include "engine/physics/PhysSpinWord.h"

namespace fzgl {

class CCollisionWorld;
class CPhysConstraint;
class CPhysIsland;
class CPhysJointConstraint;
class CPhysScene;
struct CCollisionBpPair;
struct S_CE_BNP_INPUT;
class CPhysContactGraph;

// The graph's entry in one of the world's callback lists: a pair filter (list 0) or a
// result handler (list 1) bound to this graph only.
class CPhysGraphCallback final : public gp::LazyFunctionoid {
public:
    CPhysGraphCallback(CPhysContactGraph* graph, bool resultHandler) : m_graph(graph), m_resultHandler(resultHandler) {}
    uint64_t Invoke() override;
    gp::S_FUNCTIONOID_ARGUMENT GetArgumentBlock(uint32_t index) override;

private:
    CPhysContactGraph* m_graph;
    bool m_resultHandler;
    void* m_arguments[2] = {nullptr, nullptr};
};

class CPhysContactGraph {
public:
    CPhysContactGraph(CPhysScene* scene, IMemoryAllocator* allocator, IMemoryAllocator* physicsAllocator,
                      CCollisionWorld* world);
    ~CPhysContactGraph();
    CPhysContactGraph(const CPhysContactGraph&) = delete;
    CPhysContactGraph& operator=(const CPhysContactGraph&) = delete;

    // Puts the marker record into the record pool; false when it cannot be had.
    bool Initialize();
    void Clear();

    // The key of two body identifiers: the smaller in the high word, so no two pairs
    // share a key.
    static uint64_t MakePairKey(uint32_t a, uint32_t b);
    static uint64_t MakeOrderedPairKey(CPhysEntity** a, CPhysEntity** b, bool swap);

    S_PHYS_GRAPH_NODE* AddNode(CPhysEntity* body);
    void RemoveNode(S_PHYS_GRAPH_NODE* node);
    static S_PHYS_GRAPH_EDGE* SetUpEdge(S_PHYS_GRAPH_EDGE* edge, int32_t kind, S_PHYS_GRAPH_NODE* a,
                                        S_PHYS_GRAPH_NODE* b);
    S_PHYS_GRAPH_EDGE* AddJointEdge(CPhysJointConstraint* joint);
    S_PHYS_GRAPH_EDGE* AddContactEdge(CPhysEntity* bodyA, CPhysEntity* bodyB);
    static void SetEdgeConstraints(S_PHYS_GRAPH_EDGE* edge, CPhysConstraint* first, uint32_t count);
    void RemoveEdge(PhysCell** next, PhysCell* cell, bool releaseConstraints, bool releaseContact);
    void RemoveNodeEdges(S_PHYS_GRAPH_NODE* node, uint32_t kindMask, bool force);
    void RemoveContactsOfNode(S_PHYS_GRAPH_NODE* node);
    static S_PHYS_GRAPH_EDGE* GetJointEdge(const CPhysJointConstraint* joint);
    S_PHYS_GRAPH_EDGE* FindContactEdge(const CPhysEntity* a, const CPhysEntity* b);
    static bool HasJointBetween(const CPhysEntity* a, const CPhysEntity* b);
    S_PHYS_GRAPH_EDGE* FirstOuterEdge(S_PHYS_GRAPH_NODE** cursor);
    S_PHYS_GRAPH_EDGE* NextOuterEdge(S_PHYS_GRAPH_NODE** cursor, S_PHYS_GRAPH_EDGE* edge);
    static void DecrementEdgeCount(S_PHYS_GRAPH_NODE* node) { --node->edgeCount; }
    static void DecrementContactEdgeCount(S_PHYS_GRAPH_NODE* node) { --node->contactEdgeCount; }
    static void DecrementRigidEdgeCount(S_PHYS_GRAPH_NODE* node) { --node->rigidEdgeCount; }

    void WakeSleepingGroup(S_PHYS_SLEEPING_GROUP* group);
    // Lets a cluster's nodes go and forgets the cluster; the next step rebuilds.
    void DissolveRigidCluster(CPhysClusterList::Element* cluster);

    // Islands: the awake graph packed into batches of about a hundred nodes.
    bool BuildIslands();
    void DestroyIslands();
    int32_t GetIslandCount() const { return int32_t(m_islands.Count()); }
    CPhysIsland* GetIsland(int32_t index) { return static_cast<CPhysIsland*>(m_islands[uint64_t(index)]); }

    // Rigid clusters: rigid edges waiting at the front of the scene's list are grouped.
    bool BuildRigidClusters();

    // Stack levels, joint groups and loads.
    void PrepareStackLevels();
    bool ComputeStackLevels(uint32_t* highest);
    bool AssignJointGroups();
    bool CollectRigidGroup(S_PHYS_GRAPH_NODE* start, int32_t depthLimit, CPhysArray<S_PHYS_GRAPH_NODE*>* out);
    // Over the cluster-node cells first..last.
    bool PropagateRigidLoads(PhysCell* first, PhysCell* last, uint32_t* highest);
    void DistributeLoad(S_PHYS_GRAPH_NODE* node);
    static bool HasHigherAndLowerRigidNeighbours(const S_PHYS_GRAPH_NODE* node, uint8_t useStackLevel);
    // Some edge of the node leads to a body of a lower load level: the node can carry.
    static bool IsSupported(const S_PHYS_GRAPH_NODE* node);
    // Not dynamic, kinematic, anchored, or calm for six steps without rising: the body
    // lets its island sleep.
    static bool IsAtRest(const CPhysEntity* body);
    CPhysArray<S_PHYS_GRAPH_NODE*>& GetNodeScratch() { return m_nodeScratch; }
    int32_t GetStackSeedCount() const { return m_stackSeedCount; }

    // Sleeping groups.
    bool SleepRestingGroups();
    PhysCell* FreezeNodes(S_PHYS_GRAPH_NODE* const* nodes, uint32_t count, S_PHYS_SLEEPING_GROUP* group);
    PhysCell* DisableEdges(S_PHYS_GRAPH_EDGE* const* edges, uint32_t count, S_PHYS_SLEEPING_GROUP* group,
                           CPhysContactRecordPool::Element** firstParked, CPhysContactRecordPool::Element** lastParked);
    void WakeAllSleepingGroups();
    bool CheckListOrder();

    // The two world callbacks: a pair worth testing gets its record and a narrow-test
    // request; a reported contact marks the record and wakes what sleeps.
    uint64_t OnPairFound(CCollisionBpPair* pair);
    uint64_t OnContactResult(S_CE_BNP_INPUT* input, void* output);
    // False when the pair's relative pose has not moved since its last test (its
    // contacts then keep their frames); a rotation to -q counts as moved.
    bool NeedsNarrowPhase(S_PHYS_CONTACT_RECORD* record);
    static void MarkContactsFresh(S_PHYS_GRAPH_EDGE* link, uint8_t value);
    // The pair record on the contact link between the two bodies' nodes.
    static bool FindPairRecord(const CPhysEntity* a, const CPhysEntity* b, S_PHYS_CONTACT_RECORD** out);

    // First work of a step: stale pairs retired (a pair survives one update without
    // a report), the reported ones handed to the narrow-phase jobs.
    void UpdatePairs();
    void RunNarrowPhase();
    static void NarrowPhaseJob(void* graph);
    // Removes the pair's contact link with its contacts; answers 1.
    uint32_t ReleasePairContacts(S_PHYS_CONTACT_RECORD* record);
    // The active pair records (the marker record excluded).
    uint64_t GetPairCount() const { return m_contactRecords.Count() - (m_contactMarker != nullptr ? 1 : 0); }
    // The scene's pair and contact spin words; pair first when both are taken.
    CPhysSpinWord& GetPairLock();
    CPhysSpinWord& GetContactLock();
    CPhysGraphCallback* GetPairCallback() { return &m_pairCallback; }
    CPhysGraphCallback* GetResultCallback() { return &m_resultCallback; }

    // Every entry of every block of the last parallel solve, with the block's colour and
    // index; nothing when no parallel solve has run.
    using SolverEntryVisit = void (*)(int32_t colour, int32_t index, CPhysConstraint* entry, void* user);
    void ForEachSolverEntry(SolverEntryVisit visit, void* user) const;

    // Debug print of the links the block solver has not yet placed in a block (not rigid,
    // not taken, first end dynamic), then its count of rows still open.
    void DumpOpenEdges();

    CPhysScene* GetScene() const { return m_scene; }
    CPhysRefList& GetNodeList() { return m_nodeList; }
    CPhysRefList& GetEdgeList() { return m_edgeList; }
    CPhysKeySet& GetJointExclusionSet() { return m_jointExclusion; }
    CPhysContactRecordPool& GetContactRecordPool() { return m_contactRecords; }
    CPhysSleepingGroupPool& GetSleepingGroupPool() { return m_sleepingGroups; }
    CPhysArray<void*>& GetIslandArray() { return m_islands; }
    CPhysContactRecordPool::Element* GetContactMarker() const { return m_contactMarker; }
    static uint32_t GetRecordSize(const CPhysEntity* body);

private:
    void UnlinkAndFreeEdge(S_PHYS_GRAPH_EDGE* edge);
    void WakeGroupOf(S_PHYS_SLEEPING_GROUP* group) {
        if (group != nullptr) WakeSleepingGroup(group);
    }

    CPhysScene* m_scene;
    CCollisionWorld* m_world;
    CPhysRefList m_nodeList;
    CPhysRefList m_edgeList;
    CPhysArray<void*> m_islands;
    CPhysKeySet m_jointExclusion;
    CPhysContactRecordPool m_contactRecords;
    CPhysArray<S_PHYS_GRAPH_NODE*> m_nodeScratch;
    CPhysRingQueue<void> m_workQueue;
    CPhysArray<void*> m_results;
    CPhysContactRecordPool::Element* m_contactMarker = nullptr;
    CPhysRefList m_extraListA;
    CPhysRefList m_extraListB;
    CPhysSleepingGroupPool m_sleepingGroups;
    int32_t m_stackSeedCount = 0;
    CPhysGraphCallback m_pairCallback;
    CPhysGraphCallback m_resultCallback;
    // The pair update's pending list, shared by the narrow-phase jobs.
    CPhysArray<S_PHYS_CONTACT_RECORD*> m_pending;
    std::atomic<uint32_t> m_pendingCursor{0};
    std::atomic<int32_t> m_narrowFailure{0};
};

}  // namespace fzgl
