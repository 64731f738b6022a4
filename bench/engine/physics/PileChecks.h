#pragma once
// Our side's check that a box scene did its work: its boxes touch (contact edges with
// constraints for nine in ten bodies at least: each rests on one thing, and a few may be
// between two contacts at any step) and none sank into the floor.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysGraphTypes.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"

namespace physicsbench {

inline uint64_t TouchingEdges(fzgl::CPhysScene* scene) {
    fzgl::CPhysRefList& edges = scene->GetContactGraph()->GetEdgeList();
    uint64_t touching = 0;
    for (fzgl::PhysCell* c = edges.First(); c != edges.End(); c = c->next) {
        const auto* edge = static_cast<const fzgl::S_PHYS_GRAPH_EDGE*>(c->payload);
        if (edge->kind == fzgl::kPhysEdgeContact && edge->constraintCount > 0) ++touching;
    }
    return touching;
}

// Centres above floorTop + halfHeight / 2, every one finite.
inline bool AboveFloor(const std::vector<fzgl::CPhysEntity*>& bodies, float floorTop, float halfHeight) {
    for (const fzgl::CPhysEntity* body : bodies) {
        const float y = body->GetMotion()->m_centreOfMass.y;
        if (!std::isfinite(y) || !(y > floorTop + 0.5f * halfHeight)) return false;
    }
    return true;
}

inline bool SceneRests(fzgl::CPhysScene* scene, const std::vector<fzgl::CPhysEntity*>& bodies, float floorTop,
                       float halfHeight) {
    return AboveFloor(bodies, floorTop, halfHeight) && 10 * TouchingEdges(scene) >= 9 * bodies.size();
}

}  // namespace physicsbench
