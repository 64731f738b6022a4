#include "engine/physics/ContactGraph.h"
#include "engine/physics/PhysIsland.h"
#include "engine/physics/PhysicsScene.h"

namespace fzgl {

// Contacts are refreshed by the pair update of the contact code.
void CPhysScene::RefreshContacts() {}

bool CPhysScene::SolveOneIsland(CPhysIsland* island) { return island->Solve(this, m_solverMode); }

// The islands on the stepping thread until the block solver takes the worker path.
bool CPhysScene::SolveParallel() { return SolveSequential(); }

void CPhysScene::ReleaseParallelStepObjects() {}

}  // namespace fzgl
