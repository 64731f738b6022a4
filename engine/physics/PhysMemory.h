#pragma once
// Every physics allocation carries one tag; a container with no allocator uses the
// ordinary heap, so a block always goes back to where it came from.
#include <cstdint>
#include <cstdlib>

#include "engine/core/MemoryAllocator.h"

namespace fzgl {

inline constexpr uint32_t kPhysAllocTag = 22;

inline void* PhysAlloc(IMemoryAllocator* allocator, uint64_t size) {
    if (allocator == nullptr) return std::malloc(size);
    return allocator->Alloc(size, S_ALLOC_INFO{kPhysAllocTag, 0, 0});
}

// Null block allocates; on failure null and the old block is untouched.
inline void* PhysRealloc(IMemoryAllocator* allocator, void* block, uint64_t size) {
    if (allocator == nullptr) return std::realloc(block, size);
    return allocator->Realloc(block, size, S_ALLOC_INFO{kPhysAllocTag, 0, 0});
}

inline void PhysFree(IMemoryAllocator* allocator, void* block) {
    if (block == nullptr) return;
    if (allocator == nullptr) {
        std::free(block);
        return;
    }
    allocator->Free(block);
}

}  // namespace fzgl
