// A 1,000-particle burst from a sphere emitter that spreads its emissions along its
// motion, beside its natural peer: a plain loop that takes the same random draws (three
// for the sphere point, one for the source's count), places the same sphere point and
// writes a particle record of the same size. Also reported: one burst's time on one
// core (a frame's hitch) and the share of our time that the random-number lock takes.
#include "bench/SideBySide.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/Effect.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmissionSource.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/core/ByteArrayInputStream.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kBurstParticles = 1000;

struct SBurstBench {
    SBurstBench() : memory(16u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        fzgl::InstallParticleElementFamily();
        fzgl::InstallParticleEmitterFamilies();
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(1));
        auto& items = desc.containers[0].children[0].block.items;
        fixtures::ParticleEmitterDesc emitter;
        emitter.flags = 0x51; // mode 1, enabled, spread
        fixtures::EmissionSourceDesc source;
        source.rate = fixtures::ScalarConstantCode(1.0f);
        emitter.sources.push_back(source);
        items[fzgl::kEmitterTable].push_back(fixtures::MakeParticleEmitter(emitter));
        items[fzgl::kElementTable].push_back(fixtures::MakeParticleElement(fixtures::MakeAtlasSpriteDesc(kBurstParticles)));
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        fzgl::CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        object = fzgl::CEffectObject::CreateFromStream(&stream, &heap, nullptr);
        if (object) {
            block = static_cast<fzgl::CParticleEffect*>(object->Container(0).GetChild(0))->m_block;
            emitterRecord = fzgl::BlockItem(block, fzgl::kEmitterTable, 0);
            element = fzgl::BlockItem(block, fzgl::kElementTable, 0);
            particleSize = fzgl::EffectU32(fzgl::EffectLinkTarget(element + 20));
        }
        records.assign(std::size_t{kBurstParticles} * particleSize, 0);
    }
    ~SBurstBench() {
        if (object) fzgl::ReleaseEffectRef(object);
    }
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CEffectObject* object = nullptr;
    std::uint8_t* block = nullptr;
    std::uint8_t* emitterRecord = nullptr;
    std::uint8_t* element = nullptr;
    std::uint32_t particleSize = 128;
    std::vector<std::uint8_t> records;
};

// The peer: the sphere's own formula on the same draws, written to a plain array.
bool PlainSphereBurst(SBurstBench& b) {
    const float pi = 3.1415927f;
    for (std::uint32_t i = 0; i < kBurstParticles; ++i) {
        const float a = -pi + fzgl::EffectRandom01() * 2.0f * pi;
        const float c = -1.0f + fzgl::EffectRandom01() * 2.0f;
        const float s = std::sqrt(std::fmax(0.0f, 1.0f - c * c));
        const float r = 100.0f * std::cbrt(fzgl::EffectRandom01());
        const float u = fzgl::EffectRandom01();
        const float p[4] = {r * s * std::sin(a), r * c, r * s * std::cos(a), u < 2.0f ? 1.0f : 0.0f};
        std::uint8_t* record = b.records.data() + std::size_t{i} * b.particleSize;
        std::memcpy(record + 32, p, sizeof(p));
        std::memset(record + 48, 0xFF, 4);
    }
    benchmark::DoNotOptimize(b.records.data());
    return b.records[32 + 12] != 0 || b.records[32 + 15] != 0;
}

bool OurSphereBurst(SBurstBench& b) {
    fzgl::ResetElement(b.element);
    fzgl::SetEffectF32(b.emitterRecord + fzgl::emitter::kFraction, 0.0f);
    fzgl::EmissionStep(b.emitterRecord, static_cast<float>(kBurstParticles), 1.0f / 60.0f);
    return fzgl::CountLiveParticles(b.element) == kBurstParticles;
}

void BM_SphereEmitterBurst(benchmark::State& state) {
    SBurstBench bench;
    if (!bench.object) {
        state.SkipWithError("the effect did not load");
        return;
    }
    benchside::PairTimes times;
    auto ours = [&] { return OurSphereBurst(bench); };
    auto peer = [&] { return PlainSphereBurst(bench); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "plain_loop", kBurstParticles);
    if (state.error_occurred() || state.iterations() == 0) return;
    // The lock's share: the same number of locked draws, timed alone.
    const auto t0 = benchside::Clock::now();
    float sink = 0.0f;
    for (std::uint32_t i = 0; i < 4 * kBurstParticles; ++i) sink += fzgl::EffectRandom01();
    const auto t1 = benchside::Clock::now();
    benchmark::DoNotOptimize(sink);
    const double oursPerBurst = times.ours / static_cast<double>(state.iterations());
    state.counters["ours_burst_ms"] = oursPerBurst * 1e3;
    state.counters["random_lock_share"] = benchside::Seconds(t0, t1) / oursPerBurst;
}
BENCHMARK(BM_SphereEmitterBurst);

} // namespace
