// Evaluating the town rules on full tables (2,000 triggers all in their window, 2,000
// conditions, 3,000 actions, collect-all) beside the plain way of scanning both whole
// tables for every trigger. Both sides count the notices their actions queue; a wrong
// count stops the run. The ratio is the scan's time over ours.
#include "bench/SideBySide.h"
#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/data/EventFixData.h"
#include "game/data/GameSaveData.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// These counts and the modulo and halving used when the tables are filled belong together: each
// trigger must land on a condition group and an action set that exist, or the expected 4,000
// notices (2,000 triggers times 2 actions) no longer come out.
constexpr std::int32_t kTownBenchTriggers = 2000;
constexpr std::int32_t kTownBenchConditions = 2000;
constexpr std::int32_t kTownBenchActions = 3000;
constexpr std::int32_t kTownBenchNotices = kTownBenchTriggers * 2; // two actions per set

// Shared by both sides, so each zeroes it before its pass. It sits at namespace scope because the
// notice hook is a lambda without captures.
std::int64_t g_townBenchNotices = 0;

struct TownBenchWorld {
    static constexpr std::size_t kSize = 32u << 20;
    void* heapBlock = plat::AllocateProcessBlock(kSize);
    std::unique_ptr<CGameSaveData> block = std::make_unique<CGameSaveData>();
    STownServices services{};

    template <class Table>
    static void Fill(const fixtures::Bytes& stored) {
        Table::Create();
        fixtures::ReadInto(*Table::GetInstance(), stored);
    }

    // The system heap is set up before anything else here, and the tables are filled before the
    // town manager is created.
    TownBenchWorld() {
        SystemHeap::Instance().InitializeOverZeroedMemory(heapBlock, kSize);
        fixtures::Bytes triggers, conditions, actions;
        // The counter is 16 bits wide like the record ids, so a table size above 32,767 would
        // overflow it.
        for (std::int16_t i = 0; i < kTownBenchTriggers; ++i) {
            CTownEventData t;
            // Trigger 1700, for example, gets condition group 700 and action set 200. The window
            // runs from 0 up to but not including 100.
            static_cast<CEventRecordFields&>(t) = {i, static_cast<std::int16_t>(i % 256), 0, 100,
                                                   static_cast<std::int16_t>(i % 1000), static_cast<std::int16_t>(i % 1500)};
            fixtures::Append(triggers, fixtures::WriteRecord(t));
        }
        for (std::int16_t i = 0; i < kTownBenchConditions; ++i) {
            CTownConditionData c;
            // Halving the index puts two conditions in each group: 1400 and 1401 form group 700.
            static_cast<CGroupedKindRecord&>(c) = {i, static_cast<std::int16_t>(i / 2), 4, {-1, 0}};
            fixtures::Append(conditions, fixtures::WriteRecord(c));
        }
        for (std::int16_t i = 0; i < kTownBenchActions; ++i) {
            // Actions pair up the same way, 400 and 401 making set 200, and all carry kind 7, the
            // one the scan counts.
            CTownEffectData e{i, static_cast<std::int16_t>(i / 2), 7, {i, 0, 0, 0, 0, 0}};
            fixtures::Append(actions, fixtures::WriteRecord(e));
        }
        Fill<CAllTownEventData>(triggers);
        Fill<CAllTownConditionData>(conditions);
        Fill<CAllTownEffectData>(actions);
        block->Reset();
        SetCurrentGameData(block.get());
        services.queueHudNotice = [](std::int32_t) { ++g_townBenchNotices; };
        SetTownServices(&services);
        CTownManager::Create();
    }
    // Teardown ends with the heap's memory. The save data is released by hand because its member
    // destructor would run only after this body, when that memory is already freed.
    ~TownBenchWorld() {
        CTownManager::Destroy();
        SetTownServices(nullptr);
        SetCurrentGameData(nullptr);
        CAllTownEventData::Destroy();
        CAllTownConditionData::Destroy();
        CAllTownEffectData::Destroy();
        block.reset();
        SystemHeap::Reset();
        plat::FreeProcessBlock(heapBlock, kSize);
    }
};

// Every condition in the table is kind 4 with -1 as its first value, so this answers true for all
// of them and no trigger drops out.
bool TownBenchAlways(void*, std::int32_t kind, std::int32_t a, std::int32_t) { return kind != 4 || a == -1; }

// The peer: for every trigger, scan the whole condition table for its set and the
// whole action table for its actions.
bool TownBenchScan() {
    const CGameSaveData* block = GetCurrentGameData();
    const CAllTownConditionData& conditions = *CAllTownConditionData::GetInstance();
    const CAllTownEffectData& actions = *CAllTownEffectData::GetInstance();
    for (const CTownEventData& t : *CAllTownEventData::GetInstance()) {
        const std::int32_t label = block->storyProgress[t.progressSlot].value;
        if (label < t.lowestValue || label >= t.endValue) continue;
        if (!ConditionGroupHolds(conditions, t.conditionGroup, TownBenchAlways, nullptr)) continue;
        // There is no early exit at a match, so a pass makes 2,000 x 3,000 = 6 million action
        // checks.
        for (const CTownEffectData& e : actions)
            if (e.group == t.effectGroup && e.kind == 7) ++g_townBenchNotices;
    }
    return true;
}

void BM_EvaluateTownEvents(benchmark::State& state) {
    TownBenchWorld world;
    CTownManager* town = CTownManager::GetInstance();
    benchside::RunPair(
        state, "scan", 1.0,
        [&] {
            g_townBenchNotices = 0;
            town->SetCollectAll(1);
            town->EvaluateMode(0);
            return g_townBenchNotices == kTownBenchNotices;
        },
        [&] {
            g_townBenchNotices = 0;
            TownBenchScan();
            return g_townBenchNotices == kTownBenchNotices;
        });
}
BENCHMARK(BM_EvaluateTownEvents)->Unit(benchmark::kMicrosecond);

} // namespace
