#pragma once
// The effect system takes its arenas from the system heap: the benchmarks lay one once.
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <cstddef>

namespace effectbench {

inline bool EnsureSystemHeap() {
    static const bool ready = [] {
        constexpr std::size_t kSize = 128u << 20;
        void* block = plat::AllocateProcessBlock(kSize);
        return block != nullptr && SystemHeap::Instance().InitializeOverZeroedMemory(block, kSize);
    }();
    return ready;
}

} // namespace effectbench
