/*
 * Puts connected groups of resting bodies to sleep by reordering the lists of the contact graph.
 * SleepRestingGroups walks the awake nodes breadth first across their edges; FreezeNodes and
 * DisableEdges then move a finished group's cells to the tails of the node and edge lists, and its
 * contact records to a block right after m_contactMarker. The walk relies on awake cells standing
 * before sleeping ones, because it stops at the first frozen node or disabled edge. CheckListOrder
 * tests that order and the edge states without changing anything.
 */
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

namespace {

constexpr uint8_t kSleepVisited = 1;

// Bodies of a non-zero kind, kinematic bodies and anchored ones count as at rest, so they do not
// keep a group awake. Others need a motion with at least 6 low-energy steps and fewer than 6
// rising ones. The casts read the counters as signed, so a byte of 200 becomes -56 and fails the
// first test.
bool SleepBodyAtRest(const CPhysEntity* body) {
    if (body->m_kind != 0 || body->m_kinematic || body->m_clusterAnchored) return true;
    const S_PHYS_MOTION* m = body->GetMotion();
    return m != nullptr && int8_t(m->m_lowEnergySteps) >= 6 && int8_t(m->m_risingEnergySteps) < 6;
}

}  // namespace

PhysCell* CPhysContactGraph::FreezeNodes(S_PHYS_GRAPH_NODE* const* nodes, uint32_t count,
                                         S_PHYS_SLEEPING_GROUP* group) {
    for (uint32_t i = 0; i < count; ++i) {
        S_PHYS_GRAPH_NODE* node = nodes[i];
        if (!node->frozen) m_scene->m_topologyChanged = 1;
        node->frozen = 1;
        // A body woken later has to reach 6 low-energy steps again before SleepBodyAtRest accepts
        // it.
        if (S_PHYS_MOTION* m = node->body->GetMotion()) m->m_lowEnergySteps = 0;
        node->sleepingGroup = group;
        // Appending in array order makes the group one run of cells that starts at nodes[0].
        m_nodeList.MoveBefore(m_nodeList.End(), node->nodeCell);
    }
    return count > 0 ? nodes[0]->nodeCell : nullptr;
}

PhysCell* CPhysContactGraph::DisableEdges(S_PHYS_GRAPH_EDGE* const* edges, uint32_t count,
                                          S_PHYS_SLEEPING_GROUP* group, CPhysContactRecordPool::Element** firstParked,
                                          CPhysContactRecordPool::Element** lastParked) {
    // Records go in just before follower, so the block grows between the marker and it. With
    // marker, A, B, C and edges holding B then A: B moves before A, then A is the follower itself,
    // so follower becomes C. The block is B, A.
    CPhysContactRecordPool::Element* follower = m_contactMarker->next;
    bool parked = false;
    for (uint32_t i = 0; i < count; ++i) {
        S_PHYS_GRAPH_EDGE* edge = edges[i];
        if (!edge->disabled) m_scene->m_topologyChanged = 1;
        edge->disabled = 1;
        edge->sleepingGroup = group;
        if (S_PHYS_CONTACT_RECORD* record = edge->contactRecord) {
            record->m_state = kPhysPairPersistent;
            record->m_contactReported = 0;
            auto* entry = static_cast<CPhysContactRecordPool::Element*>(record->entry);
            // The block must end right before the record that followed the marker.
            if (entry == follower) follower = follower->next;
            m_contactRecords.MoveBefore(follower, entry);
            parked = true;
        }
        m_edgeList.MoveBefore(m_edgeList.End(), edge->edgeCell);
    }
    if (parked) {
        *firstParked = m_contactMarker->next;
        *lastParked = follower->prev;
    }
    return count > 0 ? edges[0]->edgeCell : nullptr;
}

// False means that memory ran out; groups finished before a failed PushBack stay asleep.
bool CPhysContactGraph::SleepRestingGroups() {
    IMemoryAllocator* allocator = m_scene->GetPhysicsAllocator();
    CPhysArray<S_PHYS_GRAPH_NODE*> active(allocator), nodes(allocator), queue(allocator);
    CPhysArray<S_PHYS_GRAPH_EDGE*> edges(allocator);
    const uint64_t nodeCount = m_nodeList.Count() + 1;
    if (!active.Reserve(nodeCount) || !nodes.Reserve(nodeCount) || !queue.Reserve(nodeCount) ||
        !edges.Reserve(m_edgeList.Count() + 1))
        return false;
    // Freezing moves cells within this list, so the awake nodes are copied to an array before the
    // first group forms.
    for (PhysCell* c = m_nodeList.First(); c != m_nodeList.End(); c = c->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
        if (node->frozen) break;
        node->visitMarks &= uint8_t(~kSleepVisited);
        active.PushBack(node);
    }
    for (PhysCell* c = m_edgeList.First(); c != m_edgeList.End(); c = c->next) {
        auto* edge = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
        if (edge->disabled) break;
        edge->visitMarks &= uint8_t(~kSleepVisited);
    }
    // Non-dynamic and anchored nodes never join, so they do not link groups: two crates on one
    // non-dynamic floor sleep separately. Their edges to the floor are still collected.
    const auto joins = [](const S_PHYS_GRAPH_NODE* n) {
        return n->dynamic && !n->frozen && !n->body->m_clusterAnchored && !(n->visitMarks & kSleepVisited);
    };
    for (uint64_t a = 0; a < active.Count(); ++a) {
        S_PHYS_GRAPH_NODE* seed = active[a];
        if (!joins(seed)) continue;
        nodes.Resize(0);
        edges.Resize(0);
        queue.Resize(0);
        queue.PushBack(seed);
        seed->visitMarks |= kSleepVisited;
        bool restful = true;
        for (uint64_t head = 0; head < queue.Count(); ++head) {
            S_PHYS_GRAPH_NODE* node = queue[head];
            nodes.PushBack(node);
            // The walk goes on after a restless body, so that the whole group is marked and none
            // of its nodes seeds another walk.
            restful = restful && SleepBodyAtRest(node->body);
            S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
            for (int32_t i = 0; i < node->edgeCount && edge != nullptr; ++i, edge = edge->NextAround(node)) {
                S_PHYS_GRAPH_NODE* other = edge->Other(node);
                if (joins(other)) {
                    other->visitMarks |= kSleepVisited;
                    queue.PushBack(other);
                }
                // An edge already asleep belongs to its own group's block.
                if (edge->sleepingGroup != nullptr || (edge->visitMarks & kSleepVisited)) continue;
                edge->visitMarks |= kSleepVisited;
                edges.PushBack(edge);
            }
        }
        if (nodes.Count() == 0 || edges.Count() == 0 || !restful) continue;
        S_PHYS_SLEEPING_GROUP blank{};
        blank.asleep = 1;
        blank.graph = this;
        // Nodes and edges keep the group's address, so the element must be in the pool before they
        // are frozen.
        CPhysSleepingGroupPool::Element* element = m_sleepingGroups.PushBack(blank);
        if (element == nullptr) return false;
        S_PHYS_SLEEPING_GROUP& group = element->payload;
        group.ownerList = &m_sleepingGroups;
        group.self = &group;
        group.firstNodeCell = FreezeNodes(nodes.Data(), uint32_t(nodes.Count()), &group);
        group.firstEdgeCell = DisableEdges(edges.Data(), uint32_t(edges.Count()), &group, &group.firstParked,
                                           &group.lastParked);
        group.nodeCount = uint32_t(nodes.Count());
        group.edgeCount = uint32_t(edges.Count());
    }
    return true;
}

void CPhysContactGraph::WakeAllSleepingGroups() {
    while (!m_sleepingGroups.Empty()) WakeSleepingGroup(&m_sleepingGroups.First()->payload);
}

bool CPhysContactGraph::CheckListOrder() {
    bool frozenSeen = false;
    for (PhysCell* c = m_nodeList.First(); c != m_nodeList.End(); c = c->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
        if (node->frozen) {
            frozenSeen = true;
        } else if (frozenSeen) {
            return false;
        }
        // An awake node that is not free, such as a floor, may touch both sleeping and awake
        // bodies, so its edges are not checked.
        const bool free = node->dynamic && !node->body->m_clusterAnchored;
        const S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
        for (int32_t i = 0; i < node->edgeCount && edge != nullptr; ++i, edge = edge->NextAround(node)) {
            const S_PHYS_GRAPH_NODE* other = edge->Other(node);
            const uint32_t state = edge->contactRecord != nullptr ? edge->contactRecord->m_state : 0;
            if (node->frozen) {
                if (!edge->disabled || (edge->contactRecord != nullptr && state != kPhysPairPersistent)) return false;
                if (!other->frozen && !other->body->m_clusterAnchored && other->dynamic) return false;
            } else if (free) {
                if (edge->disabled || state == kPhysPairPersistent || other->frozen) return false;
            }
        }
    }
    return true;
}

}  // namespace fzgl
