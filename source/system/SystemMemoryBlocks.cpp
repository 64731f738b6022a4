/*
 * Keeps one process-wide record of three large memory blocks and fills or empties it. A block
 * already present is left alone, so a call after a partial failure retries just the missing ones.
 * The size flag is read only when block 3 is allocated, so it must be set before that.
 */
#include "source/system/SystemMemoryBlocks.h"

#include "source/system/SysUtil.h"

#include <atomic>

namespace {

std::atomic<bool> g_largeMemory{true};

void AllocIfNull(void*& block, std::uint64_t size) {
    if (!block && GlobalAllocBlock(size, 1024, &block) != 0) block = nullptr;
}

void FreeAndClear(void*& block) {
    if (block) GlobalFreeBlock(block);
    block = nullptr;
}

} // namespace

SSystemMemoryBlocks& GetSystemMemoryBlocks() {
    static SSystemMemoryBlocks blocks{};
    return blocks;
}

void SetLargeMemoryFlag(bool large) { g_largeMemory.store(large); }
bool GetLargeMemoryFlag() { return g_largeMemory.load(); }

bool SystemMemoryBlocks() {
    SSystemMemoryBlocks& b = GetSystemMemoryBlocks();
    AllocIfNull(b.block1, kEngineBlockSize);
    AllocIfNull(b.block2, kSubHeapBlockSize);
    // Size and fresh mark change only here, so a repeated call does not mark a used block as all
    // zero.
    if (!b.block3) {
        b.block3Size = GetLargeMemoryFlag() ? kLargeHeapBlockSize : kSmallHeapBlockSize;
        AllocIfNull(b.block3, b.block3Size);
        b.block3Fresh = b.block3 != nullptr;
    }
    return b.block1 && b.block2 && b.block3;
}

void FreeSystemMemoryBlocks() {
    SSystemMemoryBlocks& b = GetSystemMemoryBlocks();
    FreeAndClear(b.block3);
    b.block3Size = 0;
    b.block3Fresh = false;
    FreeAndClear(b.block2);
    FreeAndClear(b.block1);
}
