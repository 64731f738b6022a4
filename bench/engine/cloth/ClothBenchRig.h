#pragma once
// The cloth benchmarks' device and heap: a null graphics device to load models on and
// a 64 MiB heap for the model data, the sets and their objects.
#include "engine/core/SafeMemoryAllocator.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstdint>
#include <vector>

struct SClothBenchRig {
    SClothBenchRig() : device(64ull << 20), memory(64u << 20) { heap.Initialize(memory.data(), memory.size(), 4, 4, 20); }
    fixtures::NullGraphics device;
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};
