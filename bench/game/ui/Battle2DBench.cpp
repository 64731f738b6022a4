// The battle HUD's step and both passes with its damage numbers at capacity (64 on
// screen, one new each frame so the ring stays full), beside memcpy of the primitive
// bytes the world pass fills (what the list's snapshot copies). Each step checks all
// 64 numbers were drawn into one queued entry. The goal: under 1 ms a frame.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "bench/game/ui/UiBenchStart.h"
#include "engine/graphics/TextureContext.h"
#include "game/battle/BattleEnv.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/game/ui/HudSheetStandIn.h"
#include "tests/game/ui/HudViewStandIn.h"
#include "tests/game/ui/StageMapStandIn.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void BM_Battle2DFrame(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!uibench::StartUiBench(device, state)) return;
    CPrimDrawList* list = CPrimDrawList::Create();
    CBattleEnv env;
    InstallCombatScene(env);
    env.SetFlags(1ull << 29);
    CBattle2D::Create();
    if (!list || !CBattle2D::GetInstance()) {
        state.SkipWithError("no draw list or HUD");
        return;
    }
    HudSheet = HudGaugeSheet = EmptyHudSheet();
    SetUIViewQuery(ForwardHudView);
    CBattle2D::Reset();
    CDamagePopupLayer& numbers = *CBattle2D::GetDamagePopupLayer();
    std::uint32_t frame = 0;
    const auto post = [&] {
        const float at[3] = {static_cast<float>(frame % 41) * 40.0f - 800.0f, static_cast<float>(frame % 13) * 30.0f,
                             1000.0f + static_cast<float>(frame % 64) * 20.0f};
        numbers.AddPopup(static_cast<std::int32_t>(frame % 9999), at, 300.0f, 536,
                         {static_cast<std::uint8_t>(frame & 1), 0, 0, 0}, true, false);
        ++frame;
    };
    for (std::uint32_t i = 0; i < CDamagePopupLayer::kRing; ++i) post();
    std::vector<unsigned char> snapshot(sizeof(numbers.drawSets));
    const auto ours = [&] {
        post();
        const bool delayed = CBattle2D::GetInstance()->startDelay > 0;
        CBattle2D::Update();
        CBattle2D::DrawWorld(0);
        CBattle2D::DrawScreen();
        // The numbers' one entry, and the money box once the start delay has run out.
        const bool drawn = numbers.drawSetsUsed == CDamagePopupLayer::kRing && list->Count() == (delayed ? 1u : 2u);
        list->ResetQueue();
        return drawn;
    };
    const auto peer = [&] {
        std::memcpy(snapshot.data(), numbers.drawSets, sizeof(numbers.drawSets));
        benchmark::DoNotOptimize(snapshot.data());
        return snapshot[0] == reinterpret_cast<const unsigned char*>(numbers.drawSets)[0];
    };
    benchside::RunPair(state, "memcpy", 1.0, ours, peer);
    state.counters["primitive_bytes"] = static_cast<double>(sizeof(numbers.drawSets));
    SetUIViewQuery(nullptr);
    HudSheet = HudGaugeSheet = nullptr;
    CBattle2D::Destroy();
    CBattleEnv::SetInstance(nullptr);
    CPrimDrawList::Destroy();
    SystemHeap::Reset();
    FreeSystemMemoryBlocks();
}
BENCHMARK(BM_Battle2DFrame)->Unit(benchmark::kMicrosecond);

} // namespace
