// The battle HUD's step and both passes with its damage numbers at capacity (64 on
// screen, one new each frame so the ring stays full), beside memcpy of the primitive
// bytes the world pass fills (what the list's snapshot copies). Each step checks all
// 64 numbers were drawn into one queued entry. Then the whole frame at capacity. The
// goal: under 1 ms a frame.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "bench/game/ui/UiBenchStart.h"
#include "engine/graphics/TextureContext.h"
#include "game/battle/BattleEnv.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/game/ui/HudSheetStandIn.h"
#include "tests/game/ui/HudViewStandIn.h"
#include "tests/game/ui/StageMapStandIn.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// An active battle HUD over the empty sheets and the forward view; null (the run
// skipped) without its draw list or instance.
CPrimDrawList* BeginBattleHud(benchmark::State& state, CBattleEnv& env) {
    CPrimDrawList* list = CPrimDrawList::Create();
    InstallCombatScene(env);
    env.SetFlags(1ull << 29);
    CBattle2D::Create();
    if (!list || !CBattle2D::GetInstance()) {
        state.SkipWithError("no draw list or HUD");
        return nullptr;
    }
    HudSheet = HudGaugeSheet = EmptyHudSheet();
    SetUIViewQuery(ForwardHudView);
    return list;
}

void EndBattleHud() {
    SetUIViewQuery(nullptr);
    HudSheet = HudGaugeSheet = nullptr;
    CBattle2D::Destroy();
    CBattleEnv::SetInstance(nullptr);
    CPrimDrawList::Destroy();
    SystemHeap::Reset();
    FreeSystemMemoryBlocks();
}

void BM_Battle2DFrame(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!uibench::StartUiBench(device, state)) return;
    CBattleEnv env;
    CPrimDrawList* list = BeginBattleHud(state, env);
    if (!list) return;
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
        // The numbers' one entry, and the money box and the operation guide's hint row
        // once the start delay has run out.
        const bool drawn = numbers.drawSetsUsed == CDamagePopupLayer::kRing && list->Count() == (delayed ? 1u : 3u);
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
    EndBattleHud();
}
BENCHMARK(BM_Battle2DFrame)->Unit(benchmark::kMicrosecond);

// 32 enemies with gauge plates and long names, 16 arms units of the player's side, all
// standing before the view in a grid.
class CapacityWorld final : public IHudPlateWorld, public IHudArmsUnits {
public:
    static constexpr std::uint32_t kPlated = 32, kArms = 16;
    static void At(std::uint32_t i, float out[3]) {
        out[0] = static_cast<float>(i % 8) * 200.0f - 700.0f;
        out[1] = static_cast<float>(i / 8) * 120.0f - 200.0f;
        out[2] = 1200.0f + static_cast<float>(i % 5) * 40.0f;
    }
    std::uint32_t GetPlayer0Unit() const override { return 536; }
    std::uint32_t GetSideUnitCount(std::uint32_t side) const override { return side == 1 ? kPlated : 0; }
    std::uint32_t GetSideUnit(std::uint32_t side, std::uint32_t index) const override {
        return side == 1 && index < kPlated ? index : 536;
    }
    bool GetPlateUnit(std::uint32_t slot, SPlateUnit& out) const override {
        if (slot >= kPlated) return false;
        out = SPlateUnit{};
        out.side = 1;
        out.hasActor = true;
        At(slot, out.anchor);
        out.displayFlags = 4 | 1;
        out.hp = 30 + static_cast<std::int32_t>(slot);
        out.maxHp = 90;
        // 39 letters and the icon a plate, one letter fewer on the last: 1,279 sprites.
        std::snprintf(out.displayName, sizeof out.displayName, "Stone Warden of the Northern Gate no.%0*u",
                      slot + 1 < kPlated ? 2 : 1, slot % 10);
        return true;
    }
    bool GetDestinationPoint(std::uint32_t, float[3], const char**) const override { return false; }

    bool GetArmsState(std::uint32_t slot, SArmsState& out) const override {
        if (!IsArmsUnit(slot)) return false;
        out = SArmsState{};
        out.armsKind = true;
        out.charges = 1;
        return true;
    }
    std::uint32_t GetSideUnitCount() const override { return kArms; }
    std::uint32_t GetSideUnit(std::uint32_t index) const override { return 100 + index; }
    bool IsArmsUnit(std::uint32_t slot) const override { return slot >= 100 && slot < 100 + kArms; }
    bool GetFirstAnchor(std::uint32_t slot, float out[3]) const override {
        At(slot - 100, out);
        out[1] -= 60.0f;
        return true;
    }
    bool GetCommander(SCommander&) const override { return false; }
    bool GetPlayerAimPosition(float out[3]) const override {
        out[0] = out[1] = 0.0f;
        out[2] = 1000.0f;
        return true;
    }
};

// The frame at capacity: 64 damage numbers, 32 plate gauges with their names filling
// the plates' sprite pool, 32 target marks, 16 reload rings, and the message panel's
// speaker and conversation boxes and the notice box open, through the HUD's step and
// both passes; beside memcpy of the primitive bytes those parts fill. Each step checks
// the pools were full.
void BM_Battle2DFrameAtCapacity(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!uibench::StartUiBench(device, state)) return;
    SetTextLanguage(kLanguageEnglish);
    CTextDrawer* drawer = CTextDrawer::Create();
    CBattleEnv env;
    CPrimDrawList* list = BeginBattleHud(state, env);
    CBattle2D* hud = CBattle2D::GetInstance();
    if (!list) return;
    if (!drawer) {
        state.SkipWithError("no text drawer");
        return;
    }
    drawer->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    CapacityWorld world;
    SetHudPlateWorld(&world);
    SetHudArmsUnits(&world);
    CBattle2D::Reset();
    hud->startDelay = 0;
    CDamagePopupLayer& numbers = hud->damagePopups;
    std::uint32_t frame = 0;
    const auto post = [&] {
        float at[3];
        CapacityWorld::At(frame % 32, at);
        numbers.AddPopup(static_cast<std::int32_t>(frame % 9999), at, 300.0f, 536,
                         {static_cast<std::uint8_t>(frame & 1), 0, 0, 0}, true, false);
        ++frame;
    };
    for (std::uint32_t i = 0; i < CDamagePopupLayer::kRing; ++i) post();
    const auto keepMarksAndPanels = [&] {
        for (std::uint32_t m = 0; m < CFieldMarkLayer::kMarks; ++m) {
            float at[3];
            CapacityWorld::At(m, at);
            hud->fieldMarks.SetMark(m, at);
        }
        CBattleMessagePanel& panel = hud->messagePanel;
        if (panel.speaker.state == 0) panel.ShowSpeaker(0, "The gate will not hold for long, stand fast!", false, true, 0);
        if (panel.conversation.state == 0)
            panel.ShowConversation(0, 1, 0, "Then we hold it together, as we always have.", true, false, 0);
        panel.ShowTextId(300, false);
    };
    keepMarksAndPanels();
    const std::size_t bytes = sizeof(numbers.drawSets) + sizeof(hud->worldPlates.sprites) +
                              sizeof(hud->worldPlates.gauges) + sizeof(hud->fieldMarks.markSprites) +
                              sizeof(hud->armsOperate.rings) + sizeof(hud->messagePanel.speaker.frame) +
                              sizeof(hud->messagePanel.conversation.frame);
    std::vector<unsigned char> snapshot(bytes);
    constexpr std::uint32_t kPlateSprites = 31 * 40 + 39;
    std::uint32_t plateSprites = 0;
    const auto ours = [&] {
        post();
        keepMarksAndPanels();
        CBattle2D::Update();
        CBattle2D::DrawWorld(0);
        CBattle2D::DrawScreen();
        plateSprites = hud->worldPlates.spriteCount;
        const bool full = numbers.drawSetsUsed == CDamagePopupLayer::kRing &&
                          hud->worldPlates.gaugeCount == CWorldPlateLayer::kGauges && plateSprites == kPlateSprites &&
                          !hud->armsOperate.rings[CArmsOperateDisplay::kRings - 1].frame.IsHidden() &&
                          hud->messagePanel.speaker.state != 0 && hud->messagePanel.conversation.state != 0;
        list->ResetQueue();
        return full;
    };
    const auto peer = [&] {
        unsigned char* out = snapshot.data();
        const auto copy = [&out](const void* from, std::size_t n) {
            std::memcpy(out, from, n);
            out += n;
        };
        copy(numbers.drawSets, sizeof(numbers.drawSets));
        copy(hud->worldPlates.sprites, sizeof(hud->worldPlates.sprites));
        copy(hud->worldPlates.gauges, sizeof(hud->worldPlates.gauges));
        copy(hud->fieldMarks.markSprites, sizeof(hud->fieldMarks.markSprites));
        copy(hud->armsOperate.rings, sizeof(hud->armsOperate.rings));
        copy(&hud->messagePanel.speaker.frame, sizeof(hud->messagePanel.speaker.frame));
        copy(&hud->messagePanel.conversation.frame, sizeof(hud->messagePanel.conversation.frame));
        benchmark::DoNotOptimize(snapshot.data());
        return out == snapshot.data() + snapshot.size();
    };
    benchside::RunPair(state, "memcpy", 1.0, ours, peer);
    state.counters["primitive_bytes"] = static_cast<double>(bytes);
    state.counters["plate_sprites"] = static_cast<double>(plateSprites);
    SetHudArmsUnits(nullptr);
    SetHudPlateWorld(nullptr);
    CTextDrawer::Destroy();
    EndBattleHud();
}
BENCHMARK(BM_Battle2DFrameAtCapacity)->Unit(benchmark::kMicrosecond);

} // namespace
