#pragma once
// Walks a rigid cluster's members: the node cells of its range in the scene's list.
#include "engine/physics/PhysGraphTypes.h"

namespace fzgl {

template <typename Visit>
void ForEachClusterMember(const S_PHYS_RIGID_CLUSTER& cluster, Visit visit) {
    if (cluster.firstNodeCell == nullptr) return;
    for (PhysCell* cell = cluster.firstNodeCell;; cell = cell->next) {
        visit(static_cast<S_PHYS_GRAPH_NODE*>(cell->payload));
        if (cell == cluster.lastNodeCell) break;
    }
}

}  // namespace fzgl
