/*
 * Collects graph nodes and edges into one batch and runs a solver sub-step over it. Adding an edge
 * brings in both end nodes, and a node's place in the list becomes its body's solver slot. Solving
 * applies forces, loads the rows of the non-rigid edges, runs the passes and writes the resulting
 * deltas back into the bodies' motion. Rigid cluster members and shapes follow last, because they
 * depend on the moved bodies.
 */
#include "engine/physics/PhysIsland.h"

#include <cstring>

#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverIntegration.h"

namespace fzgl {

CPhysIsland::CPhysIsland(CPhysContactGraph* graph, uint32_t index, IMemoryAllocator* physicsAllocator,
                         IMemoryAllocator* frameAllocator)
    : m_graph(graph),
      m_index(index),
      m_nodes(physicsAllocator),
      m_edges(physicsAllocator),
      m_familyEntries(physicsAllocator),
      m_families(physicsAllocator),
      m_solver(frameAllocator) {}

CPhysIsland::~CPhysIsland() = default;

bool CPhysIsland::AddNode(S_PHYS_GRAPH_NODE* node) {
    // The index on the node serves as the membership mark and saves a search. ClearContent leaves
    // it in place, so it must be reset elsewhere before a node can be added again to the same
    // island.
    if (node->islandIndex == int32_t(m_index)) return true;
    if (!m_nodes.PushBack(node)) return false;
    node->islandIndex = int32_t(m_index);
    void* family = node->body->m_ragdoll;
    if (family != nullptr) {
        bool known = false;
        for (uint64_t i = 0; i < m_families.Count() && !known; ++i) known = m_families[i] == family;
        if (!known && !m_families.PushBack(family)) return false;
    }
    return true;
}

bool CPhysIsland::ReserveEdge() {
    const auto room = [](auto& array, uint64_t more) {
        // Capacity starts at 64 and doubles: 64 stored nodes plus 2 more need 66, so 128 are
        // reserved.
        uint64_t want = array.Capacity() == 0 ? 64 : array.Capacity();
        while (want < array.Count() + more) want *= 2;
        return want == array.Capacity() || array.Reserve(want);
    };
    return room(m_nodes, 2) && room(m_edges, 1);
}

bool CPhysIsland::AddEdge(S_PHYS_GRAPH_EDGE* edge) {
    // Reserving first means the pushes below have room, which is why the edge's own push goes
    // unchecked.
    if (!ReserveEdge()) return false;
    m_edges.PushBack(edge);
    return AddNode(edge->nodeA) && AddNode(edge->nodeB);
}

void CPhysIsland::ClearContent() {
    m_nodes.Resize(0);
    m_edges.Resize(0);
}

namespace {

// The constraints the island's rows come from: rigid joints have none.
template <typename Visit>
void IslandEachConstraint(CPhysIsland& island, Visit visit) {
    for (uint64_t i = 0; i < island.m_edges.Count(); ++i) {
        const S_PHYS_GRAPH_EDGE* edge = island.m_edges[i];
        if (edge->constraint == nullptr || edge->kind == kPhysEdgeRigid) continue;
        // The edge points at its first constraint, and the rest follow it in the scene's list. A
        // manifold of 4 contacts is visited as 4 consecutive cells, so that run must stay
        // unbroken.
        PhysCell* cell = edge->constraint->m_listNode;
        for (uint32_t k = 0; k < edge->constraintCount && cell != nullptr; ++k, cell = cell->next)
            visit(static_cast<CPhysConstraint*>(cell->payload));
    }
}

}  // namespace

bool CPhysIsland::SetUpSolver() {
    int32_t rows = 0, constraints = 0;
    IslandEachConstraint(*this, [&](CPhysConstraint* c) {
        rows += CountConstraintRows(c->m_kind);
        ++constraints;
    });
    return m_solver.Setup(int32_t(m_nodes.Count()), rows, constraints);
}

bool CPhysIsland::Solve(CPhysScene* scene, uint8_t mode) {
    // A substep count of 0 or less acts as 1; a step of 1/60 with 2 substeps gives 1/120.
    const float dt = scene->m_timeStep / float(scene->m_substepCount > 0 ? scene->m_substepCount : 1);
    const int32_t bodyCount = int32_t(m_nodes.Count());
    IMemoryAllocator* scratch = scene->GetPhysicsAllocator();
    // The extra element keeps the request above zero bytes for an empty island, so null can only
    // mean failure.
    auto** bodies = static_cast<CPhysEntity**>(PhysAlloc(scratch, sizeof(CPhysEntity*) * uint64_t(bodyCount + 1)));
    if (bodies == nullptr) return false;
    for (int32_t i = 0; i < bodyCount; ++i) {
        // Slots must be set for the whole island before the constraints below copy them as body
        // indices.
        m_nodes[uint64_t(i)]->body->m_solverSlot = i;
        bodies[i] = m_nodes[uint64_t(i)]->body;
        IntegrateForces(bodies[i], dt, scene->m_gravity);
        UpdateAngularVelocity(bodies[i]);
    }
    int32_t count = 0;
    // Sizes the array with the same walk that fills it, so both must apply the same filter.
    IslandEachConstraint(*this, [&](CPhysConstraint*) { ++count; });
    auto** constraints = static_cast<CPhysConstraint**>(PhysAlloc(scratch, sizeof(CPhysConstraint*) * uint64_t(count + 1)));
    bool ok = constraints != nullptr && SetUpSolver();
    if (ok) {
        int32_t n = 0;
        IslandEachConstraint(*this, [&](CPhysConstraint* c) {
            c->m_bodyIndexA = c->m_bodyA->m_solverSlot;
            c->m_bodyIndexB = c->m_bodyB->m_solverSlot;
            constraints[n++] = c;
        });
        m_solver.SetStepParameters(*scene);
        m_solver.m_singlePass = mode;
        ok = m_solver.LoadBodiesAndRows(bodies, constraints);
        if (ok) m_solver.RunPasses(constraints, scene->m_iterationCount, scene->m_solverOptions[1] != 0);
    }
    for (int32_t i = 0; i < bodyCount && ok; ++i) {
        S_PHYS_MOTION* m = bodies[i]->GetMotion();
        // Skipped bodies still occupy slot i, which keeps the delta indices aligned with the node
        // list.
        if (m == nullptr || !IsIntegratedBody(bodies[i])) continue;
        const float* p = m_solver.PositionDelta(i);
        const float* v = m_solver.VelocityDelta(i);
        m->m_positionDeltaLinear = Vector4{p[0], p[1], p[2], 0.0f};
        m->m_positionDeltaAngular = Vector4{p[3], p[4], p[5], 0.0f};
        m->m_deltaLinearVelocity = Vector4{v[0], v[1], v[2], 0.0f};
        m->m_deltaAngularVelocity = Vector4{v[3], v[4], v[5], 0.0f};
        if (mode != 0) {
            IntegrateSinglePass(bodies[i], dt);
        } else {
            IntegrateSplit(bodies[i], dt);
        }
    }
    if (ok) {
        // Cluster members must move before the sync, or their shapes would keep the old pose.
        scene->ApplyRigidClusterMotionOfIsland(int32_t(m_index));
        for (int32_t i = 0; i < bodyCount; ++i)
            if (IsIntegratedBody(bodies[i])) bodies[i]->SyncShapeFromMotion();
    }
    PhysFree(scratch, constraints);
    PhysFree(scratch, bodies);
    return ok;
}

}  // namespace fzgl
