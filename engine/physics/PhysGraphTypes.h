#pragma once
// The records of the contact graph: nodes (one per registered body), edges (one per
// joint or per contact manifold between two bodies), sleeping groups and contact
// records. Every list cell of the physics holds one pointer.
#include <atomic>
#include <cstdint>

#include "engine/physics/PhysPooledList.h"

namespace fzgl {

class CPhysConstraint;
class CPhysContactGraph;
class CPhysEntity;
struct S_CONTACT_MANIFOLD;
struct S_PHYS_GRAPH_EDGE;
struct S_PHYS_SLEEPING_GROUP;

using CPhysRefList = CPhysPooledList<void*>;
using PhysCell = CPhysRefList::Element;

// Edge kinds are the constraint kinds; 7 stands for a joint of any other type.
inline constexpr int32_t kPhysEdgeFree = 0;
inline constexpr int32_t kPhysEdgeRigid = 1;
inline constexpr int32_t kPhysEdgeContact = 6;
inline constexpr int32_t kPhysEdgeOther = 7;

// A rigid cluster's range of nodes in the scene's cluster-node list.
// Its edges lie in one range of the scene's rigid-edge list. Anchored: a static or
// kinematic body is joined to it. An inactive record is skipped by the update passes.
struct S_PHYS_RIGID_CLUSTER {
    PhysCell* firstNodeCell;
    PhysCell* lastNodeCell;
    PhysCell* firstEdgeCell;
    PhysCell* lastEdgeCell;
    uint8_t anchored;
    uint8_t inactive;
    uint32_t nodeCount;
};
using CPhysClusterList = CPhysPooledList<S_PHYS_RIGID_CLUSTER>;

struct S_PHYS_GRAPH_NODE {
    CPhysEntity* body;
    S_PHYS_GRAPH_EDGE* firstEdge;
    S_PHYS_GRAPH_NODE* clusterRepresentative;
    PhysCell* nodeCell;
    int32_t edgeCount;
    int32_t contactEdgeCount;
    int32_t rigidEdgeCount;
    int32_t jointGroup;
    CPhysClusterList::Element* rigidCluster;
    PhysCell* clusterNodeCell;
    int32_t islandIndex;
    uint8_t frozen;
    S_PHYS_SLEEPING_GROUP* sleepingGroup;
    uint32_t recordSize;
    uint8_t dynamic;
    uint8_t visitMarks;
    int32_t remainingEdges;
    // The solver's: slot in the island or block being built, and the partition's marks.
    int32_t localIndex;
    std::atomic<uint32_t> claimMark;
    int32_t sharedIndex;  // slot in the global delta arrays of a body shared by blocks, or -1
    void* ownerBlock;
    std::atomic<int32_t> openLinks;
};

struct S_PHYS_GRAPH_EDGE {
    int32_t kind;
    CPhysConstraint* constraint;
    uint32_t constraintCount;
    uint32_t rowCount;
    S_PHYS_GRAPH_NODE* nodeA;
    S_PHYS_GRAPH_NODE* nodeB;
    S_PHYS_GRAPH_EDGE* nextAtA;
    S_PHYS_GRAPH_EDGE* nextAtB;
    S_PHYS_GRAPH_EDGE* prevAtA;
    S_PHYS_GRAPH_EDGE* prevAtB;
    PhysCell* edgeCell;
    struct S_PHYS_CONTACT_RECORD* contactRecord;
    uint8_t disabled;
    S_PHYS_SLEEPING_GROUP* sleepingGroup;
    CPhysClusterList::Element* rigidCluster;
    PhysCell* rigidEdgeCell;
    uint8_t visitMarks;
    uint8_t taken;  // placed in a block of this step's partition
    int32_t colour;

    S_PHYS_GRAPH_NODE* Other(const S_PHYS_GRAPH_NODE* end) const { return end == nodeA ? nodeB : nodeA; }
    S_PHYS_GRAPH_EDGE* NextAround(const S_PHYS_GRAPH_NODE* end) const { return end == nodeA ? nextAtA : nextAtB; }
    S_PHYS_GRAPH_EDGE* PrevAround(const S_PHYS_GRAPH_NODE* end) const { return end == nodeA ? prevAtA : prevAtB; }
    void SetNextAround(const S_PHYS_GRAPH_NODE* end, S_PHYS_GRAPH_EDGE* e) { (end == nodeA ? nextAtA : nextAtB) = e; }
    void SetPrevAround(const S_PHYS_GRAPH_NODE* end, S_PHYS_GRAPH_EDGE* e) { (end == nodeA ? prevAtA : prevAtB) = e; }
};

// A pair record's state. Stale: not reported by the broad phase since the last pair
// update (retired at the next one unless reported again). Seen: reported again this
// step. New: first reported this step. Persistent: kept without reports (a sleeping
// group parks its records so). The marker record only marks a place in the list.
inline constexpr uint32_t kPhysPairStale = 0;
inline constexpr uint32_t kPhysPairSeen = 1;
inline constexpr uint32_t kPhysPairNew = 2;
inline constexpr uint32_t kPhysPairPersistent = 3;
inline constexpr uint32_t kPhysPairMarker = 4;

// One pair of bodies the broad phase reported close. Bodies in the order the narrow
// test saw them; the cached pose is B's in A's frame when it was last tested.
struct alignas(16) S_PHYS_CONTACT_RECORD {
    uint32_t m_state;
    CPhysContactGraph* graph;
    S_PHYS_GRAPH_EDGE* link;  // the contact link, once contacts exist
    CPhysEntity* bodyA;
    CPhysEntity* bodyB;
    const S_CONTACT_MANIFOLD* manifold;  // the world's contact job's, until its next update
    uint8_t m_contactReported;  // the world's contact job found contacts this step
    uint8_t m_narrowRequested;  // the pair filter asked the world for a narrow test this step
    uint8_t freshLink;  // its contact link was made by this step's narrow phase
    float cachedRotation[4];
    float cachedPosition[4];
    void* entry;  // its own element of the contact-record pool
};
using CPhysContactRecordPool = CPhysPooledList<S_PHYS_CONTACT_RECORD>;

struct S_PHYS_SLEEPING_GROUP {
    uint8_t asleep;
    void* ownerList;
    S_PHYS_SLEEPING_GROUP* self;
    PhysCell* firstNodeCell;
    PhysCell* firstEdgeCell;
    uint32_t nodeCount;
    uint32_t edgeCount;
    CPhysContactRecordPool::Element* firstParked;
    CPhysContactRecordPool::Element* lastParked;
    CPhysContactGraph* graph;
};
using CPhysSleepingGroupPool = CPhysPooledList<S_PHYS_SLEEPING_GROUP>;

}  // namespace fzgl
