/*
 * Turns the links of an island into a body list and constraint entries, then advances that island
 * by one sub-step. BuildIslandEntries has to run first, because SolveIsland works from the lists
 * it fills. A body's position in m_bodies is the key that ties everything together: constraints
 * store it for both ends, and the solver's deltas are fetched by it. The list must therefore keep
 * its order from the build to the end of the solve.
 */
#include "engine/physics/SolverIsland.h"

#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverLinks.h"
#include "engine/physics/SolverIntegration.h"

namespace fzgl {

namespace {

// A clustered node is stood in for by its representative, so constraints on it act on the
// representative's body.
S_PHYS_GRAPH_NODE* IslandRepresentative(S_PHYS_GRAPH_NODE* node) {
    return node->clusterRepresentative != nullptr ? node->clusterRepresentative : node;
}

// The node's slot in the island's body list, added when the node is not there yet
// (a static or kinematic end shared by several islands).
int32_t IslandSlot(CPhysIsland* island, S_PHYS_GRAPH_NODE* node) {
    const int32_t i = node->localIndex;
    // A shared node may still carry its slot from another island, so the index counts only if that
    // slot holds this very body. A floor last given slot 7 fails the range test in an island of 3
    // bodies and is appended as slot 3; the next constraint on it then finds slot 3.
    if (i >= 0 && uint64_t(i) < island->m_bodies.Count() && island->m_bodies[uint64_t(i)] == node->body) return i;
    if (!island->m_bodies.PushBack(node->body)) return -1;
    node->localIndex = int32_t(island->m_bodies.Count() - 1);
    return node->localIndex;
}

bool IslandMoves(const CPhysEntity* body) { return body->m_kind == kPhysBodyDynamic && body->m_kinematic == 0; }

void IslandCopyDelta(Vector4* linear, Vector4* angular, const float* slot) {
    *linear = Vector4{slot[0], slot[1], slot[2], 0.0f};
    *angular = Vector4{slot[3], slot[4], slot[5], 0.0f};
}

}  // namespace

int32_t CountRows(const CPhysIsland& island) {
    int64_t rows = 0;
    for (uint64_t l = 0; l < island.m_links.Count(); ++l)
        ForEachLinkConstraint(island.m_links[l], [&](CPhysConstraint* c) { rows += CountConstraintRows(c->m_kind); });
    // Summed in 64 bits and capped, so a huge island cannot wrap to a negative count.
    return rows > INT32_MAX ? INT32_MAX : int32_t(rows);
}

bool BuildIslandEntries(CPhysIsland* island, CPhysScene* scene) {
    island->m_entries.Resize(0);
    island->m_bodies.Resize(0);
    const uint64_t rows = uint64_t(CountRows(*island));
    // Rows leave ample room for entries: a contact builds three rows but takes one entry.
    if (rows > island->m_entries.Capacity() && !island->m_entries.Reserve(rows)) return false;
    if (island->m_nodes.Count() > island->m_bodies.Capacity() && !island->m_bodies.Reserve(island->m_nodes.Count()))
        return false;
    // The island's own nodes take slots 0 to n - 1 before links are walked, so IslandSlot finds
    // them and appends only the ends that are not among them. The room was reserved above, so
    // these appends need no check.
    for (uint64_t i = 0; i < island->m_nodes.Count(); ++i) {
        S_PHYS_GRAPH_NODE* node = island->m_nodes[i];
        node->localIndex = int32_t(i);
        node->body->m_globalIndex = int32_t(i);
        island->m_bodies.PushBack(node->body);
    }
    for (uint64_t l = 0; l < island->m_links.Count(); ++l) {
        S_PHYS_GRAPH_EDGE* link = island->m_links[l];
        bool ok = true;
        ForEachLinkConstraint(link, [&](CPhysConstraint* c) {
            // This return leaves only the current visit; the rest of the run is skipped one by
            // one, and the test after the walk ends the build.
            if (!ok) return;
            const int32_t a = IslandSlot(island, IslandRepresentative(c->m_bodyA->m_graphNode));
            const int32_t b = IslandSlot(island, IslandRepresentative(c->m_bodyB->m_graphNode));
            ok = a >= 0 && b >= 0 && island->m_entries.PushBack(c);
            // The constraint keeps its own copy of the slots, since a shared node's localIndex is
            // overwritten when another island claims it.
            c->m_bodyIndexA = a;
            c->m_bodyIndexB = b;
        });
        if (!ok) return false;
    }
    if (scene->m_randomOrder && island->m_entries.Count() >= 2)
        ShuffleConstraintEntries(island->m_entries.Data(), island->m_entries.Count(), &scene->m_shuffleState);
    return true;
}

bool CPhysIsland::SetUpSolver(const CPhysScene& scene) {
    if (!m_lcp.Setup(int32_t(m_bodies.Count()), CountRows(*this), int32_t(m_entries.Count()))) return false;
    m_lcp.SetStepParameters(scene);
    m_lcp.m_singlePass = m_singlePass;
    // An island without constraints loads nothing and still succeeds, so its bodies can fall
    // freely.
    return m_entries.Count() == 0 || m_lcp.LoadBodiesAndRows(m_bodies.Data(), m_entries.Data());
}

bool SolveIsland(CPhysIsland* island, CPhysScene* scene, bool singlePass) {
    // A substep count of zero or less is taken as one; a step of 0.02 with 4 substeps gives 0.005.
    const float sub = scene->m_timeStep / float(scene->m_substepCount > 0 ? scene->m_substepCount : 1);
    const Vector4 gravity{scene->m_gravity.x, scene->m_gravity.y, scene->m_gravity.z, 0.0f};
    island->m_singlePass = singlePass ? 1 : 0;
    const uint64_t bodyCount = island->m_bodies.Count();
    CPhysEntity* const* bodies = island->m_bodies.Data();
    for (uint64_t i = 0; i < bodyCount; ++i) {
        if (!IslandMoves(bodies[i])) continue;
        IntegrateForces(bodies[i], sub, gravity);
        UpdateAngularVelocity(bodies[i]);
    }
    // Set up after the forces, so the solver starts from velocities that already include them. On
    // failure no body has moved, but those velocities have changed and the accumulators are empty.
    if (!island->SetUpSolver(*scene)) return false;
    CPhysLcp& lcp = island->m_lcp;
    lcp.RunPasses(island->m_entries.Data(), scene->m_iterationCount, scene->m_warmStart != 0);
    for (uint64_t i = 0; i < bodyCount; ++i) {
        CPhysEntity* body = bodies[i];
        if (!IsIntegratedBody(body) || body->m_excluded) continue;
        S_PHYS_MOTION& m = *body->GetMotion();
        IslandCopyDelta(&m.m_positionDeltaLinear, &m.m_positionDeltaAngular, lcp.PositionDelta(int32_t(i)));
        if (singlePass) {
            IntegrateSinglePass(body, sub);
        } else {
            IslandCopyDelta(&m.m_deltaLinearVelocity, &m.m_deltaAngularVelocity, lcp.VelocityDelta(int32_t(i)));
            IntegrateSplit(body, sub);
        }
    }
    // Excluded bodies were passed over by the loop above, so this is where their shapes are
    // placed.
    for (uint64_t i = 0; i < bodyCount; ++i)
        if (IsIntegratedBody(bodies[i])) bodies[i]->SyncShapeFromMotion();
    return true;
}

}  // namespace fzgl
