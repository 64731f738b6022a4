/*
 * Hands out power-of-two blocks from a region and keeps particle slots on linked lists inside
 * them; headers and links live in the memory they manage. AllocateBlock goes down from a block,
 * splitting where needed, and takes the bytes off the free count of the blocks on its path;
 * FreeBlock climbs back by address arithmetic, merging and adding the same bytes. A block can be
 * split and in use at once: its holder then owns the front 2^(order - splits) bytes and the
 * children lie behind. Tree changes run under the region's lock where it has one, while the slot
 * functions take no lock.
 */
#include "engine/effect/element/BlockAllocator.h"

#include "engine/effect/element/BlockRegion.h"

#include <cstring>

namespace fzgl {

namespace {

std::uint8_t* BlockBytes(SBlockHeader* block) { return reinterpret_cast<std::uint8_t*>(block); }

bool BlockInUse(const SBlockHeader* block) { return (block->flags & blockflag::kInUse) != 0; }

// Child i has order parent - i and sits 2^(parent - i) bytes in, so its distance from the parent
// equals its own span. An order 11 child lies 2048 bytes after its order 12 parent. A first block
// has no parent, so callers test kFirst before coming here.
SBlockHeader* BlockParent(SBlockHeader* block) {
    return reinterpret_cast<SBlockHeader*>(BlockBytes(block) - (std::uint64_t{1} << block->order));
}

// Folds trailing children that are free and unsplit back into the block.
void MergeTrailingChildren(SBlockHeader* block) {
    // Children fold back from the last one only, because just that one is the same size as the
    // block's front part and adjoins it.
    while (block->splits > 0) {
        SBlockHeader* last = BlockChild(block, block->splits);
        if (last->splits != 0 || BlockInUse(last)) break;
        // Lowering the count is the whole merge. The child's header bytes stay as they were, and
        // SplitOnce writes them afresh if the child is split off again.
        --block->splits;
    }
}

// A block that became whole may let its parent, and so on upward, become whole too.
void MergeBlockUpward(SBlockHeader* block) {
    while ((block->flags & blockflag::kFirst) == 0 && block->splits == 0 && !BlockInUse(block)) {
        SBlockHeader* parent = BlockParent(block);
        // The block is its parent's last child exactly when its order is the parent's order minus
        // the parent's splits; an earlier child has to wait for the later ones. A parent in use
        // keeps its children, since folding them would enlarge the part its holder is taken to own
        // and FreeBlock would credit too many bytes.
        if (BlockInUse(parent) || parent->order != block->order + parent->splits) return;
        MergeTrailingChildren(parent);
        block = parent;
    }
}

SRegionHeader* RegionOfFirstBlock(SBlockHeader* first) {
    return reinterpret_cast<SRegionHeader*>(BlockBytes(first) - kRegionHeaderBytes);
}

bool CheckOneBlock(SBlockHeader* block) {
    if (block->order < kMinBlockOrder || block->order > kMaxBlockOrder) return false;
    // The order has to be checked first: below 10 this unsigned subtraction would wrap and let any
    // split count pass.
    if (block->splits > block->order - kMinBlockOrder) return false;
    const std::uint64_t span = std::uint64_t{1} << block->order;
    if (block->size <= span / 2 || block->size > span) return false;
    if (block->freeBytes != CountFreeBytes(block)) return false;
    for (std::uint32_t i = 1; i <= block->splits; ++i)
        if (!CheckOneBlock(BlockChild(block, i))) return false;
    return true;
}

void LinkPoolSlots(SPoolBlock* block, std::uint32_t count, std::uint32_t stride) {
    std::uint8_t* slots = block->Slots();
    block->block.flags &= static_cast<std::uint8_t>(~blockflag::kSlotsTaken);
    block->live = 0;
    block->firstLive = nullptr;
    block->firstFree = count ? slots : nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The offset is computed in 64 bits, so index times stride can't wrap in a large pool.
        SParticleLinks* links = ParticleLinks(slots + std::uint64_t{i} * stride);
        links->previous = i ? slots + std::uint64_t{i - 1} * stride : nullptr;
        links->next = i + 1 < count ? slots + std::uint64_t{i + 1} * stride : nullptr;
    }
}

} // namespace

void InitRegionHeader(SRegionHeader* header, IMemoryAllocator* allocator, bool useLock) {
    // Bit 0 can carry the flag only because an allocator object is aligned to more than one byte.
    // Without the flag the lock stays uninitialised, so entering or deleting it depends on
    // UsesLock.
    header->allocatorAndLockFlag = reinterpret_cast<std::uintptr_t>(allocator) | (useLock ? 1u : 0u);
    if (useLock) header->lock.Initialize();
}

void InitBlock(SBlockHeader* block, std::uint32_t order) {
    block->order = static_cast<std::uint8_t>(order);
    block->splits = 0;
    block->flags = 0;
    block->zero = 0;
    // Order 31 still fits here: 2^31 is below the 32-bit limit, which is why the shift is done in
    // 64 bits and narrowed afterwards.
    block->freeBytes = block->size = static_cast<std::uint32_t>(std::uint64_t{1} << order);
}

// Children count from 1 and move towards the front: in an order 12 block child 1 starts at 2048
// and child 2 at 1024.
SBlockHeader* BlockChild(SBlockHeader* block, std::uint32_t child) {
    return reinterpret_cast<SBlockHeader*>(BlockBytes(block) + (std::uint64_t{1} << (block->order - child)));
}

// Halves the block's front part. The count rises first because the new child's address and order
// both come from it. The block's own free bytes stay the same, as they include its descendants.
void SplitOnce(SBlockHeader* block) {
    ++block->splits;
    InitBlock(BlockChild(block, block->splits), block->order - block->splits);
}

// Asking a fresh order 12 block for order 10 splits it twice, marks it in use for its front 1024
// bytes and leaves 3072 free. A second such request finds the front taken and gets child 2,
// leaving 2048.
SBlockHeader* AllocateBlock(SBlockHeader* block, std::uint32_t order) {
    if (order > block->order) return nullptr;
    const std::uint64_t bytes = std::uint64_t{1} << order;
    // The count is a sum over scattered pieces, so this rejects hopeless requests early but
    // passing it doesn't promise a fit.
    if (block->freeBytes < bytes) return nullptr;
    std::uint32_t need = block->order - order;
    const std::uint32_t splits = block->splits;
    if (splits == need && !BlockInUse(block)) {
        block->flags |= blockflag::kInUse;
        block->freeBytes -= static_cast<std::uint32_t>(bytes);
        return block;
    }
    if (splits < need && BlockInUse(block)) need = splits; // only the children can serve
    if (splits >= need) {
        // Starts with the smallest child that can hold the request, which keeps the larger ones
        // whole for larger requests. Children past this number are too small.
        for (std::uint32_t i = need; i >= 1; --i) {
            if (SBlockHeader* got = AllocateBlock(BlockChild(block, i), order)) {
                // Charged only once a child has delivered, so a failed search leaves the counts on
                // its path untouched.
                block->freeBytes -= static_cast<std::uint32_t>(bytes);
                return got;
            }
        }
        return nullptr;
    }
    while (block->splits < need) SplitOnce(block);
    // The front part is now exactly 2^order bytes, whatever size it had before the splits.
    block->flags |= blockflag::kInUse;
    block->freeBytes -= static_cast<std::uint32_t>(bytes);
    return block;
}

// 976 bytes plus the 48-byte header just fill order 10, while 977 need order 11.
std::uint32_t PoolBlockOrder(std::uint64_t bytes) {
    for (std::uint32_t order = kMinBlockOrder; order <= kMaxBlockOrder; ++order)
        if ((std::uint64_t{1} << order) >= bytes + kPoolHeaderBytes) return order;
    return 0;
}

SBlockHeader* AllocatePoolBlock(SBlockHeader* regionBlock, std::uint64_t bytes) {
    const std::uint32_t order = PoolBlockOrder(bytes);
    if (order == 0) return nullptr;
    // CreateElementRegion records no free bytes in its dedicated block, so for such a block this
    // answers null.
    if (regionBlock->flags & blockflag::kDedicated) return AllocateBlock(regionBlock, order);
    SRegionHeader* region = FindRegionHeader(regionBlock);
    // The search restarts at the region's first block, so the caller may pass any block of the
    // region.
    SBlockHeader* first = reinterpret_cast<SBlockHeader*>(reinterpret_cast<std::uint8_t*>(region) + kRegionHeaderBytes);
    if (!region->UsesLock()) return AllocateBlock(first, order);
    plat::Lock lock(region->lock);
    return AllocateBlock(first, order);
}

void FreeBlock(SBlockHeader* block) {
    SRegionHeader* region = FindRegionHeader(block);
    const bool locked = region->UsesLock();
    if (locked) region->lock.Enter();
    // Only the front part was held: 4096 bytes split twice give back 1024. This must be read
    // before the merge below, which lowers the split count.
    const std::uint32_t freed = block->size >> block->splits;
    block->flags &= static_cast<std::uint8_t>(~blockflag::kInUse);
    block->freeBytes += freed;
    MergeTrailingChildren(block);
    if (block->flags & blockflag::kFirst) {
        const bool dedicated = (block->flags & blockflag::kDedicated) != 0;
        // The lock is left before the release, because that deletes the lock and frees the memory
        // it lies in. Nothing of the block may be touched after that.
        if (locked) region->lock.Leave();
        if (dedicated) ReleaseRegionHeader(region);
        return;
    }
    MergeBlockUpward(block);
    // Every ancestor gains the freed bytes; a parent made whole by the merge thereby
    // reaches its full size again.
    for (SBlockHeader* at = block; (at->flags & blockflag::kFirst) == 0;) {
        // This climb works even from a block that was just merged away, because merging leaves its
        // order in place.
        at = BlockParent(at);
        at->freeBytes += freed;
    }
    if (locked) region->lock.Leave();
}

// Relies on the topmost block carrying kFirst, the one thing that ends the climb.
SRegionHeader* FindRegionHeader(SBlockHeader* block) {
    while ((block->flags & blockflag::kFirst) == 0) block = BlockParent(block);
    return RegionOfFirstBlock(block);
}

std::uint64_t CountFreeBytes(SBlockHeader* block) {
    // Worked out from flags and split counts, not from the recorded free bytes, so CheckOneBlock
    // can compare the two.
    std::uint64_t free = BlockInUse(block) ? 0 : (std::uint64_t{1} << (block->order - block->splits));
    for (std::uint32_t i = 1; i <= block->splits; ++i) free += CountFreeBytes(BlockChild(block, i));
    return free;
}

std::uint32_t CountBlocks(SBlockHeader* block) {
    std::uint32_t count = 1;
    for (std::uint32_t i = 1; i <= block->splits; ++i) count += CountBlocks(BlockChild(block, i));
    return count;
}

bool CheckBlockTree(SBlockHeader* block) {
    // A block below the first is checked without taking the lock, so a caller that shares the
    // region must hold it already.
    if ((block->flags & blockflag::kFirst) == 0) return CheckOneBlock(block);
    SRegionHeader* region = RegionOfFirstBlock(block);
    if (!region->UsesLock()) return CheckOneBlock(block);
    plat::Lock lock(region->lock);
    return CheckOneBlock(block);
}

void InitPoolBlock(SPoolBlock* block, const std::uint8_t* templateParticle) {
    std::uint32_t particleSize = 0;
    std::memcpy(&particleSize, templateParticle, 4);
    // Uses the part left after splitting: a 4096-byte block split once has 2048 - 48 = 2000 bytes,
    // room for 20 particles of 96. The particle size must not be zero.
    const std::uint32_t bytes = (block->block.size >> block->block.splits) - kPoolHeaderBytes;
    InitPoolSlots(block, templateParticle, bytes / particleSize, particleSize);
}

bool InitPoolSlots(SPoolBlock* block, const std::uint8_t* templateParticle, std::uint32_t capacity,
                   std::uint32_t particleSize) {
    block->capacity = static_cast<std::uint16_t>(capacity);
    block->previous = block->next = nullptr;
    LinkPoolSlots(block, capacity, particleSize);
    for (std::uint32_t i = 0; i < capacity; ++i) {
        std::uint8_t* slot = block->Slots() + std::uint64_t{i} * particleSize;
        // Bytes 8 to 23 hold the links made just above, so the template is copied around them.
        // Nothing past byte 31 of a slot is written here.
        std::memcpy(slot, templateParticle, 8);
        std::memcpy(slot + 24, templateParticle + 24, 8);
    }
    return true;
}

// The stride must be the one the slots were built with, since the stored capacity is reused and
// the slot addresses are computed again.
void ResetPoolSlots(SPoolBlock* block, std::uint32_t stride) {
    // Every instance's play resets its pools right after they were built: nothing to undo.
    if ((block->block.flags & blockflag::kSlotsTaken) != 0) LinkPoolSlots(block, block->capacity, stride);
}

void ResetPoolChain(SPoolBlock* first, std::uint32_t stride) {
    for (SPoolBlock* block = first; block; block = block->next) ResetPoolSlots(block, stride);
}

// An insertion sort on the chain itself: live counts 3, 1, 2 become 1, 2, 3. The strict comparison
// in the walk back is what keeps equal counts in order.
SPoolBlock* SortPoolChain(SPoolBlock* first) {
    if (!first) return nullptr;
    SPoolBlock* keep = (first->block.flags & blockflag::kDedicated) ? first : nullptr;
    SPoolBlock* rest = keep ? first->next : first;
    SPoolBlock* sorted = nullptr; // built in order; each block goes after its last lesser-or-equal
    SPoolBlock* last = nullptr;
    for (SPoolBlock* block = rest; block;) {
        // Read before the block is relinked, as its next pointer is overwritten below.
        SPoolBlock* following = block->next;
        // Walk back from the sorted tail: a chain that is already in order costs one
        // comparison a block.
        SPoolBlock* after = last;
        while (after && after->live > block->live) after = after->previous;
        block->previous = after;
        block->next = after ? after->next : sorted;
        if (block->next) block->next->previous = block;
        else last = block;
        if (after) after->next = block;
        else sorted = block;
        block = following;
    }
    if (!keep) return sorted;
    keep->next = sorted;
    if (sorted) sorted->previous = keep;
    return keep;
}

// Moves the head of the first free list found to the head of that block's live list. When no block
// has a free slot the answer is null and takenFrom isn't written.
std::uint8_t* TakeSlot(SPoolBlock* first, SPoolBlock** takenFrom) {
    SPoolBlock* block = first;
    while (block && !block->firstFree) block = block->next;
    if (!block) return nullptr;
    std::uint8_t* slot = block->firstFree;
    SParticleLinks* links = ParticleLinks(slot);
    // Releasing the slot later doesn't clear this flag, so the next reset rebuilds the lists even
    // if no slot is live by then.
    block->block.flags |= blockflag::kSlotsTaken;
    block->firstFree = links->next;
    if (links->next) ParticleLinks(links->next)->previous = nullptr;
    links->previous = nullptr;
    links->next = block->firstLive;
    if (block->firstLive) ParticleLinks(block->firstLive)->previous = slot;
    block->firstLive = slot;
    // Sets the active, drawable and alive bits together.
    links->state = 7;
    ++block->live;
    *takenFrom = block;
    return slot;
}

} // namespace fzgl
