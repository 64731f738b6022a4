// SystemHeap's block heap against the C library's malloc/free on one game-like
// trace: mostly small blocks with a tail of large ones (16 B to 64 KB), a steady
// population of live blocks, freed in LIFO or random order.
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

template <typename AllocFn, typename FreeFn>
void ReplayOnce(const Trace& trace, int live, std::vector<void*>& blocks, AllocFn& alloc, FreeFn& release) {
    std::size_t next = 0;
    for (int i = 0; i < live; ++i) blocks[i] = alloc(trace.sizes[next++]);
    for (int i = 0; i < kChurn; ++i) {
        void*& slot = blocks[trace.victims[i]];
        release(slot);
        slot = alloc(trace.sizes[next++]);
        benchmark::DoNotOptimize(slot);
    }
    for (int i = live; i-- > 0;) release(blocks[i]);
}

template <typename AllocFn, typename FreeFn>
void RunTrace(benchmark::State& state, AllocFn alloc, FreeFn release) {
    const int live = static_cast<int>(state.range(0));
    const Trace& trace = GetTrace(live, state.range(1) != 0);
    std::vector<void*> blocks(static_cast<std::size_t>(live));
    // One untimed replay first: the pages of a fresh mapping fault in on first touch.
    ReplayOnce(trace, live, blocks, alloc, release);
    for (auto _ : state) ReplayOnce(trace, live, blocks, alloc, release);
    state.SetItemsProcessed(state.iterations() * (live + 2 * kChurn + live));
}

void BM_BlockHeap(benchmark::State& state) {
    void* region = plat::AllocateProcessBlock(kRegion);
    CBlockHeap heap;
    heap.InitializeOverZeroedMemory(region, kRegion);
    int failed = 0;
    RunTrace(
        state,
        [&](std::uint32_t size) {
            void* p = heap.Alloc(16, size, false);
            failed += p == nullptr;
            return p;
        },
        [&](void* p) { heap.Free(p, false); });
    state.counters["failed"] = failed;
    plat::FreeProcessBlock(region, kRegion);
}

void BM_Malloc(benchmark::State& state) {
    RunTrace(
        state, [](std::uint32_t size) { return std::malloc(size); }, [](void* p) { std::free(p); });
}

// Args: live blocks, LIFO (1) or random (0) free order.
BENCHMARK(BM_BlockHeap)->ArgsProduct({{10000, 50000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc)->ArgsProduct({{10000, 50000}, {1, 0}})->Unit(benchmark::kMillisecond);

} // namespace
