// A tab switch of the camp's goods list (the refill from the bag or the weapon table,
// the counts, the sort) side by side with a bare opening of a 999-item menu over 11
// line objects and its sort: selling with 999 stored pieces across three tabs, and
// buying from a weapon table of 200 on sale. Each step checks the new tab lists what
// it should. The goal: under 1 ms a switch (held shoulders switch every 4 frames).
#include "bench/SideBySide.h"
#include "bench/game/ui/UiBenchStart.h"
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr std::int32_t kItems = 999;

bool ValueAfter(const void* a, const void* b) {
    return static_cast<const MenuValueRecord*>(a)->value > static_cast<const MenuValueRecord*>(b)->value;
}

class BareMenu : public CMenuWindow {
public:
    BareMenu() : CMenuWindow(kItems, 11) {}
    void BuildItems() override {
        list.SetSortCallback(ValueAfter);
        for (std::int32_t i = 0; i < kItems; ++i) list.AddValueItem((i * 7919) % kItems);
    }
};

// 200 weapons in 13 categories worn by the one joined character, 50 guards, 100
// accessories, their sort keys scrambled.
bool PutTables() {
    CFamilyData hero;
    hero.Reset();
    hero.id = 0;
    hero.jobRow = 2;
    bool ok = fixtures::PutTableRecord<CAllFamilyData>(hero);
    for (std::uint16_t id = 0; id < 200; ++id) {
        CWeaponFixData w;
        w.Reset();
        w.id = id;
        w.weaponType = static_cast<std::int8_t>(id % 14);
        w.sortOrder = static_cast<std::uint16_t>((id * 7919) % 200);
        w.purchasePrice = static_cast<std::int16_t>(1 + id % 37);
        w.shopLevel = 0;
        w.bytes36to38[0] = 0x0C;
        ok = ok && fixtures::PutTableRecord<CAllWeaponFixData>(w);
    }
    for (std::uint16_t id = 0; id < 50; ++id) {
        CGuardFixData g;
        g.Reset();
        g.id = id;
        g.sortOrder = static_cast<std::uint16_t>((id * 31) % 50);
        ok = ok && fixtures::PutTableRecord<CAllGuardFixData>(g);
    }
    for (std::uint16_t id = 0; id < 100; ++id) {
        CAccessoryFixData a;
        a.Reset();
        a.id = id;
        a.sortOrder = static_cast<std::uint16_t>((id * 37) % 100);
        ok = ok && fixtures::PutTableRecord<CAllAccessoryFixData>(a);
    }
    return ok;
}

void DropTables() {
    CAllAccessoryFixData::Destroy();
    CAllGuardFixData::Destroy();
    CAllWeaponFixData::Destroy();
    CAllFamilyData::Destroy();
}

void BM_GoodsListTabSwitch(benchmark::State& state) {
    const std::int32_t mode = static_cast<std::int32_t>(state.range(0));
    uibench::MenuBenchHeap ground(state, 16 << 20, 4096, 4096);
    if (!ground.Ready()) return;
    fixtures::SaveDataBuilder builder;
    builder.With([](CGameSaveData& s) {
        s.characters[0].joined = 1;
        s.equipmentBag.SetUsableCapacity(999);
    });
    // 999 stored pieces: 333 each of weapons, guards and accessories, interleaved.
    for (std::int32_t i = 0; i < kItems; ++i)
        builder.Equipment(static_cast<std::uint8_t>(i % 3), static_cast<std::int16_t>((i * 13) % (i % 3 == 0 ? 200 : i % 3 == 1 ? 50 : 100)));
    std::unique_ptr<CGameSaveData> save = builder.Build();
    SetCurrentGameData(save.get());
    if (!PutTables()) state.SkipWithError("tables not filled");
    {
        CMenuShopWeapon goods;
        goods.Initialize();
        goods.BuildMode(mode);
        BareMenu bare;
        bare.Initialize();
        std::vector<std::uint32_t> expected;
        for (std::uint32_t t = 0; t < goods.tabs.tabCount; ++t) {
            goods.tabs.current = static_cast<std::int32_t>(t);
            goods.UpdateMain();
            expected.push_back(goods.list.count);
        }
        std::uint32_t tab = 0;
        auto ours = [&] {
            tab = tab + 1 < goods.tabs.tabCount ? tab + 1 : 0;
            goods.tabs.current = static_cast<std::int32_t>(tab);
            goods.UpdateMain();
            return goods.tabs.tabCount > 1 && goods.list.count == expected[tab] && goods.list.count > 0;
        };
        auto peer = [&] {
            bare.Open(false, true);
            bare.Open(true, true);
            const auto* first = static_cast<const MenuValueRecord*>(bare.list.GetItem(0)->shownData);
            return bare.list.count == static_cast<std::uint32_t>(kItems) && first != nullptr && first->value == 0;
        };
        if (!state.error_occurred()) benchside::RunPair(state, "bare_menu_open", 1.0, ours, peer);
        bare.Terminate();
        goods.Terminate();
    }
    DropTables();
    SetCurrentGameData(nullptr);
}
BENCHMARK(BM_GoodsListTabSwitch)->Arg(CMenuShopWeapon::kEquipmentToSell)->Arg(CMenuShopWeapon::kWeaponsForSale)->Unit(benchmark::kMicrosecond);

} // namespace
