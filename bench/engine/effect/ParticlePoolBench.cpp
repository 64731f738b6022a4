// A burst of particles spawned into one element's pool and freed again by its update,
// beside its natural peer: a plain index free list over a std::vector of the same
// 128-byte records, taking the same header bytes from the same template.
#include "bench/SideBySide.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "tools/fixtures/EffectElementWriter.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// The offsets used on a record must stay below this size: the last field the peer writes, a
// four-byte index at 112, ends at 116.
constexpr std::uint32_t kParticleBytes = 128;

struct SParticlePoolBench {
    explicit SParticlePoolBench(std::uint32_t burst) : memory(8u << 20), burst(burst) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        fixtures::ParticleElementDesc desc;
        desc.capacity = burst;
        desc.particleSize = kParticleBytes;
        desc.attributes = {{57, 112}};
        desc.program = {{0, 0}};
        const fixtures::ParticleItemDesc item = fixtures::MakeParticleElement(desc);
        // The record is an eight-byte header, total size then kind, followed by the body. A
        // 200-byte body gives a 208-byte record whose first word is 208.
        record.resize(8 + item.body.size());
        fzgl::SetEffectU32(record.data(), static_cast<std::uint32_t>(record.size()));
        fzgl::SetEffectU32(record.data() + 4, static_cast<std::uint32_t>(item.kind));
        std::memcpy(record.data() + 8, item.body.data(), item.body.size());
        fzgl::ResetElement(record.data());
        ok = fzgl::ElementOps(record.data()).createResources(record.data(), &heap) != 0;
        peerRecords.resize(burst);
        peerFree.reserve(burst);
        // Indices go in from high to low so that the first pop yields 0: a burst of 64 pushes 63
        // down to 0. Testing before the decrement ends the unsigned loop without wrapping.
        for (std::uint32_t i = burst; i-- > 0;) peerFree.push_back(i);
    }
    ~SParticlePoolBench() { fzgl::ReleaseElementResources(record.data(), &heap); }

    bool Ours() {
        std::uint8_t* element = record.data();
        std::uint8_t* last = nullptr;
        for (std::uint32_t k = 0; k < burst; ++k) {
            last = fzgl::SpawnParticle(element, nullptr, nullptr, nullptr, nullptr, 0.0f);
            if (!last) return false;
        }
        benchmark::DoNotOptimize(last);
        if (fzgl::CountLiveParticles(element) != burst) return false;
        // The walk only marks particles with state 0 and leaves the links alone, so following next
        // stays valid. The zero-length update below then frees the marked ones, and the pool must
        // be empty again for the next call's count to match the burst.
        for (fzgl::SPoolBlock* b = fzgl::ElementFirstBlock(element); b; b = b->next)
            for (std::uint8_t* p = b->firstLive; p; p = fzgl::ParticleLinks(p)->next) fzgl::ParticleLinks(p)->state = 0;
        fzgl::UpdateElement(element, 0.0f, false);
        return fzgl::CountLiveParticles(element) == 0;
    }

    bool Peer() {
        const std::uint8_t* tpl = fzgl::ElementTemplate(record.data());
        std::vector<std::uint32_t> live;
        live.reserve(burst);
        for (std::uint32_t k = 0; k < burst; ++k) {
            if (peerFree.empty()) return false;
            const std::uint32_t index = peerFree.back();
            peerFree.pop_back();
            std::uint8_t* p = peerRecords[index].data();
            std::memcpy(p + 32, tpl + 32, 32);
            fzgl::SetEffectU32(p + 112, index);
            live.push_back(index);
        }
        benchmark::DoNotOptimize(peerRecords.data());
        if (live.size() != burst) return false;
        // Indices return in the order they were taken, so the direction flips from call to call:
        // the first call takes 0 to 63, the next 63 to 0. The list must end full again, or a later
        // call would run out.
        for (std::uint32_t index : live) peerFree.push_back(index);
        return peerFree.size() == burst;
    }

    // Declared before the heap that is initialised over it, so these bytes outlive the heap when
    // members are destroyed in reverse order.
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    std::uint32_t burst;
    std::vector<std::uint8_t> record;
    bool ok = false;
    std::vector<std::array<std::uint8_t, kParticleBytes>> peerRecords;
    std::vector<std::uint32_t> peerFree;
};

void BM_ParticleBurstSpawnAndFree(benchmark::State& state) {
    SParticlePoolBench bench(static_cast<std::uint32_t>(state.range(0)));
    if (!bench.ok) {
        state.SkipWithError("the pool was not created");
        return;
    }
    benchside::RunPair(state, "index_free_list", static_cast<double>(bench.burst), [&] { return bench.Ours(); },
                       [&] { return bench.Peer(); });
}
BENCHMARK(BM_ParticleBurstSpawnAndFree)->Arg(64)->Arg(512);

} // namespace
