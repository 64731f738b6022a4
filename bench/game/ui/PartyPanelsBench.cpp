// The battle HUD's party side at capacity, updated and queued once a frame, beside
// memcpy of the same primitive bytes: the leader and three member panels with their
// conditions, the skill palette open on four slots, the money counting with its glow
// and the hit chain, 24 monster cards on the field with their gauges and the command
// strip's nine slots. Each step checks the queue holds the same blocks as the first.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "bench/game/ui/UiBenchStart.h"
#include "engine/graphics/TextureContext.h"
#include "game/ui/hud/CardLists.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MoneyDisplay.h"
#include "game/ui/hud/UnitInfoPanel.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Builds one empty sheet on the first call and returns the same pointer afterwards. The object
// sits in static storage and only the pointer to it is a static variable, so its destructor does
// not run at exit.
TextureList* PartyBenchSheet() {
    alignas(TextureList) static unsigned char storage[sizeof(TextureList)];
    static TextureList* empty = new (storage) TextureList();
    return empty;
}

// Four members in places 0..3 (units 0..3) and 24 companions (units 100..123).
class BenchParty final : public IHudParty {
public:
    std::uint32_t GetControlledUnit() const override { return 0; }
    std::uint32_t GetControlledPartyIndex() const override { return 0; }
    std::uint32_t GetPartyUnitSlot(std::uint32_t slot) const override { return slot < 4 ? slot : kHudNoUnit; }
    bool GetUnitValues(std::uint32_t unit, SHudUnitValues& out) const override {
        // Units 4 to 99 and 124 and up do not exist; the gap keeps companions apart from the
        // party.
        if (unit >= 124 || (unit >= 4 && unit < 100)) return false;
        out = SHudUnitValues{};
        out.live = true;
        out.familyId = unit < 4 ? static_cast<std::int32_t>(unit) : -1;
        out.maxHp = 500;
        // Health drops by 3 a frame and differs by unit, so the gauges keep moving. Unit 2 in
        // frame 10 has 500 - 44 = 456. The remainder is at most 399, so health stays between 101
        // and 500 and no unit dies.
        out.hp = 500 - static_cast<std::int32_t>((frame * 3 + unit * 7) % 400);
        out.mp = out.maxMp = 80;
        out.level = 30;
        out.actor = unit < 4 ? unit : kHudNoActor;
        out.partyMember = unit < 4;
        out.playerControlled = unit == 0;
        return true;
    }
    std::uint32_t GetConditionIcons(std::uint32_t, std::uint8_t categories[8]) const override {
        // All eight places are filled with categories 0 to 6, and the eighth repeats category 0.
        for (std::uint8_t i = 0; i < 8; ++i) categories[i] = i % 7;
        return 8;
    }
    bool HasPlayerRecord() const override { return true; }
    std::int64_t GetSavedGold() const override { return 5000; }
    // Grows by 7 with each frame, so the money display has a new amount to count towards every
    // time.
    std::int64_t GetBattleMoney() const override { return frame * 7; }
    // Runs from 2 to 151 and then starts over at 2, so there is a chain to show in every frame.
    std::int32_t GetHitChainCount() const override { return 2 + static_cast<std::int32_t>(frame % 150); }
    std::uint32_t GetDisplayOptionFlags() const override { return 1u | (1u << 9); }
    bool IsSkillInputActive(std::uint32_t) const override { return true; }
    std::int32_t GetPanelSkill(std::uint32_t, std::uint32_t slot, std::uint32_t level) const override {
        // Gives every slot and level pair its own number as long as level stays below 3: slot 2 at
        // level 1 is 7.
        return static_cast<std::int32_t>(slot * 3 + level);
    }
    std::uint32_t GetMonsterCardCount() const override { return 24; }
    bool GetMonsterCard(std::uint32_t i, SHudCard& out) const override {
        out = SHudCard{};
        out.kind = 1;
        out.monsterId = static_cast<std::int32_t>(i);
        // Card i belongs to unit 100 + i, so the 24 cards match exactly the companions that
        // GetUnitValues knows.
        out.unit = 100 + i;
        return true;
    }
    std::int32_t GetAllyMonsterParam(std::uint32_t) const override { return 2; }
    std::uint32_t GetCommandCount() const override { return 24; }
    bool GetCommand(std::uint32_t i, SHudCommand& out) const override {
        out = SHudCommand{0, 0, i % 10};
        return true;
    }
    std::int32_t GetCommandCursor() const override { return 4; }
    void RequestSituationVoice(std::uint32_t, std::int32_t, std::uint32_t) override {}
    void PlayBattleSound(std::uint32_t, std::uint32_t) override {}

    std::uint32_t frame = 0;
};

// Keeps the four displays in one object, so that the peer can copy them as a single block of
// sizeof(PartySide) bytes.
struct PartySide {
    CUnitInfoPanel panel;
    CMoneyDisplay money;
    CMonsterCardList monsters;
    CCommandCardList commands;
};

// Sets up the displays, runs one untimed frame, then times update and draw of all four against a
// copy of their memory. The party is a local behind a global pointer, which is cleared before the
// function returns.
void BM_PartyPanelsFrame(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!uibench::StartUiBench(device, state)) return;
    CPrimDrawList* list = uibench::StartUiDrawList(state);
    if (!list) return;
    HudSheet = HudGaugeSheet = PartyBenchSheet();
    SetFrameStep(1);
    BenchParty party;
    SetHudParty(&party);
    auto side = std::make_unique<PartySide>();
    side->panel.Init();
    side->money.Reset();
    side->monsters.Init();
    side->monsters.SetAllowed(true);
    side->commands.Init();
    side->commands.SetAllowed(true);
    std::uint32_t expected = 0;
    const auto ours = [&] {
        ++party.frame;
        // Set again ahead of every Update, so the palette is enabled and its slots held in each
        // frame, whatever the previous frame left in these fields.
        side->panel.palette.enabled = 1;
        for (auto& slot : side->panel.palette.slots) slot.held = 1;
        side->panel.Update();
        side->money.Update();
        side->monsters.Step(0, 0);
        side->commands.Step(0, 0);
        side->panel.Draw(nullptr, true);
        side->money.Draw(true);
        side->monsters.Draw();
        side->commands.Draw();
        // The count has to be taken before ResetQueue empties the list.
        const std::uint32_t queued = list->Count();
        // Zero means no frame has been measured yet; the first one sets the number that later
        // frames must repeat. An empty frame cannot pass as the reference, because more than 90
        // entries are required as well.
        if (expected == 0) expected = queued;
        list->ResetQueue();
        return queued == expected && queued > 90;
    };
    // The first frame takes the money in without its glow: the timed frames start after it.
    (void)ours();
    // Forgets the count of the untimed frame, so the next frame sets the reference.
    expected = 0;
    std::vector<unsigned char> snapshot(sizeof(PartySide));
    const auto peer = [&] {
        // The copy goes into plain bytes that are never used as a PartySide, so nothing in it is
        // owned or destroyed twice.
        std::memcpy(snapshot.data(), side.get(), sizeof(PartySide));
        benchmark::DoNotOptimize(snapshot.data());
        return snapshot[0] == reinterpret_cast<const unsigned char*>(side.get())[0];
    };
    benchside::RunPair(state, "memcpy", 1.0, ours, peer);
    state.counters["primitive_bytes"] = static_cast<double>(sizeof(PartySide));
    // Read after RunPair, because the timed frames are what set expected again.
    state.counters["entries"] = static_cast<double>(expected);
    SetHudParty(nullptr);
    HudSheet = HudGaugeSheet = nullptr;
    CPrimDrawList::Destroy();
    SystemHeap::Reset();
    FreeSystemMemoryBlocks();
}
BENCHMARK(BM_PartyPanelsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
