#pragma once
// The three process blocks reserved once at start-up: the engine block, the sub-heap
// block and the block under SystemHeap.
#include <cstdint>

constexpr std::uint64_t kEngineBlockSize = 0x14300000;     // 323 MB
constexpr std::uint64_t kSubHeapBlockSize = 0x2800000;     // 40 MB
constexpr std::uint64_t kLargeHeapBlockSize = 0x80000000;  // 2 GB
constexpr std::uint64_t kSmallHeapBlockSize = 0x40000000;  // 1 GB

struct SSystemMemoryBlocks {
    std::uint64_t block3Size;
    void* block1;
    void* block2;
    void* block3;
    // True while block 3 is exactly as the system handed it out (all zero).
    bool block3Fresh;
};

SSystemMemoryBlocks& GetSystemMemoryBlocks();

// Chooses between the 2 GB and the 1 GB heap block. Set by default; start-up clears
// it on machines with less than 3 GB of memory.
void SetLargeMemoryFlag(bool large);
bool GetLargeMemoryFlag();

// Allocates every block that is still null, in the order 1, 2, 3. True when all
// three exist afterwards: start-up must stop otherwise.
bool SystemMemoryBlocks();
// Frees block 3, 2, 1 and clears the record.
void FreeSystemMemoryBlocks();
