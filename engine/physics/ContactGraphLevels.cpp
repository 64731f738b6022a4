/*
 * Works out how far bodies stand from fixed ones, which bodies are joined into groups, and how
 * weight passes down through rigid edges. PrepareStackLevels seeds m_nodeScratch with the fixed
 * nodes, and ComputeStackLevels spreads levels outward from them. PropagateRigidLoads then starts
 * from the nodes at stack level 1, orders them by load level and sends the weight down again.
 * These three share visitMarks and the scratch array, so neither AssignJointGroups, which zeroes
 * the marks, nor an island build, which reuses the array, may come between them.
 */
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysClusterWalk.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

namespace {

constexpr uint8_t kLevelReached = 2;
constexpr uint8_t kLevelGroupMark = 8;
constexpr uint8_t kLoadReached = 16;
constexpr uint8_t kLoadDone = 32;
// The same bit as the island walk's, so the two cannot be under way together; each clears it
// before it starts.
constexpr uint8_t kJointGroupMark = 1;

// The next edge is read before the visit, so the visitor may unlink the edge it is given.
template <typename Visit>
void LevelEachEdge(S_PHYS_GRAPH_NODE* node, Visit visit) {
    S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
    for (int32_t i = 0; i < node->edgeCount && edge != nullptr; ++i) {
        S_PHYS_GRAPH_EDGE* next = edge->NextAround(node);
        visit(edge);
        edge = next;
    }
}

}  // namespace

void CPhysContactGraph::PrepareStackLevels() {
    const uint64_t nodeCount = m_nodeList.Count();
    if (m_nodeScratch.Capacity() < nodeCount + 1 && !m_nodeScratch.Reserve(nodeCount + 1)) return;
    m_nodeScratch.Resize(0);
    for (PhysCell* c = m_nodeList.First(); c != m_nodeList.End(); c = c->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
        // This relies on frozen nodes standing at the end of the list, as the edge loop below does
        // for disabled edges. What lies behind the first one keeps its old marks and levels.
        if (node->frozen) break;
        node->visitMarks = 0;
        if (!node->dynamic) {
            node->body->m_stackLevel = 0;
            node->body->m_loadLevel = 0;
            m_nodeScratch.PushBack(node);
            // The load mark is set here too, so that PropagateRigidLoads never takes a fixed node
            // into a level.
            node->visitMarks |= kLevelReached | kLoadReached;
        } else {
            node->body->m_stackLevel = kPhysLevelUnset;
        }
    }
    m_stackSeedCount = int32_t(m_nodeScratch.Count());
    for (PhysCell* c = m_edgeList.First(); c != m_edgeList.End(); c = c->next) {
        auto* edge = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
        if (edge->disabled) break;
        edge->visitMarks = 0;
    }
}

bool CPhysContactGraph::ComputeStackLevels(uint32_t* highest) {
    uint32_t top = 0;
    // Cuts the queue back to the seeds, dropping whatever an earlier run appended.
    m_nodeScratch.Resize(uint64_t(m_stackSeedCount));
    for (uint64_t head = 0; head < m_nodeScratch.Count(); ++head) {
        S_PHYS_GRAPH_NODE* node = m_nodeScratch[head];
        // A frozen node can be given a level by a neighbour, but passes none on.
        if (node->frozen) {
            node->visitMarks |= kLevelReached;
            continue;
        }
        // Breadth first from level 0, so the first level to reach a node is its smallest: a box on
        // the ground gets 1, the box on top of it 2. Nodes that cannot be reached keep
        // kPhysLevelUnset.
        const uint16_t level = uint16_t(node->body->m_stackLevel + 1);
        bool ok = true;
        LevelEachEdge(node, [&](S_PHYS_GRAPH_EDGE* edge) {
            S_PHYS_GRAPH_NODE* other = edge->Other(node);
            if (other->visitMarks & kLevelReached) return;
            const auto give = [&](S_PHYS_GRAPH_NODE* n) {
                if (n->visitMarks & kLevelReached) return;
                n->body->m_stackLevel = level;
                n->visitMarks |= kLevelReached;
                ok = m_nodeScratch.PushBack(n) && ok;
            };
            // A free cluster moves as one body and so stands at one level.
            if (other->rigidCluster != nullptr && !other->body->m_clusterAnchored) {
                // If one body of a free cluster touches the ground, all its members get level 1,
                // and all are queued so that what rests on any of them gets 2.
                ForEachClusterMember(other->rigidCluster->payload, give);
            } else {
                give(other);
            }
            if (level > top) top = level;
        });
        if (!ok) return false;
    }
    if (highest != nullptr) *highest = top;
    return true;
}

// Floods from edge to edge, giving one number to all nodes linked by edges other than contacts.
// OnPairFound refuses pairs with equal numbers when their collision masks overlap. With a free
// joint A-B, a rigid edge B-C and a loose body D, A, B and C get 0 and D gets 1.
bool CPhysContactGraph::AssignJointGroups() {
    CPhysRingQueue<S_PHYS_GRAPH_EDGE> queue(m_scene->GetPhysicsAllocator());
    if (!queue.Reserve(m_edgeList.Count() + 1)) return false;
    for (PhysCell* c = m_edgeList.First(); c != m_edgeList.End(); c = c->next)
        static_cast<S_PHYS_GRAPH_EDGE*>(c->payload)->visitMarks = 0;
    for (PhysCell* c = m_nodeList.First(); c != m_nodeList.End(); c = c->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
        node->visitMarks = 0;
        node->jointGroup = -1;
    }
    int32_t group = -1;
    // Groups grow from free joints only; other joints join a group they touch.
    for (PhysCell* c = m_edgeList.First(); c != m_edgeList.End(); c = c->next) {
        auto* seed = static_cast<S_PHYS_GRAPH_EDGE*>(c->payload);
        if ((seed->visitMarks & kJointGroupMark) || (seed->kind & 7) != 0) continue;
        ++group;
        seed->visitMarks |= kJointGroupMark;
        queue.PushBack(seed);
        while (queue.Count() > 0) {
            S_PHYS_GRAPH_EDGE* edge = queue.Front();
            queue.PopFront();
            // Fixed ends are not left out here, so joints fastened to the same fixed body fall
            // into one group.
            for (S_PHYS_GRAPH_NODE* end : {edge->nodeA, edge->nodeB}) {
                if (end->visitMarks & kJointGroupMark) continue;
                LevelEachEdge(end, [&](S_PHYS_GRAPH_EDGE* e) {
                    if ((e->visitMarks & kJointGroupMark) || e->kind == kPhysEdgeContact) return;
                    e->visitMarks |= kJointGroupMark;
                    queue.PushBack(e);
                });
                end->visitMarks |= kJointGroupMark;
                end->jointGroup = group;
            }
        }
    }
    for (PhysCell* c = m_nodeList.First(); c != m_nodeList.End(); c = c->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(c->payload);
        // Each dynamic node left over gets a number of its own, so it shares none with another
        // body. Fixed nodes left over keep -1, which OnPairFound reads as no group.
        if (!(node->visitMarks & kJointGroupMark) && node->dynamic) node->jointGroup = ++group;
    }
    return true;
}

// Appends start and the dynamic nodes reachable over rigid edges while crossing at most depthLimit
// breakable ones. For A-B solid, B-C and C-D breakable and a limit of 1, the result is A, B, C.
bool CPhysContactGraph::CollectRigidGroup(S_PHYS_GRAPH_NODE* start, int32_t depthLimit,
                                          CPhysArray<S_PHYS_GRAPH_NODE*>* out) {
    CPhysRingQueue<S_PHYS_GRAPH_NODE> queues[2] = {CPhysRingQueue<S_PHYS_GRAPH_NODE>(m_scene->GetPhysicsAllocator()),
                                                   CPhysRingQueue<S_PHYS_GRAPH_NODE>(m_scene->GetPhysicsAllocator())};
    const uint64_t room = m_nodeList.Count() + 1;
    if (!queues[0].Reserve(room) || !queues[1].Reserve(room)) return false;
    const uint64_t firstOut = out->Count();
    out->PushBack(start);
    queues[0].PushBack(start);
    start->visitMarks |= kLevelGroupMark;
    int32_t current = 0;
    for (int32_t depth = 0; depth <= depthLimit; ++depth) {
        CPhysRingQueue<S_PHYS_GRAPH_NODE>& here = queues[current];
        CPhysRingQueue<S_PHYS_GRAPH_NODE>& next = queues[current ^ 1];
        while (here.Count() > 0) {
            S_PHYS_GRAPH_NODE* node = here.Front();
            here.PopFront();
            LevelEachEdge(node, [&](S_PHYS_GRAPH_EDGE* edge) {
                S_PHYS_GRAPH_NODE* other = edge->Other(node);
                if (edge->kind != kPhysEdgeRigid || !other->dynamic || (other->visitMarks & kLevelGroupMark)) return;
                const bool breakable = edge->constraint != nullptr && edge->constraint->m_breakable != 0;
                // A solid edge costs no depth, so its far node joins the queue being emptied; a
                // breakable one puts it in the queue for the next depth.
                if (!breakable) {
                    out->PushBack(other);
                    here.PushBack(other);
                } else if (depth < depthLimit) {
                    out->PushBack(other);
                    next.PushBack(other);
                } else {
                    // The node stays unmarked, so a solid path can still bring it in.
                    return;
                }
                other->visitMarks |= kLevelGroupMark;
            });
        }
        current ^= 1;
    }
    // Marks come off just the nodes this call appended, since out may already have held others.
    for (uint64_t i = firstOut; i < out->Count(); ++i) (*out)[i]->visitMarks &= uint8_t(~kLevelGroupMark);
    start->visitMarks &= uint8_t(~kLevelGroupMark);
    return true;
}

// True for a node in the middle of a rigid stack: at level 2, neighbours at 1 and 3 qualify, while
// 2 and 3 do not, because an equal level counts for neither side.
bool CPhysContactGraph::HasHigherAndLowerRigidNeighbours(const S_PHYS_GRAPH_NODE* node, uint8_t useStackLevel) {
    const auto levelOf = [useStackLevel](const S_PHYS_GRAPH_NODE* n) {
        return useStackLevel ? n->body->GetStackLevel() : n->body->GetPreviousStackLevel();
    };
    const uint16_t own = levelOf(node);
    bool above = false, below = false;
    const S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
    for (int32_t i = 0; i < node->edgeCount && edge != nullptr; ++i, edge = edge->NextAround(node)) {
        if (edge->kind != kPhysEdgeRigid) continue;
        const uint16_t level = levelOf(edge->Other(node));
        above = above || level > own;
        below = below || level < own;
    }
    return above && below;
}

bool CPhysContactGraph::PropagateRigidLoads(PhysCell* first, PhysCell* last, uint32_t* highest) {
    uint32_t top = 0;
    IMemoryAllocator* allocator = m_scene->GetPhysicsAllocator();
    CPhysArray<S_PHYS_GRAPH_NODE*> current(allocator), next(allocator), ordered(allocator);
    // Level k occupies [bounds[k - 1], bounds[k]) of the ordered array.
    CPhysArray<uint64_t> bounds(allocator);
    // The leading 0 lets level 1 start at bounds[0] without a special case.
    if (!bounds.Resize(1, 0)) return false;
    for (PhysCell* cell = first; cell != nullptr; cell = cell->next) {
        auto* node = static_cast<S_PHYS_GRAPH_NODE*>(cell->payload);
        node->body->SetLoad(0.0f);
        if (node->body->m_stackLevel == 1) {
            node->body->m_loadLevel = 1;
            node->visitMarks |= kLoadReached;
            if (!current.PushBack(node)) return false;
        }
        if (cell == last) break;
    }
    for (uint16_t level = 1; current.Count() > 0; ++level) {
        // Rigid neighbours standing no higher than this level belong to it as well.
        for (uint64_t i = 0; i < current.Count(); ++i) {
            S_PHYS_GRAPH_NODE* node = current[i];
            bool ok = true;
            LevelEachEdge(node, [&](S_PHYS_GRAPH_EDGE* edge) {
                S_PHYS_GRAPH_NODE* other = edge->Other(node);
                // The list grows while it is read, so whole runs of such neighbours are drawn in.
                // The test uses the previous stack level, not the one just computed.
                if (edge->kind != kPhysEdgeRigid || (other->visitMarks & kLoadReached) ||
                    other->body->m_previousStackLevel > level)
                    return;
                other->body->m_loadLevel = level;
                other->visitMarks |= kLoadReached;
                ok = current.PushBack(other) && ok;
            });
            if (!ok) return false;
        }
        for (uint64_t i = 0; i < current.Count(); ++i)
            if (!ordered.PushBack(current[i])) return false;
        if (!bounds.PushBack(ordered.Count())) return false;
        top = level;
        next.Resize(0);
        for (uint64_t i = 0; i < current.Count(); ++i) {
            S_PHYS_GRAPH_NODE* node = current[i];
            bool ok = true;
            LevelEachEdge(node, [&](S_PHYS_GRAPH_EDGE* edge) {
                S_PHYS_GRAPH_NODE* other = edge->Other(node);
                if (edge->kind != kPhysEdgeRigid || (other->visitMarks & kLoadReached)) return;
                // Whatever the first pass did not draw in starts the next level.
                other->body->m_loadLevel = uint16_t(level + 1);
                other->visitMarks |= kLoadReached;
                ok = next.PushBack(other) && ok;
            });
            if (!ok) return false;
        }
        current.Resize(0);
        for (uint64_t i = 0; i < next.Count(); ++i) current.PushBack(next[i]);
        // Stops before the 16-bit counter could wrap round to 0.
        if (level == 0xFFFE) break;
    }
    // From the top down, each group hands its weight to the level below.
    for (uint32_t level = top; level >= 1; --level) {
        for (uint64_t i = bounds[level - 1]; i < bounds[level]; ++i)
            if (!(ordered[i]->visitMarks & kLoadDone)) DistributeLoad(ordered[i]);
    }
    for (uint64_t i = 0; i < ordered.Count(); ++i) ordered[i]->visitMarks &= uint8_t(~kLoadDone);
    if (highest != nullptr) *highest = top;
    return true;
}

// Edges of all kinds count here, contacts included. A node at load level 0 can have nothing lower,
// so fixed nodes never carry and the weight stops at level 1.
bool CPhysContactGraph::IsSupported(const S_PHYS_GRAPH_NODE* node) {
    const uint16_t level = node->body->m_loadLevel;
    const S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
    for (int32_t i = 0; i < node->edgeCount && edge != nullptr; ++i, edge = edge->NextAround(node))
        if (edge->Other(node)->body->m_loadLevel < level) return true;
    return false;
}

void CPhysContactGraph::DistributeLoad(S_PHYS_GRAPH_NODE* node) {
    IMemoryAllocator* allocator = m_scene->GetPhysicsAllocator();
    CPhysArray<S_PHYS_GRAPH_NODE*> group(allocator), supports(allocator);
    const uint16_t level = node->body->m_loadLevel;
    node->visitMarks |= kLoadDone;
    if (!group.PushBack(node)) return;
    // The group grows while it is read, until it holds all rigidly linked nodes of this level not
    // yet done. They share their load as one body.
    for (uint64_t i = 0; i < group.Count(); ++i) {
        S_PHYS_GRAPH_NODE* member = group[i];
        LevelEachEdge(member, [&](S_PHYS_GRAPH_EDGE* edge) {
            if (edge->kind != kPhysEdgeRigid) return;
            S_PHYS_GRAPH_NODE* other = edge->Other(member);
            if (other->visitMarks & kLoadDone) return;
            const uint16_t otherLevel = other->body->m_loadLevel;
            if (otherLevel == level) {
                other->visitMarks |= kLoadDone;
                group.PushBack(other);
            } else if (level > 0 && otherLevel == level - 1) {
                // Marked so that a support touched by several members is listed once.
                other->visitMarks |= kLoadDone;
                // Only what stands on something lower can carry.
                if (IsSupported(other)) supports.PushBack(other);
            }
        });
    }
    float sum = 0.0f;
    // Each body adds 1 for itself to what it carries. Two bodies with loads 3 and 0 give 4 + 1 =
    // 5, so two supports get 2.5 each.
    for (uint64_t i = 0; i < group.Count(); ++i) sum += group[i]->body->m_load + 1.0f;
    if (supports.Count() > 0) {
        const float share = sum / float(supports.Count());
        for (uint64_t i = 0; i < supports.Count(); ++i) {
            CPhysEntity* body = supports[i]->body;
            body->m_load += share;
            if (share > body->m_loadCapacity) {
                body->m_overloaded = 1;
                if (body->GetActiveIndex() == -1) m_scene->MarkActive(body);
            }
            // The mark was set only to prevent doubles; left on, it would keep the support from
            // passing its load on when its own level comes up.
            supports[i]->visitMarks &= uint8_t(~kLoadDone);
        }
    }
}

}  // namespace fzgl
