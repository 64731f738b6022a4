// A colour command on an element of 10,000 live sprites (the game's colour override can
// send one every frame): the whole colour carried to every particle in proportion, its
// bytes and the red and green floats, beside a plain loop scaling the same bytes and
// floats of 10,000 records. Run it under taskset for one core.
#include "bench/SideBySide.h"
#include "bench/engine/effect/ElementBenchRecord.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/data/EffectParam.h"
#include "engine/effect/element/ElementCommands.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "tools/fixtures/EffectElementWriter.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kParticles = 10000;
constexpr std::uint32_t kBytes = 128;
// Byte offsets of the two floats inside each 128-byte particle; the attribute list below and the
// spawn loop must both use them.
constexpr std::int32_t kRed = 64, kGreen = 68;

// The constructor fills an element and a peer array with the same shades, and Ours and Peer then
// each move their own copy between base 200 and base 100. ok turns true only after every particle
// has spawned, so an early return leaves it false and the benchmark is skipped.
struct SColourCommandBench {
    SColourCommandBench() : memory(16u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        fixtures::ParticleElementDesc desc = fixtures::MakeAtlasSpriteDesc(kParticles);
        desc.particleSize = kBytes;
        desc.attributes = {{57, 112}, {36, kRed}, {37, kGreen}};
        desc.colour = {200, 200, 200, 255};
        if (!benchelement::BuildElement(desc, record, &heap)) return;
        std::uint8_t* e = record.data();
        peer.assign(kParticles, SPeerRecord{});
        for (std::uint32_t i = 0; i < kParticles; ++i) {
            std::uint8_t* p = fzgl::SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
            if (!p) return;
            // Shades run from 100 to 199 and repeat, so particle 250 gets 150, which is three
            // quarters of the base 200.
            const std::uint8_t shade = static_cast<std::uint8_t>(100 + i % 100);
            p[48] = p[49] = p[50] = shade, p[51] = 255;
            fzgl::SetEffectF32(p + kRed, shade / 255.0f);
            fzgl::SetEffectF32(p + kGreen, shade / 255.0f);
            std::memset(peer[i].colour, shade, 3);
            peer[i].colour[3] = 255;
            peer[i].red = peer[i].green = shade / 255.0f;
        }
        ok = fzgl::CountLiveParticles(e) == kParticles;
    }
    ~SColourCommandBench() { fzgl::ReleaseElementResources(record.data(), &heap); }

    // Every call swaps the base between two colours, so each carries a real change.
    bool Ours() {
        flip = !flip;
        // Grey 100 or grey 200, both with alpha 255. The element starts at 200 and flip starts
        // false, so the first call already changes the base.
        const std::uint32_t colour = flip ? 0xFF646464u : 0xFFC8C8C8u;
        S_EFFECT_PARAM_VALUE value = fzgl::MakeEffectParamWord(15, fzgl::kParamFormatInteger, colour);
        void* slot = &value;
        fzgl::ElementOps(record.data()).handleCommand(record.data(), 0x9506, &slot);
        // The three colour bytes are equal, so checking one of them is enough to tell which base
        // was taken.
        return fzgl::ElementTemplate(record.data())[50] == (flip ? 100 : 200);
    }
    bool Peer() {
        peerFlip = !peerFlip;
        // The peer keeps its own flag, so its direction never depends on how often Ours has run.
        const std::uint32_t from = peerFlip ? 200 : 100, to = peerFlip ? 100 : 200;
        const float scale = static_cast<float>(to) / static_cast<float>(from);
        for (SPeerRecord& r : peer) {
            for (int c = 0; c < 3; ++c) {
                // Multiplying before dividing keeps the fraction: 150 * 100 / 200 gives 75, while
                // 100 / 200 first would give 0. An odd shade loses its low bit once (151, 75, 150)
                // and then repeats without drift.
                const std::uint32_t b = r.colour[c] * to / from;
                r.colour[c] = static_cast<std::uint8_t>(b > 255u ? 255u : b);
            }
            r.red *= scale;
            r.green *= scale;
        }
        benchmark::DoNotOptimize(peer.data());
        return true;
    }

    using S_EFFECT_PARAM_VALUE = fzgl::S_EFFECT_PARAM_VALUE;
    struct SPeerRecord {
        std::uint8_t colour[4];
        float red, green;
    };
    // Declared before heap, which works inside this buffer, so it is destroyed after it.
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    std::vector<std::uint8_t> record;
    std::vector<SPeerRecord> peer;
    bool flip = false, peerFlip = false, ok = false;
};

void BM_ColourCommandOnLiveParticles(benchmark::State& state) {
    SColourCommandBench bench;
    if (!bench.ok) {
        state.SkipWithError("the element was not built");
        return;
    }
    benchside::RunPair(state, "plain_loop", static_cast<double>(kParticles), [&] { return bench.Ours(); },
                       [&] { return bench.Peer(); });
}
BENCHMARK(BM_ColourCommandOnLiveParticles)->Unit(benchmark::kMicrosecond);

} // namespace
