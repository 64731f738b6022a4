// The mini-map at capacity on the large map: 536 units classified (63 of the own side, of
// which 6 side members with rings and gauges and 3 in the party,
// 472 of the other side with rank icons, every one engaged so sparks keep coming),
// 256 crowd dots, 64 field objects, 16 pings, 16 area and 16 symbol markers and the
// destination pin, built and queued each frame; beside memcpy of the primitive bytes
// the frame queues (what the list's snapshot copies). Each frame checks every group
// was filled. The goal: under 0.5 ms a frame on one core.
#include "bench/SideBySide.h"
#include "bench/engine/graphics/GfxBenchDevice.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/battle/BattleEnv.h"
#include "game/ui/hud/HudSheets.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/hud/MiniMapWorld.h"
#include "game/ui/hud/StageMapRecords.h"
#include "game/ui/hud/StatusIconSheets.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/game/ui/HudSheetStandIn.h"
#include "tests/game/ui/StageMapStandIn.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Stands in for the battle behind the mini-map with fixed answers computed from the index alone,
// so every frame classifies the same scene. Unit slots 0 to 63 are on side 0 and the rest on side
// 1; the party is slots 0 to 3 and the side members start at slot 4. BM_MiniMapFrame checks the
// counts that follow from these ranges, so a change here needs the same change there.
class FullMapWorld : public IHudMiniMapWorld {
public:
    std::uint32_t GetPlayer0Unit() const override { return 0; }
    std::uint32_t GetPlayer0Side() const override { return 0; }
    bool IsPlayerSide(std::uint32_t side) const override { return side == 0; }
    bool GetUnit(std::uint32_t slot, SUnit& out) const override {
        // Slots from kNoUnit up are refused; below it every slot holds a living unit.
        if (slot >= kNoUnit) return false;
        out = SUnit{};
        out.active = true;
        out.side = slot < 64 ? 0 : 1;
        out.hp = out.maxHp = 100;
        out.inActiveArea = true;
        out.engaged = out.targetLive = true;
        out.kind = out.side == 1 ? 2 : 0;
        out.typeId = static_cast<std::int32_t>(slot % 100);
        out.roleClass = static_cast<std::int32_t>(slot % 3);
        out.displayFlags = out.side == 1 ? 2u : 0u;
        // Spreads the units on a grid of 23 columns, 300 apart in x and 220 in z. Slot 64, the
        // first of side 1, has column 18 and row 2, which gives x 34900 and z 30940.
        out.position[0] = 29500.0f + static_cast<float>(slot % 23) * 300.0f;
        out.position[2] = 30500.0f + static_cast<float>(slot / 23) * 220.0f;
        out.facing = static_cast<float>(slot) * 0.1f;
        return true;
    }
    // Party places 0 to 3 hold the units of the same number. Place 0 is also the player's unit,
    // and the check expects a partyCount of 3, not 4.
    std::uint32_t GetPartyUnit(std::uint32_t slot) const override { return slot < 4 ? slot : kNoUnit; }
    // Members follow directly after the party: the six that the check expects are units 4 to 9,
    // all on side 0.
    std::uint32_t GetSideMember(std::uint32_t index) const override { return 4 + index; }
    // More than the 256 dots the check expects, so the crowd fills the map to its limit and the
    // surplus must be dropped.
    std::uint32_t GetCrowdCount() const override { return 300; }
    bool GetCrowdPosition(std::uint32_t i, float p[3]) const override {
        p[0] = 30000.0f + static_cast<float>(i % 20) * 250.0f;
        p[1] = 0.0f;
        p[2] = 31000.0f + static_cast<float>(i / 20) * 200.0f;
        return true;
    }
    // Accepts any index, so the number of objects is bounded by the map and not by this world.
    bool GetFieldObject(std::uint32_t i, SFieldObject& out) const override {
        out = SFieldObject{};
        out.inUse = out.shown = true;
        out.state = 1;
        out.level = i % 4;
        out.position[0] = 30000.0f + static_cast<float>(i) * 100.0f;
        out.position[2] = 33000.0f;
        return true;
    }
    std::uint32_t GetMapRevealMask() const override { return 0xFFFFFFFFu; }
    float GetEngagementRadius() const override { return 1500.0f; }
};

// Fills the markers once, runs one frame to measure the queued bytes, then times whole frames
// against memcpy. The world and the battle environment are locals reached through global pointers,
// so those pointers are cleared before the function returns.
void BM_MiniMapFrame(benchmark::State& state) {
    gfxbench::GfxBenchDevice device;
    if (!uibench::StartUiBench(device, state)) return;
    CPrimDrawList* list = CPrimDrawList::Create();
    CBattleEnv env;
    InstallCombatScene(env);
    FullMapWorld world;
    SetHudMiniMapWorld(&world);
    // The three sheet pointers share one empty sheet and are set to null again at the end.
    HudSheet = HudGaugeSheet = MonsterIconSheet = EmptyHudSheet();
    auto map = std::make_unique<CBattleMiniMap>();
    if (!list || !UseGeneratedStageMap(EmptyHudSheet())) {
        state.SkipWithError("no draw list or stage map");
        return;
    }
    map->Setup();
    map->SetSize(true);
    // Fills every marker slot before timing. Area markers get the values 10 and up by index, and
    // the last argument of the flag markers alternates between 0 and 1.
    for (std::uint32_t i = 0; i < CBattleMiniMap::kMarkers; ++i) {
        map->AddPing(31000.0f + static_cast<float>(i) * 200.0f, 32000.0f, CBattleMiniMap::kNoUnit);
        map->SetAreaMarker(i, 32000.0f, 31000.0f + static_cast<float>(i) * 200.0f, 10 + i);
        map->SetFlagMarker(i, 33000.0f + static_cast<float>(i) * 100.0f, 34000.0f, static_cast<std::uint8_t>(i & 1));
    }
    map->SetDestination(34000.0f, 33000.0f);
    std::uint32_t pings = 0;
    // One new ping a frame keeps the queue full: the 17th replaces the oldest.
    const auto frame = [&] {
        // x runs from 31000 to 34000 in steps of 200 and wraps after 16, the same places as the
        // pings of the setup loop. The replacement for the oldest ping therefore lands where that
        // one was, and the load stays even.
        map->AddPing(31000.0f + static_cast<float>(pings++ % 16) * 200.0f, 32000.0f, CBattleMiniMap::kNoUnit);
        map->Update();
        map->Draw();
    };
    // The bytes one frame queues, measured once.
    frame();
    // Each entry spans from first up to end, so the sum of the differences is what one frame
    // queued.
    std::uint64_t bytes = 0;
    for (std::uint32_t i = 0; i < list->Count(); ++i)
        bytes += static_cast<std::uint64_t>(reinterpret_cast<const unsigned char*>(list->Entries()[i].end) -
                                            reinterpret_cast<const unsigned char*>(list->Entries()[i].first));
    // Empties the queue of the measuring frame, so the first timed frame starts from nothing.
    list->ResetQueue();
    std::vector<unsigned char> snapshot(bytes);
    const auto* source = reinterpret_cast<const unsigned char*>(map.get());
    // The copy reads from the map object itself, so its length is capped at the object's size to
    // stay inside it. The snapshot holds the full byte count and is never shorter than the copy.
    const std::uint64_t copied = std::min<std::uint64_t>(bytes, sizeof(CBattleMiniMap));
    const auto ours = [&] {
        frame();
        // Must be read before ResetQueue, since list->Count() is part of the check. Of the 64
        // slots on side 0 the map counts 63, one fewer because slot 0 is the player's own unit;
        // slots 64 and up give the 472.
        const bool done = map->ownCount == 63 && map->otherCount == 472 && map->crowdCount == 256 &&
                          map->objectCount == 64 && map->pingDrawn == 16 && map->symbolCount == 16 &&
                          map->memberCount == 6 && map->partyCount == 3 && list->Count() > 10;
        list->ResetQueue();
        if (!done)
            std::fprintf(stderr, "own %u other %u crowd %u objects %u pings %u symbols %u members %u party %u\n",
                         map->ownCount, map->otherCount, map->crowdCount, map->objectCount, map->pingDrawn,
                         map->symbolCount, map->memberCount, map->partyCount);
        return done;
    };
    const auto peer = [&] {
        std::memcpy(snapshot.data(), source, copied);
        benchmark::DoNotOptimize(snapshot.data());
        return snapshot[0] == source[0];
    };
    benchside::RunPair(state, "memcpy", 1.0, ours, peer);
    state.counters["primitive_bytes"] = static_cast<double>(bytes);
    map.reset();
    // Takes the sheet off record 0 first, so the reset that follows finds no textures there.
    GetStageMapRecord(0)->textures = nullptr;
    ResetStageMapRecords();
    HudSheet = HudGaugeSheet = MonsterIconSheet = nullptr;
    SetHudMiniMapWorld(nullptr);
    CBattleEnv::SetInstance(nullptr);
    CPrimDrawList::Destroy();
    SystemHeap::Reset();
    FreeSystemMemoryBlocks();
}
BENCHMARK(BM_MiniMapFrame)->Unit(benchmark::kMicrosecond);

} // namespace
