#pragma once
// What every UI benchmark stands on: the graphics device and the system heap, in the
// small-memory layout the game starts with.
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace uibench {

// False, with the benchmark skipped, when the device or the heap cannot be had.
inline bool StartUiBench(const gfxbench::GfxBenchDevice& device, benchmark::State& state) {
    SetLargeMemoryFlag(false);
    if (!device.gfx || !SystemMemoryBlocks() || !SystemHeap::Initialize()) {
        state.SkipWithError("no device or heap");
        return false;
    }
    return true;
}

// The frame's draw list; null, with the benchmark skipped, when it cannot be made.
inline CPrimDrawList* StartUiDrawList(benchmark::State& state) {
    CPrimDrawList* list = CPrimDrawList::Create();
    if (!list) state.SkipWithError("no draw list");
    return list;
}

} // namespace uibench
