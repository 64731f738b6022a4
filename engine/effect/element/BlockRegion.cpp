/*
 * Obtains region memory from an engine allocator, lays a 64-byte header and a first block into it,
 * and returns it whole. Callers hold the block, which lies 64 bytes into the allocation, so a
 * release first works back to the header, where the allocator is remembered. The slot and chain
 * releases undo what the pool functions of the allocator set up.
 */
#include "engine/effect/element/BlockRegion.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/element/ElementRecord.h"

namespace fzgl {

namespace {

std::uint8_t* AllocateRegionBytes(IMemoryAllocator* allocator, std::uint64_t bytes) {
    return static_cast<std::uint8_t*>(AllocEffectBlock(allocator, bytes));
}

} // namespace

// Rounds the size up to a power of two of at least 1024: 5000 gives order 13, so 8192 bytes plus
// the header are requested. A size above 2^31 ends the loop at order 32 and is refused.
SBlockHeader* CreateLockedRegion(IMemoryAllocator* allocator, std::uint32_t size) {
    if (!allocator) return nullptr;
    std::uint32_t order = kMinBlockOrder;
    while ((std::uint64_t{1} << order) < size) ++order;
    if (order > kMaxBlockOrder) return nullptr;
    std::uint8_t* memory = AllocateRegionBytes(allocator, (std::uint64_t{1} << order) + kRegionHeaderBytes);
    if (!memory) return nullptr;
    InitRegionHeader(reinterpret_cast<SRegionHeader*>(memory), allocator, true);
    auto* first = reinterpret_cast<SBlockHeader*>(memory + kRegionHeaderBytes);
    InitBlock(first, order);
    // Set after InitBlock, which clears the flags.
    first->flags = blockflag::kFirst;
    return first;
}

SPoolBlock* CreateElementRegion(IMemoryAllocator* allocator, std::uint8_t* element, std::uint32_t count) {
    if (!allocator) return nullptr;
    const std::uint32_t particleSize = ElementParticleSize(element);
    // The slot count is 16-bit and the block size 32-bit; the verifier keeps loaded
    // elements inside both, this keeps any other caller there too.
    const std::uint64_t slotBytes = std::uint64_t{particleSize} * count;
    if (particleSize == 0 || count == 0 || count > 0xFFFF || slotBytes > (std::uint64_t{1} << kMaxBlockOrder))
        return nullptr;
    const std::uint64_t bytes = slotBytes + kPoolHeaderBytes;
    std::uint8_t* memory = AllocateRegionBytes(allocator, bytes + kRegionHeaderBytes);
    if (!memory) return nullptr;
    InitRegionHeader(reinterpret_cast<SRegionHeader*>(memory), allocator, false);
    auto* block = reinterpret_cast<SPoolBlock*>(memory + kRegionHeaderBytes);
    std::uint32_t order = kMinBlockOrder;
    while ((std::uint64_t{1} << order) < slotBytes) ++order;
    block->block.order = static_cast<std::uint8_t>(order);
    block->block.splits = 0;
    // In use from the start and with no free bytes, the block can't be divided by AllocateBlock;
    // kFirst lets FreeBlock stop here, and kDedicated makes it release the region.
    block->block.flags = blockflag::kFirst | blockflag::kInUse | blockflag::kDedicated;
    block->block.freeBytes = 0;
    // The exact byte count, not a power of two.
    block->block.size = static_cast<std::uint32_t>(bytes);
    if (!InitPoolSlots(block, ElementTemplate(element), count, particleSize)) {
        ReleaseRegion(&block->block);
        return nullptr;
    }
    return block;
}

void ReleaseRegionHeader(SRegionHeader* header) {
    // Read before the free, because the header lies in the memory being returned.
    IMemoryAllocator* allocator = header->Allocator();
    if (header->UsesLock()) header->lock.Delete();
    allocator->Free(header);
}

// Takes the first block or one further down and gives back the whole region, whatever else is
// still in use in it.
void ReleaseRegion(SBlockHeader* block) {
    SRegionHeader* header = (block->flags & blockflag::kFirst)
                                ? reinterpret_cast<SRegionHeader*>(reinterpret_cast<std::uint8_t*>(block) -
                                                                   kRegionHeaderBytes)
                                : FindRegionHeader(block);
    ReleaseRegionHeader(header);
}

void FreeBlockChain(SPoolBlock* first) {
    SPoolBlock* block = first;
    while (block) {
        // FreeBlock may return a dedicated block's memory, so the next pointer is saved and the
        // links are undone before the call.
        SPoolBlock* following = block->next;
        if (block->previous) block->previous->next = block->next;
        if (block->next) block->next->previous = block->previous;
        block->previous = block->next = nullptr;
        FreeBlock(&block->block);
        block = following;
    }
}

// The slot must be live in this very block, as the counts and list heads changed are the block's
// own. It goes to the head of the free list and is therefore the next one TakeSlot gives out.
std::uint16_t ReleaseSlot(SPoolBlock* block, std::uint8_t* slot) {
    SParticleLinks* links = ParticleLinks(slot);
    if (block->firstLive == slot) block->firstLive = links->next;
    if (links->previous) ParticleLinks(links->previous)->next = links->next;
    if (links->next) ParticleLinks(links->next)->previous = links->previous;
    links->previous = nullptr;
    // Clears the drawable bit too, which ChainCull tests before it registers a particle.
    links->state = 0;
    links->next = block->firstFree;
    if (block->firstFree) ParticleLinks(block->firstFree)->previous = slot;
    block->firstFree = slot;
    block->live = static_cast<std::uint16_t>(block->live - 1);
    return 0xFFFF;
}

} // namespace fzgl
