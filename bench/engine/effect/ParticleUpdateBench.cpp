// The particle update: one sprite element's step over its live particles with the life
// test, two curve-of-life operators (size and a faded alpha byte), integrating motion
// with gravity and linear drag and an atlas pattern, beside a plain branch-free
// structure-of-arrays loop doing the same arithmetic. One pool block holds at most
// 65,535 particles, so the element has 60,000; run it under taskset for one core.
#include "bench/SideBySide.h"
#include "bench/engine/effect/ElementBenchRecord.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/element/ParticleElement.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectMotionWriter.h"
#include "tools/fixtures/EffectValueWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kParticles = 60000;
constexpr std::uint32_t kBytes = 176;
constexpr std::int32_t kAlpha = 51, kWidth = 52, kLife = 104, kAge = 108, kScratch = 116, kPos = 128, kVel = 144,
                       kMass = 160, kDrag = 164;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = -9.8f;

fixtures::Bytes DragForce() {
    fixtures::ByteWriter w;
    w.U32(16).I32(2).U64(0);
    return w.Take();
}

struct SParticleUpdateBench {
    SParticleUpdateBench() : memory(64u << 20) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        fixtures::ParticleElementDesc desc = fixtures::MakeAtlasSpriteDesc(kParticles);
        desc.particleSize = kBytes;
        desc.attributes = {{57, 112}, {9, kPos}, {10, kVel}, {28, kMass}, {29, kDrag}};
        const fixtures::Bytes grow = fixtures::ScalarCurveRecord(0, {0, 1, 0.5f, 1.0f});
        const fixtures::Bytes fade = fixtures::ScalarCurveRecord(2, {0, 1, 1.0f, -1.0f});
        desc.operators.push_back(fixtures::CurveOperator(1, kWidth, kAge, kLife, 0, 0, grow));
        desc.operators.push_back(fixtures::WrapperOperator(7, kAlpha, fixtures::CurveOperator(1, kScratch, kAge, kLife, 0, 0, fade)));
        desc.motion = fixtures::IntegrateMotion({fixtures::GravityForce(0, kGravity, 0), DragForce()});
        if (!benchelement::BuildElement(desc, record, &heap)) return;
        std::uint8_t* e = record.data();
        peer.Resize(kParticles);
        for (std::uint32_t i = 0; i < kParticles; ++i) {
            std::uint8_t* p = fzgl::SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
            if (!p) return;
            const float life = 1.0e6f, mass = 1.0f + static_cast<float>(i % 7), drag = 0.5f;
            const float position[4] = {static_cast<float>(i % 100), 10.0f, 0.0f, 1.0f};
            const float velocity[4] = {1.0f, 5.0f, 0.0f, 0.0f};
            fzgl::SetEffectF32(p + kLife, life);
            fzgl::SetEffectF32(p + kMass, mass);
            fzgl::SetEffectF32(p + kDrag, drag);
            std::memcpy(p + kPos, position, 16);
            std::memcpy(p + kVel, velocity, 16);
            peer.life[i] = life, peer.mass[i] = mass, peer.drag[i] = drag, peer.age[i] = 0.0f;
            for (int c = 0; c < 4; ++c) peer.p[c][i] = position[c], peer.v[c][i] = velocity[c];
        }
        // The life test from now on (the template's life of 0 would end every spawn).
        e[fzgl::element::kLifeFlags] = 1;
        ok = fzgl::CountLiveParticles(e) == kParticles;
    }
    ~SParticleUpdateBench() { fzgl::ReleaseElementResources(record.data(), &heap); }

    bool Ours() {
        fzgl::UpdateElement(record.data(), kDt, false);
        return fzgl::CountLiveParticles(record.data()) == kParticles;
    }

    // The same step in arrays: age and life test, width 0.5 + clamp01(t), alpha byte of
    // 1 - smoothstep(t), v += (m g - k v) dt / m, p += v dt, the atlas frame of the age.
    bool Peer() {
        std::uint32_t alive = 0;
        const std::size_t n = peer.age.size();
        for (std::size_t i = 0; i < n; ++i) {
            const float age = peer.age[i] + kDt;
            peer.age[i] = age;
            alive += peer.life[i] > age * 1.0000119f ? 1u : 0u;
            const float t = std::clamp(age / peer.life[i], 0.0f, 1.0f);
            peer.width[i] = 0.5f + t;
            const float fade = 1.0f - t * t * (3.0f - 2.0f * t);
            peer.alpha[i] = static_cast<std::uint8_t>(std::clamp(fade * 255.0f, 0.0f, 255.0f));
            const float m = peer.mass[i], k = peer.drag[i], step = kDt / m;
            for (int c = 0; c < 4; ++c) {
                const float g = c == 1 ? m * kGravity : 0.0f;
                peer.v[c][i] += (g - k * peer.v[c][i]) * step;
                peer.p[c][i] += peer.v[c][i] * kDt;
            }
            const std::uint32_t frame = static_cast<std::uint32_t>(age * 8.0f) & 3u;
            for (int c = 0; c < 4; ++c) peer.rect[c][i] = kFrames[frame][c];
        }
        benchmark::DoNotOptimize(peer.p[1].data());
        return alive == n;
    }

    static constexpr float kFrames[4][4] = {{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 1, 1}};
    struct SPeer {
        std::vector<float> age, life, mass, drag, width;
        std::vector<std::uint8_t> alpha;
        std::vector<float> p[4], v[4], rect[4];
        void Resize(std::size_t n) {
            for (auto* a : {&age, &life, &mass, &drag, &width}) a->assign(n, 0.0f);
            alpha.assign(n, 0);
            for (int c = 0; c < 4; ++c) p[c].assign(n, 0.0f), v[c].assign(n, 0.0f), rect[c].assign(n, 0.0f);
        }
    };
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
    std::vector<std::uint8_t> record;
    SPeer peer;
    bool ok = false;
};

void BM_ParticleUpdateStep(benchmark::State& state) {
    SParticleUpdateBench bench;
    if (!bench.ok) {
        state.SkipWithError("the element was not built");
        return;
    }
    benchside::RunPair(state, "soa_loop", static_cast<double>(kParticles), [&] { return bench.Ours(); },
                       [&] { return bench.Peer(); });
}
BENCHMARK(BM_ParticleUpdateStep)->Unit(benchmark::kMillisecond);

} // namespace
