// Creating and releasing an effect object from loaded data, beside its natural peer:
// one allocation of the same bytes and a copy of them. The data is verified once at
// load, outside the timed loop, as the game does.
#include "bench/SideBySide.h"
#include "engine/core/ByteArrayInputStream.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "tools/fixtures/EffectDataWriter.h"

#include <cstring>
#include <vector>

namespace {

struct SEffectObjectBench {
    explicit SEffectObjectBench(std::uint32_t blockBytes) : memory(16u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        fixtures::EffectDataDesc desc;
        // The spawn point's shape: two containers of two particle effects each.
        for (int c = 0; c < 2; ++c) {
            desc.containers.push_back(fixtures::MakeEffectContainer(2, {0.0f, 0.0f, -1.0f, 1}));
            for (auto& child : desc.containers.back().children) {
                child.block.fadeMode = 1;
                child.block.fadeDuration = 1.0f;
                child.block.trailingBytes = blockBytes;
            }
        }
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        data = fzgl::CEffectData::CreateEffectData(&stream, &heap);
    }
    ~SEffectObjectBench() {
        if (data) data->Destroy();
    }
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CEffectData* data = nullptr;
};

// range(0): bytes each block carries beyond its header, standing for the item records
// of a real effect (a few kilobytes); 0 times the object's fixed cost alone.
void BM_EffectObjectCreateRelease(benchmark::State& state) {
    SEffectObjectBench bench(static_cast<std::uint32_t>(state.range(0)));
    if (!bench.data) {
        state.SkipWithError("the data did not load");
        return;
    }
    const std::uint32_t size = bench.data->GetImageSize();
    benchside::RunPair(
        state, "alloc_copy", 1.0,
        [&] {
            fzgl::CEffectObject* object = fzgl::CEffectObject::CreateFromData(bench.data, &bench.heap, nullptr);
            if (!object || object->GetContainerCount() != 2 || object->Container(1).m_childCount != 2) return false;
            fzgl::ReleaseEffectRef(object);
            return true;
        },
        [&] {
            void* copy = bench.heap.AllocAligned(size, 16, fzgl::S_ALLOC_INFO{9, 0, 0});
            if (!copy) return false;
            std::memcpy(copy, bench.data->GetImage(), size);
            benchmark::DoNotOptimize(copy);
            const bool same = static_cast<std::uint8_t*>(copy)[size - 1] == bench.data->GetImage()[size - 1];
            bench.heap.Free(copy);
            return same;
        });
}
BENCHMARK(BM_EffectObjectCreateRelease)->Arg(0)->Arg(4096);

} // namespace
