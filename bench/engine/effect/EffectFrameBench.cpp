// The effect frame's two costs beside their natural peers. Registering 10,000
// particles into the display list's depth buckets (and joining them far to near) beside
// std::sort of the same (depth, item) pairs: the buckets are the list's answer to
// sorting. Recording 10,000 billboards (40,000 vertices of 32 bytes) beside memcpy of
// the same 1.28 MB: the recorder's floor is writing the vertices once. Also reported:
// one recording's time on one core.
#include "bench/SideBySide.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "tools/fixtures/NullGraphics.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kItems = 10000;
constexpr std::uint32_t kRecordBytes = 80;

S_CAMERA BenchView() {
    CCamera c;
    c.Set(Vector4{0, 0, 0, 1}, Vector4{0, 0, -1, 1}, Vector4{0, 1, 0, 0}, 0.0f, 1.0f, 0.5f, 200.0f, 1.5f, 0);
    c.Update(true, true);
    return c;
}

struct SFrameBench {
    SFrameBench() : memory(64u << 20), records(std::size_t{kItems} * kRecordBytes), depths(kItems) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> depth(0.01f, 0.99f), place(-20.0f, 20.0f);
        for (std::uint32_t i = 0; i < kItems; ++i) {
            depths[i] = depth(random);
            std::uint8_t* r = &records[std::size_t{i} * kRecordBytes];
            SetEffectU32(r + primrec::kColour, 0xFF808080u);
            SetEffectF32(r + primrec::kSize, 0.5f);
            SetEffectF32(r + primrec::kSecondSize, 0.5f);
            SetEffectF32(r + 40, 1.0f), SetEffectF32(r + 44, 1.0f);
            SetEffectF32(r + primrec::kPosition, place(random));
            SetEffectF32(r + primrec::kPosition + 4, place(random));
            SetEffectF32(r + primrec::kPosition + 8, -depths[i] * 200.0f);
        }
        list = CDX11EffectDisplayList::Create(rig.gfx, 256, kItems, 4 * kItems, 2, &heap, nullptr);
        InitEffectPrimitiveRecorder(&recorder);
        pairs.resize(kItems);
        copy.resize(std::size_t{4} * kItems * sizeof(S_EFFECT_VERTEX));
        source.resize(copy.size(), 0x5A);
    }
    ~SFrameBench() {
        if (list) ReleaseRefLocked(list);
    }
    std::uint8_t* Record(std::uint32_t i) { return &records[std::size_t{i} * kRecordBytes]; }

    fixtures::NullGraphics rig{16ull << 20};
    std::vector<std::uint8_t> memory;
    CSafeMemoryAllocator heap;
    std::vector<std::uint8_t> records;
    std::vector<float> depths;
    std::vector<std::pair<float, void*>> pairs;
    std::vector<std::uint8_t> copy, source;
    S_CAMERA view = BenchView();
    CDX11EffectDisplayList* list = nullptr;
    EffectPrimitiveRecorder recorder;
};

// Ours: a frame's registration and the join, without recording.
bool RegisterFrame(SFrameBench& b) {
    if (!b.list->BeginFrame(1, &b.view, nullptr, nullptr)) return false;
    {
        // As an object's cull registers its particles: one lock for the batch.
        const CDX11EffectDisplayList::CRegistrationScope scope(*b.list);
        for (std::uint32_t i = 0; i < kItems; ++i) b.list->Engine()->Register(b.Record(i), b.depths[i]);
    }
    const bool all = b.list->m_usedEntries == kItems;
    b.list->EndFrame(nullptr);
    return all;
}

bool SortPairs(SFrameBench& b) {
    for (std::uint32_t i = 0; i < kItems; ++i) b.pairs[i] = {b.depths[i], b.Record(i)};
    std::sort(b.pairs.begin(), b.pairs.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    return b.pairs.front().first >= b.pairs.back().first;
}

void BM_RegisterIntoDepthBuckets(benchmark::State& state) {
    SFrameBench bench;
    if (!bench.list) {
        state.SkipWithError("no display list");
        return;
    }
    benchside::RunPair(state, "std_sort", kItems, [&] { return RegisterFrame(bench); }, [&] { return SortPairs(bench); });
}
BENCHMARK(BM_RegisterIntoDepthBuckets);

void BM_RecordBillboards(benchmark::State& state) {
    SFrameBench bench;
    if (!bench.list) {
        state.SkipWithError("no display list");
        return;
    }
    if (!RegisterFrame(bench)) {
        state.SkipWithError("registration failed");
        return;
    }
    // The joined list of the last frame, recorded again and again.
    S_EFFECT_NODE* head = nullptr;
    for (std::uint32_t b = bench.list->m_maxBucket + 1; b-- > 0 && !head;) head = bench.list->m_buckets[b];
    S_EFFECT_DRAW_LIST& out = bench.list->Frame(bench.list->m_currentFrame.load()).list;
    benchside::PairTimes times;
    auto ours = [&] {
        out.frontCount = out.backCount = 0;
        RecordEffectPrimitives(&bench.recorder, head, &out, kItems);
        return out.totalCount == kItems && out.verticesRefused == 0 && out.verticesUsed == 4 * kItems;
    };
    auto peer = [&] {
        std::memcpy(bench.copy.data(), bench.source.data(), bench.copy.size());
        benchmark::DoNotOptimize(bench.copy.data());
        return bench.copy[bench.copy.size() - 1] == 0x5A;
    };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "memcpy", kItems);
    if (state.error_occurred() || state.iterations() == 0) return;
    state.counters["ours_frame_ms"] = times.ours / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_RecordBillboards);

} // namespace
