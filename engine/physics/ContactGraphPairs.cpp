// Which pairs the graph tests and keeps: the broad phase's pairs get a record and a
// narrow test when their relative pose moved; the step's pair update retires what the
// broad phase stopped reporting and hands reported contacts to the narrow-phase jobs.
#include <cstring>

#include "engine/math/MathQuaternion.h"
#include "engine/physics/CollisionPairRecords.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/ContactGraph.h"
#include "engine/physics/Manifold.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverLinks.h"
#include "engine/physics/SolverBlocks.h"
#include "engine/physics/WorkerPool.h"

namespace fzgl {

namespace {

constexpr float kPairsRotationTolerance = 1.1920929e-5f;
constexpr int kPairsNarrowJobs = 4;
// The shape kind the world's pair test wants first.
constexpr uint8_t kPairsFirstShapeKind = 7;

bool PairsDynamic(const CPhysEntity* body) { return body->m_kind == kPhysBodyDynamic && body->m_kinematic == 0; }

// Counts as dynamic for keeping a pair: no contacts are made for it, but it moves.
bool PairsKeepsRecord(const CPhysEntity* body) {
    return PairsDynamic(body) || body->IsStaticWithoutJoints();
}

}  // namespace

void CPhysContactGraph::MarkContactsFresh(S_PHYS_GRAPH_EDGE* link, uint8_t value) {
    if (link == nullptr) return;
    ForEachLinkConstraint(link, [value](CPhysConstraint* c) {
        static_cast<CPhysContactConstraint*>(c)->m_frameCacheable = value;
    });
}

bool CPhysContactGraph::FindPairRecord(const CPhysEntity* a, const CPhysEntity* b, S_PHYS_CONTACT_RECORD** out) {
    *out = nullptr;
    S_PHYS_GRAPH_NODE* na = a->m_graphNode;
    S_PHYS_GRAPH_NODE* nb = b->m_graphNode;
    if (na == nullptr || nb == nullptr) return false;
    S_PHYS_GRAPH_NODE* from = na->edgeCount <= nb->edgeCount ? na : nb;
    const S_PHYS_GRAPH_NODE* to = from == na ? nb : na;
    S_PHYS_GRAPH_EDGE* e = from->firstEdge;
    for (int32_t i = 0; i < from->edgeCount && e != nullptr; ++i, e = e->NextAround(from)) {
        if (e->Other(from) == to && e->contactRecord != nullptr) {
            *out = e->contactRecord;
            return true;
        }
    }
    return false;
}

bool CPhysContactGraph::NeedsNarrowPhase(S_PHYS_CONTACT_RECORD* record) {
    record->m_contactReported = 0;
    record->manifold = nullptr;
    if (record->m_state == kPhysPairStale) return false;
    if (record->m_state != kPhysPairSeen) return true;
    const CPhysEntity* a = record->bodyA;
    const CPhysEntity* b = record->bodyB;
    const Quaternion& qa = a->GetRotation();
    const Quaternion& qb = b->GetRotation();
    const Quaternion inverseA{-qa.x, -qa.y, -qa.z, qa.w};
    const Vector4 pa = a->GetPosition();
    const Vector4 pb = b->GetPosition();
    const Vector4 gap{pb.x - pa.x, pb.y - pa.y, pb.z - pa.z, 0.0f};
    Vector4 p;
    QuaternionRotateVector(&p, &inverseA, &gap);
    Quaternion q;
    QuaternionMultiply(&q, &inverseA, &qb);
    const float* cp = record->cachedPosition;
    const float* cq = record->cachedRotation;
    const float dx = p.x - cp[0], dy = p.y - cp[1], dz = p.z - cp[2];
    const float turn = q.x * cq[0] + q.y * cq[1] + q.z * cq[2] + q.w * cq[3];
    const float drift = 1.0f - turn;
    if (dx * dx + dy * dy + dz * dz < m_scene->m_contactToleranceSq &&
        (drift < 0.0f ? -drift : drift) < kPairsRotationTolerance) {
        MarkContactsFresh(record->link, 1);
        return false;
    }
    record->cachedPosition[0] = p.x;
    record->cachedPosition[1] = p.y;
    record->cachedPosition[2] = p.z;
    record->cachedPosition[3] = 0.0f;
    record->cachedRotation[0] = q.x;
    record->cachedRotation[1] = q.y;
    record->cachedRotation[2] = q.z;
    record->cachedRotation[3] = q.w;
    MarkContactsFresh(record->link, 0);
    return true;
}

uint64_t CPhysContactGraph::OnPairFound(CCollisionBpPair* pair) {
    auto* a = static_cast<CPhysEntity*>(pair->objectA->m_physicsOwner);
    auto* b = static_cast<CPhysEntity*>(pair->objectB->m_physicsOwner);
    if (a == nullptr || b == nullptr || a->m_graphNode == nullptr || b->m_graphNode == nullptr) return 0;
    if (!PairsDynamic(a) && !PairsDynamic(b)) return 0;
    // Group -1 is no group: a new body and the ground must still pair.
    if (a->m_graphNode->jointGroup >= 0 && a->m_graphNode->jointGroup == b->m_graphNode->jointGroup &&
        (a->m_collisionMask & b->m_collisionMask) != 0)
        return 0;
    if (m_jointExclusion.Contains(MakePairKey(a->m_id, b->m_id))) return 0;
    S_PHYS_CONTACT_RECORD* record = nullptr;
    if (FindPairRecord(a, b, &record)) {
        record->m_state = kPhysPairSeen;
    } else {
        if (b->GetShape() != nullptr && b->GetShape()->GetKind() == kPairsFirstShapeKind) {
            CPhysEntity* t = a;
            a = b;
            b = t;
        }
        S_PHYS_CONTACT_RECORD fresh{};
        fresh.m_state = kPhysPairNew;
        fresh.graph = this;
        fresh.bodyA = a;
        fresh.bodyB = b;
        CPhysContactRecordPool::Element* element = m_contactRecords.PushFront(fresh);
        if (element == nullptr) return 0;
        record = &element->payload;
        record->entry = element;
    }
    if (!NeedsNarrowPhase(record)) return 0;
    // The record fixes the order, so persistent contacts keep their sides. The world's
    // contact job makes the pair's manifold once; no pair test is asked for, so the
    // pair is not tested a second time.
    CCollisionShape* shapeA = record->bodyA->GetShape();
    CCollisionShape* shapeB = record->bodyB->GetShape();
    if (shapeA == nullptr || shapeB == nullptr) return 0;
    const uint64_t words[4] = {reinterpret_cast<uint64_t>(shapeA), reinterpret_cast<uint64_t>(shapeB),
                               reinterpret_cast<uint64_t>(record), uint64_t(kPairManifold)};
    if (m_world->QueueContactPair(words)) record->m_narrowRequested = 1;
    return 0;
}

uint64_t CPhysContactGraph::OnContactResult(S_CE_BNP_INPUT* input, void* output) {
    // Only the contact queue's records carry our record in their user word.
    auto* record = input->kind == kPairManifold ? reinterpret_cast<S_PHYS_CONTACT_RECORD*>(input->userWord) : nullptr;
    if (record != nullptr && record->graph == this) {
        record->m_contactReported = 1;
        record->manifold = static_cast<const S_CONTACT_MANIFOLD*>(output);
    }
    // Touching bodies wake whatever sleeps among them.
    for (CCollisionShape* shape : {input->objectA, input->objectB}) {
        auto* body = shape != nullptr ? static_cast<CPhysEntity*>(shape->m_physicsOwner) : nullptr;
        if (body != nullptr && body->m_graphNode != nullptr && body->m_graphNode->frozen) {
            WakeGroupOf(body->m_graphNode->sleepingGroup);
            break;
        }
    }
    return 1;
}

uint32_t CPhysContactGraph::ReleasePairContacts(S_PHYS_CONTACT_RECORD* record) {
    CPhysSpinWord& pairs = GetPairLock();
    CPhysSpinWord& contacts = GetContactLock();
    pairs.Enter();
    contacts.Enter();
    if (S_PHYS_GRAPH_EDGE* link = record->link) {
        record->link = nullptr;
        link->contactRecord = nullptr;
        RemoveEdge(nullptr, link->edgeCell, true, false);
    }
    contacts.Leave();
    pairs.Leave();
    return 1;
}

void CPhysContactGraph::UpdatePairs() {
    m_pending.Resize(0);
    m_pendingCursor.store(0, std::memory_order_relaxed);
    // A record the list cannot take is simply not tested: it stays stale and goes at
    // the next update unless reported again.
    if (m_contactRecords.Count() > m_pending.Capacity()) m_pending.Reserve(m_contactRecords.Count());
    CPhysContactRecordPool::Element* cell = m_contactRecords.First();
    while (cell != m_contactRecords.End()) {
        S_PHYS_CONTACT_RECORD* record = &cell->payload;
        if (record->m_state == kPhysPairMarker) {
            cell = cell->next;
            continue;
        }
        const bool bodiesKeep = PairsKeepsRecord(record->bodyA) || PairsKeepsRecord(record->bodyB);
        const bool answered = !record->m_narrowRequested || record->m_contactReported;
        if (bodiesKeep && record->m_state != kPhysPairStale && answered) {
            if (record->m_contactReported) {
                record->m_state = kPhysPairStale;
                record->m_narrowRequested = 0;
                if (!m_pending.PushBack(record)) record->m_contactReported = 0;
            } else if (record->m_state != kPhysPairPersistent) {
                record->m_state = kPhysPairStale;
            }
            cell = cell->next;
            continue;
        }
        ReleasePairContacts(record);
        cell = m_contactRecords.Erase(cell);
    }
    if (m_pending.Count() > 0) RunNarrowPhase();
}

void CPhysContactGraph::RunNarrowPhase() {
    m_narrowFailure.store(0, std::memory_order_relaxed);
    const uint64_t count = m_pending.Count();
    for (uint64_t i = 0; i < count; ++i) m_pending[i]->freshLink = 0;
    CPhysWorkerPool* pool = m_scene->GetWorkerPool();
    // Below a hand-over's worth of pairs, or with one worker to hand them to, the
    // stepping thread makes the contacts itself.
    if (pool != nullptr && !PassStaysHere(*m_scene, count, kPhysNarrowPairTenthNs)) {
        for (int i = 0; i < kPairsNarrowJobs; ++i) pool->Post(&NarrowPhaseJob, this);
        pool->KickAll();
        pool->WaitAll();
    } else {
        NarrowPhaseJob(this);
    }
    const bool failed = m_narrowFailure.load(std::memory_order_relaxed) != 0;
    // New links went to the front in whatever order the jobs made them; put them in
    // pending order so every worker count gives the same graph.
    for (uint64_t i = count; i-- > 0;) {
        S_PHYS_CONTACT_RECORD* record = m_pending[i];
        if (record->freshLink && record->link != nullptr && record->link->edgeCell != nullptr)
            m_edgeList.MoveBefore(m_edgeList.First(), record->link->edgeCell);
        record->freshLink = 0;
        // The world's output lives only until its next update.
        record->m_contactReported = 0;
        record->manifold = nullptr;
        if (failed) record->m_state = kPhysPairStale;
    }
    m_pending.Resize(0);
}

void CPhysContactGraph::NarrowPhaseJob(void* argument) {
    auto* graph = static_cast<CPhysContactGraph*>(argument);
    const uint32_t count = uint32_t(graph->m_pending.Count());
    for (;;) {
        const uint32_t i = graph->m_pendingCursor.fetch_add(1, std::memory_order_relaxed);
        if (i >= count) {
            graph->m_pendingCursor.store(count, std::memory_order_relaxed);
            return;
        }
        S_PHYS_CONTACT_RECORD* record = graph->m_pending[i];
        if (record == nullptr) return;
        if (GenerateContacts(graph, record) != 0) {
            graph->m_narrowFailure.store(-1, std::memory_order_relaxed);
            return;
        }
    }
}

}  // namespace fzgl
