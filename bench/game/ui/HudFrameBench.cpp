// The battle HUD's pieces laid out and queued once a frame, beside memcpy of the same
// primitive bytes (what the list's snapshot copies each frame): the leader with its
// burst ring and orb, three members, a guest with its call-out, the target, the skill
// palette with four recharging slots, the gold, combo and stock counters, four map
// icons and the arms pieces, names included. Each step checks the queue holds every
// block and the leader's name was laid out. The goal: under 0.3 ms a frame.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "bench/game/ui/UiBenchStart.h"
#include "engine/graphics/TextureContext.h"
#include "game/ui/hud/ArmsHud.h"
#include "game/ui/hud/BattleCounters.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/SkillPalette.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/hud/StatusPanels.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/Settings.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Empty texture lists in the sheet handles: every sprite takes its definition's
// coordinates, as with the real sheets, without textures to bind.
TextureList* BenchEmptySheet() {
    alignas(TextureList) static unsigned char storage[sizeof(TextureList)];
    static TextureList* empty = new (storage) TextureList();
    return empty;
}

struct HudFrame {
    LeaderPanelPrims leader;
    BurstRingPrims burst;
    SpecialOrbPrims orb;
    MemberPanelPrims members[3];
    GuestPanelPrims guest;
    GuestCalloutPrims callout;
    TargetPanelPrims target;
    SkillPalettePrims palette;
    GoldCounterPrims gold;
    ComboCounterPrims combo;
    StockBadgePrims stock;
    CPrimSprt mapIcons[4];
    CPrimStretch9 armsFrame;
    ArmsChargeDialPrims dial;
    ArmsTargetArrowPrims arrow;
    ArmsReticlePrims reticle;
    ArmsGuideBarPrims guideBar;
    ArmsChargeMarkerPrims marker;
};
// The blocks queued a frame: the palette's centre, four slots and highlight count six.
constexpr std::uint32_t kHudFrameBlocks = 3 + 3 + 3 + 6 + 3 + 4 + 6;

UnitStatusRecord BenchUnit(std::int32_t character, const char* name, std::uint32_t frame) {
    UnitStatusRecord view;
    view.characterId = character;
    view.name = name;
    view.level = 37;
    view.hp = 1234 + frame % 100;
    view.hpMax = 2000;
    view.mp = 321;
    view.mpMax = 500;
    view.hpFill = 0.617f;
    view.hpTrail = 0.7f;
    view.mpFill = 0.642f;
    view.mpTrail = 0.642f;
    view.gaugeProgress = 0.25f;
    view.gaugeLevel = 2;
    view.gaugeLevelMax = 3;
    view.frame = frame;
    view.statusRing[0][0] = 3;
    view.statusRing[1][0] = 7;
    return view;
}

void LayoutAndQueue(HudFrame& hud, std::uint32_t frame, CPrimDrawList& list) {
    const UnitStatusRecord leader = BenchUnit(1, "Aldric", frame);
    LayoutLeaderPanel(hud.leader, leader, {40.0f, 40.0f}, false);
    LayoutBurstRing(hud.burst, hud.orb, {260.0f, 120.0f}, 0.5f, frame);
    list.Add(hud.leader);
    list.Add(hud.burst);
    list.Add(hud.orb);
    static const char* const kMemberNames[3] = {"Brenna", "Corwin", "Daria"};
    for (std::int32_t i = 0; i < 3; ++i) {
        LayoutMemberPanel(hud.members[i], BenchUnit(2 + i, kMemberNames[i], frame), {40.0f, 260.0f + 120.0f * i});
        list.Add(hud.members[i]);
    }
    LayoutGuestPanel(hud.guest, BenchUnit(20, "Edda", frame), {40.0f, 640.0f});
    LayoutGuestCallout(hud.callout, {300.0f, 640.0f}, 20, frame % 224, true);
    UnitStatusRecord target = BenchUnit(-1, "Stone Golem", frame);
    target.monsterId = 42;
    LayoutTargetPanel(hud.target, target, {760.0f, 40.0f});
    list.Add(hud.guest);
    list.Add(hud.callout);
    list.Add(hud.target);

    SkillPaletteView palette;
    palette.frame = frame;
    palette.availableMp = 321;
    for (std::uint32_t i = 0; i < 4; ++i) {
        palette.skillId[i] = 3 + i;
        palette.sweep[i] = 0.2f + 0.2f * static_cast<float>(i);
    }
    LayoutSkillPalette(hud.palette, palette, {960.0f, 628.0f}, 30);
    QueueSkillPalette(hud.palette, palette);

    LayoutGoldCounter(hud.gold, {1600.0f, 40.0f}, 123456 + frame);
    LayoutComboCounter(hud.combo, {1600.0f, 160.0f}, 27, 0.5f, 1);
    LayoutStockBadge(hud.stock, 3, {1600.0f, 280.0f});
    list.Add(hud.gold);
    list.Add(hud.combo);
    list.Add(hud.stock);
    for (std::int32_t i = 0; i < 4; ++i) {
        LayoutCharacterMapIcon(hud.mapIcons[i], {1700.0f + 40.0f * i, 900.0f}, 1 + i, 1.0f, 255);
        list.Add(hud.mapIcons[i]);
    }

    LayoutArmsScreenFrame(hud.armsFrame);
    LayoutArmsChargeDial(hud.dial, 123, frame);
    LayoutArmsTargetArrow(hud.arrow, (frame & 1) != 0, 42, frame);
    LayoutArmsReticle(hud.reticle, {960.0f, 540.0f}, false, 0.6f);
    LayoutArmsGuideBar(hud.guideBar);
    LayoutArmsChargeMarker(hud.marker, {960.0f, 540.0f}, 0.5f, 0.6f);
    list.Add(hud.armsFrame);
    list.Add(hud.dial);
    list.Add(hud.arrow);
    list.Add(hud.reticle);
    list.Add(hud.guideBar);
    list.Add(hud.marker);
}

void BM_HudFrame(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!uibench::StartUiBench(device, state)) return;
    CPrimDrawList* list = uibench::StartUiDrawList(state);
    if (!list) return;
    HudSheet = HudGaugeSheet = FaceIconSheet = MonsterIconSheet = GuestIconSheet = BenchEmptySheet();
    // The names go through the Latin drawer over a stand-in font texture.
    SetTextLanguage(kLanguageEnglish);
    CTextDrawer::Destroy();
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    auto hud = std::make_unique<HudFrame>();
    std::vector<unsigned char> snapshot(sizeof(HudFrame));
    std::uint32_t frame = 0;
    const auto ours = [&] {
        LayoutAndQueue(*hud, frame++, *list);
        const bool queued = list->Count() == kHudFrameBlocks && !hud->leader.name[0].IsHidden();
        list->ResetQueue();
        return queued;
    };
    const auto peer = [&] {
        std::memcpy(snapshot.data(), hud.get(), sizeof(HudFrame));
        benchmark::DoNotOptimize(snapshot.data());
        return snapshot[0] == reinterpret_cast<const unsigned char*>(hud.get())[0];
    };
    benchside::RunPair(state, "memcpy", 1.0, ours, peer);
    state.counters["primitive_bytes"] = static_cast<double>(sizeof(HudFrame));
    HudSheet = HudGaugeSheet = FaceIconSheet = MonsterIconSheet = GuestIconSheet = nullptr;
    CTextDrawer::Destroy();
    CPrimDrawList::Destroy();
    SystemHeap::Reset();
    FreeSystemMemoryBlocks();
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

} // namespace
