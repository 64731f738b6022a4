// The effect update of a battle at its peak, 500 live instances over 200 ids seen by two
// views, stepped and recorded on the four effect channels, beside the same update in
// direct mode (no channels: every advance and registration on the stepping thread) on
// the same instances in the same run. Each side runs 30 frames a step (update, then
// both views' records); the channels are made before and let go after their side, out
// of its time. Counters: the main draw's time per group (group 0, the half-resolution
// group 2 and its composite) on the null backend, as microseconds a frame.
#include "bench/SideBySide.h"
#include "bench/game/effect/EffectBenchSystem.h"
#include "game/effect/EffectSystem.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "tools/datagen/EffectFileWriter.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kFirstId = Effect::CEffectSystem::kGeneralIdFirst; // no slot a build
constexpr std::uint32_t kIds = 200, kInstances = 500, kFrames = 30;
// The generated effects the ids take their data from in turn: the spawn point's two
// loops and the full-gauge aura, open-ended, so every instance stays alive.
constexpr std::uint32_t kSources[] = {2434, 2435, 117};
// Ids from this one on are second-pass candidates drawn at half resolution.
constexpr std::int32_t kHalfFrom = kFirstId + 180;

bool LoadIds(Effect::CEffectSystem& system) {
    std::vector<datagen::EffectSource> sources;
    std::string error;
    if (!datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) return false;
    std::vector<std::uint8_t> attributes(Effect::CEffectTables::kIds * 4u, 0);
    for (std::uint32_t k = 0; k < kIds; ++k) {
        const std::int32_t id = kFirstId + static_cast<std::int32_t>(k);
        const datagen::EffectSource* source = nullptr;
        for (const datagen::EffectSource& s : sources)
            if (s.id == kSources[k % 3]) source = &s;
        if (source == nullptr) return false;
        fixtures::EffectDataDesc desc = source->desc;
        if (id >= kHalfFrom) {
            const float lead = 1.0f;
            std::memcpy(desc.containers.at(0).children.at(0).header.data(), &lead, sizeof(lead));
            attributes[static_cast<std::size_t>(id) * 4u + 1u] = 2;
        }
        const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
        if (!system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) return false;
    }
    return system.GetTables().SetAttributes(attributes.data(), static_cast<std::uint32_t>(attributes.size()));
}

void SetViews() {
    CViewManager::Create();
    for (std::uint32_t v = 0; v < 2; ++v) {
        CView* view = CViewManager::Get()->GetView(v);
        view->Set(Vector4{300.0f * static_cast<float>(v), 150, 900, 1}, Vector4{0, 90, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f,
                  0.9f, 10.0f, 10000.0f, 16.0f / 9.0f, 0);
        view->fzgl::CCamera::Update(true, true);
    }
}

void BM_EffectUpdateOnTheChannelsVersusDirect(benchmark::State& state) {
    fixtures::NullGraphics rig{64ull << 20};
    Effect::CEffectSystem* system =
        effectbench::StartEffectSystem(state, LoadIds, "no effect system or no generated data");
    if (system == nullptr) return;
    SetViews();
    for (std::uint32_t i = 0; i < kInstances; ++i) {
        const std::int32_t id = kFirstId + static_cast<std::int32_t>(i % kIds);
        Effect::CNormalEffectObject* instance = system->CreateInstance(id);
        if (instance == nullptr) {
            state.SkipWithError("an instance could not be made");
            break;
        }
        const float x = static_cast<float>(static_cast<std::int32_t>(i % 25) - 12) * 40.0f;
        const float z = -static_cast<float>(i / 25) * 30.0f;
        instance->Play(Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, 0, z, 1}}}, 1.0f, 0);
    }
    const auto frames = [&] {
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            system->UpdateEffects();
            system->RecordEffectPasses(0);
            system->RecordEffectPasses(1);
            system->TickEffectReleases();
        }
        return system->CountInstances() == kInstances;
    };
    benchside::PairTimes times;
    double drawSeconds = 0.0;
    std::uint64_t drawn = 0;
    for (auto _ : state) {
        if (state.error_occurred()) break;
        if (!system->CreateChannels()) {
            state.SkipWithError("no channels");
            break;
        }
        const auto t0 = benchside::Clock::now();
        const bool ours = frames();
        const auto t1 = benchside::Clock::now();
        system->ReleaseChannels();
        const auto t2 = benchside::Clock::now();
        const bool peer = frames();
        const auto t3 = benchside::Clock::now();
        // The main draw of the last frame recorded: group 0, then group 2's offscreen
        // pass and composite (the half-size targets made once).
        if (system->GetOffscreenColourTarget() == nullptr) (void)system->CreateRenderTargets(1280, 720);
        const auto d0 = benchside::Clock::now();
        system->DrawEffects(0);
        const auto d1 = benchside::Clock::now();
        drawn += system->IsOffscreenDrawn() ? 1u : 0u;
        if (!ours || !peer) {
            state.SkipWithError(!ours ? "our side lost instances" : "the peer lost instances");
            break;
        }
        times.ours += benchside::Seconds(t0, t1);
        times.peer += benchside::Seconds(t2, t3);
        drawSeconds += benchside::Seconds(d0, d1);
    }
    benchside::ReportPair(state, times, "direct", kFrames);
    if (!state.error_occurred() && state.iterations() != 0) {
        const double n = static_cast<double>(state.iterations());
        state.counters["ours_ms_a_frame"] = times.ours / n / kFrames * 1e3;
        state.counters["direct_ms_a_frame"] = times.peer / n / kFrames * 1e3;
        state.counters["draw_groups_0_2_us"] = drawSeconds / n * 1e6;
        state.counters["offscreen_drawn"] = static_cast<double>(drawn) / n;
        state.counters["group_ids_0_1_2"] = system->GetDrawListCount(0) * 1e6 + system->GetDrawListCount(1) * 1e3 +
                                            system->GetDrawListCount(2);
    }
    // The draw above ran outside a scene: the replay's mirror still names the effect
    // system's shaders, which go with the system.
    rig.ForgetReplayBindings();
    system->ReleaseRenderTargets();
    CViewManager::Destroy();
    Effect::DestroyEffectSystem();
}
BENCHMARK(BM_EffectUpdateOnTheChannelsVersusDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
