/*
 * Gathers bodies joined by rigid edges into clusters, and takes such clusters apart again. The
 * scene holds the nodes of all clusters in one list and the edges in another, and a cluster record
 * names its run in each by first and last cell. Waiting edges stand at the front of the edge list
 * with a null rigidCluster, while built ones are moved to the back. A build first dissolves the
 * clusters that waiting edges touch, then floods outward from those edges, so both lists depend on
 * their order.
 */
#include "engine/core/DebugLog.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

namespace {

// The island and level walks use other bits of the same visitMarks byte, so this one is cleared by
// mask.
constexpr uint8_t kClusterVisited = 4;

bool ClusterBodyAnchors(const CPhysEntity* body) {
    return body->m_kind == 1 || (body->m_kind == 0 && body->m_kinematic != 0);
}

}  // namespace

void CPhysContactGraph::DissolveRigidCluster(CPhysClusterList::Element* cluster) {
    S_PHYS_RIGID_CLUSTER& record = cluster->payload;
    // Both runs include their last cell, so the loops test for it after handling it. A null first
    // cell stands for an empty run.
    if (record.firstNodeCell != nullptr) {
        PhysCell* cell = record.firstNodeCell;
        for (;;) {
            auto* node = static_cast<S_PHYS_GRAPH_NODE*>(cell->payload);
            node->rigidCluster = nullptr;
            node->clusterNodeCell = nullptr;
            node->clusterRepresentative = nullptr;
            CPhysEntity* body = node->body;
            if (body->m_poseDirty) body->LeaveComposite();
            body->m_clusterMember = 0;
            body->m_clusterAnchored = 0;
            if (cell == record.lastNodeCell) break;
            cell = cell->next;
        }
        m_scene->m_rigidClusterNodeList.EraseRange(record.firstNodeCell, record.lastNodeCell);
    }
    if (record.firstEdgeCell != nullptr) {
        for (PhysCell* cell = record.firstEdgeCell;; cell = cell->next) {
            static_cast<S_PHYS_GRAPH_EDGE*>(cell->payload)->rigidCluster = nullptr;
            if (cell == record.lastEdgeCell) break;
        }
        // Back to the front, where the next build looks for waiting edges.
        CPhysRefList& edges = m_scene->m_rigidClusterEdgeList;
        edges.MoveRangeBefore(edges.First(), record.firstEdgeCell, record.lastEdgeCell);
    }
    // The record goes last, because both runs are read out of it.
    m_scene->m_rigidClusterRangeArray.Erase(cluster);
    m_scene->m_topologyChanged = 1;
    m_scene->m_clustersDirty = 1;
}

bool CPhysContactGraph::BuildRigidClusters() {
    CPhysScene& scene = *m_scene;
    const uint64_t nodeCount = m_nodeList.Count();
    if (!scene.m_rigidClusterNodeList.Reserve(nodeCount)) {
        DebugPrintf("Insufficient memory for CPhysScene::m_rigidClusterNodeList\n");
        return false;
    }
    if (!scene.m_rigidClusterEdgeList.Reserve(uint64_t(scene.m_jointCount > 0 ? scene.m_jointCount : 0))) {
        DebugPrintf("Insufficient memory for CPhysScene::m_rigidClusterEdgeList\n");
        return false;
    }
    if (!scene.m_rigidClusterRangeArray.Reserve(nodeCount)) {
        DebugPrintf("Insufficient memory for CPhysScene::m_rigidClusterRangeArray\n");
        return false;
    }
    CPhysRingQueue<S_PHYS_GRAPH_NODE> queue(scene.GetPhysicsAllocator());
    // A node is marked when it is queued and so enters once, which is why the pushes below go
    // unchecked.
    if (!queue.Reserve(nodeCount + 1)) {
        DebugPrintf("Insufficient Memory\n");
        return false;
    }
    // Visit marks survive from an earlier rebuild in the same step.
    for (PhysCell* c = m_nodeList.First(); c != m_nodeList.End(); c = c->next)
        static_cast<S_PHYS_GRAPH_NODE*>(c->payload)->visitMarks &= uint8_t(~kClusterVisited);
    CPhysRefList& edgeList = scene.m_rigidClusterEdgeList;
    for (PhysCell* c = edgeList.First(); c != edgeList.End(); c = c->next)
        static_cast<S_PHYS_GRAPH_EDGE*>(c->payload)->visitMarks &= uint8_t(~kClusterVisited);
    // A waiting edge that touches a built cluster grows it: the cluster is taken apart
    // first, so its edges wait too and no node gets two cells.
    for (PhysCell* c = edgeList.First(); c != edgeList.End();) {
        auto* edge = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
        if (edge->rigidCluster != nullptr) break;
        PhysCell* next = c->next;
        for (S_PHYS_GRAPH_NODE* end : {edge->nodeA, edge->nodeB})
            if (end->rigidCluster != nullptr) {
                DissolveRigidCluster(end->rigidCluster);
                // Dissolving has put more edges at the front, so the saved next cell would skip
                // them. The rescan ends because each restart has used up one cluster.
                next = edgeList.First();
            }
        c = next;
    }
    // The flood moves edges to the back of the list while it runs, so the seeds are copied out
    // first.
    CPhysArray<S_PHYS_GRAPH_EDGE*> waiting(scene.GetPhysicsAllocator());
    for (PhysCell* c = edgeList.First(); c != edgeList.End(); c = c->next) {
        auto* edge = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
        if (edge->rigidCluster != nullptr) break;
        if (!waiting.PushBack(edge)) {
            DebugPrintf("Insufficient Memory\n");
            return false;
        }
    }
    for (uint64_t w = 0; w < waiting.Count(); ++w) {
        S_PHYS_GRAPH_EDGE* seedEdge = waiting[w];
        if (seedEdge->rigidCluster != nullptr || (seedEdge->visitMarks & kClusterVisited)) continue;
        S_PHYS_GRAPH_NODE* start = seedEdge->nodeA;
        if (!start->dynamic) start = seedEdge->nodeB;
        // With no dynamic end there is nothing to cluster; the edge keeps its place among the
        // waiting ones.
        if (!start->dynamic) {
            seedEdge->visitMarks |= kClusterVisited;
            continue;
        }
        CPhysClusterList::Element* record = scene.m_rigidClusterRangeArray.PushFront(S_PHYS_RIGID_CLUSTER{});
        if (record == nullptr) return false;
        S_PHYS_RIGID_CLUSTER& cluster = record->payload;
        queue.PushBack(start);
        start->visitMarks |= kClusterVisited;
        while (queue.Count() > 0) {
            S_PHYS_GRAPH_NODE* node = queue.Front();
            queue.PopFront();
            S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
            for (int32_t i = 0; i < node->edgeCount && edge != nullptr; ++i, edge = edge->NextAround(node)) {
                if (edge->kind != kPhysEdgeRigid || (edge->visitMarks & kClusterVisited)) continue;
                S_PHYS_GRAPH_NODE* other = edge->Other(node);
                // A fixed node is marked but not queued: it gets no cell, and two groups fastened
                // to the same fixed body stay separate clusters.
                if (!(other->visitMarks & kClusterVisited)) {
                    other->visitMarks |= kClusterVisited;
                    if (other->dynamic) queue.PushBack(other);
                }
                if (ClusterBodyAnchors(other->body)) cluster.anchored = 1;
                edge->visitMarks |= kClusterVisited;
                // Moving edges to the end as they are found makes the cluster's run contiguous.
                // With A-B and B-G waiting and G of kind 1, the walk from A moves both edges,
                // stores cells for A and B, and ends with nodeCount 2 and anchored 1.
                edgeList.MoveBefore(edgeList.End(), edge->rigidEdgeCell);
                edge->rigidCluster = record;
                if (cluster.firstEdgeCell == nullptr) cluster.firstEdgeCell = edge->rigidEdgeCell;
            }
            PhysCell* cell = scene.m_rigidClusterNodeList.PushBack(node);
            if (cell == nullptr) continue;
            node->clusterNodeCell = cell;
            node->rigidCluster = record;
            if (cluster.firstNodeCell == nullptr) cluster.firstNodeCell = cell;
            ++cluster.nodeCount;
        }
        cluster.lastNodeCell = scene.m_rigidClusterNodeList.Last();
        cluster.lastEdgeCell = edgeList.Last();
        cluster.inactive = 0;
        // Last() may belong to another cluster, so a cluster that stored no node must not keep it.
        if (cluster.firstNodeCell == nullptr) cluster.lastNodeCell = nullptr;
    }
    return true;
}

}  // namespace fzgl
