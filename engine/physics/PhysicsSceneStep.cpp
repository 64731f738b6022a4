/*
 * Drives one simulation step and holds the services around it: event queues, settings, waking and
 * load figures. Step delivers the waiting events, brings contacts, clusters, sleep and stack
 * levels up to date in RunPhase1, solves the islands in sequence or in parallel, breaks overloaded
 * joints and delivers the events kept for afterwards. Much of the control passes through flags:
 * m_clustersDirty asks for a cluster rebuild, and the two request flags each ask for one pass over
 * the loads. The order inside RunPhase1 matters, because each stage reads what the earlier ones
 * left in the contact graph.
 */
#include <cmath>
#include <cstring>

#include "engine/core/System.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysClusterWalk.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverIsland.h"
#include "engine/physics/WorkerPool.h"

namespace fzgl {

// Multiplies every ratio ComputeLoadCapacities hands out. It is a global, so setting it through
// one scene changes it for all scenes.
float g_stackWakeFactor = 4.0f;
// Seconds spent on contact refresh, on clusters and activation, on sleeping, and on stack levels,
// in that order. The third entry keeps its last value while sleeping is off.
float g_phase1Timings[4] = {};

namespace {

// Size of the per-level tables on the stack in ComputeLoadCapacities; bodies at level 128 or
// higher are left out there.
constexpr int32_t kStepLoadLevels = 128;

int64_t StepTimerNow() {
    const CDX11System* system = GetSystem();
    return system != nullptr ? system->GetTimerCount() : 0;
}

// Zero when there is no system or its frequency is zero, which also avoids the division. 3,000,000
// ticks at a frequency of 10,000,000 give 0.3.
float StepSeconds(int64_t start) {
    const CDX11System* system = GetSystem();
    if (system == nullptr || system->m_timerFrequency == 0) return 0.0f;
    const auto span = uint64_t(system->GetTimerCount() - start);
    return float(span) / float(uint64_t(system->m_timerFrequency));
}

float StepLength3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// Does not call the receiver; it copies the pair into a queue of the scene that owns shape a.
// Shape b may be null, and then ownerB is null.
void IPhysEventHandlerAgent::OnPair(const S_LISTENER_SLOT* slot, CCollisionShape* a, CCollisionShape* b,
                                    uint64_t frameCount, void* result) {
    auto* ownerA = a != nullptr ? static_cast<CPhysEntity*>(a->m_physicsOwner) : nullptr;
    // A shape no body owns names no scene to queue in.
    if (ownerA == nullptr || ownerA->GetScene() == nullptr || slot == nullptr) return;
    // word0 of the slot holds the receiver's address. With a null receiver the event lands in the
    // queue for before the step, and DispatchEvents passes over it.
    const auto* receiver = reinterpret_cast<const CPhysDeferredHandler*>(slot->desc.word0);
    S_PHYS_DEFERRED_EVENT event{};
    event.slot = slot;
    event.ownerA = ownerA;
    event.ownerB = b != nullptr ? b->m_physicsOwner : nullptr;
    event.frameCount = frameCount;
    // Copied by value because the event is delivered later than this call. Without a result the
    // field stays zeroed.
    if (result != nullptr) std::memcpy(&event.result, result, sizeof event.result);
    ownerA->GetScene()->QueueEvent(event, receiver != nullptr && receiver->m_deliverAfterStep != 0);
}

void CPhysScene::QueueEvent(const S_PHYS_DEFERRED_EVENT& event, bool afterStep) {
    // A failed growth drops the event.
    (void)(afterStep ? m_postStepEvents : m_preStepEvents).PushBack(event);
}

void CPhysScene::DispatchEvents(CPhysArray<S_PHYS_DEFERRED_EVENT>& queue) {
    // Receivers may queue again: they do so into a fresh array.
    CPhysArray<S_PHYS_DEFERRED_EVENT> taken(m_physicsAllocator);
    // The swap leaves the queue empty, so what a receiver queues during the loop waits for the
    // queue's next dispatch and cannot move the array being walked.
    taken.Swap(queue);
    for (uint64_t i = 0; i < taken.Count(); ++i) {
        S_PHYS_DEFERRED_EVENT& event = taken[i];
        auto* receiver = reinterpret_cast<ICollisionEventHandler*>(event.slot->desc.word0);
        if (receiver == nullptr) continue;
        receiver->OnPair(event.slot, static_cast<CCollisionShape*>(event.ownerA),
                         static_cast<CCollisionShape*>(event.ownerB), event.frameCount, &event.result);
    }
    taken.Free();
}

// Keeps the queues from handing out a body that is going away; an event goes if either end is the
// body.
void CPhysScene::DropEventsOf(const CPhysEntity* body) {
    for (CPhysArray<S_PHYS_DEFERRED_EVENT>* queue : {&m_preStepEvents, &m_postStepEvents}) {
        // Compacts in place. kept never runs ahead of i, so no unread event is overwritten: with
        // three events and the second dropped, the third moves to index 1 and the count becomes 2.
        uint64_t kept = 0;
        for (uint64_t i = 0; i < queue->Count(); ++i) {
            const S_PHYS_DEFERRED_EVENT& event = (*queue)[i];
            if (event.ownerA == body || event.ownerB == body) continue;
            (*queue)[kept++] = event;
        }
        queue->Resize(kept);
    }
}

bool CPhysScene::SetDefaultWakeThreshold(float value) {
    // Written as a negation so that NaN is refused together with zero and negative values.
    if (!(value > 0.0f)) return false;
    g_defaultWakeThreshold = value;
    return true;
}

void CPhysScene::SetStackWakeFactor(float value) { g_stackWakeFactor = value; }

// The gravity setting is a strength; the vector is m_gravityDirection scaled by it. The stack wake
// factor and the default wake threshold are globals and so reach beyond this scene. A threshold
// that is not positive leaves the former one in force.
void CPhysScene::ApplySettings(const S_PHYS_SCENE_SETTINGS& settings) {
    m_gravityScale = settings.gravity;
    m_gravity = Vector4{m_gravityDirection.x * settings.gravity, m_gravityDirection.y * settings.gravity,
                        m_gravityDirection.z * settings.gravity, m_gravityDirection.w * settings.gravity};
    SetUnitScale(settings.unitScale);
    m_timeStep = settings.timeStep;
    m_errorReduction = settings.correctionFactor;
    m_penetrationSlop = settings.penetrationAllowance;
    m_iterationCount = settings.iterationCount;
    m_solverOptions[1] = settings.solverOption;
    m_solverOptions[4] = settings.lcpOption;
    g_stackWakeFactor = settings.stackWakeFactor;
    SetDefaultWakeThreshold(settings.defaultWakeThreshold);
}

// Suggests each allocator's peak use plus a fifth, but no less than 16384. A peak of 10000 gives
// about 12000 and is raised to 16384, as is a null allocator. The physics size is returned even
// when its pointer is null.
uint64_t CPhysScene::GetRecommendedAllocatorSizes(uint64_t* main, uint64_t* frame, uint64_t* physics) {
    const auto recommend = [](IMemoryAllocator* allocator) -> uint64_t {
        const uint64_t peak = allocator != nullptr ? allocator->GetPeakUsedBytes() : 0;
        const auto size = uint64_t(std::ceil(float(peak) * 1.2f));
        return size > 16384 ? size : 16384;
    };
    const uint64_t sizes[3] = {recommend(m_allocator), recommend(m_frameAllocator), recommend(m_physicsAllocator)};
    if (main != nullptr) *main = sizes[0];
    if (frame != nullptr) *frame = sizes[1];
    if (physics != nullptr) *physics = sizes[2];
    return sizes[2];
}

// Switching sleep off wakes all groups at once; switching it on has its effect in the next
// RunPhase1.
void CPhysScene::SetSleepingEnabled(uint8_t on) {
    m_sleepEnabled = on;
    if (on == 0 && m_contactGraph != nullptr) m_contactGraph->WakeAllSleepingGroups();
}

// Returns 0 only when the group's nodes cannot be gathered; a body without a graph node counts as
// done. The group is gathered before anything is woken or removed, so the later loop does not
// depend on edges that are being taken away.
uint8_t CPhysScene::ActivateEntity(CPhysEntity* body, int32_t depth) {
    S_PHYS_GRAPH_NODE* start = body->m_graphNode;
    if (start == nullptr) return 1;
    CPhysArray<S_PHYS_GRAPH_NODE*>& group = m_contactGraph->GetNodeScratch();
    group.Free();
    if (!group.Reserve(m_contactGraph->GetNodeList().Count() + 1)) return 0;
    if (!m_contactGraph->CollectRigidGroup(start, depth, &group)) return 0;
    // Whatever sleeps against the body or its cluster wakes with it.
    // Whatever sleeps against the body or its cluster wakes with it; a wake leaves
    // the rings as they are.
    const auto wakeAround = [this](S_PHYS_GRAPH_NODE* node) {
        S_PHYS_GRAPH_EDGE* edge = node->firstEdge;
        for (int32_t i = 0; i < node->edgeCount && edge != nullptr; ++i, edge = edge->NextAround(node))
            if (edge->kind != kPhysEdgeRigid && edge->sleepingGroup != nullptr)
                m_contactGraph->WakeSleepingGroup(edge->sleepingGroup);
    };
    if (start->rigidCluster != nullptr) {
        ForEachClusterMember(start->rigidCluster->payload, wakeAround);
    } else {
        wakeAround(start);
    }
    // Removing edges may dissolve clusters, never nodes: the collected nodes stay.
    const uint64_t count = group.Count();
    for (uint64_t i = 0; i < count; ++i) m_contactGraph->RemoveNodeEdges(group[i], 1u << kPhysEdgeRigid, false);
    return 1;
}

// Count and slots are read anew on every turn, so a body added while another is being handled is
// still reached in this pass.
void CPhysScene::ActivateWokenEntities() {
    for (int32_t i = 0; i < m_activeEntityCount.load() && uint64_t(i) < m_activeEntities.Count(); ++i) {
        CPhysEntity* body = m_activeEntities[uint64_t(i)];
        if (body == nullptr) continue;
        // The slot and the body's index are cleared before the handler runs, so the handler meets
        // a body that is no longer listed.
        m_activeEntities[uint64_t(i)] = nullptr;
        body->SetActiveIndex(-1);
        // An installed callback takes the place of ActivateEntity; it does not run in addition to
        // it.
        if (m_onEntityActivated != nullptr) {
            m_onEntityActivated(body, m_onEntityActivatedData);
        } else {
            ActivateEntity(body, 0);
        }
    }
    m_activeEntityCount.store(0);
}

// Counts the bodies on each stack level of an anchored cluster, then shares the bodies above a
// level among that level's carriers. With 1, 2 and 3 bodies on levels 0, 1 and 2 and one carrier
// on each of the lower two, above is 5, 3 and 0 and the ratios are 5, 3 and 1. A wake factor of 4
// turns them into capacities of 20, 12 and 4.
void CPhysScene::ComputeLoadCapacities() {
    int32_t count[kStepLoadLevels], carriers[kStepLoadLevels];
    float above[kStepLoadLevels], ratio[kStepLoadLevels];
    for (auto* e = m_rigidClusterRangeArray.First(); e != m_rigidClusterRangeArray.End(); e = e->next) {
        const S_PHYS_RIGID_CLUSTER& cluster = e->payload;
        if (!cluster.anchored) continue;
        for (int32_t l = 0; l < kStepLoadLevels; ++l) count[l] = carriers[l] = 0;
        int32_t top = -1;
        ForEachClusterMember(cluster, [&](S_PHYS_GRAPH_NODE* node) {
            const int32_t level = node->body->m_stackLevel;
            // Out of the tables' reach (an unreachable body keeps 0x7FFF).
            if (level >= kStepLoadLevels) return;
            ++count[level];
            if (CPhysContactGraph::HasHigherAndLowerRigidNeighbours(node, 1)) ++carriers[level];
            if (level > top) top = level;
        });
        if (top < 0) continue;
        // Nothing rests on the top level. Its ratio is 1 and not 0, so its bodies get the plain
        // wake factor as their capacity.
        above[top] = 0.0f;
        ratio[top] = 1.0f;
        for (int32_t l = top - 1; l >= 0; --l) {
            above[l] = above[l + 1] + float(count[l + 1]);
            // A level nobody carries cannot be overloaded.
            ratio[l] = carriers[l] > 0 ? above[l] / float(carriers[l]) : 1e20f;
        }
        ForEachClusterMember(cluster, [&](S_PHYS_GRAPH_NODE* node) {
            CPhysEntity* body = node->body;
            // The same limit as in the first pass: bodies left out of the tables keep the capacity
            // they had.
            if (body->m_stackLevel >= kStepLoadLevels) return;
            body->SetLoadCapacity(g_stackWakeFactor * ratio[body->SavePreviousStackLevel()]);
        });
    }
}

// Only anchored clusters with at least one node take part. The highest level is asked for by the
// call but not used here.
void CPhysScene::PropagateLoads() {
    for (auto* e = m_rigidClusterRangeArray.First(); e != m_rigidClusterRangeArray.End(); e = e->next) {
        const S_PHYS_RIGID_CLUSTER& cluster = e->payload;
        if (!cluster.anchored || cluster.firstNodeCell == nullptr) continue;
        uint32_t highest = 0;
        m_contactGraph->PropagateRigidLoads(cluster.firstNodeCell, cluster.lastNodeCell, &highest);
    }
}

// Stops at the first stage that fails and returns false, so the stages after it have not run for
// this step.
bool CPhysScene::RunPhase1() {
    int64_t start = StepTimerNow();
    RefreshContacts();
    g_phase1Timings[0] = StepSeconds(start);

    start = StepTimerNow();
    // The flag is cleared only after every part has succeeded, so a failed rebuild is tried again
    // in the next step.
    if (m_clustersDirty) {
        if (!m_contactGraph->BuildRigidClusters()) return false;
        UpdateRigidClusterBodies();
        if (!m_contactGraph->AssignJointGroups()) return false;
        m_clustersDirty = 0;
    }
    ActivateWokenEntities();
    m_contactGraph->PrepareStackLevels();
    // Activation can remove edges and dissolve clusters, and its callback may destroy joints, so
    // the flag may be set again. What follows needs clusters that match the graph.
    if (m_clustersDirty) {
        if (!m_contactGraph->BuildRigidClusters()) return false;
        UpdateRigidClusterBodies();
        m_clustersDirty = 0;
    }
    ShareRigidClusterForces();
    RemoveClusterContacts();
    g_phase1Timings[1] = StepSeconds(start);

    if (m_sleepEnabled) {
        start = StepTimerNow();
        if (!m_contactGraph->SleepRestingGroups()) return false;
        g_phase1Timings[2] = StepSeconds(start);
    }
    start = StepTimerNow();
    uint32_t highest = 0;
    if (!m_contactGraph->ComputeStackLevels(&highest)) return false;
    g_phase1Timings[3] = StepSeconds(start);

    // Both load passes come after ComputeStackLevels because the capacities are worked out from
    // the stack levels. A request lasts for one pass, and stays pending if the phase failed
    // earlier.
    if (m_requestLoadCapacities) {
        ComputeLoadCapacities();
        m_requestLoadCapacities = 0;
    }
    if (m_requestLoadPropagation) {
        PropagateLoads();
        m_requestLoadPropagation = 0;
    }
    return true;
}

bool CPhysScene::SolveIslands() { return m_parallelSolve ? SolveParallel() : SolveSequential(); }

// The parallel solver's step objects are released even when building the islands fails, which is
// why the result is tested afterwards.
bool CPhysScene::SolveSequential() {
    const bool built = m_contactGraph->BuildIslands();
    ReleaseParallelStepObjects();
    if (!built) return false;
    m_islandIndex = 0;
    const int32_t islands = m_contactGraph->GetIslandCount();
    bool ok = true;
    for (int32_t i = 0; i < islands; ++i, ++m_islandIndex) {
        CPhysIsland* island = m_contactGraph->GetIsland(i);
        if (island->m_nodes.Count() == 0) continue;
        if (m_sleepEnabled && island->m_atRest) continue;
        // The solve stands before "&& ok", so one failure does not skip the remaining substeps or
        // islands; it only makes the final result false.
        for (m_substepIndex = 0; m_substepIndex < m_substepCount; ++m_substepIndex)
            ok = SolveOneIsland(island) && ok;
    }
    return ok;
}

// Only fixed joints marked breakable can break, and exceeding either limit is enough: a force of
// (3,4,0) has length 5 and breaks a joint whose force limit is 4.5.
void CPhysScene::BreakJoints() {
    PhysCell* cell = m_firstJoint;
    const int32_t count = m_jointCount;
    for (int32_t i = 0; i < count && cell != nullptr && cell != m_constraintList.End(); ++i) {
        // The count and the next cell are taken before anything is removed, so the walk does not
        // depend on what becomes of the current joint.
        PhysCell* next = cell->next;
        auto* joint = static_cast<CPhysJointConstraint*>(cell->payload);
        if (joint->m_kind == kPhysFixedJoint && joint->m_breakable &&
            (StepLength3(joint->m_appliedForce) > joint->m_forceLimit ||
             StepLength3(joint->m_appliedTorque) > joint->m_torqueLimit)) {
            // The listener hears of the joint while its edge is still in the graph.
            if (m_onJointRemoved != nullptr) m_onJointRemoved(joint);
            S_PHYS_GRAPH_EDGE* edge = CPhysContactGraph::GetJointEdge(joint);
            if (edge != nullptr) m_contactGraph->RemoveEdge(nullptr, edge->edgeCell, true, true);
            m_topologyChanged = 1;
        }
        cell = next;
    }
}

// When phase 1 or the solve fails, no joints break, the events for after the step stay queued and
// m_topologyChanged is not cleared. The step count rises either way.
bool CPhysScene::Step() {
    DispatchPreStepEvents();
    ResetAllocatorPeaks();
    // Decided anew for each step, so a pool that gains or loses its threads changes the solve path
    // from the next step on.
    m_parallelSolve = m_workerPool != nullptr && m_workerPool->GetThreadCount() > 0 ? 1 : 0;
    if (!RunPhase1() || !SolveIslands()) {
        ++m_stepCount;
        return false;
    }
    BreakJoints();
    DispatchPostStepEvents();
    ++m_stepCount;
    // Cleared last, so changes made since the previous step, and joints broken in this one, stay
    // marked until the step is complete.
    m_topologyChanged = 0;
    return true;
}

}  // namespace fzgl
