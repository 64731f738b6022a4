#pragma once
// What the element kinds share beyond the operation table: the pool walk, the pools'
// creation and release and the run-time fields every header has. The group kinds,
// whose tail differs from the other kinds', build their operations from these.
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"

#include <cstdint>

namespace fzgl {

class CEffectContainer;
class IMemoryAllocator;

namespace elementshared {

SPoolBlock* BlockCursor(std::uint8_t* element);
void SetBlockCursor(std::uint8_t* element, SPoolBlock* block);
// The shared resource creation (pools or GPU buffers) and release.
std::uint8_t CreatePools(std::uint8_t* element, IMemoryAllocator* allocator);
void ReleasePools(std::uint8_t* element);
// The GPU light kinds' particle buffer (particles and counters, no work buffer): true
// without a device or when it exists.
std::uint8_t CreateLightBuffer(std::uint8_t* element, IMemoryAllocator* allocator);
// Zeroes the header's run-time fields (memory source to callback, GPU fields).
void ClearHeaderRuntime(std::uint8_t* element);
// The container of the particle effect whose block holds the element, or null.
const CEffectContainer* OwningContainer(std::uint8_t* element);
// The fade factor of the block the element links back to; 1 without the link.
float OwningFadeFactor(std::uint8_t* element);

// The walk every update and orphan pass makes: the successor is read before the
// particle is handled, and the cursor names the block of the particle in hand.
template <typename Visit>
void ForEachLiveParticle(std::uint8_t* element, Visit visit) {
    for (SPoolBlock* block = ElementPointer<SPoolBlock>(element, element::kFirstBlock); block;) {
        SPoolBlock* nextBlock = block->next;
        SetBlockCursor(element, block);
        for (std::uint8_t* particle = block->firstLive; particle;) {
            std::uint8_t* following = ParticleLinks(particle)->next;
            visit(particle, block);
            particle = following;
        }
        block = nextBlock;
    }
}

} // namespace elementshared
} // namespace fzgl
