// SystemHeap's block heap side by side with the C library's malloc/free on one game-like
// trace: mostly small blocks with a tail of large ones (16 B to 64 KB), a steady
// population of live blocks, freed in LIFO or random order.
#include "bench/SideBySide.h"
#include "source/system/BlockHeap.h"

#include "platform/Memory.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr std::uint64_t kRegion = 1ull << 30;
constexpr int kChurn = 100000;

struct Trace {
    std::vector<std::uint32_t> sizes;   // one per allocation
    std::vector<std::uint32_t> victims; // index into the live set, per churn step
};

// Same seed, same trace for both allocators.
const Trace& GetTrace(int live, bool lifo) {
    static std::vector<std::pair<std::pair<int, bool>, Trace>> cache;
    for (auto& [key, trace] : cache)
        if (key.first == live && key.second == lifo) return trace;
    Trace t;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < live + kChurn; ++i) {
        // 90 % from 16..512 B, 10 % log-uniform from 512 B to 64 KB.
        const double u = unit(rng);
        const std::uint32_t size = u < 0.9 ? 16 + static_cast<std::uint32_t>(unit(rng) * 496)
                                           : static_cast<std::uint32_t>(512.0 * std::pow(128.0, unit(rng)));
        t.sizes.push_back(size);
    }
    for (int i = 0; i < kChurn; ++i)
        t.victims.push_back(lifo ? static_cast<std::uint32_t>(live - 1) : static_cast<std::uint32_t>(rng() % live));
    cache.push_back({{live, lifo}, std::move(t)});
    return cache.back().second;
}

// False when an allocation fails; the blocks taken so far are left with the heap.
template <typename AllocFn, typename FreeFn>
bool ReplayOnce(const Trace& trace, int live, std::vector<void*>& blocks, AllocFn& alloc, FreeFn& release) {
    std::size_t next = 0;
    for (int i = 0; i < live; ++i) {
        blocks[i] = alloc(trace.sizes[next++]);
        if (!blocks[i]) return false;
    }
    for (int i = 0; i < kChurn; ++i) {
        void*& slot = blocks[trace.victims[i]];
        release(slot);
        slot = alloc(trace.sizes[next++]);
        if (!slot) return false;
        benchmark::DoNotOptimize(slot);
    }
    for (int i = live; i-- > 0;) release(blocks[i]);
    return true;
}

// One untimed replay of each first: the pages of a fresh mapping fault in on first
// touch.
void BM_BlockHeapVsMalloc(benchmark::State& state) {
    void* region = plat::AllocateProcessBlock(kRegion);
    CBlockHeap heap;
    heap.InitializeOverZeroedMemory(region, kRegion);
    auto alloc = [&](std::uint32_t size) { return heap.Alloc(16, size, false); };
    auto release = [&](void* p) { heap.Free(p, false); };
    auto mallocFn = [](std::uint32_t size) { return std::malloc(size); };
    auto freeFn = [](void* p) { std::free(p); };
    const int live = static_cast<int>(state.range(0));
    const Trace& trace = GetTrace(live, state.range(1) != 0);
    std::vector<void*> blocks(static_cast<std::size_t>(live));
    auto ours = [&] { return ReplayOnce(trace, live, blocks, alloc, release); };
    auto peer = [&] { return ReplayOnce(trace, live, blocks, mallocFn, freeFn); };
    if (!ours() || !peer()) {
        state.SkipWithError("an allocation failed");
    } else {
        benchside::RunPair(state, "malloc", live + 2.0 * kChurn + live, ours, peer);
    }
    plat::FreeProcessBlock(region, kRegion);
}

// Args: live blocks, LIFO (1) or random (0) free order.
BENCHMARK(BM_BlockHeapVsMalloc)->ArgsProduct({{10000, 50000}, {1, 0}})->Unit(benchmark::kMillisecond);

} // namespace
