/*
 * Hands out work buffers from the first tier that can serve the size, and stores no record of
 * which one did. Freeing and tier queries both compare the address with the sub-heap's block
 * instead.
 */
#include "game/action/WorkBuffer.h"

#include "engine/core/MemoryAllocator.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

namespace {

constexpr std::uint32_t kWorkBufferTag = 44;

// The tier is read back from the address: the sub-heap owns one block.
bool InSubHeap(const void* block) {
    const SSubHeapRecord* sub = SystemHeap::GetSubHeapRecord();
    // Without a sub-heap no address can belong to it, so every block counts as SystemHeap's.
    if (!sub->allocator || !sub->block) return false;
    const auto* lo = static_cast<const unsigned char*>(sub->block);
    const auto* p = static_cast<const unsigned char*>(block);
    // The end is exclusive: the address just past the block is already outside.
    return p >= lo && p < lo + kSubHeapBlockSize;
}

} // namespace

void* WorkBufferAlloc(std::uint64_t size) {
    if (size == 0) return nullptr;
    SSubHeapRecord* sub = SystemHeap::GetSubHeapRecord();
    if (void* p = SystemHeap::SubHeapFirstChanceAlloc(sub, size)) return p;
    if (fzgl::IMemoryAllocator* allocator = SystemHeap::GetSubHeapAllocator())
        if (void* p = allocator->Alloc(size, fzgl::S_ALLOC_INFO{kWorkBufferTag, 0, 0})) return p;
    return SystemHeap::Alloc(16, size, true);
}

void WorkBufferFree(void* block) {
    if (!block) return;
    if (InSubHeap(block)) SystemHeap::GetSubHeapAllocator()->Free(block);
    else SystemHeap::Free(block, true);
}

EWorkBufferTier WorkBufferTierOf(const void* block) {
    if (!block) return EWorkBufferTier::None;
    // FirstChance is not reported; an address inside the sub-heap's block gives SubHeap.
    return InSubHeap(block) ? EWorkBufferTier::SubHeap : EWorkBufferTier::SystemHeap;
}
