/*
 * Splits the graph's awake, dynamic nodes into islands and fills each with its nodes and edges.
 * BuildIslands drops the old islands, resets the marks, then walks breadth first from each
 * unvisited node, using m_nodeScratch as the queue. Small groups share an island until it is full,
 * but a connected group is never split. Entries are built for the islands after the whole walk is
 * done.
 */
#include <new>

#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverIsland.h"

namespace fzgl {

namespace {

constexpr uint8_t kIslandVisited = 1;
constexpr uint64_t kIslandFullNodes = 100;

}  // namespace

// Bodies that are not free to move count as at rest. A free one needs a motion record with at
// least 6 low-energy steps and fewer than 6 rising ones.
bool CPhysContactGraph::IsAtRest(const CPhysEntity* body) {
    if (body->m_kind != 0 || body->m_kinematic || body->m_clusterAnchored) return true;
    const S_PHYS_MOTION* m = body->GetMotion();
    return m != nullptr && int8_t(m->m_lowEnergySteps) >= 6 && int8_t(m->m_risingEnergySteps) < 6;
}

bool CPhysIsland::AddNode(S_PHYS_GRAPH_NODE* node) {
    // Fixed nodes may stand in several islands; their islandIndex then names the last one that
    // took them. Islands are filled one after another, so this test still prevents doubles within
    // one.
    if (node->islandIndex == m_index) return true;
    if (!m_nodes.PushBack(node)) return false;
    node->islandIndex = m_index;
    return true;
}

bool CPhysIsland::ReserveEdge() {
    const auto room = [](auto& array, uint64_t more) {
        // Capacity doubles from 64: with 63 nodes held and 2 more wanted, 65 does not fit and the
        // array grows to 128.
        uint64_t want = array.Capacity() == 0 ? 64 : array.Capacity();
        while (want < array.Count() + more) want *= 2;
        return want == array.Capacity() || array.Reserve(want);
    };
    return room(m_nodes, 2) && room(m_links, 1);
}

bool CPhysIsland::AddEdge(S_PHYS_GRAPH_EDGE* edge) {
    // Room for the link and both ends is made first, so a failure cannot leave a link without its
    // nodes.
    if (!ReserveEdge()) return false;
    m_links.PushBack(edge);
    return AddNode(edge->nodeA) && AddNode(edge->nodeB);
}

void CPhysContactGraph::DestroyIslands() {
    for (uint64_t i = 0; i < m_islands.Count(); ++i) {
        auto* island = static_cast<CPhysIsland*>(m_islands[i]);
        island->~CPhysIsland();
        m_scene->GetIslandAllocator().Free(island);
    }
    m_islands.Free();
}

bool CPhysContactGraph::BuildIslands() {
    const uint64_t nodeCount = m_nodeList.Count();
    if (m_nodeScratch.Capacity() < nodeCount + 1 && !m_nodeScratch.Reserve(nodeCount + 1)) return false;
    DestroyIslands();
    for (PhysCell* c = m_edgeList.First(); c != m_edgeList.End(); c = c->next)
        static_cast<S_PHYS_GRAPH_EDGE*>(c->payload)->visitMarks &= uint8_t(~kIslandVisited);
    for (PhysCell* c = m_nodeList.First(); c != m_nodeList.End(); c = c->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
        node->visitMarks = 0;
        // Without -1 here, AddNode could take an index from the previous build for membership.
        node->islandIndex = -1;
    }

    CPhysIsland* island = nullptr;
    for (PhysCell* c = m_nodeList.First(); c != m_nodeList.End(); c = c->next) {
        auto* seed = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
        seed->body->m_solverSlot = -1;
        seed->remainingEdges = seed->edgeCount;
        if ((seed->visitMarks & kIslandVisited) || !seed->dynamic) continue;
        if (seed->frozen) {
            seed->visitMarks |= kIslandVisited;
            continue;
        }
        // Fullness is tested only between groups. Groups of 60, 50 and 30 nodes give one island of
        // 110 and a second of 30.
        if (island == nullptr || island->m_nodes.Count() > kIslandFullNodes) {
            void* block = m_scene->GetIslandAllocator().Alloc(sizeof(CPhysIsland), S_ALLOC_INFO{kPhysAllocTag, 0, 0});
            if (block == nullptr) return false;
            auto* made = new (block) CPhysIsland(this, m_scene->GetPhysicsAllocator());
            made->m_index = int32_t(m_islands.Count());
            made->m_atRest = 1;
            if (!m_islands.PushBack(made)) {
                // DestroyIslands finds islands through m_islands, so one that never got in is
                // destroyed here.
                made->~CPhysIsland();
                m_scene->GetIslandAllocator().Free(block);
                return false;
            }
            island = made;
        }
        // Breadth first, with the scratch array as the queue.
        m_nodeScratch.Resize(0);
        m_nodeScratch.PushBack(seed);
        seed->visitMarks |= kIslandVisited;
        for (uint64_t head = 0; head < m_nodeScratch.Count(); ++head) {
            S_PHYS_GRAPH_NODE* node = m_nodeScratch[head];
            if (!island->AddNode(node)) return false;
            // A fixed node is listed but not walked through; otherwise the ground would join all
            // that touches it into one group.
            if (!node->dynamic) continue;
            const CPhysEntity* body = node->body;
            if (island->m_atRest && !IsAtRest(body)) island->m_atRest = 0;
            S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
            for (int32_t i = 0; i < node->edgeCount && edge != nullptr; ++i, edge = edge->NextAround(node)) {
                S_PHYS_GRAPH_NODE* other = edge->Other(node);
                // A sleeping node stays out even if an edge to it is still enabled.
                if (edge->disabled || other->frozen) {
                    edge->visitMarks |= kIslandVisited;
                    continue;
                }
                if (!(other->visitMarks & kIslandVisited)) {
                    other->visitMarks |= kIslandVisited;
                    m_nodeScratch.PushBack(other);
                }
                // The walk meets an edge from both dynamic ends, and the mark lets it in once.
                if (!(edge->visitMarks & kIslandVisited)) {
                    if (!island->AddEdge(edge)) return false;
                    edge->visitMarks |= kIslandVisited;
                }
            }
        }
    }
    for (uint64_t i = 0; i < m_islands.Count(); ++i)
        if (!BuildIslandEntries(static_cast<CPhysIsland*>(m_islands[i]), m_scene)) return false;
    return true;
}

}  // namespace fzgl
