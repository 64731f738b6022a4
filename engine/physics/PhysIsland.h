#pragma once
// A batch of bodies and the constraints between them that one solver object solves
// together; rebuilt from the awake part of the contact graph at every sequential step.
#include <cstdint>

#include "engine/physics/PhysArray.h"
#include "engine/physics/PhysGraphTypes.h"
#include "engine/physics/Solver.h"

namespace fzgl {

class CPhysScene;

class CPhysIsland {
public:
    CPhysIsland(CPhysContactGraph* graph, uint32_t index, IMemoryAllocator* physicsAllocator,
                IMemoryAllocator* frameAllocator);
    ~CPhysIsland();
    CPhysIsland(const CPhysIsland&) = delete;
    CPhysIsland& operator=(const CPhysIsland&) = delete;

    // Once per island: a node already carrying this island's index is not added again.
    bool AddNode(S_PHYS_GRAPH_NODE* node);
    // Room for one more edge and both of its ends.
    bool ReserveEdge();
    bool AddEdge(S_PHYS_GRAPH_EDGE* edge);
    // Sizes the solver's working storage for the island's bodies and rows.
    bool SetUpSolver();
    // One sub-step: forces in, rows solved, bodies moved, cluster members following
    // their representative, shapes synced.
    bool Solve(CPhysScene* scene, uint8_t mode);
    void ClearContent();

    CPhysContactGraph* m_graph;
    uint32_t m_index;
    uint32_t m_familyCount = 0;
    uint8_t m_allAtRest = 1;
    CPhysArray<S_PHYS_GRAPH_NODE*> m_nodes;
    CPhysArray<S_PHYS_GRAPH_EDGE*> m_edges;
    CPhysArray<void*> m_familyEntries;
    CPhysArray<void*> m_families;
    CPhysLcp m_solver;
};

}  // namespace fzgl
