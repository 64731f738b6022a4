/*
 * Wraps engine lock calls and work-buffer allocation in small holders that keep the raw pointer.
 * ResourceBlock also records which allocator served it, worked out from the block's address.
 */
#include "game/action/ResourceHandles.h"

#include "game/action/WorkBuffer.h"
#include "source/system/EngineLock.h"

void CriticalSectionRef::Create() {
    Release();
    m_section = CreateEngineLock();
}

void CriticalSectionRef::Lock() { EnterEngineLock(m_section); }

void CriticalSectionRef::Unlock() { LeaveEngineLock(m_section); }

void CriticalSectionRef::Release() { ReleaseEngineLock(m_section); }

// The work-buffer tiers are the same two allocators, asked in the same order.
void* ResourceBlock::Allocate(std::uint64_t size) {
    if (size == 0) return nullptr;
    void* block = WorkBufferAlloc(size);
    if (block == nullptr) return nullptr;
    // Reached only on success, so a failed request leaves both fields as they were. A block
    // already held is replaced without being freed.
    memory = block;
    source = WorkBufferTierOf(block) == EWorkBufferTier::SubHeap ? kEngineAllocator : kSystemHeap;
    return block;
}

void ResourceBlock::Free() {
    WorkBufferFree(memory);
    memory = nullptr;
    source = kNone;
}
