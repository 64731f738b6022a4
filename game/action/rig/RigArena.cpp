/*
 * Wraps one global allocator so that rig code can take and free blocks without passing an arena
 * around.
 */
#include "game/action/rig/RigArena.h"

#include "engine/core/MemoryHeap.h"

namespace {
fzgl::CMemoryAllocator g_rigArena;
}

void RtRigArenaInitialize(void* base, std::uint64_t size) {
    if (g_rigArena.IsInitialized()) g_rigArena.Terminate();
    // 16-byte alignment, 16-byte bucket granularity, 16 buckets.
    g_rigArena.Initialize(base, size, 4, 4, 16);
}

void* RtRigArenaReallocate(void* old, std::uint64_t size) {
    if (!g_rigArena.IsInitialized()) return nullptr;
    // Freed first, so the old block's room can serve the new one; if the allocation then fails,
    // the old block is gone as well.
    if (old != nullptr) g_rigArena.Free(old);
    const fzgl::S_ALLOC_INFO info{kRtRigAllocTag, 0, 0};
    return g_rigArena.AllocAligned(size, 16, info);
}

void RtRigArenaFree(void* block) {
    if (block != nullptr && g_rigArena.IsInitialized()) g_rigArena.Free(block);
}

std::uint64_t RtRigArenaUsedBytes() { return g_rigArena.IsInitialized() ? g_rigArena.GetUsedBytes() : 0; }
