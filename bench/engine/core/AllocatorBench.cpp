// The engine heap side by side with glibc malloc/free on one game-like trace: mostly small
// blocks, a tail up to 64 KB, a live set of 10k or 50k blocks, freed either newest
// first or in random order. Also the locked system allocator under four threads and
// the cost of a locked reference-count pair against a bare atomic.
#include "bench/SideBySide.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/System.h"
#include "platform/Memory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace fzgl;

constexpr S_ALLOC_INFO kInfo = {4, 0, 0};
constexpr S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
constexpr std::uint64_t kArenaBytes = std::uint64_t{512} << 20;

struct Op {
    std::uint32_t size; // 0: free the live block at slot
    std::uint32_t slot;
};

std::uint32_t GameLikeSize(std::mt19937& rng) {
    const std::uint32_t r = rng() % 100;
    if (r < 80) return 16 + rng() % 241;     // 16..256
    if (r < 95) return 257 + rng() % 3840;   // ..4 KB
    return 4097 + rng() % (65536 - 4096);    // ..64 KB
}

// Fills the live set, then churns: each step frees one block (the newest, or one at
// random) and allocates a fresh one in its place; finally frees everything.
std::vector<Op> MakeTrace(std::uint32_t live, bool lifo, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Op> ops;
    std::vector<std::uint32_t> order; // slots in allocation order (for LIFO)
    for (std::uint32_t i = 0; i < live; ++i) {
        ops.push_back({GameLikeSize(rng), i});
        order.push_back(i);
    }
    for (std::uint32_t step = 0; step < live * 2; ++step) {
        std::uint32_t slot;
        if (lifo) {
            // Free a short burst of the newest blocks, then refill them.
            const std::uint32_t burst = 1 + rng() % 8;
            for (std::uint32_t k = 0; k < burst; ++k) ops.push_back({0, order[order.size() - 1 - k]});
            for (std::uint32_t k = burst; k-- > 0;) ops.push_back({GameLikeSize(rng), order[order.size() - 1 - k]});
            step += burst - 1;
            continue;
        }
        slot = rng() % live;
        ops.push_back({0, slot});
        ops.push_back({GameLikeSize(rng), slot});
    }
    for (std::uint32_t i = 0; i < live; ++i) ops.push_back({0, lifo ? live - 1 - i : i});
    return ops;
}

const std::vector<Op>& Trace(std::uint32_t live, bool lifo) {
    static std::vector<Op> traces[2][2];
    std::vector<Op>& t = traces[live > 20000][lifo];
    if (t.empty()) t = MakeTrace(live, lifo, 99 + live);
    return t;
}

// False when an allocation fails; the blocks taken so far stay with the heap, which
// the benchmark then abandons.
template <class AllocFn, class FreeFn>
bool PlayTrace(const std::vector<Op>& ops, std::vector<void*>& slots, AllocFn& alloc, FreeFn& free) {
    for (const Op& op : ops) {
        if (op.size) {
            slots[op.slot] = alloc(op.size);
            if (!slots[op.slot]) return false;
            // Touch the block as a caller would.
            static_cast<volatile unsigned char*>(slots[op.slot])[0] = 1;
        } else {
            free(slots[op.slot]);
        }
    }
    return true;
}

auto GlibcAlloc = [](std::uint32_t n) { return std::malloc(n); };
auto GlibcFree = [](void* p) { std::free(p); };

// One untimed pass of each first: both heaps then run over memory the process already
// has, so first-touch page faults of a fresh mapping are not what is measured.
void BM_EngineHeapVsGlibc(benchmark::State& state) {
    static void* block = plat::AllocateProcessBlock(kArenaBytes);
    CMemoryAllocator heap;
    heap.Initialize(block, kArenaBytes, 4, 4, 16);
    auto alloc = [&](std::uint32_t n) { return heap.Alloc(n, kInfo); };
    auto free = [&](void* p) { heap.Free(p); };
    const auto live = static_cast<std::uint32_t>(state.range(0));
    const std::vector<Op>& ops = Trace(live, state.range(1) != 0);
    std::vector<void*> slots(live);
    auto ours = [&] { return PlayTrace(ops, slots, alloc, free); };
    auto peer = [&] { return PlayTrace(ops, slots, GlibcAlloc, GlibcFree); };
    if (!ours() || !peer()) {
        state.SkipWithError("an allocation failed");
    } else {
        benchside::RunPair(state, "glibc", static_cast<double>(ops.size()), ours, peer);
    }
    heap.Terminate();
}
BENCHMARK(BM_EngineHeapVsGlibc)
    ->ArgsProduct({{10000, 50000}, {1, 0}})
    ->ArgNames({"live", "lifo"})
    ->Unit(benchmark::kMillisecond);

// One or four threads, each with its own 10k-block trace over one shared allocator.
// The system object (and its heap) is made once and kept for the whole run.
CDX11System* BenchSystem() {
    static CDX11System* system = [] {
        void* block = plat::AllocateProcessBlock(kArenaBytes);
        return CreateSystemInBlock(block, kArenaBytes, &kNoFileSystem);
    }();
    return system;
}

// Every thread plays its side of a step at about the same time as the others (the
// steps are of equal work), so each side mostly meets its own kind of contention.
void BM_SafeAllocatorVsGlibcThreads(benchmark::State& state) {
    IMemoryAllocator* heap = BenchSystem()->m_allocator;
    static std::vector<Op> traces[4];
    std::vector<Op>& ops = traces[state.thread_index() % 4];
    if (ops.empty()) ops = MakeTrace(10000, false, 7 + static_cast<std::uint32_t>(state.thread_index()));
    std::vector<void*> slots(10000);
    auto alloc = [heap](std::uint32_t n) { return heap->Alloc(n, kInfo); };
    auto free = [heap](void* p) { heap->Free(p); };
    auto ours = [&] { return PlayTrace(ops, slots, alloc, free); };
    auto peer = [&] { return PlayTrace(ops, slots, GlibcAlloc, GlibcFree); };
    if (!ours() || !peer()) {
        state.SkipWithError("an allocation failed");
        return;
    }
    benchside::RunPair(state, "glibc", static_cast<double>(ops.size()), ours, peer);
}
BENCHMARK(BM_SafeAllocatorVsGlibcThreads)->Threads(1)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// A locked reference-count pair against a bare atomic pair, 1,000 of each a step.
void BM_LockedRefVsAtomicPair(benchmark::State& state) {
    constexpr int kPairs = 1000;
    static std::atomic<std::uint32_t> count{1};
    static CDX11CriticalSection* object = nullptr;
    if (state.thread_index() == 0) object = BenchSystem()->CreateCriticalSection();
    // Threads start their loops only after thread 0's setup (the library's barrier).
    auto ours = [&] {
        if (!object) return false;
        for (int i = 0; i < kPairs; ++i) {
            AddRefLocked(object);
            benchmark::DoNotOptimize(ReleaseRefLocked(object));
        }
        return true;
    };
    auto peer = [&] {
        for (int i = 0; i < kPairs; ++i) {
            count.fetch_add(1, std::memory_order_acq_rel);
            benchmark::DoNotOptimize(count.fetch_sub(1, std::memory_order_acq_rel));
        }
        return true;
    };
    benchside::RunPair(state, "atomic", kPairs, ours, peer);
    if (state.thread_index() == 0 && object) ReleaseRefLocked(object);
}
BENCHMARK(BM_LockedRefVsAtomicPair)->Threads(1)->Threads(4);

} // namespace
