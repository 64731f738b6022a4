/*
 * Builds and takes apart a graph in which bodies are nodes and joints or contacts are edges, and
 * wakes sleeping parts of it when they change. A body needs its node before an edge can join it; a
 * new edge goes from the scene's pool into the rings of both ends and then into the edge list, and
 * a failure on the way undoes the earlier steps. Removal by node, by edge kind or by cluster ends
 * in RemoveEdge, which also settles constraints, exclusion keys, clusters and contact records.
 * Sleeping groups are held as runs of list cells, so a group is woken before one of its members is
 * unlinked.
 */
#include "engine/physics/ContactGraph.h"

#include <cstring>
#include <new>

#include "engine/core/DebugLog.h"
#include "engine/physics/CollisionPairRecords.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverBlocks.h"

namespace fzgl {

namespace {

const S_ALLOC_INFO kGraphAllocInfo{kPhysAllocTag, 0, 0};

// Lets a sleeping group be erased from its pool when only the payload's address is known. The cast
// holds only while the payload sits at offset zero of the element.
template <typename Payload>
typename CPhysPooledList<Payload>::Element* GraphElementOf(Payload* payload) {
    // The payload is an element's first member.
    return reinterpret_cast<typename CPhysPooledList<Payload>::Element*>(payload);
}

bool GraphDynamic(const CPhysEntity* body) { return body->m_kind == kPhysBodyDynamic && body->m_kinematic == 0; }

// The letter for debug prints: 'k' covers everything that is not freely moving, so a kinematic
// body of the dynamic kind prints as 'k' too.
char GraphKindLetter(const CPhysEntity* body) { return GraphDynamic(body) ? 'd' : 'k'; }

// A node with no representative set stands for itself, so callers never get null for a valid node.
S_PHYS_GRAPH_NODE* GraphRepresentative(S_PHYS_GRAPH_NODE* node) {
    return node->clusterRepresentative != nullptr ? node->clusterRepresentative : node;
}

// Returns the last cell of a run of count cells, not the one behind it: with count 3 it takes two
// steps from first. A count of 0 gives first as well, so callers rule out an empty run beforehand.
PhysCell* GraphCellAfter(PhysCell* first, uint32_t count) {
    PhysCell* last = first;
    for (uint32_t i = 1; i < count; ++i) last = last->next;
    return last;
}

}  // namespace

// Reads the pointers that were written into m_arguments through GetArgumentBlock, so the slots
// must be filled first. The handler flag decides both how the first slot is cast and whether the
// second is used.
uint64_t CPhysGraphCallback::Invoke() {
    if (m_resultHandler) {
        return m_graph->OnContactResult(static_cast<S_CE_BNP_INPUT*>(m_arguments[0]), m_arguments[1]);
    }
    return m_graph->OnPairFound(static_cast<CCollisionBpPair*>(m_arguments[0]));
}

// Hands out the address of a slot, so the caller writes straight into this object. Index 1 is
// valid for the result handler only; for the pair filter it yields a null block of size 0.
gp::S_FUNCTIONOID_ARGUMENT CPhysGraphCallback::GetArgumentBlock(uint32_t index) {
    if (index >= (m_resultHandler ? 2u : 1u)) return {nullptr, 0};
    return {&m_arguments[index], sizeof(void*)};
}

CPhysContactGraph::CPhysContactGraph(CPhysScene* scene, IMemoryAllocator* allocator,
                                     IMemoryAllocator* physicsAllocator, CCollisionWorld* world)
    : m_scene(scene),
      m_world(world),
      m_nodeList(200, allocator),
      m_edgeList(200, allocator),
      m_islands(physicsAllocator),
      m_jointExclusion(physicsAllocator),
      m_contactRecords(200, allocator),
      m_nodeScratch(physicsAllocator),
      m_workQueue(physicsAllocator),
      m_results(physicsAllocator),
      m_extraListA(200, allocator),
      m_extraListB(200, allocator),
      m_sleepingGroups(200, allocator),
      m_pairCallback(this, false),
      m_resultCallback(this, true),
      m_pending(physicsAllocator) {
    // The sentinel's flag is set here and once more in Clear, so it holds for a fresh graph and an
    // emptied one alike. The marker record is not made here, because that can fail; Initialize
    // does it and reports the outcome.
    m_sleepingGroups.UsedSentinel().payload.asleep = 1;
}

CPhysContactGraph::~CPhysContactGraph() {
    Clear();
    // Clear ends by putting a new marker record into the pool, so the pool has to be emptied again
    // before the graph goes.
    m_contactRecords.Clear();
    m_contactMarker = nullptr;
    m_nodeList.Clear();
    m_edgeList.Clear();
    m_nodeScratch.Free();
    m_workQueue.Free();
    m_results.Free();
    m_pending.Free();
}

bool CPhysContactGraph::Initialize() {
    S_PHYS_CONTACT_RECORD marker{};
    marker.m_state = kPhysPairMarker;
    marker.graph = this;
    m_contactMarker = m_contactRecords.PushBack(marker);
    if (m_contactMarker == nullptr) return false;
    // The record keeps a pointer to its own element, which is what RemoveEdge uses to erase a
    // record. The address is known only after the push, so it is filled in on the stored copy and
    // not on the local one.
    m_contactMarker->payload.entry = m_contactMarker;
    return true;
}

void CPhysContactGraph::Clear() {
    DestroyIslands();
    m_extraListA.Clear();
    m_extraListB.Clear();
    m_sleepingGroups.Clear();
    m_sleepingGroups.UsedSentinel().payload.asleep = 1;
    m_jointExclusion.Rehash(0);
    m_contactRecords.Clear();
    m_contactMarker = nullptr;
    // Emptying the pool took the marker with it, so a new one is made. If that fails the marker
    // stays null, and GetPairCount then subtracts nothing.
    Initialize();
}

CPhysSpinWord& CPhysContactGraph::GetPairLock() { return m_scene->m_pairLockWord; }

CPhysSpinWord& CPhysContactGraph::GetContactLock() { return m_scene->m_contactLockWord; }

// The order of the arguments does not matter: (7, 3) and (3, 7) both give lo = 3 and hi = 7, hence
// (3 << 32) | 7 = 12884901895. The operands are widened to 64 bits before the shift, which would
// otherwise lose the smaller identifier.
uint64_t CPhysContactGraph::MakePairKey(uint32_t a, uint32_t b) {
    const uint64_t lo = a < b ? a : b;
    const uint64_t hi = a < b ? b : a;
    return (lo << 32) | hi;
}

// With swap set, the caller's two pointers are exchanged in place so that the first body has the
// smaller identifier. The key is the same either way; only the order the caller sees afterwards
// differs.
uint64_t CPhysContactGraph::MakeOrderedPairKey(CPhysEntity** a, CPhysEntity** b, bool swap) {
    if (swap && (*b)->m_id < (*a)->m_id) {
        CPhysEntity* t = *a;
        *a = *b;
        *b = t;
    }
    return MakePairKey((*a)->m_id, (*b)->m_id);
}

uint32_t CPhysContactGraph::GetRecordSize(const CPhysEntity* body) { return body->m_kind != 0 ? 304 : 592; }

// Gives a body its node, or returns null with the body unchanged. The body's pointer is set only
// once the list cell exists, so a failed push needs no more than the block freed.
S_PHYS_GRAPH_NODE* CPhysContactGraph::AddNode(CPhysEntity* body) {
    void* block = m_scene->GetGraphNodeAllocator().Alloc(sizeof(S_PHYS_GRAPH_NODE), kGraphAllocInfo);
    if (block == nullptr) return nullptr;
    auto* node = new (block) S_PHYS_GRAPH_NODE{};
    node->body = body;
    // Minus one means no joint group and no island yet; zero would be a valid index.
    node->jointGroup = -1;
    node->islandIndex = -1;
    node->recordSize = GetRecordSize(body);
    node->dynamic = (body->m_kind == 0 && body->m_kinematic == 0) ? 1 : 0;
    // A new node starts unfrozen, so it belongs at the front, among the active ones.
    PhysCell* cell = m_nodeList.PushFront(node);
    if (cell == nullptr) {
        m_scene->GetGraphNodeAllocator().Free(block);
        return nullptr;
    }
    node->nodeCell = cell;
    body->m_graphNode = node;
    return node;
}

void CPhysContactGraph::RemoveNode(S_PHYS_GRAPH_NODE* node) {
    // The group counts this node in its run of cells, so the run must be dissolved before the
    // node's cell is erased.
    WakeGroupOf(node->sleepingGroup);
    // Every edge goes, whatever its kind; the next is taken before one is removed.
    const int32_t count = node->edgeCount;
    // The count is taken before the loop because RemoveEdge lowers edgeCount. It also ends the
    // walk: the last edge left in a ring is its own successor, so next then points at the edge
    // just freed and must not be followed.
    S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
    for (int32_t i = 0; i < count && edge != nullptr; ++i) {
        S_PHYS_GRAPH_EDGE* next = edge->NextAround(node);
        RemoveEdge(nullptr, edge->edgeCell, true, true);
        edge = next;
    }
    m_nodeList.Erase(node->nodeCell);
    node->body->m_graphNode = nullptr;
    m_scene->GetGraphNodeAllocator().Free(node);
}

// Fills a block from the pool and links it into the ring of each end, raising that end's counters.
// It does not touch the edge list, so the caller must still add a cell and store it in edgeCell,
// or undo the links with UnlinkAndFreeEdge.
S_PHYS_GRAPH_EDGE* CPhysContactGraph::SetUpEdge(S_PHYS_GRAPH_EDGE* edge, int32_t kind, S_PHYS_GRAPH_NODE* a,
                                                 S_PHYS_GRAPH_NODE* b) {
    // The zeroed fields matter on failure too: UnlinkAndFreeEdge reads sleepingGroup, which must
    // be null for an edge that never slept.
    std::memset(static_cast<void*>(edge), 0, sizeof *edge);
    edge->kind = kind;
    edge->nodeA = a;
    edge->nodeB = b;
    for (S_PHYS_GRAPH_NODE* end : {a, b}) {
        S_PHYS_GRAPH_EDGE* first = end->firstEdge;
        if (first == nullptr) {
            end->firstEdge = edge;
            // A lone edge is its own neighbour on both sides; UnlinkAndFreeEdge recognises the
            // last edge of a ring by this.
            edge->SetNextAround(end, edge);
            edge->SetPrevAround(end, edge);
        } else {
            // After the end's last edge, so that its first edge stays first.
            S_PHYS_GRAPH_EDGE* last = first->PrevAround(end);
            last->SetNextAround(end, edge);
            edge->SetPrevAround(end, last);
            edge->SetNextAround(end, first);
            first->SetPrevAround(end, edge);
        }
        ++end->edgeCount;
        if (kind == kPhysEdgeContact) ++end->contactEdgeCount;
        if (kind == kPhysEdgeRigid) ++end->rigidEdgeCount;
    }
    return edge;
}

// The reverse of SetUpEdge, which also returns the block to the pool. The edge's cell in the edge
// list is left alone, so callers that have one must keep the pointer and erase it themselves.
void CPhysContactGraph::UnlinkAndFreeEdge(S_PHYS_GRAPH_EDGE* edge) {
    WakeGroupOf(edge->sleepingGroup);
    for (S_PHYS_GRAPH_NODE* end : {edge->nodeA, edge->nodeB}) {
        S_PHYS_GRAPH_EDGE* next = edge->NextAround(end);
        if (next == edge) {
            end->firstEdge = nullptr;
        } else {
            S_PHYS_GRAPH_EDGE* prev = edge->PrevAround(end);
            prev->SetNextAround(end, next);
            next->SetPrevAround(end, prev);
            // An end must never keep a freed edge as its entry into the ring, so the successor
            // takes over.
            if (end->firstEdge == edge) end->firstEdge = next;
        }
        --end->edgeCount;
        if (edge->kind == kPhysEdgeContact) --end->contactEdgeCount;
        if (edge->kind == kPhysEdgeRigid) --end->rigidEdgeCount;
    }
    m_scene->GetGraphEdgePool().Free(edge);
}

// Both bodies must already have nodes. The edge is linked into the rings first, then its key and
// list cells are added; if one of these fails, what was done is taken back and null is returned.
S_PHYS_GRAPH_EDGE* CPhysContactGraph::AddJointEdge(CPhysJointConstraint* joint) {
    // Joint kinds up to the ball joint keep their number as edge kind and later ones share one
    // kind. The row count below still comes from the joint's own kind.
    const int32_t kind = joint->m_kind <= kPhysBallJoint ? int32_t(joint->m_kind) : kPhysEdgeOther;
    void* block = m_scene->GetGraphEdgePool().Alloc(sizeof(S_PHYS_GRAPH_EDGE), kGraphAllocInfo);
    if (block == nullptr) return nullptr;
    auto* edge = SetUpEdge(static_cast<S_PHYS_GRAPH_EDGE*>(block), kind, joint->m_bodyA->m_graphNode,
                            joint->m_bodyB->m_graphNode);
    edge->constraint = joint;
    edge->constraintCount = 1;
    edge->rowCount = GetPhysRowsPerConstraint(int32_t(joint->m_kind));
    joint->m_graphLink = edge;
    const uint64_t key = MakePairKey(joint->m_bodyA->m_id, joint->m_bodyB->m_id);
    // Another joint between the same two bodies may already have put the key in. Remembering this
    // keeps a failed call from removing a key that the earlier joint still needs.
    const bool hadKey = m_jointExclusion.Contains(key);
    if (m_jointExclusion.Insert(key) && m_jointExclusion.Contains(key)) {
        PhysCell* cell = m_edgeList.PushFront(edge);
        if (cell != nullptr) {
            edge->edgeCell = cell;
            if (kind != kPhysEdgeRigid) return edge;
            // Rigid edges are listed a second time in the scene, at the front, where
            // BuildRigidClusters finds those not yet grouped. If this push fails, the first cell
            // is erased before the common rollback.
            PhysCell* rigidCell = m_scene->m_rigidClusterEdgeList.PushFront(edge);
            if (rigidCell != nullptr) {
                edge->rigidEdgeCell = rigidCell;
                return edge;
            }
            m_edgeList.Erase(cell);
        }
    }
    if (!hadKey) m_jointExclusion.Remove(key);
    joint->m_graphLink = nullptr;
    UnlinkAndFreeEdge(edge);
    return nullptr;
}

// Returns null for a body paired with itself, for a body without a node and when memory runs out.
// The edge has no constraints or record yet; SetEdgeConstraints attaches the constraints.
S_PHYS_GRAPH_EDGE* CPhysContactGraph::AddContactEdge(CPhysEntity* bodyA, CPhysEntity* bodyB) {
    if (bodyA == bodyB || bodyA->m_graphNode == nullptr || bodyB->m_graphNode == nullptr) return nullptr;
    void* block = m_scene->GetGraphEdgePool().Alloc(sizeof(S_PHYS_GRAPH_EDGE), kGraphAllocInfo);
    if (block == nullptr) return nullptr;
    auto* edge = SetUpEdge(static_cast<S_PHYS_GRAPH_EDGE*>(block), kPhysEdgeContact, bodyA->m_graphNode,
                            bodyB->m_graphNode);
    PhysCell* cell = m_edgeList.PushFront(edge);
    if (cell == nullptr) {
        UnlinkAndFreeEdge(edge);
        return nullptr;
    }
    edge->edgeCell = cell;
    return edge;
}

// The constraints must lie one after another in their list, starting at first, since only the
// first is passed and the rest are reached through the cells. A null first leaves the edge with no
// rows.
void CPhysContactGraph::SetEdgeConstraints(S_PHYS_GRAPH_EDGE* edge, CPhysConstraint* first, uint32_t count) {
    edge->constraint = first;
    edge->constraintCount = count;
    PhysCell* cell = first != nullptr ? first->m_listNode : nullptr;
    for (uint32_t i = 0; i < count && cell != nullptr; ++i, cell = cell->next)
        static_cast<CPhysConstraint*>(cell->payload)->m_graphLink = edge;
    const uint32_t perConstraint = first != nullptr ? GetPhysRowsPerConstraint(int32_t(first->m_kind)) : 0;
    // Only contacts multiply by the count: if a contact took 3 rows, 4 contacts would make 12,
    // while a joint edge keeps the rows of its one constraint.
    edge->rowCount = first != nullptr && first->m_kind == kPhysContact ? perConstraint * count : perConstraint;
}

// Removes one edge with all that hangs on it. The cell behind it is handed back through next when
// that is given, so a walk over the edge list can go on. The two flags let a caller keep the
// constraints or the contact record alive.
void CPhysContactGraph::RemoveEdge(PhysCell** next, PhysCell* cell, bool releaseConstraints, bool releaseContact) {
    auto* edge = static_cast<S_PHYS_GRAPH_EDGE*>(cell->payload);
    if (releaseConstraints && edge->constraint != nullptr) {
        CPhysConstraint* first = edge->constraint;
        const uint32_t count = edge->constraintCount;
        // The edge lets go of its constraints before they are destroyed, so it never points at
        // dead ones; first and count were saved for the call.
        edge->constraint = nullptr;
        edge->constraintCount = 0;
        m_scene->DestroyConstraints(first, count);
    }
    if (edge->kind != kPhysEdgeContact) {
        // This has to come before the edge is freed, as the key is made from the bodies at its two
        // ends.
        m_jointExclusion.Remove(MakePairKey(edge->nodeA->body->m_id, edge->nodeB->body->m_id));
    }
    // A cluster is held together by its rigid edges, so losing one dissolves the whole cluster.
    if (edge->kind == kPhysEdgeRigid && edge->rigidCluster != nullptr) DissolveRigidCluster(edge->rigidCluster);
    // These three are copied out because the edge's memory goes back to the pool in the next call,
    // yet they are needed after it.
    const int32_t kind = edge->kind;
    PhysCell* rigidCell = edge->rigidEdgeCell;
    S_PHYS_CONTACT_RECORD* record = edge->contactRecord;
    UnlinkAndFreeEdge(edge);
    PhysCell* following = m_edgeList.Erase(cell);
    if (next != nullptr) *next = following;
    if (kind == kPhysEdgeRigid && rigidCell != nullptr) m_scene->m_rigidClusterEdgeList.Erase(rigidCell);
    if (record != nullptr && releaseContact && record->entry != nullptr)
        m_contactRecords.Erase(static_cast<CPhysContactRecordPool::Element*>(record->entry));
}

// Bit n of the mask selects edges of kind n: a mask of 4, binary 100, selects kind 2 alone. A
// selected contact always goes, but a selected joint goes only if its constraint is breakable or
// force is set.
void CPhysContactGraph::RemoveNodeEdges(S_PHYS_GRAPH_NODE* node, uint32_t kindMask, bool force) {
    const int32_t count = node->edgeCount;
    S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
    for (int32_t i = 0; i < count && edge != nullptr; ++i) {
        S_PHYS_GRAPH_EDGE* next = edge->NextAround(node);
        const bool selected = (kindMask >> edge->kind) & 1u;
        const bool breakable = edge->kind == kPhysEdgeContact ||
                               (edge->constraint != nullptr && edge->constraint->m_breakable != 0);
        if (selected && (breakable || force)) RemoveEdge(nullptr, edge->edgeCell, true, true);
        edge = next;
    }
}

// Drops contacts between bodies that are held relative to each other: an anchored body against one
// of kind 1, a kinematic or another anchored one, or two members of the same rigid cluster. Other
// contacts and all joints stay.
void CPhysContactGraph::RemoveContactsOfNode(S_PHYS_GRAPH_NODE* node) {
    const int32_t count = node->edgeCount;
    S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
    const CPhysEntity* body = node->body;
    for (int32_t i = 0; i < count && edge != nullptr; ++i) {
        S_PHYS_GRAPH_EDGE* next = edge->NextAround(node);
        if (edge->kind == kPhysEdgeContact) {
            const S_PHYS_GRAPH_NODE* other = edge->Other(node);
            const CPhysEntity* o = other->body;
            bool remove = false;
            if (body->m_clusterAnchored &&
                (o->m_kind == 1 || (o->m_kind == 0 && o->m_kinematic) || o->m_clusterAnchored))
                remove = true;
            else if (node->rigidCluster != nullptr && other->rigidCluster == node->rigidCluster)
                remove = true;
            if (remove) RemoveEdge(nullptr, edge->edgeCell, true, true);
        }
        edge = next;
    }
}

S_PHYS_GRAPH_EDGE* CPhysContactGraph::GetJointEdge(const CPhysJointConstraint* joint) { return joint->m_graphLink; }

// Walks the whole edge list and accepts the bodies in either order, so the cost grows with all
// edges in the graph and not with those of the two bodies.
S_PHYS_GRAPH_EDGE* CPhysContactGraph::FindContactEdge(const CPhysEntity* a, const CPhysEntity* b) {
    for (PhysCell* c = m_edgeList.First(); c != m_edgeList.End(); c = c->next) {
        auto* e = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
        if (e->kind != kPhysEdgeContact) continue;
        const CPhysEntity* x = e->nodeA->body;
        const CPhysEntity* y = e->nodeB->body;
        if ((x == a && y == b) || (x == b && y == a)) return e;
    }
    return nullptr;
}

// Looks only at the ring of the first body, which is enough because an edge is linked at both
// ends. Bodies without a node count as not jointed.
bool CPhysContactGraph::HasJointBetween(const CPhysEntity* a, const CPhysEntity* b) {
    const S_PHYS_GRAPH_NODE* na = a->m_graphNode;
    const S_PHYS_GRAPH_NODE* nb = b->m_graphNode;
    if (na == nullptr || nb == nullptr) return false;
    S_PHYS_GRAPH_EDGE* e = na->firstEdge;
    for (int32_t i = 0; i < na->edgeCount && e != nullptr; ++i, e = e->NextAround(na))
        if (e->kind != kPhysEdgeContact && e->Other(na) == nb) return true;
    return false;
}

// Starts a walk over the edges that leave a rigid cluster, as if the cluster were one node. The
// cursor is moved to the member that owns the edge found, and NextOuterEdge needs it there to know
// whose ring to follow.
S_PHYS_GRAPH_EDGE* CPhysContactGraph::FirstOuterEdge(S_PHYS_GRAPH_NODE** cursor) {
    S_PHYS_GRAPH_NODE* node = *cursor;
    if (node->rigidCluster == nullptr) {
        S_PHYS_GRAPH_EDGE* first = node->firstEdge;
        return first != nullptr && first->kind != kPhysEdgeRigid ? first : nullptr;
    }
    const S_PHYS_RIGID_CLUSTER& cluster = node->rigidCluster->payload;
    PhysCell* cell = cluster.firstNodeCell;
    for (uint32_t i = 0; i < cluster.nodeCount; ++i, cell = cell->next) {
        auto* member = static_cast<S_PHYS_GRAPH_NODE*>(cell->payload);
        S_PHYS_GRAPH_EDGE* e = member->firstEdge;
        for (int32_t k = 0; k < member->edgeCount && e != nullptr; ++k, e = e->NextAround(member)) {
            if (e->kind == kPhysEdgeRigid) continue;
            *cursor = member;
            return e;
        }
    }
    return nullptr;
}

// The walk is circular, so the caller must stop when its starting edge comes round again; a
// cluster with a single outer edge returns that same edge. For a node without a cluster this is
// simply the next edge in its ring, whatever its kind.
S_PHYS_GRAPH_EDGE* CPhysContactGraph::NextOuterEdge(S_PHYS_GRAPH_NODE** cursor, S_PHYS_GRAPH_EDGE* edge) {
    S_PHYS_GRAPH_NODE* node = *cursor;
    if (node->rigidCluster == nullptr) return edge->NextAround(node);
    const S_PHYS_RIGID_CLUSTER& cluster = node->rigidCluster->payload;
    PhysCell* cell = node->clusterNodeCell;
    // Bounded by every edge of every member once around.
    int64_t budget = 1;
    // Each member adds its edges plus one for the step onto it, so members with 2, 1 and 0 edges
    // give 1 + 3 + 2 + 1 = 7 passes. Without the limit, a cluster with no outer edge would be
    // circled forever.
    PhysCell* scan = cluster.firstNodeCell;
    for (uint32_t i = 0; i < cluster.nodeCount; ++i, scan = scan->next)
        budget += static_cast<S_PHYS_GRAPH_NODE*>(scan->payload)->edgeCount + 1;
    S_PHYS_GRAPH_EDGE* e = edge;
    while (budget-- > 0) {
        S_PHYS_GRAPH_EDGE* following = e != nullptr ? e->NextAround(node) : nullptr;
        // Being back at the member's first edge means its ring is done; null means the member has
        // no edges at all.
        if (following == nullptr || following == node->firstEdge) {
            // Next node of the range, from the last back to the first.
            const PhysCell* last = GraphCellAfter(cluster.firstNodeCell, cluster.nodeCount);
            cell = cell == last ? cluster.firstNodeCell : cell->next;
            node = static_cast<S_PHYS_GRAPH_NODE*>(cell->payload);
            following = node->firstEdge;
        }
        e = following;
        if (e != nullptr && e->kind != kPhysEdgeRigid) {
            *cursor = node;
            return e;
        }
    }
    return nullptr;
}

// Returns a group's nodes, edges and contact records to the active front of their lists and then
// erases the group. The pointer is dead afterwards, which is why members drop theirs on the way.
// An empty group is just erased.
void CPhysContactGraph::WakeSleepingGroup(S_PHYS_SLEEPING_GROUP* group) {
    if (group == nullptr || group->nodeCount + group->edgeCount == 0) {
        if (group != nullptr) m_sleepingGroups.Erase(GraphElementOf(group));
        return;
    }
    uint8_t changed = 0;
    PhysCell* cell = group->firstNodeCell;
    for (uint32_t i = 0; i < group->nodeCount; ++i, cell = cell->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(cell->payload);
        changed |= node->frozen;
        node->frozen = 0;
        // The count of calm steps starts over, so the body does not pass as resting again straight
        // away. A body may have no motion data.
        if (S_PHYS_MOTION* motion = node->body->m_motion) motion->m_lowEnergySteps = 0;
        node->sleepingGroup = nullptr;
    }
    if (group->nodeCount > 0) {
        PhysCell* last = GraphCellAfter(group->firstNodeCell, group->nodeCount);
        // The run is moved as a whole, and only after the walk above has read it. This restores
        // the order of active nodes before frozen ones.
        m_nodeList.MoveRangeBefore(m_nodeList.First(), group->firstNodeCell, last);
    }
    bool foundRecord = false;
    cell = group->firstEdgeCell;
    for (uint32_t i = 0; i < group->edgeCount; ++i, cell = cell->next) {
        auto* edge = static_cast<S_PHYS_GRAPH_EDGE*>(cell->payload);
        changed |= edge->disabled;
        edge->disabled = 0;
        edge->sleepingGroup = nullptr;
        if (edge->contactRecord != nullptr) {
            // The pair counts as seen but not yet reported, so a new contact report is needed
            // before it is taken as touching again.
            edge->contactRecord->m_state = kPhysPairSeen;
            edge->contactRecord->m_contactReported = 0;
            foundRecord = true;
        }
    }
    if (group->edgeCount > 0) {
        PhysCell* last = GraphCellAfter(group->firstEdgeCell, group->edgeCount);
        m_edgeList.MoveRangeBefore(m_edgeList.First(), group->firstEdgeCell, last);
    }
    // Parked records are moved back only if some edge had one and both ends of the parked run are
    // known.
    if (foundRecord && group->firstParked != nullptr && group->lastParked != nullptr)
        m_contactRecords.MoveRangeBefore(m_contactRecords.First(), group->firstParked, group->lastParked);
    // The scene is told of a change only if a node was really frozen or an edge disabled.
    if (changed) m_scene->m_topologyChanged = 1;
    m_sleepingGroups.Erase(GraphElementOf(group));
}

void CPhysContactGraph::DumpOpenEdges() {
    const uint64_t count = m_edgeList.Count();
    PhysCell* cell = m_edgeList.First();
    for (uint64_t i = 0; i < count && cell != m_edgeList.End(); ++i, cell = cell->next) {
        const auto* link = static_cast<const S_PHYS_GRAPH_EDGE*>(cell->payload);
        if (link->kind == kPhysEdgeRigid || link->taken || !GraphDynamic(link->nodeA->body)) continue;
        const CPhysEntity* ra = GraphRepresentative(link->nodeA)->body;
        const CPhysEntity* rb = GraphRepresentative(link->nodeB)->body;
        const CPhysEntity* a = link->nodeA->body;
        const CPhysEntity* b = link->nodeB->body;
        // The side with the smaller representative is printed first, and the bodies swap along
        // with it. Body 5 in a cluster represented by 3, linked to fixed body 8, prints as
        // (3d[5d], 8k[8k]).
        if (rb->m_id < ra->m_id) {
            const CPhysEntity* t = ra;
            ra = rb;
            rb = t;
            t = a;
            a = b;
            b = t;
        }
        DebugPrintf("EDGE = (%d%c[%d%c], %d%c[%d%c])\n", int32_t(ra->m_id), GraphKindLetter(ra), int32_t(a->m_id),
                    GraphKindLetter(a), int32_t(rb->m_id), GraphKindLetter(rb), int32_t(b->m_id), GraphKindLetter(b));
    }
    const CPhysParallelSolver* solver = m_scene->m_blockSolver;
    DebugPrintf("Rest DOC = %d\n\n", solver != nullptr ? solver->GetOpenRows() : 0);
}

// Visits the entries in block order and passes user through untouched. The blocks belong to the
// solver and are read in place, so visit must not change the arrays it is being called from.
void CPhysContactGraph::ForEachSolverEntry(SolverEntryVisit visit, void* user) const {
    const CPhysParallelSolver* solver = m_scene->m_blockSolver;
    if (solver == nullptr) return;
    const CPhysArray<CPhysLcpBlock*>& blocks = solver->GetBlocks();
    for (uint64_t b = 0; b < blocks.Count(); ++b) {
        CPhysLcpBlock* block = blocks[b];
        for (uint64_t e = 0; e < block->m_entries.Count(); ++e)
            visit(block->m_colour, block->m_index, block->m_entries[e], user);
    }
}

}  // namespace fzgl
