#pragma once
// Making and giving back block regions: a shared region behind its own lock (the
// effect system's particle allocator) and a dedicated one that is a single pool block
// for one element, used without a lock by that element's thread. Also the release of
// one particle slot and of a whole chain of pool blocks.
#include "engine/effect/element/BlockAllocator.h"

namespace fzgl {

// The region's first block, or null.
SBlockHeader* CreateLockedRegion(IMemoryAllocator* allocator, std::uint32_t size);
// A pinned pool block for `count` particles of the element, or null.
SPoolBlock* CreateElementRegion(IMemoryAllocator* allocator, std::uint8_t* element, std::uint32_t count);
void ReleaseRegion(SBlockHeader* block);
void ReleaseRegionHeader(SRegionHeader* header);
void FreeBlockChain(SPoolBlock* first);
// Answers 0xFFFF, the particle free routine's result.
std::uint16_t ReleaseSlot(SPoolBlock* block, std::uint8_t* slot);

} // namespace fzgl
