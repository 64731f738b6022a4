// A frame of the quest counter's check list (mode 3 with the counter flag) with all
// eight quest slots taken over full bags: the list's update and its drawing pass, in
// which the detail panel refreshes the cursor quest's requirement entries against the
// bags and each row's badge refreshes its slot. Side by side with the frame of a bare
// eight-item menu over the same 13 line objects. Each step checks the list still
// shows the eight slots and the cursor quest's hand-in is met. The goal: under 0.5 ms a
// frame on one core.
#include "bench/SideBySide.h"
#include "bench/game/ui/MenuBenchRig.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/QuestList.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/QuestTableBuilder.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

class BareMenu : public CMenuWindow {
public:
    BareMenu() : CMenuWindow(150, 13) {}
    void BuildItems() override {
        for (std::int32_t i = 0; i < 8; ++i) list.AddValueItem(7 - i);
    }
};

// Quests 0-7, each handing in 3 of item i and defeating 20 of monster i; items 0-149
// of the material bag.
bool PutTables() {
    fixtures::QuestTableBuilder b;
    for (std::uint8_t i = 0; i < 8; ++i) {
        b.Requirement(static_cast<std::uint8_t>(2 * i), fixtures::QuestTableBuilder::kItemHandIn, i, 3)
            .Requirement(static_cast<std::uint8_t>(2 * i + 1), fixtures::QuestTableBuilder::kMonsterDefeat, i, 20)
            .Quest(i, static_cast<std::uint16_t>(100 - i), static_cast<std::uint8_t>(2 * i), static_cast<std::uint8_t>(2 * i + 1));
    }
    bool ok = b.Ok();
    for (std::uint16_t id = 0; id < 150; ++id) {
        CItemFixData item;
        item.Reset();
        item.id = id;
        item.bag = 0;
        ok = ok && fixtures::PutTableRecord<CAllItemFixData>(item);
    }
    return ok;
}

void BM_QuestListCheckFrame(benchmark::State& state) {
    menubench::MenuPools pools(state, 16 << 20, 1024);
    if (!pools.Ready()) return;
    if (!PutTables()) state.SkipWithError("tables not filled");
    fixtures::SaveDataBuilder builder;
    builder.With([](CGameSaveData& s) {
        s.materialBag.SetUsableCapacity(150);
        s.equipmentBag.SetUsableCapacity(999);
    });
    // Every material entry taken (the hand-ins' items last, so counting walks the bag),
    // every equipment entry taken.
    for (std::int16_t id = 149; id >= 0; --id) builder.Item(id, 40);
    builder.FillEquipment(3);
    std::unique_ptr<CGameSaveData> save = builder.Build();
    SetCurrentGameData(save.get());
    for (std::int32_t q = 0; q < 8 && !state.error_occurred(); ++q)
        if (!AcceptQuest(q)) state.SkipWithError("a quest was not accepted");
    if (save->materialBag.CountFree(true) != 0 || save->equipmentBag.CountFree(true) != 0)
        state.SkipWithError("the bags are not full");
    {
        CMenuShopQuestAccept quests;
        quests.Initialize();
        quests.SetMode(CMenuShopQuestAccept::kAccepted, true);
        quests.Open(true, true);
        BareMenu bare;
        bare.Initialize();
        bare.Open(true, true);
        auto ours = [&] {
            quests.Update();
            quests.Draw();
            return quests.list.count == 8 && quests.panel.markText == 0 && quests.panel.rowCount == 2 &&
                   quests.panel.rows[0].shown == 40;
        };
        auto peer = [&] {
            bare.Update();
            bare.Draw();
            return bare.list.count == 8;
        };
        // The first frame refreshes the counts the rows show from then on.
        ours();
        if (!state.error_occurred()) benchside::RunPair(state, "bare_menu_frame", 1.0, ours, peer);
        bare.Terminate();
        quests.Terminate();
    }
    fixtures::QuestTableBuilder::DestroyTables();
    CAllItemFixData::Destroy();
    SetCurrentGameData(nullptr);
}
BENCHMARK(BM_QuestListCheckFrame)->Unit(benchmark::kMicrosecond);

} // namespace
