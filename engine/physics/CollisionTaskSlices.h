#pragma once
// Runs the pieces of a collision step as tasks of a caller's task manager: one task per
// piece, announced with Begin, handed over with Push and joined with Wait.
#include <cstdint>

#include "engine/physics/CollisionOpenMp.h"

namespace fzgl {

class CCollisionContext;
class IStandardTaskQueue;

// False, with nothing run, when the task records cannot be allocated.
bool RunCollisionPiecesOnTasks(CCollisionContext* context, IStandardTaskQueue* tasks, uint64_t count,
                               CollisionLoopBody body, void* bodyContext, uint64_t hint0 = 0, uint64_t hint1 = 0);

}  // namespace fzgl
