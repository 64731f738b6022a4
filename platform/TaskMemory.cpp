#include "platform/TaskMemory.h"

#include <cstdlib>

namespace plat {

void* TaskMemAlloc(std::size_t bytes) {
    // A zero-byte request still answers a block the caller may free.
    return std::aligned_alloc(16, bytes == 0 ? 16 : (bytes + 15) & ~static_cast<std::size_t>(15));
}

void TaskMemFree(void* block) { std::free(block); }

} // namespace plat
