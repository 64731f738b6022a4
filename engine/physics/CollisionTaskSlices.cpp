/*
 * Wraps each index of a loop in a task record, pushes the records to the caller's queue and blocks
 * until they have run. The records share one block from the context, which lives exactly as long
 * as the call.
 */
#include "engine/physics/CollisionTaskSlices.h"

#include <new>

#include "engine/core/System.h"
#include "engine/physics/CollisionContext.h"

namespace fzgl {

namespace {

class CollisionPieceTask final : public IStandardTask {
public:
    void Execute() override { body(context, index); }
    CollisionLoopBody body = nullptr;
    void* context = nullptr;
    uint64_t index = 0;
};

}  // namespace

bool RunCollisionPiecesOnTasks(CCollisionContext* context, IStandardTaskQueue* tasks, uint64_t count,
                               CollisionLoopBody body, void* bodyContext, uint64_t hint0, uint64_t hint1) {
    if (count == 0) return true;
    void* block = nullptr;
    if (!context->ReallocateBlock(&block, count * sizeof(CollisionPieceTask))) return false;
    auto* records = static_cast<CollisionPieceTask*>(block);
    tasks->Begin(count, hint0, hint1);
    for (uint64_t i = 0; i < count; ++i) {
        CollisionPieceTask* task = new (&records[i]) CollisionPieceTask();
        task->body = body;
        task->context = bodyContext;
        task->index = i;
        tasks->Push(task);
    }
    // The queue holds raw pointers into the block, so the records may be destroyed and freed only
    // after this join.
    tasks->Wait();
    for (uint64_t i = 0; i < count; ++i) records[i].~CollisionPieceTask();
    context->FreeBlock(block);
    return true;
}

}  // namespace fzgl
