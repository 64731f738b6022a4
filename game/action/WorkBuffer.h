#pragma once
// Work buffers of the action system, served by three tiers in order: the sub-heap's
// first-chance pool, the sub-heap allocator, then SystemHeap.
#include <cstdint>

enum class EWorkBufferTier { None, FirstChance, SubHeap, SystemHeap };

// Null for size 0 or when every tier is exhausted.
void* WorkBufferAlloc(std::uint64_t size);
// Returns the block to the tier that served it; null is ignored.
void WorkBufferFree(void* block);
// The tier a block of WorkBufferAlloc came from.
EWorkBufferTier WorkBufferTierOf(const void* block);
