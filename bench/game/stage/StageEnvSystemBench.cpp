// One environment step with both views shown and every controller of both views in a
// transition (time of day, weather, location, special area, damage zone, sky; the other
// set held), then each view recombined: beside a peer that does the same number of
// whole-set moves as plain 280-float blends, one loop per set, with no per-field rules.
#include "../../SideBySide.h"

#include "engine/core/SafeMemoryAllocator.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageEnvSystem.h"
#include "tools/fixtures/EnvParamSetWriter.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct SEnvBenchWorld {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    std::unique_ptr<CStageAreaData> area = std::make_unique<CStageAreaData>();
    bool ready = false;
    std::uint32_t views = 1;
};

// A transition that never ends within the run keeps every controller blending.
constexpr std::uint32_t kLongTransition = 1000000;

bool BuildEnvBenchWorld(SEnvBenchWorld& w) {
    w.heap.Initialize(w.memory.data(), w.memory.size(), 4, 4, 20);
    if (!w.area->Setup(&w.heap) || !CreateStageEnvSystem()) return false;
    auto writer = std::make_unique<fixtures::StageAreaWriter>();
    writer->Size(8, 8);
    fixtures::StageAreaWriter::SCell open;
    open.region = open.eyeRegion = 1;
    writer->Cells(0, 0, 7, 7, open).RegionB(1, -1, 0, true);
    writer->HeaderU16(28, 1);
    for (std::uint32_t i = 0; i < 9; ++i)
        writer->ParamSet(i, fixtures::EnvParamSetWriter()
                                .Light(0, 1.0f, 0.9f, 0.8f, 10.0f + static_cast<float>(i), 90.0f - 20.0f * static_cast<float>(i), 1.0f)
                                .Ambient(0.1f * static_cast<float>(i), 0.2f, 0.3f)
                                .Fog(0.5f, 0.5f, 0.5f, 1000.0f, 9000.0f + static_cast<float>(i))
                                .PostEffect(2.2f, 0.18f, 0.1f, 4.0f, 0.8f, 0.3f)
                                .TransitionTime(kLongTransition)
                                .Build());
    const fixtures::Bytes bytes = writer->Build();
    if (!w.area->LoadPackage(0, bytes.data(), bytes.size())) return false;
    // The second view is shown while the diary's screen flag or the showcase's second view
    // is up, and a view manager needs the engine's heap, which this program does not
    // start: the step serves view 0 only.
    CViewManager::Create();
    w.views = CViewManager::Get() != nullptr && CViewManager::IsViewEnabled(1) ? 2 : 1;
    CStageEnvSystem& env = *GetStageEnvSystem();
    for (std::uint32_t v = 0; v < 2; ++v) env.SetViewPositions(v, {1000, 0, 1000, 1}, {1000, 0, 1000, 1});
    // Every kind is set at once to a stored set (whose transition outlasts the run) and
    // then started towards another id: the system starts one kind per settled step, so
    // the bench starts the per-view controllers itself.
    (void)env.SetTimeOfDay(1, false);
    env.SetWeather(1, true);
    for (std::uint32_t v = 0; v < 2; ++v) {
        CStageEnvSystem::SViewRecord& r = env.GetViewRecord(v);
        env.SetLocation(v, 0, true);
        env.SetSpecialArea(v, 2, true);
        env.SetSky(v, 1, true);
        env.SetOther(v, 1, true);
        (void)r.weather->SetEnv(0, false);
        (void)r.location->SetEnv(1, false);
        (void)r.specialArea->SetEnv(3, false);
        (void)r.sky->SetEnv(0, false);
        (void)r.weather->StartTransition();
        (void)r.location->StartTransition();
        (void)r.specialArea->StartTransition();
        (void)r.sky->StartTransition();
    }
    for (int i = 0; i < 4; ++i) env.Update(0.0001f);
    w.ready = env.GetTimeCtrl().state == 1;
    return w.ready;
}

SEnvBenchWorld& EnvBenchWorld() {
    static SEnvBenchWorld world;
    static const bool built = BuildEnvBenchWorld(world);
    (void)built;
    return world;
}

void PlainBlend(float* out, const float* from, const float* to, float w) {
    for (std::uint32_t i = 0; i < SStageEnvParam::kWords; ++i) out[i] = from[i] + (to[i] - from[i]) * w;
}

void BM_StageEnvUpdate(benchmark::State& state) {
    SEnvBenchWorld& world = EnvBenchWorld();
    if (!world.ready) {
        state.SkipWithError("the environment did not start its transitions");
        return;
    }
    CStageEnvSystem& env = *GetStageEnvSystem();
    // The peer's sets: the time's move, then per view six controller moves and the
    // recombination, all as whole 280-float blends.
    constexpr std::uint32_t kMaxPeerBlends = 1 + 2 * 7;
    const std::uint32_t peerBlends = 1 + world.views * 7;
    static float peerFrom[SStageEnvParam::kWords], peerTo[SStageEnvParam::kWords];
    static float peerOut[kMaxPeerBlends][SStageEnvParam::kWords];
    for (std::uint32_t i = 0; i < SStageEnvParam::kWords; ++i) peerFrom[i] = 0.5f, peerTo[i] = 1.5f + static_cast<float>(i);
    float w = 0.0f;
    benchside::RunPair(
        state, "plain_blends", 1.0,
        [&] {
            for (std::uint32_t v = 0; v < 2; ++v) env.SetDamageZone(v, static_cast<std::int32_t>(v), true);
            env.Update(0.0001f);
            return env.GetTimeCtrl().state == 1;
        },
        [&] {
            w += 1e-6f;
            for (std::uint32_t b = 0; b < peerBlends; ++b) PlainBlend(peerOut[b], peerFrom, peerTo, w);
            benchmark::DoNotOptimize(peerOut);
            return true;
        });
    state.counters["views"] = static_cast<double>(world.views);
    const CStageEnvSystem::SViewRecord& r = env.GetViewRecord(world.views - 1);
    if (env.GetTimeCtrl().state != 1 || r.weather->state != 1 || r.location->state != 1 || r.specialArea->state != 1 ||
        r.sky->state != 1 || !r.damageZone->IsActive())
        state.SkipWithError("a controller stopped blending: the step did less than it should");
}
BENCHMARK(BM_StageEnvUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
