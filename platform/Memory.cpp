/*
 * Maps and unmaps anonymous memory directly with the kernel and reports the size of physical
 * memory, unless an override is stored.
 */
#include "platform/Memory.h"

#include <atomic>
#include <sys/mman.h>
#include <unistd.h>

namespace plat {

namespace {
std::atomic<std::uint64_t> g_physicalOverride{0};
}

void* AllocateProcessBlock(std::size_t size) {
    if (size == 0) return nullptr;
    // MAP_NORESERVE sets no swap aside, so a large block can be mapped and only partly used.
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// The size must be the one allocated, since munmap is told the range and keeps no record of
// blocks.
void FreeProcessBlock(void* block, std::size_t size) {
    if (block && size) munmap(block, size);
}

std::uint64_t PhysicalMemoryBytes() {
    if (const std::uint64_t o = g_physicalOverride.load()) return o;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying, because the product can exceed a 32-bit long.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

void SetPhysicalMemoryOverride(std::uint64_t bytes) { g_physicalOverride.store(bytes); }

} // namespace plat
