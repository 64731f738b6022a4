#pragma once
// Large process memory blocks and the machine's memory size.
#include <cstddef>
#include <cstdint>

namespace plat {

// Anonymous mappings: fresh pages read as zero and cost nothing until touched.
// Answers null when the block cannot be had.
void* AllocateProcessBlock(std::size_t size);
void FreeProcessBlock(void* block, std::size_t size);

// Physical memory in bytes; 0 when it cannot be read. A non-zero override (tests)
// is answered instead.
std::uint64_t PhysicalMemoryBytes();
void SetPhysicalMemoryOverride(std::uint64_t bytes);

} // namespace plat
