// A battle frame's step of the action effect manager with every slot in use: the sweep
// looks each of the 150 requests' instances up again by their cells (none has ended, so
// every slot ages) and the hold counters of the ten rate categories run down. The peer
// walks 150 plain slots whose instances are flags in an array, ages them and runs down
// the same counters. Both must find all 150 alive.
#include "bench/SideBySide.h"
#include "bench/game/effect/EffectBenchSystem.h"
#include "game/effect/ActionEffectManager.h"
#include "game/effect/EffectSystem.h"
#include "source/system/FrameStep.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <cstdint>
#include <memory>

namespace {

constexpr std::uint32_t kSlots = Effect::CActionEffectManager::kSlots;
// Five looping ids of no limit category, 30 instances each.
constexpr std::int32_t kFirstId = 40, kIds = 5;

struct PlainSlots {
    std::int32_t instance[kSlots] = {};
    std::uint8_t alive[kSlots] = {};
    std::uint32_t age[kSlots] = {};
    std::uint8_t counters[10][128] = {};

    std::uint32_t Step(std::uint32_t step) {
        std::uint32_t open = 0;
        for (std::uint32_t i = 0; i < kSlots; ++i) {
            if (instance[i] < 0 || alive[instance[i]] == 0) continue;
            ++age[i];
            ++open;
        }
        for (auto& category : counters)
            for (std::uint8_t& c : category) c = static_cast<std::uint8_t>(c > step ? c - step : 0);
        return open;
    }
};

void BM_ActionEffectSweepFullTable(benchmark::State& state) {
    (void)SetFrameStep(1);
    fixtures::NullGraphics rig{64ull << 20};
    Effect::CEffectSystem* system =
        effectbench::StartEffectSystem(state, [](Effect::CEffectSystem&) { return true; }, "no effect system");
    if (system == nullptr) return;
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, 1.0f, 0}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    for (std::int32_t id = kFirstId; id < kFirstId + kIds; ++id)
        (void)system->SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    auto manager = std::make_unique<Effect::CActionEffectManager>();
    system->AttachActionManager(manager.get());
    auto plain = std::make_unique<PlainSlots>();
    Effect::SActionEffectParam request;
    request.ignoreLimits = 1;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        request.owner = static_cast<std::int32_t>(i % 16);
        request.placement.m[3][0] = static_cast<float>(i * 10u);
        if (manager->Play(kFirstId + static_cast<std::int32_t>(i % kIds), request, -1) == nullptr ||
            system->InstanceOf(manager->GetRecord(i).instance) == nullptr) {
            state.SkipWithError("a request made no instance");
            break;
        }
        plain->instance[i] = static_cast<std::int32_t>(i);
        plain->alive[i] = 1;
    }
    benchside::PairTimes times;
    for (auto _ : state) {
        if (state.error_occurred()) break;
        const auto ours = [&] {
            manager->Update();
            return manager->CountActive() == kSlots;
        };
        const auto peer = [&] { return plain->Step(1) == kSlots; };
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "plain_arrays", kSlots);
    if (!state.error_occurred() && state.iterations() > 0)
        state.counters["ours_ms_per_frame"] = 1000.0 * times.ours / static_cast<double>(state.iterations());
    manager->StopAllOfOwner(-1);
    for (std::int32_t owner = 0; owner < 16; ++owner) manager->StopAllOfOwner(owner);
    system->AttachActionManager(nullptr);
    Effect::DestroyEffectSystem();
}
BENCHMARK(BM_ActionEffectSweepFullTable);

} // namespace
