#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SolverBlocks.h"
#include "engine/physics/SolverIsland.h"

namespace fzgl {

void CPhysScene::RefreshContacts() { m_contactGraph->UpdatePairs(); }

// Cluster members follow their representative once the island's corrections are in,
// and their shapes follow them.
bool CPhysScene::SolveOneIsland(CPhysIsland* island) {
    if (!SolveIsland(island, this, m_solverMode != 0)) return false;
    ApplyRigidClusterMotionOfIsland(island->m_index);
    return true;
}

bool CPhysScene::SolveParallel() {
    if (!fzgl::SolveParallel(this, m_solverMode != 0)) return false;
    ApplyRigidClusterMotion();
    return true;
}

void CPhysScene::ReleaseParallelStepObjects() {
    if (m_blockSolver != nullptr) m_blockSolver->ReleaseStepObjects();
}

}  // namespace fzgl
