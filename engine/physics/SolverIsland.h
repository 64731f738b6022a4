#pragma once
// One island of the serial solve path: the bodies and links the step's island walk
// packed together, the constraint entries built from them and the island's solver.
#include <cstdint>

#include "engine/physics/PhysArray.h"
#include "engine/physics/PhysGraphTypes.h"
#include "engine/physics/Solver.h"

namespace fzgl {

class CPhysConstraint;
class CPhysEntity;
class CPhysScene;
class IMemoryAllocator;

class CPhysIsland {
public:
    CPhysIsland(CPhysContactGraph* graph, IMemoryAllocator* allocator)
        : m_graph(graph), m_nodes(allocator), m_links(allocator), m_entries(allocator), m_bodies(allocator),
          m_lcp(allocator) {}
    CPhysIsland(const CPhysIsland&) = delete;
    CPhysIsland& operator=(const CPhysIsland&) = delete;

    // Once per island: a node already carrying the island's index is there.
    bool AddNode(S_PHYS_GRAPH_NODE* node);
    // Room for one more edge and both of its ends.
    bool ReserveEdge();
    // The edge and both of its ends; false when the room cannot be had or a node cannot
    // be added (a failing append of the edge itself only leaves the edge out).
    bool AddEdge(S_PHYS_GRAPH_EDGE* edge);
    // The solver sized for the island's bodies and rows and loaded with its entries at the
    // scene's step parameters; false when its working storage cannot be had.
    bool SetUpSolver(const CPhysScene& scene);

    CPhysContactGraph* m_graph;
    int32_t m_index = 0;
    uint8_t m_atRest = 0;
    // Filled by the island walk: the dynamic nodes and every link among them. The
    // static and kinematic ends of the links join the body list when entries are built.
    CPhysArray<S_PHYS_GRAPH_NODE*> m_nodes;
    CPhysArray<S_PHYS_GRAPH_EDGE*> m_links;
    CPhysArray<CPhysConstraint*> m_entries;
    CPhysArray<CPhysEntity*> m_bodies;
    CPhysLcp m_lcp;
    uint8_t m_singlePass = 0;
};

// Rows the island's links carry, counted from their constraints' kinds.
int32_t CountRows(const CPhysIsland& island);
// Local body indices, the entity's global index, and one entry per constraint of every
// link (in link order, shuffled when the scene asks); false when a list cannot grow.
bool BuildIslandEntries(CPhysIsland* island, CPhysScene* scene);
// One sub-step of one island: forces in, the two solver passes, the bodies moved and
// their shapes placed. False (nothing moved) when the solver's arrays cannot be had.
bool SolveIsland(CPhysIsland* island, CPhysScene* scene, bool singlePass);
// The scene's shuffle: for i = 1 .. n - 1 swap entries i and (a 15-bit draw mod i).
template <typename T>
void ShuffleWithScene(T* items, uint64_t count, uint32_t* state) {
    for (uint64_t i = 1; i < count; ++i) {
        *state = *state * 214013u + 2531011u;
        const uint64_t j = ((*state >> 16) & 0x7FFFu) % i;
        T t = items[i];
        items[i] = items[j];
        items[j] = t;
    }
}
inline void ShuffleConstraintEntries(CPhysConstraint** entries, uint64_t count, uint32_t* state) {
    ShuffleWithScene(entries, count, state);
}

}  // namespace fzgl
