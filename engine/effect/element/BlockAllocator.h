#pragma once
// Particle memory: regions taken once from an engine allocator and divided as a buddy
// tree of power-of-two blocks, and pool blocks (a 48-byte header, then fixed-size
// particle slots on a free list and a live list). Blocks are records in memory the
// engine owns, so they are plain structs; every size and order is checked where it
// comes from the effect data, never here.
#include <cstdint>

#include "platform/Sync.h"

namespace fzgl {

class IMemoryAllocator;

namespace blockflag {
constexpr std::uint8_t kFirst = 1;     // the region header lies 64 bytes before the block
constexpr std::uint8_t kInUse = 2;
constexpr std::uint8_t kDedicated = 4; // the region holds only this block; pool blocks: pinned
// Pool blocks: a slot has left the free list since the lists were last built, so a reset
// must build them again; until then they are as a build leaves them.
constexpr std::uint8_t kSlotsTaken = 8;
} // namespace blockflag

constexpr std::uint32_t kMinBlockOrder = 10;
constexpr std::uint32_t kMaxBlockOrder = 31;
constexpr std::uint32_t kRegionHeaderBytes = 64;
constexpr std::uint32_t kPoolHeaderBytes = 48;

struct SBlockHeader {
    std::uint8_t order;  // spans 2^order bytes
    std::uint8_t splits; // children split off: child i at this + 2^(order - i)
    std::uint8_t flags;
    std::uint8_t zero;
    std::uint32_t freeBytes; // this block and its descendants
    std::uint32_t size;
};
static_assert(sizeof(SBlockHeader) == 12);

// The first 24 bytes of every particle while it sits on a pool list.
struct SParticleLinks {
    std::uint16_t word0[3];
    std::uint16_t state; // bit 0 active, 1 drawable, 2 alive
    std::uint8_t* previous;
    std::uint8_t* next;
};
static_assert(sizeof(SParticleLinks) == 24);
// The state bit a cull reads before it offers a particle to be drawn, and where the
// particle's draw record starts after its links.
inline constexpr std::uint16_t kParticleStateDrawable = 2;
inline constexpr std::uint32_t kParticleDrawPart = 32;

struct SPoolBlock {
    SBlockHeader block;
    std::uint16_t capacity;
    std::uint16_t live;
    SPoolBlock* previous; // the element's chain
    SPoolBlock* next;
    std::uint8_t* firstFree;
    std::uint8_t* firstLive;
    std::uint8_t* Slots() { return reinterpret_cast<std::uint8_t*>(this) + kPoolHeaderBytes; }
};
static_assert(sizeof(SPoolBlock) == kPoolHeaderBytes);

// 64 bytes before a region's first block. The lock flag rides in bit 0 of the
// allocator word: the platform lock fills the rest of the header.
struct SRegionHeader {
    plat::CriticalSection lock;
    std::uintptr_t allocatorAndLockFlag;
    IMemoryAllocator* Allocator() const {
        return reinterpret_cast<IMemoryAllocator*>(allocatorAndLockFlag & ~std::uintptr_t{1});
    }
    bool UsesLock() const { return (allocatorAndLockFlag & 1u) != 0; }
};
static_assert(sizeof(SRegionHeader) == kRegionHeaderBytes);

inline SParticleLinks* ParticleLinks(std::uint8_t* particle) { return reinterpret_cast<SParticleLinks*>(particle); }

void InitRegionHeader(SRegionHeader* header, IMemoryAllocator* allocator, bool useLock);
void InitBlock(SBlockHeader* block, std::uint32_t order);
void SplitOnce(SBlockHeader* block);
SBlockHeader* BlockChild(SBlockHeader* block, std::uint32_t child);
SBlockHeader* AllocateBlock(SBlockHeader* block, std::uint32_t order);
// The smallest order >= 10 whose block holds `bytes` plus the pool header; 0 when no
// order up to 31 does.
std::uint32_t PoolBlockOrder(std::uint64_t bytes);
// Takes the region lock unless the block is a dedicated region's.
SBlockHeader* AllocatePoolBlock(SBlockHeader* regionBlock, std::uint64_t bytes);
// Merges what became free; a dedicated region goes back to its allocator.
void FreeBlock(SBlockHeader* block);
SRegionHeader* FindRegionHeader(SBlockHeader* block);
std::uint64_t CountFreeBytes(SBlockHeader* block);
std::uint32_t CountBlocks(SBlockHeader* block);
// The whole tree under a region's first block: orders, split counts, sizes and the
// recorded free bytes.
bool CheckBlockTree(SBlockHeader* block);

// Pool blocks. The template particle starts with its u32 size; its 64-bit words 0
// and 3 go into every slot (words 1 and 2 are the list links).
void InitPoolBlock(SPoolBlock* block, const std::uint8_t* templateParticle);
bool InitPoolSlots(SPoolBlock* block, const std::uint8_t* templateParticle, std::uint32_t capacity,
                   std::uint32_t particleSize);
void ResetPoolSlots(SPoolBlock* block, std::uint32_t stride);
void ResetPoolChain(SPoolBlock* first, std::uint32_t stride);
std::uint8_t* TakeSlot(SPoolBlock* first, SPoolBlock** takenFrom);
// Reorders the chain from `first` on by live count, ascending, so spawns fill the
// emptiest blocks last and the fullest ones drain first; equal counts keep their
// order. A pinned first block stays where it is (the element's pool starts with it).
// Answers the chain's new first block.
SPoolBlock* SortPoolChain(SPoolBlock* first);

} // namespace fzgl
