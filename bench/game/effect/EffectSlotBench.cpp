// One effect build's memory through the slot allocator beside glibc: the block sizes a
// generated effect's build asks for (recorded once from the thrown stone's effect),
// taken in a freshly opened slot and given back by freeing the first, against malloc
// and free, and calloc and free, of the same sizes. Beside it: the same through a slot
// whose free clears the whole 64 KiB rather than the used prefix.
#include "bench/SideBySide.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/MemoryHeap.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/ForceField.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "game/effect/EffFixedSizeAllocator.h"
#include "tools/datagen/EffectFileWriter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr fzgl::S_ALLOC_INFO kInfo{9, 0, 0};

// Hands every ask to a heap and keeps its size.
class CRecordingAllocator final : public fzgl::CMemoryAllocator {
public:
    void* Alloc(std::uint64_t size, const fzgl::S_ALLOC_INFO& info) override {
        sizes.push_back(size);
        return CMemoryAllocator::Alloc(size, info);
    }
    std::vector<std::uint64_t> sizes;
};

std::vector<std::uint64_t> RecordBuildSizes() {
    std::vector<datagen::EffectSource> sources;
    std::string error;
    if (!datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) return {};
    fzgl::InstallParticleElementFamily();
    fzgl::InstallParticleEmitterFamilies();
    fzgl::InstallForceFieldFamily();
    static std::vector<std::uint8_t> memory(8u << 20);
    CRecordingAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    for (const datagen::EffectSource& s : sources) {
        if (s.id != 1) continue;
        fixtures::Bytes bytes = fixtures::WriteEffectData(s.desc);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        fzgl::CEffectData* data = fzgl::CEffectData::CreateEffectData(&stream, &heap);
        if (data == nullptr) return {};
        heap.sizes.clear();
        fzgl::CEffectObject* object = fzgl::CEffectObject::CreateFromData(data, &heap, nullptr);
        std::vector<std::uint64_t> sizes = heap.sizes;
        if (object != nullptr) fzgl::ReleaseEffectRef(object);
        data->Destroy();
        return object != nullptr ? sizes : std::vector<std::uint64_t>{};
    }
    return {};
}

struct SSlotBench {
    SSlotBench() : sizes(RecordBuildSizes()), arena(static_cast<std::uint8_t*>(std::aligned_alloc(16, kArena))) {
        slots.SetSlotSize(0x10000);
        slots.Initialize(arena, kArena);
        blocks.resize(sizes.size());
    }
    ~SSlotBench() {
        slots.Detach();
        std::free(arena);
    }
    bool Slot(bool clearWhole) {
        if (!slots.OpenSlot()) return false;
        void* first = nullptr;
        for (std::uint64_t size : sizes) {
            void* block = slots.Alloc(size, kInfo);
            if (block == nullptr) return false;
            if (first == nullptr) first = block;
        }
        if (clearWhole) std::memset(first, 0, 0x10000);
        slots.Free(first);
        return slots.GetOpenSlots() == 0;
    }
    bool Glibc(bool zeroed) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            blocks[i] = zeroed ? std::calloc(1, sizes[i]) : std::malloc(sizes[i]);
            if (blocks[i] == nullptr) return false;
        }
        benchmark::DoNotOptimize(blocks.data());
        for (void* b : blocks) std::free(b);
        return true;
    }
    static constexpr std::uint64_t kArena = 12u << 20;
    std::vector<std::uint64_t> sizes;
    std::uint8_t* arena;
    Effect::CEffFixedSizeAllocator slots;
    std::vector<void*> blocks;
};

void Setup(benchmark::State& state, const SSlotBench& bench) {
    if (bench.sizes.empty()) state.SkipWithError("no recorded build");
    state.counters["blocks"] = static_cast<double>(bench.sizes.size());
}

void BM_EffectBuildInASlotVersusMalloc(benchmark::State& state) {
    SSlotBench bench;
    Setup(state, bench);
    benchside::RunPair(state, "malloc_free", 1, [&] { return bench.Slot(false); }, [&] { return bench.Glibc(false); });
}
BENCHMARK(BM_EffectBuildInASlotVersusMalloc);

void BM_EffectBuildInASlotVersusCalloc(benchmark::State& state) {
    SSlotBench bench;
    Setup(state, bench);
    benchside::RunPair(state, "calloc_free", 1, [&] { return bench.Slot(false); }, [&] { return bench.Glibc(true); });
}
BENCHMARK(BM_EffectBuildInASlotVersusCalloc);

// Clearing all 64 KiB at the free, as the slot's whole payload.
void BM_EffectBuildInAWhollyClearedSlotVersusMalloc(benchmark::State& state) {
    SSlotBench bench;
    Setup(state, bench);
    benchside::RunPair(state, "malloc_free", 1, [&] { return bench.Slot(true); }, [&] { return bench.Glibc(false); });
}
BENCHMARK(BM_EffectBuildInAWhollyClearedSlotVersusMalloc);

} // namespace
