#pragma once
// The system heap the fuzz targets' tables live in: laid once over a private block.
#include "fuzz/FuzzProcessBlock.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <cstddef>
#include <cstdlib>

// Aborts when the heap cannot be laid; later calls do nothing.
inline void EnsureFuzzSystemHeap(std::size_t size) {
    static const bool ready = [size] {
        void* block = OvtFuzzProcessBlock(size);
        return block != nullptr && SystemHeap::Instance().InitializeOverZeroedMemory(block, size);
    }();
    if (!ready) std::abort();
}
