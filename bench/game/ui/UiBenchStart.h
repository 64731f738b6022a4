#pragma once
// What every UI benchmark stands on: the graphics device and the system heap, in the
// small-memory layout the game starts with.
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/BlockHeap.h"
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

// A menu benchmark's ground without a device: a system heap of its own, the list
// element pool and the menu value pool, all given back when it goes. Ready() is false,
// with the benchmark skipped, when the heap cannot be had.
class MenuBenchHeap {
public:
    MenuBenchHeap(benchmark::State& state, std::size_t heapBytes, std::uint32_t elements, std::uint32_t values)
        : m_heap(std::aligned_alloc(64, heapBytes)), m_elements(elements) {
        m_ready = m_heap != nullptr && SystemHeap::Instance().Initialize(m_heap, heapBytes) && CreateMenuValuePool(values);
        if (!m_ready) {
            state.SkipWithError("no heap for the value pool");
            return;
        }
        SetListElementPool(static_cast<std::uint32_t>(m_elements.size()), m_elements.data());
    }
    ~MenuBenchHeap() {
        if (m_ready) {
            ClearListElementPool();
            DestroyMenuValuePool();
            SystemHeap::Reset();
        }
        std::free(m_heap);
    }
    MenuBenchHeap(const MenuBenchHeap&) = delete;
    MenuBenchHeap& operator=(const MenuBenchHeap&) = delete;
    bool Ready() const { return m_ready; }

private:
    void* m_heap;
    std::vector<CListElement> m_elements;
    bool m_ready = false;
};

} // namespace uibench
