#pragma once
// A link's constraints are a run of cells in the scene's constraint list. The cells
// around the run belong to other links, which narrow-phase jobs may change meanwhile,
// so a walk never reads past the run's last cell.
#include <cstdint>

#include "engine/physics/PhysConstraint.h"
#include "engine/physics/PhysGraphTypes.h"

namespace fzgl {

template <typename Visit>
void ForEachLinkConstraint(const S_PHYS_GRAPH_EDGE* link, Visit visit) {
    PhysCell* cell = link->constraint != nullptr ? link->constraint->m_listNode : nullptr;
    for (uint32_t i = 0; i < link->constraintCount && cell != nullptr; ++i) {
        PhysCell* next = i + 1 < link->constraintCount ? cell->next : nullptr;
        visit(static_cast<CPhysConstraint*>(cell->payload));
        cell = next;
    }
}

}  // namespace fzgl
