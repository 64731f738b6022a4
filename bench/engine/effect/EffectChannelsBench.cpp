// 2,000 effect units advanced in one update group spread over the four effect channels,
// to the last EndGroup and the channels idle, beside the same advances called directly
// on the posting thread in the same run. Each unit's advance integrates a small particle
// pool of its own range(0) times (8: about a tenth of a microsecond, the channels'
// hand-over laid bare; 400: a few microseconds, an effect with live particles), so the
// rows time the hand-over and the parallelism rather than one effect's data.
#include "bench/SideBySide.h"
#include "engine/effect/draw/EffectChannel.h"
#include "engine/effect/draw/EffectSystem.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kUnits = 2000;
constexpr std::uint32_t kParticles = 48;

struct SBenchUnit {
    float position[kParticles] = {};
    float velocity[kParticles] = {};
    std::uint32_t advances = 0;
};

std::int64_t g_passes = 8;

void AdvanceUnit(void* unit, float time) {
    auto* u = static_cast<SBenchUnit*>(unit);
    for (std::int64_t pass = 0; pass < g_passes; ++pass)
        for (std::uint32_t p = 0; p < kParticles; ++p) {
            u->velocity[p] = u->velocity[p] * 0.98f - 9.8f * time + 0.001f * static_cast<float>(p);
            u->position[p] += u->velocity[p] * time;
            if (u->position[p] < -100.0f) u->position[p] = 0.0f;
        }
    ++u->advances;
}
void NoDraw(void*, fzgl::IEffectEngine*, fzgl::CEffectCamera*) {}
void NoRegister(void*, fzgl::IEffectEngine*, fzgl::CEffectCamera*, fzgl::CDX11EffectDisplayList*) {}
std::uint64_t NoContext(void*) { return 0; }
const fzgl::S_EFFECT_UNIT_OPERATIONS kBenchUnits{&AdvanceUnit, &NoDraw, &NoRegister, &NoContext};

void BM_EffectChannelsUpdateGroup(benchmark::State& state) {
    g_passes = state.range(0);
    fixtures::NullGraphics rig{16ull << 20};
    const fzgl::S_EFFECT_SYSTEM_SETTINGS settings{};
    fzgl::CEffectSystem* system = fzgl::CEffectSystem::Create(rig.gfx, &settings, nullptr);
    fzgl::EffectChannelConfig config;
    config.operations = &kBenchUnits;
    fzgl::CEffectChannel* channels[4] = {};
    bool made = system != nullptr;
    for (fzgl::CEffectChannel*& c : channels)
        if (made) made = (c = fzgl::CEffectChannel::Create(nullptr, system, config)) != nullptr;
    if (!made) {
        state.SkipWithError("no effect system or channels");
    } else {
        std::vector<SBenchUnit> ours(kUnits), peer(kUnits);
        std::uint32_t frames = 0;
        benchside::RunPair(
            state, "direct", kUnits,
            [&] {
                for (fzgl::CEffectChannel* c : channels) c->BeginGroup(nullptr, true);
                for (std::uint32_t i = 0; i < kUnits; ++i)
                    channels[i % 4]->PostAdvance(&ours[i], 1.0f / 60.0f, fzgl::kEffectEntryAdvance);
                for (fzgl::CEffectChannel* c : channels) c->EndGroup();
                for (fzgl::CEffectChannel* c : channels) c->WaitIdle();
                ++frames;
                // Every unit advanced once more, and nothing left counted busy.
                return system->m_busyUnits.load() == 0 && ours[0].advances == frames && ours[kUnits - 1].advances == frames;
            },
            [&] {
                for (SBenchUnit& u : peer) AdvanceUnit(&u, 1.0f / 60.0f);
                return peer[kUnits - 1].advances == frames && peer[0].position[1] == ours[0].position[1];
            });
        std::uint64_t high = 0;
        for (fzgl::CEffectChannel* c : channels)
            if (c->StackHighWater() > high) high = c->StackHighWater();
        state.counters["worker_stack_bytes"] = static_cast<double>(high);
    }
    for (fzgl::CEffectChannel* c : channels)
        if (c != nullptr) c->Release();
    if (system != nullptr) fzgl::ReleaseRefLocked(system);
}
BENCHMARK(BM_EffectChannelsUpdateGroup)->Arg(8)->Arg(400)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
